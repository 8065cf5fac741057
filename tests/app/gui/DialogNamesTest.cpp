// Every field of every window is named for a screen reader, by the label
// attached to it or by a name of its own; and the labelled fields of the
// properties dialog, the memory viewer and the Site tab carry their label's
// text, with a letter that Alt reaches them by.
#include "WindowFixture.h"
#include "support/AccessibleNames.h"

#include "app/QuorvelW.h"
#include "app/gui/DlgConnect.h"
#include "app/gui/DlgModems.h"
#include "app/gui/PropsDlg.h"
#include "jobs/PelkThread.h"
#include "logger/HandLog.h"
#include "logger/LogReader.h"
#include "logger/gui/DlgLogDev.h"
#include "logger/gui/DlgLogInf.h"
#include "logger/gui/DlgLogOpts.h"
#include "logger/gui/DlgLogView.h"
#include "modem/ModemConfigFile.h"
#include "modem/gui/ModemConfigDialog.h"
#include "site/SiteExt.h"
#include "units/gui/ADFDialogs.h"
#include "units/gui/DlgDbg.h"
#include "units/gui/DlgEESets.h"

#include <QDialog>

#include <functional>
#include <memory>

using namespace Quorvel1;
using QuorvelTest::AttachedLabel;
using QuorvelTest::UnnamedFields;

namespace {

// A window of the program made over the started main window; null for the
// main window itself.
using TMakeWindow = std::function<std::unique_ptr<QWidget>(TFQw&)>;

// One window to check: its test name and the function that builds it.
struct TWindowCase {
    const char* Name;
    TMakeWindow Make;
};

// Each test starts a main window with no command-line arguments; the windows under test are built
// from its controller.
class DialogNamesFixture : public AppTest::WindowFixture {
protected:
    void SetUp() override { Start(window); }
    AppTest::TTestWindow window{QStringList()};
};

class EveryFieldIsNamedTest : public DialogNamesFixture, public ::testing::WithParamInterface<TWindowCase> {};

// Builds a log table from hand-made bytes, one byte-typed key and two rows of values, so that the
// log viewer has data without a device.
TLogTable SmallLog()
{
    LogTest::THandLog hand;
    hand.Keys = {{LogTest::AsmTypeByte, 0x0021}};
    hand.Values = {{30}, {10}};
    const std::vector<uint8_t> bytes = LogTest::LogBytes(hand);
    return ReadLogBytes(bytes, QStringLiteral("4660A01.LOG"));
}

} // namespace

TEST_P(EveryFieldIsNamedTest, EachFieldHasALabelOrAName)
{
    // The built window is owned here and destroyed at the end of the test; a null result means the
    // main window itself is checked.
    std::unique_ptr<QWidget> made = GetParam().Make(window);
    const QWidget& shown = made ? *made : static_cast<const QWidget&>(window);
    // Lists the fields that have neither an attached label nor a name of their own, and prints the
    // list if it is not empty.
    const QStringList unnamed = UnnamedFields(shown);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
}

// Each case builds its window from the started main window; cases that need no controller ignore
// it.
INSTANTIATE_TEST_SUITE_P(
    Windows, EveryFieldIsNamedTest,
    ::testing::Values(
        TWindowCase{"MainWindow", [](TFQw&) { return std::unique_ptr<QWidget>(); }},
        TWindowCase{"Properties",
                    [](TFQw& w) {
                        return std::make_unique<TPropsDlg>(w.AppController()->Properties(), nullptr);
                    }},
        TWindowCase{"Modems", [](TFQw&) { return std::make_unique<TDlgModems>(); }},
        TWindowCase{"Connect", [](TFQw&) { return std::make_unique<TdlgConnect>([](const QString&) {}); }},
        TWindowCase{"MemoryViewer",
                    [](TFQw& w) {
                        return std::make_unique<TdlgDbg>(w.AppController()->Runner(), [](const QString&) {});
                    }},
        TWindowCase{"SettingsEditor",
                    [](TFQw& w) {
                        TQuorvelW& c = *w.AppController();
                        return std::make_unique<TDlgEESets>(c.Site(), c.Runner(), [] { return false; },
                                                            [](const QString&) {});
                    }},
        TWindowCase{"LogDevice", [](TFQw& w) { return std::make_unique<TDlgLogDev>(w.AppController()->Site()); }},
        TWindowCase{"LogOptions", [](TFQw& w) { return std::make_unique<TDlgLogOpts>(w.AppController()->Site()); }},
        TWindowCase{"LoggerInformation",
                    [](TFQw& w) {
                        return std::make_unique<TDlgLogInf>(w.AppController()->Link(), [] { return 0u; });
                    }},
        TWindowCase{"LogViewer", [](TFQw&) { return std::make_unique<TDlgLogView>(SmallLog()); }},
        TWindowCase{"SettingValue", [](TFQw&) { return std::make_unique<TADFDlgStSimpleSet>(); }},
        TWindowCase{"SettingPick", [](TFQw&) { return std::make_unique<TADFDlgStBytePick>(); }},
        TWindowCase{"SettingMask", [](TFQw&) { return std::make_unique<TADFDlgStByteMask>(); }},
        TWindowCase{"ModemConfiguration",
                    [](TFQw& w) {
                        // The dialog lives only inside its own modal loop: it
                        // is looked at there and closed.
                        auto names = std::make_unique<QWidget>();
                        QStringList unnamed;
                        // The lambda runs on the modal dialog, and reject() ends that dialog's
                        // loop, which lets EditModemConfig return.
                        AppTest::TWhenModal<QDialog> look([&](QDialog& dialog) {
                            unnamed = UnnamedFields(dialog);
                            dialog.reject();
                        });
                        TModemConfig config;
                        EditModemConfig(&w, config);
                        // Acted shows the dialog was in fact reached; without it, the empty list
                        // below would prove nothing.
                        EXPECT_TRUE(look.Acted);
                        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
                        // The empty widget handed back has no fields, so the shared check passes
                        // and this case's result rests on the expectations above.
                        return names;
                    }}),
    [](const ::testing::TestParamInfo<TWindowCase>& info) { return std::string(info.param.Name); });

namespace {

// A labelled field: the window, the field's object name and its label.
struct TLabelCase {
    const char* Name;
    TMakeWindow Make;
    // Matched against the widget's object name, not its label.
    const char* Field;
    const char* Label;
};

class LabelledFieldTest : public DialogNamesFixture, public ::testing::WithParamInterface<TLabelCase> {};

// Builders shared by many label cases; they build the same windows as the matching cases of the
// unnamed-field test.
std::unique_ptr<QWidget> Properties(TFQw& w)
{
    return std::make_unique<TPropsDlg>(w.AppController()->Properties(), nullptr);
}

std::unique_ptr<QWidget> MemoryViewer(TFQw& w)
{
    return std::make_unique<TdlgDbg>(w.AppController()->Runner(), [](const QString&) {});
}

std::unique_ptr<QWidget> MainWindow(TFQw&)
{
    // Null makes the test look for the field in the main window itself.
    return nullptr;
}

} // namespace

TEST_P(LabelledFieldTest, TheFieldIsNamedByItsLabel)
{
    const TLabelCase& c = GetParam();
    std::unique_ptr<QWidget> made = c.Make(window);
    QWidget& shown = made ? *made : static_cast<QWidget&>(window);
    // findChild searches all descendants by object name; a missing field stops this case before
    // any label is read.
    auto* field = shown.findChild<QWidget*>(QLatin1String(c.Field));
    ASSERT_NE(field, nullptr) << c.Field;
    // The label text is compared with its & intact, so the Alt letter is checked too: "Va&lue"
    // makes Alt+L reach edValue.
    EXPECT_EQ(AttachedLabel(field), c.Label);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LabelledFieldTest,
    ::testing::Values(TLabelCase{"Modem", Properties, "cbModemDevs", "&Modem:"},
                      TLabelCase{"DialPrefix", Properties, "edDialPrefix", "Dial &prefix:"},
                      TLabelCase{"DialSuffix", Properties, "edDialSuffix", "&Suffix:"},
                      TLabelCase{"Timeout", Properties, "edModemTimeout", "&Timeout:"},
                      TLabelCase{"LocalPort", Properties, "cbLocalPort", "&Local port"},
                      TLabelCase{"SitesPath", Properties, "edSitesPath", "Site(s) &directory:"},
                      TLabelCase{"ErrorLog", Properties, "edErrLog", "Auto mode (error) &log file:"},
                      TLabelCase{"Address", MemoryViewer, "edAddress", "&Address"},
                      TLabelCase{"Value", MemoryViewer, "edValue", "Va&lue"},
                      TLabelCase{"Unit", MemoryViewer, "cbUnit", "&Unit"},
                      TLabelCase{"Description", MainWindow, "edDescription", "&Description"},
                      TLabelCase{"Telephone", MainWindow, "edTelephone", "Tele&phone"}),
    [](const ::testing::TestParamInfo<TLabelCase>& info) { return std::string(info.param.Name); });
