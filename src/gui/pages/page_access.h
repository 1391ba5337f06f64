#pragma once

#include "gui/pages/work_page.h"

class QTabWidget;
class TCardFilePage;
class TDeviceCardPage;
class TPageCardFile;
class TPageDeviceCard;

// Page_Access, the Access Control page: the Device Operation sub-page acts
// on the door station's cards through the card dialogs, the File Operation
// sub-page edits a card list in an access-card file.
class TPageAccess : public TWorkPageWidget {
    Q_OBJECT
public:
    TPageAccess(TDeviceWorkspace &Workspace, TCardFilePage &Files, TDeviceCardPage &Cards);

    void ApplyLanguage() override;
    // The workspace's page changed; Active: this page is in front.
    void WorkPageChanged(bool Active);
    // At close: the quick card scan stops and its box is unticked.
    void StopCardScan();
    // The File Operation part in front; going there never asks.
    void ShowFilePager();

private:
    void AccessPagerCurrentChanged(int Index);
    void UpdateInFront();

    TCardFilePage &FFiles;
    QTabWidget *FAccessPager;
    TPageDeviceCard *FPagerDevice;
    TPageCardFile *FPagerFile;
    int FAccessPagerIndex = 0;
    bool FKeepingPager = false;
    bool FPageActive = false;
};
