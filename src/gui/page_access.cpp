#include "gui/page_access.h"

TPageAccess::TPageAccess(TDefDeviceWorkFrame &Frame) : TWorkPageWidget(Frame)
{
    setObjectName(QStringLiteral("Page_Access"));
}

void TPageAccess::SetCardCount(int) {}
void TPageAccess::SetCurrentAccessFileLabel(const QString &) {}
void TPageAccess::FocusCardNoCell() {}
void TPageAccess::SetQuickCardNo(const QString &) {}
void TPageAccess::FocusQuickCardNo() {}
void TPageAccess::SetScanFromDevice(bool) {}
void TPageAccess::SetScanTimer(bool) {}

bool TPageAccess::ShowCardView(TCardViewMode, TCardViewLogic &)
{
    return false;
}

bool TPageAccess::RunCardInputDialog(TCardInputLogic &)
{
    return false;
}

void TPageAccess::RunMasterCardDialog(TMasterCardLogic &) {}
