/*
 * Writes a site's record for a period to an A4 PDF at 300 dots per inch. The food-safety figures
 * are computed once from the table and limits. The pages then get a header block; for each device,
 * its time out of range and a table of daily figures; a trend per device; an excursions table with
 * blank columns for handwriting; and a gaps table. THistoryPages keeps the vertical position and
 * starts a new page whenever the next line, row or block would not fit.
 */
#include "history/gui/HistoryReport.h"

#include "logger/LogFoodSafety.h"
#include "logger/LogLimits.h"
#include "logger/LogReader.h"
#include "logger/gui/LogTrendPainter.h"
#include "site/Dev.h"

#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace Quorvel1 {

namespace {

// Dots per inch; every position on the page is in these dots.
constexpr int HistoryReportResolution = 300;
constexpr int HistoryBodyPoints = 9;
constexpr int HistoryTitlePoints = 15;
constexpr double HistoryTrendShare = 0.24;        // a trend's height, of the page's width
constexpr std::size_t HistoryTrendDevices = 1;    // a trend of its own for each device, on its own scale
constexpr double HistoryRowPadding = 0.35;        // of a line's height, above and below ruled rows

QString HistoryTimeText(std::uint32_t local)
{
    // Logger time is read as UTC so that the logger's clock reads unchanged.
    return QDateTime::fromSecsSinceEpoch(qint64(local), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString HistoryDurationText(std::int64_t seconds)
{
    if (seconds <= 0)
        return QStringLiteral("0");
    // Seconds are dropped and minutes padded: 3725 gives "1 h 02 min", and zero or less gives "0".
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QChar('0'));
}

QString HistoryValueText(double value, int exponent, const QString& units)
{
    const QString number = LogNumberText(value, exponent);
    return units.isEmpty() ? number : number + QChar(' ') + units;
}

QString HistoryLimitsCaption(const TLogLimits& limits, const QString& units)
{
    if (!limits.Low && !limits.High)
        return QStringLiteral("no limits set");
    const QString low = limits.Low ? QString::number(*limits.Low) : QStringLiteral("-");
    const QString high = limits.High ? QString::number(*limits.High) : QStringLiteral("-");
    // A missing bound shows as "-": a low of 2 alone with units "C" gives "limits 2 to - C".
    // Trimming drops the trailing space when there are no units.
    return QStringLiteral("limits %1 to %2 %3").arg(low, high, units).trimmed();
}

// Text and ruled tables on pages, a new page when one is full.
class THistoryPages {
public:
    // The painter must already be active, because the page area is taken once from its viewport,
    // in the writer's dots.
    THistoryPages(QPdfWriter& writer, QPainter& painter) : writer_(writer), painter_(painter)
    {
        width_ = painter_.viewport().width();
        bottom_ = painter_.viewport().height();
    }

    void Text(const QString& text, int points, bool bold = false)
    {
        SetFont(points, bold);
        const QFontMetrics metrics(painter_.font(), &writer_);
        // The page breaks first when the line would not fit.
        Room(metrics.height());
        painter_.drawText(QRect(0, y_, width_, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        y_ += metrics.height();
    }
    void Gap() { y_ += LineHeight() / 2; }
    // A row of cells with the given width shares, ruled below (and framed
    // with column lines when `ruled`), tall enough to write into by hand when
    // `tall`.
    void Row(const QStringList& cells, const std::vector<double>& shares, bool bold = false, bool tall = false)
    {
        SetFont(HistoryBodyPoints, bold);
        const int line = LineHeight();
        // A normal row is 1.7 lines tall (one line plus 0.35 above and below), and a tall row is 2
        // lines. Cells beyond the shares are dropped, and each cell is cut with an ellipsis to its
        // width less a quarter line of padding on each side.
        const int height = tall ? line * 2 : int(line * (1 + 2 * HistoryRowPadding));
        Room(height);
        int x = 0;
        for (qsizetype i = 0; i < cells.size() && std::size_t(i) < shares.size(); ++i) {
            const int w = int(width_ * shares[std::size_t(i)]);
            const QFontMetrics metrics(painter_.font(), &writer_);
            painter_.drawText(QRect(x + line / 4, y_, w - line / 2, height), Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(cells[i], Qt::ElideRight, w - line / 2));
            // Each cell draws only its left edge; the last right edge and the top and bottom rules
            // are drawn after the loop.
            painter_.drawLine(x, y_, x, y_ + height);
            x += w;
        }
        painter_.drawLine(x, y_, x, y_ + height);
        painter_.drawLine(0, y_, x, y_);
        painter_.drawLine(0, y_ + height, x, y_ + height);
        y_ += height;
    }
    QRect Block(double share)
    {
        // The height is a share of the page width: 0.24 of a width of 2126 dots gives 510 dots.
        // The font is left one point below body size for what is painted into the block.
        const int height = int(width_ * share);
        Room(height);
        SetFont(HistoryBodyPoints - 1, false);
        const QRect block(0, y_, width_, height);
        y_ += height;
        return block;
    }

private:
    int LineHeight() const { return QFontMetrics(painter_.font(), &writer_).height(); }
    void SetFont(int points, bool bold)
    {
        QFont font = painter_.font();
        font.setPointSize(points);
        font.setBold(bold);
        painter_.setFont(font);
    }
    void Room(int height)
    {
        // When the height would pass the bottom, drawing resumes at the top of a new page.
        if (y_ + height > bottom_) {
            writer_.newPage();
            y_ = 0;
        }
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    int y_ = 0;
    int width_ = 0;
    int bottom_ = 0;
};

} // namespace

bool WriteHistoryReportPdf(const TLogTable& table, const std::vector<TLogLimits>& limits,
                           const THistoryReportHeader& header, const QString& path, QString& error)
{
    QPdfWriter writer(path);
    writer.setResolution(HistoryReportResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("Temperature record %1").arg(header.Site));
    writer.setCreator(QStringLiteral("Quorvel"));
    QPainter painter;
    // Without an active painter nothing is written, and the error names the path.
    if (!painter.begin(&writer)) {
        error = QStringLiteral("Couldn't write %1").arg(path);
        return false;
    }
    painter.setPen(QPen(Qt::black, 2));
    THistoryPages pages(writer, painter);
    const TFoodSafetyFigures figures = LogFoodSafetyFigures(table, limits);

    pages.Text(QStringLiteral("Temperature record: %1").arg(header.Site.isEmpty() ? QStringLiteral("(no name)") : header.Site),
               HistoryTitlePoints, true);
    const std::vector<double> pair = {0.22, 0.78};
    pages.Row({QStringLiteral("Site file"), header.SiteFile}, pair);
    pages.Row({QStringLiteral("Period"), header.Period}, pair);
    pages.Row({QStringLiteral("Report made"), header.MadeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm t"))}, pair);
    pages.Row({QStringLiteral("Entries"), QStringLiteral("%1, every %2 s").arg(table.Rows.size()).arg(table.Interval)}, pair);
    pages.Row({QStringLiteral("Gaps in the record"), QString::number(figures.Gaps.size())}, pair);
    pages.Row({QStringLiteral("Excursions"), QString::number(figures.Excursions.size())}, pair);

    const std::vector<double> dayShares = {0.2, 0.16, 0.16, 0.16, 0.32};
    for (std::size_t c = 0; c < table.Columns.size(); ++c) {
        const TLogColumn& column = table.Columns[c];
        // A device past the end of the limits list is reported with no limits.
        const TLogLimits& limit = c < limits.size() ? limits[c] : TLogLimits{};
        pages.Gap();
        pages.Text(QStringLiteral("%1: %2, %3 out of range")
                       .arg(column.Name, HistoryLimitsCaption(limit, column.Units), HistoryDurationText(figures.SecondsOut[c])),
                   HistoryBodyPoints + 2, true);
        pages.Row({QStringLiteral("Day"), QStringLiteral("Minimum"), QStringLiteral("Mean"), QStringLiteral("Maximum"),
                   QStringLiteral("Time out of range")},
                  dayShares, true);
        for (const TFoodSafetyDay& day : figures.Days[c]) {
            const TLogSummary& s = day.Summary;
            // A day without values gets one wide cell instead of the four figures.
            if (s.Count == 0) {
                pages.Row({day.Date.toString(Qt::ISODate), QStringLiteral("no values")}, {0.2, 0.8});
                continue;
            }
            // The mean is written at an exponent one below that of the minimum and maximum.
            pages.Row({day.Date.toString(Qt::ISODate), HistoryValueText(s.Minimum, s.Exponent, column.Units),
                       HistoryValueText(s.Mean, s.Exponent - 1, column.Units), HistoryValueText(s.Maximum, s.Exponent, column.Units),
                       HistoryDurationText(day.SecondsOut)},
                      dayShares);
        }
    }

    pages.Gap();
    pages.Text(QStringLiteral("Trend"), HistoryBodyPoints + 2, true);
    if (!table.Rows.empty()) {
        const TLogPointReducer reducer(table);
        // The first and last entry times, in milliseconds, set the time axis shared by every
        // trend.
        const double first = table.Rows.front().Utc * 1000.0;
        const double last = table.Rows.back().Utc * 1000.0;
        // With one device per group, each column gets a block and scale of its own.
        for (std::size_t c = 0; c < table.Columns.size(); c += HistoryTrendDevices) {
            std::vector<std::size_t> group;
            for (std::size_t d = c; d < std::min(table.Columns.size(), c + HistoryTrendDevices); ++d)
                group.push_back(d);
            PaintLogTrend(painter, pages.Block(HistoryTrendShare), table, reducer, group, first, last);
            // The pen is set again after each trend, whatever the trend painting left on the
            // painter.
            painter.setPen(QPen(Qt::black, 2));
            pages.Gap();
        }
    }

    pages.Gap();
    pages.Text(QStringLiteral("Excursions"), HistoryBodyPoints + 2, true);
    const std::vector<double> excursionShares = {0.13, 0.2, 0.2, 0.11, 0.26, 0.10};
    pages.Row({QStringLiteral("Device"), QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Extreme"),
               QStringLiteral("Corrective action"), QStringLiteral("Initials")},
              excursionShares, true);
    if (figures.Excursions.empty())
        pages.Row({QStringLiteral("None")}, {1.0});
    for (const TFoodSafetyExcursion& e : figures.Excursions) {
        const TLogColumn& column = table.Columns[e.Column];
        // A column without a device is written at exponent 0.
        const int exponent = column.Device ? column.Device->ValueExponent() : 0;
        // The last two cells stay empty and the row is tall, leaving room to write by hand.
        pages.Row({column.Name, HistoryTimeText(e.FromLocal), HistoryTimeText(e.ToLocal),
                   HistoryValueText(e.Extreme, exponent, column.Units), QString(), QString()},
                  excursionShares, false, true);
    }

    pages.Gap();
    pages.Text(QStringLiteral("Gaps in the record"), HistoryBodyPoints + 2, true);
    const std::vector<double> gapShares = {0.3, 0.3, 0.4};
    pages.Row({QStringLiteral("Last entry before"), QStringLiteral("First entry after"), QStringLiteral("Missing")},
              gapShares, true);
    if (figures.Gaps.empty())
        pages.Row({QStringLiteral("None")}, {1.0});
    for (const TFoodSafetyGap& gap : figures.Gaps) {
        // The missing time excludes one regular interval: entries at 600 and 2400 with an interval
        // of 600 give 1200 seconds, "0 h 20 min".
        pages.Row({HistoryTimeText(gap.FromLocal), HistoryTimeText(gap.ToLocal),
                   HistoryDurationText(std::int64_t(gap.ToLocal) - gap.FromLocal - table.Interval)},
                  gapShares);
    }
    // Ending the painter finishes the file, and a failure there is reported like a failure to
    // start.
    if (!painter.end()) {
        error = QStringLiteral("Couldn't write %1").arg(path);
        return false;
    }
    return true;
}

} // namespace Quorvel1
