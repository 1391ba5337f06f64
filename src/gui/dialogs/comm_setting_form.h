#pragma once

#include "gui/dialogs/base_form.h"
#include "workspace/link_session.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The port dialog: a serial port, or a device server on the network. OK
// stores the choice into ConfigPort, ConfigUseNetwork and ConfigNetAddress
// (and the baud rate into ConfigBaud); writing Config.xml is the main
// window's.
class TCommSettingForm : public TBaseBoxForm {
    Q_OBJECT
public:
    static constexpr int ListedPorts = 12;
    // The port number of the entry of Edit_ComPort that stands for the
    // network, the last one.
    static constexpr int NetworkEntry = 0;
    // Offered for a new device server: ser2net's and many servers' first port.
    static constexpr int DefaultNetPort = 4001;

    TCommSettingForm(TPrompts &Prompts, QWidget *Parent);

    void ApplyLanguage() override;

    // The port number of each entry of Edit_ComPort; NetworkEntry for the
    // network's.
    int EntryPort(int Index) const;

protected:
    void Btn_OKClick() override;

private:
    void AddPort(const TPortEntry &Entry);
    void ShowSelectedTarget();
    bool NetworkChosen() const;

    QLabel *FLabelComPort;
    QComboBox *FEditComPort;
    QLabel *FLabelPortTarget;
    QGroupBox *FNetBox;
    QLabel *FLabelNetHost;
    QLineEdit *FEditNetHost;
    QLabel *FLabelNetPort;
    QSpinBox *FEditNetPort;
    QLabel *FLabelNetProtocol;
    QComboBox *FEditNetProtocol;
    QLabel *FLabelBaudRate;
    QSpinBox *FEditBaudRate;
};
