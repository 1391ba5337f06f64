/*
 * Implements the in-memory table: declared fields in FFields, posted records in FRecords, and
 * FBuffer holding the unposted values of the record being edited or inserted. A field's index is
 * both its place in FFields and its column in every record. Cursor moves go through
 * CheckBrowseMode, which first posts or drops an open edit. Every change a bound view must show
 * passes through Notify; while controls are disabled it only notes whether the change reached rows
 * the views already know, so EnableControls can send one insertion at the end or one reset.
 * Failures are raised as EDatasetError through Fail.
 */
#include "common/my_simple_dataset.h"

#include <algorithm>

namespace {
// Returned by reference for any value outside the table, so it must outlive every caller; a local
// null would leave a dangling reference.
const QVariant g_null;
}

TMySimpleADODataset::TMySimpleADODataset(const QString &Name)
    : FName(Name.isEmpty() ? QStringLiteral("table") : Name)
{
}

TMySimpleADODataset::~TMySimpleADODataset()
{
    // Copy, then clear, so an observer that calls RemoveObserver from DataSetDestroyed cannot
    // change the list being walked.
    const auto observers = FObservers;
    FObservers.clear();
    for (TDatasetObserver *o : observers)
        o->DataSetDestroyed();
}

void TMySimpleADODataset::Fail(const QString &Message) const
{
    throw EDatasetError(Message);
}

template <typename F>
void TMySimpleADODataset::Notify(F &&Call, int Row)
{
    // Nothing is sent while disabled. A change at a row below FSuspendedRows touches rows the
    // views already show, so only a reset can bring them up to date; the default Row of -1 always
    // forces one. Example: with 5 rows known, an insertion at row 5 keeps the pending insertion,
    // while a RowChanged at row 2 forces a reset.
    if (FDisableCount > 0) {
        if (Row < FSuspendedRows)
            FSuspendedReset = true;
        return;
    }
    if (FObservers.empty())
        return;
    // Iterates a copy so a callback may add or remove observers.
    const auto observers = FObservers;
    for (TDatasetObserver *o : observers)
        Call(*o);
}

void TMySimpleADODataset::NotifyReset(const std::function<void()> &Change)
{
    // The change runs between the two calls, so views drop cached rows before the data they point
    // to changes.
    Notify([](TDatasetObserver &o) { o.AboutToReset(); });
    Change();
    Notify([](TDatasetObserver &o) { o.Reset(); });
}

void TMySimpleADODataset::AddObserver(TDatasetObserver *Observer)
{
    if (Observer && std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end()) {
        FObservers.push_back(Observer);
        // It counted the rows added so far already.
        FSuspendedReset = true;
    }
}

void TMySimpleADODataset::RemoveObserver(TDatasetObserver *Observer)
{
    FObservers.erase(std::remove(FObservers.begin(), FObservers.end(), Observer), FObservers.end());
}

TField &TMySimpleADODataset::DeclareField(std::unique_ptr<TField> Field)
{
    if (Active())
        Fail(QStringLiteral("Columns of %1 cannot be declared while it is open").arg(FName));
    if (Field->FieldName().isEmpty())
        Fail(QStringLiteral("A column of %1 has no name").arg(FName));
    if (FindField(Field->FieldName()))
        Fail(QStringLiteral("Field [%1] is declared twice in %2").arg(Field->FieldName(), FName));
    TField *raw = Field.get();
    // The field moves into FFields inside the lambda, which is why its address was taken first;
    // views are reset to pick up the new column count.
    NotifyReset([&] { FFields.push_back(std::move(Field)); });
    return *raw;
}

TField &TMySimpleADODataset::AddField(const QString &FieldName, TFieldType DataType, int Size,
                                      const QString &DisplayLabel)
{
    // Example: ftString with size 0 becomes 20, ftInteger with size 50 becomes 0, and ftBlob with
    // -3 is clamped to 0 below, meaning no limit.
    if (DataType == ftString && Size <= 0)
        Size = 20;
    if (DataType != ftString && DataType != ftBlob)
        Size = 0;
    // FieldCount() before the push is the new field's position, which every record uses as its
    // column index.
    TField &f = DeclareField(std::make_unique<TField>(*this, FieldCount(), FieldName, DataType, std::max(Size, 0)));
    f.SetDisplayLabel(DisplayLabel);
    return f;
}

TMyStringField &TMySimpleADODataset::AddStringField(const QString &FieldName, int Size, const QString &DisplayLabel)
{
    auto field = std::make_unique<TMyStringField>(*this, FieldCount(), FieldName, Size <= 0 ? 20 : Size);
    TMyStringField &f = *field;
    DeclareField(std::move(field));
    f.SetDisplayLabel(DisplayLabel);
    return f;
}

TField *TMySimpleADODataset::FindField(const QString &FieldName) const
{
    for (const auto &f : FFields) {
        // Case-insensitive, so DeclareField treats "Name" and "NAME" as the same column.
        if (f->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

TField &TMySimpleADODataset::FieldByName(const QString &FieldName) const
{
    TField *f = FindField(FieldName);
    if (!f)
        Fail(QStringLiteral("Field [%1] not found in %2").arg(FieldName, FName));
    return *f;
}

void TMySimpleADODataset::CheckActive() const
{
    if (!Active())
        Fail(QStringLiteral("Cannot perform this operation on %1 while it is closed").arg(FName));
}

void TMySimpleADODataset::CheckEditing() const
{
    if (FState != dsEdit && FState != dsInsert)
        Fail(QStringLiteral("%1 is not in edit or insert state").arg(FName));
}

void TMySimpleADODataset::CreateDataSet()
{
    if (Active())
        Fail(QStringLiteral("Cannot create %1: it is already open").arg(FName));
    if (FFields.empty())
        Fail(QStringLiteral("Cannot create %1: it has no columns").arg(FName));
    NotifyReset([&] {
        FRecords.clear();
        FBuffer.clear();
        FState = dsBrowse;
        FCursor = -1;
        FBof = FEof = true;
        FModified = false;
    });
    if (AfterOpen)
        AfterOpen(*this);
}

void TMySimpleADODataset::Close()
{
    if (!Active())
        return;
    NotifyReset([&] {
        FRecords.clear();
        FBuffer.clear();
        FState = dsInactive;
        FCursor = -1;
        FBof = FEof = true;
        FModified = false;
    });
}

const QVariant &TMySimpleADODataset::CurrentValue(int FieldIndex) const
{
    // Edit and insert read the buffer. Browse reads the cursor's record. Anything else, such as an
    // empty table with the cursor at -1, gives the shared null.
    if (FState == dsEdit || FState == dsInsert)
        return FBuffer[size_t(FieldIndex)];
    if (FState == dsBrowse && FCursor >= 0 && FCursor < RecordCount())
        return FRecords[size_t(FCursor)][size_t(FieldIndex)];
    return g_null;
}

void TMySimpleADODataset::SetCurrentValue(int FieldIndex, QVariant Value)
{
    // Only the buffer changes; the stored record is replaced on Post. The caller must therefore be
    // in edit or insert state. In insert state the cursor, and so the reported row, is
    // RecordCount.
    FBuffer[size_t(FieldIndex)] = std::move(Value);
    FModified = true;
    const int row = FCursor;
    Notify([&](TDatasetObserver &o) { o.RowChanged(row, FieldIndex); }, row);
}

void TMySimpleADODataset::FieldLabelChanged()
{
    Notify([](TDatasetObserver &o) { o.LabelsChanged(); });
}

void TMySimpleADODataset::FieldVisibilityChanged()
{
    // Nothing changes in the data; the reset makes views lay out their columns again.
    NotifyReset([] {});
}

const QVariant &TMySimpleADODataset::ViewValue(int Row, int FieldIndex) const
{
    if (FieldIndex < 0 || FieldIndex >= FieldCount() || Row < 0 || Row >= ViewRowCount())
        return g_null;
    // Needed for the insert row, whose index equals RecordCount and lies past the end of FRecords.
    if ((FState == dsEdit || FState == dsInsert) && Row == FCursor)
        return FBuffer[size_t(FieldIndex)];
    return FRecords[size_t(Row)][size_t(FieldIndex)];
}

TDataSetState TMySimpleADODataset::ViewRowState(int Row) const
{
    if (!Active())
        return dsInactive;
    // Posted rows report dsEdit even in browse state, since the user would edit them; only the row
    // being inserted reports dsInsert.
    return FState == dsInsert && Row == FCursor ? dsInsert : dsEdit;
}

void TMySimpleADODataset::CheckBrowseMode()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        // A refused Post throws here and stops the caller's move; an unchanged new record is
        // dropped instead of stored.
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TMySimpleADODataset::First()
{
    CheckBrowseMode();
    // On an empty table the cursor becomes -1 with Bof and Eof both true.
    FCursor = IsEmpty() ? -1 : 0;
    FBof = true;
    FEof = IsEmpty();
}

void TMySimpleADODataset::Last()
{
    CheckBrowseMode();
    // On an empty table this gives -1, and Bof turns true.
    FCursor = RecordCount() - 1;
    FEof = true;
    FBof = IsEmpty();
}

void TMySimpleADODataset::Next()
{
    CheckBrowseMode();
    if (FCursor + 1 < RecordCount()) {
        ++FCursor;
        FBof = FEof = false;
    } else {
        // At the last record the cursor stays put and only Eof is set.
        FEof = true;
    }
}

void TMySimpleADODataset::Prior()
{
    CheckBrowseMode();
    if (FCursor > 0) {
        --FCursor;
        FBof = FEof = false;
    } else {
        FBof = true;
    }
}

void TMySimpleADODataset::MoveTo(int Row)
{
    CheckBrowseMode();
    if (Row < 0 || Row >= RecordCount())
        Fail(QStringLiteral("Row %1 is outside %2 (%3 records)").arg(Row).arg(FName).arg(RecordCount()));
    FCursor = Row;
    FBof = FEof = false;
}

void TMySimpleADODataset::Insert()
{
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    const int row = RecordCount();
    Notify([&](TDatasetObserver &o) { o.RowsAboutToBeInserted(row, row); }, row);
    // Remembered so that dropping the new record returns the cursor to where it was.
    FInsertReturn = FCursor;
    FBuffer.assign(FFields.size(), QVariant());
    FState = dsInsert;
    FCursor = row;
    FBof = FEof = false;
    Notify([](TDatasetObserver &o) { o.RowsInserted(); }, row);
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        // A failing OnNewRecord removes the half-made row from the views and the table before the
        // exception goes on.
        DropInsert();
        throw;
    }
    // Reset after OnNewRecord so its defaults don't count as changes; a new record holding only
    // defaults is dropped by CheckBrowseMode.
    FModified = false;
}

void TMySimpleADODataset::DropInsert()
{
    const int row = FCursor;
    Notify([&](TDatasetObserver &o) { o.RowsAboutToBeRemoved(row, row); }, row);
    FBuffer.clear();
    FState = dsBrowse;
    FCursor = FInsertReturn;
    FBof = FEof = IsEmpty();
    FModified = false;
    Notify([](TDatasetObserver &o) { o.RowsRemoved(); }, row);
}

void TMySimpleADODataset::Edit()
{
    CheckActive();
    // Calling Edit again keeps the buffer and FModified as they are.
    if (FState == dsEdit || FState == dsInsert)
        return;
    if (FCursor < 0 || FCursor >= RecordCount())
        Fail(QStringLiteral("%1 has no record to edit").arg(FName));
    // A copy, so Cancel just discards it and the stored record stays untouched.
    FBuffer = FRecords[size_t(FCursor)];
    FState = dsEdit;
    FModified = false;
    if (AfterEdit)
        AfterEdit(*this);
}

void TMySimpleADODataset::Post()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    if (BeforePost)
        BeforePost(*this);
    // The hook may have ended the edit itself.
    if (FState != dsEdit && FState != dsInsert)
        return;
    for (const auto &f : FFields) {
        // Checked before anything is stored; a throw leaves the state and buffer intact so the
        // user can fill in the column.
        if (f->Required && FBuffer[size_t(f->Index())].isNull())
            Fail(QStringLiteral("Field [%1] must have a value").arg(f->DisplayLabel()));
    }
    // The cursor already equals RecordCount in insert state, so after the append it points at the
    // new record.
    if (FState == dsInsert)
        FRecords.push_back(std::move(FBuffer));
    else
        FRecords[size_t(FCursor)] = std::move(FBuffer);
    FBuffer.clear();
    FState = dsBrowse;
    FModified = false;
    FBof = FEof = false;
    const int row = FCursor;
    Notify([&](TDatasetObserver &o) { o.RowChanged(row, -1); }, row);
    if (AfterPost)
        AfterPost(*this);
}

void TMySimpleADODataset::Cancel()
{
    // Cancel in browse or inactive state does nothing.
    if (FState == dsInsert) {
        DropInsert();
    } else if (FState == dsEdit) {
        FBuffer.clear();
        FState = dsBrowse;
        FModified = false;
        const int row = FCursor;
        // Views repaint the row with its stored values.
        Notify([&](TDatasetObserver &o) { o.RowChanged(row, -1); }, row);
    }
}

void TMySimpleADODataset::Delete()
{
    CheckActive();
    if (FState == dsInsert) {
        // Deleting a record being inserted only drops it.
        Cancel();
        return;
    }
    if (FCursor < 0 || FCursor >= RecordCount())
        Fail(QStringLiteral("Cannot delete from %1: it has no current record").arg(FName));
    const int row = FCursor;
    Notify([&](TDatasetObserver &o) { o.RowsAboutToBeRemoved(row, row); }, row);
    FRecords.erase(FRecords.begin() + row);
    FBuffer.clear();
    FState = dsBrowse;
    FModified = false;
    // The cursor stays on the same index, which now holds the next record. Example: with 3
    // records, deleting row 2 gives min(2, 1) = 1, the new last record; an empty table gives -1.
    FCursor = std::min(row, RecordCount() - 1);
    FBof = FEof = IsEmpty();
    Notify([](TDatasetObserver &o) { o.RowsRemoved(); }, row);
    if (AfterDelete)
        AfterDelete(*this);
}

bool TMySimpleADODataset::Matches(const TField &Field, const QVariant &Target, const TRecord &Record) const
{
    const QVariant &stored = Record[size_t(Field.Index())];
    // Null equals only null. Sought turns an empty text into null, so searching for "" finds null
    // columns.
    if (Target.isNull() || stored.isNull())
        return Target.isNull() && stored.isNull();
    return stored == Target;
}

int TMySimpleADODataset::FindPosted(const TField &Field, const QVariant &Value) const
{
    QVariant target;
    try {
        target = Field.Sought(Value);
    } catch (const EDatasetError &) {
        // Example: "abc" sought in an integer column finds nothing instead of throwing.
        return -1;  // a value the column cannot hold is in no record
    }
    for (int i = 0; i < RecordCount(); ++i) {
        if (Matches(Field, target, FRecords[size_t(i)]))
            return i;
    }
    return -1;
}

bool TMySimpleADODataset::Locate(const QString &FieldName, const QVariant &Value)
{
    const TField &field = FieldByName(FieldName);
    // The field is looked up before CheckBrowseMode, so an unknown name fails without posting or
    // dropping the open edit.
    CheckBrowseMode();
    const int row = FindPosted(field, Value);
    if (row < 0)
        return false;
    FCursor = row;
    FBof = FEof = false;
    return true;
}

bool TMySimpleADODataset::UnderFindRecord(const QString &FieldName, const QString &Value,
                                          const QString &KeyField, const QString &KeyValue) const
{
    const TField &field = FieldByName(FieldName);
    // Without CheckBrowseMode the record being edited is judged by its stored values, not its
    // unposted ones.
    const int row = FindPosted(field, Value);
    if (row < 0)
        return false;
    if (KeyField.isEmpty())
        return true;
    const TField &key = FieldByName(KeyField);
    // The key is compared as text, so a match on the record with the caller's own key does not
    // count.
    return key.TextOf(FRecords[size_t(row)][size_t(key.Index())]) != KeyValue;
}

bool TMySimpleADODataset::UnderFindRecord2(const QString &FieldName, const QString &Value,
                                           const QString &KeyField, int KeyValue) const
{
    if (KeyField.isEmpty())
        return UnderFindRecord(FieldName, Value, KeyField, QString());
    const TField &field = FieldByName(FieldName);
    const TField &key = FieldByName(KeyField);
    const int row = FindPosted(field, Value);
    if (row < 0)
        return false;
    // Null reads as 0, like every number.
    const QVariant &stored = FRecords[size_t(row)][size_t(key.Index())];
    bool ok = true;
    // Example: KeyValue 5 against a stored " 5" trims to 5 and gives false. A key text that is not
    // a number leaves ok false, so the match counts.
    const int storedKey = stored.isNull() ? 0 : key.TextOf(stored).trimmed().toInt(&ok);
    return !(ok && storedKey == KeyValue);
}

void TMySimpleADODataset::DisableControls()
{
    // Only the outermost call records the baseline row count.
    if (FDisableCount++ == 0) {
        FSuspendedRows = ViewRowCount();
        FSuspendedReset = false;
    }
}

void TMySimpleADODataset::EnableControls()
{
    // An EnableControls without a matching DisableControls is ignored.
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    const int first = FSuspendedRows;
    // Example: 10 rows known and 15 now, with no reset, sends one insertion of rows 10 to 14.
    const int last = ViewRowCount() - 1;
    if (FSuspendedReset) {
        NotifyReset([] {});
    } else if (last >= first) {
        // The rows exist already; views ask for them only after RowsInserted.
        Notify([&](TDatasetObserver &o) { o.RowsAboutToBeInserted(first, last); });
        Notify([](TDatasetObserver &o) { o.RowsInserted(); });
    }
}

void TMySimpleADODataset::Reorder(const QList<int> &Rows)
{
    CheckActive();
    // Any open edit is posted or dropped before validation, so Rows must number the records as
    // they stand afterwards.
    CheckBrowseMode();
    std::vector<bool> seen(FRecords.size(), false);
    // The permutation is fully checked before anything moves, so a refused Rows leaves the order
    // untouched.
    if (Rows.size() != qsizetype(FRecords.size()))
        Fail(QStringLiteral("Reorder needs every record once"));
    for (const int row : Rows) {
        if (row < 0 || row >= int(FRecords.size()) || seen[size_t(row)])
            Fail(QStringLiteral("Reorder needs every record once"));
        seen[size_t(row)] = true;
    }
    NotifyReset([&] {
        std::deque<TRecord> records;
        for (const int row : Rows)
            records.push_back(std::move(FRecords[size_t(row)]));
        FRecords.swap(records);
        if (FCursor >= 0)
            FCursor = int(Rows.indexOf(FCursor));
    });
}
