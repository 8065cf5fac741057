/*
 * Builds one setting of a definition file from its fields, then reads, shows and edits its value
 * in the bytes of the owning TADFList. Each constructor takes its fields in order from one shared
 * TADFFields, base class first, so the class chain fixes what each field means. The order is name,
 * description, application range, config item, type letter and level mask; simple settings then
 * take minimum, maximum, exponent, units and flag, and picks and masks take an option list. Edit
 * asks the editor for a value, and StoreChecked checks it against the limits before SetValue
 * writes it through the owner.
 */
#include "site/ADFSettings.h"

#include "base/CommaText.h"
#include "base/Exception.h"
#include "site/ADFList.h"
#include "site/FixedPoint.h"

#include <algorithm>
#include <climits>

namespace Quorvel1 {

namespace {

// A whole decimal integer (an optional sign, then digits; "$" or "0x" for
// hexadecimal), as the definition files write their numbers.
long DecimalField(const QString& text)
{
    // Blanks at both ends are dropped; "$1F" and "0x1F" both give 31, "-12" gives -12.
    const QString trimmed = text.trimmed();
    bool ok = false;
    long value = 0;
    if (trimmed.startsWith('$'))
        value = trimmed.mid(1).toLong(&ok, 16);
    else if (trimmed.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = trimmed.mid(2).toLong(&ok, 16);
    else
        value = trimmed.toLong(&ok, 10);
    // Text that does not parse whole, or lies outside the int range, throws instead of giving a
    // value.
    if (!ok || value < INT_MIN || value > INT_MAX)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// Take gives no value for both a missing and an empty field, so both keep the fallback; text that
// is there must parse or it throws.
long DecimalField(std::optional<QString> text, long fallback)
{
    return text ? DecimalField(*text) : fallback;
}

// Leading blanks, then digits of `base`; how many digits were read.
int LeadingNumber(const QString& text, int& at, int base, unsigned long& value)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
    int digits = 0;
    value = 0;
    while (at < text.size()) {
        // Letters a-f count as digits only in base 16; any other character ends the number.
        const int digit = text[at].isDigit() ? text[at].digitValue()
                          : base == 16 && text[at].toLower() >= 'a' && text[at].toLower() <= 'f'
                              ? text[at].toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0)
            break;
        // Saturates at 0xFFFFFFFF instead of wrapping, so a long run of digits stays large.
        value = std::min<unsigned long>(value * unsigned(base) + unsigned(digit), 0xFFFFFFFFul);
        ++at;
        ++digits;
    }
    return digits;
}

// "low-high" application text: the first number in the low byte, the second
// in the high byte; a number that is not there counts 0.
std::uint16_t ApplicationField(std::optional<QString> text, std::uint16_t fallback)
{
    if (!text)
        return fallback;
    int at = 0;
    unsigned long first = 0;
    unsigned long second = 0;
    // The second number is read only after "<digits>-": "12-3" gives 12 and 3, "7" alone gives 7
    // and leaves the high byte 0.
    if (LeadingNumber(*text, at, 10, first) > 0 && at < text->size() && (*text)[at] == '-') {
        ++at;
        LeadingNumber(*text, at, 10, second);
    }
    // Only the low byte of each number is kept: "12-3" packs to 0x030C (780), and "300" alone
    // gives 44.
    return std::uint16_t(((second & 0xFF) << 8) | (first & 0xFF));
}

// Hexadecimal as "%x" reads it (blanks, an optional "0x", digits); text
// that does not start so keeps the default.
std::uint8_t HexField(std::optional<QString> text, std::uint8_t fallback)
{
    if (!text)
        return fallback;
    QString rest = text->trimmed();
    if (rest.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        rest = rest.mid(2);
    int at = 0;
    unsigned long value = 0;
    // Only the low 8 bits are kept, so "1FF" gives 0xFF; "zz" has no digit and keeps the fallback.
    return LeadingNumber(rest, at, 16, value) > 0 ? std::uint8_t(value) : fallback;
}

} // namespace

std::optional<QString> TADFFields::Take()
{
    if (next_ >= fields_.size())
        return std::nullopt;
    // The index moves on even past an empty field, so every later field keeps its position.
    const QString field = fields_[next_++];
    if (field.isEmpty())
        return std::nullopt;
    return field;
}

TADFBase::TADFBase(TADFList& owner, TADFFields& fields) : owner_(owner)
{
    name_ = fields.Take().value_or(QString());
    // Without a description the name is shown in its place.
    description_ = fields.Take().value_or(name_);
    lowestApp_ = ApplicationField(fields.Take(), 0);
    // Missing application fields leave the full range 0..0xFFFF.
    highestApp_ = ApplicationField(fields.Take(), 0xFFFF);
}

bool TADFBase::Edit(TADFEditor& editor)
{
    editor.ShowError(CannotEditText, CannotEditCaption);
    return false;
}

TADFStSet::TADFStSet(TADFList& owner, TADFFields& fields) : TADFBase(owner, fields)
{
    configItem_ = fields.Take().value_or(QString());
    // No config item, or one the owner places at a negative address, leaves the setting without an
    // address (-1).
    address_ = configItem_.isEmpty() ? -1 : owner.AddressOf(configItem_);
    if (address_ < 0)
        address_ = -1;
    const std::optional<QString> letter = fields.Take();
    // Take never yields an empty string, so at(0) always has a character; a missing letter gives
    // '?'.
    typeLetter_ = letter ? letter->at(0) : QChar('?');
    levelMask_ = HexField(fields.Take(), 1);
}

std::uint8_t TADFStSet::State() const
{
    return Owner().ByteState(address_);
}

TADFStSimpleSet::TADFStSimpleSet(TADFList& owner, TADFFields& fields) : TADFStSet(owner, fields)
{
    minimum_ = DecimalField(fields.Take(), 0);
    // Without limit fields the range is that of an unsigned byte, 0..255.
    maximum_ = DecimalField(fields.Take(), 255);
    exponent_ = int(DecimalField(fields.Take(), 0));
    // An exponent outside the allowed range stops construction with an exception.
    if (exponent_ < LowestExponent || exponent_ > HighestExponent)
        throw Exception(QStringLiteral("Exponent %1 is not in %2..%3").arg(exponent_).arg(LowestExponent).arg(HighestExponent));
    units_ = fields.Take().value_or(QString());
    // Only the low byte of the flag is kept.
    flag_ = std::uint8_t(DecimalField(fields.Take(), 0));
}

QString TADFStSimpleSet::ValueText() const
{
    // Value 125 with exponent -1 and units "V" shows as "12.5V".
    return FormatFixed(GetValue(), exponent_, 0) + units_;
}

bool TADFStSimpleSet::StoreChecked(long value, TADFEditor& editor, Limits limits)
{
    if (!IsValid()) {
        editor.ShowError(NoAddressText, SettingErrorCaption);
        return false;
    }
    const char* failure = nullptr;
    const bool definition = limits == Limits::DefinitionAndStorage;
    // Storage limits always apply, while the definition's minimum and maximum apply only on
    // request; picks and masks take their values from their option lists and are checked against
    // storage alone.
    if ((definition && value < minimum_) || value < StorageLowest())
        failure = BelowMinimumText;
    else if ((definition && value > maximum_) || value > StorageHighest())
        failure = AboveMaximumText;
    if (failure) {
        editor.ShowError(failure, SettingErrorCaption);
        return false;
    }
    SetValue(value);
    return true;
}

bool TADFStSimpleSet::Edit(TADFEditor& editor)
{
    if (!IsValid()) {
        editor.ShowError(NoAddressText, SettingErrorCaption);
        return false;
    }
    const std::optional<QString> text = editor.AskValue(*this);
    if (!text)
        return false;
    // The whole text must be the number (the setting's units may follow, as
    // the value is offered): "+5" or "x12" would otherwise store 0.
    const std::optional<int> value = ParseFixedWhole(*text, exponent_, units_);
    if (!value) {
        editor.ShowError(InvalidValueText, SettingErrorCaption);
        return false;
    }
    return StoreChecked(*value, editor, Limits::DefinitionAndStorage);
}

long TADFStByteSet::GetValue() const
{
    const std::uint8_t byte = Owner().GetByte(Address());
    // A stored 0xFF reads -1 when signed and 255 when not.
    return IsSigned() ? long(std::int8_t(byte)) : long(byte);
}

void TADFStByteSet::SetValue(long value)
{
    // Only the low byte is written: -1 stores 0xFF.
    Owner().SetByte(Address(), std::uint8_t(value & 0xFF));
}

long TADFStWordSet::GetValue() const
{
    // Little-endian: the low byte is at Address and the high byte at Address + 1, so bytes 0x34,
    // 0x12 read 0x1234.
    const std::uint16_t word = std::uint16_t(Owner().GetByte(Address()) | (Owner().GetByte(Address() + 1) << 8));
    return IsSigned() ? long(std::int16_t(word)) : long(word);
}

void TADFStWordSet::SetValue(long value)
{
    Owner().SetByte(Address(), std::uint8_t(value & 0xFF));
    Owner().SetByte(Address() + 1, std::uint8_t((value >> 8) & 0xFF));
}

std::uint8_t TADFStWordSet::State() const
{
    // A word counts as good as the worse of its two bytes.
    return std::min(Owner().ByteState(Address()), Owner().ByteState(Address() + 1));
}

std::vector<TADFOption> ParseADFOptions(const QString& field, long minimum)
{
    std::vector<TADFOption> options;
    // Entries without "=" number on from the previous value: "Off,On,5=Fast,Faster" with minimum 0
    // gives 0, 1, 5 and 6.
    long running = minimum;
    for (const QString& entry : SplitCommaText(field)) {
        const int equals = entry.indexOf('=');
        // Without "=" the whole entry is the shown text.
        TADFOption option{entry, running};
        if (equals >= 0) {
            // The number before "=" must be a valid integer or the whole parse throws.
            option.Value = DecimalField(entry.left(equals));
            option.Text = entry.mid(equals + 1);
        }
        running = option.Value + 1;
        options.push_back(option);
    }
    return options;
}

TADFStBytePick::TADFStBytePick(TADFList& owner, TADFFields& fields) : TADFStByteSet(owner, fields)
{
    options_ = ParseADFOptions(fields.Take().value_or(QString()), Minimum());
}

int TADFStBytePick::OptionIndexOf(long value) const
{
    const auto found = std::find_if(options_.begin(), options_.end(),
                                    [value](const TADFOption& option) { return option.Value == value; });
    // With duplicate values the first matching option wins.
    return found == options_.end() ? -1 : int(found - options_.begin());
}

QString TADFStBytePick::ValueText() const
{
    const int index = OptionIndexOf(GetValue());
    return index < 0 ? QString(UnknownOptionText) : options_[std::size_t(index)].Text;
}

bool TADFStBytePick::Edit(TADFEditor& editor)
{
    if (!IsValid()) {
        editor.ShowError(NoAddressText, SettingErrorCaption);
        return false;
    }
    // The dialog preselects and returns options; what is stored is the
    // chosen option's value, which ValueText finds again.
    const std::optional<int> chosen = editor.AskPick(*this, OptionIndexOf(GetValue()));
    // A cancelled dialog or an index outside the option list stores nothing.
    if (!chosen || *chosen < 0 || *chosen >= int(options_.size()))
        return false;
    return StoreChecked(options_[std::size_t(*chosen)].Value, editor, Limits::Storage);
}

std::vector<bool> TADFStByteMask::Ticks(long value) const
{
    std::vector<bool> ticks;
    for (const TADFOption& option : Options())
        ticks.push_back((option.Value & value) != 0);
    return ticks;
}

QString TADFStByteMask::ValueText() const
{
    QStringList texts;
    const long value = GetValue();
    for (const TADFOption& option : Options()) {
        if ((option.Value & value) != 0)
            texts << option.Text;
    }
    // When no bit of any option is set, NoOptionText is shown.
    return texts.isEmpty() ? QString(NoOptionText) : JoinCommaText(texts);
}

bool TADFStByteMask::Edit(TADFEditor& editor)
{
    if (!IsValid()) {
        editor.ShowError(NoAddressText, SettingErrorCaption);
        return false;
    }
    const std::optional<std::vector<bool>> ticks = editor.AskMask(*this, Ticks(GetValue()));
    if (!ticks)
        return false;
    long value = 0;
    // Ticks beyond the option list and options beyond the ticks are both ignored; with nothing
    // ticked 0 is stored.
    for (std::size_t i = 0; i < Options().size() && i < ticks->size(); ++i) {
        if ((*ticks)[i])
            value |= Options()[i].Value;
    }
    return StoreChecked(value, editor, Limits::Storage);
}

} // namespace Quorvel1
