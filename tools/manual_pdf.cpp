// vzr40-manual-pdf OUT.pdf PAGE.md...: typesets the user manual from its
// Markdown pages with Qt alone. Pictures are found relative to the first
// page, each in a paragraph of its own with its caption in the next; each
// level-2 heading starts a new page.

#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

namespace {

// The page QTextDocument::print lays out on, in the document's 96-per-inch
// pixels: A4 less the writer's margins of 2 mm, with 2 cm margins of its own.
constexpr qreal PxPerMm = 96.0 / 25.4;
constexpr qreal PageWidth = (210.0 - 4.0) * PxPerMm;
constexpr qreal PageHeight = (297.0 - 4.0) * PxPerMm;
constexpr qreal Margin = int(20.0 * PxPerMm);
constexpr qreal TextWidth = PageWidth - 2 * Margin;
// A tall dialog leaves room for its caption and the text around it.
constexpr qreal MaxPictureHeight = 0.42 * (PageHeight - 2 * Margin);

void Report(const QString &Message)
{
    std::fprintf(stderr, "vzr40-manual-pdf: %s\n", qPrintable(Message));
}

// Pictures at their own size when they fit, else scaled to the text width
// and to at most MaxPictureHeight.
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
            if (height > MaxPictureHeight) {
                width = width * MaxPictureHeight / height;
                height = MaxPictureHeight;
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
        format.setTopMargin(2);
        format.setBottomMargin(8);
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
        // Code lines do not wrap; smaller, a synopsis of 90 columns fits.
        cursor.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat small;
        small.setFontPointSize(8);
        cursor.mergeCharFormat(small);
    }
}

bool HoldsImage(const QTextBlock &Block)
{
    for (auto it = Block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            return true;
    return false;
}

// A picture of the window stands apart from the text, centred, with its
// caption (the paragraph after it) small and close below it.
void SetOffPictures(QTextDocument &Doc)
{
    for (QTextBlock block = Doc.begin(); block.isValid(); block = block.next()) {
        if (!HoldsImage(block))
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(Qt::AlignHCenter);
        format.setTopMargin(8);
        format.setBottomMargin(2);
        cursor.setBlockFormat(format);
        const QTextBlock caption = block.next();
        if (!caption.isValid() || HoldsImage(caption) || caption.blockFormat().headingLevel() != 0)
            continue;
        QTextCursor captionCursor(caption);
        QTextBlockFormat captionFormat = caption.blockFormat();
        captionFormat.setAlignment(Qt::AlignHCenter);
        captionFormat.setBottomMargin(12);
        captionCursor.setBlockFormat(captionFormat);
        captionCursor.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat small;
        small.setFontPointSize(9);
        small.setForeground(QColor(0x44, 0x44, 0x44));
        captionCursor.mergeCharFormat(small);
    }
}

void BreakBefore(const QTextBlock &Block)
{
    QTextCursor cursor(Block);
    QTextBlockFormat format = Block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.setBlockFormat(format);
}

// Block starts the next page, with the headings just above it.
void StartPageWith(QTextBlock Block)
{
    while (Block.previous().isValid() && Block.previous().blockFormat().headingLevel() >= 3)
        Block = Block.previous();
    BreakBefore(Block);
}

// The title page holds the contents; each chapter starts a page.
void BreakBeforeChapters(QTextDocument &Doc)
{
    for (QTextBlock block = Doc.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() == 2)
            BreakBefore(block);
}

// A section heading, or a picture's caption, never ends a page: laid out on
// pages as print() lays them out, a heading in the last lines of a page or
// before a picture that went on to the next, or a caption alone at the top
// of one, moves to the next page with what it belongs to.
void KeepTogether(QTextDocument &Doc, QPagedPaintDevice &Device)
{
    // As print() sets up its copy of the document: laid out for the device,
    // in its pixels, on its page, with margins of 2 cm at 96 per inch.
    Doc.documentLayout()->setPaintDevice(&Device);
    const qreal pageHeight = Device.height();
    Doc.setPageSize(QSizeF(Device.width(), pageHeight));
    QTextFrameFormat frame = Doc.rootFrame()->frameFormat();
    const QTextFrameFormat plain = frame;
    frame.setMargin(Margin);
    Doc.rootFrame()->setFrameFormat(frame);
    const qreal margin = Margin * Device.logicalDpiY() / 96.0;
    const qreal room = 4 * QFontMetricsF(Doc.defaultFont(), &Device).lineSpacing();
    auto pageOf = [pageHeight](qreal Y) { return int(Y / pageHeight); };
    // Where a block's first line is: a line that did not fit is moved down
    // inside its block, below the block's own top.
    auto topOf = [&Doc](const QTextBlock &Block) {
        const qreal top = Doc.documentLayout()->blockBoundingRect(Block).top();
        const QTextLayout *layout = Block.layout();
        return layout && layout->lineCount() > 0 ? top + layout->lineAt(0).y() : top;
    };
    // Each move shifts what follows, so the pages are looked at again.
    for (int pass = 0; pass < 200; ++pass) {
        bool moved = false;
        // Laid out whole, not only as far as a look has reached.
        Doc.documentLayout()->documentSize();
        for (QTextBlock block = Doc.begin(); block.isValid() && !moved; block = block.next()) {
            const QRectF box = Doc.documentLayout()->blockBoundingRect(block);
            const qreal top = topOf(block);
            const bool heading = block.blockFormat().headingLevel() >= 3;
            const QTextBlock before = block.previous();
            const bool caption = before.isValid() && HoldsImage(before) && !HoldsImage(block);
            if (heading && block.blockFormat().pageBreakPolicy() != QTextFormat::PageBreak_AlwaysBefore) {
                const qreal bodyEnd = (pageOf(top) + 1) * pageHeight - margin;
                const QTextBlock next = block.next();
                const bool nextOnAnotherPage = next.isValid() && pageOf(topOf(next)) != pageOf(top);
                if (bodyEnd - box.bottom() < room || nextOnAnotherPage) {
                    StartPageWith(block);
                    moved = true;
                }
            } else if (caption) {
                if (pageOf(topOf(before)) != pageOf(top)
                    && before.blockFormat().pageBreakPolicy() != QTextFormat::PageBreak_AlwaysBefore) {
                    StartPageWith(before);
                    moved = true;
                }
            }
        }
        if (!moved)
            break;
    }
    // print() paginates again on its own; the breaks stay.
    Doc.rootFrame()->setFrameFormat(plain);
    Doc.setPageSize(QSizeF());
    Doc.documentLayout()->setPaintDevice(nullptr);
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
    SetOffPictures(doc);
    BreakBeforeChapters(doc);

    QSaveFile out(args[1]);
    if (!out.open(QIODevice::WriteOnly)) {
        Report(QStringLiteral("%1: %2").arg(args[1], out.errorString()));
        return 1;
    }
    {
        QPdfWriter writer(&out);
        // The 2 mm print() would give a writer without margins, given here so
        // that KeepTogether lays out on the same page.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(2, 2, 2, 2),
                                         QPageLayout::Millimeter));
        writer.setResolution(300);
        KeepTogether(doc, writer);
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
