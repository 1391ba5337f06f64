#pragma once

#include <functional>

#include <QList>
#include <QTableView>

class QPushButton;

// The buttons above a result grid: each as wide as its text with room on
// both sides, and never narrower than the usual button.
void FitResultButtons(const QList<QPushButton *> &Buttons);

// A read-only grid over a result table (Debug, Trace): whole rows are
// selected, nothing is edited or sorted, rows have one fixed height however
// many there are, and the column heads wrap onto a second line rather than
// being cut. Each column is as wide as its head needs and at least what
// MinimumWidth gives; the column StretchColumn names (the last when it
// names none) takes the room left.
class TResultGrid : public QTableView {
    Q_OBJECT
public:
    explicit TResultGrid(QWidget *Parent = nullptr);

    void setModel(QAbstractItemModel *Model) override;
    // Least width of a column, in pixels.
    std::function<int(int Column)> MinimumWidth;
    std::function<int()> StretchColumn;
    // Widths from the heads, after a language switch or a change of columns.
    void FitColumns();

    // The newest row is in view: nothing below the last row shown.
    bool AtBottom() const;

protected:
    void resizeEvent(QResizeEvent *Event) override;
};
