/*
 * Builds the status bar as three framed panels: the port and the device panel, each with a
 * 16-pixel icon and a fixed width, and a detail panel that takes the rest of the bar. Each panel
 * records the image it shows, and PanelImage reads that record. ShowStatus compares the record
 * with the wanted image, and BlinkPanel flips the panel by it. Two timers blink the port and the
 * device panel on their own, so the device panel can blink while the port panel is steady.
 * ShowStatus keeps a copy of the last status so that ApplyLanguage can show the detail again in
 * the new language.
 */
#include "gui/widgets/link_status_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "gui/widgets/pictures.h"
#include "l10n/language_str.h"
#include "workspace/link_session.h"

namespace {

// Half a blink: each timeout flips a panel between lit and dark, so one on-off cycle takes 1 s.
constexpr int BlinkMs = 500;

} // namespace

TLinkStatusBar::TLinkStatusBar(QWidget *Parent) : QStatusBar(Parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(false);
    // Panels 0 and 1 get these as fixed widths; for panel 2 the value is only a minimum, since it
    // stretches.
    const int widths[3] = {100, 100, 200};
    for (int i = 0; i < 3; ++i) {
        TPanel &panel = FPanels[std::size_t(i)];
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        box->setFrameShape(QFrame::StyledPanel);
        box->setFrameShadow(QFrame::Sunken);
        auto *layout = new QHBoxLayout(box);
        // Tight: "Устройство" has to fit beside the icon in 100 pixels.
        layout->setContentsMargins(3, 1, 2, 1);
        layout->setSpacing(3);
        // Only the port and device panels get an icon, so SetPanelImage takes only panels 0 and 1.
        if (i < 2) {
            panel.Icon = new QLabel(box);
            panel.Icon->setFixedSize(16, 16);
            layout->addWidget(panel.Icon);
        }
        panel.Text = new QLabel(box);
        layout->addWidget(panel.Text, 1);
        panel.Box = box;
        if (i < 2) {
            box->setFixedWidth(widths[i]);
            addWidget(box);
        } else {
            // The last panel takes the rest of the bar, as status bars do.
            box->setMinimumWidth(widths[i]);
            addWidget(box, 1);
        }
    }

    // Parented to the bar, so they are deleted with it.
    FComUnlinkTimer = new QTimer(this);
    FComUnlinkTimer->setObjectName(QStringLiteral("ComUnlinkTimer"));
    FComUnlinkTimer->setInterval(BlinkMs);
    FDevUnlinkTimer = new QTimer(this);
    FDevUnlinkTimer->setObjectName(QStringLiteral("DevUnlinkTimer"));
    FDevUnlinkTimer->setInterval(BlinkMs);
    // Each timeout passes its panel's lit image and caption, which BlinkPanel shows again in the
    // lit phase.
    connect(FComUnlinkTimer, &QTimer::timeout, this, [this] { BlinkPanel(0, ImagePortClosed, Txt::APP_Com); });
    connect(FDevUnlinkTimer, &QTimer::timeout, this, [this] { BlinkPanel(1, ImageNoDevice, Txt::APP_Device); });
}

// Defined here, where TLinkStatus is a complete type, as the unique_ptr member needs to delete it.
TLinkStatusBar::~TLinkStatusBar() = default;

QString TLinkStatusBar::PanelText(int Panel) const
{
    // Panel must be 0, 1 or 2; the index is not checked.
    return FPanels[std::size_t(Panel)].Text->text();
}

void TLinkStatusBar::ApplyLanguage()
{
    FPanels[0].Box->setAccessibleName(Txt::APP_Com);
    FPanels[1].Box->setAccessibleName(Txt::APP_Device);
    // At once rather than at the next look at the link; a blinking panel
    // that is dark now stays dark.
    if (!PanelText(0).isEmpty())
        SetPanelText(0, Txt::APP_Com);
    if (!PanelText(1).isEmpty())
        SetPanelText(1, Txt::APP_Device);
    // With no status seen yet, the detail panel keeps what it has.
    if (FLast)
        ShowPortDetail(*FLast);
}

void TLinkStatusBar::SetPanelImage(int Panel, int Image)
{
    TPanel &panel = FPanels[std::size_t(Panel)];
    // Recorded before the icon changes: PanelImage and BlinkPanel read this field, not the pixmap,
    // so ImageNone means a dark phase or no image set yet.
    panel.Image = Image;
    if (Image == ImageNone)
        panel.Icon->clear();
    else
        panel.Icon->setPixmap(StatusImage(Image));
}

void TLinkStatusBar::SetPanelText(int Panel, const QString &Text)
{
    FPanels[std::size_t(Panel)].Text->setText(Text);
}

TLinkStatusBar::TShown TLinkStatusBar::ShowStatus(const TLinkStatus &Status)
{
    // A new copy is made only when the status differs by TLinkStatus's operator==.
    if (!FLast || !(*FLast == Status))
        FLast = std::make_unique<TLinkStatus>(Status);
    // Runs before the early returns, so the detail follows every status, even when the blinking
    // goes on unchanged.
    ShowPortDetail(Status);
    if (!Status.PortOpen) {
        // Already shown: the panels blink.
        if (FComUnlinkTimer->isActive())
            return TShown::Same;
        // Both panels start lit with their bad images; the first timeout, 500 ms later, turns them
        // dark.
        SetPanelImage(0, ImagePortClosed);
        SetPanelText(0, Txt::APP_Com);
        SetPanelImage(1, ImageNoDevice);
        SetPanelText(1, Txt::APP_Device);
        FComUnlinkTimer->start();
        // The device timer may already run, from a port that was open with no model; start()
        // restarts it in step with the port timer.
        FDevUnlinkTimer->start();
        return TShown::Unlinked;
    }
    // If the port timer stops in its dark phase, the panel holds ImageNone and an empty text, so
    // both checks below fail and restore the image and caption.
    if (FComUnlinkTimer->isActive())
        FComUnlinkTimer->stop();
    if (PanelImage(0) != ImagePortOpen)
        SetPanelImage(0, ImagePortOpen);
    if (PanelText(0) != Txt::APP_Com)
        SetPanelText(0, Txt::APP_Com);
    if (Status.ModelValid) {
        if (FDevUnlinkTimer->isActive())
            FDevUnlinkTimer->stop();
        if (PanelImage(1) != ImageDeviceLinked)
            SetPanelImage(1, ImageDeviceLinked);
        if (PanelText(1) != Txt::APP_Device)
            SetPanelText(1, Txt::APP_Device);
        // Returned on every call with the port open and a valid model, not only when the link
        // changes.
        return TShown::Linked;
    }
    // Trace: port closed gives Unlinked, and then Same while it stays closed. When the port opens
    // without a model, the device timer is still running from the closed state, so this returns
    // Same, and only the port panel turns steady.
    if (FDevUnlinkTimer->isActive())
        return TShown::Same;
    SetPanelImage(1, ImageNoDevice);
    SetPanelText(1, Txt::APP_Device);
    FDevUnlinkTimer->start();
    return TShown::Unlinked;
}

void TLinkStatusBar::BlinkPanel(int Panel, int Image, const QString &Text)
{
    // Decides the phase from the recorded image: from dark it lights up, from any image it goes
    // dark with an empty text.
    if (PanelImage(Panel) == ImageNone) {
        SetPanelImage(Panel, Image);
        SetPanelText(Panel, Text);
    } else {
        SetPanelImage(Panel, ImageNone);
        SetPanelText(Panel, QString());
    }
}

void TLinkStatusBar::ShowPortDetail(const TLinkStatus &Status)
{
    QString text = Status.PortReason;
    if (Status.PortOpen && Status.NetworkPort) {
        text = Status.PortName;
        // Shown only when a round trip is known, that is when RoundTripMs is zero or more.
        if (Status.RoundTripMs >= 0)
            text += QStringLiteral(", ") + Txt::Label_RoundTrip.arg(Status.RoundTripMs);
    }
    if (FDemo)
        text = text.isEmpty() ? Txt::APP_Demo : Txt::APP_Demo + QStringLiteral(": ") + text;
    const QString tip = Status.PortAdvice.isEmpty() ? text : text + QLatin1Char('\n') + Status.PortAdvice;
    // Both tool tips are set only when the panel text changes; the port panel shares the detail's
    // tip.
    if (PanelText(2) != text) {
        SetPanelText(2, text);
        FPanels[2].Box->setToolTip(tip);
        FPanels[0].Box->setToolTip(tip);
    }
}
