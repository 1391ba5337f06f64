/*
 * Builds the Access Control page as a tab widget with two tabs. On the device tab, seven buttons
 * each hand their click to a TDeviceCardPage member. The file tab holds the card file list and its
 * buttons, a search box and a quick scan input, and its actions go to TCardFilePage. In the
 * constructor both cores take this page as their view; they then call its setters for the card
 * count, file label, quick card number, scan tick box, scan timer and focus, and its dialog
 * runners. User actions go through Run. The scan timer runs only while the file core asks for it,
 * this work page is active and the file tab is in front, and leaving the file tab for the device
 * tab first asks the file core.
 */
#include "gui/page_access.h"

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
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/dataset_model.h"
#include "gui/access_grid.h"
#include "gui/card_controls.h"
#include "gui/card_input_form.h"
#include "gui/card_view_form.h"
#include "gui/elided_label.h"
#include "gui/mcard_setting_form.h"
#include "l10n/language_str.h"
#include "workspace/card_file_page.h"
#include "workspace/device_card_page.h"
#include "workspace/table_fields.h"
#include "workspace/workspace.h"

namespace {

// Milliseconds between scan ticks on the file tab.
constexpr int ScanInterval = 100;

template <class T>
T *Named(QWidget *Parent, const char *Name)
{
    // Makes a child of Parent (or a parentless widget for nullptr) and gives it the object name
    // Name.
    auto *widget = new T(Parent);
    widget->setObjectName(QLatin1String(Name));
    return widget;
}

QIcon FindIcon()
{
    // Draws the search box's leading icon on a transparent 16-pixel square: a grey ring with a
    // diagonal handle.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.8));
    painter.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(picture);
}

bool IsEnter(const QKeyEvent &Event)
{
    // Return and keypad Enter are both taken; the keypad key carries KeypadModifier, which is
    // masked out, so any other modifier, such as Shift+Enter, does not count.
    return (Event.key() == Qt::Key_Return || Event.key() == Qt::Key_Enter)
        && (Event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TPageAccess::TPageAccess(TDeviceWorkspace &Workspace, TCardFilePage &Files, TDeviceCardPage &Cards)
    : TWorkPageWidget(Workspace), FFiles(Files), FCards(Cards)
{
    setObjectName(QStringLiteral("Page_Access"));

    FAccessPager = Named<QTabWidget>(this, "AccessPager");
    // The device tab goes in first and the file tab second; setTabText and the pager logic use
    // TCardFilePage's DevicePagerIndex and FilePagerIndex as tab numbers, so those constants have
    // to follow this order.
    FAccessPager->addTab(BuildDevicePage(), QString());
    FAccessPager->addTab(BuildFilePage(), QString());
    FAccessPager->setCurrentIndex(TCardFilePage::DevicePagerIndex);
    // FAccessPagerIndex mirrors the tab in front, so that AccessPagerCurrentChanged can tell where
    // the user is coming from.
    FAccessPagerIndex = TCardFilePage::DevicePagerIndex;

    FScanTimer = new QTimer(this);
    FScanTimer->setObjectName(QStringLiteral("ScanTimer"));
    // The timer is not started here; only UpdateScanTimer starts or stops it.
    FScanTimer->setInterval(ScanInterval);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->addWidget(FAccessPager);

    connect(FAccessPager, &QTabWidget::currentChanged, this, [this](int Index) { AccessPagerCurrentChanged(Index); });
    connect(FScanTimer, &QTimer::timeout, this, [this] { ScanTimerTimer(); });
    // The model, grid and labels all exist before the cores take this page as their view, so any
    // setter they call from then on has its widgets ready.
    BindGrid();
    Files.SetView(*this);
    Cards.SetView(*this);
}

TPageAccess::~TPageAccess() = default;

QWidget *TPageAccess::BuildDevicePage()
{
    // Made without a parent; addTab then puts it inside the tab widget.
    FPagerDevice = Named<QWidget>(nullptr, "AccessPager_Device");
    // Each row holds a button, its description and pointers to the Txt strings for both;
    // ApplyLanguage reads those pointers, so a change of language reaches these rows again.
    FDeviceButtons = {{
        {Named<QPushButton>(FPagerDevice, "Btn_BackupAccess"), Named<QLabel>(FPagerDevice, "Label_FBackupToFile"),
         &Txt::Btn_BackupAccess, &Txt::Label_FBackupToFile},
        {Named<QPushButton>(FPagerDevice, "Btn_RestoreAccess"), Named<QLabel>(FPagerDevice, "Label_FRestoreFromFile"),
         &Txt::Btn_RestoreAccess, &Txt::Label_FRestoreFromFile},
        {Named<QPushButton>(FPagerDevice, "Btn_AddAccess"), Named<QLabel>(FPagerDevice, "Label_FAddCard"),
         &Txt::Btn_AddAccess, &Txt::Label_FAddCard},
        {Named<QPushButton>(FPagerDevice, "Btn_DeleteAccess"), Named<QLabel>(FPagerDevice, "Label_FDeleteCard"),
         &Txt::Btn_DeleteAccess, &Txt::Label_FDeleteCard},
        {Named<QPushButton>(FPagerDevice, "Btn_ViewCard"), Named<QLabel>(FPagerDevice, "Label_FViewCard"),
         &Txt::Btn_ViewCard, &Txt::Label_FViewCard},
        {Named<QPushButton>(FPagerDevice, "Btn_ClearCard"), Named<QLabel>(FPagerDevice, "Label_ClearCard"),
         &Txt::Btn_ClearCard, &Txt::Label_ClearCard},
        {Named<QPushButton>(FPagerDevice, "Btn_SettingManangerCard"), Named<QLabel>(FPagerDevice, "Label_FSetMasterCard"),
         &Txt::Btn_SettingManangerCard, &Txt::Label_FSetMasterCard},
    }};
    using TClick = void (TDeviceCardPage::*)();
    // The clicks follow the same order as FDeviceButtons and are paired with it by position i, so
    // a new row needs an entry in both places.
    const std::array<TClick, 7> clicks {
        &TDeviceCardPage::Btn_BackupAccessClick, &TDeviceCardPage::Btn_RestoreAccessClick,
        &TDeviceCardPage::Btn_AddAccessClick,    &TDeviceCardPage::Btn_DeleteAccessClick,
        &TDeviceCardPage::Btn_ViewCardClick,     &TDeviceCardPage::Btn_ClearCardClick,
        &TDeviceCardPage::Btn_SettingManangerCardClick,
    };

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(12);
    for (std::size_t i = 0; i < FDeviceButtons.size(); ++i) {
        const TDeviceButton &row = FDeviceButtons[i];
        row.Button->setMinimumWidth(200);
        row.Button->setMinimumHeight(30);
        row.Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row.Description->setWordWrap(true);
        grid->addWidget(row.Button, int(i), 0);
        grid->addWidget(row.Description, int(i), 1);
        const TClick click = clicks[i];
        // The member pointer is captured by value, so each button calls its own TDeviceCardPage
        // member on FCards, inside Run.
        connect(row.Button, &QPushButton::clicked, this,
                [this, click] { Run([this, click] { (FCards.*click)(); }); });
    }
    grid->setColumnStretch(1, 1);

    FLabelFAccessOperationNote = Named<QLabel>(FPagerDevice, "Label_FAccessOperationNote");
    FLabelFAccessOperationNote->setWordWrap(true);
    FLabelFAccessOperationNote->setStyleSheet(QStringLiteral("color: #b3261e; font-weight: bold;"));

    auto *layout = new QVBoxLayout(FPagerDevice);
    layout->setContentsMargins(24, 18, 24, 14);
    layout->setSpacing(16);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(FLabelFAccessOperationNote);
    return FPagerDevice;
}

// FPagerFile has to exist before this is called, because every button is made as its child.
QPushButton *TPageAccess::FileButton(const char *Name, void (TPageAccess::*Click)())
{
    auto *button = Named<QPushButton>(FPagerFile, Name);
    button->setMinimumWidth(80);
    connect(button, &QPushButton::clicked, this, [this, Click] { (this->*Click)(); });
    return button;
}

QWidget *TPageAccess::BuildFilePage()
{
    FPagerFile = Named<QWidget>(nullptr, "AccessPager_File");

    FBtnNewAccessFile = FileButton("Btn_NewAccessFile", &TPageAccess::Btn_NewAccessFileClick);
    FBtnOpenAccessFile = FileButton("Btn_OpenAccessFile", &TPageAccess::Btn_OpenAccessFileClick);
    FBtnSaveAccessFile = FileButton("Btn_SaveAccessFile", &TPageAccess::Btn_SaveAccessFileClick);
    FBtnSaveAsAccessFile = FileButton("Btn_SaveAsAccessFile", &TPageAccess::Btn_SaveAsAccessFileClick);
    FBtnImportfromdevice = FileButton("Btn_Importfromdevice", &TPageAccess::Btn_ImportfromdeviceClick);
    FBtnImportfromFile = FileButton("Btn_ImportfromFile", &TPageAccess::Btn_ImportfromFileClick);
    FBtnImportCsv = FileButton("Btn_ImportCsv", &TPageAccess::Btn_ImportCsvClick);
    FBtnExportCsv = FileButton("Btn_ExportCsv", &TPageAccess::Btn_ExportCsvClick);
    FBtnDownloadFile = FileButton("Btn_DownloadFile", &TPageAccess::Btn_DownloadFileClick);
    QFont strong = FBtnDownloadFile->font();
    strong.setBold(true);
    FBtnDownloadFile->setFont(strong);

    auto *fileRow = new QHBoxLayout;
    for (QPushButton *b : {FBtnNewAccessFile, FBtnOpenAccessFile, FBtnSaveAccessFile, FBtnSaveAsAccessFile})
        fileRow->addWidget(b);
    fileRow->addStretch(1);
    fileRow->addWidget(FBtnDownloadFile);
    auto *appendRow = new QHBoxLayout;
    for (QPushButton *b : {FBtnImportfromdevice, FBtnImportfromFile, FBtnImportCsv, FBtnExportCsv})
        appendRow->addWidget(b);
    appendRow->addStretch(1);

    // The list.
    FGBCardList = Named<QGroupBox>(FPagerFile, "GB_CardList");
    FLabelPCurrFileName = Named<QLabel>(FGBCardList, "Label_PCurrFileName");
    FLabelCurrentAccessFile = new TElidedLabel(FGBCardList);
    FLabelCurrentAccessFile->setObjectName(QStringLiteral("Label_CurrentAccessFile"));
    FLabelCurrentAccessFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Ignored width keeps a long file name from widening the page; the full name is passed in
    // through SetFullText.
    FLabelCurrentAccessFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FLabelPCurrFileName->setBuddy(FLabelCurrentAccessFile);
    FEditFindCardNo = Named<QLineEdit>(FGBCardList, "Edit_FindCardNo");
    FEditFindCardNo->addAction(FindIcon(), QLineEdit::LeadingPosition);
    FEditFindCardNo->setClearButtonEnabled(true);
    FEditFindCardNo->setMaxLength(20);
    FEditFindCardNo->setFixedWidth(170);
    FEditFindCardNo->setAccessibleName(QStringLiteral("Find card No."));

    FGridAccess = new TAccessGrid(FGBCardList);
    FGridAccess->setObjectName(QStringLiteral("Grid_Access"));
    FBtnAccessFileAdd = Named<QPushButton>(FGBCardList, "Btn_AccessFileAdd");
    FBtnAccessFileDelete = Named<QPushButton>(FGBCardList, "Btn_AccessFileDelete");
    FBtnClearFileCard = Named<QPushButton>(FGBCardList, "Btn_ClearFileCard");
    FLabelPTotalCardCount = Named<QLabel>(FGBCardList, "Label_PTotalCardCount");
    FLabelCardCount = Named<QLabel>(FGBCardList, "Label_CardCount");
    // The count label is at least five digits wide, so the buttons beside it do not shift as the
    // count grows.
    FLabelCardCount->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    FLabelPTotalCardCount->setBuddy(FLabelCardCount);
    QFont countFont = FLabelCardCount->font();
    countFont.setBold(true);
    FLabelCardCount->setFont(countFont);
    connect(FBtnAccessFileAdd, &QPushButton::clicked, this, [this] { Btn_AccessFileAddClick(); });
    connect(FBtnAccessFileDelete, &QPushButton::clicked, this, [this] { Btn_AccessFileDeleteClick(); });
    connect(FBtnClearFileCard, &QPushButton::clicked, this, [this] { Btn_ClearFileCardClick(); });

    auto *fileLine = new QHBoxLayout;
    fileLine->addWidget(FLabelPCurrFileName);
    fileLine->addWidget(FLabelCurrentAccessFile, 1);
    fileLine->addSpacing(12);
    fileLine->addWidget(FEditFindCardNo);
    auto *gridButtons = new QHBoxLayout;
    gridButtons->addWidget(FBtnAccessFileAdd);
    gridButtons->addWidget(FBtnAccessFileDelete);
    gridButtons->addWidget(FBtnClearFileCard);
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
    auto *quick = Named<QFrame>(FPagerFile, "Panel_QuickScan");
    quick->setFrameShape(QFrame::StyledPanel);
    FLabelPQuickScanInput = Named<QLabel>(quick, "Label_PQuickScanInput");
    FLabelPQuickScanInput->setWordWrap(true);
    QFont heading = FLabelPQuickScanInput->font();
    heading.setBold(true);
    FLabelPQuickScanInput->setFont(heading);
    FLabelPUserCode = Named<QLabel>(quick, "Label_PUserCode");
    FCBQuickUserCode = Named<QComboBox>(quick, "CB_QuickUserCode");
    FCBQuickUserCode->addItems(UserCodeItems());
    FLabelPCardNo = Named<QLabel>(quick, "Label_PCardNo");
    FEditQuickCardNo = Named<QLineEdit>(quick, "Edit_QuickCardNo");
    FEditQuickCardNo->setMaxLength(20);
    // The page filters the quick number box's keys, so that Enter is caught in eventFilter.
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
    body->addWidget(quick, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(FPagerFile);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(fileRow);
    layout->addLayout(appendRow);
    layout->addLayout(body, 1);

    // The search runs on every change of text, clearing included.
    connect(FEditFindCardNo, &QLineEdit::textChanged, this,
            [this](const QString &Text) { Run([this, Text] { FindCard(Text); }); });
    connect(FCBQuickUserCode, &QComboBox::currentTextChanged, this, [this](const QString &Text) {
        // The chosen text is written straight into the file core's QuickUserCode.
        Run([this, Text] { FFiles.QuickUserCode = Text; });
    });
    // clicked, unlike toggled, fires only for the user, so the setChecked call in
    // SetScanFromDevice does not send the state back to the core.
    connect(FChkScanFromDevice, &QCheckBox::clicked, this, [this](bool Ticked) {
        Run([this, Ticked] { FFiles.Chk_ScanFromDeviceClick(Ticked); });
    });
    return FPagerFile;
}

void TPageAccess::BindGrid()
{
    TCardFilePage &cards = FFiles;
    // The model is a child of this page and shows the file core's Query_Access.
    FModel = new TDatasetTableModel(cards.Query_Access, Prompts(), this);
    // The number first: it is what is typed or read from the reader.
    FModel->SetColumnFields({AccessField::CardNo, AccessField::UserCode});
    FGridAccess->SetDataModel(FModel);
    // The delegate is told which model column holds the user code.
    FGridAccess->setItemDelegate(new TAccessGridDelegate(*FGridAccess, FModel->ColumnOfField(AccessField::UserCode)));
    // The grid's own actions go through this page's Run, and moving past the last row asks
    // StartRowBelowLast for the new row's cell.
    FGridAccess->Run = [this](const std::function<void()> &Body) { return Run(Body); };
    FGridAccess->PastLastRow = [this] { return StartRowBelowLast(); };
    // The combo box is already connected, so a code found at another position writes the same text
    // back; a code not in the list selects item 0, and when that changes the index the core's
    // QuickUserCode becomes item 0's text.
    const int at = FCBQuickUserCode->findText(cards.QuickUserCode);
    FCBQuickUserCode->setCurrentIndex(at >= 0 ? at : 0);
    SetCardCount(cards.Query_Access.RecordCount());
}

void TPageAccess::ApplyLanguage()
{
    FAccessPager->setTabText(TCardFilePage::DevicePagerIndex, Txt::Label_AccessPager_Device);
    FAccessPager->setTabText(TCardFilePage::FilePagerIndex, Txt::Label_AccessPager_File);
    for (const TDeviceButton &row : FDeviceButtons) {
        // The Txt strings are dereferenced here on each call, so every call picks up the language
        // that is current.
        row.Button->setText(*row.Caption);
        row.Description->setText(*row.Text);
    }
    FLabelFAccessOperationNote->setText(Txt::Label_FAccessOperationNote);

    FBtnNewAccessFile->setText(Txt::Btn_NewAccessFile);
    FBtnOpenAccessFile->setText(Txt::Btn_OpenAccessFile);
    FBtnSaveAccessFile->setText(Txt::Btn_SaveAccessFile);
    FBtnSaveAsAccessFile->setText(Txt::Btn_SaveAsAccessFile);
    FBtnImportfromdevice->setText(Txt::Btn_Importfromdevice);
    FBtnImportfromFile->setText(Txt::Btn_ImportfromFile);
    // Beyond the language files: spreadsheet files are called CSV everywhere.
    FBtnImportCsv->setText(QStringLiteral("Import CSV"));
    FBtnExportCsv->setText(QStringLiteral("Export CSV"));
    FBtnDownloadFile->setText(Txt::Btn_DownloadFile);
    FGBCardList->setTitle(Txt::Label_GB_CardList);
    FLabelPCurrFileName->setText(Txt::Label_PCurrFileName);
    FLabelCurrentAccessFile->setAccessibleName(AccessibleCaption(Txt::Label_PCurrFileName));
    FEditFindCardNo->setPlaceholderText(Txt::Field_Query_AccessCardNo);
    FGridAccess->setAccessibleName(Txt::Label_GB_CardList);
    FBtnAccessFileAdd->setText(Txt::Btn_AccessFileAdd);
    FBtnAccessFileDelete->setText(Txt::Btn_AccessFileDelete);
    FBtnClearFileCard->setText(Txt::Btn_ClearFileCard);
    FLabelPTotalCardCount->setText(Txt::Label_PTotalCardCount);
    FLabelCardCount->setAccessibleName(AccessibleCaption(Txt::Label_PTotalCardCount));
    FLabelPQuickScanInput->setText(Txt::Label_PQuickScanInput);
    FLabelPUserCode->setText(Txt::Label_PUserCode);
    FCBQuickUserCode->setAccessibleName(AccessibleCaption(Txt::Label_PUserCode));
    FLabelPCardNo->setText(Txt::Label_PCardNo);
    FEditQuickCardNo->setAccessibleName(AccessibleCaption(Txt::Label_PCardNo));
    FChkScanFromDevice->setText(Txt::Label_Chk_ScanFromDevice);
    // The page's own texts come first, then the file core applies its language.
    FFiles.ApplyLanguage();
}

// ---- what the core shows

void TPageAccess::SetCardCount(int Count)
{
    FLabelCardCount->setText(QString::number(Count));
}

void TPageAccess::SetCurrentAccessFileLabel(const QString &Text)
{
    FLabelCurrentAccessFile->SetFullText(Text);
}

// The grid is the timer's context object, so the queued edit is dropped if the grid is destroyed
// first.
void TPageAccess::FocusCardNoCell()
{
    // Asked from inside a cell's store; the editor opens once that is over.
    QTimer::singleShot(0, FGridAccess, [this] { FGridAccess->EditCurrentRecordField(AccessField::CardNo); });
}

void TPageAccess::SetQuickCardNo(const QString &Text)
{
    FEditQuickCardNo->setText(Text);
}

void TPageAccess::FocusQuickCardNo()
{
    FEditQuickCardNo->setFocus();
}

void TPageAccess::SetScanFromDevice(bool Ticked)
{
    FChkScanFromDevice->setChecked(Ticked);
}

void TPageAccess::SetScanTimer(bool On)
{
    // The core's wish is kept apart, so that page and tab changes can start or stop the timer
    // again without asking the core.
    FScanWanted = On;
    UpdateScanTimer();
}

void TPageAccess::UpdateScanTimer()
{
    // start() is called only on a stopped timer, because calling it on a running one would restart
    // the interval.
    const bool run = FScanWanted && FPageActive && FAccessPagerIndex == TCardFilePage::FilePagerIndex;
    if (run && !FScanTimer->isActive())
        FScanTimer->start();
    else if (!run)
        FScanTimer->stop();
}

void TPageAccess::ScanTimerTimer()
{
    // A message box or dialog runs its own event loop: a tick there would
    // change the list behind it.
    if (QApplication::activeModalWidget())
        return;
    // The file core does the work of each tick, under Run.
    Run([this] { FFiles.ScanTimerTimer(); });
}

void TPageAccess::WorkPageChanged(bool Active)
{
    // The flag is set before the core hears of the change and before the timer is checked, so
    // UpdateScanTimer sees the new state.
    FPageActive = Active;
    FFiles.WorkPageChanged(Active);
    UpdateScanTimer();
}

void TPageAccess::AccessPagerCurrentChanged(int Index)
{
    // This turns away the currentChanged signals that showPager itself causes.
    if (FKeepingPager)
        return;
    const auto showPager = [this](int To) {
        FKeepingPager = true;
        FAccessPager->setCurrentIndex(To);
        FKeepingPager = false;
    };
    // Only a move to the device tab from another tab asks first; moving to the file tab, or
    // picking the device tab while it is already in front, is not asked about.
    if (Index == TCardFilePage::DevicePagerIndex && FAccessPagerIndex != Index) {
        // The question about the list comes with the list still in front.
        showPager(FAccessPagerIndex);
        bool leave = false;
        Run([this, Index, &leave] { leave = FFiles.AccessPagerChanging(Index); });
        // leave stays false when Run does not complete, so the file tab stays in front.
        if (!leave)
            return;
        // The device tab is shown again only after the core has agreed.
        showPager(Index);
    }
    FAccessPagerIndex = Index;
    // The new index is recorded before the core is told of the change, and the timer is then
    // checked against the tab now in front.
    Run([this, Index] { FFiles.AccessPagerChange(Index); });
    UpdateScanTimer();
}

bool TPageAccess::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FEditQuickCardNo && Event->type() == QEvent::KeyPress
        && IsEnter(*static_cast<QKeyEvent *>(Event))) {
        Run([this] { FFiles.Edit_QuickCardNoKeyDown(FEditQuickCardNo->text()); });
        // Enter is taken here and never reaches the line edit; other keys and events go on to the
        // base class.
        return true;
    }
    return TWorkPageWidget::eventFilter(Watched, Event);
}

// ---- the list

void TPageAccess::FindCard(const QString &Text)
{
    const int row = FFiles.FindCardRow(Text);
    // The text turns red only when a search that is not blank finds nothing; an empty search
    // clears the colour and leaves the current cell where it is.
    const bool missing = row < 0 && !Text.trimmed().isEmpty();
    FEditFindCardNo->setStyleSheet(missing ? QStringLiteral("color: #b3261e;") : QString());
    if (row < 0)
        return;
    const QModelIndex cell = FModel->index(row, FModel->ColumnOfField(AccessField::CardNo));
    FGridAccess->setCurrentIndex(cell);
    // A found card is made current and scrolled to the middle of the grid.
    FGridAccess->scrollTo(cell, QAbstractItemView::PositionAtCenter);
}

QModelIndex TPageAccess::StartRowBelowLast()
{
    TMySimpleADODataset &table = FFiles.Query_Access;
    const bool started = Run([&table] {
        // A new row left as it came is dropped rather than followed by another.
        if (table.State() == dsInsert) {
            // Whether the new row was edited is read before CheckBrowseMode runs; for a row left
            // untouched no Insert follows, so moving past the end again does not stack blank rows.
            const bool filled = table.Modified();
            table.CheckBrowseMode();
            if (!filled)
                return;
        } else {
            table.CheckBrowseMode();
        }
        table.Insert();
    });
    // An invalid index goes back to the grid when Run does not complete or the table is not in
    // insert state, such as after an untouched row.
    if (!started || table.State() != dsInsert)
        return QModelIndex();
    return FModel->index(table.RecNo(), FModel->ColumnOfField(AccessField::CardNo));
}

// ---- buttons

void TPageAccess::Btn_NewAccessFileClick()
{
    Run([this] { FFiles.Btn_NewAccessFileClick(); });
}

void TPageAccess::Btn_OpenAccessFileClick()
{
    Run([this] { FFiles.Btn_OpenAccessFileClick(); });
}

void TPageAccess::Btn_SaveAccessFileClick()
{
    Run([this] { FFiles.Btn_SaveAccessFileClick(); });
}

void TPageAccess::Btn_SaveAsAccessFileClick()
{
    Run([this] { FFiles.Btn_SaveAsAccessFileClick(); });
}

void TPageAccess::Btn_ImportfromdeviceClick()
{
    Run([this] { FFiles.Btn_ImportfromdeviceClick(); });
}

void TPageAccess::Btn_ImportfromFileClick()
{
    Run([this] { FFiles.Btn_ImportfromFileClick(); });
}

void TPageAccess::Btn_ImportCsvClick()
{
    Run([this] { FFiles.Btn_ImportCsvClick(); });
}

void TPageAccess::Btn_ExportCsvClick()
{
    Run([this] { FFiles.Btn_ExportCsvClick(); });
}

void TPageAccess::Btn_DownloadFileClick()
{
    Run([this] { FFiles.Btn_DownloadFileClick(); });
}

void TPageAccess::Btn_AccessFileAddClick()
{
    Run([this] { FFiles.Btn_AccessFileAddClick(); });
}

void TPageAccess::Btn_AccessFileDeleteClick()
{
    Run([this] { FFiles.Btn_AccessFileDeleteClick(); });
}

void TPageAccess::Btn_ClearFileCardClick()
{
    Run([this] { FFiles.Btn_ClearFileCardClick(); });
}

// ---- the card dialogs, each made for one showing

bool TPageAccess::ShowCardView(TCardViewMode Mode, TCardViewLogic &Logic)
{
    (void)Mode;
    // The main window is activated before the card view dialog is built over it.
    window()->activateWindow();
    // Each dialog lives on the stack for one showing, with the main window as its parent, and is
    // destroyed when exec returns.
    TCardViewForm dialog(Prompts(), window(), Logic);
    return dialog.exec() == QDialog::Accepted;
}

bool TPageAccess::RunCardInputDialog(TCardInputLogic &Logic)
{
    TAccessCardInputForm dialog(Prompts(), window(), Logic);
    return dialog.exec() == QDialog::Accepted;
}

// The result of exec is not looked at; the logic's Btn_OKClick has already set the master cards
// before the dialog accepts.
void TPageAccess::RunMasterCardDialog(TMasterCardLogic &Logic)
{
    TMCardSettingForm dialog(Prompts(), window(), Logic);
    dialog.exec();
}
