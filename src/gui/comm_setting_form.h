#pragma once

#include "gui/base_form.h"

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
    // What port n stands for on this machine: the target of <port dir>/COMn
    // or the device path, and whether something is there.
    struct TPortTarget {
        QString Path;
        bool Exists = false;
    };
    static TPortTarget PortTarget(int Port);

protected:
    void Btn_OKClick() override;

private:
    void AddPort(int Port);
    void ShowSelectedTarget();

    QLabel *FLabelComPort;
    QComboBox *FEditComPort;
    QLabel *FLabelPortTarget;
    QLabel *FLabelBaudRate;
    QSpinBox *FEditBaudRate;
};
