#pragma once

#include <array>

#include "gui/pages/work_page.h"
#include "workspace/params_page.h"
#include "workspace/workspace_view.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TParamPage;

// Page_Info, the Information page: the door station's identity and card
// summary, whether it is linked, and the two installer tags (of Tags).
class TPageInfo : public TWorkPageWidget, public TInfoView, public TTagView {
    Q_OBJECT
public:
    TPageInfo(TDeviceWorkspace &Workspace, TParamPage &Tags);

    void ApplyLanguage() override;

    void ShowDeviceInfo(const TDeviceInfoTexts &Texts) override;
    // Label_PDevLink when Linked, Label_PDevUnLink otherwise.
    void ShowLinked(bool Linked);
    void ShowTags(const TTagValues &Values) override;
    TTagValues CollectTags() override;

private:
    TParamPage &FTags;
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
