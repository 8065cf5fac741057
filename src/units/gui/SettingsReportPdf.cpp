/*
 * Writes the settings report as a PDF. WriteSettingsReportPdf sets up a QPdfWriter and a QPainter,
 * then hands both to TSettingsPages, which keeps a running y position and starts a new page when
 * the next line will not fit. Each line is a row of cells whose widths are shares of the painter's
 * viewport width, with each cell's text elided to fit. The title block is taken from the first
 * three lines of SettingsReportLines. Each unit then gets a heading, a rule, and either a table of
 * its settings or a note that it has none.
 */
#include "units/gui/SettingsReportPdf.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace Quorvel1 {

namespace {

// At 300 dots per inch, all page positions and font heights below are in the writer's dots.
constexpr int SettingsResolution = 300; // dots per inch
constexpr int SettingsBodyPoints = 9;
constexpr int SettingsTitlePoints = 16;
constexpr double NameShare = 0.25;        // of the page's width
// The three shares are 0.25 for the name, 0.5 for the description and the remaining 0.25 for the
// value.
constexpr double DescriptionShare = 0.50; // the value takes the rest

class TSettingsPages {
public:
    // The width and bottom are read from the viewport once, and the painter must already be begun
    // on the writer.
    TSettingsPages(QPdfWriter& writer, QPainter& painter)
        : writer_(writer), painter_(painter), width_(painter.viewport().width()), bottom_(painter.viewport().height())
    {
    }

    void Text(const QString& text, int points, bool bold)
    {
        Cells({text}, {1.0}, points, bold);
    }
    void Cells(const QStringList& cells, const std::vector<double>& shares, int points, bool bold)
    {
        QFont font = painter_.font();
        font.setPointSize(points);
        font.setBold(bold);
        painter_.setFont(font);
        // The writer is given as the paint device, so the line height comes out in the same dots
        // the painter draws in.
        const QFontMetrics metrics(font, &writer_);
        // Only text lines check for room; Gap and Rule just move y, so the next text line makes
        // any page break.
        if (y_ + metrics.height() > bottom_) {
            writer_.newPage();
            y_ = 0;
        }
        int x = 0;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            // There must be one share for each cell. The width truncates, so at 2000 dots a 0.25
            // share is 500.
            const int w = int(width_ * shares[std::size_t(i)]);
            painter_.drawText(QRect(x, y_, w, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              metrics.elidedText(cells[i], Qt::ElideRight, w - metrics.averageCharWidth()));
            x += w;
        }
        y_ += metrics.height();
    }
    // The gap is half a line in the font that Cells last set.
    void Gap() { y_ += QFontMetrics(painter_.font(), &writer_).height() / 2; }
    // A rule under a heading.
    void Rule()
    {
        painter_.drawLine(0, y_, width_, y_);
        // The line moves down 4 dots before the next line is drawn.
        y_ += 4;
    }

private:
    QPdfWriter& writer_;
    QPainter& painter_;
    int width_;
    int bottom_;
    int y_ = 0;
};

} // namespace

bool WriteSettingsReportPdf(const TSettingsReport& report, const QString& path, QString& error)
{
    QPdfWriter writer(path);
    writer.setResolution(SettingsResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("Unit settings: %1").arg(QFileInfo(report.SitePath).fileName()));
    writer.setCreator(QStringLiteral("Quorvel"));
    QPainter painter;
    // A writer that cannot open its file makes begin fail, and nothing is drawn.
    if (!painter.begin(&writer)) {
        error = QStringLiteral("Couldn't write the settings report to %1").arg(path);
        return false;
    }
    TSettingsPages pages(writer, painter);
    const QStringList lines = SettingsReportLines(report);
    // The first lines are the title block, as the text report has them.
    pages.Text(lines.value(0), SettingsTitlePoints, true);
    pages.Text(lines.value(1), SettingsBodyPoints + 1, false);
    pages.Text(lines.value(2), SettingsBodyPoints + 1, false);
    const std::vector<double> shares{NameShare, DescriptionShare, 1.0 - NameShare - DescriptionShare};
    for (const TSettingsReportUnit& unit : report.Units) {
        pages.Gap();
        pages.Text(QStringLiteral("Unit %1  Application %2  Program %3").arg(unit.Number).arg(unit.Application, unit.Program),
                   SettingsBodyPoints + 2, true);
        pages.Rule();
        // A unit with no rows gets the note in place of the table header.
        if (unit.Rows.empty()) {
            pages.Text(QStringLiteral("No named settings"), SettingsBodyPoints, false);
            continue;
        }
        pages.Cells({QStringLiteral("Setting"), QStringLiteral("Description"), QStringLiteral("Value")}, shares,
                    SettingsBodyPoints, true);
        for (const TSettingsReportRow& row : unit.Rows)
            pages.Cells({row.Name, row.Description, row.Value}, shares, SettingsBodyPoints, false);
    }
    // end finishes the file, and a failure there is reported with the same message as a failed
    // begin.
    if (!painter.end()) {
        error = QStringLiteral("Couldn't write the settings report to %1").arg(path);
        return false;
    }
    return true;
}

} // namespace Quorvel1
