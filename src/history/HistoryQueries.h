/*
 * Names each SQL statement of the history store with its text, and callers bind the "?" parameters
 * in the order they appear. Sites, devices and versions are upserted with ON CONFLICT, so
 * re-importing reuses a row's id and overwrites its descriptive columns. Entries insert with DO
 * NOTHING, so one already present stays as it was. Readings live in reading_block, one row per
 * device and day, with encoded data and a summary beside it. Pruning selects by logger time over
 * all sites at once.
 */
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
// The id comes first because the reader fetches this query as a single integer.
inline constexpr THistoryQuery FindSite{"site_find", "SELECT id, file, name FROM site WHERE identity = ?"};
// A device re-imported with another name, units or exponent has them overwritten here and keeps
// its id.
inline constexpr THistoryQuery UpsertDevice{
    "device_upsert",
    "INSERT INTO device (site_id, device_key, name, units, exponent) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (site_id, device_key) DO UPDATE SET name = excluded.name, units = excluded.units, "
    "exponent = excluded.exponent RETURNING id"};
// Ordering by id fixes the column order of a read table when no device names are given.
inline constexpr THistoryQuery SiteDevices{
    "device_list", "SELECT id, device_key, name, units, exponent FROM device WHERE site_id = ? ORDER BY id"};
// The version in force at a time: the latest that starts at or before it.
inline constexpr THistoryQuery VersionAt{
    "device_version_at",
    "SELECT name, units, exponent FROM device_version WHERE device_id = ? AND from_time <= ? "
    "ORDER BY from_time DESC LIMIT 1"};
// One version per device and start time; a second version at the same from_time replaces the
// first.
inline constexpr THistoryQuery AddVersion{
    "device_version_add",
    "INSERT INTO device_version (device_id, from_time, name, units, exponent) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (device_id, from_time) DO UPDATE SET name = excluded.name, units = excluded.units, "
    "exponent = excluded.exponent"};
// Ordered by from_time, which the reader's binary search over versions needs.
inline constexpr THistoryQuery DeviceVersions{
    "device_versions", "SELECT from_time, exponent FROM device_version WHERE device_id = ? ORDER BY from_time"};

// Downloads.
inline constexpr THistoryQuery AddDownload{
    "download_add",
    "INSERT INTO download (site_id, imported_at, file, file_size, file_time, entries, first_time, last_time, "
    "readings_added, result) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
// Only downloads with an empty result count, so a file whose reading stopped early is imported
// again; name, size and time must all match.
inline constexpr THistoryQuery FileImported{
    "download_file_done",
    "SELECT COUNT(*) FROM download WHERE site_id = ? AND file = ? AND file_size = ? AND file_time = ? "
    "AND result = ''"};
// Ordered by id, the order the downloads were recorded.
inline constexpr THistoryQuery SiteDownloads{
    "download_list",
    "SELECT imported_at, file, entries, first_time, last_time, readings_added, result FROM download "
    "WHERE site_id = ? ORDER BY id"};

// Entries and readings.
inline constexpr THistoryQuery AddEntry{
    "entry_add", "INSERT INTO entry (site_id, t, utc, log_interval) VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"};
// Pairs the entry table and its four columns with AddEntry.
inline constexpr THistoryBulkTarget Entries{"entry", "site_id, t, utc, log_interval", 4, AddEntry};
// Half-open range on logger time, ordered by logger time.
inline constexpr THistoryQuery EntriesByLocal{
    "entry_range_local",
    "SELECT t, utc, log_interval FROM entry WHERE site_id = ? AND t >= ? AND t < ? ORDER BY t"};
// Filters on UTC but still orders by logger time, so rows come in the same order either way.
inline constexpr THistoryQuery EntriesByUtc{
    "entry_range_utc",
    "SELECT t, utc, log_interval FROM entry WHERE site_id = ? AND utc >= ? AND utc < ? ORDER BY t"};
inline constexpr THistoryQuery BlockAt{"block_at", "SELECT data FROM reading_block WHERE device_id = ? AND day = ?"};
// Twelve parameters, in the column order listed; an existing row for the device and day is
// replaced in every column.
inline constexpr THistoryQuery PutBlock{
    "block_put",
    "INSERT INTO reading_block (device_id, day, readings, first_time, last_time, low, high, first_value_time, "
    "first_value, last_value_time, last_value, data) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (device_id, day) DO UPDATE SET readings = excluded.readings, first_time = excluded.first_time, "
    "last_time = excluded.last_time, low = excluded.low, high = excluded.high, "
    "first_value_time = excluded.first_value_time, first_value = excluded.first_value, "
    "last_value_time = excluded.last_value_time, last_value = excluded.last_value, data = excluded.data"};
inline constexpr THistoryQuery DeleteBlock{"block_delete", "DELETE FROM reading_block WHERE device_id = ? AND day = ?"};
// Both ends are inclusive and compare day starts, unlike the half-open entry ranges.
inline constexpr THistoryQuery BlocksBetween{
    "block_range", "SELECT day, data FROM reading_block WHERE device_id = ? AND day >= ? AND day <= ? ORDER BY day"};
// The days' summaries for a chart, without their readings.
inline constexpr THistoryQuery BlockSummaries{
    "block_summaries",
    "SELECT day, first_time, last_time, low, high, first_value_time, first_value, last_value_time, last_value "
    "FROM reading_block WHERE device_id = ? AND last_time >= ? AND first_time < ? ORDER BY day"};
// Serialises imports of one site on a server (SQLite's write lock does on a file).
inline constexpr THistoryQuery LockSite{"site_lock", "SELECT pg_advisory_xact_lock(?)"};
// On a site with no entries the MIN and MAX columns are null and the count is 0, so readers check
// the count first.
inline constexpr THistoryQuery SiteSpan{
    "entry_span", "SELECT MIN(t), MAX(t), MIN(utc), MAX(utc), COUNT(*) FROM entry WHERE site_id = ?"};

// Pruning: everything of every site before a logger time.
inline constexpr THistoryQuery CountOldEntries{"entry_count_before", "SELECT COUNT(*) FROM entry WHERE t < ?"};
inline constexpr THistoryQuery DeleteOldEntries{"entry_delete_before", "DELETE FROM entry WHERE t < ?"};
// Only days that end before the time are counted, and they are deleted whole below; days with
// readings on both sides are left to BlocksAcross.
inline constexpr THistoryQuery CountOldBlockReadings{
    "block_count_before", "SELECT COALESCE(SUM(readings), 0) FROM reading_block WHERE last_time < ?"};
inline constexpr THistoryQuery DeleteOldBlocks{"block_delete_before", "DELETE FROM reading_block WHERE last_time < ?"};
// The days that hold readings on both sides of a time.
inline constexpr THistoryQuery BlocksAcross{
    "block_across", "SELECT device_id, day, data FROM reading_block WHERE first_time < ? AND last_time >= ?"};
// COALESCE turns the null sum of an empty table into 0.
inline constexpr THistoryQuery CountAllReadings{"reading_count", "SELECT COALESCE(SUM(readings), 0) FROM reading_block"};

} // namespace Quorvel1::HistoryQuery
