#pragma once

// What a person would notice on a window: texts that need more room than
// they have (CutTexts, tested in tst_screen_check). With
// $VZR40_SCREENSHOT_DIR set, SaveScreen writes a window there as a PNG and
// SaveScreenFile copies a file there, to be looked at.

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

inline bool SaveScreen(QWidget &Widget, const QString &Name)
{
    const QString dir = qEnvironmentVariable("VZR40_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return Widget.grab().save(dir + QLatin1Char('/') + Name + QStringLiteral(".png"));
}

inline bool SaveScreenFile(const QString &File, const QString &Name)
{
    const QString dir = qEnvironmentVariable("VZR40_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    QFile::remove(dir + QLatin1Char('/') + Name);
    return QFile::copy(File, dir + QLatin1Char('/') + Name);
}

// Lays out at once what waits to be laid out (after a page switch, a new
// language, a grid filled), so sizes are final before they are measured.
inline void SettleLayouts()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

namespace ScreenCheck {
// The width a column head needs, as the header itself measures it; the
// member is protected, and a pointer to it through a derived class reaches
// it without a cast.
struct THeaderProbe : QHeaderView {
    using QHeaderView::sectionSizeFromContents;
};
inline int HeadWidth(const QHeaderView &Header, int Section)
{
    QSize (QHeaderView::*measure)(int) const = &THeaderProbe::sectionSizeFromContents;
    return (Header.*measure)(Section).width();
}
} // namespace ScreenCheck

// Controls of Root, shown, whose text is cut.
inline QStringList CutTexts(QWidget &Root)
{
    QStringList out;
    auto name = [](const QWidget *w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    auto shown = [&Root](const QWidget *w) { return w->isVisibleTo(&Root); };
    for (const QLabel *l : Root.findChildren<QLabel *>()) {
        if (!shown(l) || l->text().isEmpty())
            continue;
        const bool cut = l->wordWrap() ? l->heightForWidth(l->width()) > l->height()
                                       : l->minimumSizeHint().width() > l->width();
        if (cut)
            out << QStringLiteral("%1 \"%2\" (%3 px)").arg(name(l), l->text()).arg(l->width());
    }
    for (const QAbstractButton *b : Root.findChildren<QAbstractButton *>()) {
        if (shown(b) && !b->text().isEmpty() && b->sizeHint().width() > b->width())
            out << QStringLiteral("%1 \"%2\" (%3 of %4 px)").arg(name(b), b->text()).arg(b->width()).arg(b->sizeHint().width());
    }
    // A list as wide as its longest entry shows each whole.
    for (const QComboBox *c : Root.findChildren<QComboBox *>()) {
        if (shown(c) && c->sizeAdjustPolicy() == QComboBox::AdjustToContents && c->sizeHint().width() > c->width())
            out << QStringLiteral("%1 \"%2\" (%3 of %4 px)").arg(name(c), c->currentText()).arg(c->width()).arg(c->sizeHint().width());
    }
    for (const QHeaderView *h : Root.findChildren<QHeaderView *>()) {
        if (!shown(h) || h->orientation() != Qt::Horizontal || !h->model())
            continue;
        for (int i = 0; i < h->count(); ++i) {
            const QString head = h->model()->headerData(i, Qt::Horizontal).toString();
            if (h->isSectionHidden(i) || head.isEmpty())
                continue;
            // The last column gives up room to a scroll bar that comes and
            // goes with the rows.
            const auto *view = qobject_cast<const QAbstractScrollArea *>(h->parentWidget());
            if (i == h->count() - 1 && view && view->verticalScrollBar()->isVisible())
                continue;
            const int whole = ScreenCheck::HeadWidth(*h, i);
            const QFontMetrics metrics(h->font());
            const int padding = whole - metrics.horizontalAdvance(head);
            int need = whole;
            // A head that may wrap fits when its words make as many lines
            // as the header has room for.
            const int lines = h->height() / metrics.lineSpacing();
            if ((h->defaultAlignment() & Qt::TextWordWrap) && lines >= 2) {
                const int text = std::max(1, h->sectionSize(i) - padding);
                const QRect wrapped = metrics.boundingRect(QRect(0, 0, text, 10000), Qt::TextWordWrap, head);
                if (wrapped.width() <= text && wrapped.height() <= lines * metrics.lineSpacing())
                    need = h->sectionSize(i);
            }
            if (need > h->sectionSize(i))
                out << QStringLiteral("%1 column \"%2\" (%3 of %4 px)")
                           .arg(name(h->parentWidget()), head)
                           .arg(h->sectionSize(i))
                           .arg(need);
        }
    }
    for (const QGroupBox *g : Root.findChildren<QGroupBox *>()) {
        if (shown(g) && g->minimumSizeHint().width() > g->width())
            out << QStringLiteral("%1 \"%2\"").arg(name(g), g->title());
    }
    for (const QTabBar *t : Root.findChildren<QTabBar *>()) {
        if (shown(t) && t->sizeHint().width() > t->width())
            out << QStringLiteral("tabs of %1 (%2 of %3 px)").arg(name(t->parentWidget())).arg(t->width()).arg(t->sizeHint().width());
    }
    // A layout given less than its minimum lets its controls overlap.
    for (const QWidget *w : Root.findChildren<QWidget *>()) {
        const QLayout *l = w->layout();
        if (!shown(w) || !l)
            continue;
        const QSize min = l->totalMinimumSize();
        if (min.width() > w->width() || min.height() > w->height())
            out << QStringLiteral("%1 squeezed (%2x%3 of %4x%5 px)").arg(name(w)).arg(w->width()).arg(w->height()).arg(min.width()).arg(min.height());
    }
    for (const QMenuBar *m : Root.findChildren<QMenuBar *>()) {
        if (m->sizeHint().width() > m->width())
            out << QStringLiteral("menu bar");
    }
    // A hint in a named filter box, beside its leading icon and its clear
    // button.
    for (const QLineEdit *e : Root.findChildren<QLineEdit *>()) {
        if (!shown(e) || e->placeholderText().isEmpty() || e->objectName().isEmpty())
            continue;
        const int room = e->width() - 2 * 16 - 12;
        if (e->fontMetrics().horizontalAdvance(e->placeholderText()) > room)
            out << QStringLiteral("%1 hint \"%2\"").arg(e->objectName(), e->placeholderText());
    }
    return out;
}
