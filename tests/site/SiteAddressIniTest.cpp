// The site's network address and slack in its ini file: read, written back,
// cleared, and never added to a file that did not have them.
#include "SiteFileFixture.h"

#include "settings/Ini.h"
#include "site/SiteExt.h"

#include <functional>

using namespace Quorvel1;

namespace {

class SiteAddressIni : public SiteTest::SiteFileFixture {
protected:
    QString IniValue(const QString& key) const
    {
        TIni ini;
        ini.Open(Path("site.ini"));
        return ini.ReadString("Site", key, QStringLiteral("<none>"));
    }

    // Loads site.ste with `ini` beside it, lets `change` edit the site, saves.
    void LoadChangeSave(const QByteArray& ini, const std::function<void(TSiteExt&)>& change)
    {
        {
            // A fresh site is saved first so site.ste exists. The inner scope ends that object
            // before the reload.
            TSiteExt site;
            site.NewSite();
            ASSERT_TRUE(site.Save(Path("site.ste")));
        }
        // Written after the first save, so the ini under test replaces whatever that save left.
        WriteFile(Path("site.ini"), ini);
        TSiteExt again;
        ASSERT_TRUE(again.Load(Path("site.ste")));
        change(again);
        ASSERT_TRUE(again.Save(Path("site.ste")));
    }
};

} // namespace

TEST_F(SiteAddressIni, KeysAreReadWrittenAndClearedButNeverAddedUnasked)
{
    const struct {
        const char* Name;
        QByteArray Ini;
        std::function<void(TSiteExt&)> Change;
        const char* Address;
        const char* Slack;
    } rows[] = {
        {"absent stays absent", "[Site]\nProcid=7\n", [](TSiteExt& s) { EXPECT_TRUE(s.Address.isEmpty()); },
         "<none>", "<none>"},
        {"read and kept", "[Site]\nAddress= rfc2217://[::1]:4002 \nNetSlack=800,200\n",
         [](TSiteExt& s) {
             // Spaces around the address are trimmed on reading.
             EXPECT_EQ(s.Address, "rfc2217://[::1]:4002");
             EXPECT_EQ(s.NetSlack, "800,200");
         },
         "rfc2217://[::1]:4002", "800,200"},
        {"set on a file without", "[Site]\n", [](TSiteExt& s) { s.Address = "tcp://router:4001"; },
         "tcp://router:4001", "<none>"},
        {"cleared stays cleared", "[Site]\nAddress=tcp://old:1\nNetSlack=1,2\n",
         [](TSiteExt& s) {
             s.Address.clear();
             s.NetSlack.clear();
         },
         "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Every row rewrites both files, so rows do not affect one another.
        LoadChangeSave(row.Ini, row.Change);
        EXPECT_EQ(IniValue("Address"), row.Address);
        EXPECT_EQ(IniValue("NetSlack"), row.Slack);
    }
}
