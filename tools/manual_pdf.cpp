// vzr40-manual-pdf OUT.pdf PAGE.md...: typesets the user manual from its
// Markdown pages with Qt alone. Pictures are found beside the first page;
// each level-2 heading starts a new page.

#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

namespace {

// The text width of an A4 page inside the 2 cm margins that
// QTextDocument::print keeps, in the document's 96-per-inch pixels.
constexpr qreal TextWidth = (210.0 - 40.0) / 25.4 * 96.0;

void Report(const QString &Message)
{
    std::fprintf(stderr, "vzr40-manual-pdf: %s\n", qPrintable(Message));
}

// Pictures at their own size when they fit, else scaled to the text width.
bool FitImages(QTextDocument &Doc, const QUrl &Base)
{
    for (QTextBlock block = Doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QString path = Base.resolved(QUrl(format.name())).toLocalFile();
            const QImage image(path);
            if (image.isNull()) {
                Report(QStringLiteral("%1: missing or not a picture").arg(path));
                return false;
            }
            Doc.addResource(QTextDocument::ImageResource, QUrl(format.name()), image);
            qreal width = image.width();
            qreal height = image.height();
            if (width > TextWidth) {
                height = height * TextWidth / width;
                width = TextWidth;
            }
            format.setWidth(width);
            format.setHeight(height);
            QTextCursor cursor(&Doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    return true;
}

// Tables with room in their cells and thin rules; code on a grey ground.
void Dress(QTextDocument &Doc)
{
    const QList<QTextFrame *> frames = Doc.rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setCellPadding(3);
        format.setCellSpacing(0);
        format.setBorder(0.5);
        format.setBorderCollapse(true);
        format.setBorderBrush(QColor(0x88, 0x88, 0x88));
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextCharFormat head = cell.format();
            head.setBackground(QColor(0xe8, 0xec, 0xf2));
            cell.setFormat(head);
        }
    }
    for (QTextBlock block = Doc.begin(); block.isValid(); block = block.next()) {
        if (!block.blockFormat().hasProperty(QTextFormat::BlockCodeFence))
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setBackground(QColor(0xf0, 0xf0, 0xf0));
        cursor.setBlockFormat(format);
    }
}

void BreakBeforeChapters(QTextDocument &Doc)
{
    bool first = true;
    for (QTextBlock block = Doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 2)
            continue;
        if (first) {
            first = false;
            continue;
        }
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(format);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fputs("usage: vzr40-manual-pdf OUT.pdf PAGE.md...\n", stderr);
        return 2;
    }
    QString markdown;
    for (int i = 2; i < args.size(); ++i) {
        QFile page(args[i]);
        if (!page.open(QIODevice::ReadOnly)) {
            Report(QStringLiteral("%1: %2").arg(args[i], page.errorString()));
            return 1;
        }
        markdown += QString::fromUtf8(page.readAll()) + QStringLiteral("\n\n");
    }

    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    const QUrl base = QUrl::fromLocalFile(QFileInfo(args[2]).absoluteFilePath());
    doc.setBaseUrl(base);
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    if (!FitImages(doc, base))
        return 1;
    Dress(doc);
    BreakBeforeChapters(doc);

    QSaveFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly)) {
        Report(QStringLiteral("%1: %2").arg(args[1], out.errorString()));
        return 1;
    }
    {
        QPdfWriter writer(&out);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setResolution(300);
        writer.setTitle(doc.firstBlock().text());
        writer.setCreator(QStringLiteral("vzr40-config"));
        doc.print(&writer);
    }
    if (!out.commit()) {
        Report(QStringLiteral("%1: %2").arg(args[1], out.errorString()));
        return 1;
    }
    return 0;
}
