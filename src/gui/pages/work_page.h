#pragma once

#include <functional>

#include <QWidget>

class TDeviceWorkspace;
class TPrompts;

// Base of the workspace's pages. A page is built on the workspace, which
// exists before it, and on its core page, to which it attaches itself as
// that page's view; it runs every slot's body through Run.
class TWorkPageWidget : public QWidget {
    Q_OBJECT
public:
    explicit TWorkPageWidget(TDeviceWorkspace &Workspace);

    virtual void ApplyLanguage() {}

protected:
    TDeviceWorkspace &Workspace() const { return FWorkspace; }
    TPrompts &Prompts() const;
    // Runs a slot's body through the one handler wrapper.
    bool Run(const std::function<void()> &Body) const;
    // A marked control changed: the document has unsaved changes.
    void MarkChanged() const;

private:
    TDeviceWorkspace &FWorkspace;
};
