#include <algorithm>
#include <stdexcept>
#include <vector>

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include "common/errors.h"
#include "common/save_file.h"
#include "l10n/language_str.h"
#include "reports/report.h"
#include "workspace/text_export.h"

namespace {

constexpr double PdfMarginMm = 15;

// Lays out and draws one report on one device. Sizes are in the device's
// pixels; the page is the device's printable area.
class TReportPainter {
public:
    TReportPainter(const TReport &Report, QPagedPaintDevice &Device);

    // Splits the rows into pages; returns their number.
    int Paginate();
    void DrawPage(QPainter &Painter, int Page) const;

private:
    double Mm(double Millimetres) const { return Millimetres * FDpi / 25.4; }
    // Lines Text takes in Width; a text that fits takes one.
    int LineCount(const QString &Text, const QFontMetricsF &Metrics, double Width) const;
    void DrawText(QPainter &Painter, const QRectF &Box, const QString &Text, const QFontMetricsF &Metrics,
                  Qt::Alignment Align) const;
    void ComputeColumns();
    double RowHeight(int Row) const;
    QString HeaderLine() const;

    const TReport &FReport;
    QPagedPaintDevice &FDevice;
    double FDpi;
    double FWidth;
    double FHeight;
    QFont FBody;
    QFont FBold;
    QFont FTitle;
    QFont FSmall;
    QFontMetricsF FBodyMetrics;
    QFontMetricsF FBoldMetrics;
    QFontMetricsF FTitleMetrics;
    QFontMetricsF FSmallMetrics;
    double FPadX;
    double FPadY;
    double FLine;

    std::vector<double> FColumnX;      // left edge of each column, then the right edge
    double FHeadHeight = 0;
    double FTableTop = 0;              // top of the column heads
    double FRowsBottom = 0;            // rows end above the footer
    std::vector<double> FRowHeights;
    std::vector<int> FPageStarts;      // first row of each page
};

QFont SizedFont(int Points, bool Bold)
{
    QFont font = QGuiApplication::font();
    font.setPointSize(Points);
    font.setBold(Bold);
    // Ligatures would turn "Offline" into "O\uFB04ine" for anyone who
    // searches or copies the PDF's text.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

TReportPainter::TReportPainter(const TReport &Report, QPagedPaintDevice &Device)
    : FReport(Report), FDevice(Device), FDpi(Device.logicalDpiY()), FWidth(Device.width()),
      FHeight(Device.height()), FBody(SizedFont(9, false)), FBold(SizedFont(9, true)),
      FTitle(SizedFont(15, true)), FSmall(SizedFont(8, false)), FBodyMetrics(FBody, &Device),
      FBoldMetrics(FBold, &Device), FTitleMetrics(FTitle, &Device), FSmallMetrics(FSmall, &Device),
      FPadX(Mm(1.5)), FPadY(Mm(0.7)), FLine(Mm(0.2))
{
}

// Breaks at blanks; a word longer than a line breaks after an even number
// of its characters, so that the hexadecimal data keeps its bytes whole.
QStringList WrapText(const QString &Text, const QFontMetricsF &Metrics, double Width)
{
    if (Metrics.horizontalAdvance(Text) <= Width)
        return {Text};
    QStringList lines;
    QString line;
    for (QString word : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (Metrics.horizontalAdvance(joined) <= Width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        while (word.size() > 1 && Metrics.horizontalAdvance(word) > Width) {
            // The longest even piece that fits; one character when not even two do.
            qsizetype low = 1;
            qsizetype high = word.size() / 2;
            while (low < high) {
                const qsizetype mid = (low + high + 1) / 2;
                if (Metrics.horizontalAdvance(word.left(2 * mid)) <= Width)
                    low = mid;
                else
                    high = mid - 1;
            }
            const qsizetype piece = Metrics.horizontalAdvance(word.left(2 * low)) <= Width ? 2 * low : 1;
            lines << word.left(piece);
            word.remove(0, piece);
        }
        line = word;
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

int TReportPainter::LineCount(const QString &Text, const QFontMetricsF &Metrics, double Width) const
{
    return int(WrapText(Text, Metrics, Width).size());
}

void TReportPainter::DrawText(QPainter &Painter, const QRectF &Box, const QString &Text, const QFontMetricsF &Metrics,
                              Qt::Alignment Align) const
{
    if (Text.isEmpty())
        return;
    double y = Box.top();
    for (const QString &line : WrapText(Text, Metrics, Box.width())) {
        Painter.drawText(QRectF(Box.left(), y, Box.width(), Metrics.height()), int(Align | Qt::AlignTop), line);
        y += Metrics.height();
    }
}

// Every column gets what its widest text needs when the page is wide
// enough, and what is left goes to all in proportion, so the table spans
// the page. Otherwise each column starts from the least it can do with (its
// longest word of the head; the whole of its cells, except the wide column,
// which wraps) and the room left goes to all columns alike, in proportion to
// what they lack.
void TReportPainter::ComputeColumns()
{
    const QList<TReportColumn> &columns = FReport.Columns();
    const int count = int(columns.size());
    // A text measured to fit exactly must not wrap for a rounding.
    const double margin = 2 * FPadX + Mm(0.3);
    std::vector<double> natural(size_t(count), 0);
    std::vector<double> least(size_t(count), 0);
    for (int c = 0; c < count; ++c) {
        const QString &head = columns[c].Head;
        double word = 0;
        for (const QString &part : head.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            word = std::max(word, FBoldMetrics.horizontalAdvance(part));
        double cells = 0;
        for (int row = 0; row < FReport.RowCount(); ++row)
            cells = std::max(cells, FBodyMetrics.horizontalAdvance(FReport.Cell(row, c)));
        natural[size_t(c)] = std::max(FBoldMetrics.horizontalAdvance(head), cells) + margin;
        least[size_t(c)] = std::max(word, columns[c].Wide ? std::min(cells, Mm(25)) : cells) + margin;
    }

    auto sum = [](const std::vector<double> &Widths) {
        double total = 0;
        for (double w : Widths)
            total += w;
        return total;
    };
    std::vector<double> widths = natural;
    const double total = sum(natural);
    const double leastTotal = sum(least);
    if (total <= FWidth) {
        for (double &w : widths)
            w += (FWidth - total) * w / total;
    } else if (leastTotal >= FWidth) {
        for (int c = 0; c < count; ++c)
            widths[size_t(c)] = least[size_t(c)] * FWidth / leastTotal;
    } else {
        const double share = (FWidth - leastTotal) / (total - leastTotal);
        for (int c = 0; c < count; ++c)
            widths[size_t(c)] = least[size_t(c)] + share * (natural[size_t(c)] - least[size_t(c)]);
    }

    FColumnX.assign(1, 0);
    for (double w : widths)
        FColumnX.push_back(FColumnX.back() + w);
    FColumnX.back() = FWidth;

    int headLines = 1;
    for (int c = 0; c < count; ++c)
        headLines = std::max(headLines, LineCount(columns[c].Head, FBoldMetrics,
                                                  FColumnX[size_t(c) + 1] - FColumnX[size_t(c)] - 2 * FPadX));
    FHeadHeight = headLines * FBoldMetrics.height() + 2 * FPadY;
}

double TReportPainter::RowHeight(int Row) const
{
    int lines = 1;
    for (int c = 0; c < int(FReport.Columns().size()); ++c)
        lines = std::max(lines, LineCount(FReport.Cell(Row, c), FBodyMetrics,
                                          FColumnX[size_t(c) + 1] - FColumnX[size_t(c)] - 2 * FPadX));
    return lines * FBodyMetrics.height() + 2 * FPadY;
}

QString TReportPainter::HeaderLine() const
{
    const TReportHeader &h = FReport.Header();
    auto known = [](const QString &Text) { return Text.trimmed().isEmpty() ? Txt::APP_Unknown : Text.trimmed(); };
    return QStringLiteral("%1: %2     %3: %4").arg(Txt::Label_PModel, known(h.Model), Txt::Label_PSerialNo, known(h.Serial));
}

int TReportPainter::Paginate()
{
    ComputeColumns();
    FTableTop = FTitleMetrics.height() + Mm(1) + FBodyMetrics.height() + Mm(2) + FLine + Mm(3);
    if (!FReport.Header().Filter.isEmpty())
        FTableTop += FBodyMetrics.height() + Mm(1);
    FRowsBottom = FHeight - FSmallMetrics.height() - Mm(3);
    const double room = FRowsBottom - FTableTop - FHeadHeight;

    FRowHeights.resize(size_t(FReport.RowCount()));
    FPageStarts.assign(1, 0);
    double used = 0;
    for (int row = 0; row < FReport.RowCount(); ++row) {
        const double h = RowHeight(row);
        FRowHeights[size_t(row)] = h;
        if (used > 0 && used + h > room) {
            FPageStarts.push_back(row);
            used = 0;
        }
        used += h;
    }
    return int(FPageStarts.size());
}

void TReportPainter::DrawPage(QPainter &Painter, int Page) const
{
    const QList<TReportColumn> &columns = FReport.Columns();
    const int pages = int(FPageStarts.size());
    const int first = FPageStarts[size_t(Page)];
    const int end = Page + 1 < pages ? FPageStarts[size_t(Page) + 1] : FReport.RowCount();
    const QColor rule(0x80, 0x80, 0x80);

    // Title and the door station on every page, so that a loose page still
    // says what it is.
    Painter.setPen(Qt::black);
    Painter.setFont(FTitle);
    Painter.drawText(QRectF(0, 0, FWidth, FTitleMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     FTitleMetrics.elidedText(FReport.Title(), Qt::ElideRight, FWidth));
    const double infoTop = FTitleMetrics.height() + Mm(1);
    const QRectF info(0, infoTop, FWidth, FBodyMetrics.height());
    Painter.setFont(FBody);
    const QDateTime &run = FReport.Header().RunTime;
    double dateWidth = 0;
    if (run.isValid()) {
        const QString date =
            QLocale().toString(run.date(), QLocale::ShortFormat) + QLatin1Char(' ') + ExportTimeText(run.time());
        Painter.drawText(info, Qt::AlignRight | Qt::AlignTop, date);
        dateWidth = FBodyMetrics.horizontalAdvance(date) + Mm(5);
    }
    // A long custom model name gives way to the date.
    Painter.drawText(info, Qt::AlignLeft | Qt::AlignTop,
                     FBodyMetrics.elidedText(HeaderLine(), Qt::ElideRight, FWidth - dateWidth));
    double ruleY = infoTop + FBodyMetrics.height() + Mm(2);
    // Rows chosen by a filter say so, or a reader takes them for all.
    const QString &filter = FReport.Header().Filter;
    if (!filter.isEmpty()) {
        const QRectF filterLine(0, infoTop + FBodyMetrics.height() + Mm(1), FWidth, FBodyMetrics.height());
        Painter.drawText(filterLine, Qt::AlignLeft | Qt::AlignTop,
                         FBodyMetrics.elidedText(QStringLiteral("%1: %2").arg(Txt::Label_TraceReport_Filter, filter),
                                                 Qt::ElideRight, FWidth));
        ruleY += FBodyMetrics.height() + Mm(1);
    }
    Painter.fillRect(QRectF(0, ruleY, FWidth, FLine * 2), Qt::black);

    // Column heads.
    Painter.fillRect(QRectF(0, FTableTop, FWidth, FHeadHeight), QColor(0xDD, 0xDD, 0xDD));
    Painter.setFont(FBold);
    for (int c = 0; c < int(columns.size()); ++c) {
        const QRectF box(FColumnX[size_t(c)] + FPadX, FTableTop + FPadY,
                         FColumnX[size_t(c) + 1] - FColumnX[size_t(c)] - 2 * FPadX, FHeadHeight - 2 * FPadY);
        DrawText(Painter, box, columns[c].Head, FBoldMetrics,
                 FReport.Numeric(c) ? Qt::AlignRight : Qt::AlignLeft);
    }

    // Rows, every other one shaded; a row taller than the page is cut.
    Painter.save();
    Painter.setClipRect(QRectF(0, FTableTop, FWidth, FRowsBottom - FTableTop));
    Painter.setFont(FBody);
    double y = FTableTop + FHeadHeight;
    for (int row = first; row < end; ++row) {
        const double h = FRowHeights[size_t(row)];
        if (row % 2 == 1)
            Painter.fillRect(QRectF(0, y, FWidth, h), QColor(0xF2, 0xF2, 0xF2));
        for (int c = 0; c < int(columns.size()); ++c) {
            const QRectF box(FColumnX[size_t(c)] + FPadX, y + FPadY,
                             FColumnX[size_t(c) + 1] - FColumnX[size_t(c)] - 2 * FPadX, h - 2 * FPadY);
            DrawText(Painter, box, FReport.Cell(row, c), FBodyMetrics,
                     FReport.Numeric(c) ? Qt::AlignRight : Qt::AlignLeft);
        }
        y += h;
    }
    const double bottom = std::min(y, FRowsBottom);
    Painter.restore();

    // The frame and the lines between columns.
    Painter.setPen(QPen(rule, FLine));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(QRectF(0, FTableTop, FWidth, bottom - FTableTop));
    Painter.drawLine(QLineF(0, FTableTop + FHeadHeight, FWidth, FTableTop + FHeadHeight));
    for (size_t c = 1; c + 1 < FColumnX.size(); ++c)
        Painter.drawLine(QLineF(FColumnX[c], FTableTop, FColumnX[c], bottom));

    Painter.setPen(Qt::black);
    Painter.setFont(FSmall);
    Painter.drawText(QRectF(0, FHeight - FSmallMetrics.height(), FWidth, FSmallMetrics.height()),
                     Qt::AlignHCenter | Qt::AlignBottom, Txt::Label_ReportPage.arg(Page + 1).arg(pages));
}

} // namespace

int PrintReport(const TReport &Report, QPagedPaintDevice &Device)
{
    if (Report.RowCount() == 0)
        return 0;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw std::logic_error("a report is drawn only in a QGuiApplication");
    TReportPainter painter(Report, Device);
    const int pages = painter.Paginate();
    QPainter p;
    if (!p.begin(&Device))
        throw EFileError(Txt::APP_CannotPrint.arg(Report.Title()));
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            Device.newPage();
        painter.DrawPage(p, page);
    }
    p.end();
    return pages;
}

bool SaveReportPdf(const TReport &Report, const QString &FileName)
{
    if (Report.RowCount() == 0)
        return false;
    // Drawn into memory first: the file is then written in one go, and
    // replaced only once all of it is on the disk.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(Report.Title());
        writer.setCreator(Txt::ApplicationTitle);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(PdfMarginMm, PdfMarginMm, PdfMarginMm, PdfMarginMm),
                                         QPageLayout::Millimeter));
        PrintReport(Report, writer);
    }
    SaveFileAtomic(bytes, FileName);
    return true;
}
