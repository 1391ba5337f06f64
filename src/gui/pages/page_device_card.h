#pragma once

#include <array>

#include "gui/pages/work_page.h"
#include "workspace/workspace_view.h"

class QLabel;
class QPushButton;
class TDeviceCardPage;

// AccessPager_Device, the Device Operation sub-page of the Access Control
// page: the buttons that act on the door station's cards, and the card
// dialogs they open.
class TPageDeviceCard : public TWorkPageWidget, public TDeviceCardView {
    Q_OBJECT
public:
    TPageDeviceCard(TDeviceWorkspace &Workspace, TDeviceCardPage &Page);

    void ApplyLanguage() override;

    // Each dialog is made for one showing.
    bool ShowCardView(TCardViewMode Mode, TCardViewLogic &Logic) override;
    bool RunCardInputDialog(TCardInputLogic &Logic) override;
    void RunMasterCardDialog(TMasterCardLogic &Logic) override;

private:
    struct TButtonRow {
        QPushButton *Button;
        QLabel *Description;
        const QString *Caption;
        const QString *Text;
    };

    TDeviceCardPage &FPage;
    std::array<TButtonRow, 7> FButtons;
    QLabel *FLabelFAccessOperationNote;
};
