#pragma once

#include <array>

#include "gui/work_page.h"
#include "workspace/workspace_view.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class TAccessGrid;
class TCardFilePage;
class TDatasetTableModel;
class TDeviceCardPage;
class TElidedLabel;

// Page_Access, the Access Control page: the Device Operation sub-page acts
// on the door station's cards through the card dialogs, the File Operation
// sub-page edits a card list in an access-card file.
class TPageAccess : public TWorkPageWidget, public TCardFileView, public TDeviceCardView {
    Q_OBJECT
public:
    TPageAccess(TDeviceWorkspace &Workspace, TCardFilePage &Files, TDeviceCardPage &Cards);
    ~TPageAccess() override;

    void ApplyLanguage() override;

    void SetCardCount(int Count) override;
    void SetCurrentAccessFileLabel(const QString &Text) override;
    void FocusCardNoCell() override;
    void SetQuickCardNo(const QString &Text) override;
    void FocusQuickCardNo() override;
    void SetScanFromDevice(bool Ticked) override;
    // The core wants the quick scan on or off; the timer runs only while
    // the File Operation sub-page is in front.
    void SetScanTimer(bool On) override;
    // The workspace's page changed; Active: this page is in front.
    void WorkPageChanged(bool Active);

    // Without the dialogs nothing is confirmed and no card is added.
    bool ShowCardView(TCardViewMode Mode, TCardViewLogic &Logic) override;
    bool RunCardInputDialog(TCardInputLogic &Logic) override;
    void RunMasterCardDialog(TMasterCardLogic &Logic) override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    struct TDeviceButton {
        QPushButton *Button;
        QLabel *Description;
        QString *Caption;
        QString *Text;
    };

    QWidget *BuildDevicePage();
    QWidget *BuildFilePage();
    // The grid on the core's card list.
    void BindGrid();
    void AccessPagerCurrentChanged(int Index);
    void UpdateScanTimer();
    void ScanTimerTimer();
    void FindCard(const QString &Text);
    QPushButton *FileButton(const char *Name, void (TPageAccess::*Click)());
    QModelIndex StartRowBelowLast();

    void Btn_NewAccessFileClick();
    void Btn_OpenAccessFileClick();
    void Btn_SaveAccessFileClick();
    void Btn_SaveAsAccessFileClick();
    void Btn_ImportfromdeviceClick();
    void Btn_ImportfromFileClick();
    void Btn_ImportCsvClick();
    void Btn_ExportCsvClick();
    void Btn_DownloadFileClick();
    void Btn_AccessFileAddClick();
    void Btn_AccessFileDeleteClick();
    void Btn_ClearFileCardClick();

    TCardFilePage &FFiles;
    TDeviceCardPage &FCards;
    QTabWidget *FAccessPager;
    int FAccessPagerIndex = 0;
    bool FKeepingPager = false;
    bool FPageActive = false;
    bool FScanWanted = false;

    // Device Operation
    QWidget *FPagerDevice;
    std::array<TDeviceButton, 7> FDeviceButtons;
    QLabel *FLabelFAccessOperationNote;

    // File Operation
    QWidget *FPagerFile;
    QPushButton *FBtnNewAccessFile;
    QPushButton *FBtnOpenAccessFile;
    QPushButton *FBtnSaveAccessFile;
    QPushButton *FBtnSaveAsAccessFile;
    QPushButton *FBtnImportfromdevice;
    QPushButton *FBtnImportfromFile;
    QPushButton *FBtnImportCsv;
    QPushButton *FBtnExportCsv;
    QPushButton *FBtnDownloadFile;
    QGroupBox *FGBCardList;
    QLabel *FLabelPCurrFileName;
    TElidedLabel *FLabelCurrentAccessFile;
    QLineEdit *FEditFindCardNo;
    TAccessGrid *FGridAccess;
    TDatasetTableModel *FModel = nullptr;
    QPushButton *FBtnAccessFileAdd;
    QPushButton *FBtnAccessFileDelete;
    QPushButton *FBtnClearFileCard;
    QLabel *FLabelPTotalCardCount;
    QLabel *FLabelCardCount;
    QLabel *FLabelPQuickScanInput;
    QLabel *FLabelPUserCode;
    QComboBox *FCBQuickUserCode;
    QLabel *FLabelPCardNo;
    QLineEdit *FEditQuickCardNo;
    QCheckBox *FChkScanFromDevice;
    QTimer *FScanTimer;
};
