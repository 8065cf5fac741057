// The unit view's settings tools offline: a compare lists the differences
// against the unit's saved image and offers no restore; a file made for
// another application is refused unless the user confirms; a restore is
// refused before any file is asked for.
#include "base/ProgramFolder.h"
#include "comms/MestraIF.h"
#include "jobs/PelkThread.h"
#include "site/ConfigBlock.h"
#include "site/EEBlock.h"
#include "site/SiteExt.h"
#include "site/Unit.h"
#include "support/TempFolder.h"
#include "units/gui/DlgEECompare.h"
#include "units/gui/UnitSettingsTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Quorvel1;

namespace {

// Creates any missing folders first, because the ADF goes into an Adf subfolder of the program
// folder.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The current folder is the temporary one, so the settings address file and the unit's image go
// there. The ADF makes SetPt a word at SETPOINT, address 32, with exponent -1 and unit C. The
// hooks record files asked for, questions, errors and the dialog's rows in place of real dialogs.
// The tools get a callback that always returns false.
class UnitSettingsToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir::setCurrent(folder.path());
        Write(TConfigBlock::SettingsAddressPath(0x0C05), "012-005,TOOLSFRIDGE\r\n32,SETPOINT\r\n");
        Write(ProgramFolder() + "Adf/TOOLSFRIDGE.adf", "STWORDSET,SetPt,\"Set point\",,,SETPOINT,W,1,-400,400,-1,C\r\n");
        site.AddUnit(std::make_unique<TUnit>(5, 1, 1, 0, 0, QByteArray("FRIDGE"), 0x0C05));
        site.RebuildUnitTable();
        // The unit's saved image: set point 21.9C, byte 0x30 = 1.
        TEEBlock& image = *site.EEImage(5);
        // The header line carries the unit number and its application, then address,value lines
        // follow. Bytes 32 and 33 give the word 219, which shows as 21.9C.
        image.TakeImageLines({"U5,012-005", "32,219", "33,0", "48,1"});
        tools.UserHooks().AskFile = [this](const QString&) { ++filesAsked; return file; };
        tools.UserHooks().Confirm = [this](const QString& text) { questions << text; return confirm; };
        tools.UserHooks().ShowError = [this](const QString& text) { errors << text; };
        // Each row is recorded as name=image value>file value, taken from columns 0, 2 and 3.
        tools.UserHooks().ShowDialog = [this](TDlgEECompare& dialog) {
            shown = true;
            for (int row = 0; row < dialog.Model().rowCount(); ++row)
                rows << dialog.Model().index(row, 0).data().toString() + "=" + dialog.Model().index(row, 2).data().toString()
                            + ">" + dialog.Model().index(row, 3).data().toString();
            restoreEnabled = dialog.RestoreButton()->isEnabled();
        };
    }
    // The ADF lies outside the temporary folder, so it is removed by hand. The settings file is
    // removed before the current folder is restored, so its path resolves as it did in SetUp.
    void TearDown() override
    {
        site.Clear();
        QFile::remove(TConfigBlock::SettingsAddressPath(0x0C05));
        QFile::remove(ProgramFolder() + "Adf/TOOLSFRIDGE.adf");
        QDir::setCurrent(startFolder);
    }

    QString startFolder = QDir::currentPath();
    QuorvelTest::TempFolder folder;
    TSiteExt site;
    Pelk::TMestraIF link;
    TPelkThread runner{link};
    QWidget parent;
    TUnitSettingsTools tools{runner, site, [] { return false; }, &parent};
    QString file;
    bool confirm = false;
    int filesAsked = 0;
    QStringList questions;
    QStringList errors;
    QStringList rows;
    bool shown = false;
    bool restoreEnabled = true;
};

// The file is for unit 9 but the same application, so no question is asked. The file's 200 shows
// as 20.0C against the image's 21.9C. Address 48 is equal in both and makes no row. Address 49 is
// absent from the image, so it shows --- and is named by its hex address for lack of an ADF name.
TEST_F(UnitSettingsToolsTest, OfflineACompareUsesTheSavedImageAndOffersNoRestore)
{
    file = folder.file("old.ee");
    Write(file, "U9,012-005\r\n32,200\r\n33,0\r\n48,1\r\n49,7\r\n");
    tools.CompareWithFile(5);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(questions.isEmpty()); // the same application, another unit number
    EXPECT_EQ(rows, (QStringList{"SetPt=21.9C>20.0C", "0x0031=--->7"}));
    EXPECT_FALSE(restoreEnabled);
}

// When the user declines the question, no compare dialog is shown. The same file with a yes opens
// the dialog.
TEST_F(UnitSettingsToolsTest, AFileOfAnotherApplicationIsUsedOnlyWhenConfirmed)
{
    file = folder.file("other.ee");
    Write(file, "U5,012-009\r\n32,200\r\n");
    tools.CompareWithFile(5);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("application 012-009, but Unit 5 runs application 012-005"))
        << questions[0].toStdString();
    EXPECT_FALSE(shown);

    confirm = true;
    tools.CompareWithFile(5);
    EXPECT_TRUE(shown);
}

// The refusal comes before AskFile, so no file is ever asked for.
TEST_F(UnitSettingsToolsTest, OfflineARestoreIsRefusedBeforeAnythingIsAsked)
{
    file = folder.file("old.ee");
    tools.RestoreFromFile(5);
    EXPECT_EQ(filesAsked, 0);
    EXPECT_EQ(errors, QStringList{TUnitSettingsTools::RestoreOfflineText});
}

// The error names the file's full path.
TEST_F(UnitSettingsToolsTest, AFileThatIsNoImageIsReported)
{
    file = folder.file("notes.txt");
    Write(file, "milk, eggs\r\n");
    tools.CompareWithFile(5);
    EXPECT_FALSE(shown);
    EXPECT_EQ(errors, QStringList{file + " is not an EE image file"});
}

} // namespace
