#pragma once

// The pages' context against the in-process door-station simulator of the
// shared test support: a link that can fail a chosen command or pretend the
// device is gone, a view that records what the pages tell the windows, and
// the fixture's scripted prompts port; and the door stations, card files and
// report columns the page tests share.

#include <QtTest>

#include <functional>
#include <memory>

#include "common/my_simple_dataset.h"
#include "common/scripted_prompts.h"
#include "device/device_data.h"
#include "support/fake_view.h"
#include "support/sim_fixture.h"
#include "workspace/device_link.h"
#include "workspace/workspace_context.h"
#include "workspace/workspace_view.h"

// Passes everything to the real link, except that it can report no device
// and fail the n-th command (counted from 1) without sending it.
class TTestLink : public TDeviceLink {
public:
    explicit TTestLink(TDeviceLink &Inner) : FInner(Inner) {}

    bool Linked = true;
    int FailAt = 0;
    int Executed = 0;
    QList<bool> DetectDevCalls;
    QList<bool> TracingCalls;
    // Called before each command with its number, on the UI thread.
    std::function<void(int)> BeforeExecute;

    bool DeviceLinked() const override { return Linked && FInner.DeviceLinked(); }
    void Execute(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result) override
    {
        ++Executed;
        if (BeforeExecute)
            BeforeExecute(Executed);
        if (Executed == FailAt) {
            Result.ReturnCmd.reset();
            Result.ExecuteSucc = false;
            Result.ExecuteTimeOut = true;
            return;
        }
        FInner.Execute(Cmd, Result);
    }
    void SetDetectDev(bool On) override
    {
        DetectDevCalls << On;
        FInner.SetDetectDev(On);
    }
    void SetTracing(bool On) override
    {
        TracingCalls << On;
        FInner.SetTracing(On);
    }
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceRecords() override { return FInner.TakeTraceRecords(); }
    void ClearTraceRecords() override { FInner.ClearTraceRecords(); }

    void Reset()
    {
        Linked = true;
        FailAt = 0;
        Executed = 0;
        DetectDevCalls.clear();
        TracingCalls.clear();
        BeforeExecute = nullptr;
    }

private:
    TDeviceLink &FInner;
};

using TRecordingView = TFakeView;

class TSimWorkspace {
public:
    TSimFixture Fixture;
    TTestLink Link {Fixture.Link()};
    TDevice_VZR40 Device;
    TRecordingView View;
    TScriptedPrompts &Prompts = Fixture.Prompts();
    TWorkspaceContext Context {Link, Device, Prompts};
    TDoorStationSim *Sim = nullptr;

    TSimWorkspace() { Context.UnbrokenWrites = &View; }

    bool Start()
    {
        const bool ok = Fixture.Start();
        if (!ok)
            qWarning() << Fixture.Error();
        Sim = &Fixture.Sim();
        return ok;
    }

    // A fresh door station with State, no frames counted yet, no messages.
    bool Reset(const TSimState &State = TSimState())
    {
        if (!Sim->Plugged() && !Sim->Plug())
            return false;
        Sim->SetFaults(TSimFaults());
        Sim->SetState(State);
        Fixture.Thread().SetTracing(false);
        Fixture.Thread().SetDetectDev(true);
        if (!Fixture.WaitLinked())
            return false;
        Link.Reset();
        Fixture.Link().ClearTraceRecords();
        FMark = Fixture.Mark();
        Prompts.Clear();
        View = TRecordingView();
        Context.OperationDepth = 0;
        return true;
    }

    // Codes of the frames the door station accepted since Reset, in order.
    QList<quint8> Codes() const { return Fixture.ReceivedCodes(FMark); }

    QList<TDoorStationSim::TReceived> Frames(quint8 Code) const
    {
        QList<TDoorStationSim::TReceived> out;
        for (const auto &f : Fixture.ReceivedSince(FMark))
            if (f.Code == Code)
                out << f;
        return out;
    }

private:
    int FMark = 0;
};

inline QList<quint8> CodeList(std::initializer_list<int> Codes)
{
    QList<quint8> out;
    for (int c : Codes)
        out << quint8(c);
    return out;
}

inline TCardList CardListOf(const QList<TSimCard> &Cards)
{
    TCardList out;
    for (const TSimCard &c : Cards)
        out.push_back({c.CardNo, c.UserCode, QString()});
    return out;
}

inline QList<TSimCard> SimCardsOf(const TCardList &Cards)
{
    QList<TSimCard> out;
    for (const TCardItem &c : Cards)
        out << TSimCard {c.FCardNo, c.FUserCode};
    return out;
}

// Door stations with access control (unless Access is false) and CardCount
// generated cards.
inline TSimState StationWith(int CardCount, bool Access = true)
{
    TSimState s;
    s.HaveAccess = Access;
    s.Cards = GeneratedCards(CardCount);
    return s;
}

// An access-card file at Path with Cards and the master cards 00000011 and
// 00000022; returns Path.
inline QString SaveCardFile(const QString &Path, const TCardList &Cards)
{
    TDevice_VZR40::SaveCardList(Cards, QStringLiteral("00000011"), QStringLiteral("00000022"), Path);
    return Path;
}

// The texts of Field in every record of a report table.
inline QStringList ColumnTexts(const TMySimpleADODataset &Table, const char *Field)
{
    QStringList out;
    const TField &f = Table.FieldByName(QLatin1String(Field));
    for (int row = 0; row < Table.RecordCount(); ++row)
        out << f.TextOf(Table.ViewValue(row, f.Index()));
    return out;
}
