/*
 * Reads an EE image file whose first line names a unit and application, compares the bytes it
 * holds with a unit's image, and reports how a restore of the differing bytes went.
 * ReadEEImageFile checks the name with ParseImageName and loads the lines into a block as large as
 * the unit's image. TEEFileCompare::Open builds a second settings list over the file's block from
 * the unit's definition, so CompareEEImages can pair setting i of the unit with setting i of the
 * file. BytesToWrite flattens the differences into address order for a restore, and RestoreReport
 * maps each byte's outcome back onto its difference.
 */
#include "units/EECompare.h"

#include "base/TextLines.h"
#include "site/ADFList.h"
#include "site/EEBlock.h"
#include "site/SiteExt.h"
#include "site/Unit.h"
#include "units/DjEERestore.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace Quorvel1 {

namespace {

const QString UnknownValue = QStringLiteral("---");

// Any state but NoValue counts as known here, a wider test than the model's KnownState, which
// takes only FromFile and Read.
bool known(const TEEBlock& image, int address)
{
    return image.GetState(address) != EEState::NoValue;
}

QString byteText(const TEEBlock& image, int address)
{
    if (!known(image, address))
        return UnknownValue;
    return QStringLiteral("%1").arg(image.GetByte(address));
}

// The dynamic_cast decides the width: a word set spans two bytes, every other setting one.
int settingSize(const TADFBase& setting)
{
    return dynamic_cast<const TADFStWordSet*>(&setting) ? 2 : 1;
}

} // namespace

std::optional<std::pair<int, std::uint16_t>> ParseImageName(const QString& name)
{
    // One or two digits of unit, then two groups of up to three digits; "U5,012-003" gives unit 5
    // and application 12 << 8 | 3 = 3075.
    static const QRegularExpression pattern(QStringLiteral("^U(\\d{1,2}),(\\d{1,3})-(\\d{1,3})$"));
    const QRegularExpressionMatch match = pattern.match(name.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int high = match.captured(2).toInt();
    const int low = match.captured(3).toInt();
    // Three digits can reach 999, so each group is capped at a byte: "U5,300-001" is refused.
    if (high > 255 || low > 255)
        return std::nullopt;
    return std::pair{match.captured(1).toInt(), std::uint16_t(high << 8 | low)};
}

std::optional<TEEImageFile> ReadEEImageFile(const QString& path, int topAddress)
{
    const std::optional<QStringList> lines = ReadTextLines(path);
    if (!lines || lines->isEmpty())
        return std::nullopt;
    const QString name = lines->first().trimmed();
    const auto identity = ParseImageName(name);
    if (!identity)
        return std::nullopt;
    TEEImageFile file;
    // The same size as the unit's image: an address beyond the small top
    // makes a large one.
    file.Image = std::make_unique<TEEBlock>(topAddress, name);
    // The copy handed to TakeImageLines carries the trimmed name on its first line, the same text
    // the block was named with.
    QStringList taken = *lines;
    taken.first() = name;
    file.Image->TakeImageLines(taken);
    file.Unit = identity->first;
    file.AppId = identity->second;
    return file;
}

std::vector<int> FileAddresses(const TEEBlock& file)
{
    std::vector<int> addresses;
    for (int address = 0; address <= file.TopAddress(); ++address)
        if (known(file, address))
            addresses.push_back(address);
    return addresses;
}

// A byte differs only when the file knows it and the unit either lacks it or holds another value;
// a byte only the unit knows never differs.
std::vector<TEEDifference> CompareEEImages(const TADFList& unitSettings, const TADFList& fileSettings,
                                           const TEEBlock& unit, const TEEBlock& file)
{
    const auto differs = [&](int address) {
        return known(file, address)
            && (!known(unit, address) || unit.GetByte(address) != file.GetByte(address));
    };
    std::vector<TEEDifference> differences;
    std::set<int> covered;
    // Settings are paired by index, so only as many as both lists hold are compared.
    const int count = std::min(unitSettings.Count(), fileSettings.Count());
    for (int i = 0; i < count; ++i) {
        const TADFBase& setting = unitSettings.Item(i);
        const int address = setting.Address();
        // A setting that is invalid or starts outside the file's range is skipped, and its bytes
        // are left to the by-address pass.
        if (!setting.IsValid() || address < 0 || address > file.TopAddress())
            continue;
        const int size = settingSize(setting);
        TEEDifference difference;
        // Every byte of the setting is marked covered even when equal, so the second pass does not
        // report it again; a word at the file's top address is cut to its one byte.
        for (int at = address; at < address + size && at <= file.TopAddress(); ++at) {
            covered.insert(at);
            if (differs(at))
                difference.Bytes.emplace_back(at, file.GetByte(at));
        }
        if (difference.Bytes.empty())
            continue;
        difference.Name = setting.Name();
        difference.Address = address;
        difference.Size = size;
        // The unit's value is shown only when every byte of the setting is known in the unit;
        // otherwise "---".
        bool unitKnown = true;
        for (int at = address; at < address + size; ++at)
            unitKnown = unitKnown && known(unit, at);
        difference.UnitValue = unitKnown ? setting.ValueText() : UnknownValue;
        difference.FileValue = fileSettings.Item(i).ValueText();
        differences.push_back(std::move(difference));
    }
    // Bytes no setting covered: each is its own one-byte difference, named by its address.
    for (int address = 0; address <= file.TopAddress(); ++address) {
        if (covered.count(address) || !differs(address))
            continue;
        TEEDifference difference;
        // The whole text is upper-cased to get upper hex digits, then the prefix is lowered again:
        // address 171 gives "0x00AB".
        difference.Name = QStringLiteral("0x%1").arg(address, 4, 16, QChar('0')).toUpper().replace('X', 'x');
        difference.Address = address;
        difference.UnitValue = byteText(unit, address);
        difference.FileValue = byteText(file, address);
        difference.Bytes.emplace_back(address, file.GetByte(address));
        differences.push_back(std::move(difference));
    }
    // The stable sort keeps definition order among settings that start at the same address.
    std::stable_sort(differences.begin(), differences.end(),
                     [](const TEEDifference& a, const TEEDifference& b) { return a.Address < b.Address; });
    return differences;
}

// Fails with NoUnitText when the site has no record or no image for the unit, and with
// NotImageText when the file cannot be read as an image.
std::unique_ptr<TEEFileCompare> TEEFileCompare::Open(TSiteExt& site, int unit, const QString& path, QString& error)
{
    const TUnit* record = site.UnitByNumber(unit);
    TEEBlock* image = site.EEImage(unit);
    if (!record || !image) {
        error = QString::fromLatin1(NoUnitText).arg(unit);
        return nullptr;
    }
    std::optional<TEEImageFile> file = ReadEEImageFile(path, image->TopAddress());
    if (!file) {
        error = QString::fromLatin1(NotImageText).arg(path);
        return nullptr;
    }
    std::unique_ptr<TEEFileCompare> compare(new TEEFileCompare);
    compare->unit_ = unit;
    compare->path_ = path;
    compare->unitImage_ = image;
    compare->unitSettings_ = site.DefinitionList(unit);
    compare->unitAppId_ = record->AppId;
    compare->fileAppId_ = file->AppId;
    compare->file_ = std::move(*file);
    // The same definition over the file's bytes gives the file's values.
    const TConfigBlock* config = site.ConfigBlock(unit);
    const QString name = config ? config->AdfName() : QString();
    // Only a name that passes IsSafeDefinitionName is loaded from disk; otherwise a list is made
    // from the config block alone over the file's block.
    if (IsSafeDefinitionName(name))
        compare->fileSettings_ = LoadADF(TSiteExt::DefinitionPath(name), config, compare->file_.Image.get()).List;
    else
        compare->fileSettings_ = std::make_unique<TADFList>(config, compare->file_.Image.get());
    return compare;
}

TEEFileCompare::~TEEFileCompare() = default;

QString TEEFileCompare::ApplicationText(std::uint16_t appId)
{
    // High byte and low byte as three decimal digits each: 3075 gives "012-003".
    return QString::asprintf("%03u-%03u", unsigned{appId} >> 8, unsigned{appId} & 0xFFu);
}

std::vector<int> TEEFileCompare::AddressesToRead() const
{
    return FileAddresses(*file_.Image);
}

std::vector<TEEDifference> TEEFileCompare::Differences() const
{
    // With no unit definition the empty list stands in: no settings pair up, so every differing
    // byte is reported by its address.
    const TADFList empty(nullptr, nullptr);
    return CompareEEImages(unitSettings_ ? *unitSettings_ : empty, *fileSettings_, *unitImage_, *file_.Image);
}

std::vector<std::pair<int, std::uint8_t>> TEEFileCompare::BytesToWrite(const std::vector<TEEDifference>& differences)
{
    std::vector<std::pair<int, std::uint8_t>> bytes;
    for (const TEEDifference& difference : differences)
        bytes.insert(bytes.end(), difference.Bytes.begin(), difference.Bytes.end());
    // Sorting the pairs orders them by address first, then by value.
    std::sort(bytes.begin(), bytes.end());
    return bytes;
}

QStringList RestoreReport(const std::vector<TEEDifference>& differences, const TEERestoreOutcome& outcome)
{
    const int total = int(outcome.Bytes.size());
    const int verified = outcome.Count(TByteOutcome::Verified);
    // Written counts every byte that left NotWritten, failed ones included.
    const int written = total - outcome.Count(TByteOutcome::NotWritten);
    QStringList lines;
    if (outcome.Cancelled)
        lines << QStringLiteral("Restore cancelled: %1 of %2 bytes written, %3 verified").arg(written).arg(total).arg(verified);
    else
        lines << QStringLiteral("Restore finished: %1 of %2 bytes written, %3 verified").arg(written).arg(total).arg(verified);
    for (const TEEDifference& difference : differences) {
        int done = 0;
        int good = 0;
        QString failure;
        for (const auto& [address, value] : difference.Bytes) {
            // Each byte of the difference is found by address in the outcome; the first match is
            // used, and a byte the outcome lacks is passed over.
            const auto at = std::find_if(outcome.Bytes.begin(), outcome.Bytes.end(),
                                         [address = address](const auto& byte) { return byte.first == address; });
            if (at == outcome.Bytes.end())
                continue;
            const auto index = std::size_t(at - outcome.Bytes.begin());
            const TByteOutcome result = outcome.Outcomes[index];
            done += result != TByteOutcome::NotWritten;
            good += result == TByteOutcome::Verified;
            if (result == TByteOutcome::Failed && failure.isEmpty())
                failure = outcome.Errors[index];
        }
        const int bytes = int(difference.Bytes.size());
        // A failure wins, then all verified, then none written; a word with one byte verified and
        // one not written shows "written, not read back".
        QString state;
        if (!failure.isEmpty())
            state = QStringLiteral("failed (%1)").arg(failure);
        else if (good == bytes)
            state = QStringLiteral("verified");
        else if (done == 0)
            state = QStringLiteral("not written");
        else
            state = QStringLiteral("written, not read back");
        lines << QStringLiteral("%1: %2").arg(difference.Name, state);
    }
    return lines;
}

} // namespace Quorvel1
