/*
 * Shows a site picture with labels placed on it for units, sensors, outputs and ASMs.
 * TQwSiteMap::Load reads the map description, loads the picture (trying TJpegPicture when
 * QImageReader fails) and makes one label per entry. Bind then links each label to a unit number
 * or to the site device with its name. While active, a timer calls Tick, which refreshes the
 * values and alarms and flips the blink phase. TSiteMap keeps the label list, the selected label,
 * the stretch scale factors and the blink phase. Each TMapObject adds itself to that list when
 * made, takes itself out when destroyed, and places itself by its map coordinates times the map's
 * scale.
 */
#include "units/gui/SiteMap.h"

#include "base/gui/Colours.h"
#include "settings/IniExt.h"
#include "site/Dev.h"
#include "site/SiteExt.h"
#include "site/SiteMapFile.h"
#include "units/gui/JpegPicture.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace Quorvel1 {

namespace {

constexpr TColor MapFrameAlarm = clRed;
constexpr TColor MapUnitShadow = clGray;
constexpr TColor MapUnitGood = clGreen;
// This is the pixel height of the unit number drawn in TMapUnit::paintEvent.
constexpr int MapUnitFontHeight = 12;

// What a device label shows when no device of the site has its name.
const QString MapNoDeviceText = QStringLiteral("---");

} // namespace

// --- TMapObject ------------------------------------------------------------

TMapObject::TMapObject(TSiteMap& map) : QLabel(&map), map_(map)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAutoFillBackground(true);
    // Two more pixels above and below the text leave room for the frame.
    setContentsMargins(1, 2, 1, 2);
    // Tool tips show even while the window is not active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Reached with Tab in the order the labels were made; Enter does what a
    // double-click does.
    setFocusPolicy(Qt::StrongFocus);
    // The map's list order is what Label(i) and LabelCount follow.
    map.AddLabel(this);
}

TMapObject::~TMapObject()
{
    // Taking itself out of the list means the map never keeps a dangling pointer, and the
    // selection is cleared if this label held it.
    map_.RemoveLabel(this);
}

void TMapObject::SetColour(std::uint32_t colour)
{
    QPalette shades = palette();
    // The colour only shows because the constructor turned on autoFillBackground; the text is
    // always black.
    shades.setColor(QPalette::Window, ToQColor(colour));
    shades.setColor(QPalette::WindowText, Qt::black);
    setPalette(shades);
}

void TMapObject::SetName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    // Until Refresh sets a value, the label shows its own name.
    SetValueText(name);
    setToolTip(KindName() + QLatin1Char(' ') + name);
    UpdateAccessibleName();
}

// A screen reader names the label by what it stands for, then its value.
void TMapObject::UpdateAccessibleName()
{
    // For example, a label named "Fan 1" showing "ON" reads as its kind name, then "Fan 1: ON"; a
    // value equal to the name is not repeated. trimmed() drops the joining space when the kind
    // name is empty.
    QString spoken = KindName() + QLatin1Char(' ') + name_;
    if (valueText_ != name_)
        spoken += QStringLiteral(": ") + valueText_;
    setAccessibleName(spoken.trimmed());
}

void TMapObject::SetValueText(const QString& text)
{
    // The comparison is made after FormatValue, so a reading that formats the same does no redraw
    // or resize.
    const QString shown = FormatValue(text);
    if (shown == valueText_)
        return;
    valueText_ = shown;
    setText(QLatin1Char(' ') + shown + QLatin1Char(' '));
    UpdateAccessibleName();
    FitSize();
}

void TMapObject::FitSize()
{
    // Unit labels keep the fixed size set in their constructor; the other kinds resize to their
    // text.
    if (!IsUnit())
        adjustSize();
}

void TMapObject::SetAlarm(bool alarm)
{
    if (alarm == alarm_)
        return;
    alarm_ = alarm;
    // A repaint is needed only while the blink phase is on, because with it off the label looks
    // the same either way. SetBlink repaints alarmed labels when the phase turns on.
    if (map_.Blink())
        update();
}

void TMapObject::SetX(std::int32_t x)
{
    x_ = x;
    Place();
}

void TMapObject::SetY(std::int32_t y)
{
    y_ = y;
    Place();
}

void TMapObject::Place()
{
    // Positions are map coordinates scaled by the map's factors; SetStretch places every label
    // again when those factors change.
    move(MapPlace(x_, map_.ScaleX()), MapPlace(y_, map_.ScaleY()));
}

void TMapObject::Select()
{
    TMapObject* previous = map_.SelectedLabel();
    map_.SetSelectedLabel(this);
    // Only one label is selected at a time; the previous one is repainted so it loses its thick
    // frame.
    if (previous && previous != this)
        previous->update();
    update();
}

bool TMapObject::Blinking() const
{
    return alarm_ && map_.Blink();
}

bool TMapObject::Selected() const
{
    return map_.SelectedLabel() == this;
}

void TMapObject::mousePressEvent(QMouseEvent* event)
{
    Select();
    QLabel::mousePressEvent(event);
}

void TMapObject::focusInEvent(QFocusEvent* event)
{
    Select();
    QLabel::focusInEvent(event);
}

void TMapObject::keyPressEvent(QKeyEvent* event)
{
    // Enter with no modifier acts as a double-click and is consumed; every other key goes to
    // QLabel.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (OnDoubleClick)
            OnDoubleClick(*this);
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TMapObject::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnDoubleClick)
        OnDoubleClick(*this);
    // The double-click is also passed on to QLabel after the callback.
    QLabel::mouseDoubleClickEvent(event);
}

void TMapObject::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter painter(this);
    const int width = Selected() ? 3 : 1;
    painter.setPen(QPen(ToQColor(Blinking() ? MapFrameAlarm : clBlack), width,
                        Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle's edge, so the rectangle is inset by half the pen width
    // to keep the whole stroke inside the widget.
    const qreal half = width / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

// --- The label kinds ---------------------------------------------------------

TMapUnit::TMapUnit(TSiteMap& map) : TMapObject(map)
{
    SetColour(clWhite);
    setFixedSize(Width, Height);
    QFont bold = font();
    bold.setPixelSize(MapUnitFontHeight);
    bold.setBold(true);
    setFont(bold);
    SetName(QStringLiteral("1"));
}

// QLabel's own painting is not called, so only this drawing shows: a shadow offset by 2, the frame
// (thick when selected), a bar that turns red with an alarm, and the number.
void TMapUnit::paintEvent(QPaintEvent*)
{
    const bool alarm = Blinking();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(ToQColor(MapUnitShadow), 2));
    painter.drawRoundedRect(QRect(2, 2, 28, 32), 4, 4);
    painter.setPen(QPen(ToQColor(alarm ? clRed : MapUnitGood), Selected() ? 4 : 2));
    painter.drawRoundedRect(QRect(0, 0, 28, 32), 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ToQColor(alarm ? clRed : MapUnitShadow));
    painter.drawRect(QRect(6, 4, 16, 7));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font());
    const QString number = ValueText();
    // The number is centred in a 24-wide space starting at x 2 and never starts left of 2. For
    // example, a 10-wide number gives x = 9. The row is centred in an 18-high band from y 12.
    const int x = std::max((24 - metrics.horizontalAdvance(number)) / 2 + 2, 2);
    const int y = std::max((18 - metrics.height()) / 2 + 12, 12);
    painter.drawText(QPoint(x, y + metrics.ascent()), number);
}

TMapSensor::TMapSensor(TSiteMap& map) : TMapObject(map)
{
    SetColour(clLime);
    SetName(QStringLiteral("Sensor X"));
}

TMapOutput::TMapOutput(TSiteMap& map) : TMapObject(map)
{
    SetColour(clAqua);
    SetName(QStringLiteral("Output X"));
}

QString TMapOutput::FormatValue(const QString& text) const
{
    const QString drive = text.trimmed();
    if (drive == QLatin1String("100%"))
        return QStringLiteral("ON");
    if (drive == QLatin1String("0%"))
        return QStringLiteral("OFF");
    // Any other value is returned untrimmed.
    return text;
}

TMapASM::TMapASM(TSiteMap& map) : TMapObject(map)
{
    SetColour(clYellow);
    SetName(QStringLiteral("ASM X"));
}

// --- TSiteMap ------------------------------------------------------------------

TSiteMap::TSiteMap(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("SiteMap"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    move(0, 0);
}

TSiteMap::~TSiteMap()
{
    ClearLabels();
}

TMapObject* TSiteMap::Label(int index) const
{
    return index >= 0 && index < LabelCount() ? labels_[size_t(index)] : nullptr;
}

void TSiteMap::AddLabel(TMapObject* label)
{
    // A label added twice is listed once.
    if (std::find(labels_.begin(), labels_.end(), label) == labels_.end())
        labels_.push_back(label);
}

void TSiteMap::RemoveLabel(TMapObject* label)
{
    labels_.erase(std::remove(labels_.begin(), labels_.end(), label), labels_.end());
    if (selected_ == label)
        selected_ = nullptr;
}

void TSiteMap::ClearLabels()
{
    // Each label takes itself out of the list as it goes.
    while (!labels_.empty())
        delete labels_.back();
}

void TSiteMap::SetPicture(const QImage& picture)
{
    picture_ = picture;
    if (picture_.isNull()) {
        // A null picture empties the map.
        clear();
        return;
    }
    setPixmap(QPixmap::fromImage(picture_));
    // The current stretch setting is applied again to the new picture. SetStretch does nothing
    // without a parent, so the unstretched size is also set here.
    SetStretch(stretch_);
    if (!stretch_)
        resize(picture_.size());
}

void TSiteMap::SetStretch(bool stretch)
{
    // When it returns early, stretch_ keeps its old value.
    if (!parentWidget() || picture_.width() == 0 || picture_.height() == 0)
        return;
    stretch_ = stretch;
    setScaledContents(stretch);
    resize(stretch ? parentWidget()->size() : picture_.size());
    // The scale factors come from the widget's size over the picture's size; unstretched, they are
    // MapScaleOne.
    scaleX_ = stretch ? MapScale(width(), picture_.width()) : MapScaleOne;
    scaleY_ = stretch ? MapScale(height(), picture_.height()) : MapScaleOne;
    for (TMapObject* label : labels_)
        label->Place();
}

void TSiteMap::SetBlink(bool phase)
{
    if (phase == blink_)
        return;
    blink_ = phase;
    // Only alarmed labels look different from one phase to the next.
    for (TMapObject* label : labels_)
        if (label->Alarm())
            label->update();
}

// --- TQwSiteMap ----------------------------------------------------------------

TQwSiteMap::TQwSiteMap(QWidget* parent) : TSiteMap(parent)
{
    timer_.setInterval(RefreshMs);
    connect(&timer_, &QTimer::timeout, this, &TQwSiteMap::Tick);
}

TQwSiteMap::~TQwSiteMap() = default;

TMapObject* TQwSiteMap::MakeLabel(QChar kind)
{
    // Kinds other than these four letters give null.
    switch (kind.unicode()) {
    case u'U':
        return new TMapUnit(*this);
    case u'S':
        return new TMapSensor(*this);
    case u'O':
        return new TMapOutput(*this);
    case u'A':
        return new TMapASM(*this);
    default:
        return nullptr;
    }
}

void TQwSiteMap::Load(const TIniExt* store, const QString& siteFolder)
{
    // The timer is stopped and the old labels and picture are gone before anything is read. An
    // early return therefore leaves an empty map with present_ false, which keeps SetActive from
    // starting.
    SetActive(false);
    ClearLabels();
    present_ = false;
    loadError_.clear();
    SetPicture(QImage());
    if (!store)
        return;
    const TSiteMapDescription description = ReadSiteMap(*store);
    if (description.Image.trimmed().isEmpty())
        return;
    const QString path = ResolveMapPicturePath(description.Image, siteFolder);
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull()) {
        // The JPEG reader is tried only when QImageReader cannot read the file.
        jpeg_ = std::make_unique<TJpegPicture>();
        if (jpeg_->Load(path))
            picture = jpeg_->Image();
    }
    if (picture.isNull()) {
        // A missing file is reported as such; otherwise the reader's error text is given.
        loadError_ = tr("Site map picture %1 can't be read: %2")
                         .arg(QDir::toNativeSeparators(path),
                              QFileInfo::exists(path) ? reader.errorString()
                                                      : tr("no such file"));
        return;
    }
    // Labels get their targets from Bind, not here.
    SetPicture(picture);
    for (const TMapEntry& entry : description.Entries) {
        TMapObject* label = MakeLabel(entry.Kind);
        label->SetName(entry.Name);
        label->SetX(entry.X);
        label->SetY(entry.Y);
        label->OnDoubleClick = [this](TMapObject& clicked) {
            // A double-click opens a unit only for a unit label that Bind gave a nonzero unit
            // number.
            if (clicked.IsUnit() && clicked.TargetUnit != 0 && showUnit_)
                showUnit_(clicked.TargetUnit);
        };
        label->show();
    }
    present_ = true;
}

void TQwSiteMap::Bind()
{
    const TSiteExt* site = site_ ? site_() : nullptr;
    for (int i = 0; i < LabelCount(); ++i) {
        TMapObject* label = Label(i);
        // Targets are cleared first, so labels no longer matched after a rebind lose their old
        // unit or device.
        label->TargetUnit = 0;
        label->TargetDevice = nullptr;
        if (label->IsUnit()) {
            label->TargetUnit = MapUnitNumber(label->Name());
            continue;
        }
        if (!site)
            continue;
        // The first device whose name equals the label's name is taken. With no match the target
        // stays null, and Refresh shows "---".
        for (const auto& device : site->Devices) {
            if (device->NameText() == label->Name()) {
                label->TargetDevice = device.get();
                break;
            }
        }
    }
}

void TQwSiteMap::SetActive(bool active)
{
    // The map cannot be made active unless Load succeeded.
    active = active && present_;
    if (active == active_)
        return;
    active_ = active;
    // Stopped entirely while inactive: a hidden or offline map costs nothing.
    if (active)
        timer_.start();
    else
        timer_.stop();
}

void TQwSiteMap::Tick()
{
    if (!isVisible()) {
        // A hidden map stops its own timer on the next tick.
        SetActive(false);
        return;
    }
    Refresh();
    // The phase flips on each tick, so one full blink takes two ticks.
    SetBlink(phase_);
    phase_ = !phase_;
}

void TQwSiteMap::Refresh()
{
    const TSiteExt* site = site_ ? site_() : nullptr;
    const std::span<const std::uint16_t> readings =
        readings_ ? readings_() : std::span<const std::uint16_t>();
    for (int i = 0; i < LabelCount(); ++i) {
        TMapObject* label = Label(i);
        if (label->IsUnit()) {
            // A unit label alarms when its unit's alarm word is nonzero; an unbound unit label
            // never alarms.
            label->SetAlarm(site && label->TargetUnit != 0
                            && site->AlarmWord(label->TargetUnit) != 0);
            continue;
        }
        const TDev* device = label->TargetDevice;
        QString text = MapNoDeviceText;
        if (device) {
            // A bound device with no logger index, or with no readings yet, shows a blank, not
            // "---".
            text = QStringLiteral(" ");
            if (device->LoggerIndex >= 0 && !readings.empty()) {
                std::int16_t value = 0;
                int exponent = 0;
                // If the device's Reading call fails, NoReadingText is shown in place of a value.
                text = device->Reading(readings, value, exponent, 1)
                    ? ReadingText(value, exponent, device->UnitsChar())
                    : NoReadingText;
            }
        }
        label->SetValueText(text);
    }
}

} // namespace Quorvel1
