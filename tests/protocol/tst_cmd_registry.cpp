/*
 * Checks the shared command registry that DeviceCmdManager returns, and the reply parsing built on
 * it. Each entry pairs a key with a class: the key is the transfer type "S" or "R" followed by the
 * code in upper-case hex, and the class Name spells the same code and type. The tests check the
 * order entries are added in, lookups by type and code or by class, and the names CommandName
 * hands out. FrameToReplyCmd uses the registry to turn a received frame into a parsed reply
 * object, or null when no reply class exists or parsing fails.
 */
#include <QSet>
#include <QtTest>

#include "protocol/commands_card.h"
#include "protocol/commands_param.h"
#include "protocol/commands_roomtable.h"
#include "protocol/device_cmd.h"
#include "protocol/frame_codec.h"

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the frames below can be written
// with blanks between fields.
QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(Text);
}

} // namespace

class TestCmdRegistry : public QObject {
    Q_OBJECT
private slots:
    void registrationOrder()
    {
        // Entries come back in the order they were added, not sorted; a code may appear under S, R
        // or both, e.g. 0x30 only as S30 and 0x91 only as R91.
        const QStringList expected = QStringLiteral(
            "S30 S31 R31 S32 S33 S34 R34 S35 S36 R36 S37 R37 S38 S39 R39 S40 "
            "S82 S83 R83 S84 R84 S85 S90 R91 S92 S93 S94 S95 R95 S96 R96 S97 R97 "
            "SC0 RC0 SC1 RC1 SC2 RC2 SC3 RC3 SC4 RC4 SC5 RC5 SC6 RC6 SC7 RC7 SC8 RC8 SC9 RC9")
                                         .split(QLatin1Char(' '));
        QStringList keys;
        QSet<TDeviceCmdClass> classes;
        for (const auto &[key, cls] : DeviceCmdManager().Entries()) {
            keys << key;
            classes.insert(cls);
            QVERIFY(cls);
        }
        QCOMPARE(keys, expected);
        // Equal sizes mean no class is registered under two keys.
        QCOMPARE(classes.size(), keys.size());
    }

    // Every class is named after its key and knows its own code.
    void everyClassStampsItsCode()
    {
        for (const auto &[key, cls] : DeviceCmdManager().Entries()) {
            const QString name = QString::fromLatin1(cls->Name);
            // For key "SC4" this expects "TDeviceCmd_C4_S": the hex part first, then the type
            // letter.
            QCOMPARE(name, QStringLiteral("TDeviceCmd_%1_%2").arg(key.mid(1), key.left(1)));
            // The code is the key's hex part, so "SC4" gives 0xC4.
            const std::uint8_t code = std::uint8_t(key.mid(1).toUInt(nullptr, 16));
            QCOMPARE(DeviceCmdManager().GetCmdClassCode(cls), code);
            const auto cmd = cls->Create();
            QCOMPARE(cmd->ClassType(), cls);
            QCOMPARE(cmd->CmdCode(), code);
            QCOMPARE(cmd->TimeOutLen(), 2000);
            QCOMPARE(cmd->WantReturnData(), false);
            QCOMPARE(cmd->ParamVer(), std::uint8_t('0'));
            QVERIFY(cmd->CmdData().isEmpty());
        }
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("transType");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("className");
        // Lookups match type and code exactly: a code registered only for the other type, an
        // unregistered code, or a lower-case type letter finds nothing.
        QTest::newRow("no reply to 0x30") << "R" << 0x30 << "";
        QTest::newRow("0x91 is never sent") << "S" << 0x91 << "";
        QTest::newRow("R C4") << "R" << 0xC4 << "TDeviceCmd_C4_R";
        QTest::newRow("S 40") << "S" << 0x40 << "TDeviceCmd_40_S";
        QTest::newRow("unknown code") << "S" << 0x00 << "";
        QTest::newRow("lower-case type") << "s" << 0x30 << "";
    }
    void lookups()
    {
        QFETCH(QString, transType);
        QFETCH(int, code);
        QFETCH(QString, className);
        const TDeviceCmdClass cls = DeviceCmdManager().GetCmdClass(transType, std::uint8_t(code));
        QCOMPARE(cls ? QString::fromLatin1(cls->Name) : QString(), className);
    }

    void classCodes()
    {
        QCOMPARE(DeviceCmdManager().GetCmdClassCode(TDeviceCmd_C9_R::StaticClass()), std::uint8_t(0xC9));
        // TDeviceCmd_Ret has no registry entry, so its class, like a null class, maps to code 0.
        QCOMPARE(DeviceCmdManager().GetCmdClassCode(TDeviceCmd_Ret::StaticClass()), std::uint8_t(0));
        QCOMPARE(DeviceCmdManager().GetCmdClassCode(nullptr), std::uint8_t(0));
        QCOMPARE(TDeviceCmd_Ret().CmdCode(), std::uint8_t(0));
        QCOMPARE(TDeviceCmd_40_S().CmdCode(), std::uint8_t(0x40));
    }

    // Every registered code has its own name, except the three whose use is
    // not known; a code the registry does not hold has none.
    void commandNames()
    {
        QSet<int> registered;
        for (const auto &[key, cls] : DeviceCmdManager().Entries())
            registered.insert(key.mid(1).toInt(nullptr, 16));
        QSet<QString> names;
        QSet<int> named;
        for (int code = 0; code < 256; ++code) {
            const QString name = CommandName(std::uint8_t(code));
            if (name.isEmpty())
                continue;
            // A repeated name fails with that name as the message.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            named.insert(code);
        }
        QCOMPARE(named, registered - QSet<int>({0x38, 0x93, 0x94}));
        QCOMPARE(CommandName(0x95), QStringLiteral("Online check"));
    }

    void firstEntryWins()
    {
        // A fresh manager, so the shared registry stays untouched. The repeated R31 is kept, which
        // puts "R31" at index 1 of Entries, yet lookups in both directions return the first match:
        // R31 still gives TDeviceCmd_31_R, and that class still gives 0x31 although it was also
        // added as R37.
        TDeviceCmdManager manager;
        manager.AddCmdClass(QStringLiteral("R"), 0x31, TDeviceCmd_31_R::StaticClass());
        manager.AddCmdClass(QStringLiteral("R"), 0x31, TDeviceCmd_37_R::StaticClass());
        manager.AddCmdClass(QStringLiteral("R"), 0x37, TDeviceCmd_31_R::StaticClass());
        QCOMPARE(manager.GetCmdClass(QStringLiteral("R"), 0x31), TDeviceCmd_31_R::StaticClass());
        QCOMPARE(manager.GetCmdClassCode(TDeviceCmd_31_R::StaticClass()), std::uint8_t(0x31));
        QCOMPARE(manager.Entries().at(1).first, QStringLiteral("R31"));
    }

    void statusReplies()
    {
        // With payload "01" each of these codes yields a reply deriving from TDeviceCmd_Ret,
        // version '0' and success code '1'; the R classes of 0xC0, 0xC1 and 0xC8 do not derive
        // from it.
        for (const int code : {0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC9}) {
            const auto reply = FrameToReplyCmd(PackFrameBytes(std::uint8_t(code), "01"));
            const auto *ret = dynamic_cast<const TDeviceCmd_Ret *>(reply.get());
            QVERIFY2(ret, qPrintable(QString::number(code, 16)));
            QCOMPARE(ret->ParamVer(), std::uint8_t('0'));
            QCOMPARE(ret->SuccCode(), std::uint8_t('1'));
        }
        for (const int code : {0xC0, 0xC1, 0xC8})
            QVERIFY(!dynamic_cast<const TDeviceCmd_Ret *>(
                DeviceCmdManager().GetCmdClass(QStringLiteral("R"), std::uint8_t(code))->Create().get()));
    }

    void deviceTypeQueryIsCommand37()
    {
        // A fresh 0x37 request, packed with its default version '0', must match the fixed frame of
        // DeviceTypeQueryFrame byte for byte.
        TDeviceCmd_37_S cmd;
        cmd.DoPacking();
        QCOMPARE(PackFrame(cmd), DeviceTypeQueryFrame());
    }

    // One reply of each family, from the frame as it leaves the receiver.
    void replyFromFrame_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("className");
        QTest::newRow("device type") << Hex("0237 3041 30565A5234302020202020 E003") << "TDeviceCmd_37_R";
        QTest::newRow("name-list flags") << Hex("0234303630 02 000000 02 D0 03") << "TDeviceCmd_34_R";
        QTest::newRow("tag") << PackFrameBytes(0x36, "00Park") << "TDeviceCmd_36_R";
        QTest::newRow("advanced parameters")
            << PackFrameBytes(0x39, QByteArray(31, '1') + "012300459999") << "TDeviceCmd_39_R";
        QTest::newRow("room table count") << PackFrameBytes(0x84, Hex("30 3031")) << "TDeviceCmd_84_R";
        QTest::newRow("trace record") << PackFrameBytes(0x91, Hex("30 30 12 01 84 41 42")) << "TDeviceCmd_91_R";
        QTest::newRow("card summary")
            << PackFrameBytes(0xC0, Hex("30 31 3035 46A7A245 426486A8")) << "TDeviceCmd_C0_R";
        QTest::newRow("status") << PackFrameBytes(0xC4, "01") << "TDeviceCmd_C4_R";
        // This row and the ones after it give null rather than an exception, so a parse that fails
        // is reported as a null reply.
        QTest::newRow("code with no reply class") << PackFrameBytes(0x30, "0") << "";
        QTest::newRow("device acknowledgement") << Hex("02B03031304303") << "";
        QTest::newRow("parse fails: counter not decimal")
            << PackFrameBytes(0x39, QByteArray(31, '1') + "0A2300459999") << "";
        // Version plus five model characters is shorter than the 0x37 reply needs.
        QTest::newRow("parse fails: reply too short") << PackFrameBytes(0x37, "0VZR40") << "";
        QTest::newRow("parse fails: empty payload") << PackFrameBytes(0xC4, "") << "";
    }
    void replyFromFrame()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, className);
        const auto reply = FrameToReplyCmd(frame);
        QCOMPARE(reply ? QString::fromLatin1(reply->ClassType()->Name) : QString(), className);
        if (reply) {
            // For a parsed reply the code is byte 1 of the frame, and the payload runs from byte 4
            // up to, but not including, the last two bytes.
            QCOMPARE(reply->CmdCode(), std::uint8_t(frame.at(1)));
            QCOMPARE(reply->CmdData(), frame.mid(4, frame.size() - 6));
        }
    }

    void deviceTypeReplyFields()
    {
        // The model is padded with blanks in the frame, and Modal returns it without them.
        const auto reply = FrameToReplyCmd(Hex("0237 3041 30565A5234302020202020 E003"));
        const auto *model = dynamic_cast<const TDeviceCmd_37_R *>(reply.get());
        QVERIFY(model);
        QCOMPARE(model->Modal(), QStringLiteral("VZR40"));
        QCOMPARE(model->ParamVer(), std::uint8_t('0'));
    }
};

QTEST_GUILESS_MAIN(TestCmdRegistry)
#include "tst_cmd_registry.moc"
