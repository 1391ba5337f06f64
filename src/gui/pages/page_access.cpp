/*
 * Hosts two tabs, the device-card sub-page and the card-file sub-page, and keeps the card-file
 * core informed of which tab is current. Leaving the file tab for the device tab first asks the
 * core, with the file tab still shown; a refusal keeps the file tab. FAccessPagerIndex records the
 * last accepted tab. FKeepingPager hides this class's own tab switches from the change handler.
 * UpdateInFront marks the file sub-page as in front only while this page is active and the file
 * tab is current, which gates its scan timer.
 */
#include "gui/pages/page_access.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/pages/page_card_file.h"
#include "gui/pages/page_device_card.h"
#include "gui/widgets/page_widgets.h"
#include "l10n/language_str.h"
#include "workspace/card_file_page.h"

TPageAccess::TPageAccess(TDeviceWorkspace &Workspace, TCardFilePage &Files, TDeviceCardPage &Cards)
    : TWorkPageWidget(Workspace), FFiles(Files)
{
    setObjectName(QStringLiteral("Page_Access"));

    FAccessPager = Named<QTabWidget>(this, "AccessPager");
    FPagerDevice = new TPageDeviceCard(Workspace, Cards);
    FPagerFile = new TPageCardFile(Workspace, Files);
    // ApplyLanguage addresses the tabs by DevicePagerIndex and FilePagerIndex, so those constants
    // must match this add order.
    FAccessPager->addTab(FPagerDevice, QString());
    FAccessPager->addTab(FPagerFile, QString());
    FAccessPager->setCurrentIndex(TCardFilePage::DevicePagerIndex);
    FAccessPagerIndex = TCardFilePage::DevicePagerIndex;

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->addWidget(FAccessPager);

    // Connected only after the tabs exist and the index is set, so those setup changes never reach
    // the handler.
    connect(FAccessPager, &QTabWidget::currentChanged, this, [this](int Index) { AccessPagerCurrentChanged(Index); });
}

void TPageAccess::ApplyLanguage()
{
    FAccessPager->setTabText(TCardFilePage::DevicePagerIndex, Txt::Label_AccessPager_Device);
    FAccessPager->setTabText(TCardFilePage::FilePagerIndex, Txt::Label_AccessPager_File);
    FPagerDevice->ApplyLanguage();
    FPagerFile->ApplyLanguage();
    FFiles.ApplyLanguage();
}

void TPageAccess::WorkPageChanged(bool Active)
{
    FPageActive = Active;
    FFiles.WorkPageChanged(Active);
    UpdateInFront();
}

void TPageAccess::StopCardScan()
{
    // setChecked does not emit clicked, so unticking the box does not call the core a second time.
    FFiles.Chk_ScanFromDeviceClick(false);
    FPagerFile->SetScanFromDevice(false);
}

void TPageAccess::UpdateInFront()
{
    FPagerFile->SetInFront(FPageActive && FAccessPagerIndex == TCardFilePage::FilePagerIndex);
}

void TPageAccess::ShowFilePager()
{
    FAccessPager->setCurrentIndex(TCardFilePage::FilePagerIndex);
}

void TPageAccess::AccessPagerCurrentChanged(int Index)
{
    // Set while showPager switches tabs itself; those switches are not user choices.
    if (FKeepingPager)
        return;
    const auto showPager = [this](int To) {
        FKeepingPager = true;
        FAccessPager->setCurrentIndex(To);
        FKeepingPager = false;
    };
    // Only leaving for the device tab asks; a switch to the file tab goes straight through.
    if (Index == TCardFilePage::DevicePagerIndex && FAccessPagerIndex != Index) {
        // The question about the list comes with the list still in front.
        showPager(FAccessPagerIndex);
        bool leave = false;
        // If Run fails, leave stays false and the file tab remains. Example: the file tab is
        // current and the user picks the device tab; the handler puts the file tab back, asks,
        // gets false and returns, leaving FAccessPagerIndex unchanged.
        Run([this, Index, &leave] { leave = FFiles.AccessPagerChanging(Index); });
        if (!leave)
            return;
        // The user agreed, so the device tab is shown again, this time under the guard.
        showPager(Index);
    }
    FAccessPagerIndex = Index;
    Run([this, Index] { FFiles.AccessPagerChange(Index); });
    UpdateInFront();
}
