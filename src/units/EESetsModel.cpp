/*
 * A table model over a unit's EE image, one row per address, showing each byte as number, signed
 * number, hex, word, signed word, word hex, device and character beside its address and a name
 * from the config block. data reads each cell through CellText; setData compares the typed text
 * with CellText, then Edit parses it with ParseCell into one or two bytes, writes them to the
 * image and refreshes the rows whose cells show those bytes. Word columns take the row's byte as
 * low and the next as high, so an edit also changes the word shown on the row above.
 */
#include "units/EESetsModel.h"

#include "base/Exception.h"
#include "base/Win1252.h"
#include "site/ConfigBlock.h"
#include "site/EEBlock.h"

#include <limits>

namespace Quorvel1 {

namespace {

// A device byte is device * 8 + channel - 1, channel counted from 1: "2/3" stores 18.
constexpr int DevicesPerByte = 32; // devices 0..31, eight channels each
constexpr int ChannelsPerDevice = 8;

// Only bytes loaded from a file or read from the unit are shown; any other state shows
// NoValueText.
bool KnownState(std::uint8_t state)
{
    return state == EEState::FromFile || state == EEState::Read;
}

[[noreturn]] void RefuseValue(const QString& text)
{
    throw Exception(QStringLiteral("Invalid value: ") + text);
}

// The whole text as a number of `base` in lowest..highest, else refused.
long long WholeNumber(const QString& text, int base, long long lowest, long long highest)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // A sign is not taken as part of a hexadecimal number.
    const long long value = (base == 16 && (trimmed.startsWith('-') || trimmed.startsWith('+')))
                                ? 0
                                : trimmed.toLongLong(&ok, base);
    if (!ok || value < lowest || value > highest)
        RefuseValue(text);
    return value;
}

} // namespace

// Without a block, or with an empty one, lowestNamed_ is 0 and endAddress_ the top; entries
// outside 0..top are ignored, and a later EndName entry moves endAddress_ again.
TEESetsModel::TEESetsModel(TEEBlock& image, const TConfigBlock* block, QObject* parent)
    : QAbstractTableModel(parent),
      image_(image),
      titles_(QString::fromLatin1(ColumnTitles).split(',')),
      names_(static_cast<std::size_t>(image.Size()))
{
    const int top = image.TopAddress();
    lowestNamed_ = 0;
    endAddress_ = top;
    if (block && block->Count() > 0) {
        lowestNamed_ = top;
        for (int i = 0; i < block->Count(); ++i) {
            const int address = block->Address(i);
            if (address < 0 || address > top)
                continue;
            names_[static_cast<std::size_t>(address)] = block->Name(i); // the last one wins
            if (address < lowestNamed_)
                lowestNamed_ = address;
            if (block->Name(i) == QLatin1String(EndName))
                endAddress_ = address;
        }
    }
}

QString TEESetsModel::DeviceText(std::uint8_t value)
{
    if (value == 0xFF)
        return QStringLiteral("none");
    // 18 gives 18 / 8 = 2 and 18 % 8 + 1 = 3, so "2/3".
    return QStringLiteral("%1/%2").arg(value / ChannelsPerDevice).arg(value % ChannelsPerDevice + 1);
}

std::uint8_t TEESetsModel::ParseDevice(const QString& text)
{
    // A '-' or an 'n' anywhere, as in "-" or "none", stores 0xFF without further checks.
    if (text.contains('-') || text.contains('n'))
        return 0xFF;
    const QString refusal = QStringLiteral("Invalid device string: ") + text;
    const qsizetype slash = text.indexOf('/');
    if (slash < 0)
        throw Exception(refusal);
    bool deviceOk = false;
    bool channelOk = false;
    const int device = text.left(slash).trimmed().toInt(&deviceOk, 10);
    const int channel = text.mid(slash + 1).trimmed().toInt(&channelOk, 10);
    // Nothing wraps: "0/0" or "1/9" would store another device's channel.
    if (!deviceOk || !channelOk || device < 0 || device >= DevicesPerByte || channel < 1
        || channel > ChannelsPerDevice)
        throw Exception(refusal);
    return static_cast<std::uint8_t>(device * ChannelsPerDevice + channel - 1);
}

// Returns the value and how many bytes it fills; signed columns keep their two's complement by
// masking: -1 in Char stores 255, -2 in Int stores 0xFFFE.
TEESetsModel::TStore TEESetsModel::ParseCell(int column, const QString& text)
{
    switch (column) {
    case Byte:
        return {static_cast<std::uint16_t>(WholeNumber(text, 10, 0, 0xFF)), 1};
    case Char:
        return {static_cast<std::uint16_t>(WholeNumber(text, 10, -128, 127) & 0xFF), 1};
    case Hex:
        return {static_cast<std::uint16_t>(WholeNumber(text, 16, 0, 0xFF)), 1};
    case Word:
        return {static_cast<std::uint16_t>(WholeNumber(text, 10, 0, 0xFFFF)), 2};
    case Int:
        return {static_cast<std::uint16_t>(WholeNumber(text, 10, -32768, 32767) & 0xFFFF), 2};
    case WordHex:
        return {static_cast<std::uint16_t>(WholeNumber(text, 16, 0, 0xFFFF)), 2};
    case Dev:
        return {ParseDevice(text), 1};
    // Exactly one character, mapped to Windows-1252; the unmappable marker is accepted only when
    // the typed character is '?' itself.
    case Ch: {
        if (text.size() != 1)
            RefuseValue(text);
        const char32_t code = text.at(0).unicode();
        const char byte = Win1252FromUnicode(code);
        if (byte == Win1252Unmappable && code != U'?')
            RefuseValue(text);
        return {static_cast<std::uint8_t>(byte), 1};
    }
    default:
        throw Exception(QStringLiteral("Invalid edit cell"));
    }
}

int TEESetsModel::TopAddress() const
{
    return image_.TopAddress();
}

bool TEESetsModel::Known(int address) const
{
    return KnownState(image_.GetState(address));
}

// Address and Name need no image byte; the other columns read the image at this row.
QString TEESetsModel::CellText(int address, int column) const
{
    if (column == Addr)
        return QString::number(address);
    if (column == Name)
        return names_[static_cast<std::size_t>(address)];
    const std::uint8_t b = image_.GetByte(address);
    if (column == Word || column == Int || column == WordHex) {
        // A word needs a following address and both bytes known: bytes 0xFE, 0xFF show Word 65534,
        // Int -2 and WordHex "FFFE".
        if (address >= TopAddress() || !Known(address) || !Known(address + 1))
            return QString::fromLatin1(NoValueText);
        const auto w = static_cast<std::uint16_t>(b + 256 * image_.GetByte(address + 1));
        if (column == Word)
            return QString::number(w);
        if (column == Int)
            return QString::number(static_cast<std::int16_t>(w));
        return QStringLiteral("%1").arg(w, 4, 16, QLatin1Char('0')).toUpper();
    }
    if (!Known(address))
        return QString::fromLatin1(NoValueText);
    switch (column) {
    case Byte:
        return QString::number(b);
    case Char:
        return QString::number(static_cast<std::int8_t>(b));
    case Hex:
        return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    case Dev:
        return DeviceText(b);
    case Ch: {
        // Control and format characters would show as boxes (or nothing a
        // reader can see): a dot stands for them.
        const QChar character(Win1252ToUnicode(b));
        // Unprintable characters are replaced by a dot.
        return character.isPrint() ? QString(character) : QString(QChar(u'.'));
    }
    default:
        return QString();
    }
}

void TEESetsModel::Edit(int address, int column, const QString& text)
{
    // Only value columns from Byte through Ch take an edit; any other cell or address is refused.
    if (address < 0 || address > TopAddress() || column < Byte || column > Ch)
        throw Exception(QStringLiteral("Invalid edit cell"));
    const TStore store = ParseCell(column, text);
    if (store.length == 2) {
        // A word edit at the top address writes nothing and refreshes nothing.
        if (address >= TopAddress())
            return; // no word at the last address
        image_.SetByte(address, static_cast<std::uint8_t>(store.value & 0xFF));
        image_.SetByte(address + 1, static_cast<std::uint8_t>(store.value >> 8));
    } else {
        image_.SetByte(address, static_cast<std::uint8_t>(store.value));
    }
    // The refresh starts one row up because that row's word columns read this byte as their high
    // half.
    RefreshRows(address - 1, address + store.length - 1);
}

// Clamps to the table: an edit at address 0 refreshes from row 0.
void TEESetsModel::RefreshRows(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, TopAddress());
    if (first <= last)
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

// The address column always leads; every other column joins, tab-separated, only when its bit is
// set in CopyMask, after a title line, and every line ends with a newline.
QString TEESetsModel::CopyText() const
{
    auto line = [&](const std::function<QString(int)>& cell) {
        QString text = cell(Addr);
        for (int column = Name; column < ColumnCount; ++column) {
            if (CopyMask & (1u << column))
                text += QLatin1Char('\t') + cell(column);
        }
        return text;
    };
    QStringList lines;
    lines << line([&](int column) { return titles_.at(column); });
    for (int address = 0; address <= TopAddress(); ++address)
        lines << line([&](int column) { return CellText(address, column); });
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A flat table: one row per image byte, and no rows under any child index.
int TEESetsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : image_.Size();
}

int TEESetsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TEESetsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return CellText(index.row(), index.column());
}

QVariant TEESetsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < titles_.size() ? QVariant(titles_.at(section)) : QVariant();
    return QVariant();
}

Qt::ItemFlags TEESetsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Address and Name cells never become editable, and value cells only while editable_ is set.
    if (editable_ && index.column() >= Byte)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TEESetsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // An unchanged text is no edit: leaving a cell must not queue a write.
    if (text == CellText(index.row(), index.column()))
        return false;
    try {
        Edit(index.row(), index.column(), text);
        return true;
    } catch (const Exception& e) {
        // The view keeps showing the model's text: the cell is restored.
        emit dataChanged(index, index);
        if (reportError_)
            reportError_(e.Message());
        return false;
    }
}

} // namespace Quorvel1
