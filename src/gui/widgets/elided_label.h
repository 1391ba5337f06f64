#pragma once

#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "gui/widgets/page_widgets.h"

// A one-line label whose text, when it is wider than the label, is drawn
// with "..." in its middle: a long file name keeps its folder's start and
// its own name. text() and the tool tip give the whole of it.
class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget *Parent = nullptr) : QLabel(Parent) {}

    void SetFullText(const QString &Text)
    {
        SetValue(this, Text);
        setToolTip(Text);
    }

    QSize minimumSizeHint() const override
    {
        const QSize hint = QLabel::minimumSizeHint();
        return {fontMetrics().horizontalAdvance(QStringLiteral("M...M")), hint.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
    }
};
