// The site map offscreen, over pictures the tests draw: the labels the ini
// file makes and what they show, stretching and back without drift, binding
// to units and devices, alarms, the timer only while active, and the
// double-click that opens a unit's view.
#include "units/gui/SiteMap.h"
#include "units/gui/JpegPicture.h"

#include "settings/Ini.h"
#include "site/SiteExt.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <vector>

using namespace Quorvel1;
using QuorvelTest::TempFolder;

namespace {

// Sends the event straight to the widget with sendEvent, so it is handled before the call returns
// and no event loop has to run. The point (2, 2) lies inside any label, and its global position is
// mapped from the widget so the event's two positions agree.
void SendMouse(QWidget* widget, QEvent::Type type)
{
    const QPointF at(2, 2);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The map gets its site, its readings and its unit-opening action as callbacks that capture
// `this`. Tests can therefore change `site` or `readings` after loading, and the next refresh sees
// the change. Calls to the opening action pile up in `shown`. `area` is declared before `map`
// because the map is built with it as parent.
class SiteMapTest : public ::testing::Test {
protected:
    SiteMapTest()
    {
        area.resize(400, 300);
        map.SetSite([this] { return &site; });
        map.SetReadings([this] { return std::span<const std::uint16_t>(readings); });
        map.SetShowUnit([this](int unit) { shown.push_back(unit); });
    }

    // A site ini with a picture of `size` saved as `file` and these labels.
    void LoadMap(const QString& labels, const char* format = "PNG",
                 const QString& file = QStringLiteral("plan.png"), QSize size = {800, 600})
    {
        // Only the picture's size and file format matter to the map, so a plain fill will do.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(folder.file(file), format));
        // The ini file names the picture by file name alone, and each label line follows under the
        // same [SiteMap] section.
        const QString text = QStringLiteral("[SiteMap]\nImage=") + file + QLatin1Char('\n') + labels;
        ASSERT_TRUE(folder.WriteBytes(QStringLiteral("site.ini"), text.toLatin1()));
        ini.Open(folder.file(QStringLiteral("site.ini")));
        // Load is given the folder the picture is in. Bind runs after it to link labels to devices
        // and units, so devices added before LoadMap are found.
        map.Load(&ini, folder.path());
        map.Bind();
    }

    // The device is created in place in site.Devices and reached through the stored element, so
    // the returned reference can later be compared with a label's TargetDevice.
    TDev& AddDevice(std::uint8_t type, const char* name, std::int32_t loggerIndex)
    {
        site.Devices.push_back(TSite::CreateDevice(type));
        TDev& device = *site.Devices.back();
        device.SetName(QString::fromLatin1(name));
        // LoggerIndex picks the entry of `readings` the device shows; the IDLE device below has -1
        // and shows a blank.
        device.LoggerIndex = loggerIndex;
        return device;
    }

    TempFolder folder;
    TIni ini;
    TSiteExt site;
    std::vector<std::uint16_t> readings;
    std::vector<int> shown;
    QWidget area;
    TQwSiteMap map{&area};
};

} // namespace

// MO003 is missing, so MO004 never becomes a label: only the two entries before the gap are made.
// That holds for a PNG and for a JPEG picture alike. A sensor label's text is its name padded with
// one space on each side, and a unit label has the fixed TMapUnit size whatever it shows.
TEST_F(SiteMapTest, PngAndJpegPicturesMakeTheLabelsUpToTheGap)
{
    const std::pair<const char*, const char*> pictures[] = {{"PNG", "plan.png"}, {"JPEG", "plan.jpg"}};
    for (const auto& [format, file] : pictures) {
        LoadMap(QStringLiteral("MO001=S,Freezer1,120,45\nMO002=U,3,10,20\nMO004=A,ROOM,1,1\n"),
                format, QString::fromLatin1(file));
        ASSERT_TRUE(map.MapPresent()) << format;
        EXPECT_EQ(map.PictureSize(), QSize(800, 600)) << format;
        ASSERT_EQ(map.LabelCount(), 2) << format;
        EXPECT_EQ(map.Label(0)->KindLetter(), u'S');
        EXPECT_EQ(map.Label(0)->toolTip(), "Sensor Freezer1");
        EXPECT_EQ(map.Label(0)->text(), " Freezer1 ");
        EXPECT_EQ(map.Label(0)->pos(), QPoint(120, 45));
        EXPECT_TRUE(map.Label(1)->IsUnit());
        EXPECT_EQ(map.Label(1)->size(), QSize(TMapUnit::Width, TMapUnit::Height));
        EXPECT_EQ(map.Label(1)->toolTip(), "Unit 3");
    }
}

// A picture that cannot be found leaves no map and no labels, and the error names the file.
// SetActive then has no effect.
TEST_F(SiteMapTest, AMissingOrUnreadablePictureMakesNoMap)
{
    ASSERT_TRUE(folder.WriteBytes(QStringLiteral("site.ini"),
                                  "[SiteMap]\nImage=C:\\Plant\\gone.bmp\nMO001=S,Air,1,1\n"));
    ini.Open(folder.file(QStringLiteral("site.ini")));
    map.Load(&ini, folder.path());
    EXPECT_FALSE(map.MapPresent());
    EXPECT_EQ(map.LabelCount(), 0);
    EXPECT_TRUE(map.LoadError().contains(QStringLiteral("gone.bmp"))) << map.LoadError().toStdString();
    map.SetActive(true);
    EXPECT_FALSE(map.Active());

    // A file of that name now exists in the folder, but its text is no picture, so there is still
    // no map and an error is kept.
    ASSERT_TRUE(folder.WriteBytes(QStringLiteral("gone.bmp"), "not a picture at all"));
    map.Load(&ini, folder.path());
    EXPECT_FALSE(map.MapPresent());
    EXPECT_FALSE(map.LoadError().isEmpty());
    // Loading with no ini at all also leaves no map.
    map.Load(nullptr, QString());
    EXPECT_FALSE(map.MapPresent());
}

// An 800x600 picture stretched into the 400x300 area gives a scale of 5000 in 10000 on each axis.
// 120,45 becomes 60,22, because 22.5 is cut down. Turning stretch off puts back 120,45 rather than
// 44, so the positions are restored from the stored values, not divided back.
TEST_F(SiteMapTest, StretchingScalesPositionsAndTurningItOffRestoresThem)
{
    LoadMap(QStringLiteral("MO001=S,Freezer1,120,45\n"));
    TMapObject* label = map.Label(0);
    map.SetStretch(true);
    EXPECT_EQ(map.ScaleX(), 5000);
    EXPECT_EQ(map.ScaleY(), 5000);
    EXPECT_EQ(map.size(), QSize(400, 300));
    EXPECT_EQ(label->pos(), QPoint(60, 22));
    map.SetStretch(false);
    EXPECT_EQ(map.ScaleX(), 10000);
    EXPECT_EQ(label->pos(), QPoint(120, 45));
    EXPECT_EQ(map.size(), QSize(800, 600));
}

// A 600x300 picture in a 200x100 area gives 200*10000/600 = 3333. Each round the label is resized
// and nudged by one pixel, then Place sets it again from X and Y, which stay 120 and 90. After
// five rounds it sits at 120*3333/10000 = 39 and 90*3333/10000 = 29, with no drift.
TEST_F(SiteMapTest, LabelsDoNotCreepWhenLaidOutAgainAtAThirdScale)
{
    area.resize(200, 100);
    LoadMap(QStringLiteral("MO001=A,ROOM,120,90\n"), "PNG", QStringLiteral("plan.png"), {600, 300});
    TMapObject* label = map.Label(0);
    for (int i = 0; i < 5; ++i) {
        map.SetStretch(true);
        label->SetValueText(QStringLiteral("value %1").arg(i)); // resizes the label
        label->move(label->pos() + QPoint(1, 1));              // the layout moves it
        label->Place();
    }
    EXPECT_EQ(map.ScaleX(), 3333);
    EXPECT_EQ(label->X(), 120);
    EXPECT_EQ(label->Y(), 90);
    EXPECT_EQ(label->pos(), QPoint(39, 29));
    area.resize(0, 0);
    map.SetStretch(true); // a scale of 0 places at 0 and never divides
    EXPECT_EQ(map.ScaleX(), 0);
    EXPECT_EQ(label->pos(), QPoint(0, 0));
    map.SetStretch(false);
    EXPECT_EQ(label->pos(), QPoint(120, 90));
}

// Only a reading of exactly 100% or 0% becomes ON or OFF, with surrounding spaces ignored. 50% and
// a bare 100 without a percent sign are shown as given, and the shown text always gets one space
// on each side.
TEST_F(SiteMapTest, OutputsShowFullAndEmptyDriveAsOnAndOff)
{
    TMapOutput output(map);
    const std::pair<const char*, const char*> cases[] = {
        {"100%", "ON"}, {" 0% ", "OFF"}, {"50%", "50%"}, {"100", "100"},
    };
    for (const auto& [reading, text] : cases) {
        output.SetValueText(QString::fromLatin1(reading));
        EXPECT_EQ(output.ValueText(), text) << reading;
        EXPECT_EQ(output.text(), QStringLiteral(" %1 ").arg(QString::fromLatin1(text)));
    }
}

// Reading 215 with exponent -1 and unit C is shown as 21.5C. A device without a logger index shows
// a blank. A sensor name that matches no device shows ---. A unit entry that is not a number binds
// to unit 0. An entry of 31 also binds to 0 but still shows 31 as its text. Unit 0's alarm word
// lights no label.
TEST_F(SiteMapTest, LabelsShowTheirDevicesReadingsAndUnitsTheirAlarms)
{
    TDev& room = AddDevice(DevAsm, "ROOM", 0);
    room.Exponent = -1;
    room.Units = 'C';
    AddDevice(DevAsm, "IDLE", -1);
    LoadMap(QStringLiteral("MO001=A,ROOM,1,1\nMO002=A,IDLE,1,1\nMO003=S,Nowhere,1,1\n"
                           "MO004=U,3,1,1\nMO005=U,Boiler,1,1\nMO006=U,31,1,1\n"));
    ASSERT_EQ(map.LabelCount(), 6);
    EXPECT_EQ(map.Label(0)->TargetDevice, &room);
    EXPECT_EQ(map.Label(3)->TargetUnit, 3);
    EXPECT_EQ(map.Label(4)->TargetUnit, 0); // not a number: no unit, no error
    EXPECT_EQ(map.Label(5)->TargetUnit, 0);

    map.Refresh(); // no readings yet
    EXPECT_EQ(map.Label(0)->ValueText(), " ");
    readings = {215};
    site.SetAlarmWord(3, 0x0004);
    site.SetAlarmWord(0, 0x0001); // the interface unit's alarm is no label's
    map.Refresh();
    EXPECT_EQ(map.Label(0)->ValueText(), "21.5C");
    EXPECT_EQ(map.Label(1)->ValueText(), " ");
    EXPECT_EQ(map.Label(2)->ValueText(), "---");
    EXPECT_TRUE(map.Label(3)->Alarm());
    EXPECT_FALSE(map.Label(4)->Alarm());
    EXPECT_FALSE(map.Label(5)->Alarm());
    EXPECT_EQ(map.Label(5)->ValueText(), "31");
    // A reading of 0x7FFF is shown as dashes instead of a value.
    readings = {0x7FFF}; // an ASM's no-value marker
    map.Refresh();
    EXPECT_EQ(map.Label(0)->ValueText(), "-----");
}

// Double-clicking all three labels opens only unit 12; the label for 31 and the sensor open
// nothing. A press selects a label, and deleting that label clears the selection and removes it
// from the map's count.
TEST_F(SiteMapTest, DoubleClickOpensOnlyARealUnitsView)
{
    LoadMap(QStringLiteral("MO001=U,12,1,1\nMO002=U,31,50,1\nMO003=S,Air,100,1\n"));
    area.show();
    for (int i = 0; i < map.LabelCount(); ++i)
        SendMouse(map.Label(i), QEvent::MouseButtonDblClick);
    EXPECT_EQ(shown, std::vector<int>{12});
    SendMouse(map.Label(2), QEvent::MouseButtonPress);
    EXPECT_EQ(map.SelectedLabel(), map.Label(2));
    delete map.Label(2);
    EXPECT_EQ(map.SelectedLabel(), nullptr);
    EXPECT_EQ(map.LabelCount(), 2);
}

// Labels take tab focus in the order of the map's entries, and gaining focus selects a label. Of
// the five presses, only plain Return on unit 12 and Enter on unit 5 open a view. Return on the
// sensor, Space, and Ctrl+Return open nothing.
TEST_F(SiteMapTest, TheKeyboardReachesEachLabelInOrderAndEnterOpensAUnit)
{
    LoadMap(QStringLiteral("MO001=U,12,1,1\nMO002=S,Air,100,1\nMO003=U,5,200,1\n"));
    area.show();
    ASSERT_EQ(map.LabelCount(), 3);
    for (int i = 0; i < map.LabelCount(); ++i)
        EXPECT_TRUE(map.Label(i)->focusPolicy() & Qt::TabFocus) << i;
    // Tab goes from label to label in the order of the map's entries.
    EXPECT_EQ(map.Label(0)->nextInFocusChain(), map.Label(1));
    EXPECT_EQ(map.Label(1)->nextInFocusChain(), map.Label(2));
    // The focused label is the selected one (drawn with the wide frame).
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(map.Label(2), &in);
    EXPECT_EQ(map.SelectedLabel(), map.Label(2));

    struct {
        int Label;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } const presses[] = {{0, Qt::Key_Return, Qt::NoModifier}, {2, Qt::Key_Enter, Qt::NoModifier},
                         {1, Qt::Key_Return, Qt::NoModifier}, {0, Qt::Key_Space, Qt::NoModifier},
                         {0, Qt::Key_Return, Qt::ControlModifier}};
    for (const auto& press : presses) {
        QKeyEvent key(QEvent::KeyPress, press.Key, press.Modifiers);
        QApplication::sendEvent(map.Label(press.Label), &key);
    }
    EXPECT_EQ(shown, (std::vector<int>{12, 5}));
    // A screen reader names a label by what it stands for.
    EXPECT_EQ(map.Label(1)->accessibleName(), "Sensor Air");
    EXPECT_EQ(map.Label(2)->accessibleName(), "Unit 5");
}

// Making the map active starts its timer. A tick while the area is hidden makes the map inactive
// again and stops the timer before any alarm is shown. Once the area is shown, ticks light unit
// 3's alarm and flip the blink phase on each tick. Making the map inactive stops the timer.
TEST_F(SiteMapTest, TimerRunsOnlyWhileActiveAndShown)
{
    LoadMap(QStringLiteral("MO001=U,3,1,1\n"));
    site.SetAlarmWord(3, 1);
    map.SetActive(true);
    EXPECT_TRUE(map.TimerRunning());
    map.Tick(); // not shown: the map makes itself inactive
    EXPECT_FALSE(map.Active());
    EXPECT_FALSE(map.TimerRunning());
    EXPECT_FALSE(map.Label(0)->Alarm());

    area.show();
    map.SetActive(true);
    map.Tick();
    map.Tick();
    EXPECT_TRUE(map.Label(0)->Alarm());
    const bool phase = map.Blink();
    map.Tick();
    EXPECT_NE(map.Blink(), phase); // the alarm blinks
    map.SetActive(false);
    EXPECT_FALSE(map.TimerRunning());
}

// The map's own decoder, for JPEG files the platform's readers refuse.
TEST_F(SiteMapTest, OwnJpegDecoderReadsAPictureAndRefusesOthers)
{
    // The picture is saved with Qt's own JPEG writer and read back with the map's decoder. JPEG is
    // lossy, so the middle pixel is only checked within 8 of the fill colour. A file of a few
    // leading bytes and then plain text is refused and leaves a null image, and so is a file that
    // does not exist.
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    ASSERT_TRUE(picture.save(folder.file(QStringLiteral("plan.jpg")), "JPEG"));
    ASSERT_TRUE(folder.WriteBytes(QStringLiteral("bad.jpg"), "\xFF\xD8\xFF not really"));
    TJpegPicture decoder;
    ASSERT_TRUE(decoder.Load(folder.file(QStringLiteral("plan.jpg"))));
    EXPECT_EQ(decoder.Image().size(), QSize(800, 600));
    const QColor middle = decoder.Image().pixelColor(400, 300);
    EXPECT_NEAR(middle.red(), 200, 8);
    EXPECT_NEAR(middle.green(), 40, 8);
    EXPECT_FALSE(decoder.Load(folder.file(QStringLiteral("bad.jpg"))));
    EXPECT_TRUE(decoder.Image().isNull());
    EXPECT_FALSE(decoder.Load(folder.file(QStringLiteral("none.jpg"))));
}
