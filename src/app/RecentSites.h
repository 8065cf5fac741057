#pragma once
// The sites opened last, newest first, at most eight, kept in the settings
// store (section "Recent Sites", keys "Site1".."Site8") and written at once,
// so that a second window or a crash keeps the list. A path opened again
// moves to the top; files that have gone are pruned when the list is shown.
#include <QString>
#include <QStringList>

#include <functional>

namespace Quorvel1 {

class TIniExt;

class TRecentSites {
public:
    static constexpr int Limit = 8;
    static constexpr const char* Section = "Recent Sites";
    static constexpr const char* PrunedText = "No longer found, taken off the recent sites: %1";

    explicit TRecentSites(TIniExt& store);

    const QStringList& Paths() const { return paths_; }
    // `path` to the top (an earlier entry of the same file goes), the
    // oldest past the limit dropped; stored.
    void Add(const QString& path);
    void Remove(const QString& path);
    // Takes off every path for which `exists` is false; returns those
    // paths, oldest last. Stored when any went.
    QStringList Prune(const std::function<bool(const QString&)>& exists);
    // "&1 north.ste  (/home/site/north.ste)": the menu text of entry `index`.
    static QString MenuText(int index, const QString& path);

private:
    void load();
    void save();

    TIniExt& store_;
    QStringList paths_;
};

} // namespace Quorvel1
