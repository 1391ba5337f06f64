#include "gui/dialogs/comm_setting_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include "app/config.h"
#include "gui/widgets/page_widgets.h"
#include "gui/widgets/pictures.h"
#include "l10n/language_str.h"

namespace {

// Long /dev/serial/by-id names keep their start and their end.
QString ElideMiddle(const QString &Text, int Max)
{
    if (Text.size() <= Max)
        return Text;
    const int head = (Max - 1) / 2;
    return Text.left(head) + QChar(0x2026) + Text.right(Max - 1 - head);
}

} // namespace

TCommSettingForm::TCommSettingForm(TPrompts &Prompts, QWidget *Parent)
    : TBaseBoxForm(Prompts, Parent),
      FLabelComPort(new QLabel(BKPanel())),
      FEditComPort(new QComboBox(BKPanel())),
      FLabelPortTarget(new QLabel(BKPanel())),
      FLabelBaudRate(new QLabel(BKPanel())),
      FEditBaudRate(new QSpinBox(BKPanel()))
{
    setObjectName(QStringLiteral("TCommSettingForm"));
    FLabelComPort->setObjectName(QStringLiteral("Label_ComPort"));
    FEditComPort->setObjectName(QStringLiteral("Edit_ComPort"));
    FLabelPortTarget->setObjectName(QStringLiteral("Label_PortTarget"));
    FLabelBaudRate->setObjectName(QStringLiteral("Label_BaudRate"));
    FEditBaudRate->setObjectName(QStringLiteral("Edit_BaudRate"));
    FLabelComPort->setBuddy(FEditComPort);
    FLabelBaudRate->setBuddy(FEditBaudRate);
    FLabelPortTarget->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ShowsValue(FLabelPortTarget);

    bool configListed = false;
    for (const TPortTarget &target : ListPorts(ListedPorts)) {
        AddPort(target);
        configListed = configListed || target.Port == ConfigPort;
    }
    // A port set outside the list is shown as it is rather than lost.
    if (!configListed)
        AddPort(PortTarget(ConfigPort));
    for (int i = 0; i < FEditComPort->count(); ++i)
        if (EntryPort(i) == ConfigPort)
            FEditComPort->setCurrentIndex(i);
    FEditComPort->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // The bus speed is fixed: the field only carries it through.
    FEditBaudRate->setRange(1, 4000000);
    FEditBaudRate->setValue(ConfigBaud);
    FLabelBaudRate->setVisible(false);
    FEditBaudRate->setVisible(false);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(FLabelComPort, 0, 0);
    grid->addWidget(FEditComPort, 0, 1);
    grid->addWidget(FLabelPortTarget, 1, 1);
    grid->addWidget(FLabelBaudRate, 2, 0);
    grid->addWidget(FEditBaudRate, 2, 1);
    grid->setColumnStretch(1, 1);
    ContentLayout()->addLayout(grid);
    ContentLayout()->addStretch(1);

    connect(FEditComPort, &QComboBox::currentIndexChanged, this, [this] { Run([this] { ShowSelectedTarget(); }); });
    ShowSelectedTarget();
    setMinimumWidth(360);
    ApplyLanguage();
}

void TCommSettingForm::AddPort(const TPortTarget &Target)
{
    QString text = PortName(Target.Port);
    if (!Target.Device.isEmpty())
        text += QStringLiteral("  (%1)").arg(ElideMiddle(Target.Device, 36));
    FEditComPort->addItem(PortMarkIcon(Target.Exists), text, Target.Port);
    const int index = FEditComPort->count() - 1;
    FEditComPort->setItemData(index, Target.Device.isEmpty() ? Target.Path : Target.Device, Qt::ToolTipRole);
    FEditComPort->setItemData(index, Target.Exists, Qt::UserRole + 1);
    FEditComPort->setItemData(index, Target.Path, Qt::UserRole + 2);
    FEditComPort->setItemData(index, Target.Device, Qt::UserRole + 3);
}

int TCommSettingForm::EntryPort(int Index) const
{
    return FEditComPort->itemData(Index).toInt();
}

void TCommSettingForm::ShowSelectedTarget()
{
    const int index = FEditComPort->currentIndex();
    if (index < 0) {
        SetValue(FLabelPortTarget, QString());
        return;
    }
    const QString path = FEditComPort->itemData(index, Qt::UserRole + 2).toString();
    if (path.isEmpty()) {
        SetValue(FLabelPortTarget, Txt::Label_NotAPortNumber);
        return;
    }
    // Linux names the device, Windows its driver's name for it.
    const QString device = FEditComPort->itemData(index, Qt::UserRole + 3).toString();
    const QString shown = device.isEmpty() ? path : device;
    const bool exists = FEditComPort->itemData(index, Qt::UserRole + 1).toBool();
    SetValue(FLabelPortTarget, QStringLiteral("%1: %2").arg(
        ElideMiddle(shown, 44), exists ? Txt::Label_PortPresent : Txt::Label_PortNotPresent));
    FLabelPortTarget->setToolTip(shown);
}

void TCommSettingForm::ApplyLanguage()
{
    TBaseBoxForm::ApplyLanguage();
    FLabelComPort->setText(Txt::Label_ComPort);
    FLabelBaudRate->setText(Txt::Label_BaudRate);
    FEditComPort->setAccessibleName(Txt::Label_ComPort);
    FEditBaudRate->setAccessibleName(Txt::Label_BaudRate);
    FLabelPortTarget->setAccessibleDescription(Txt::Label_PortDevice);
    setWindowTitle(Txt::Title_ComSetting);
}

void TCommSettingForm::Btn_OKClick()
{
    const int index = FEditComPort->currentIndex();
    if (index >= 0)
        ConfigPort = EntryPort(index);
    ConfigBaud = FEditBaudRate->value();
    accept();
}
