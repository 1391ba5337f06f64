#include "gui/pages/page_trace.h"

#include <algorithm>

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "common/dataset_model.h"
#include "common/time_text.h"
#include "gui/models/grid_models.h"
#include "gui/widgets/pictures.h"
#include "gui/widgets/page_widgets.h"
#include "gui/dialogs/report_preview.h"
#include "gui/widgets/result_grid.h"
#include "l10n/language_str.h"
#include "reports/report.h"
#include "workspace/table_fields.h"
#include "workspace/trace_page.h"
#include "workspace/workspace.h"

namespace {

constexpr int TraceTimerInterval = 100;
// Rows moved in at one turn of the event loop: a burst of records comes in
// over several turns, painting and taking input between them.
constexpr int RowsPerTurn = 5000;

// Least widths: a row number up to 100,000, a command name; the time's
// comes from the locale (TimeColumnWidth); the data takes the rest.
const TColumnWidths TraceColumnWidths {
    {{TraceField::No, 56}, {TraceField::TransSucc, 90}, {TraceField::TransData, 100}},
    64,
};

constexpr int NameColumnWidth = 175;

// Room for the widest time of day the grid can show in the user's long time
// format ("10:58:58 PM" as much as "23:58:58"): every hour with every
// minute, the seconds taking the minutes' digits.
int TimeColumnWidth(const QTableView &Grid)
{
    const QFontMetrics metrics(Grid.font());
    const QLocale locale;
    int widest = 0;
    for (int hour = 0; hour < 24; ++hour)
        for (int minute = 0; minute < 60; ++minute)
            widest = std::max(widest, metrics.horizontalAdvance(ExportTimeText(QTime(hour, minute, minute), locale)));
    // The cell's margins as the style draws them, the grid line, and a few
    // pixels for the cell laying out its text with fractional advances.
    const int margin = Grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &Grid) + 1;
    return widest + 2 * margin + 4;
}

} // namespace

TPageTrace::TPageTrace(TDeviceWorkspace &Workspace, TTracePage &Page) : TWorkPageWidget(Workspace), FPage(Page)
{
    setObjectName(QStringLiteral("Page_Trace"));

    FBtnStartTrace = NamedButton(this, "Btn_StartTrace");
    FBtnStopTrace = NamedButton(this, "Btn_StopTrace");
    FBtnStopTrace->setEnabled(false);
    FBtnClearTrace = NamedButton(this, "Btn_ClearTrace");
    FBtnPrintTrace = NamedButton(this, "Btn_PrintTrace");
    FBtnExportTrace = NamedButton(this, "Btn_ExportTrace");
    FEditTraceFilter = new QLineEdit(this);
    FEditTraceFilter->setObjectName(QStringLiteral("Edit_TraceFilter"));
    FEditTraceFilter->setClearButtonEnabled(true);
    FEditTraceFilter->addAction(FilterIcon(), QLineEdit::LeadingPosition);
    FEditTraceFilter->setMinimumWidth(200);

    FGrid = new TResultGrid(this);
    FGrid->setObjectName(QStringLiteral("Grid_Trace"));

    FTraceTimer = new QTimer(this);
    FTraceTimer->setObjectName(QStringLiteral("TraceTimer"));
    FTraceTimer->setInterval(TraceTimerInterval);
    FMoreRows = new QTimer(this);
    FMoreRows->setSingleShot(true);
    FMoreRows->setInterval(0);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    for (QPushButton *b : {FBtnStartTrace, FBtnStopTrace, FBtnClearTrace})
        bar->addWidget(b);
    bar->addSpacing(10);
    for (QPushButton *b : {FBtnPrintTrace, FBtnExportTrace})
        bar->addWidget(b);
    bar->addSpacing(10);
    bar->addWidget(FEditTraceFilter, 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->setSpacing(10);
    page->addLayout(bar);
    page->addWidget(FGrid, 1);

    connect(FBtnStartTrace, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_StartTraceClick(); }); });
    connect(FBtnStopTrace, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_StopTraceClick(); }); });
    connect(FBtnClearTrace, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ClearTraceClick(); }); });
    connect(FBtnPrintTrace, &QPushButton::clicked, this, [this] { Run([this] { Btn_PrintTraceClick(); }); });
    connect(FBtnExportTrace, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ExportTraceClick(); }); });
    connect(FTraceTimer, &QTimer::timeout, this, &TPageTrace::TraceTimerTimer);
    connect(FMoreRows, &QTimer::timeout, this, &TPageTrace::TraceTimerTimer);
    connect(FEditTraceFilter, &QLineEdit::textChanged, this,
            [this](const QString &Text) { Run([this, Text] { FFilter->SetFilterText(Text); }); });
    BindGrid();
    Page.SetView(*this);
}

void TPageTrace::BindGrid()
{
    FPage.MaxRowsPerTick = RowsPerTurn;
    FModel = new TDatasetTableModel(FPage.Query_Trace, Prompts(), this);
    FModel->SetReadOnly(true);
    FFilter = new TTraceFilterModel(*FModel, FPage.Filter, this);
    FFilter->SetFilterText(FEditTraceFilter->text());
    FNames = new TTraceNameModel(*FFilter, FModel->ColumnOfField(TraceField::TransCode), this);
    const int timeWidth = TimeColumnWidth(*FGrid);
    FGrid->MinimumWidth = [this, timeWidth](int Column) {
        if (Column == FNames->NameColumn())
            return NameColumnWidth;
        const TField *field = FModel->FieldOfColumn(Column > FNames->NameColumn() ? Column - 1 : Column);
        if (field && field->FieldName() == TraceField::TraceTime)
            return timeWidth;
        return field ? TraceColumnWidths.Of(field->FieldName()) : 64;
    };
    FGrid->setModel(FNames);
    // Rows come in batches; the grid follows them only from the bottom.
    connect(FNames, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { FFollow = FGrid->AtBottom(); });
    connect(FNames, &QAbstractItemModel::rowsInserted, this, [this] {
        if (FFollow)
            FGrid->scrollToBottom();
    });
}

void TPageTrace::ApplyLanguage()
{
    FBtnStartTrace->setText(Txt::Btn_StartTrace);
    FBtnStopTrace->setText(Txt::Btn_StopTrace);
    FBtnClearTrace->setText(Txt::Btn_ClearTrace);
    FBtnPrintTrace->setText(Txt::Btn_PrintTrace);
    FBtnExportTrace->setText(Txt::Btn_ExportTrace);
    FitResultButtons({FBtnStartTrace, FBtnStopTrace, FBtnClearTrace, FBtnPrintTrace, FBtnExportTrace});
    // What the filter looks at, in the report's short words; the grid's
    // captions in full when the pointer rests on it.
    const QStringList what {Txt::Label_TraceReport_SourceAddr, Txt::Label_TraceReport_DestAddr, Txt::Label_TraceReport_Code};
    FEditTraceFilter->setPlaceholderText(what.join(QStringLiteral(", ")));
    FEditTraceFilter->setToolTip(QStringList {Txt::Field_Query_TraceSrcAddr, Txt::Field_Query_TraceDestAddr,
                                              Txt::Field_Query_TraceTransCode}
                                     .join(QStringLiteral(", ")));
    FEditTraceFilter->setAccessibleName(what.join(QStringLiteral(", ")));
    FGrid->setAccessibleName(Txt::Label_PageTrace);
    FPage.ApplyLanguage();
    FGrid->FitColumns();
}

void TPageTrace::SetTraceRunning(bool Running)
{
    FBtnStartTrace->setEnabled(!Running);
    FBtnStopTrace->setEnabled(Running);
    SetTraceTimer(Running);
}

void TPageTrace::SetTraceTimer(bool On)
{
    if (On)
        FTraceTimer->start();
    else
        FTraceTimer->stop();
}

void TPageTrace::TraceTimerTimer()
{
    Run([this] {
        if (FPage.TraceTimerTimer())
            FMoreRows->start();
    });
}

void TPageTrace::Btn_PrintTraceClick()
{
    const TTracePage &trace = FPage;
    if (const std::optional<TReport> report = TracePageReport(trace, ReportHeaderOf(Workspace(), trace.RunTime())))
        ShowReportPreview(*report, this);
}
