#include <QtTest>

#include <QLineEdit>

#include "common/scripted_prompts.h"
#include "gui/pages/page_advparam.h"
#include "gui/pages/page_param.h"
#include "workspace/device_link.h"
#include "workspace/workspace.h"

namespace {

using P = TParamValues;
using A = TAdvParamValues;

// Every field of the two pages' values, each with a value that is valid
// for it and differs from its default, so a field the window does not bind
// comes back as the default, under its own name.
struct TParamCase {
    const char *Name;
    int P::*Value;
    int Shown;
};

const TParamCase ParamCases[] = {
    {"MonTime", &P::MonTime, 7},          {"CamSwitchTime", &P::CamSwitchTime, 8},
    {"WaitTime", &P::WaitTime, 11},       {"TalkTime", &P::TalkTime, 12},
    {"UnLockTime", &P::UnLockTime, 13},   {"MonSpeak", &P::MonSpeak, 0},
    {"MonUnLock", &P::MonUnLock, 3},      {"UnLockRelay", &P::UnLockRelay, 1},
    {"RingNum", &P::RingNum, 4},
};

// Those shown only are checked on the screen, since they come back as they
// were shown whatever the window does.
struct TAdvCase {
    const char *Name;
    int A::*Int;
    QString A::*Text;
    QString Shown;
    bool ShownOnly;
};

const TAdvCase AdvCases[] = {
    {"CardMemory", &A::CardMemory, nullptr, QStringLiteral("1"), false},
    {"DoorplateMode", &A::DoorplateMode, nullptr, QStringLiteral("1"), false},
    {"DSIMTalking", &A::DSIMTalking, nullptr, QStringLiteral("1"), false},
    {"DSNTTalking", &A::DSNTTalking, nullptr, QStringLiteral("1"), false},
    {"DateMode", &A::DateMode, nullptr, QStringLiteral("1"), false},
    {"TimeMode", &A::TimeMode, nullptr, QStringLiteral("1"), false},
    {"NameListDisplayMode", &A::NameListDisplayMode, nullptr, QStringLiteral("1"), false},
    {"WorkingMode", &A::WorkingMode, nullptr, QStringLiteral("1"), false},
    {"DisplayMode", &A::DisplayMode, nullptr, QStringLiteral("1"), false},
    {"ToneSelect", &A::ToneSelect, nullptr, QStringLiteral("12"), false},
    {"ToneVoluem", &A::ToneVoluem, nullptr, QStringLiteral("14"), false},
    {"RoomTableMode", &A::RoomTableMode, nullptr, QStringLiteral("1"), false},
    {"UnlockCode1", nullptr, &A::UnlockCode1, QStringLiteral("1357"), false},
    {"UnlockCode2", nullptr, &A::UnlockCode2, QStringLiteral("2468"), false},
    {"InputMode", nullptr, &A::InputMode, QStringLiteral("abcdefgh"), false},
    {"Address", nullptr, &A::Address, QStringLiteral("17"), true},
    {"LanguageName", nullptr, &A::LanguageName, QStringLiteral("Deutsch"), true},
    {"TotalCallCount", &A::TotalCallCount, nullptr, QStringLiteral("101"), true},
    {"SuccCallCount", &A::SuccCallCount, nullptr, QStringLiteral("102"), true},
    {"UnLockCount", &A::UnLockCount, nullptr, QStringLiteral("103"), true},
};

P ShownParams()
{
    P values;
    for (const TParamCase &c : ParamCases)
        values.*c.Value = c.Shown;
    return values;
}

A ShownAdvParams()
{
    A values;
    for (const TAdvCase &c : AdvCases) {
        if (c.Int)
            values.*c.Int = c.Shown.toInt();
        else
            values.*c.Text = c.Shown;
    }
    return values;
}

bool OnScreen(const QWidget &Page, const QString &Text)
{
    for (const QLineEdit *edit : Page.findChildren<QLineEdit *>())
        if (edit->text() == Text)
            return true;
    return false;
}

} // namespace

// The Parameter and Advance pages show every field of their values and
// give each back as it was shown.
class TestParamFields : public QObject {
    Q_OBJECT

    TCommThreadLink FNoLink;
    TScriptedPrompts FPrompts;
    TDeviceWorkspace FWorkspace {FNoLink, FPrompts};

private slots:
    void params_data()
    {
        QTest::addColumn<int>("Case");
        for (int i = 0; i < int(std::size(ParamCases)); ++i)
            QTest::newRow(ParamCases[i].Name) << i;
    }

    void params()
    {
        QFETCH(int, Case);
        const TParamCase &c = ParamCases[Case];
        TPageParam page(FWorkspace, FWorkspace.ParamPage());
        QVERIFY(TParamValues {}.*c.Value != c.Shown);
        page.ShowParams(ShownParams());
        QCOMPARE(page.CollectParams().*c.Value, c.Shown);
    }

    void advParams_data()
    {
        QTest::addColumn<int>("Case");
        for (int i = 0; i < int(std::size(AdvCases)); ++i)
            QTest::newRow(AdvCases[i].Name) << i;
    }

    void advParams()
    {
        QFETCH(int, Case);
        const TAdvCase &c = AdvCases[Case];
        TPageAdvParam page(FWorkspace, FWorkspace.AdvParamPage());
        page.ShowAdvParams(ShownAdvParams());
        if (c.ShownOnly) {
            QVERIFY(OnScreen(page, c.Shown));
            return;
        }
        const A collected = page.CollectAdvParams();
        if (c.Int)
            QCOMPARE(QString::number(collected.*c.Int), c.Shown);
        else
            QCOMPARE(collected.*c.Text, c.Shown);
    }
};

QTEST_MAIN(TestParamFields)
#include "tst_param_fields.moc"
