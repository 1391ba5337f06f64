#pragma once

#include <functional>

#include <QDialog>
#include <QWidget>

class QBoxLayout;
class QPushButton;
class QVBoxLayout;
class TPrompts;

// Base of the program's dialogs: BKPanel fills the window and holds every
// control of a derived dialog. Each class that adds captions overrides
// ApplyLanguage and calls it at the end of its constructor (a base
// constructor cannot reach the derived override).
class TBaseForm : public QDialog {
    Q_OBJECT
public:
    TBaseForm(TPrompts &Prompts, QWidget *Parent);

    virtual void ApplyLanguage() {}

protected:
    QWidget *BKPanel() const { return FBKPanel; }
    TPrompts &Prompts() const { return FPrompts; }
    // Runs a slot's body through the one handler wrapper.
    void Run(const std::function<void()> &Body);

private:
    TPrompts &FPrompts;
    QWidget *FBKPanel;
};

// A dialog with OK and Cancel at its bottom right. Derived dialogs put their
// controls into ContentLayout.
class TBaseBoxForm : public TBaseForm {
    Q_OBJECT
public:
    TBaseBoxForm(TPrompts &Prompts, QWidget *Parent);

    void ApplyLanguage() override;

    QPushButton *Btn_OK() const { return FBtnOK; }
    QPushButton *Btn_Cancel() const { return FBtnCancel; }

protected:
    QVBoxLayout *ContentLayout() const { return FContent; }
    // Closes with OK unless a derived dialog does more.
    virtual void Btn_OKClick();

private:
    QVBoxLayout *FContent;
    QPushButton *FBtnOK;
    QPushButton *FBtnCancel;
};

// Base of the workspace frame.
class TBaseFrame : public QWidget {
    Q_OBJECT
public:
    explicit TBaseFrame(QWidget *Parent = nullptr) : QWidget(Parent) {}

    virtual void ApplyLanguage() {}
};
