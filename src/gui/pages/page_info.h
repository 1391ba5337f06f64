#pragma once

#include <array>

#include "gui/pages/work_page.h"
#include "workspace/workspace_view.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TInfoPage;

// Page_Info, the Information page: the door station's identity and card
// summary, whether it is linked, and the two installer tags.
class TPageInfo : public TWorkPageWidget, public TInfoView {
    Q_OBJECT
public:
    TPageInfo(TDeviceWorkspace &Workspace, TInfoPage &Page);

    void ApplyLanguage() override;

    void ShowDeviceInfo(const TDeviceInfoTexts &Texts) override;
    // Label_PDevLink when Linked, Label_PDevUnLink otherwise.
    void ShowLinked(bool Linked);
    void ShowTags(const TTagValues &Values) override;
    TTagValues CollectTags() override;

private:
    TInfoPage &FPage;
    struct TInfoRow {
        QLabel *Caption;
        QLabel *Value;
        QString *Text; // caption's named text
    };

    QGroupBox *FGBDeviceInfo;
    QLabel *FPicture;
    QLabel *FLabelPDevLink;
    QLabel *FLabelPDevUnLink;
    std::array<TInfoRow, 8> FRows;

    QGroupBox *FGBInstallInfo;
    QLabel *FLabelPProjectName;
    QLineEdit *FEditProjectName;
    QLabel *FLabelPBlockName;
    QLineEdit *FEditDeviceName;
    QPushButton *FBtnDownloadTags;
    QPushButton *FBtnClearTags;
};
