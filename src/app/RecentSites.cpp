/*
 * Keeps the recent-sites list in memory and mirrors it in the settings store. load runs once, in
 * the constructor, and reads up to Limit keys, skipping empty and repeated values. Add, Remove and
 * Prune each change the list and then call save, which rewrites every key. Add stores canonical
 * paths, so Remove canonicalizes its argument too, or it would miss the entry.
 */
#include "app/RecentSites.h"

#include "settings/IniExt.h"

#include <QDir>
#include <QFileInfo>

namespace Quorvel1 {

namespace {

QString key(int index)
{
    // Keys are 1-based: index 0 gives "Site1", index 7 gives "Site8".
    return QStringLiteral("Site%1").arg(index + 1);
}

// One file, however it was named: "./north.ste" and "/sites/north.ste"
// opened from /sites are the same entry.
QString canonical(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

TRecentSites::TRecentSites(TIniExt& store) : store_(store)
{
    load();
}

void TRecentSites::load()
{
    paths_.clear();
    for (int index = 0; index < Limit; ++index) {
        const QString path = store_.ReadString(Section, key(index), QString());
        // Repeats are compared as stored text; load does not canonicalize.
        if (!path.isEmpty() && !paths_.contains(path))
            paths_ << path;
    }
}

void TRecentSites::save()
{
    // All Limit keys are written, with unused slots set empty, so an entry that fell off is not
    // read back. With three paths, Site4 to Site8 are written empty.
    for (int index = 0; index < Limit; ++index)
        store_.WriteString(Section, key(index), index < paths_.size() ? paths_[index] : QString());
}

void TRecentSites::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    const QString entry = canonical(path);
    // Removing before prepending keeps one entry per file; reopening the newest entry just puts it
    // back on top.
    paths_.removeAll(entry);
    paths_.prepend(entry);
    while (paths_.size() > Limit)
        paths_.removeLast();
    save();
}

void TRecentSites::Remove(const QString& path)
{
    if (paths_.removeAll(canonical(path)) > 0)
        save();
}

QStringList TRecentSites::Prune(const std::function<bool(const QString&)>& exists)
{
    // The gone paths are gathered first so paths_ is not changed while it is walked; when none are
    // gone, nothing is written.
    QStringList gone;
    for (const QString& path : paths_)
        if (!exists(path))
            gone << path;
    if (gone.isEmpty())
        return gone;
    for (const QString& path : gone)
        paths_.removeAll(path);
    save();
    return gone;
}

QString TRecentSites::MenuText(int index, const QString& path)
{
    // A '&' in a name is doubled so it shows as itself instead of marking a shortcut. The leading
    // "&1" makes the digit the shortcut, so index 0 gives "&1".
    const QString name = QFileInfo(path).fileName().replace('&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2  (%3)").arg(index + 1).arg(name, QDir::toNativeSeparators(path).replace('&', QStringLiteral("&&")));
}

} // namespace Quorvel1
