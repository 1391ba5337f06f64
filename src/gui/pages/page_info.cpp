/*
 * Builds the Information page from two group boxes. The device group pairs a door-station picture
 * and link status with eight read-only caption/value rows. The install group holds the two tag
 * editors with download and clear buttons. Each row keeps its caption text as a pointer so
 * ApplyLanguage can retitle it, and ShowDeviceInfo fills values by row index, so the order of
 * FRows must match the order of fields copied there. Tag edits and button clicks go through Run,
 * the clicks to the shared TInfoPage, and the page then registers itself as that object's view.
 */
#include "gui/pages/page_info.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "device/param_fields.h"
#include "gui/widgets/page_widgets.h"
#include "gui/widgets/pictures.h"
#include "l10n/language_str.h"
#include "workspace/workspace.h"

TPageInfo::TPageInfo(TDeviceWorkspace &Workspace, TInfoPage &Page) : TWorkPageWidget(Workspace), FPage(Page)
{
    setObjectName(QStringLiteral("Page_Info"));

    FGBDeviceInfo = new QGroupBox(this);
    FGBDeviceInfo->setObjectName(QStringLiteral("GB_DeviceInfo"));
    FPicture = NamedLabel(FGBDeviceInfo, "Image_Device");
    FPicture->setPixmap(DoorStationPicture(190));
    FPicture->setAlignment(Qt::AlignCenter);
    FLabelPDevLink = NamedLabel(FGBDeviceInfo, "Label_PDevLink");
    FLabelPDevUnLink = NamedLabel(FGBDeviceInfo, "Label_PDevUnLink");
    for (QLabel *l : {FLabelPDevLink, FLabelPDevUnLink}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    FLabelPDevLink->setStyleSheet(QStringLiteral("color: #1f7a34;"));
    FLabelPDevUnLink->setStyleSheet(WarningStyle());
    // Starts in the unlinked state: only the warning label shows until ShowLinked(true) swaps the
    // two.
    FLabelPDevLink->setVisible(false);

    // A row's index is the index of its value in ShowDeviceInfo's array, so adding or moving a row
    // means changing both places in step.
    FRows = {{
        {NamedLabel(FGBDeviceInfo, "Label_PModel"), NamedLabel(FGBDeviceInfo, "Label_Model"), &Txt::Label_PModel},
        {NamedLabel(FGBDeviceInfo, "Label_PHardVersion"), NamedLabel(FGBDeviceInfo, "Label_HDVer"), &Txt::Label_PHardVersion},
        {NamedLabel(FGBDeviceInfo, "Label_PSoftVersion"), NamedLabel(FGBDeviceInfo, "Label_SoftVer"), &Txt::Label_PSoftVersion},
        {NamedLabel(FGBDeviceInfo, "Label_PSerialNo"), NamedLabel(FGBDeviceInfo, "Label_Serial"), &Txt::Label_PSerialNo},
        {NamedLabel(FGBDeviceInfo, "Label_PWorkVoltage"), NamedLabel(FGBDeviceInfo, "Label_WorkVoltage"), &Txt::Label_PWorkVoltage},
        {NamedLabel(FGBDeviceInfo, "Label_PStandByVoltage"), NamedLabel(FGBDeviceInfo, "Label_StandbyVoltage"), &Txt::Label_PStandByVoltage},
        {NamedLabel(FGBDeviceInfo, "Label_PAccessControl"), NamedLabel(FGBDeviceInfo, "Label_AccessControl"), &Txt::Label_PAccessControl},
        {NamedLabel(FGBDeviceInfo, "Label_PAccessCardNumber"), NamedLabel(FGBDeviceInfo, "Label_AccessCardNumber"), &Txt::Label_PAccessCardNumber},
    }};

    auto *picture = new QVBoxLayout;
    picture->setSpacing(12);
    picture->addStretch(1);
    picture->addWidget(FPicture);
    picture->addWidget(FLabelPDevLink);
    picture->addWidget(FLabelPDevUnLink);
    picture->addStretch(1);

    // Two columns of four caption/value pairs, in the middle of the group.
    auto *values = new QGridLayout;
    values->setHorizontalSpacing(14);
    values->setVerticalSpacing(22);
    for (int i = 0; i < int(FRows.size()); ++i) {
        // Rows 1 to 4, with rows 0 and 5 left empty as stretch so the pairs sit centred
        // vertically. For example, i = 5 gives row 2, caption in column 2 and value in column 3.
        const int row = 1 + i % 4;
        const int col = (i / 4) * 2;
        QLabel *value = FRows[i].Value;
        // Values can be selected but not edited, and are drawn as sunken panels on the Base colour
        // so they look like fields.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setFrameShape(QFrame::StyledPanel);
        value->setFrameShadow(QFrame::Sunken);
        value->setMinimumWidth(150);
        value->setMinimumHeight(24);
        value->setAutoFillBackground(true);
        value->setBackgroundRole(QPalette::Base);
        value->setContentsMargins(4, 2, 4, 2);
        ShowsValue(value, FRows[i].Caption);
        values->addWidget(FRows[i].Caption, row, col);
        values->addWidget(value, row, col + 1);
    }
    // Only the value columns, 1 and 3, stretch; the captions keep their natural width.
    values->setColumnStretch(1, 1);
    values->setColumnStretch(3, 1);
    values->setRowStretch(0, 1);
    // Equal stretch on the empty rows above and below is what centres the four rows.
    values->setRowStretch(5, 1);

    auto *device = new QHBoxLayout(FGBDeviceInfo);
    device->setContentsMargins(16, 12, 16, 16);
    device->setSpacing(24);
    device->addLayout(picture);
    device->addLayout(values, 1);

    FGBInstallInfo = new QGroupBox(this);
    FGBInstallInfo->setObjectName(QStringLiteral("GB_InstallInfo"));
    FLabelPProjectName = NamedLabel(FGBInstallInfo, "Label_PProjectName");
    FLabelPBlockName = NamedLabel(FGBInstallInfo, "Label_PBlockName");
    FEditProjectName = new QLineEdit(FGBInstallInfo);
    FEditProjectName->setObjectName(QStringLiteral("Edit_ProjectName"));
    FEditDeviceName = new QLineEdit(FGBInstallInfo);
    FEditDeviceName->setObjectName(QStringLiteral("Edit_DeviceName"));
    for (QLineEdit *e : {FEditProjectName, FEditDeviceName})
        e->setMaxLength(TagMaxLength);
    // The buddies send focus to the matching editor when a caption's mnemonic is used.
    FLabelPProjectName->setBuddy(FEditProjectName);
    FLabelPBlockName->setBuddy(FEditDeviceName);
    FBtnDownloadTags = new QPushButton(FGBInstallInfo);
    FBtnDownloadTags->setObjectName(QStringLiteral("Btn_DownloadTags"));
    FBtnClearTags = new QPushButton(FGBInstallInfo);
    FBtnClearTags->setObjectName(QStringLiteral("Btn_ClearTags"));

    auto *tags = new QGridLayout(FGBInstallInfo);
    tags->setContentsMargins(16, 12, 16, 16);
    tags->setHorizontalSpacing(14);
    tags->setVerticalSpacing(10);
    tags->addWidget(FLabelPProjectName, 0, 0);
    tags->addWidget(FEditProjectName, 0, 1);
    tags->addWidget(FLabelPBlockName, 1, 0);
    tags->addWidget(FEditDeviceName, 1, 1);
    tags->setColumnStretch(1, 1);
    // Column 2 is an empty gap of at least 24 pixels between the editors and the buttons.
    tags->setColumnMinimumWidth(2, 24);
    tags->addWidget(FBtnDownloadTags, 0, 3);
    tags->addWidget(FBtnClearTags, 1, 3);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(10, 10, 10, 10);
    page->setSpacing(10);
    // The device group takes the spare height; the install group keeps its natural size.
    page->addWidget(FGBDeviceInfo, 1);
    page->addWidget(FGBInstallInfo);

    // Every change of a tag, typed or filled by a read, marks the document.
    for (QLineEdit *e : {FEditProjectName, FEditDeviceName})
        connect(e, &QLineEdit::textChanged, this, [this] { Run([this] { MarkChanged(); }); });
    connect(FBtnDownloadTags, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_DownloadTagsClick(); }); });
    connect(FBtnClearTags, &QPushButton::clicked, this,
            [this] { Run([this] { FPage.Btn_ClearTagsClick(); }); });

    // Registering last means the core reaches this view only after all its widgets and connections
    // exist.
    Page.SetView(*this);
}

void TPageInfo::ApplyLanguage()
{
    FGBDeviceInfo->setTitle(Txt::Label_GBDeviceInfo);
    FLabelPDevLink->setText(Txt::Label_PDevLink);
    FLabelPDevUnLink->setText(Txt::Label_PDevUnLink);
    for (const TInfoRow &row : FRows)
        row.Caption->setText(*row.Text);
    FGBInstallInfo->setTitle(Txt::Label_GBInstallInfo);
    FLabelPProjectName->setText(Txt::Label_PProjectName);
    FLabelPBlockName->setText(Txt::Label_PBlockName);
    // The editors' accessible names follow the language together with their caption labels.
    FEditProjectName->setAccessibleName(Txt::Label_PProjectName);
    FEditDeviceName->setAccessibleName(Txt::Label_PBlockName);
    FBtnDownloadTags->setText(Txt::Btn_DownloadTags);
    FBtnClearTags->setText(Txt::Btn_ClearTags);
}

void TPageInfo::ShowDeviceInfo(const TDeviceInfoTexts &Texts)
{
    // Copied in row order. For example, texts[4], WorkVoltage, lands in FRows[4], the
    // Label_WorkVoltage value.
    const std::array<QString, 8> texts {Texts.Model, Texts.HDVersion, Texts.SoftVersion, Texts.Serial,
                                        Texts.WorkVoltage, Texts.StandbyVoltage, Texts.AccessControl,
                                        Texts.AccessCardNumber};
    for (std::size_t i = 0; i < FRows.size(); ++i)
        SetValue(FRows[i].Value, texts[i]);
}

void TPageInfo::ShowLinked(bool Linked)
{
    // Exactly one of the two status labels is visible after this call.
    FLabelPDevLink->setVisible(Linked);
    FLabelPDevUnLink->setVisible(!Linked);
}

void TPageInfo::ShowTags(const TTagValues &Values)
{
    FEditProjectName->setText(Values.ProjectName);
    FEditDeviceName->setText(Values.DeviceName);
}

TTagValues TPageInfo::CollectTags()
{
    // Returns the editors' texts as they stand, project name first, limited only by the editors'
    // maximum length.
    return {FEditProjectName->text(), FEditDeviceName->text()};
}
