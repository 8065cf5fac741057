/*
 * Checks that TProperties loads defaults, saves each value as text in its own section, reads it
 * back, and keeps window layout in a separate section. The SettingsRegistry fixture gives direct
 * access to the store through AllKeysOnDisk, OnDisk and StoreText. Tests therefore judge what
 * actually reached the store, not what the object holds in memory. Values are seeded or checked
 * there either before the object is built or after Save.
 */
#include "settings/Properties.h"
#include "SettingsRegistryFixture.h"

using Quorvel1::TProperties;

namespace {

using Properties = QuorvelTest::SettingsRegistry;

// Sets each of the 12 stored fields to a non-default value. A key that Save or Load skips then
// shows up as a mismatch.
void SetEveryValueAwayFromItsDefault(TProperties& p)
{
    p.SitesPath = "/srv/sites";
    p.LocalPort = "/dev/ttyUSB1";
    p.ErrorLog = "/var/tmp/qw.txt";
    p.DialPrefix = "9,";
    p.DialSuffix = "#";
    p.LastSite = "/srv/sites/North.ste";
    p.ModemDevice = 2;
    p.ModemTimeout = 90;
    p.PelkLog = true;
    p.AutoSave = false;
    p.ReconnectAuto = true;
    p.History = "postgresql://quorvel@127.0.0.1/history";
}

} // namespace

TEST_F(Properties, AFirstStartGivesExactlyTheDefaults)
{
    const TProperties p("/opt/quorvel", "QuorvelW.ini");
    // The program folder gains a trailing separator, and the ErrorLog default is built from that
    // folder.
    EXPECT_EQ(p.ProgramDir, QString("/opt/quorvel/"));
    EXPECT_EQ(p.SitesPath, qEnvironmentVariable("HOME") + "/MestraData");
    EXPECT_EQ(p.LocalPort, QString("COM1"));
    EXPECT_EQ(p.ErrorLog, QString("/opt/quorvel/QuorvelWLog.txt"));
    EXPECT_EQ(p.DialPrefix, QString(""));
    EXPECT_EQ(p.DialSuffix, QString(""));
    EXPECT_EQ(p.LastSite, QString(""));
    EXPECT_EQ(p.ModemDevice, 0);
    EXPECT_EQ(p.ModemTimeout, 0);
    EXPECT_FALSE(p.PelkLog);
    EXPECT_TRUE(p.AutoSave);
    // Building the object with defaults writes nothing to the store.
    EXPECT_TRUE(AllKeysOnDisk().isEmpty());
}

TEST_F(Properties, AProgramFolderThatEndsWithASeparatorKeepsOne)
{
    const TProperties p("/opt/quorvel/");
    // A folder that already ends in "/" does not produce "//" in derived paths.
    EXPECT_EQ(p.ErrorLog, QString("/opt/quorvel/QuorvelWLog.txt"));
}

TEST_F(Properties, SaveWritesEveryKeyToItsSectionAsText)
{
    TProperties p("/opt/quorvel");
    SetEveryValueAwayFromItsDefault(p);
    p.Save();

    EXPECT_EQ(OnDisk("Settings/Paths/SitesPath"), QVariant(QString("/srv/sites")));
    EXPECT_EQ(OnDisk("Settings/Comms/LocalPort"), QVariant(QString("/dev/ttyUSB1")));
    EXPECT_EQ(OnDisk("Settings/Paths/ErrorLog"), QVariant(QString("/var/tmp/qw.txt")));
    EXPECT_EQ(OnDisk("Settings/Comms/DialPrefix"), QVariant(QString("9,")));
    EXPECT_EQ(OnDisk("Settings/Comms/DialSuffix"), QVariant(QString("#")));
    EXPECT_EQ(OnDisk("Settings/Paths/LastSite"), QVariant(QString("/srv/sites/North.ste")));
    // Numbers and booleans are stored as text: 2 becomes "2", and true and false become "1" and
    // "0".
    EXPECT_EQ(OnDisk("Settings/Comms/ModemDevice"), QVariant(QString("2")));
    EXPECT_EQ(OnDisk("Settings/Comms/ModemTimeout"), QVariant(QString("90")));
    EXPECT_EQ(OnDisk("Settings/Comms/PelkLog"), QVariant(QString("1")));
    EXPECT_EQ(OnDisk("Settings/Paths/AutoSave"), QVariant(QString("0")));
    EXPECT_EQ(OnDisk("Settings/Comms/ReconnectAuto"), QVariant(QString("1")));
    EXPECT_EQ(OnDisk("Settings/Paths/History"), QVariant(QString("postgresql://quorvel@127.0.0.1/history")));
    // Exactly 12 keys, one for each field set above, with no extras.
    EXPECT_EQ(AllKeysOnDisk().size(), 12);
}

TEST_F(Properties, SaveThenLoadLeavesEveryValueUnchanged)
{
    TProperties saved("/opt/quorvel");
    SetEveryValueAwayFromItsDefault(saved);
    saved.Save();

    // The object is built with a different folder, so ErrorLog must come from the store, not be
    // rebuilt from the folder.
    TProperties loaded("/elsewhere");
    EXPECT_EQ(loaded.SitesPath, saved.SitesPath);
    EXPECT_EQ(loaded.LocalPort, saved.LocalPort);
    EXPECT_EQ(loaded.ErrorLog, saved.ErrorLog);
    EXPECT_EQ(loaded.DialPrefix, saved.DialPrefix);
    EXPECT_EQ(loaded.DialSuffix, saved.DialSuffix);
    EXPECT_EQ(loaded.LastSite, saved.LastSite);
    EXPECT_EQ(loaded.ModemDevice, saved.ModemDevice);
    EXPECT_EQ(loaded.ModemTimeout, saved.ModemTimeout);
    EXPECT_EQ(loaded.PelkLog, saved.PelkLog);
    EXPECT_EQ(loaded.AutoSave, saved.AutoSave);
    EXPECT_EQ(loaded.ReconnectAuto, saved.ReconnectAuto);
    EXPECT_EQ(loaded.History, saved.History);
}

TEST_F(Properties, CachedValuesReachTheStoreOnlyOnSave)
{
    TProperties p("/opt/quorvel");
    p.LastSite = "/srv/sites/North.ste";
    p.ModemDevice = 3;
    EXPECT_TRUE(AllKeysOnDisk().isEmpty());

    // Load rereads the store, dropping the two unsaved changes above.
    p.Load(); // as the properties dialog's Cancel then reopening does
    EXPECT_EQ(p.LastSite, QString(""));
    EXPECT_EQ(p.ModemDevice, 0);
}

TEST_F(Properties, StoredValuesOfTheWrongFormReadAsTheirDefaultsOrAsNumbers)
{
    StoreText("Settings/Comms/ModemDevice", "second");
    StoreText("Settings/Comms/ModemTimeout", "30s");
    StoreText("Settings/Comms/PelkLog", "7");
    StoreText("Settings/Paths/AutoSave", "0");
    const TProperties p("/opt/quorvel");
    // "second" and "30s" are not whole numbers, so both fall back to 0.
    EXPECT_EQ(p.ModemDevice, 0);
    EXPECT_EQ(p.ModemTimeout, 0);
    // "7" is a non-zero number, so it reads as true.
    EXPECT_TRUE(p.PelkLog);
    // "0" reads as false even though AutoSave defaults to true.
    EXPECT_FALSE(p.AutoSave);
}

TEST_F(Properties, WindowLayoutIsKeptUnderTheWindowsSection)
{
    TProperties p("/opt/quorvel");
    // The length is given explicitly because the data contains a zero byte. It also holds a comma,
    // '=', a newline and brackets, all of which must survive storage.
    const QByteArray state("\x00\xFF\x01,=\n[x]", 9);
    p.WriteWindowData("State", state);
    EXPECT_EQ(p.ReadWindowData("State"), state);
    EXPECT_EQ(AllKeysOnDisk(), QStringList({"Settings/TFQw/State"}));
    // A layout key that was never written reads back empty.
    EXPECT_TRUE(p.ReadWindowData("Geometry").isEmpty());
}
