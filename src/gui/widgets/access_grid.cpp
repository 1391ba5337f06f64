/*
 * Shows a card table on a dataset-backed model and keeps a changed or new record open until its
 * row is left. The view stores that row when the row is left, on a click below the rows or through
 * Submit, and pulls the cursor back when storing fails. The delegate's editors pass every cell
 * through CommitCell, which marks a refused cell in FRefused so closeEditor can reopen it instead
 * of storing the row again. Enter moves like Tab, a move past the last row asks PastLastRow, and
 * the table's current record follows the grid's row while browsing.
 */
#include "gui/widgets/access_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTimer>

#include "common/dataset_model.h"
#include "common/my_simple_dataset.h"
#include "gui/widgets/card_controls.h"
#include "workspace/table_fields.h"

namespace {

// Return and keypad Enter, with no modifier beyond the keypad flag; Shift+Enter and the like do
// not count.
bool IsEnter(const QKeyEvent &Event)
{
    return (Event.key() == Qt::Key_Return || Event.key() == Qt::Key_Enter)
        && (Event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// ---- TAccessGrid

TAccessGrid::TAccessGrid(QWidget *Parent) : QTableView(Parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing any key on a cell opens its editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // A thousand rows of one fixed height: nothing is measured per row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's height plus 8 pixels of padding.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    horizontalHeader()->setHighlightSections(false);
    // Watched in eventFilter for presses below the last row.
    viewport()->installEventFilter(this);
}

void TAccessGrid::SetDataModel(TDatasetTableModel *Model)
{
    FModel = Model;
    setModel(Model);
    // Qt stores the row at every change of the current row; moving to a
    // new row would drop it before anything is typed. Rows are stored when
    // they are left (currentChanged).
    disconnect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex,QModelIndex)), Model, SLOT(submit()));
}

TMySimpleADODataset *TAccessGrid::DataSet() const
{
    return FModel ? FModel->DataSet() : nullptr;
}

int TAccessGrid::PendingRow() const
{
    const TMySimpleADODataset *ds = DataSet();
    // Gives -1 unless the dataset is editing or inserting, otherwise its RecNo; this class
    // compares that number with grid rows throughout.
    if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert))
        return -1;
    return ds->RecNo();
}

bool TAccessGrid::CommitCell(const QModelIndex &Index, const QVariant &Value)
{
    // A column with no field refuses the value.
    TField *field = FModel ? FModel->FieldOfColumn(Index.column()) : nullptr;
    if (!field)
        return false;
    // The row is stored with its card number: a user code chosen before the
    // number, or beside a refused one, waits in the row instead of failing it.
    bool stored = true;
    if (Index.row() == PendingRow() && field->FieldName() == AccessField::UserCode) {
        // A user code equal to the field's current text is not set again.
        if (field->AsString() != Value.toString())
            stored = Run([&] { field->SetAsString(Value.toString()); });
    } else {
        // Every other cell goes through the model's setData.
        stored = FModel->setData(Index, Value, Qt::EditRole);
    }
    // closeEditor reads and clears this mark.
    if (!stored)
        FRefused = Index;
    return stored;
}

void TAccessGrid::EditCurrentRecordField(const QString &Field)
{
    const TMySimpleADODataset *ds = DataSet();
    if (!ds || ds->RecNo() < 0)
        return;
    const QModelIndex cell = FModel->index(ds->RecNo(), FModel->ColumnOfField(Field));
    // A cell the model does not have ends the call here.
    if (!cell.isValid())
        return;
    setFocus();
    setCurrentIndex(cell);
    scrollTo(cell);
    // An editor is opened only when none is open yet.
    if (state() != EditingState)
        edit(cell);
}

void TAccessGrid::Submit()
{
    if (FModel)
        FModel->submit();
}

void TAccessGrid::ReturnToRow(int Row)
{
    // The current column is kept, or column 0 when there is none.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    // Next turn: the selection model is still busy with the move.
    QTimer::singleShot(0, this, [this, Row, column] {
        // Checked again when it runs, as rows may have gone in the meantime.
        if (FModel && Row >= 0 && Row < FModel->rowCount())
            setCurrentIndex(FModel->index(Row, column));
    });
}

QModelIndex TAccessGrid::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers)
{
    const QModelIndex current = currentIndex();
    // Down on the last row, or Tab from its last cell, asks PastLastRow for a cell; with no
    // callback or an invalid answer the cursor stays where it is.
    if (FModel && current.isValid() && current.row() == FModel->rowCount() - 1
        && (Action == MoveDown || (Action == MoveNext && current.column() == FModel->columnCount() - 1))) {
        const QModelIndex next = PastLastRow ? PastLastRow() : QModelIndex();
        return next.isValid() ? next : current;
    }
    return QTableView::moveCursor(Action, Modifiers);
}

void TAccessGrid::keyPressEvent(QKeyEvent *Event)
{
    // Outside an editor Enter moves like Tab; inside one the delegate's eventFilter handles it.
    if (IsEnter(*Event) && state() != EditingState) {
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
        return;
    }
    // Escape with no editor open reverts the record being edited or inserted.
    if (Event->key() == Qt::Key_Escape && state() != EditingState && PendingRow() >= 0) {
        FModel->revert();
        return;
    }
    QTableView::keyPressEvent(Event);
}

void TAccessGrid::rowsAboutToBeRemoved(const QModelIndex &Parent, int Start, int End)
{
    // Set while the base view removes rows, so a current change that the removal causes neither
    // stores a row nor returns to one.
    FRowsGoing = true;
    QTableView::rowsAboutToBeRemoved(Parent, Start, End);
    FRowsGoing = false;
}

void TAccessGrid::currentChanged(const QModelIndex &Current, const QModelIndex &Previous)
{
    if (FRowsGoing) {
        QTableView::currentChanged(Current, Previous);
        return;
    }
    // Both are read before the base call, which commits an open editor and may store the row,
    // changing PendingRow.
    const int pending = PendingRow();
    const bool editorOpen = state() == EditingState;
    // An open editor is committed and its row stored by the view itself.
    QTableView::currentChanged(Current, Previous);
    // Example: the user is editing row 3 and clicks row 5, so pending is 3. The row is stored here
    // unless the open editor already did it. If the record is still pending, as after a failed
    // store, the cursor goes back to row 3 on the next turn.
    if (Previous.isValid() && Current.row() != Previous.row() && pending == Previous.row()) {
        if (!editorOpen && PendingRow() == pending)
            Submit();
        if (PendingRow() == pending) {
            ReturnToRow(pending);
            return;
        }
    }
    // The table's current record follows the grid's: Delete acts on it.
    TMySimpleADODataset *ds = DataSet();
    // Only while browsing, and only for a row below RecordCount that is not already the current
    // record.
    if (ds && Current.isValid() && ds->State() == dsBrowse && Current.row() < ds->RecordCount()
        && Current.row() != ds->RecNo())
        Run([ds, &Current] { ds->MoveTo(Current.row()); });
}

void TAccessGrid::closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    // Copied and cleared first, so only this closing sees the mark.
    const QPersistentModelIndex refused = FRefused;
    FRefused = QPersistentModelIndex();
    if (!refused.isValid()) {
        QTableView::closeEditor(Editor, Hint);
        return;
    }
    // The table has told the user why; storing the row again would only
    // tell it twice. After Tab or Enter the cell opens again for correcting.
    QTableView::closeEditor(Editor, QAbstractItemDelegate::NoHint);
    // Any other hint ends here; only a move to the next or previous cell, as Tab and Enter make,
    // reopens the refused cell.
    if (Hint != QAbstractItemDelegate::EditNextItem && Hint != QAbstractItemDelegate::EditPreviousItem)
        return;
    // Runs on the next turn, after the view has finished closing; a persistent index that lost its
    // row is invalid and ends it.
    QTimer::singleShot(0, this, [this, refused] {
        if (!refused.isValid() || state() == EditingState)
            return;
        setCurrentIndex(refused);
        edit(refused);
    });
}

bool TAccessGrid::eventFilter(QObject *Watched, QEvent *Event)
{
    // A press below the rows stores the row being edited.
    if (Watched == viewport() && Event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(Event);
        // Only a press on no cell, with a record pending, stores that record.
        if (!indexAt(press->position().toPoint()).isValid() && PendingRow() >= 0) {
            if (state() == EditingState)
                setFocus();  // closes the editor, committing it
            Submit();
        }
    }
    return QTableView::eventFilter(Watched, Event);
}

// ---- TAccessGridDelegate

TAccessGridDelegate::TAccessGridDelegate(TAccessGrid &Grid, int UserCodeColumn)
    : QStyledItemDelegate(&Grid), FGrid(Grid), FUserCodeColumn(UserCodeColumn)
{
}

QWidget *TAccessGridDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &Option,
                                           const QModelIndex &Index) const
{
    (void)Option;
    // The user code column edits through a list of UserCodeItems; every other column uses a
    // centred line edit of at most 20 characters.
    if (Index.column() == FUserCodeColumn) {
        auto *box = new QComboBox(Parent);
        box->setObjectName(QStringLiteral("Editor_UserCode"));
        box->addItems(UserCodeItems());
        box->setFrame(false);
        return box;
    }
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QStringLiteral("Editor_CardNo"));
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    edit->setMaxLength(20);
    return edit;
}

void TAccessGridDelegate::setEditorData(QWidget *Editor, const QModelIndex &Index) const
{
    const QString text = Index.data(Qt::EditRole).toString();
    if (auto *box = qobject_cast<QComboBox *>(Editor)) {
        const int at = box->findText(text);
        // Text not in the list selects the first entry.
        box->setCurrentIndex(at >= 0 ? at : 0);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(Editor))
        edit->setText(text);
}

void TAccessGridDelegate::setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const
{
    (void)Model;
    QVariant value;
    if (auto *box = qobject_cast<QComboBox *>(Editor))
        value = box->currentText();
    else if (auto *edit = qobject_cast<QLineEdit *>(Editor))
        value = edit->text();
    else
        return;
    // Typing nothing into the cell of a new row leaves it to be dropped.
    if (value.toString().isEmpty() && Index.data(Qt::EditRole).toString().isEmpty())
        return;
    // The model argument is not used: the grid's CommitCell stores the value and records a
    // refusal.
    FGrid.CommitCell(Index, value);
}

bool TAccessGridDelegate::eventFilter(QObject *Editor, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress && IsEnter(*static_cast<QKeyEvent *>(Event))) {
        auto *widget = qobject_cast<QWidget *>(Editor);
        auto *box = qobject_cast<QComboBox *>(Editor);
        // Enter while the list's popup is open is left to the combo box, which picks an entry.
        if (widget && !(box && box->view()->isVisible())) {
            emit commitData(widget);
            // EditNextItem makes Enter move on like Tab and lets closeEditor reopen a refused
            // cell.
            emit closeEditor(widget, QAbstractItemDelegate::EditNextItem);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(Editor, Event);
}
