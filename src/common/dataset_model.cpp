/*
 * Adapts a TMySimpleADODataset to Qt's table model. The model is the dataset's observer. It
 * mirrors the dataset's view rows in FRowCount and its shown fields in FColumns, a map from view
 * column to field index. The dataset's paired about-to and done callbacks drive Qt's begin and end
 * calls, so FRowCount changes only between them. Edits from a view go through setData, which moves
 * to the row, edits, assigns and posts inside Guarded. A thrown refusal there becomes a false
 * return and, unless it is silent, an error prompt.
 */
#include "common/dataset_model.h"

#include <algorithm>

#include "common/errors.h"
#include "common/prompts.h"

TDatasetTableModel::TDatasetTableModel(TMySimpleADODataset &DataSet, TPrompts &Prompts, QObject *Parent)
    : QAbstractTableModel(Parent), FDataSet(&DataSet), FPrompts(Prompts)
{
    // The destructor removes this observer again, unless DataSetDestroyed has already cleared
    // FDataSet.
    FDataSet->AddObserver(this);
    RebuildColumns();
    FRowCount = FDataSet->ViewRowCount();
}

TDatasetTableModel::~TDatasetTableModel()
{
    if (FDataSet)
        FDataSet->RemoveObserver(this);
}

void TDatasetTableModel::RebuildColumns()
{
    FColumns.clear();
    if (!FDataSet)
        return;
    // With no list given, every visible field is shown in table order.
    if (FColumnFields.isEmpty()) {
        for (int i = 0; i < FDataSet->FieldCount(); ++i) {
            if (FDataSet->Fields(i).Visible())
                FColumns.push_back(i);
        }
        return;
    }
    for (const QString &name : std::as_const(FColumnFields)) {
        const TField *f = FDataSet->FindField(name);
        // Unknown or hidden names are skipped, and a repeated name gives one column. For example,
        // the list {B, A, B} over visible fields A (index 0) and B (index 1) gives FColumns [1,
        // 0].
        if (f && f->Visible() && std::find(FColumns.begin(), FColumns.end(), f->Index()) == FColumns.end())
            FColumns.push_back(f->Index());
    }
}

void TDatasetTableModel::SetColumnFields(const QStringList &FieldNames)
{
    beginResetModel();
    FColumnFields = FieldNames;
    RebuildColumns();
    endResetModel();
}

void TDatasetTableModel::SetReadOnly(bool ReadOnly)
{
    if (ReadOnly == FReadOnly)
        return;
    FReadOnly = ReadOnly;
    // Editability is reported through flags, so the whole grid is announced as changed for views
    // to query it again.
    if (FRowCount > 0 && !FColumns.empty())
        emit dataChanged(index(0, 0), index(FRowCount - 1, int(FColumns.size()) - 1));
}

TField *TDatasetTableModel::FieldOfColumn(int Column) const
{
    if (!FDataSet || Column < 0 || Column >= int(FColumns.size()))
        return nullptr;
    // Both a cleared dataset and an out-of-range column give null, which every caller treats as
    // "no field".
    return &FDataSet->Fields(FColumns[size_t(Column)]);
}

int TDatasetTableModel::ColumnOfField(const QString &FieldName) const
{
    const TField *f = FDataSet ? FDataSet->FindField(FieldName) : nullptr;
    if (!f)
        return -1;
    const auto it = std::find(FColumns.begin(), FColumns.end(), f->Index());
    return it == FColumns.end() ? -1 : int(it - FColumns.begin());
}

int TDatasetTableModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : FRowCount;
}

int TDatasetTableModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TDatasetTableModel::data(const QModelIndex &Index, int Role) const
{
    const TField *f = Index.isValid() ? FieldOfColumn(Index.column()) : nullptr;
    // While updates are suspended the view may ask for rows that are gone.
    if (!f || Index.row() >= FDataSet->ViewRowCount())
        return QVariant();
    const QVariant &stored = FDataSet->ViewValue(Index.row(), f->Index());
    // Boolean fields show no text, only a check state, and give a bool for editing. String fields
    // edit as their plain stored text, not the display text with lookups or masking.
    const bool tick = f->DataType() == ftBoolean;
    switch (Role) {
    case Qt::DisplayRole:
        return tick ? QVariant() : QVariant(f->DisplayTextOf(stored));
    case Qt::EditRole:
        if (tick)
            return QVariant(stored.toBool());
        return f->DataType() == ftString ? QVariant(f->TextOf(stored)) : stored;
    case Qt::CheckStateRole:
        if (tick)
            return int(stored.toBool() ? Qt::Checked : Qt::Unchecked);
        return QVariant();
    case Qt::TextAlignmentRole:
        return int(f->Alignment);
    default:
        return QVariant();
    }
}

QVariant TDatasetTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal) {
        const TField *f = FieldOfColumn(Section);
        if (!f)
            return QVariant();
        if (Role == Qt::DisplayRole)
            return f->DisplayLabel();
        return QVariant();
    }
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags TDatasetTableModel::flags(const QModelIndex &Index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(Index);
    const TField *f = Index.isValid() ? FieldOfColumn(Index.column()) : nullptr;
    if (!f)
        return result;
    result |= Qt::ItemNeverHasChildren;
    // The row is checked against the dataset rather than FRowCount, for the same reason as in
    // data.
    if (FReadOnly || !FDataSet->Active() || Index.row() >= FDataSet->ViewRowCount())
        return result;
    // The field decides from the row's state. For example, a TMyStringField with EditReadOnly is
    // editable only in a row being inserted.
    if (!f->CanModifyIn(FDataSet->ViewRowState(Index.row())))
        return result;
    // Boolean cells become tick boxes changed through CheckStateRole; other cells open an editor.
    return result | (f->DataType() == ftBoolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

template <typename F>
bool TDatasetTableModel::Guarded(F &&Operation)
{
    // LastError is cleared first, so it is empty after a success or a silent abort.
    FLastError.clear();
    try {
        Operation();
        return true;
    } catch (const ESilentAbort &) {
        return false;
    } catch (const EDatasetError &e) {
        FLastError = e.Message();
    } catch (const std::exception &e) {
        FLastError = QString::fromUtf8(e.what());
    }
    FPrompts.ShowError(FLastError);
    return false;
}

bool TDatasetTableModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    const TField *f = Index.isValid() ? FieldOfColumn(Index.column()) : nullptr;
    if (!f || !checkIndex(Index, CheckIndexOption::IndexIsValid))
        return false;
    const bool tick = f->DataType() == ftBoolean;
    if (Role != Qt::EditRole && !(tick && Role == Qt::CheckStateRole))
        return false;
    // flags repeats every editability check, including read-only mode, the dataset being active
    // and the row's state.
    if (!(flags(Index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    // A tick arrives as Qt::Checked or Qt::Unchecked, and the field is given a bool.
    const QVariant value = Role == Qt::CheckStateRole ? QVariant(Value.toInt() == Qt::Checked) : Value;
    const int row = Index.row();
    const int field = f->Index();
    return Guarded([&] {
        TMySimpleADODataset &ds = *FDataSet;
        const bool editing = ds.State() == dsEdit || ds.State() == dsInsert;
        // The dataset moves only if it is not already editing this very row.
        if (!editing || ds.RecNo() != row)
            ds.MoveTo(row);  // stores or drops a record left in editing elsewhere
        ds.Edit();
        ds.Fields(field).SetValue(value);
        ds.Post();
    });
}

bool TDatasetTableModel::submit()
{
    // With no record in editing there is nothing to store, and that counts as success.
    if (!FDataSet || (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert))
        return true;
    return Guarded([&] { FDataSet->CheckBrowseMode(); });
}

void TDatasetTableModel::revert()
{
    if (FDataSet)
        Guarded([&] { FDataSet->Cancel(); });
}

void TDatasetTableModel::RowsAboutToBeInserted(int First, int Last)
{
    // Qt is told before the dataset changes, but the count grows only in RowsInserted, so rowCount
    // matches each step. For example, rows 3..5 give FPendingRows 3.
    beginInsertRows(QModelIndex(), First, Last);
    FPendingRows = Last - First + 1;
}

void TDatasetTableModel::RowsInserted()
{
    FRowCount += FPendingRows;
    endInsertRows();
}

void TDatasetTableModel::RowsAboutToBeRemoved(int First, int Last)
{
    beginRemoveRows(QModelIndex(), First, Last);
    FPendingRows = Last - First + 1;
}

void TDatasetTableModel::RowsRemoved()
{
    // The count shrinks only after the dataset has removed the rows, pairing with the begin call
    // above.
    FRowCount -= FPendingRows;
    endRemoveRows();
}

void TDatasetTableModel::RowChanged(int Row, int Field)
{
    // Rows at or beyond FRowCount have not been announced to the view yet and are ignored.
    if (Row < 0 || Row >= FRowCount || FColumns.empty())
        return;
    // A negative Field marks every column of the row as changed.
    if (Field < 0) {
        emit dataChanged(index(Row, 0), index(Row, int(FColumns.size()) - 1));
        return;
    }
    // A field without a column (hidden or not listed) sends nothing.
    const auto it = std::find(FColumns.begin(), FColumns.end(), Field);
    if (it != FColumns.end()) {
        const QModelIndex cell = index(Row, int(it - FColumns.begin()));
        emit dataChanged(cell, cell);
    }
}

void TDatasetTableModel::AboutToReset()
{
    beginResetModel();
}

void TDatasetTableModel::Reset()
{
    // Columns are rebuilt as well, because a reset can bring different fields or visibility.
    RebuildColumns();
    FRowCount = FDataSet->ViewRowCount();
    endResetModel();
}

void TDatasetTableModel::LabelsChanged()
{
    if (!FColumns.empty())
        emit headerDataChanged(Qt::Horizontal, 0, int(FColumns.size()) - 1);
}

void TDatasetTableModel::DataSetDestroyed()
{
    beginResetModel();
    // Clearing the pointer stops every later call from reaching the dataset and leaves an empty
    // table.
    FDataSet = nullptr;
    FColumns.clear();
    FRowCount = 0;
    endResetModel();
}
