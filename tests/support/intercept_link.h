#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QtGlobal>

#include "protocol/commands_roomtable.h"
#include "workspace/device_link.h"

// A link between the workspace and the real one that lets a test act on a
// chosen command: fail it without sending it, swap its reply for one of
// another class, or run something (unplug the simulator, inject a fault)
// just before it goes out. Commands are chosen by code and occurrence
// (1 = the first command of that code since the rule was set).
class TInterceptLink : public TDeviceLink {
public:
    enum class TAction { Fail, WrongReply, Before };

    explicit TInterceptLink(TDeviceLink &Inner) : FInner(Inner) {}

    // False: DeviceLinked() reports no device whatever the inner link says.
    bool Linked = true;

    void FailAt(quint8 Code, int Occurrence = 1) { AddRule(Code, Occurrence, TAction::Fail, {}); }
    void WrongReplyAt(quint8 Code, int Occurrence = 1) { AddRule(Code, Occurrence, TAction::WrongReply, {}); }
    void BeforeAt(quint8 Code, int Occurrence, std::function<void()> Hook)
    {
        AddRule(Code, Occurrence, TAction::Before, std::move(Hook));
    }
    void ClearRules();
    // Codes of the commands passed to Execute, in order, failed ones included.
    const std::vector<quint8> &Executed() const { return FExecuted; }

    bool DeviceLinked() const override { return Linked && FInner.DeviceLinked(); }
    void Execute(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result) override;
    void SetDetectDev(bool On) override { FInner.SetDetectDev(On); }
    void SetTracing(bool On) override { FInner.SetTracing(On); }
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceRecords() override { return FInner.TakeTraceRecords(); }
    void ClearTraceRecords() override { FInner.ClearTraceRecords(); }

private:
    struct TRule {
        quint8 Code;
        int Occurrence;
        TAction Action;
        std::function<void()> Hook;
    };
    void AddRule(quint8 Code, int Occurrence, TAction Action, std::function<void()> Hook);

    TDeviceLink &FInner;
    std::vector<TRule> FRules;
    std::map<quint8, int> FSeen;
    std::vector<quint8> FExecuted;
};
