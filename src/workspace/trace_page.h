#pragma once

#include <deque>
#include <memory>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/my_simple_dataset.h"
#include "protocol/commands_roomtable.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

// One row per bus transfer the door station reported while tracing.
void DeclareTraceTable(TMySimpleADODataset &Query_Trace);

// The command name of a row's TransCode (two hexadecimal digits, see
// CommandName); empty for anything else.
QString TransCodeName(const QString &TransCode);

// Which rows of a trace table to show: those whose source, destination or
// command code contains the text, without regard to case. Blanks around the
// text do not count; no text lets every row through.
class TTraceFilter {
public:
    explicit TTraceFilter(const QString &Text = QString()) { SetText(Text); }
    void SetText(const QString &Text) { FText = Text.trimmed(); }
    QString Text() const { return FText; }
    // Row is a view row of Query_Trace.
    bool Matches(const TMySimpleADODataset &Query_Trace, int Row) const;

private:
    QString FText;
};

// The Trace page: bus traffic the door station reports while tracing.
class TTracePage {
public:
    // The window that shows this page; until one is attached, none.
    void SetView(TTraceView &View) { FView = &View; }

    static constexpr int StopTimeOut = 500;

    explicit TTracePage(TWorkspaceContext &Context);

    TMySimpleADODataset Query_Trace {QStringLiteral("Query_Trace")};

    // Column captions from the current language.
    void ApplyLanguage();

    // Stop Trace is enabled (a trace runs, or its stop failed).
    bool StopTraceEnabled() const { return FStopTraceEnabled; }
    bool StartTraceEnabled() const { return !FStopTraceEnabled; }

    // Nothing without a linked device.
    void Btn_StartTraceClick();
    // Recording and TraceTimer stop at once; the buttons go back only when
    // the door station took the stop.
    void Btn_StopTraceClick();
    // An empty table; a running trace goes on, numbered from 1 again.
    // Records taken but not yet moved in go too.
    void Btn_ClearTraceClick();
    // Takes every queued trace record and moves them into the table, at most
    // MaxRowsPerTick of them a call (0: all); the rest wait here, in order,
    // for the next call. True when some wait: a window calls again soon, so
    // that a burst of records never holds it for long.
    bool TraceTimerTimer();
    int MaxRowsPerTick = 0;
    // When the trace whose rows the table holds began: the start on an empty
    // table, or the clear while tracing. Invalid before.
    QDateTime RunTime() const { return FRunTime; }

    // The rows shown: a window's filter box sets it; Print and Export take
    // only the rows it lets through.
    TTraceFilter Filter;
    // View rows of Query_Trace that Filter lets through, in order.
    QList<int> ShownRows() const;

    // Asks for a file and exports; nothing when no row is shown.
    void Btn_ExportTraceClick();
    void ExportTrace();
    // The export into FileName; false when no row is shown and nothing was
    // written.
    bool ExportTraceTo(const QString &FileName);
    // Header line of the seven captions, then one line per row shown.
    QList<QStringList> TraceExportLines() const;

private:
    TWorkspaceContext &FContext;
    TTraceView *FView = nullptr;
    TTraceView &View() { return FView ? *FView : FContext.NoWindow; }
    bool FStopTraceEnabled = false;
    bool FInTick = false;
    std::deque<std::unique_ptr<TDeviceCmd_91_R>> FWaiting;
    QDateTime FRunTime;
};
