// The recent sites: newest first, one entry a file however it was named, at
// most eight, kept in the settings store at once, pruned of files that have
// gone.
#include "app/RecentSites.h"
#include "settings/Ini.h"
#include "support/TempFolder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Quorvel1;

namespace {

// Each test gets a fresh folder with the settings store opened on settings.ini in it, and every
// TRecentSites built here reads and writes that store.
class RecentSitesTest : public ::testing::Test {
protected:
    RecentSitesTest() { store.Open(folder.file("settings.ini")); }

    // An absolute path in the folder; no file is made, so existence is left to the predicate given
    // to Prune.
    QString Site(int n) const { return folder.path() + QStringLiteral("/site%1.ste").arg(n); }

    QuorvelTest::TempFolder folder;
    TIni store;
};

TEST_F(RecentSitesTest, NewestFirstAndAnOpenedSiteMovesToTheTop)
{
    TRecentSites recent(store);
    recent.Add(Site(1));
    recent.Add(Site(2));
    recent.Add(Site(3));
    // "./" and "sub/.." name the same file as Site(1), so it moves to the top rather than being
    // added again: three entries, 1, 3, 2.
    recent.Add(folder.path() + "/./sub/../site1.ste");
    EXPECT_EQ(recent.Paths(), (QStringList{Site(1), Site(3), Site(2)}));
}

TEST_F(RecentSitesTest, KeepsTheLastEightInTheStore)
{
    {
        // The inner scope ends this object before a second one rereads the store, so the ten adds
        // must already be stored.
        TRecentSites recent(store);
        for (int n = 1; n <= 10; ++n)
            recent.Add(Site(n));
    }
    TRecentSites reread(store);
    // Of ten adds the newest eight stay, 10 down to 3; sites 1 and 2 are dropped, and key Site1
    // holds the newest.
    ASSERT_EQ(reread.Paths().size(), TRecentSites::Limit);
    EXPECT_EQ(reread.Paths().first(), Site(10));
    EXPECT_EQ(reread.Paths().last(), Site(3));
    EXPECT_EQ(store.ReadString(TRecentSites::Section, "Site1", {}), Site(10));
}

TEST_F(RecentSitesTest, PruneTakesOffTheFilesThatHaveGoneAndStoresIt)
{
    TRecentSites recent(store);
    for (int n = 1; n <= 4; ++n)
        recent.Add(Site(n));
    // The predicate says which files still exist; Site(2) and Site(4) fail it and come back newest
    // first, 4 then 2.
    const QStringList gone = recent.Prune([this](const QString& path) { return path != Site(2) && path != Site(4); });
    EXPECT_EQ(gone, (QStringList{Site(4), Site(2)}));
    EXPECT_EQ(recent.Paths(), (QStringList{Site(3), Site(1)}));
    EXPECT_EQ(TRecentSites(store).Paths(), recent.Paths());
    EXPECT_TRUE(recent.Prune([](const QString&) { return true; }).isEmpty());
}

TEST(RecentSitesMenuTest, NumbersTheEntryAndEscapesAmpersands)
{
    // Index 0 shows as &1 and index 7 as &8; every & in the name and path is doubled.
    struct {
        int Index;
        QString Path;
        QString Text;
    } const cases[] = {
        {0, "/sites/north.ste", "&1 north.ste  (/sites/north.ste)"},
        {7, "/sites/B&Q/store.ste", "&8 store.ste  (/sites/B&&Q/store.ste)"},
        {2, "/a&b.ste", "&3 a&&b.ste  (/a&&b.ste)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRecentSites::MenuText(c.Index, c.Path), c.Text);
}

} // namespace
