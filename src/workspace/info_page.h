#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QStringList>

#include "workspace/workspace_view.h"

class TCardOperations;
class TDevice_VZR40;
class TDeviceCmd_31_R;
class TDeviceCmd_36_R;
struct TWorkspaceContext;

// The Information page: the door station's identity and card summary as
// the page shows them (model and versions through the custom labels of
// CusLabel.ini), and the two installer tags with their downloads.
class TInfoPage {
public:
    TInfoPage(TWorkspaceContext &Context, TCardOperations &Cards);
    // The window that shows the page; until attached, none.
    void SetView(TInfoView &View) { FView = &View; }

    const std::optional<QStringList> &CusLabelList() const { return FCusLabelList; }

    // ---- the door station's identity

    // 0x31: the identity alone (its timings are not stored).
    void ReadDeviceIdentity();
    // Model, versions, serial number and voltages of a 0x31 reply.
    void StoreIdentity(const TDeviceCmd_31_R &Reply);
    // 0xC0: access control, card count and the master cards.
    void ReadAccessSummary();
    void ShowDeviceInfo();
    // Every value "Unknown": no door station is linked.
    void ClearDevInfo();
    // After a language switch: the values in the new language.
    void ApplyLanguage();
    TDeviceInfoTexts DeviceInfoTexts() const;
    static TDeviceInfoTexts UnknownDeviceInfoTexts();

    // ---- the installer tags

    // Record to the tag edits, and back; collecting commits a tag still
    // being typed.
    void ShowTags();
    void CollectTags();
    void ReadProjectName();
    void ReadDeviceName();
    void Btn_DownloadTagsClick();
    // Empties the edits and the record; nothing is sent.
    void Btn_ClearTagsClick();
    // Both tags, refused before the first is sent when the code page cannot
    // hold one of them.
    void WriteTags();
    void WriteProjectName();
    void WriteDeviceName();

private:
    TInfoView &View();
    // An Upload step: a tag (0x36) into the record and the page.
    void ReadTagStep(const QString &Status, std::uint8_t FrameType,
                     const QString &(TDeviceCmd_36_R::*FromReply)() const,
                     void (TDevice_VZR40::*Store)(const QString &));

    TWorkspaceContext &FContext;
    TCardOperations &FCards;
    TInfoView *FView = nullptr;
    std::optional<QStringList> FCusLabelList;
};

// A supply voltage of the door station as the Information page shows it:
// 12.5 -> "12.50", 9.8 -> " 9.80", 0 or below -> "Unknown".
QString DeviceVoltageText(double Voltage);
