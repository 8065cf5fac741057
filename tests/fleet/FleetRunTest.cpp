// Fleet collection end to end: the built program runs a fleet of simulated
// sites, each in its own process on its own pseudo-terminal (two sharing
// one), and tells a real mail server (aiosmtpd) and a webhook receiver on
// 127.0.0.1 what it found; a second round tells nothing new. The mail and
// webhook senders are also checked alone against the same servers.
#include "support/AppFixture.h"
#include "support/SimProcess.h"

#include "app/QuorvelW.h"
#include "fleet/FleetNotifier.h"
#include "fleet/FleetStore.h"
#include "settings/IniText.h"
#include "site/SiteExt.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Quorvel1;
using namespace std::chrono_literals;
using AppTest::AppFixture;
using AppTest::EmptySiteFile;
using QuorvelTest::SimProcess;

namespace {

// The receiver of mails and webhooks, one for the whole test program.
class Receivers {
public:
    // One instance for the whole test program, started on the first call; its destructor at
    // program exit stops the script.
    static Receivers& Get()
    {
        static Receivers receivers;
        return receivers;
    }
    ~Receivers() { Stop(); }

    // Both ports come from lines the script prints at start; either one still 0 means the
    // receivers never came up.
    bool Running() const { return smtpPort_ > 0 && httpPort_ > 0; }
    QString Smtp() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(smtpPort_); }
    QString Webhook() const { return QStringLiteral("http://127.0.0.1:%1/hook").arg(httpPort_); }
    // The folder the script is given; the test reads mails and posts back from its mail and hooks
    // subfolders.
    QString Folder() const { return folder_.path(); }

    // Each test starts with no mails and no posts.
    void Clear()
    {
        // Deleting every file in hooks also removes the failed counter, and removing the marker
        // ends the failing set by FailWebhook.
        for (const char* sub : {"mail", "hooks"}) {
            QDir dir(folder_.path() + "/" + sub);
            for (const QString& name : dir.entryList(QDir::Files))
                dir.remove(name);
        }
        QFile::remove(folder_.path() + "/webhook-fail");
    }
    QList<QByteArray> Files(const char* sub, const char* ext) const
    {
        QList<QByteArray> out;
        QDir dir(folder_.path() + "/" + sub);
        // Takes only files with the extension, in name order; a file that cannot be opened is
        // skipped.
        for (const QString& name : dir.entryList({QString("*") + ext}, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                out.append(file.readAll());
        }
        return out;
    }
    QList<QByteArray> Mails() const { return Files("mail", ".eml"); }
    QList<QByteArray> Hooks() const { return Files("hooks", ".json"); }
    QList<QByteArray> HookTypes() const { return Files("hooks", ".type"); }
    void FailWebhook(bool fail)
    {
        // The marker is a file in the receivers' folder: opening it for writing creates it empty,
        // and the undelivered-event test expects posts to fail while it exists.
        QFile marker(folder_.path() + "/webhook-fail");
        if (fail)
            marker.open(QIODevice::WriteOnly);
        else
            marker.remove();
    }
    int FailedPosts() const
    {
        QFile file(folder_.path() + "/hooks/failed");
        // The size of hooks/failed in bytes is taken as the number of failed posts, 0 when the
        // file is absent; four failed tries are expected to leave 4.
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().size()) : 0;
    }

private:
    Receivers()
    {
        // The script is looked for next to this source file and started with the temporary folder
        // as its only argument.
        const QString script = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/receiver.py";
        process_.start("/usr/bin/python3", {script, folder_.path()});
        if (!process_.waitForStarted(10000))
            return;
        // Reads lines "smtp PORT" and "http PORT" until both ports are known; if the script does
        // not start, or 10 seconds pass with nothing to read, the constructor returns with a port
        // still 0 and SetUp fails each test.
        while ((smtpPort_ == 0 || httpPort_ == 0) && process_.waitForReadyRead(10000)) {
            while (process_.canReadLine()) {
                const QList<QByteArray> words = process_.readLine().trimmed().split(' ');
                if (words.size() == 2 && words[0] == "smtp")
                    smtpPort_ = words[1].toInt();
                if (words.size() == 2 && words[0] == "http")
                    httpPort_ = words[1].toInt();
            }
        }
    }
    void Stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        // Asks the script to end, and kills it if it has not ended after five seconds.
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Declared before process_ so the folder outlives the script when the members are destroyed in
    // reverse order.
    QTemporaryDir folder_;
    QProcess process_;
    int smtpPort_ = 0;
    int httpPort_ = 0;
};

// Records each pause instead of sleeping, so the retry test takes no time and can check the
// back-off.
class RecordingFleetClock final : public TFleetClock {
public:
    void Sleep(std::chrono::milliseconds pause) override { pauses.push_back(pause); }
    std::vector<std::chrono::milliseconds> pauses;
};

class FleetRunTest : public AppFixture {
protected:
    // Every test stops at once when the receivers are down, and starts without mails or posts left
    // by an earlier test.
    void SetUp() override
    {
        ASSERT_TRUE(Receivers::Get().Running()) << "the mail and webhook receivers did not start";
        Receivers::Get().Clear();
    }

    // A site file in a folder of its own, on its own line `address` (the
    // simulator's port when empty): with the units a scan finds on `sim`
    // when `scan`, a copy of the site file `like` (and so its units) when
    // given, else without units.
    QString MakeSite(const QString& name, SimProcess* sim, bool scan = false, const QString& address = {},
                     const QString& like = {})
    {
        // Each site gets its own folder, so its .ste, .ini and log file sit apart from the other
        // sites'.
        EXPECT_TRUE(QDir(Folder()).mkpath(name));
        const QString site = Path(name + "/" + name + ".ste");
        WriteFile(site, like.isEmpty() ? EmptySiteFile(name.toLatin1().constData()) : ReadFile(like));
        if (scan) {
            // The local port is set only for the scan and cleared after it, so later sites and the
            // fleet run take their line from the Address written below.
            StoreSetting("Settings/Comms/LocalPort", sim->PortPath());
            AppTest::TRecordingView view;
            TQuorvelW controller(view);
            EXPECT_TRUE(controller.OpenSite(site));
            controller.Site().ComTimeouts = SimProcess::ShortTimeouts;
            EXPECT_TRUE(controller.Connect(false));
            controller.ScanUnits();
            controller.Disconnect();
            EXPECT_TRUE(controller.SaveSite());
            StoreSetting("Settings/Comms/LocalPort", QString());
        }
        const QString ini = Path(name + "/" + name + ".ini");
        // The site's .ini is edited in place, so its other settings stay as they were.
        IniText text = IniText::Parse(ReadFile(ini));
        text.SetValue("Site", "ComTimeouts", SimProcess::ShortTimeouts);
        // sim is read only when no address is given, which lets the dead site pass nullptr with a
        // path where no port exists.
        text.SetValue("Site", "Address", address.isEmpty() ? sim->PortPath() : address);
        WriteFile(ini, text.Serialise());
        return site;
    }

    static std::vector<QJsonObject> HookObjects()
    {
        std::vector<QJsonObject> out;
        // A body that is not a JSON object gives an empty object.
        for (const QByteArray& body : Receivers::Get().Hooks())
            out.push_back(QJsonDocument::fromJson(body).object());
        return out;
    }

    // "event site unit" of every webhook, sorted.
    static QStringList HookSummary()
    {
        QStringList out;
        for (const QJsonObject& o : HookObjects())
            out.append(QStringLiteral("%1 %2 %3").arg(o["event"].toString(), o["site"].toString(),
                                                      o["unit"].isNull() ? "-" : QString::number(o["unit"].toInt())));
        // Sorted, so the order in which posts from parallel sites arrived does not matter.
        out.sort();
        return out;
    }

    TFleetEvent SampleEvent() const
    {
        // A fixed event sent straight to the senders in the first two tests, with unit 3 and two
        // alarms.
        return {"alarm_raised", "Store 12", "/srv/store12.ste", 3, {"SENSOR FAILURE", "HIGH TEMPERATURE"},
                "Site Store 12, unit 3: new alarm SENSOR FAILURE at 2026-12-13 02:30 UTC.",
                QDateTime(QDate(2026, 12, 13), QTime(2, 30), Qt::UTC)};
    }

    TFleetNotify Notify() const
    {
        TFleetNotify notify;
        // Two recipients, both expected on the mail's X-Rcpt line.
        notify.Mail = {"ops@example.com", "night@example.com"};
        notify.From = "fleet@example.com";
        notify.Smtp = Receivers::Get().Smtp();
        notify.Webhook = Receivers::Get().Webhook();
        return notify;
    }
};

} // namespace

TEST_F(FleetRunTest, MailAndWebhookCarryTheEvent)
{
    TCurlEventSender sender(Notify(), QString());
    QString error;
    ASSERT_TRUE(sender.SendMail(SampleEvent(), error)) << error.toStdString();
    ASSERT_TRUE(sender.PostWebhook(SampleEvent(), error)) << error.toStdString();

    // The mail is expected to start with an X-Rcpt line listing both recipients, to carry the
    // subject and sender, and to repeat unit, alarms and time as body lines; the webhook body must
    // equal Json() byte for byte, posted as application/json.
    const QList<QByteArray> mails = Receivers::Get().Mails();
    ASSERT_EQ(mails.size(), 1);
    const QByteArray& mail = mails[0];
    EXPECT_TRUE(mail.startsWith("X-Rcpt: ops@example.com,night@example.com\r\n")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("Subject: Quorvel: Store 12: unit 3 alarm\r\n")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("From: <fleet@example.com>")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("\r\nUnit: 3\r\n")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("\r\nAlarms: SENSOR FAILURE, HIGH TEMPERATURE\r\n")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("\r\nTime: 2026-12-13 02:30:00 UTC\r\n")) << mail.toStdString();

    ASSERT_EQ(Receivers::Get().Hooks().size(), 1);
    EXPECT_EQ(Receivers::Get().Hooks()[0], SampleEvent().Json());
    EXPECT_EQ(Receivers::Get().HookTypes()[0], "application/json");
}

TEST_F(FleetRunTest, UndeliveredEventIsTriedFourTimesThenKeptForTheNextRun)
{
    QString error;
    // The store is an SQLite file in the test folder; RecordRun leaves SampleEvent pending for
    // "fleet".
    auto store = TFleetStore::Open("sqlite://" + Path("History.sqlite"), "/", error);
    ASSERT_TRUE(store) << error.toStdString();
    TSiteRunRecord run;
    run.Site = "Store 12";
    run.Started = run.Ended = QDateTime::currentDateTimeUtc();
    store->RecordRun("fleet", run, {}, {SampleEvent()}, true, true);
    TCurlEventSender sender(Notify(), QString());
    RecordingFleetClock clock;

    Receivers::Get().FailWebhook(true);
    // With posts failing, the mail goes and the webhook is tried four times with pauses of 1, 2
    // and 4 seconds between tries, each pause twice the last; the event stays pending with only
    // its webhook still owed. Counts here are per channel: one delivered, one kept.
    TDeliveryCount count = DeliverPendingEvents(*store, "fleet", sender, TRetryPolicy(), clock);
    EXPECT_EQ(count.Delivered, 1); // the mail
    EXPECT_EQ(count.Kept, 1);
    EXPECT_EQ(Receivers::Get().FailedPosts(), 4);
    EXPECT_EQ(clock.pauses, (std::vector<std::chrono::milliseconds>{1s, 2s, 4s}));
    ASSERT_EQ(store->PendingEvents("fleet").size(), 1u);

    Receivers::Get().FailWebhook(false);
    // The next delivery sends only the webhook: the mail count stays at one and no events remain
    // pending.
    count = DeliverPendingEvents(*store, "fleet", sender, TRetryPolicy(), clock);
    EXPECT_EQ(count.Delivered, 1);
    EXPECT_EQ(count.Kept, 0);
    EXPECT_EQ(Receivers::Get().Mails().size(), 1); // the mail went once
    EXPECT_EQ(Receivers::Get().Hooks().size(), 1);
    EXPECT_TRUE(store->PendingEvents("fleet").empty());
}

TEST_F(FleetRunTest, RoundCollectsEverySiteTellsItsNewsOnceAndAgainNothing)
{
    // The simulator scripts give North and South alarms on unit 3 and fill Full's logger; East and
    // West share one simulator and so one line, and Dead names a port that does not exist.
    SimProcess north({}, "unit 3 alarms 0x0009\nlogger prefill 50\n");
    SimProcess south({}, "unit 3 alarms 0x0001\nlogger prefill 50\n");
    SimProcess full({}, "logger buffer 256\nlogger prefill 400\n");
    SimProcess shared({}, "logger prefill 20\n");
    // One scan serves both sites with alarms: their units have the same numbers.
    const QString northSite = MakeSite("north", &north, true);
    const QString sites[] = {northSite, MakeSite("south", &south, false, {}, northSite), MakeSite("full", &full),
                             MakeSite("east", &shared), MakeSite("west", &shared),
                             MakeSite("dead", nullptr, false, Path("no-such-port"))};
    const QString fleet = Path("fleet.ini");
    // The fleet file names one Mail address, so each event is expected to make one mail; Jobs=4
    // lets the sites on separate lines run at once.
    WriteFile(fleet, QString("[Fleet]\nJobs=4\nOptions=GF\nHistory=sqlite://%3\n"
                             "[Notify]\nMail=ops@example.com\nFrom=fleet@example.com\nSmtp=%1\nWebhook=%2\n"
                             "[Site North]\nFile=north/north.ste\n[Site South]\nFile=south/south.ste\n"
                             "[Site Full]\nFile=full/full.ste\n[Site East]\nFile=east/east.ste\n"
                             "[Site West]\nFile=west/west.ste\n[Site Dead]\nFile=dead/dead.ste\n")
                         .arg(Receivers::Get().Smtp(), Receivers::Get().Webhook(), Path("fleet.sqlite"))
                         .toUtf8());

    const AppTest::TProgramRun first = RunProgram({"fleet", "run", fleet});
    ASSERT_TRUE(first.Finished) << first.Errors.toStdString();
    // This run ends with status 1, as Dead fails while the other five report ok.
    EXPECT_EQ(first.ExitCode, 1) << first.Output.toStdString() << first.Errors.toStdString();
    EXPECT_TRUE(first.Output.contains("Dead: failed: ")) << first.Output.toStdString();
    for (const char* ok : {"North: ok\n", "South: ok\n", "Full: ok\n", "East: ok\n", "West: ok\n"})
        EXPECT_TRUE(first.Output.contains(ok)) << ok << first.Output.toStdString();

    // Two alarms raised, Dead's failure and Full's logger; no site_stale is sent for Dead, though
    // the status below reports it stale.
    const QStringList expected{"alarm_raised North 3", "alarm_raised South 3", "collection_failed Dead -",
                               "logger_filling Full -"};
    EXPECT_EQ(HookSummary(), expected);
    EXPECT_EQ(Receivers::Get().Mails().size(), expected.size());
    for (const QByteArray& type : Receivers::Get().HookTypes())
        EXPECT_EQ(type, "application/json");

    const AppTest::TProgramRun status = RunProgram({"fleet", "status", fleet, "--json"});
    ASSERT_TRUE(status.Finished);
    EXPECT_EQ(status.ExitCode, 0) << status.Errors.toStdString();
    // Rows come in the fleet file's order, so index i matches sites[i].
    const QJsonArray rows = QJsonDocument::fromJson(status.Output).array();
    ASSERT_EQ(rows.size(), 6) << status.Output.toStdString();
    for (int i = 0; i < 5; ++i) {
        const QJsonObject row = rows[i].toObject();
        EXPECT_EQ(row["result"].toString(), "ok") << row["site"].toString().toStdString();
        EXPECT_GT(row["entries"].toInt(), 0) << row["site"].toString().toStdString();
        EXPECT_FALSE(row["stale"].toBool());
        EXPECT_EQ(row["file"].toString(), sites[i]);
        // The log is in the site's folder.
        const QStringList logs = QDir(QFileInfo(sites[i]).absolutePath()).entryList({"*.LOG"});
        EXPECT_EQ(logs.size(), 1) << sites[i].toStdString();
    }
    // Alarms are keyed by unit number as a string; East, with no alarm, has an empty object.
    EXPECT_EQ(rows[0].toObject()["alarms"].toObject()["3"].toArray(), QJsonArray({"SENSOR FAILURE", "HIGH TEMPERATURE"}));
    EXPECT_EQ(rows[3].toObject()["alarms"].toObject(), QJsonObject());
    const QJsonObject dead = rows[5].toObject();
    EXPECT_EQ(dead["site"].toString(), "Dead");
    EXPECT_EQ(dead["result"].toString(), "failed");
    EXPECT_FALSE(dead["error"].toString().isEmpty());
    // Dead has never succeeded, so it has no last success and counts as stale.
    EXPECT_TRUE(dead["last_success"].isNull());
    EXPECT_TRUE(dead["stale"].toBool());

    // The sites on one line took turns; the others ran beside them.
    {
        QString error;
        auto store = TFleetStore::Open("sqlite://" + Path("fleet.sqlite"), "/", error);
        ASSERT_TRUE(store) << error.toStdString();
        const TSiteStatus east = store->Status(fleet, "East");
        const TSiteStatus west = store->Status(fleet, "West");
        const TSiteStatus north = store->Status(fleet, "North");
        ASSERT_TRUE(east.LastAttempt && west.LastAttempt && north.LastAttempt);
        // East and West share a simulator, so West may start only when East has ended; North
        // starting before East ended shows that separate lines ran side by side.
        EXPECT_GE(west.LastAttempt->Started, east.LastAttempt->Ended);
        EXPECT_LT(north.LastAttempt->Started, east.LastAttempt->Ended);
        EXPECT_TRUE(QFileInfo::exists(north.LastAttempt->LogFile)) << north.LastAttempt->LogFile.toStdString();
        // Every event reached both mail and webhook, so none is left pending.
        EXPECT_TRUE(store->PendingEvents(fleet).empty());
    }

    // The receivers are not cleared before the second round, so an unchanged summary and mail
    // count mean it told nothing new; it still ends with status 1 as Dead fails again.
    const AppTest::TProgramRun second = RunProgram({"fleet", "run", fleet});
    ASSERT_TRUE(second.Finished);
    EXPECT_EQ(second.ExitCode, 1);
    EXPECT_EQ(HookSummary(), expected);
    EXPECT_EQ(Receivers::Get().Mails().size(), expected.size());
}

struct CommandMistake {
    const char* name;
    // An argument starting with '@' names a file in the test folder and is replaced by its path
    // before the run.
    QStringList arguments;
    const char* message;
};

class FleetCommandMistakeTest : public AppFixture, public testing::WithParamInterface<CommandMistake> {};

TEST_P(FleetCommandMistakeTest, EndsWithStatusTwoAndSaysWhatIsWrong)
{
    WriteFile(Path("bad.ini"), "[Fleet]\nJobs=lots\n[Site A]\nFile=a.ste\n");
    WriteFile(Path("good.ini"), "[Site A]\nFile=a.ste\n");
    QStringList arguments;
    for (const QString& a : GetParam().arguments)
        arguments.append(a.startsWith("@") ? Path(a.mid(1)) : a);
    const AppTest::TProgramRun run = RunProgram(arguments);
    ASSERT_TRUE(run.Finished);
    // Mistakes in the command or in the fleet file end the program with status 2.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Errors.contains(GetParam().message)) << run.Errors.toStdString();
}

// The fleet file's own error reaches the output as "FILE:LINE: text", and an unreadable file is
// reported with the same text as ReadFleetFile gives.
INSTANTIATE_TEST_SUITE_P(
    Commands, FleetCommandMistakeTest,
    testing::Values(CommandMistake{"NoCommand", {"fleet"}, "fleet needs a command"},
                    CommandMistake{"UnknownCommand", {"fleet", "walk", "x.ini"}, "unknown fleet command walk"},
                    CommandMistake{"RunWithoutFile", {"fleet", "run"}, "fleet run needs the fleet file"},
                    CommandMistake{"RunUnknownSite", {"fleet", "run", "@good.ini", "--site", "B"}, "the fleet has no site B"},
                    CommandMistake{"RunTwoFiles", {"fleet", "run", "@good.ini", "@bad.ini"}, "unexpected argument"},
                    CommandMistake{"StatusUnknownOption", {"fleet", "status", "@bad.ini", "--xml"}, "unexpected argument --xml"},
                    CommandMistake{"FleetFileLine", {"fleet", "run", "@bad.ini"}, "bad.ini:2: Jobs must be a whole number"},
                    CommandMistake{"MissingFleetFile", {"fleet", "status", "@none.ini"}, "cannot read the fleet file"}),
    [](const testing::TestParamInfo<CommandMistake>& info) { return std::string(info.param.name); });
