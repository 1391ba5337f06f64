/*
 * Counts each command per code, records it, and applies the rules whose code and occurrence match
 * that count before passing the command on to the inner link. A Fail rule answers at once without
 * sending. A WrongReply rule swaps a successful reply afterwards. Before hooks run in the order
 * the rules were added.
 */
#include "support/intercept_link.h"

#include "protocol/device_cmd.h"

void TInterceptLink::AddRule(quint8 Code, int Occurrence, TAction Action, std::function<void()> Hook)
{
    // Resetting the count makes Occurrence count from this rule, so FailAt(code, 2) hits the
    // second command of that code sent after it.
    FSeen.erase(Code);
    FRules.push_back({Code, Occurrence, Action, std::move(Hook)});
}

void TInterceptLink::ClearRules()
{
    FRules.clear();
    FSeen.clear();
}

void TInterceptLink::Execute(const TBaseDeviceCmd &Cmd, TCmdExecuteResult &Result)
{
    const quint8 code = Cmd.CmdCode();
    FExecuted.push_back(code);
    // Failed commands count too.
    const int seen = ++FSeen[code];
    bool wrongReply = false;
    for (const TRule &rule : FRules) {
        if (rule.Code != code || rule.Occurrence != seen)
            continue;
        switch (rule.Action) {
        case TAction::Fail:
            Result.ReturnCmd.reset();
            Result.ExecuteSucc = false;
            Result.ExecuteTimeOut = true;
            return;
        case TAction::WrongReply:
            wrongReply = true;
            break;
        case TAction::Before:
            rule.Hook();
            break;
        }
    }
    FInner.Execute(Cmd, Result);
    // A failed inner execution keeps its result, even under WrongReply.
    if (wrongReply && Result.ExecuteSucc)
        Result.ReturnCmd = std::make_unique<TDeviceCmd_Ret>();
}
