#pragma once
// Every query of the history store, by name, with "?" for its parameters.
// The text runs unchanged on SQLite and PostgreSQL.
#include "history/HistoryConnection.h"

namespace Quorvel1::HistoryQuery {

// Sites and devices.
inline constexpr THistoryQuery UpsertSite{
    "site_upsert",
    "INSERT INTO site (identity, file, name) VALUES (?, ?, ?) "
    "ON CONFLICT (identity) DO UPDATE SET file = excluded.file, name = excluded.name RETURNING id"};
inline constexpr THistoryQuery FindSite{"site_find", "SELECT id, file, name FROM site WHERE identity = ?"};
inline constexpr THistoryQuery UpsertDevice{
    "device_upsert",
    "INSERT INTO device (site_id, device_key, name, units, exponent) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (site_id, device_key) DO UPDATE SET name = excluded.name, units = excluded.units, "
    "exponent = excluded.exponent RETURNING id"};
inline constexpr THistoryQuery SiteDevices{
    "device_list", "SELECT id, device_key, name, units, exponent FROM device WHERE site_id = ? ORDER BY id"};
// The version in force at a time: the latest that starts at or before it.
inline constexpr THistoryQuery VersionAt{
    "device_version_at",
    "SELECT name, units, exponent FROM device_version WHERE device_id = ? AND from_time <= ? "
    "ORDER BY from_time DESC LIMIT 1"};
inline constexpr THistoryQuery AddVersion{
    "device_version_add",
    "INSERT INTO device_version (device_id, from_time, name, units, exponent) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (device_id, from_time) DO UPDATE SET name = excluded.name, units = excluded.units, "
    "exponent = excluded.exponent"};
inline constexpr THistoryQuery DeviceVersions{
    "device_versions", "SELECT from_time, exponent FROM device_version WHERE device_id = ? ORDER BY from_time"};

// Downloads.
inline constexpr THistoryQuery AddDownload{
    "download_add",
    "INSERT INTO download (site_id, imported_at, file, file_size, file_time, entries, first_time, last_time, "
    "readings_added, result) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
inline constexpr THistoryQuery FileImported{
    "download_file_done",
    "SELECT COUNT(*) FROM download WHERE site_id = ? AND file = ? AND file_size = ? AND file_time = ? "
    "AND result = ''"};
inline constexpr THistoryQuery SiteDownloads{
    "download_list",
    "SELECT imported_at, file, entries, first_time, last_time, readings_added, result FROM download "
    "WHERE site_id = ? ORDER BY id"};

// Entries and readings.
inline constexpr THistoryQuery AddEntry{
    "entry_add", "INSERT INTO entry (site_id, t, utc, log_interval) VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"};
inline constexpr THistoryBulkTarget Entries{"entry", "site_id, t, utc, log_interval", 4, AddEntry};
inline constexpr THistoryQuery AddReading{
    "reading_add", "INSERT INTO reading (device_id, t, value, state) VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"};
inline constexpr THistoryBulkTarget Readings{"reading", "device_id, t, value, state", 4, AddReading};

inline constexpr THistoryQuery EntriesByLocal{
    "entry_range_local",
    "SELECT t, utc, log_interval FROM entry WHERE site_id = ? AND t >= ? AND t < ? ORDER BY t"};
inline constexpr THistoryQuery EntriesByUtc{
    "entry_range_utc",
    "SELECT t, utc, log_interval FROM entry WHERE site_id = ? AND utc >= ? AND utc < ? ORDER BY t"};
inline constexpr THistoryQuery ReadingsBetween{
    "reading_range",
    "SELECT t, value, state FROM reading WHERE device_id = ? AND t >= ? AND t <= ? ORDER BY t"};
inline constexpr THistoryQuery SiteSpan{
    "entry_span", "SELECT MIN(t), MAX(t), MIN(utc), MAX(utc), COUNT(*) FROM entry WHERE site_id = ?"};

// A device's values reduced to pixel columns of a range of logger times:
// per column its first, lowest, highest and last value with their times.
// Parameters: from, pixels, width (to - from), device, from, to, device,
// device.
inline constexpr THistoryQuery ReduceReadings{
    "reading_reduce",
    "WITH b AS (SELECT (t - ?) * ? / ? AS px, MIN(t) AS t0, MAX(t) AS t1, MIN(value) AS lo, MAX(value) AS hi "
    "FROM reading WHERE device_id = ? AND t >= ? AND t < ? AND state = 0 GROUP BY px) "
    "SELECT b.px, b.t0, f.value, b.lo, b.hi, b.t1, l.value FROM b "
    "JOIN reading f ON f.device_id = ? AND f.t = b.t0 "
    "JOIN reading l ON l.device_id = ? AND l.t = b.t1 ORDER BY b.px"};

// Pruning: everything of every site before a logger time.
inline constexpr THistoryQuery CountOldReadings{"reading_count_before", "SELECT COUNT(*) FROM reading WHERE t < ?"};
inline constexpr THistoryQuery CountOldEntries{"entry_count_before", "SELECT COUNT(*) FROM entry WHERE t < ?"};
inline constexpr THistoryQuery DeleteOldReadings{"reading_delete_before", "DELETE FROM reading WHERE t < ?"};
inline constexpr THistoryQuery DeleteOldEntries{"entry_delete_before", "DELETE FROM entry WHERE t < ?"};
inline constexpr THistoryQuery CountAllReadings{"reading_count", "SELECT COUNT(*) FROM reading"};

} // namespace Quorvel1::HistoryQuery
