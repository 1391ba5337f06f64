#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QString>
#include <QVariant>

#include "common/my_field.h"

// Told about every change a bound view must show. Rows are view rows: the
// posted records in table order, then the record being inserted.
class TDatasetObserver {
public:
    virtual ~TDatasetObserver() = default;
    virtual void RowsAboutToBeInserted(int First, int Last) = 0;
    virtual void RowsInserted() = 0;
    virtual void RowsAboutToBeRemoved(int First, int Last) = 0;
    virtual void RowsRemoved() = 0;
    // Field -1: the whole row.
    virtual void RowChanged(int Row, int Field) = 0;
    // Anything else (open, close, columns shown or hidden, updates resumed).
    virtual void AboutToReset() = 0;
    virtual void Reset() = 0;
    virtual void LabelsChanged() = 0;
    virtual void DataSetDestroyed() = 0;
};

// The in-memory table behind every grid and report: declared columns, records
// in the order they were posted, a cursor and the states inactive, browse,
// edit and insert.
//
// Moving the cursor (First, Last, Next, Prior, MoveTo, Locate) while a record
// is being edited or inserted first stores it when it was changed and drops
// it when it was not (CheckBrowseMode), so a refused store stops the move.
// Text searches compare whole values, with regard to case.
class TMySimpleADODataset {
public:
    using TDataSetNotifyEvent = std::function<void(TMySimpleADODataset &DataSet)>;

    explicit TMySimpleADODataset(const QString &Name = QString());
    ~TMySimpleADODataset();
    TMySimpleADODataset(const TMySimpleADODataset &) = delete;
    TMySimpleADODataset &operator=(const TMySimpleADODataset &) = delete;

    // Names the table in error messages.
    QString Name() const { return FName; }
    void SetName(const QString &Name) { FName = Name; }

    // Columns are declared while the table is inactive. Text columns have
    // size 20 when none is given; a blob of size 0 has no limit.
    TField &AddField(const QString &FieldName, TFieldType DataType, int Size = 0,
                     const QString &DisplayLabel = QString());
    TMyStringField &AddStringField(const QString &FieldName, int Size = 0,
                                   const QString &DisplayLabel = QString());
    int FieldCount() const { return int(FFields.size()); }
    TField &Fields(int Index) const { return *FFields.at(size_t(Index)); }
    // Names are matched without regard to case.
    TField *FindField(const QString &FieldName) const;
    TField &FieldByName(const QString &FieldName) const;

    // Opens an inactive table empty, in browse state, then AfterOpen.
    void CreateDataSet();
    // Inactive, every record discarded; the columns stay declared.
    void Close();
    bool Active() const { return FState != dsInactive; }
    TDataSetState State() const { return FState; }

    // Posted records only.
    int RecordCount() const { return int(FRecords.size()); }
    bool IsEmpty() const { return FRecords.empty(); }
    // Row of the current record from 0; in insert state the row the new
    // record is shown in (RecordCount); -1 without a record.
    int RecNo() const { return FCursor; }
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    // A value was assigned since Edit or since the new record got its defaults.
    bool Modified() const { return FModified; }

    void First();
    void Last();
    void Next();
    void Prior();
    void MoveTo(int Row);
    // Stores a changed record being edited or inserted, drops an unchanged one.
    void CheckBrowseMode();

    // BeforeInsert, a new record of nulls at the end, OnNewRecord, insert state.
    void Insert();
    // Edit state on the current record, then AfterEdit.
    void Edit();
    // BeforePost, required columns, store, browse state, AfterPost.
    void Post();
    void Cancel();
    // Removes the current record, then AfterDelete; drops a record being inserted.
    void Delete();
    // Puts the posted records in the order of Rows (each row once, as
    // numbered now); the cursor stays on its record.
    void Reorder(const QList<int> &Rows);

    // Moves to the first record whose column equals Value; false, and the
    // cursor unmoved, when there is none. An empty text finds a null column.
    bool Locate(const QString &FieldName, const QVariant &Value);
    // Whether posted records already hold Value in FieldName: the first one
    // that does decides; with a key field it counts only when its key differs
    // from KeyValue. Cursor, state and the record being edited stay as they are.
    bool UnderFindRecord(const QString &FieldName, const QString &Value,
                         const QString &KeyField, const QString &KeyValue) const;
    bool UnderFindRecord2(const QString &FieldName, const QString &Value,
                          const QString &KeyField, int KeyValue) const;

    // Views are not told about changes until the last EnableControls, which
    // tells them at once: rows only added at the end as one insertion (a
    // growing grid keeps its scroll position and filter), anything else as
    // one reset.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Posted records plus the record being inserted.
    int ViewRowCount() const { return RecordCount() + (FState == dsInsert ? 1 : 0); }
    // A view row's value without moving the cursor; the record being edited
    // or inserted gives its unposted values. Null outside the table.
    const QVariant &ViewValue(int Row, int FieldIndex) const;
    // The state in which the user would change this view row.
    TDataSetState ViewRowState(int Row) const;

    void AddObserver(TDatasetObserver *Observer);
    void RemoveObserver(TDatasetObserver *Observer);

    TDataSetNotifyEvent BeforeInsert;
    TDataSetNotifyEvent OnNewRecord;
    TDataSetNotifyEvent AfterEdit;
    TDataSetNotifyEvent BeforePost;
    TDataSetNotifyEvent AfterPost;
    TDataSetNotifyEvent AfterDelete;
    TDataSetNotifyEvent AfterOpen;

private:
    friend class TField;
    using TRecord = std::vector<QVariant>;

    const QVariant &CurrentValue(int FieldIndex) const;
    void SetCurrentValue(int FieldIndex, QVariant Value);
    void FieldLabelChanged();
    void FieldVisibilityChanged();

    void CheckActive() const;
    void CheckEditing() const;
    TField &DeclareField(std::unique_ptr<TField> Field);
    void DropInsert();
    bool Matches(const TField &Field, const QVariant &Target, const TRecord &Record) const;
    // The first posted record whose Field holds Value; -1 when there is none
    // or Field cannot hold Value.
    int FindPosted(const TField &Field, const QVariant &Value) const;
    [[noreturn]] void Fail(const QString &Message) const;

    // Row: the first view row the change touches; -1 for the whole table.
    template <typename F> void Notify(F &&Call, int Row = -1);
    void NotifyReset(const std::function<void()> &Change);

    QString FName;
    std::vector<std::unique_ptr<TField>> FFields;
    std::deque<TRecord> FRecords;
    TRecord FBuffer;
    TDataSetState FState = dsInactive;
    int FCursor = -1;
    int FInsertReturn = -1;
    bool FBof = true;
    bool FEof = true;
    bool FModified = false;
    int FDisableCount = 0;
    // While views are not told: the view rows they know of, and whether a
    // change reached into those rows.
    int FSuspendedRows = 0;
    bool FSuspendedReset = false;
    std::vector<TDatasetObserver *> FObservers;
};

// Suspends a table's view updates for a scope.
class TControlsDisabled {
public:
    explicit TControlsDisabled(TMySimpleADODataset &DataSet) : FDataSet(DataSet) { FDataSet.DisableControls(); }
    ~TControlsDisabled() { FDataSet.EnableControls(); }
    TControlsDisabled(const TControlsDisabled &) = delete;
    TControlsDisabled &operator=(const TControlsDisabled &) = delete;

private:
    TMySimpleADODataset &FDataSet;
};
