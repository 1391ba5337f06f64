#pragma once

#include <QIdentityProxyModel>
#include <QSortFilterProxyModel>

#include "workspace/trace_page.h"

class TDatasetTableModel;

// The Debug grid over Query_Debug's model: the online state as its text
// with its mark, voltages as the exports write them, right-aligned.
class TDebugGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    TDebugGridModel(TDatasetTableModel &Source, QObject *Parent = nullptr);

    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    bool VoltageColumn(int Column) const;

    TDatasetTableModel &FSource;
};

// The rows of Query_Trace's model that Filter lets through. Filter is the
// trace page's, so that Print and Export take the rows the grid shows.
class TTraceFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    TTraceFilterModel(TDatasetTableModel &Source, TTraceFilter &Filter, QObject *Parent = nullptr);

    void SetFilterText(const QString &Text);

protected:
    bool filterAcceptsRow(int SourceRow, const QModelIndex &SourceParent) const override;

private:
    TDatasetTableModel &FSource;
    TTraceFilter &FFilter;
};

// The trace rows with one more column right after the command code: the
// name of that command (TransCodeName), headed Field_Query_TraceTransName.
class TTraceNameModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    // CodeColumn: the command code's column in Source.
    TTraceNameModel(QAbstractItemModel &Source, int CodeColumn, QObject *Parent = nullptr);

    int NameColumn() const { return FCodeColumn + 1; }

    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QModelIndex index(int Row, int Column, const QModelIndex &Parent = QModelIndex()) const override;
    QModelIndex sibling(int Row, int Column, const QModelIndex &Index) const override;
    QModelIndex mapToSource(const QModelIndex &Proxy) const override;
    QModelIndex mapFromSource(const QModelIndex &Source) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;

private:
    int FCodeColumn;
};
