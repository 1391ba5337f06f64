#pragma once

#include "gui/pages/work_page.h"
#include "workspace/workspace_view.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTimer;
class TAccessGrid;
class TCardFilePage;
class TDatasetTableModel;
class TElidedLabel;

// AccessPager_File, the File Operation sub-page of the Access Control page:
// a card list in an access-card file (Grid_Access), its file and append
// buttons, a find box, and quick input with Scan From Device.
class TPageCardFile : public TWorkPageWidget, public TCardFileView {
    Q_OBJECT
public:
    TPageCardFile(TDeviceWorkspace &Workspace, TCardFilePage &Page);

    void ApplyLanguage() override;

    void SetCardCount(int Count) override;
    void SetCurrentAccessFileLabel(const QString &Text) override;
    void FocusCardNoCell() override;
    void SetQuickCardNo(const QString &Text) override;
    void FocusQuickCardNo() override;
    void SetScanFromDevice(bool Ticked) override;
    // The core wants the quick scan on or off; the timer runs only while
    // this sub-page is in front.
    void SetScanTimer(bool On) override;
    // The sub-page is in front of the window, or no longer.
    void SetInFront(bool InFront);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The buttons of the table above the list, or of those below it, in
    // Parent and in the table's order; appended to FButtons.
    void MakeButtons(bool BelowList, QWidget *Parent);
    // The grid on the core's card list.
    void BindGrid();
    void UpdateScanTimer();
    void ScanTimerTimer();
    void FindCard(const QString &Text);
    QModelIndex StartRowBelowLast();

    TCardFilePage &FPage;
    bool FInFront = false;
    bool FScanWanted = false;

    QList<QPushButton *> FButtons;
    QGroupBox *FGBCardList;
    QLabel *FLabelPCurrFileName;
    TElidedLabel *FLabelCurrentAccessFile;
    QLineEdit *FEditFindCardNo;
    TAccessGrid *FGridAccess;
    TDatasetTableModel *FModel = nullptr;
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
