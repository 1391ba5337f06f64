#include "gui/widgets/result_grid.h"

#include <algorithm>

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>

namespace {

constexpr int DefaultMinimumWidth = 60;

// The width the header's style gives a section for its text on one line;
// the member is protected.
struct THeadMeasure : QHeaderView {
    using QHeaderView::sectionSizeFromContents;
};
int OneLineWidth(const QHeaderView &Heads, int Section)
{
    QSize (QHeaderView::*measure)(int) const = &THeadMeasure::sectionSizeFromContents;
    return (Heads.*measure)(Section).width();
}

// The width a head needs when it may break at a blank or after a hyphen
// onto a second line; its one-line width when it cannot break.
int TwoLineWidth(const QFontMetrics &Metrics, const QString &Text)
{
    int best = Metrics.horizontalAdvance(Text);
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c != QLatin1Char(' ') && c != QLatin1Char('-'))
            continue;
        const QString first = Text.left(c == QLatin1Char('-') ? i + 1 : i);
        const QString second = Text.mid(i + 1);
        best = std::min(best, std::max(Metrics.horizontalAdvance(first), Metrics.horizontalAdvance(second)));
    }
    return best;
}

} // namespace

void FitResultButtons(const QList<QPushButton *> &Buttons)
{
    for (QPushButton *button : Buttons)
        button->setMinimumWidth(std::max(84, button->sizeHint().width() + 10));
}

TResultGrid::TResultGrid(QWidget *Parent) : QTableView(Parent)
{
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setSortingEnabled(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setHorizontalScrollMode(ScrollPerPixel);
    // The grid holds up to a hundred thousand rows: no per-row sizing.
    QHeaderView *rows = verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 8);
    QHeaderView *heads = horizontalHeader();
    heads->setSectionResizeMode(QHeaderView::Interactive);
    heads->setHighlightSections(false);
    heads->setSectionsClickable(false);
    heads->setDefaultAlignment(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap));
}

void TResultGrid::setModel(QAbstractItemModel *Model)
{
    QTableView::setModel(Model);
    if (!Model)
        return;
    // After the head's own handling of the same signals.
    connect(Model, &QAbstractItemModel::modelReset, this, &TResultGrid::FitColumns);
    connect(Model, &QAbstractItemModel::headerDataChanged, this, &TResultGrid::FitColumns);
    connect(Model, &QAbstractItemModel::columnsInserted, this, &TResultGrid::FitColumns);
    connect(Model, &QAbstractItemModel::columnsRemoved, this, &TResultGrid::FitColumns);
    FitColumns();
}

void TResultGrid::FitColumns()
{
    const QAbstractItemModel *m = model();
    if (!m)
        return;
    const int count = m->columnCount();
    QHeaderView *heads = horizontalHeader();
    const QFontMetrics metrics(heads->font());
    QList<int> oneLine, twoLines;
    int oneTotal = 0;
    bool breaks = false;
    for (int c = 0; c < count; ++c) {
        const QString head = m->headerData(c, Qt::Horizontal).toString();
        const int least = MinimumWidth ? MinimumWidth(c) : DefaultMinimumWidth;
        const int whole = OneLineWidth(*heads, c);
        // Room beside the text: the section's margins and frame, as the style has them.
        const int padding = whole - metrics.horizontalAdvance(head);
        oneLine << std::max(least, whole);
        // A few pixels more: the wrapping lays words out with fractional
        // advances that the whole-pixel measure above rounds away.
        twoLines << std::max(least, TwoLineWidth(metrics, head) + padding + 4);
        breaks = breaks || twoLines.last() < oneLine.last();
        oneTotal += oneLine.last();
    }
    int stretch = StretchColumn ? StretchColumn() : -1;
    if (stretch < 0 || stretch >= count)
        stretch = count - 1;
    // Heads go onto two lines only when one line would not leave the
    // columns room in the grid.
    const int room = viewport()->width() > 0 ? viewport()->width() : width();
    const bool wrap = oneTotal > room && breaks;
    const QList<int> &widths = wrap ? twoLines : oneLine;
    heads->setStretchLastSection(false);
    for (int c = 0; c < count; ++c) {
        heads->setSectionResizeMode(c, c == stretch ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (c != stretch)
            heads->resizeSection(c, widths[c]);
    }
    if (count > 0)
        heads->setMinimumSectionSize(std::min(DefaultMinimumWidth, widths[stretch]));
    heads->setFixedHeight((wrap ? 2 : 1) * metrics.lineSpacing() + 12);
}

bool TResultGrid::AtBottom() const
{
    const QScrollBar *bar = verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void TResultGrid::resizeEvent(QResizeEvent *Event)
{
    QTableView::resizeEvent(Event);
    FitColumns();
}
