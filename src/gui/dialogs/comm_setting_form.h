#pragma once

#include "gui/dialogs/base_form.h"
#include "protocol/port_map.h"

class QComboBox;
class QLabel;
class QSpinBox;

// The serial-port dialog. OK stores the chosen port and the baud rate into
// ConfigPort and ConfigBaud; writing Config.xml is the main window's.
class TCommSettingForm : public TBaseBoxForm {
    Q_OBJECT
public:
    static constexpr int ListedPorts = 12;

    TCommSettingForm(TPrompts &Prompts, QWidget *Parent);

    void ApplyLanguage() override;

    // The port number of each entry of Edit_ComPort.
    int EntryPort(int Index) const;

protected:
    void Btn_OKClick() override;

private:
    void AddPort(const TPortTarget &Target);
    void ShowSelectedTarget();

    QLabel *FLabelComPort;
    QComboBox *FEditComPort;
    QLabel *FLabelPortTarget;
    QLabel *FLabelBaudRate;
    QSpinBox *FEditBaudRate;
};
