#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

#include "common/my_simple_dataset.h"
#include "common/prompts.h"

// Shows a TMySimpleADODataset in a QTableView and lets the user edit it
// through the table's own operations, so its hooks and checks apply.
//
// Rows are the posted records, then the record being inserted. Columns are
// the visible fields, in table order or in the order SetColumnFields gives.
// Boolean columns are tick boxes that store at once. A refused edit stays
// open in the table and setData returns false: a hook has told the user
// itself; a refusal of the table is shown with Prompts' ShowError.
class TDatasetTableModel : public QAbstractTableModel, private TDatasetObserver {
    Q_OBJECT
public:
    TDatasetTableModel(TMySimpleADODataset &DataSet, TPrompts &Prompts, QObject *Parent = nullptr);
    ~TDatasetTableModel() override;

    // The fields shown, in this order (hidden fields are still left out);
    // empty: every field in table order.
    void SetColumnFields(const QStringList &FieldNames);
    // A read-only model offers no editing at all.
    void SetReadOnly(bool ReadOnly);
    bool ReadOnly() const { return FReadOnly; }

    TMySimpleADODataset *DataSet() const { return FDataSet; }
    TField *FieldOfColumn(int Column) const;
    int ColumnOfField(const QString &FieldName) const;
    // The message of the last refusal by the table; empty after a success.
    QString LastError() const { return FLastError; }

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    // Go to the row, Edit, assign the field, Post.
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;

public slots:
    // Stores a changed record left in editing and drops an unchanged one;
    // the view calls it when the current row changes.
    bool submit() override;
    // Drops a record left in editing (Escape in the editor).
    void revert() override;

private:
    void RowsAboutToBeInserted(int First, int Last) override;
    void RowsInserted() override;
    void RowsAboutToBeRemoved(int First, int Last) override;
    void RowsRemoved() override;
    void RowChanged(int Row, int Field) override;
    void AboutToReset() override;
    void Reset() override;
    void LabelsChanged() override;
    void DataSetDestroyed() override;

    void RebuildColumns();
    template <typename F> bool Guarded(F &&Operation);

    TMySimpleADODataset *FDataSet;
    TPrompts &FPrompts;
    QStringList FColumnFields;
    std::vector<int> FColumns;  // field index per view column
    int FRowCount = 0;
    int FPendingRows = 0;
    bool FReadOnly = false;
    QString FLastError;
};
