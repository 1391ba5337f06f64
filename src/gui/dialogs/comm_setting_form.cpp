/*
 * Builds the connection dialog. One combo box lists the serial ports and, as its last entry, the
 * network device server; the server's host, port and protocol fields sit in a group box that is
 * enabled only when the network entry is chosen. The dialog starts from the ConfigPort,
 * ConfigUseNetwork, ConfigNetAddress and ConfigBaud globals, and OK writes them back. Each port
 * entry carries its port number as item data, plus its existence flag, path and device under
 * UserRole + 1 to + 3. ShowSelectedTarget reads these to describe the chosen port under the box,
 * and it runs again through Run whenever the selection changes.
 */
#include "gui/dialogs/comm_setting_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "app/config.h"
#include "common/prompts.h"
#include "gui/widgets/page_widgets.h"
#include "gui/widgets/pictures.h"
#include "l10n/language_str.h"

namespace {

// Long /dev/serial/by-id names keep their start and their end.
QString ElideMiddle(const QString &Text, int Max)
{
    if (Text.size() <= Max)
        return Text;
    // Text no longer than Max is returned unchanged; otherwise the result is exactly Max
    // characters long, with (Max - 1) / 2 characters kept at the start and the rest at the end,
    // around an ellipsis. For example, with Max 36 a 50-character path keeps 17 characters, the
    // ellipsis, then 18 characters.
    const int head = (Max - 1) / 2;
    return Text.left(head) + QChar(0x2026) + Text.right(Max - 1 - head);
}

} // namespace

TCommSettingForm::TCommSettingForm(TPrompts &Prompts, QWidget *Parent)
    : TBaseBoxForm(Prompts, Parent),
      FLabelComPort(new QLabel(BKPanel())),
      FEditComPort(new QComboBox(BKPanel())),
      FLabelPortTarget(new QLabel(BKPanel())),
      FNetBox(new QGroupBox(BKPanel())),
      FLabelNetHost(new QLabel(FNetBox)),
      FEditNetHost(new QLineEdit(FNetBox)),
      FLabelNetPort(new QLabel(FNetBox)),
      FEditNetPort(new QSpinBox(FNetBox)),
      FLabelNetProtocol(new QLabel(FNetBox)),
      FEditNetProtocol(new QComboBox(FNetBox)),
      FLabelBaudRate(new QLabel(BKPanel())),
      FEditBaudRate(new QSpinBox(BKPanel()))
{
    setObjectName(QStringLiteral("TCommSettingForm"));
    FLabelComPort->setObjectName(QStringLiteral("Label_ComPort"));
    FEditComPort->setObjectName(QStringLiteral("Edit_ComPort"));
    FLabelPortTarget->setObjectName(QStringLiteral("Label_PortTarget"));
    FNetBox->setObjectName(QStringLiteral("Group_Network"));
    FLabelNetHost->setObjectName(QStringLiteral("Label_NetHost"));
    FEditNetHost->setObjectName(QStringLiteral("Edit_NetHost"));
    FLabelNetPort->setObjectName(QStringLiteral("Label_NetPort"));
    FEditNetPort->setObjectName(QStringLiteral("Edit_NetPort"));
    FLabelNetProtocol->setObjectName(QStringLiteral("Label_NetProtocol"));
    FEditNetProtocol->setObjectName(QStringLiteral("Edit_NetProtocol"));
    FLabelBaudRate->setObjectName(QStringLiteral("Label_BaudRate"));
    FEditBaudRate->setObjectName(QStringLiteral("Edit_BaudRate"));
    FLabelComPort->setBuddy(FEditComPort);
    FLabelNetHost->setBuddy(FEditNetHost);
    FLabelNetPort->setBuddy(FEditNetPort);
    FLabelNetProtocol->setBuddy(FEditNetProtocol);
    FLabelBaudRate->setBuddy(FEditBaudRate);
    FLabelPortTarget->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ShowsValue(FLabelPortTarget);

    // configListed records whether ConfigPort appears among the entries the session reports for
    // the first ListedPorts ports.
    bool configListed = false;
    for (const TPortEntry &entry : TLinkSession::SerialPorts(ListedPorts)) {
        AddPort(entry);
        configListed = configListed || entry.Port == ConfigPort;
    }
    // A port set outside the list is shown as it is rather than lost.
    if (!configListed)
        AddPort(TLinkSession::SerialPort(ConfigPort));
    // Last, so that entry k stays port k + 1.
    FEditComPort->addItem(QString(), NetworkEntry);
    // Selects the entry that matches the saved choice: the network entry when ConfigUseNetwork is
    // set, otherwise ConfigPort's entry. The loop visits every entry, so if several entries match,
    // the last one stays selected.
    for (int i = 0; i < FEditComPort->count(); ++i)
        if (EntryPort(i) == (ConfigUseNetwork ? NetworkEntry : ConfigPort))
            FEditComPort->setCurrentIndex(i);
    // The box widens to fit its longest entry, and the eliding in AddPort keeps that width
    // bounded.
    FEditComPort->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // The address is offered even while a COM port is chosen, so switching
    // back to the device server needs no retyping.
    FEditNetHost->setMaxLength(253);
    // Accepts the full TCP port range; the default port stays until a stored address supplies
    // another one.
    FEditNetPort->setRange(1, 65535);
    FEditNetPort->setValue(DefaultNetPort);
    // Item data false means the raw protocol and true means RFC 2217; the captions are set in
    // ApplyLanguage, and OK reads the data.
    FEditNetProtocol->addItem(QString(), false);
    FEditNetProtocol->addItem(QString(), true);
    bool rfc2217 = false;
    QString host;
    int port = 0;
    // A stored address that SplitNetworkUrl can parse fills all three fields; any other address
    // goes into the host field unchanged, with the default port and the raw protocol.
    if (SplitNetworkUrl(ConfigNetAddress, rfc2217, host, port)) {
        FEditNetHost->setText(host);
        FEditNetPort->setValue(port);
        FEditNetProtocol->setCurrentIndex(rfc2217 ? 1 : 0);
    } else {
        FEditNetHost->setText(ConfigNetAddress);
    }
    auto *net = new QGridLayout(FNetBox);
    net->setHorizontalSpacing(10);
    net->addWidget(FLabelNetHost, 0, 0);
    // Host and protocol span columns 1 to 3, while the port box stays narrow in column 1; column 3
    // takes the extra width.
    net->addWidget(FEditNetHost, 0, 1, 1, 3);
    net->addWidget(FLabelNetPort, 1, 0);
    net->addWidget(FEditNetPort, 1, 1);
    net->addWidget(FLabelNetProtocol, 2, 0);
    net->addWidget(FEditNetProtocol, 2, 1, 1, 3);
    net->setColumnStretch(3, 1);

    // The bus speed is fixed: the field only carries it through.
    FEditBaudRate->setRange(1, 4000000);
    // The hidden spin box holds ConfigBaud, and OK writes it back unchanged unless setValue
    // clamped it into the range 1 to 4000000.
    FEditBaudRate->setValue(ConfigBaud);
    FLabelBaudRate->setVisible(false);
    FEditBaudRate->setVisible(false);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(FLabelComPort, 0, 0);
    grid->addWidget(FEditComPort, 0, 1);
    grid->addWidget(FLabelPortTarget, 1, 1);
    grid->addWidget(FNetBox, 2, 0, 1, 2);
    grid->addWidget(FLabelBaudRate, 3, 0);
    grid->addWidget(FEditBaudRate, 3, 1);
    grid->setColumnStretch(1, 1);
    ContentLayout()->addLayout(grid);
    ContentLayout()->addStretch(1);

    connect(FEditComPort, &QComboBox::currentIndexChanged, this, [this] { Run([this] { ShowSelectedTarget(); }); });
    // Called once directly, because the selection made above happened before the connect, so the
    // first choice needs its description too.
    ShowSelectedTarget();
    setMinimumWidth(400);
    ApplyLanguage();
}

void TCommSettingForm::AddPort(const TPortEntry &Entry)
{
    QString text = Entry.Name;
    // When a device is known, it follows the name in parentheses, elided to 36 characters.
    if (!Entry.Device.isEmpty())
        text += QStringLiteral("  (%1)").arg(ElideMiddle(Entry.Device, 36));
    FEditComPort->addItem(PortMarkIcon(Entry.Exists), text, Entry.Port);
    const int index = FEditComPort->count() - 1;
    // The tooltip shows the full device, or the path when no device is known.
    FEditComPort->setItemData(index, Entry.Device.isEmpty() ? Entry.Path : Entry.Device, Qt::ToolTipRole);
    FEditComPort->setItemData(index, Entry.Exists, Qt::UserRole + 1);
    FEditComPort->setItemData(index, Entry.Path, Qt::UserRole + 2);
    FEditComPort->setItemData(index, Entry.Device, Qt::UserRole + 3);
}

int TCommSettingForm::EntryPort(int Index) const
{
    return FEditComPort->itemData(Index).toInt();
}

bool TCommSettingForm::NetworkChosen() const
{
    // False when nothing is selected, in which case currentIndex is -1.
    return FEditComPort->currentIndex() >= 0 && EntryPort(FEditComPort->currentIndex()) == NetworkEntry;
}

void TCommSettingForm::ShowSelectedTarget()
{
    const int index = FEditComPort->currentIndex();
    FNetBox->setEnabled(NetworkChosen());
    FLabelPortTarget->setVisible(!NetworkChosen());
    // The network entry, or an empty selection, clears the description.
    if (index < 0 || NetworkChosen()) {
        SetValue(FLabelPortTarget, QString());
        return;
    }
    const QString path = FEditComPort->itemData(index, Qt::UserRole + 2).toString();
    // An entry without a path shows the Label_NotAPortNumber text instead of a target.
    if (path.isEmpty()) {
        SetValue(FLabelPortTarget, Txt::Label_NotAPortNumber);
        return;
    }
    // Linux names the device, Windows its driver's name for it.
    const QString device = FEditComPort->itemData(index, Qt::UserRole + 3).toString();
    // The description reads as the target, a colon, then present or not present; the target is
    // elided to 44 characters, and the tooltip shows it in full.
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
    // The network entry has no text until this point; findData locates it by its NetworkEntry
    // data.
    FEditComPort->setItemText(FEditComPort->findData(NetworkEntry), Txt::Label_Network);
    FNetBox->setTitle(Txt::Label_Network);
    FLabelNetHost->setText(Txt::Label_NetHost);
    FLabelNetPort->setText(Txt::Label_NetPort);
    FLabelNetProtocol->setText(Txt::Label_NetProtocol);
    FEditNetProtocol->setItemText(0, Txt::Label_NetRaw);
    FEditNetProtocol->setItemText(1, Txt::Label_NetRfc2217);
    FEditComPort->setAccessibleName(Txt::Label_ComPort);
    FEditNetHost->setAccessibleName(Txt::Label_NetHost);
    FEditNetPort->setAccessibleName(Txt::Label_NetPort);
    FEditNetProtocol->setAccessibleName(Txt::Label_NetProtocol);
    FEditBaudRate->setAccessibleName(Txt::Label_BaudRate);
    FLabelPortTarget->setAccessibleDescription(Txt::Label_PortDevice);
    setWindowTitle(Txt::Title_ComSetting);
}

void TCommSettingForm::Btn_OKClick()
{
    // When the network entry is chosen, a URL must be built from the three fields; if that fails,
    // nothing is stored.
    if (NetworkChosen()) {
        QString url;
        if (!MakeNetworkUrl(FEditNetProtocol->currentData().toBool(), FEditNetHost->text(), FEditNetPort->value(), url)) {
            // The dialog stays open for the address to be mended.
            Prompts().ShowError(Txt::APP_NetBadAddress);
            FEditNetHost->setFocus();
            return;
        }
        ConfigUseNetwork = true;
        ConfigNetAddress = url;
    } else {
        // With no entry selected, ConfigPort keeps its old value.
        const int index = FEditComPort->currentIndex();
        if (index >= 0)
            ConfigPort = EntryPort(index);
        ConfigUseNetwork = false;
        // A typed address is kept for next time even while unused.
        QString url;
        if (MakeNetworkUrl(FEditNetProtocol->currentData().toBool(), FEditNetHost->text(), FEditNetPort->value(), url))
            ConfigNetAddress = url;
    }
    ConfigBaud = FEditBaudRate->value();
    accept();
}
