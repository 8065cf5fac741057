// Comparing a unit with an image file and restoring it, end to end against
// the simulator: the unit's image saved, three settings changed on the unit
// (a word setting, a byte setting and a byte no setting names), the compare
// lists exactly those three by name and value, the restore writes exactly
// their bytes and reads each back, and a restore cancelled midway says what
// it wrote.
#include "UnitJobsFixture.h"

#include "base/ProgramFolder.h"
#include "site/EEBlock.h"
#include "units/DjEERestore.h"
#include "units/EECompare.h"

#include "support/TempFolder.h"

#include <QDir>
#include <QFile>

using namespace Quorvel1;

namespace {

const QString RestoreSite = "unit 5 app 0x0C05 airspaces 1\n"
                         "unit 5 ee 0x20 bytes 0xDB 0x00 0x1E 0x05 0x06 0x07 0x08 0x09\n";

// SetPt: a signed word at 0x20 in tenths; Diff: a byte at 0x22 in tenths;
// Mode: a pick at 0x23. Bytes 0x24..0x27 have no setting.
const QByteArray RestoreDefinition = "STWORDSET,SetPt,\"Set point\",,,SETPOINT,W,1,-400,400,-1,C\r\n"
                              "STBYTESET,Diff,Differential,,,DIFF,B,1,0,100,-1,K\r\n"
                              "STBYTEPICK,Mode,,,,MODE,B,1,0,9,0,,0,\"5=Auto,Manual,Off\"\r\n";

class EERestoreSimTest : public QuorvelTest::UnitJobsTest {
protected:
    void SetUp() override
    {
        QDir::setCurrent(folder.path());
        WriteSettingsAddressFile(0x0C05, "012-005,FRIDGETEST\r\n32,SETPOINT\r\n34,DIFF\r\n35,MODE\r\n");
        QDir().mkpath(ProgramFolder() + "/Adf");
        QFile adf(ProgramFolder() + "/Adf/FRIDGETEST.adf");
        ASSERT_TRUE(adf.open(QIODevice::WriteOnly));
        adf.write(RestoreDefinition);
        adf.close();
        Start(RestoreSite);
        AddSiteUnit(5, 0x0C05);
    }

    void TearDown() override
    {
        jobs.clear(); // the handles go before the runner that frees their jobs
        runner.reset();
        site.Clear();
        QFile::remove(ProgramFolder() + "/Adf/FRIDGETEST.adf");
        QDir::setCurrent(startFolder);
    }

    // The unit's bytes 0x20..0x27 read into its image and saved as a file.
    QString SaveUnitImage()
    {
        std::vector<int> addresses;
        for (int a = 0x20; a <= 0x27; ++a)
            addresses.push_back(a);
        EXPECT_TRUE(Run(Make<TDjEEReadBytes>(5, *site.EEImage(5), addresses)));
        const QString path = folder.file("before.ee");
        EXPECT_TRUE(site.EEImage(5)->Save(path));
        return path;
    }

    // A technician changes three things at the unit's keypad.
    void ChangeThreeSettingsOnTheUnit()
    {
        runner->Pause();
        link.SelectUnit(5, false);
        link.WriteWord(uint16_t(-150), 0x20, true); // SetPt 21.9C -> -15.0C
        link.WriteByte(45, 0x22, true);             // Diff 3.0K -> 4.5K
        link.WriteByte(0x99, 0x25, true);           // an unnamed byte
        runner->ResumeIfConnected();
    }

    std::unique_ptr<TEEFileCompare> CompareWith(const QString& path)
    {
        QString error;
        std::unique_ptr<TEEFileCompare> compare = TEEFileCompare::Open(site, 5, path, error);
        EXPECT_TRUE(compare) << error.toStdString();
        if (compare) {
            EXPECT_TRUE(Run(Make<TDjEEReadBytes>(5, compare->UnitImage(), compare->AddressesToRead())));
        }
        return compare;
    }

    QString startFolder = QDir::currentPath();
    QuorvelTest::TempFolder folder;
};

TEST_F(EERestoreSimTest, CompareListsExactlyTheThreeChangedSettingsAndRestoreWritesThemBack)
{
    const QString saved = SaveUnitImage();
    ChangeThreeSettingsOnTheUnit();
    std::unique_ptr<TEEFileCompare> compare = CompareWith(saved);
    ASSERT_TRUE(compare);
    EXPECT_TRUE(compare->SameApplication());

    const std::vector<TEEDifference> differences = compare->Differences();
    ASSERT_EQ(differences.size(), 3u);
    EXPECT_EQ(differences[0].Name, "SetPt");
    EXPECT_EQ(differences[0].UnitValue, "-15.0C");
    EXPECT_EQ(differences[0].FileValue, "21.9C");
    EXPECT_EQ(differences[1].Name, "Diff");
    EXPECT_EQ(differences[1].UnitValue, "4.5K");
    EXPECT_EQ(differences[1].FileValue, "3.0K");
    EXPECT_EQ(differences[2].Name, "0x0025");
    EXPECT_EQ(differences[2].UnitValue, "153");
    EXPECT_EQ(differences[2].FileValue, "7");

    const auto bytes = TEEFileCompare::BytesToWrite(differences);
    EXPECT_EQ(bytes, (std::vector<std::pair<int, uint8_t>>{{0x20, 0xDB}, {0x21, 0x00}, {0x22, 0x1E}, {0x25, 0x07}}));
    auto outcome = std::make_shared<TEERestoreOutcome>(bytes);
    const uint64_t framesBefore = Count("frames_answered");
    ASSERT_TRUE(Run(Make<TDjEERestore>(5, compare->UnitImage(), outcome)));
    runner->Pause();

    EXPECT_EQ(outcome->Count(TByteOutcome::Verified), 4);
    EXPECT_FALSE(outcome->Cancelled);
    EXPECT_EQ(RestoreReport(differences, *outcome),
              (QStringList{"Restore finished: 4 of 4 bytes written, 4 verified", "SetPt: verified", "Diff: verified",
                           "0x0025: verified"}));
    EXPECT_EQ(UnitEEWord(5, 0x20), 0x00DB);
    EXPECT_EQ(UnitEEByte(5, 0x22), 0x1E);
    EXPECT_EQ(UnitEEByte(5, 0x25), 0x07);
    // The restored bytes, read back, are in the unit's image as read.
    EXPECT_EQ(compare->UnitImage().GetState(0x25), EEState::Read);
    EXPECT_TRUE(compare->Differences().empty());
    EXPECT_GT(Count("frames_answered"), framesBefore);
}

// Cancel after the second byte: the runner's Cancel is the link's abort,
// which fails the next transfer.
class CancellingRestore : public TDjEERestore {
public:
    CancellingRestore(TPelkThread& runner, TEEBlock& image, std::shared_ptr<TEERestoreOutcome> outcome)
        : TDjEERestore(runner, 5, image, outcome), outcome_(std::move(outcome))
    {
    }
    void Update() override
    {
        if (outcome_->Count(TByteOutcome::Verified) == 2 && !cancelled_) {
            cancelled_ = true;
            Runner().Link().Abort();
        }
    }

private:
    bool cancelled_ = false;
    std::shared_ptr<TEERestoreOutcome> outcome_;
};

TEST_F(EERestoreSimTest, ARestoreCancelledMidwaySaysWhatItWrote)
{
    const QString saved = SaveUnitImage();
    ChangeThreeSettingsOnTheUnit();
    std::unique_ptr<TEEFileCompare> compare = CompareWith(saved);
    ASSERT_TRUE(compare);
    const std::vector<TEEDifference> differences = compare->Differences();
    auto outcome = std::make_shared<TEERestoreOutcome>(TEEFileCompare::BytesToWrite(differences));

    EXPECT_FALSE(Run(Make<CancellingRestore>(compare->UnitImage(), outcome)));
    runner->Pause();

    EXPECT_TRUE(outcome->Cancelled);
    EXPECT_EQ(RestoreReport(differences, *outcome),
              (QStringList{"Restore cancelled: 2 of 4 bytes written, 2 verified", "SetPt: verified",
                           "Diff: not written", "0x0025: not written"}));
    EXPECT_EQ(UnitEEWord(5, 0x20), 0x00DB);
    EXPECT_EQ(UnitEEByte(5, 0x22), 45); // still the unit's own
}

TEST_F(EERestoreSimTest, AFileOfAnotherApplicationIsToldApart)
{
    const QString path = folder.file("other.ee");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("U7,012-006\r\n32,1\r\n");
    file.close();
    QString error;
    std::unique_ptr<TEEFileCompare> compare = TEEFileCompare::Open(site, 5, path, error);
    ASSERT_TRUE(compare);
    EXPECT_FALSE(compare->SameApplication());
    EXPECT_EQ(TEEFileCompare::ApplicationText(compare->FileAppId()), "012-006");

    const QString notImage = folder.file("notes.txt");
    QFile notes(notImage);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("shopping list\r\n");
    notes.close();
    EXPECT_FALSE(TEEFileCompare::Open(site, 5, notImage, error));
    EXPECT_EQ(error, notImage + " is not an EE image file");
    EXPECT_FALSE(TEEFileCompare::Open(site, 9, path, error));
    EXPECT_EQ(error, "The site has no Unit 9");
}

} // namespace
