/*
 * Builds the File Operation sub-page around the card-file core. One static button table drives
 * each button's creation, placement, text and click step. A grid is bound to the core's
 * Query_Access dataset, with a find box above it and a quick-input panel with a scan timer beside
 * it. Each user action passes through Run into TCardFilePage, and the core answers through the
 * TCardFileView overrides to set the count, file label, focus, quick number and scan state.
 * FButtons is filled in FileButtons order, so the same index names the same button in both, and
 * ApplyLanguage and the layout code rely on that.
 */
#include "gui/pages/page_card_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/dataset_model.h"
#include "gui/widgets/access_grid.h"
#include "gui/widgets/card_controls.h"
#include "gui/widgets/elided_label.h"
#include "gui/widgets/page_widgets.h"
#include "l10n/language_str.h"
#include "workspace/card_file_page.h"
#include "workspace/table_fields.h"

namespace {

// Milliseconds between quick-scan ticks while the timer runs.
constexpr int ScanInterval = 100;

// Where a button sits: the file row (Download at its right end), the
// append row below it, or below the list.
enum class TPlace { FileRow, AppendRow, FileRowEnd, BelowList };

// The step a button starts, whatever it returns.
template <auto Step>
void Click(TCardFilePage &Page)
{
    (Page.*Step)();
}

// The sub-page's buttons, each with its text and the step it starts; those
// below the list come last.
struct TFileButton {
    // The object name given to the created button.
    const char *Name;
    // A pointer, so each ApplyLanguage reads the current language's text instead of a copy taken
    // at startup.
    const QString *Text;
    // One Click instantiation per step, so the table holds plain function pointers.
    void (*Click)(TCardFilePage &);
    TPlace Place;
};

// Nine entries go above the list (four FileRow, four AppendRow, one FileRowEnd) and three below
// it. FButtons therefore holds indices 0 to 8 after the first MakeButtons call and 9 to 11 after
// the second.
const TFileButton FileButtons[] = {
    {"Btn_NewAccessFile", &Txt::Btn_NewAccessFile, &Click<&TCardFilePage::Btn_NewAccessFileClick>, TPlace::FileRow},
    {"Btn_OpenAccessFile", &Txt::Btn_OpenAccessFile, &Click<&TCardFilePage::Btn_OpenAccessFileClick>, TPlace::FileRow},
    {"Btn_SaveAccessFile", &Txt::Btn_SaveAccessFile, &Click<&TCardFilePage::Btn_SaveAccessFileClick>, TPlace::FileRow},
    {"Btn_SaveAsAccessFile", &Txt::Btn_SaveAsAccessFile, &Click<&TCardFilePage::Btn_SaveAsAccessFileClick>, TPlace::FileRow},
    {"Btn_Importfromdevice", &Txt::Btn_Importfromdevice, &Click<&TCardFilePage::Btn_ImportfromdeviceClick>, TPlace::AppendRow},
    {"Btn_ImportfromFile", &Txt::Btn_ImportfromFile, &Click<&TCardFilePage::Btn_ImportfromFileClick>, TPlace::AppendRow},
    {"Btn_ImportCsv", &Txt::Label_ImportCsv, &Click<&TCardFilePage::Btn_ImportCsvClick>, TPlace::AppendRow},
    {"Btn_ExportCsv", &Txt::Label_ExportCsv, &Click<&TCardFilePage::Btn_ExportCsvClick>, TPlace::AppendRow},
    {"Btn_DownloadFile", &Txt::Btn_DownloadFile, &Click<&TCardFilePage::Btn_DownloadFileClick>, TPlace::FileRowEnd},
    {"Btn_AccessFileAdd", &Txt::Btn_AccessFileAdd, &Click<&TCardFilePage::Btn_AccessFileAddClick>, TPlace::BelowList},
    {"Btn_AccessFileDelete", &Txt::Btn_AccessFileDelete, &Click<&TCardFilePage::Btn_AccessFileDeleteClick>, TPlace::BelowList},
    {"Btn_ClearFileCard", &Txt::Btn_ClearFileCard, &Click<&TCardFilePage::Btn_ClearFileCardClick>, TPlace::BelowList},
};

// Draws a 16 by 16 transparent picture with a grey ring and a diagonal line running from its lower
// right, used as the find box's leading icon.
QIcon FindIcon()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.8));
    painter.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(picture);
}

// Matches Return or keypad Enter with no modifier other than KeypadModifier. Keypad Enter carries
// that flag and is masked out, so it still matches, while Shift+Enter does not.
bool IsEnter(const QKeyEvent &Event)
{
    return (Event.key() == Qt::Key_Return || Event.key() == Qt::Key_Enter)
        && (Event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// Walks the whole table and keeps only the entries of the requested group, so the buttons are
// appended in table order.
void TPageCardFile::MakeButtons(bool BelowList, QWidget *Parent)
{
    for (const TFileButton &b : FileButtons) {
        if ((b.Place == TPlace::BelowList) != BelowList)
            continue;
        auto *button = Named<QPushButton>(Parent, b.Name);
        if (!BelowList)
            button->setMinimumWidth(80);
        const auto click = b.Click;
        // The function pointer is captured by value; the table entry itself is not needed at click
        // time.
        connect(button, &QPushButton::clicked, this, [this, click] { Run([this, click] { click(FPage); }); });
        FButtons << button;
    }
}

TPageCardFile::TPageCardFile(TDeviceWorkspace &Workspace, TCardFilePage &Page)
    : TWorkPageWidget(Workspace), FPage(Page)
{
    setObjectName(QStringLiteral("AccessPager_File"));

    // The above-list buttons are made first, so FButtons[0..8] line up with FileButtons[0..8] for
    // the loop below.
    MakeButtons(false, this);
    auto *fileRow = new QHBoxLayout;
    auto *appendRow = new QHBoxLayout;
    QPushButton *download = nullptr;
    // FButtons holds nine buttons here, so the BelowList case never occurs in this loop.
    for (int i = 0; i < FButtons.size(); ++i) {
        switch (FileButtons[i].Place) {
        case TPlace::FileRow:
            fileRow->addWidget(FButtons[i]);
            break;
        case TPlace::AppendRow:
            appendRow->addWidget(FButtons[i]);
            break;
        case TPlace::FileRowEnd:
            download = FButtons[i];
            break;
        case TPlace::BelowList:
            break;
        }
    }
    // The table has exactly one FileRowEnd entry, so download is set by the loop before it is used
    // here.
    QFont strong = download->font();
    strong.setBold(true);
    download->setFont(strong);
    // The stretch pushes Download to the right end of the file row.
    fileRow->addStretch(1);
    fileRow->addWidget(download);
    appendRow->addStretch(1);

    // The list.
    FGBCardList = Named<QGroupBox>(this, "GB_CardList");
    FLabelPCurrFileName = NamedLabel(FGBCardList, "Label_PCurrFileName");
    FLabelCurrentAccessFile = Named<TElidedLabel>(FGBCardList, "Label_CurrentAccessFile");
    FLabelCurrentAccessFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With Ignored as the horizontal policy, a long file name does not widen the group; the elided
    // label shortens the text instead.
    FLabelCurrentAccessFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ShowsValue(FLabelCurrentAccessFile, FLabelPCurrFileName);
    FEditFindCardNo = Named<QLineEdit>(FGBCardList, "Edit_FindCardNo");
    FEditFindCardNo->addAction(FindIcon(), QLineEdit::LeadingPosition);
    FEditFindCardNo->setClearButtonEnabled(true);
    FEditFindCardNo->setMaxLength(20);
    FEditFindCardNo->setFixedWidth(170);

    FGridAccess = Named<TAccessGrid>(FGBCardList, "Grid_Access");
    // Nine: the below-list buttons start at this index in FButtons.
    const int belowList = FButtons.size();
    MakeButtons(true, FGBCardList);
    FLabelPTotalCardCount = NamedLabel(FGBCardList, "Label_PTotalCardCount");
    FLabelCardCount = NamedLabel(FGBCardList, "Label_CardCount");
    // Wide enough for five digits, so counts up to 99999 do not shift the layout as they change.
    FLabelCardCount->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    ShowsValue(FLabelCardCount, FLabelPTotalCardCount);
    QFont countFont = FLabelCardCount->font();
    countFont.setBold(true);
    FLabelCardCount->setFont(countFont);

    auto *fileLine = new QHBoxLayout;
    fileLine->addWidget(FLabelPCurrFileName);
    fileLine->addWidget(FLabelCurrentAccessFile, 1);
    fileLine->addSpacing(12);
    fileLine->addWidget(FEditFindCardNo);
    auto *gridButtons = new QHBoxLayout;
    for (int i = belowList; i < FButtons.size(); ++i)
        gridButtons->addWidget(FButtons[i]);
    gridButtons->addStretch(1);
    gridButtons->addWidget(FLabelPTotalCardCount);
    gridButtons->addWidget(FLabelCardCount);
    auto *list = new QVBoxLayout(FGBCardList);
    list->setContentsMargins(10, 8, 10, 10);
    list->setSpacing(6);
    list->addLayout(fileLine);
    list->addWidget(FGridAccess, 1);
    list->addLayout(gridButtons);

    // Quick input beside the list.
    auto *quick = Named<QFrame>(this, "Panel_QuickScan");
    quick->setFrameShape(QFrame::StyledPanel);
    FLabelPQuickScanInput = NamedLabel(quick, "Label_PQuickScanInput");
    FLabelPQuickScanInput->setWordWrap(true);
    QFont heading = FLabelPQuickScanInput->font();
    heading.setBold(true);
    FLabelPQuickScanInput->setFont(heading);
    FLabelPUserCode = NamedLabel(quick, "Label_PUserCode");
    FCBQuickUserCode = Named<QComboBox>(quick, "CB_QuickUserCode");
    FCBQuickUserCode->addItems(UserCodeItems());
    FLabelPCardNo = NamedLabel(quick, "Label_PCardNo");
    FEditQuickCardNo = Named<QLineEdit>(quick, "Edit_QuickCardNo");
    FEditQuickCardNo->setMaxLength(20);
    // Filtered so that Enter in the quick card-number box reaches the core; see eventFilter.
    FEditQuickCardNo->installEventFilter(this);
    FLabelPUserCode->setBuddy(FCBQuickUserCode);
    FLabelPCardNo->setBuddy(FEditQuickCardNo);
    FChkScanFromDevice = Named<QCheckBox>(quick, "Chk_ScanFromDevice");

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    fields->addWidget(FLabelPUserCode, 0, 0);
    fields->addWidget(FCBQuickUserCode, 0, 1);
    fields->addWidget(FLabelPCardNo, 1, 0);
    fields->addWidget(FEditQuickCardNo, 1, 1);
    fields->setColumnStretch(1, 1);
    auto *quickLayout = new QVBoxLayout(quick);
    quickLayout->setContentsMargins(12, 10, 12, 12);
    quickLayout->setSpacing(10);
    quickLayout->addWidget(FLabelPQuickScanInput);
    quickLayout->addLayout(fields);
    quickLayout->addWidget(FChkScanFromDevice);
    quick->setMinimumWidth(220);
    quick->setMaximumWidth(280);

    auto *body = new QHBoxLayout;
    body->setSpacing(10);
    body->addWidget(FGBCardList, 1);
    // Aligned to the top, so the quick panel keeps its natural height beside a tall list.
    body->addWidget(quick, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(fileRow);
    layout->addLayout(appendRow);
    layout->addLayout(body, 1);

    // Created stopped; only UpdateScanTimer starts it.
    FScanTimer = new QTimer(this);
    FScanTimer->setObjectName(QStringLiteral("ScanTimer"));
    FScanTimer->setInterval(ScanInterval);

    connect(FEditFindCardNo, &QLineEdit::textChanged, this,
            [this](const QString &Text) { Run([this, Text] { FindCard(Text); }); });
    // Any change of the combo's text is written straight into the core's QuickUserCode.
    connect(FCBQuickUserCode, &QComboBox::currentTextChanged, this,
            [this](const QString &Text) { Run([this, Text] { FPage.QuickUserCode = Text; }); });
    // clicked fires only on user action, so SetScanFromDevice's setChecked does not feed back into
    // the core.
    connect(FChkScanFromDevice, &QCheckBox::clicked, this,
            [this](bool Ticked) { Run([this, Ticked] { FPage.Chk_ScanFromDeviceClick(Ticked); }); });
    connect(FScanTimer, &QTimer::timeout, this, [this] { ScanTimerTimer(); });
    BindGrid();
    Page.SetView(*this);
}

void TPageCardFile::BindGrid()
{
    // The model reads and writes the core's dataset directly; the grid holds no copy of its own.
    FModel = new TDatasetTableModel(FPage.Query_Access, Prompts(), this);
    // The number first: it is what is typed or read from the reader.
    FModel->SetColumnFields({AccessField::CardNo, AccessField::UserCode});
    FGridAccess->SetDataModel(FModel);
    // The delegate is told which column holds the user code.
    FGridAccess->setItemDelegate(new TAccessGridDelegate(*FGridAccess, FModel->ColumnOfField(AccessField::UserCode)));
    // Lets the grid run its own actions through this page's Run.
    FGridAccess->Run = [this](const std::function<void()> &Body) { return Run(Body); };
    FGridAccess->PastLastRow = [this] { return StartRowBelowLast(); };
    // If the core's code is in the list at an index other than 0, selecting it fires
    // currentTextChanged and writes the same text back. If the code is missing, index 0 is already
    // current, so nothing fires and the core keeps its own value.
    const int at = FCBQuickUserCode->findText(FPage.QuickUserCode);
    FCBQuickUserCode->setCurrentIndex(at >= 0 ? at : 0);
    SetCardCount(FPage.Query_Access.RecordCount());
}

void TPageCardFile::ApplyLanguage()
{
    // Relies on FButtons and FileButtons sharing the same index order.
    for (int i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setText(*FileButtons[i].Text);
    FGBCardList->setTitle(Txt::Label_GB_CardList);
    FLabelPCurrFileName->setText(Txt::Label_PCurrFileName);
    FEditFindCardNo->setPlaceholderText(Txt::Field_Query_AccessCardNo);
    FEditFindCardNo->setAccessibleName(Txt::Label_FindCardNo);
    FGridAccess->setAccessibleName(Txt::Label_GB_CardList);
    FLabelPTotalCardCount->setText(Txt::Label_PTotalCardCount);
    FLabelPQuickScanInput->setText(Txt::Label_PQuickScanInput);
    FLabelPUserCode->setText(Txt::Label_PUserCode);
    FCBQuickUserCode->setAccessibleName(AccessibleCaption(Txt::Label_PUserCode));
    FLabelPCardNo->setText(Txt::Label_PCardNo);
    FEditQuickCardNo->setAccessibleName(AccessibleCaption(Txt::Label_PCardNo));
    FChkScanFromDevice->setText(Txt::Label_Chk_ScanFromDevice);
}

// ---- what the core shows

void TPageCardFile::SetCardCount(int Count)
{
    SetValue(FLabelCardCount, QString::number(Count));
}

void TPageCardFile::SetCurrentAccessFileLabel(const QString &Text)
{
    // The label gets the full text and shortens what it displays to fit.
    FLabelCurrentAccessFile->SetFullText(Text);
}

void TPageCardFile::FocusCardNoCell()
{
    // Asked from inside a cell's store; the editor opens once that is over.
    QTimer::singleShot(0, FGridAccess, [this] { FGridAccess->EditCurrentRecordField(AccessField::CardNo); });
}

void TPageCardFile::SetQuickCardNo(const QString &Text)
{
    FEditQuickCardNo->setText(Text);
}

void TPageCardFile::FocusQuickCardNo()
{
    FEditQuickCardNo->setFocus();
}

void TPageCardFile::SetScanFromDevice(bool Ticked)
{
    FChkScanFromDevice->setChecked(Ticked);
}

void TPageCardFile::SetScanTimer(bool On)
{
    // Records what the core wants; whether the timer actually runs also depends on FInFront.
    FScanWanted = On;
    UpdateScanTimer();
}

void TPageCardFile::SetInFront(bool InFront)
{
    FInFront = InFront;
    UpdateScanTimer();
}

void TPageCardFile::UpdateScanTimer()
{
    // The timer runs only when both flags are true. For example, the core wants a scan but the
    // device tab is in front, so the timer stops until the file tab returns.
    const bool run = FScanWanted && FInFront;
    // A running timer is not restarted, so repeated calls do not delay the next tick.
    if (run && !FScanTimer->isActive())
        FScanTimer->start();
    else if (!run)
        FScanTimer->stop();
}

void TPageCardFile::ScanTimerTimer()
{
    // A message box or dialog runs its own event loop: a tick there would
    // change the list behind it.
    if (QApplication::activeModalWidget())
        return;
    Run([this] { FPage.ScanTimerTimer(); });
}

// Enter in the quick box hands its text to the core and is consumed, so the key goes no further;
// every other event takes the base class path.
bool TPageCardFile::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FEditQuickCardNo && Event->type() == QEvent::KeyPress
        && IsEnter(*static_cast<QKeyEvent *>(Event))) {
        Run([this] { FPage.Edit_QuickCardNoKeyDown(FEditQuickCardNo->text()); });
        return true;
    }
    return TWorkPageWidget::eventFilter(Watched, Event);
}

// ---- the list

void TPageCardFile::FindCard(const QString &Text)
{
    // A negative row means no card matched.
    const int row = FPage.FindCardRow(Text);
    // Blank or whitespace-only text is not a miss. For example, "  " gives row < 0 but missing is
    // false, so the warning style clears and nothing is selected.
    const bool missing = row < 0 && !Text.trimmed().isEmpty();
    FEditFindCardNo->setStyleSheet(missing ? WarningStyle() : QString());
    if (row < 0)
        return;
    // Selects the card-number cell of the found row and centres it in view.
    const QModelIndex cell = FModel->index(row, FModel->ColumnOfField(AccessField::CardNo));
    FGridAccess->setCurrentIndex(cell);
    FGridAccess->scrollTo(cell, QAbstractItemView::PositionAtCenter);
}

// Called when the user moves past the last row. It returns the card-number cell of a newly
// inserted row, or an invalid index when no new row was started.
QModelIndex TPageCardFile::StartRowBelowLast()
{
    TMySimpleADODataset &table = FPage.Query_Access;
    const bool started = Run([&table] {
        // A new row left as it came is dropped rather than followed by another.
        if (table.State() == dsInsert) {
            // Read before CheckBrowseMode, which ends the insert in progress.
            const bool filled = table.Modified();
            table.CheckBrowseMode();
            if (!filled)
                return;
        } else {
            table.CheckBrowseMode();
        }
        table.Insert();
    });
    // An invalid index is returned when Run failed, or when an untouched new row ended and no
    // insert followed.
    if (!started || table.State() != dsInsert)
        return QModelIndex();
    return FModel->index(table.RecNo(), FModel->ColumnOfField(AccessField::CardNo));
}
