/*
 * Builds the Debug page: a range of two spin boxes, four buttons and a read-only result grid over
 * the core's Query_Debug. Range edits write Edit_StartAddr and Edit_EndAddr into TDebugPage, and
 * three of the buttons run core actions through Run. Print builds a report here and opens a
 * preview. BindGrid sets up the grid's model, column widths and stretch column, then loads the
 * core's range into the spin boxes with their signals blocked. The page registers as the core's
 * view last.
 */
#include "gui/pages/page_debug.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/dataset_model.h"
#include "gui/models/grid_models.h"
#include "gui/widgets/page_widgets.h"
#include "gui/dialogs/report_preview.h"
#include "gui/widgets/result_grid.h"
#include "l10n/language_str.h"
#include "reports/report.h"
#include "workspace/debug_page.h"
#include "workspace/table_fields.h"
#include "workspace/workspace.h"

namespace {

QSpinBox *AddressEdit(QWidget *Parent, const char *Name)
{
    auto *edit = new QSpinBox(Parent);
    edit->setObjectName(QLatin1String(Name));
    // The spin box limits every typed or set value to 1 to 32.
    edit->setRange(1, 32);
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(64);
    return edit;
}

// Least widths of the grid's columns: room for a state's mark and text, a
// voltage, a name.
const TColumnWidths DebugColumnWidths {
    {{DebugField::Address, 80}, {DebugField::RoomNo, 100}, {DebugField::Name, 170}, {DebugField::Online, 110}},
    120,
};

} // namespace

TPageDebug::TPageDebug(TDeviceWorkspace &Workspace, TDebugPage &Page) : TWorkPageWidget(Workspace), FPage(Page)
{
    setObjectName(QStringLiteral("Page_Debug"));

    FLabelPDebugUserCode = new QLabel(this);
    FLabelPDebugUserCode->setObjectName(QStringLiteral("Label_PDebugUserCode"));
    FEditStartAddr = AddressEdit(this, "Edit_StartAddr");
    // The dash is fixed text and is not changed by ApplyLanguage.
    FLabelRangeDash = new QLabel(QStringLiteral("-"), this);
    FLabelRangeDash->setObjectName(QStringLiteral("Label_RangeDash"));
    FEditEndAddr = AddressEdit(this, "Edit_EndAddr");
    // The label's shortcut moves focus to the range's first box.
    FLabelPDebugUserCode->setBuddy(FEditStartAddr);
    FBtnOnlineCheck = NamedButton(this, "Btn_OnlineCheck");
    FBtnDiagnose = NamedButton(this, "Btn_Diagnose");
    FBtnPrintDebug = NamedButton(this, "Btn_PrintDebug");
    FBtnExportDebug = NamedButton(this, "Btn_ExportDebug");

    FGrid = new TResultGrid(this);
    FGrid->setObjectName(QStringLiteral("Grid_Debug"));

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    bar->addWidget(FLabelPDebugUserCode);
    bar->addWidget(FEditStartAddr);
    bar->addWidget(FLabelRangeDash);
    bar->addWidget(FEditEndAddr);
    bar->addSpacing(16);
    for (QPushButton *b : {FBtnOnlineCheck, FBtnDiagnose})
        bar->addWidget(b);
    bar->addStretch(1);
    for (QPushButton *b : {FBtnPrintDebug, FBtnExportDebug})
        bar->addWidget(b);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->setSpacing(10);
    page->addLayout(bar);
    page->addWidget(FGrid, 1);

    // valueChanged fires on each step or typed change, so the core always holds the range as
    // shown.
    connect(FEditStartAddr, &QSpinBox::valueChanged, this,
            [this](int Value) { Run([this, Value] { FPage.Edit_StartAddr = Value; }); });
    connect(FEditEndAddr, &QSpinBox::valueChanged, this,
            [this](int Value) { Run([this, Value] { FPage.Edit_EndAddr = Value; }); });
    connect(FBtnOnlineCheck, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_OnlineCheckClick(); }); });
    connect(FBtnDiagnose, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_DiagnoseClick(); }); });
    // Printing is handled on this page; the other buttons go to the core.
    connect(FBtnPrintDebug, &QPushButton::clicked, this, [this] { Run([this] { Btn_PrintDebugClick(); }); });
    connect(FBtnExportDebug, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ExportDebugClick(); }); });
    BindGrid();
    Page.SetView(*this);
}

void TPageDebug::BindGrid()
{
    TDebugPage &debug = FPage;
    FModel = new TDatasetTableModel(debug.Query_Debug, Prompts(), this);
    FModel->SetReadOnly(true);
    // The Dip column is never filled; the state comes before the voltages.
    FModel->SetColumnFields({DebugField::Address, DebugField::RoomNo, DebugField::Name, DebugField::Online,
                             DebugField::WorkVoltage, DebugField::StandbyVoltage});
    // Columns without a field get 80; the others take their width from DebugColumnWidths by field
    // name.
    FGrid->MinimumWidth = [this](int Column) {
        const TField *field = FModel->FieldOfColumn(Column);
        return field ? DebugColumnWidths.Of(field->FieldName()) : 80;
    };
    // The Name column takes the grid's spare width.
    FGrid->StretchColumn = [this] { return FModel->ColumnOfField(DebugField::Name); };
    FGrid->setModel(new TDebugGridModel(*FModel, this));
    // Blocked so that loading the core's values does not echo back through valueChanged; the
    // blockers release at the end of the function.
    const QSignalBlocker start(FEditStartAddr);
    const QSignalBlocker end(FEditEndAddr);
    // A core value outside 1 to 32 is clamped by the spin box. For example, 0 shows as 1, while
    // the core keeps 0 because the signal is blocked.
    FEditStartAddr->setValue(debug.Edit_StartAddr);
    FEditEndAddr->setValue(debug.Edit_EndAddr);
}

void TPageDebug::ApplyLanguage()
{
    FLabelPDebugUserCode->setText(Txt::Label_PDebugUserCode);
    // Both boxes share one accessible name and are told apart by their descriptions.
    FEditStartAddr->setAccessibleName(Txt::Label_PDebugUserCode);
    FEditStartAddr->setAccessibleDescription(Txt::Label_RangeFirst);
    FEditEndAddr->setAccessibleName(Txt::Label_PDebugUserCode);
    FEditEndAddr->setAccessibleDescription(Txt::Label_RangeLast);
    FBtnOnlineCheck->setText(Txt::Btn_OnlineCheck);
    FBtnDiagnose->setText(Txt::Btn_Diagnose);
    FBtnPrintDebug->setText(Txt::Btn_PrintDebug);
    FBtnExportDebug->setText(Txt::Btn_ExportDebug);
    // Called after the new texts are set, so the buttons are sized to the current language.
    FitResultButtons({FBtnOnlineCheck, FBtnDiagnose, FBtnPrintDebug, FBtnExportDebug});
    FGrid->setAccessibleName(Txt::Label_PageDebug);
    // Runs before FitColumns, so the columns are fitted after the core has applied the language.
    FPage.ApplyLanguage();
    FGrid->FitColumns();
}

void TPageDebug::SetVoltageColumnsShown(bool)
{
    // The table's columns follow the fields' visibility; the grid fits them
    // when its model resets.
}

void TPageDebug::RefreshDebugGrid()
{
    // Brings the grid's last row into view.
    FGrid->scrollToBottom();
}

void TPageDebug::Btn_PrintDebugClick()
{
    TDebugPage &debug = FPage;
    // The report header includes the workspace and the core's run time; when no report is
    // produced, nothing opens.
    const std::optional<TReport> report = DebugPageReport(debug, ReportHeaderOf(Workspace(), debug.RunTime()));
    if (report)
        ShowReportPreview(*report, this);
}
