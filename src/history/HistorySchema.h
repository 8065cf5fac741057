#pragma once
// The history store's schema: numbered migrations, applied in order when a
// store is opened, each in its own transaction with its number recorded in
// "history_schema", so that a store of any age is brought up to date and a
// store newer than the program is refused rather than misread.
//
// Tables (times are seconds since 1970; "t" is the logger's own clock, local
// time, which with the site identifies an entry):
//   site           one per interface unit identity: its site file and name
//   device         one per site and device key (type byte x 65536 + address),
//                  with the name, units and exponent of the latest import
//   device_version the name, units and exponent from the first entry time
//                  of an import that found them changed
//   download       one per imported log file: when, which file (size and
//                  modification time, to know it again), how many entries,
//                  first and last entry time, readings added, and the result
//                  (empty, or where the reading of the file stopped)
//   entry          one per site and logger time: the PC's time (UTC) and the
//                  logging interval then
//   reading_block  one per device and day of logger time ("day", its first
//                  second): the day's readings packed (HistoryBlock.h: each
//                  the value at the device's exponent, or its state: no
//                  value, not set) and their summary: how many, first and
//                  last time, lowest, highest, first and last value
//
// Text is the same on both back ends but for the few words below, put in
// where a migration writes them: {id} an integer key the database numbers,
// {compact} a table stored by its primary key alone (SQLite's WITHOUT
// ROWID; PostgreSQL stores every table so), {bytes} a byte string.
#include <span>

namespace Quorvel1 {

class THistoryConnection;

struct THistoryMigration {
    int Version;
    const char* Sql;
};

// Every migration of the store, in order. New tables go in new migrations
// at the end; a published migration is never changed.
std::span<const THistoryMigration> HistoryMigrations();

// Applies the migrations the store lacks. Raises EHistoryError, also for a
// store whose schema is newer than the program's.
void MigrateHistory(THistoryConnection& connection);
// The store's schema version; 0 for an empty database.
int HistorySchemaVersion(THistoryConnection& connection);

} // namespace Quorvel1
