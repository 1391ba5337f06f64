#pragma once

#include <functional>

#include <QWidget>

class TDefDeviceWorkFrame;
class TDeviceWorkspace;

// Base of the workspace's pages. A page reaches the core through the frame
// at the moment it needs it (the workspace is created after the pages) and
// runs every slot's body through Run.
class TWorkPageWidget : public QWidget {
    Q_OBJECT
public:
    explicit TWorkPageWidget(TDefDeviceWorkFrame &Frame);

    virtual void ApplyLanguage() {}

protected:
    TDefDeviceWorkFrame &Frame() const { return FFrame; }
    TDeviceWorkspace &Workspace() const;
    void Run(const std::function<void()> &Body) const;

private:
    TDefDeviceWorkFrame &FFrame;
};
