/*
 * Three proxy models that sit between the workspace tables and their grids. TDebugGridModel passes
 * the Debug rows through unchanged except for the online-state and voltage columns, whose text,
 * icon and alignment it builds from the dataset's stored value. TTraceFilterModel hides the trace
 * rows that the shared TTraceFilter rejects and asks again only when the filter text really
 * changes. TTraceNameModel inserts a computed name column right after the command code column and
 * shifts every later column by one, in both mapping directions.
 */
#include "gui/models/grid_models.h"

#include "common/dataset_model.h"
#include "gui/widgets/pictures.h"
#include "l10n/language_str.h"
#include "workspace/debug_page.h"
#include "workspace/table_fields.h"

// ---- TDebugGridModel

TDebugGridModel::TDebugGridModel(TDatasetTableModel &Source, QObject *Parent)
    : QIdentityProxyModel(Parent), FSource(Source)
{
    // FSource is kept as its own type because FieldOfColumn and DataSet are not part of
    // QAbstractItemModel.
    setSourceModel(&Source);
}

QVariant TDebugGridModel::data(const QModelIndex &Index, int Role) const
{
    // An invalid index, or a column with no field behind it, goes straight to the base class.
    const TField *field = Index.isValid() ? FSource.FieldOfColumn(Index.column()) : nullptr;
    if (!field)
        return QIdentityProxyModel::data(Index, Role);
    const bool state = field->FieldName() == DebugField::Online;
    const bool volts = field->FieldName() == DebugField::WorkVoltage || field->FieldName() == DebugField::StandbyVoltage;
    if (!state && !volts)
        return QIdentityProxyModel::data(Index, Role);
    // The raw value is read from the dataset itself, not from the source's display text; the
    // identity proxy keeps the row numbers the same, so Index.row() is the dataset row.
    const QVariant &stored = FSource.DataSet()->ViewValue(Index.row(), field->Index());
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // A null value gives an empty cell rather than the text for state 0 or a voltage of 0.
        if (stored.isNull())
            return QString();
        return state ? MonitorStateText(stored.toInt()) : MonitorVoltageText(stored.toDouble());
    case Qt::DecorationRole:
        // Only the online-state column gets an icon, and only when a value is stored.
        if (state && !stored.isNull())
            return MonitorStateIcon(stored.toInt());
        return QVariant();
    case Qt::TextAlignmentRole:
        // Voltages are aligned right; the state column keeps whatever alignment the source gives.
        if (volts)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QIdentityProxyModel::data(Index, Role);
    default:
        return QIdentityProxyModel::data(Index, Role);
    }
}

bool TDebugGridModel::VoltageColumn(int Column) const
{
    const TField *field = FSource.FieldOfColumn(Column);
    return field && (field->FieldName() == DebugField::WorkVoltage || field->FieldName() == DebugField::StandbyVoltage);
}

QVariant TDebugGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // A number's head stands over its digits.
    if (Orientation == Qt::Horizontal && Role == Qt::TextAlignmentRole && VoltageColumn(Section))
        return int(Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap);
    // Every other header, and every vertical one, comes from the source unchanged.
    return QIdentityProxyModel::headerData(Section, Orientation, Role);
}

// ---- TTraceFilterModel

TTraceFilterModel::TTraceFilterModel(TDatasetTableModel &Source, TTraceFilter &Filter, QObject *Parent)
    : QSortFilterProxyModel(Parent), FSource(Source), FFilter(Filter)
{
    setSourceModel(&Source);
}

void TTraceFilterModel::SetFilterText(const QString &Text)
{
    // The Text() of a filter built from the new input is compared with the current one, so input
    // that gives the same filter text neither touches FFilter nor filters the rows again.
    if (TTraceFilter(Text).Text() == FFilter.Text())
        return;
    FFilter.SetText(Text);
    // invalidateFilter makes the proxy call filterAcceptsRow again for each source row.
    invalidateFilter();
}

bool TTraceFilterModel::filterAcceptsRow(int SourceRow, const QModelIndex &) const
{
    const TMySimpleADODataset *table = FSource.DataSet();
    // With no dataset, every row is hidden.
    return table && FFilter.Matches(*table, SourceRow);
}

// ---- TTraceNameModel

TTraceNameModel::TTraceNameModel(QAbstractItemModel &Source, int CodeColumn, QObject *Parent)
    : QIdentityProxyModel(Parent), FCodeColumn(CodeColumn)
{
    setSourceModel(&Source);
    // The base passes the source's section numbers on as they are.
    connect(&Source, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation Orientation) {
        // The whole range 0..columnCount()-1 is reported: with the code column at 2, source
        // section 3 is proxy section 4, and the name header at 3 is computed here.
        if (Orientation == Qt::Horizontal && columnCount() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    });
}

int TTraceNameModel::columnCount(const QModelIndex &Parent) const
{
    if (Parent.isValid() || !sourceModel())
        return 0;
    const int source = sourceModel()->columnCount();
    // With 5 source columns and the code at 2 there are 6 columns, the name being column 3; when
    // the source has no column at FCodeColumn, for example no columns yet, no name column is
    // added.
    return source > FCodeColumn ? source + 1 : source;
}

QModelIndex TTraceNameModel::index(int Row, int Column, const QModelIndex &Parent) const
{
    if (!hasIndex(Row, Column, Parent))
        return QModelIndex();
    // The name column has no source cell, so its index is made here; mapToSource sends it to the
    // code cell in the same row.
    if (Column == NameColumn())
        return createIndex(Row, Column);
    // Columns past the name column move back by one before going to the source: with the code at
    // 2, proxy column 4 is source column 3.
    return mapFromSource(sourceModel()->index(Row, Column > FCodeColumn ? Column - 1 : Column));
}

QModelIndex TTraceNameModel::sibling(int Row, int Column, const QModelIndex &) const
{
    // The request goes through index, so a sibling in the name column is built the same way as any
    // other name cell.
    return index(Row, Column);
}

QModelIndex TTraceNameModel::mapToSource(const QModelIndex &Proxy) const
{
    // Only indexes made by this model are mapped; anything else maps to an invalid index.
    if (!Proxy.isValid() || !sourceModel() || Proxy.model() != this)
        return QModelIndex();
    // The name column stands for the code it explains.
    const int column = Proxy.column() > FCodeColumn ? Proxy.column() - 1 : Proxy.column();
    return sourceModel()->index(Proxy.row(), column);
}

QModelIndex TTraceNameModel::mapFromSource(const QModelIndex &Source) const
{
    if (!Source.isValid())
        return QModelIndex();
    // Columns up to the code column keep their number, and later ones move up by one: with the
    // code at 2, source 2 stays 2 and source 3 becomes 4.
    return createIndex(Source.row(), Source.column() > FCodeColumn ? Source.column() + 1 : Source.column());
}

QVariant TTraceNameModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.column() != NameColumn())
        return QIdentityProxyModel::data(Index, Role);
    // Outside the display and accessible text roles the name cell returns nothing, so it has no
    // icon, colour or alignment of its own.
    if (Role != Qt::DisplayRole && Role != Qt::AccessibleTextRole)
        return QVariant();
    // The source's code cell in the same row is read as text, and TransCodeName turns it into the
    // name.
    return TransCodeName(sourceModel()->index(Index.row(), FCodeColumn).data().toString());
}

QVariant TTraceNameModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || !sourceModel())
        return QIdentityProxyModel::headerData(Section, Orientation, Role);
    if (Section == NameColumn())
        return Role == Qt::DisplayRole ? QVariant(Txt::Field_Query_TraceTransName) : QVariant();
    // Other headers are looked up at their source section, one lower past the name column.
    return sourceModel()->headerData(Section > FCodeColumn ? Section - 1 : Section, Orientation, Role);
}

Qt::ItemFlags TTraceNameModel::flags(const QModelIndex &Index) const
{
    // The name cell can be selected but, with no ItemIsEditable flag, never edited.
    if (Index.isValid() && Index.column() == NameColumn())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return QIdentityProxyModel::flags(Index);
}
