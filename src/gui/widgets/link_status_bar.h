#pragma once

#include <array>
#include <memory>

#include <QStatusBar>

class QLabel;
class QTimer;
struct TLinkStatus;

// The main window's status bar: whether the serial port is open, whether a
// door station is linked, and why the port is not open. A panel whose state
// is bad blinks (500 ms) until the state is good again.
class TLinkStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // Status images (see StatusImage); -1 is the dark phase of a blink.
    enum { ImagePortOpen, ImagePortClosed, ImageDeviceLinked, ImageNoDevice, ImageNone = -1 };
    // What the link display turned to: the window shows the link on its
    // pages accordingly.
    enum class TShown { Same, Linked, Unlinked };

    explicit TLinkStatusBar(QWidget *Parent = nullptr);
    ~TLinkStatusBar() override;

    // One look at the link, every 100 ms.
    TShown ShowStatus(const TLinkStatus &Status);
    void ApplyLanguage();
    // The window runs on a simulated door station: the last panel says so.
    void SetDemo(bool On) { FDemo = On; }

    int PanelImage(int Panel) const { return FPanels[std::size_t(Panel)].Image; }
    QString PanelText(int Panel) const;

private:
    struct TPanel {
        QWidget *Box = nullptr;
        QLabel *Icon = nullptr;
        QLabel *Text = nullptr;
        int Image = ImageNone;
    };

    void SetPanelImage(int Panel, int Image);
    void SetPanelText(int Panel, const QString &Text);
    void BlinkPanel(int Panel, int Image, const QString &Text);
    // The last panel: why the port is not open, or, for a device server,
    // its address and the round trip to it.
    void ShowPortDetail(const TLinkStatus &Status);

    std::array<TPanel, 3> FPanels;
    QTimer *FComUnlinkTimer = nullptr;
    QTimer *FDevUnlinkTimer = nullptr;
    bool FDemo = false;
    // The last look at the link, shown again in a new language at once.
    std::unique_ptr<TLinkStatus> FLast;
};
