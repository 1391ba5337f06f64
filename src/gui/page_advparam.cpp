/*
 * Runs the advanced-parameter page, split into two tabs. Part 1's editors come from a field table
 * that FBinding builds and moves values through. Part 2 is laid out by hand: read-only displays,
 * three secret edits and a room-table option box. ShowAdvParams fills every widget and keeps the
 * whole value set in FShown. CollectAdvParams starts from that copy and overwrites only the
 * editable fields, so the values that are only shown go back as they were last shown. Any edit
 * marks the document through Run, and both buttons hand off to the page core.
 */
#include "gui/page_advparam.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "workspace/workspace.h"

namespace {

using A = TAdvParamValues;

// One entry per Part 1 row: the editor's name, the member it edits, its two label names, a range
// (only the volume edit has one), and option captions (empty for the volume edit). The trailing
// number is 1 only for CB_ToneSelect, whose captions begin at _1; every other list has 0 and
// captions from _0.
const std::vector<TParamField<A>> &Part1Fields()
{
    // Function-local static, built once on the first call; later calls, including the row count
    // taken in the constructor, get this same vector.
    static const std::vector<TParamField<A>> fields {
        {"CB_CardMemory", &A::CardMemory, "Label_PCardMemory", "Label_FCardMemory", {},
         {"Label_CardMemory_0", "Label_CardMemory_1"}, 0},
        {"CB_DoorplateMode", &A::DoorplateMode, "Label_PDoorplateMode", "Label_FDoorplateMode", {},
         {"Label_DoorplateMode_0", "Label_DoorplateMode_1"}, 0},
        {"CB_DSIMTalking", &A::DSIMTalking, "Label_PDSIMTalking", "Label_FDSIMTalking", {},
         {"Label_DSIMTalking_0", "Label_DSIMTalking_1"}, 0},
        {"CB_DSNTTalking", &A::DSNTTalking, "Label_PDSNTTalking", "Label_FDSNTTalking", {},
         {"Label_DSNTTalking_0", "Label_DSNTTalking_1"}, 0},
        {"CB_ToneSelect", &A::ToneSelect, "Label_PToneSelect", "Label_FToneSelect", {},
         {"Label_ToneSelect_1", "Label_ToneSelect_2", "Label_ToneSelect_3", "Label_ToneSelect_4",
          "Label_ToneSelect_5", "Label_ToneSelect_6", "Label_ToneSelect_7", "Label_ToneSelect_8",
          "Label_ToneSelect_9", "Label_ToneSelect_10", "Label_ToneSelect_11", "Label_ToneSelect_12"},
         1},
        {"Edit_ToneVolume", &A::ToneVoluem, "Label_PToneVolume", "Label_FToneVolume", ToneVolumeRange, {}, 0},
        {"CB_DateMode", &A::DateMode, "Label_PDateMode", "Label_FDateMode", {},
         {"Label_DateMode_0", "Label_DateMode_1"}, 0},
        {"CB_TimeMode", &A::TimeMode, "Label_PTimeMode", "Label_FTimeMode", {},
         {"Label_TimeMode_0", "Label_TimeMode_1"}, 0},
        {"CB_NameListDisplayMode", &A::NameListDisplayMode, "Label_PNameListDisplayMode",
         "Label_FNameListDisplayMode", {}, {"Label_NameListDisplayMode_0", "Label_NameListDisplayMode_1"}, 0},
        {"CB_WorkingMode", &A::WorkingMode, "Label_PWorkingMode", "Label_FWorkingMode", {},
         {"Label_WorkingMode_0", "Label_WorkingMode_1"}, 0},
        {"CB_DisplayMode", &A::DisplayMode, "Label_PDisplayMode", "Label_FDisplayMode", {},
         {"Label_DisplayMode_0", "Label_DisplayMode_1"}, 0},
    };
    return fields;
}

} // namespace

// Builds the display-only boxes of Part 2. ClickFocus keeps Tab from stopping on them while a
// click can still select the text.
QLineEdit *TPageAdvParam::ReadOnlyEdit(const char *Name, QWidget *Parent)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QLatin1String(Name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    // Looks shown, not editable.
    QPalette shown = edit->palette();
    shown.setColor(QPalette::Base, shown.color(QPalette::Window));
    edit->setPalette(shown);
    return edit;
}

// FPart1 and FPart2 start without a parent; addTab below puts them under the pager. The TParamRows
// objects lay out rows on those two widgets.
TPageAdvParam::TPageAdvParam(TDeviceWorkspace &Workspace, TAdvParamPage &Page)
    : TWorkPageWidget(Workspace),
      FPage(Page),
      FPager(new QTabWidget(this)),
      FPart1(new QWidget),
      FPart2(new QWidget),
      FRows1(std::make_unique<TParamRows>(FPart1)),
      FRows2(std::make_unique<TParamRows>(FPart2)),
      FBtnResetAdvParams(
          NotedButton("Btn_ResetAdvParams", "Btn_ResetParams", "Label_PAdvRestoreToDefault", this)),
      FBtnAdvParameterDownload(
          NotedButton("Btn_AdvParameterDownload", "Btn_ParameterDownload", "Label_PDownLoadAdvParam", this))
{
    setObjectName(QStringLiteral("Page_AdvParam"));
    FPager->setObjectName(QStringLiteral("AdvParamPager"));
    FPart1->setObjectName(QStringLiteral("Page_AdvParam1"));
    FPart2->setObjectName(QStringLiteral("Page_AdvParam2"));
    FPager->addTab(FPart1, QStringLiteral("Part 1"));
    FPager->addTab(FPart2, QStringLiteral("Part 2"));

    // Every change of an edited value, typed or filled by a read, marks the
    // document; the values shown only cannot change.
    const auto changed = [this] { Run([this] { MarkChanged(); }); };
    FBinding.Build(Part1Fields(), *FRows1, FPart1, changed);
    // The table has 11 fields, so the stretch goes on row 11, which pushes spare height below the
    // fields.
    FRows1->Layout()->setRowStretch(int(Part1Fields().size()), 1);

    FEditAddress = ReadOnlyEdit("Edit_Address", FPart2);
    FEditLanguage = ReadOnlyEdit("Edit_Language", FPart2);
    FUnlockCode1 = SecretEdit("Edit_UnlockCode1", UnlockCodeBytes, FPart2);
    FUnlockCode2 = SecretEdit("Edit_UnlockCode2", UnlockCodeBytes, FPart2);
    FInputMode = SecretEdit("Edit_InputMode", InputModeBytes, FPart2);
    FRoomTableMode = new TOptionBox("Edit_RoomTableMode", {"Label_RoomTableMode1", "Label_RoomTableMode2"}, 0,
                                    true, FPart2);
    FEditCallCount = ReadOnlyEdit("Edit_CallCount", FPart2);
    FEditSuccCallCount = ReadOnlyEdit("Edit_SuccCallCount", FPart2);
    FEditUnlockCount = ReadOnlyEdit("Edit_UnlockCount", FPart2);
    FRows2->Add(FEditAddress, "Label_PAddress", "Label_FAddress");
    FRows2->Add(FEditLanguage, "Label_PLanguage", "Label_FLanguage");
    FRows2->Add(FUnlockCode1.Cell, FUnlockCode1.Edit, "Label_PUnlockCode1", "Label_FUnlockCode1");
    FRows2->Add(FUnlockCode2.Cell, FUnlockCode2.Edit, "Label_PUnlockCode2", "Label_FUnlockCode2");
    FRows2->Add(FInputMode.Cell, FInputMode.Edit, "Label_PInputMode", "Label_FInputMode");
    FRows2->Add(FRoomTableMode, "Label_PRoomTableMode", "Label_FRoomTableMode");
    FRows2->Add(FEditCallCount, "Label_PCallCount", "Label_FCallCount");
    FRows2->Add(FEditSuccCallCount, "Label_PSuccCallCount", "Label_FSuccCallCount");
    FRows2->Add(FEditUnlockCount, "Label_PUnlockCount", "Label_FUnlockCount");
    // Nine rows were added above, so row 9 takes the spare height, as on Part 1.
    FRows2->Layout()->setRowStretch(9, 1);
    // The secret edits and the room-table box are outside FBinding, so they get the change signal
    // here. The read-only boxes get none because they only show values.
    for (const TSecretEdit &secret : {FUnlockCode1, FUnlockCode2, FInputMode})
        connect(secret.Edit, &QLineEdit::textChanged, this, changed);
    connect(FRoomTableMode, &QComboBox::currentTextChanged, this, changed);
    // Part 2's edits as wide as Part 1's lists, so both pages line up.
    FRows2->Layout()->setColumnMinimumWidth(1, 240);
    FRows1->Layout()->setColumnMinimumWidth(1, 240);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 8, 10, 10);
    page->setSpacing(10);
    page->addWidget(FPager, 1);
    page->addWidget(NotedButtonBar({FBtnResetAdvParams, FBtnAdvParameterDownload}, this));

    connect(FBtnResetAdvParams.Button, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ResetAdvParamsClick(); }); });
    connect(FBtnAdvParameterDownload.Button, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_AdvParameterDownloadClick(); }); });
    // Registered last, so the core only ever sees a fully built view.
    Page.SetView(*this);
}

TPageAdvParam::~TPageAdvParam() = default;

void TPageAdvParam::ApplyLanguage()
{
    FRows1->ApplyLanguage();
    FRows2->ApplyLanguage();
    FBinding.ApplyLanguage();
    FRoomTableMode->ApplyLanguage();
    for (const TSecretEdit &secret : {FUnlockCode1, FUnlockCode2, FInputMode}) {
        // The tooltip text is built from each edit's accessible name; only the word Show is a
        // fixed literal.
        const QString shows = QStringLiteral("Show %1").arg(secret.Edit->accessibleName());
        secret.Show->setToolTip(shows);
        secret.Show->setAccessibleName(shows);
    }
    FBtnResetAdvParams.ApplyLanguage();
    FBtnAdvParameterDownload.ApplyLanguage();
    // The door station's language by its name in the new language.
    FShown.LanguageName = LanguageName(Workspace().Device().Language());
    FEditLanguage->setText(FShown.LanguageName);
}

void TPageAdvParam::ShowAdvParams(const TAdvParamValues &Values)
{
    // The whole set is kept, including address, language name and the three counters, which no
    // widget gives back.
    FShown = Values;
    FBinding.Show(Values);
    FEditAddress->setText(Values.Address);
    FEditLanguage->setText(Values.LanguageName);
    FUnlockCode1.Edit->setText(Values.UnlockCode1);
    FUnlockCode2.Edit->setText(Values.UnlockCode2);
    FInputMode.Edit->setText(Values.InputMode);
    FRoomTableMode->SetValue(Values.RoomTableMode);
    FEditCallCount->setText(QString::number(Values.TotalCallCount));
    FEditSuccCallCount->setText(QString::number(Values.SuccCallCount));
    FEditUnlockCount->setText(QString::number(Values.UnLockCount));
}

TAdvParamValues TPageAdvParam::CollectAdvParams()
{
    // Fields that no editor covers keep what ShowAdvParams or ApplyLanguage last stored.
    // FBinding.Collect then overwrites the Part 1 members, and the lines below overwrite the four
    // Part 2 values that can be edited.
    TAdvParamValues values = FShown;
    FBinding.Collect(values);
    values.UnlockCode1 = FUnlockCode1.Edit->text();
    values.UnlockCode2 = FUnlockCode2.Edit->text();
    values.InputMode = FInputMode.Edit->text();
    values.RoomTableMode = FRoomTableMode->Value();
    return values;
}
