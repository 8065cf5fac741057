#pragma once
// Filling the history store from log files. Every entry of a file is decoded
// once into readings: per device and logger time, the value at the device's
// exponent and its state. A file goes in inside one transaction, with its
// own download record: a crash, a full disk or a lost server leaves the
// store as it was before the file, and importing again adds only what is
// not there yet (an entry is known by its site, device and logger time), so
// files appended to or merged with earlier downloads add nothing twice.
//
// A file that is cut off or corrupt goes in up to the damage; its download
// record says where the reading stopped.
#include "history/HistoryBlock.h"
#include "history/HistoryConnection.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace Quorvel1 {

class TLogTable;
class TSiteExt;

// The site an import belongs to: the interface unit's identity (the first
// digits of its log files' names), its site file and its description.
struct THistorySite {
    std::int64_t Identity = 0;
    QString File;
    QString Name;

    static THistorySite Of(const TSiteExt& site, const QString& sitePath);
};

struct THistoryFileStamp {
    QString Name;           // the file's name, without folder
    std::int64_t Size = 0;
    std::int64_t ModifiedAt = 0; // seconds since 1970
    static THistoryFileStamp Of(const QString& path);
};

struct THistoryImportResult {
    std::int64_t Entries = 0;       // entries the file holds
    std::int64_t EntriesAdded = 0;  // new to the store
    std::int64_t Readings = 0;      // readings the file holds
    std::int64_t ReadingsAdded = 0; // new to the store
    bool Skipped = false;           // the same file was imported whole before
    QString Error;                  // where the file's reading stopped; empty when read whole
};

class THistoryImport {
public:
    explicit THistoryImport(THistoryConnection& connection) : connection_(connection) {}

    // Imports the table read from one log file. Raises EHistoryError; then
    // nothing of it is in the store.
    THistoryImportResult ImportTable(const THistorySite& site, const TLogTable& table, const THistoryFileStamp& stamp,
                                     std::int64_t importedAt);
    // Reads the log file at `logPath` (its devices named by the site file
    // `sitePath`) and imports it, unless the store already holds this file
    // whole (same name, size and time).
    THistoryImportResult ImportFile(const THistorySite& site, const QString& logPath, const QString& sitePath);

private:
    std::int64_t SiteId(const THistorySite& site);
    // Adds `readings` (of one day, in time order) to the device's day that
    // the store holds as `kept`; returns how many it lacked.
    std::int64_t PutDay(std::int64_t deviceId, std::int64_t dayStart, const std::vector<THistoryReading>& kept,
                        const std::vector<THistoryReading>& readings);

    THistoryConnection& connection_;
};

// The site's log files in its folder ("4660A07.LOG" for identity 4660), in
// the order they were numbered.
QStringList SiteLogFiles(const QString& sitePath, std::int64_t identity);

// Key of a device in the store: type byte x 65536 + address.
std::int64_t HistoryDeviceKey(std::uint8_t typeByte, std::uint16_t address);

} // namespace Quorvel1
