#pragma once

#include <functional>

#include <QStringList>

#include "common/ansi_text.h"
#include "workspace/workspace_view.h"

// Windows without windows: the controls of the Information, Parameter and
// Advance pages as plain values, shown from and collected into the record
// the way the real pages do it. A control whose value changes calls
// OnMarkChanged, like the marked controls of the workspace.
class TFakeView : public TWorkspaceView {
public:
    const TDevice_VZR40 *Device = nullptr;
    TDevice_VZR40 *EditDevice = nullptr;
    std::function<void()> OnMarkChanged;

    TParamValues Params;
    QString ProjectName;
    QString DeviceName;
    TAdvParamDefaults Adv;
    QString UnlockCode1;
    QString UnlockCode2;
    QString InputMode;
    int RoomTableMode = 0;
    TDeviceInfoTexts Info;
    int InfoShown = 0;
    QString Title;
    QStringList Calls;

    void Bind(TDevice_VZR40 &Record)
    {
        Device = &Record;
        EditDevice = &Record;
    }

    void ShowDeviceInfo(const TDeviceInfoTexts &Texts) override
    {
        Info = Texts;
        ++InfoShown;
    }
    void SetDocumentTitle(const QString &Text) override { Title = Text; }

    void ShowParams() override
    {
        Calls << QStringLiteral("ShowParams");
        TParamValues p;
        p.MonTime = Device->MonTime();
        p.CamSwitchTime = Device->CamSwitchTime();
        p.WaitTime = Device->WaitTime();
        p.TalkTime = Device->TalkTime();
        p.UnLockTime = Device->UnLockTime();
        p.MonSpeak = Device->MonSpeak();
        p.MonUnLock = Device->MonUnLock();
        p.UnLockRelay = Device->UnLockRelay();
        p.RingNum = Device->RingNum();
        SetParams(p);
        ShowTags();
    }
    void CollectParams() override
    {
        Calls << QStringLiteral("CollectParams");
        EditDevice->SetMonTime(Params.MonTime);
        EditDevice->SetCamSwitchTime(Params.CamSwitchTime);
        EditDevice->SetWaitTime(Params.WaitTime);
        EditDevice->SetTalkTime(Params.TalkTime);
        EditDevice->SetUnLockTime(Params.UnLockTime);
        EditDevice->SetMonSpeak(Params.MonSpeak);
        EditDevice->SetMonUnLock(Params.MonUnLock);
        EditDevice->SetUnLockRelay(Params.UnLockRelay);
        EditDevice->SetRingNum(Params.RingNum);
        CollectTags();
    }
    void ShowAdvParams() override
    {
        Calls << QStringLiteral("ShowAdvParams");
        TAdvParamDefaults a;
        a.CardMemory = Device->CardMemory();
        a.DoorplateMode = Device->DoorplateMode();
        a.DSIMTalking = Device->DSIMTalking();
        a.DSNTTalking = Device->DSNTTalking();
        a.DateMode = Device->DateMode();
        a.TimeMode = Device->TimeMode();
        a.NameListDisplayMode = Device->NameListDisplayMode();
        a.WorkingMode = Device->WorkingMode();
        a.DisplayMode = Device->DisplayMode();
        a.ToneSelect = Device->ToneSelect();
        a.ToneVoluem = Device->ToneVoluem();
        SetAdv(a);
        Set(UnlockCode1, AnsiToText(Device->Unlockcode1()));
        Set(UnlockCode2, AnsiToText(Device->Unlockcode2()));
        Set(InputMode, AnsiToText(Device->InputMode()));
        Set(RoomTableMode, Device->RoomTableMode());
    }
    void CollectAdvParams() override
    {
        Calls << QStringLiteral("CollectAdvParams");
        EditDevice->SetCardMemory(Adv.CardMemory);
        EditDevice->SetDoorplateMode(Adv.DoorplateMode);
        EditDevice->SetDSIMTalking(Adv.DSIMTalking);
        EditDevice->SetDSNTTalking(Adv.DSNTTalking);
        EditDevice->SetDateMode(Adv.DateMode);
        EditDevice->SetTimeMode(Adv.TimeMode);
        EditDevice->SetNameListDisplayMode(Adv.NameListDisplayMode);
        EditDevice->SetWorkingMode(Adv.WorkingMode);
        EditDevice->SetDisplayMode(Adv.DisplayMode);
        EditDevice->SetToneSelect(Adv.ToneSelect);
        EditDevice->SetToneVoluem(Adv.ToneVoluem);
        EditDevice->SetUnlockcode1(TextToAnsi(UnlockCode1));
        EditDevice->SetUnlockcode2(TextToAnsi(UnlockCode2));
        EditDevice->SetInputMode(TextToAnsi(InputMode));
        EditDevice->SetRoomTableMode(RoomTableMode);
    }
    void ShowTags() override
    {
        Set(ProjectName, Device->ProjectName());
        Set(DeviceName, Device->DeviceName());
    }
    void CollectTags() override
    {
        Calls << QStringLiteral("CollectTags");
        EditDevice->SetProjectName(ProjectName);
        EditDevice->SetDeviceName(DeviceName);
    }
    void ShowParamDefaults(const TParamValues &Defaults) override { SetParams(Defaults); }
    void ShowAdvParamDefaults(const TAdvParamDefaults &Defaults) override { SetAdv(Defaults); }

    // What the user does: change a control.
    void SetParams(const TParamValues &Value) { Set(Params, Value); }
    void SetAdv(const TAdvParamDefaults &Value) { Set(Adv, Value); }

private:
    template <class T>
    void Set(T &Control, const T &Value)
    {
        if (Control == Value)
            return;
        Control = Value;
        if (OnMarkChanged)
            OnMarkChanged();
    }
};
