#pragma once
// A unit's settings against an EE image file: which settings differ, named
// and shown as values by the unit's definition file, and which bytes no
// setting covers differ too (by address). The file's bytes are what a
// restore writes back.
//
// An image file names its unit and application on its first line
// ("U5,012-003"); a file from another unit number of the same application
// is the usual case (a replaced controller at a new address); a file of
// another application holds other settings at the same addresses.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Quorvel1 {

class TADFList;
class TEEBlock;
class TSiteExt;
struct TEERestoreOutcome;

struct TEEDifference {
    QString Name;      // the setting's name, or the address ("0x0123") of a byte no setting covers
    int Address = -1;  // the first byte
    int Size = 1;      // 1, or 2 for a word setting
    QString UnitValue; // as the definition shows it; "---" when the unit's byte is unknown
    QString FileValue;
    // The bytes a restore writes: those of the setting that differ.
    std::vector<std::pair<int, std::uint8_t>> Bytes;
};

// An image file read for comparing: its own image (named by its first line)
// and the application of that name.
struct TEEImageFile {
    std::unique_ptr<TEEBlock> Image;
    std::uint16_t AppId = 0;
    int Unit = -1;
};

// Reads the image file at `path` into an image of `size` bytes (the unit's);
// nothing when the file cannot be read or its first line is no image name.
std::optional<TEEImageFile> ReadEEImageFile(const QString& path, int topAddress);
// The unit number and application of an image name; nothing when malformed.
std::optional<std::pair<int, std::uint16_t>> ParseImageName(const QString& name);

// The differences over every byte the file holds. `unitSettings` is the
// unit's definition over its own image, `fileSettings` the same definition
// over the file's image. In address order.
std::vector<TEEDifference> CompareEEImages(const TADFList& unitSettings, const TADFList& fileSettings,
                                           const TEEBlock& unit, const TEEBlock& file);

// The addresses of the bytes the file holds, ascending: what a compare with
// a unit online reads first.
std::vector<int> FileAddresses(const TEEBlock& file);

// A unit of the site against one image file: the file read, its
// application checked against the unit's, and the differences between the
// unit's image (read from the unit when online, else as saved) and the file.
class TEEFileCompare {
public:
    static constexpr const char* NotImageText = "%1 is not an EE image file";
    static constexpr const char* NoUnitText = "The site has no Unit %1";

    // Nothing, with `error` set, when the site has no such unit or the file
    // is no image file.
    static std::unique_ptr<TEEFileCompare> Open(TSiteExt& site, int unit, const QString& path, QString& error);
    ~TEEFileCompare();

    int Unit() const { return unit_; }
    const QString& Path() const { return path_; }
    bool SameApplication() const { return fileAppId_ == unitAppId_; }
    // "012-003"
    static QString ApplicationText(std::uint16_t appId);
    std::uint16_t FileAppId() const { return fileAppId_; }
    std::uint16_t UnitAppId() const { return unitAppId_; }
    // The bytes the file holds, to be read from the unit before comparing.
    std::vector<int> AddressesToRead() const;
    TEEBlock& UnitImage() const { return *unitImage_; }
    std::vector<TEEDifference> Differences() const;
    // Every byte of `differences` to write, in address order.
    static std::vector<std::pair<int, std::uint8_t>> BytesToWrite(const std::vector<TEEDifference>& differences);

private:
    TEEFileCompare() = default;

    int unit_ = 0;
    QString path_;
    TEEBlock* unitImage_ = nullptr;
    TADFList* unitSettings_ = nullptr;
    TEEImageFile file_;
    std::unique_ptr<TADFList> fileSettings_;
    std::uint16_t fileAppId_ = 0;
    std::uint16_t unitAppId_ = 0;
};

// What a restore did, one line a difference: "<name>: verified", "<name>:
// written, not read back", "<name>: failed (<why>)", "<name>: not written";
// after a summary line.
QStringList RestoreReport(const std::vector<TEEDifference>& differences, const TEERestoreOutcome& outcome);

} // namespace Quorvel1
