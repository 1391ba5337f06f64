#pragma once

#include <functional>

#include <QStyledItemDelegate>
#include <QTableView>

class TDatasetTableModel;
class TMySimpleADODataset;

// Grid_Access of the File Operation sub-page: a grid that edits its table
// row by row. Tab and Enter move to the next cell, and past the last cell
// or below the last row a new row starts (PastLastRow). A row the table
// refuses stays current, with its editor open again after Tab or Enter,
// until it is corrected or dropped (Escape).
class TAccessGrid : public QTableView {
    Q_OBJECT
public:
    explicit TAccessGrid(QWidget *Parent = nullptr);

    void SetDataModel(TDatasetTableModel *Model);

    // Starts a new row below the last; its cell to go to, or an invalid
    // index when no row was started.
    std::function<QModelIndex()> PastLastRow;
    // The page's handler wrapper, for the table operations the grid runs.
    std::function<bool(const std::function<void()> &)> Run;

    // Stores an edited cell; a user code chosen in a new row without its
    // card number waits for the card number instead of failing the row.
    bool CommitCell(const QModelIndex &Index, const QVariant &Value);
    // Focuses the cell of Field in the current record and opens its editor.
    void EditCurrentRecordField(const QString &Field);

protected:
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void currentChanged(const QModelIndex &Current, const QModelIndex &Previous) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

protected slots:
    void closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint) override;
    void rowsAboutToBeRemoved(const QModelIndex &Parent, int Start, int End) override;

private:
    TMySimpleADODataset *DataSet() const;
    // The view row of the record being edited or inserted; -1 in browse.
    int PendingRow() const;
    void Submit();
    void ReturnToRow(int Row);

    TDatasetTableModel *FModel = nullptr;
    QPersistentModelIndex FRefused;
    // The current cell moves because its row goes, not because it was left.
    bool FRowsGoing = false;
};

// The cell editors of Grid_Access: the user code from a fixed drop-down
// "00" to "32", the card number as typed. Enter stores and moves on, as Tab.
class TAccessGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TAccessGridDelegate(TAccessGrid &Grid, int UserCodeColumn);

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                          const QModelIndex &Index) const override;
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override;
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override;

protected:
    bool eventFilter(QObject *Editor, QEvent *Event) override;

private:
    TAccessGrid &FGrid;
    int FUserCodeColumn;
};
