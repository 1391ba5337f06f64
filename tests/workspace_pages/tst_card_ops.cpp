// The shared card operations against the door-station simulator.
#include <QtTest>

#include "common/errors.h"
#include "l10n/language_str.h"
#include "support/prompt_events.h"
#include "support/sim_workspace.h"
#include "workspace/card_ops.h"

namespace {

// Number of cards a 0xC4 frame carries (byte 1, an offset byte).
int FrameCardCount(const TDoorStationSim::TReceived &Frame)
{
    // Subtracts the 0x30 offset from the byte, so 0x3F reads as 15 cards and 0x31 as one.
    return quint8(Frame.Data.at(1)) - 0x30;
}

} // namespace

// Runs the card operations against a simulated workspace; init resets the simulator before each
// test and clears the master cards kept on W.Device, so no test sees another's frames or numbers.
class TestCardOps : public QObject {
    Q_OBJECT

    TSimWorkspace W;
    // Built once in initTestCase over W.Context and shared by every test, so it depends on W
    // having been started first.
    std::unique_ptr<TCardOperations> FCards;

private slots:
    void initTestCase()
    {
        QVERIFY(W.Start());
        // The operations object is made only after Start succeeded, because it is handed
        // W.Context.
        FCards = std::make_unique<TCardOperations>(W.Context);
    }

    void init()
    {
        QVERIFY(W.Reset());
        // Master card numbers stay on W.Device between tests; cardNumberRules sets them itself and
        // the card number checks depend on them, so they are emptied here.
        W.Device.SetMCard_Add(QString());
        W.Device.SetMCard_Del(QString());
    }

    // Frames are asked until the summary's count is reached: none for an
    // empty store, none past the frame that completes it.
    void readDeviceCards_data()
    {
        // The frame counts imply 15 cards per frame: 20 cards need ceil(20/15) = 2 frames and 1000
        // need ceil(1000/15) = 67, numbered 0 to 66.
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("frames");
        QTest::newRow("no cards: C0 and no C1") << 0 << 0;
        QTest::newRow("one card") << 1 << 1;
        QTest::newRow("exactly one frame") << 15 << 1;
        QTest::newRow("20 cards: no frame 2") << 20 << 2;
        QTest::newRow("full store: frames 0 to 66") << 1000 << 67;
    }
    void readDeviceCards()
    {
        QFETCH(int, cards);
        QFETCH(int, frames);
        TSimState state = StationWith(cards);
        // A master card is set on the station so the read can be shown to pass the summary's
        // numbers back through add and del.
        state.MCardAdd = QStringLiteral("00012345");
        QVERIFY(W.Reset(state));

        // Both outputs start as "x" so the comparisons below prove the read overwrote them.
        QString add = QStringLiteral("x");
        QString del = QStringLiteral("x");
        const std::optional<TCardList> list = FCards->ReadDeviceCards(add, del);
        QVERIFY(list);
        QCOMPARE(SimCardsOf(*list), state.Cards);
        QCOMPARE(add, QStringLiteral("00012345"));
        // No delete master card was set in the state, yet the read reports "00000000" for it.
        QCOMPARE(del, QStringLiteral("00000000"));

        // One summary request (0xC0), then one 0xC1 request per frame and nothing more.
        QList<quint8> expected = CodeList({0xC0});
        for (int f = 0; f < frames; ++f)
            expected << 0xC1;
        QCOMPARE(W.Codes(), expected);
        const auto c1 = W.Frames(0xC1);
        // Each 0xC1 request carries its frame index with the same 0x30 offset, so the third
        // request carries 0x32.
        for (int f = 0; f < frames; ++f)
            QCOMPARE(quint8(c1[f].Data.at(1)), quint8(0x30 + f));

        // Progress runs from 0 to the card count; with no cards QList::value(0) of an empty list
        // also gives 0, so the no-cards row passes as well.
        QCOMPARE(W.Prompts.ProgressMax(), cards);
        QCOMPARE(W.Prompts.ProgressPosition(), cards);
        QCOMPARE(ProgressPositions(W.Prompts).value(0), 0);
        // After a successful read the progress is hidden, the busy cursor is fully released and no
        // message is shown.
        QVERIFY(!W.Prompts.ProgressVisible());
        QCOMPARE(W.Prompts.BusyDepth(), 0);
        QVERIFY(W.Prompts.Messages().isEmpty());
    }

    void readWithoutAccess()
    {
        // A station without access support: the read returns an empty optional instead of
        // throwing, leaves add untouched and sends only the summary request.
        QVERIFY(W.Reset(StationWith(0, false)));
        QString add = QStringLiteral("kept");
        QString del;
        QVERIFY(!FCards->ReadDeviceCards(add, del));
        QCOMPARE(add, QStringLiteral("kept"));
        QCOMPARE(W.Codes(), CodeList({0xC0}));
        QCOMPARE(W.Prompts.BusyDepth(), 0);
    }

    // A failed step ends the operation with its message; the progress and
    // the cursor are put back.
    void readFailures_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("sent");
        // failAt picks the link step that fails; sent is the expected number of recorded codes,
        // and -1 means only that no 0xC1 went out.
        QTest::newRow("summary") << 1 << Txt::APP_CommunicationFailure << 0;
        QTest::newRow("second frame") << 3 << Txt::APP_UploadFail << 2;
        QTest::newRow("summary garbled") << 0 << Txt::APP_CommunicationFailure << -1;
    }
    void readFailures()
    {
        QFETCH(int, failAt);
        QFETCH(QString, message);
        QFETCH(int, sent);
        QVERIFY(W.Reset(StationWith(40)));
        W.Link.FailAt = failAt;
        // With failAt 0 no link step fails; a bad checksum on the summary reply garbles it
        // instead.
        if (failAt == 0) {
            TSimFaults faults;
            faults.BadChecksum = 1;
            W.Sim->SetFaults(faults);
        }
        QString add;
        QString del;
        // Errors end the read with ESilentAbort after their message has been shown through the
        // prompts.
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, FCards->ReadDeviceCards(add, del));
        QCOMPARE(W.Prompts.Errors(), QStringList {message});
        // The garbled row checks only that no frame was asked for, since the summary request
        // itself was still sent.
        if (sent >= 0)
            QCOMPARE(W.Codes().size(), sent);
        else
            QVERIFY(!W.Codes().contains(0xC1));
        QVERIFY(!W.Prompts.ProgressVisible());
        QCOMPARE(W.Prompts.BusyDepth(), 0);
    }

    // The door station vanishes in the middle of reading: the read ends with
    // its message within the frame's time-out.
    void unplugWhileReading()
    {
        QVERIFY(W.Reset(StationWith(100)));
        // The hook runs before each link step; when it is given 3 the station is unplugged, so the
        // read fails partway through instead of at its first exchange.
        W.Link.BeforeExecute = [this](int N) {
            if (N == 3)
                W.Sim->Unplug();
        };
        QElapsedTimer clock;
        clock.start();
        QString add;
        QString del;
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, FCards->ReadDeviceCards(add, del));
        // The read must give up within 30 seconds; the elapsed milliseconds are printed if it does
        // not.
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_UploadFail});
        QCOMPARE(W.Prompts.BusyDepth(), 0);
        QVERIFY(!W.Prompts.ProgressVisible());
    }

    void downloadCards_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<QList<int>>("frames");
        // Frames carry at most 15 cards each, so 31 cards go out as 15, 15 and 1, and no cards
        // send nothing at all.
        QTest::newRow("none: nothing sent") << 0 << QList<int> {};
        QTest::newRow("15: one frame") << 15 << QList<int> {15};
        QTest::newRow("16: 15 and 1") << 16 << QList<int> {15, 1};
        QTest::newRow("31: 15, 15 and 1") << 31 << QList<int> {15, 15, 1};
    }
    void downloadCards()
    {
        QFETCH(int, cards);
        QFETCH(QList<int>, frames);
        const QList<TSimCard> list = GeneratedCards(cards);
        // Master card numbers are passed in but never sent, as the check of MCardAdd below shows.
        FCards->DownloadCards(CardListOf(list), QStringLiteral("11111111"), QStringLiteral("22222222"));

        QList<int> sent;
        for (const auto &f : W.Frames(0xC4))
            sent << FrameCardCount(f);
        QCOMPARE(sent, frames);
        // Every recorded code is a 0xC4 frame, one per frame and nothing else.
        QCOMPARE(W.Codes().size(), frames.size());
        QCOMPARE(W.Sim->State().Cards, list);
        // The master cards go nowhere.
        QCOMPARE(W.Sim->State().MCardAdd, QStringLiteral("16777215"));
        // One step for packing, one per frame.
        QCOMPARE(ProgressPositions(W.Prompts).size(), 1 + frames.size());
        // A clean download shows no message.
        QVERIFY(W.Prompts.Messages().isEmpty());
    }

    // The first failure ends the download: the frames before it stay on the
    // door station, the rest are not sent.
    void downloadFailures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        // An empty number selects a link failure at step 2 instead of a refused card; a refusal
        // answered with '0' is reported as "Code:30".
        QTest::newRow("no acknowledgement") << "" << Txt::APP_DownloadFail;
        QTest::newRow("acknowledged with code 0")
            << "99999999" << Txt::APP_DownloadFail + QStringLiteral(" Code:30");
    }
    void downloadFailures()
    {
        QFETCH(QString, failing);
        QFETCH(QString, message);
        TCardList cards = CardListOf(GeneratedCards(40));
        if (failing.isEmpty())
            W.Link.FailAt = 2;
        else
            cards[20].FCardNo = failing;  // out of the station's range: refused
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, FCards->DownloadCards(cards));
        QCOMPARE(W.Prompts.Errors(), QStringList {message});
        // After a link failure only the first frame is recorded; a refused card is in the second
        // frame, so both frames were sent.
        QCOMPARE(W.Codes(), failing.isEmpty() ? CodeList({0xC4}) : CodeList({0xC4, 0xC4}));
        // Card 20 falls in the second frame (cards 15 to 29), so in both cases only the first 15
        // cards reach the station.
        QCOMPARE(W.Sim->State().Cards, SimCardsOf(TCardList(cards.begin(), cards.begin() + 15)));
    }

    // A card that cannot travel is found before the first frame goes out.
    void unpackableCard_data()
    {
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<QString>("userCode");
        QTest::newRow("letters") << "12AB5678" << "01";
        QTest::newRow("empty number") << "" << "01";
        QTest::newRow("empty user code") << "12345678" << "";
    }
    void unpackableCard()
    {
        QFETCH(QString, cardNo);
        QFETCH(QString, userCode);
        TCardList cards = CardListOf(GeneratedCards(20));
        // Card 17 sits in the second frame, yet packing refuses it before anything goes out, and
        // DownloadCards throws the same EConvertError without sending a frame.
        cards[17] = {cardNo, userCode, QString()};
        QVERIFY_THROWS_EXCEPTION(EConvertError, FCards->PackCardFrames(cards));
        QVERIFY_THROWS_EXCEPTION(EConvertError, FCards->DownloadCards(cards));
        QVERIFY(W.Codes().isEmpty());
    }

    void clearDeviceCards_data()
    {
        QTest::addColumn<bool>("access");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("cleared") << true << QStringList {};
        QTest::newRow("refused") << false << QStringList {Txt::APP_ClearAccessDataFail};
    }
    void clearDeviceCards()
    {
        QFETCH(bool, access);
        QFETCH(QStringList, errors);
        // Thirty cards are loaded so a refused clear can be seen to leave them in place.
        QVERIFY(W.Reset(StationWith(30, access)));
        if (access)
            FCards->ClearDeviceCards();
        else
            QVERIFY_THROWS_EXCEPTION(ESilentAbort, FCards->ClearDeviceCards());
        QCOMPARE(W.Prompts.Errors(), errors);
        // The clear request is sent whether or not the station accepts it.
        QCOMPARE(W.Codes(), CodeList({0xC2}));
        QCOMPARE(W.Sim->State().Cards.isEmpty(), access);
    }

    void checksWithoutDevice()
    {
        // The link is marked as unlinked only until the Reset below, which restores it for the
        // access check.
        W.Link.Linked = false;
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, FCards->CheckDeviceLinked());
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_DeviceOnlineError});

        QVERIFY(W.Reset(StationWith(0, false)));
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, FCards->CheckAccessSupport());
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_NotSupportAccess});
        // The access check reads the summary to find out whether access is supported.
        QCOMPARE(W.Codes(), CodeList({0xC0}));
    }

    // Arm, present, poll: the card comes back once; a failed arm is
    // reported once and the caller goes on.
    void scanSteps()
    {
        // Polling before arming yields an empty number; the recorded codes show poll (0xC8), arm
        // (0xC9), then two more polls.
        QCOMPARE(FCards->PollPresentedCard(), QString());
        QVERIFY(FCards->ArmCardScan());
        QCOMPARE(FCards->PollPresentedCard(), QString());
        W.Sim->PresentCard(QStringLiteral("00345678"));
        // The presented card comes back exactly once; the earlier poll after arming was still
        // empty.
        QCOMPARE(FCards->PollPresentedCard(), QStringLiteral("00345678"));
        QCOMPARE(W.Codes(), CodeList({0xC8, 0xC9, 0xC8, 0xC8}));
        QVERIFY(W.Prompts.Messages().isEmpty());

        QVERIFY(W.Reset(StationWith(0, false)));
        // A failed arm returns false after one error message instead of aborting.
        QVERIFY(!FCards->ArmCardScan());
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_CommError});
        // Makes the very next link step fail; the poll then yields an empty number and shows no
        // second error.
        W.Link.FailAt = W.Link.Executed + 1;
        QCOMPARE(FCards->PollPresentedCard(), QString());
        QCOMPARE(W.Prompts.Errors().size(), 1);
    }

    // Cards of hexadecimal digits come through the summary and the reader;
    // the card number rules refuse them where they are used.
    void cardsOfHexDigits()
    {
        TSimState state = StationWith(3);
        state.MCardAdd = QStringLiteral("0000ABCD");
        QVERIFY(W.Reset(state));
        // The summary passes a hexadecimal master card through unchanged; only the number check
        // refuses it.
        const auto summary = FCards->ReadCardSummary();
        QCOMPARE(summary->MCard_Add(), QStringLiteral("0000ABCD"));
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, FCards->ValidateMasterCardNo(summary->MCard_Add()));
        QCOMPARE(W.Prompts.Errors(), QStringList {Txt::APP_CardNoMustBeNumber});

        QVERIFY(FCards->ArmCardScan());
        // The reader also returns letters as they come, without checking them.
        W.Sim->PresentCard(QStringLiteral("0012AB34"));
        QCOMPARE(FCards->PollPresentedCard(), QStringLiteral("0012AB34"));
    }

    // The three checks of a card number: which rule fires, how it is told.
    void cardNumberRules_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<QString>("masters");  // "none", "read" (12345678 and 00000000)
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("outcome");  // "pass", "false", "abort"

        const QString none = QStringLiteral("none");
        const QString read = QStringLiteral("read");
        for (const char *check : {"table", "input", "master"}) {
            const QString c = QLatin1String(check);
            const bool table = c == QLatin1String("table");
            // The table check reports a bad number by returning false; the input and master checks
            // abort.
            auto fail = [&] { return QString(table ? "false" : "abort"); };
            QTest::addRow("%s: largest in range", check) << c << "16777214" << read << "" << "pass";
            // 16777215 is refused as out of range, while 16777214 passes.
            QTest::addRow("%s: empty-card marker", check) << c << "16777215" << none << Txt::APP_CardNoRangeError << fail();
            QTest::addRow("%s: seven digits", check) << c << "1234567" << none << Txt::APP_CardNoLengthError << fail();
            QTest::addRow("%s: a letter", check) << c << "1234567A" << none << Txt::APP_CardNoMustBeNumber << fail();
            if (table)
                QTest::addRow("table: empty") << c << "" << none << Txt::APP_InputCardNo << "false";
            else
                QTest::addRow("%s: empty passes", check) << c << "" << read << "" << "pass";
        }
        // The master-card rule: never before a read, "00000000" counts after
        // one; it aborts in the table and the input dialog, and the master
        // card dialog does not apply it.
        QTest::newRow("table: master before a read") << "table" << "00000000" << none << "" << "pass";
        // Once the masters are read, "00000000" counts as a master card, so the table check aborts
        // instead of returning false.
        QTest::newRow("table: master after a read") << "table" << "00000000" << read << Txt::APP_UserManageCardSameError << "abort";
        QTest::newRow("input: master after a read") << "input" << "12345678" << read << Txt::APP_UserManageCardSameError << "abort";
        // The master card dialog does not apply the master-card rule, so a number equal to a
        // master passes.
        QTest::newRow("master: equal to a master") << "master" << "12345678" << read << "" << "pass";
    }
    void cardNumberRules()
    {
        QFETCH(QString, check);
        QFETCH(QString, cardNo);
        QFETCH(QString, masters);
        QFETCH(QString, message);
        QFETCH(QString, outcome);
        const bool read = masters == QLatin1String("read");
        // A "read" row stands for a summary already read: it sets 12345678 and 00000000 as the
        // master cards.
        W.Device.SetMCard_Add(read ? QStringLiteral("12345678") : QString());
        W.Device.SetMCard_Del(read ? QStringLiteral("00000000") : QString());

        // The input and master checks return nothing, so a row passes unless one of them throws.
        QString result = QStringLiteral("pass");
        try {
            if (check == QLatin1String("table"))
                result = FCards->CheckCardNo(cardNo) ? QStringLiteral("pass") : QStringLiteral("false");
            else if (check == QLatin1String("input"))
                FCards->ValidateInputCardNo(cardNo);
            else
                FCards->ValidateMasterCardNo(cardNo);
        } catch (const ESilentAbort &) {
            result = QStringLiteral("abort");
        }
        QCOMPARE(result, outcome);
        // Each refused number shows exactly one message, and a passing number shows none.
        QCOMPARE(W.Prompts.Errors(), message.isEmpty() ? QStringList() : QStringList {message});
    }

    void downloadFailText()
    {
        // -1 adds no code; any other value adds its byte as two upper-case hex digits, so '0'
        // (0x30) gives "Code:30" and 0xAB gives "Code:AB".
        QCOMPARE(TCardOperations::DownloadFailText(-1), Txt::APP_DownloadFail);
        QCOMPARE(TCardOperations::DownloadFailText('0'), Txt::APP_DownloadFail + QStringLiteral(" Code:30"));
        QCOMPARE(TCardOperations::DownloadFailText(0xAB), Txt::APP_DownloadFail + QStringLiteral(" Code:AB"));
    }

    // Each door station keeps its newest backups, ordered by the time in
    // their names and then by the number of a later one of the same second;
    // another station's backups and files of other names are left alone.
    void backupRetention_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("removed");
        // Count backups of Tag a day apart, from 1 January 2026 on.
        const auto series = [](const QString &Tag, int Count) {
            QStringList names;
            for (int i = 0; i < Count; ++i)
                names << QStringLiteral("%1_%2-101500.acd").arg(Tag, QDate(2026, 1, 1).addDays(i).toString(QStringLiteral("yyyyMMdd")));
            return names;
        };
        const QStringList own = series(QStringLiteral("A1"), 21);
        // Twenty backups are kept, so twenty stay and of 21 only the oldest is removed.
        QTest::newRow("twenty stay") << own.mid(1) << QStringList();
        QTest::newRow("the oldest of 21 goes") << own << QStringList {own.first()};
        // Files are ordered by the times in their names, not by the order they are listed in.
        QTest::newRow("in whatever order listed")
            << own.mid(10) + own.mid(0, 10) << QStringList {own.first()};
        QTest::newRow("another station's are not counted")
            << own.mid(1) + series(QStringLiteral("B2"), 5) << QStringList();
        QTest::newRow("another station's many stay")
            << series(QStringLiteral("B2"), 25) + own.mid(20) << QStringList();
        // The "A1_9" names begin like A1's but belong to another station, so they are neither
        // counted nor removed.
        QTest::newRow("a serial that begins like this one")
            << series(QStringLiteral("A1_9"), 3) + own.mid(1) << QStringList();
        // Within one second the suffix counts as a number, so -10 is newer than -2 and the name
        // without a suffix is oldest; 3 + 19 files make 22, so two go.
        QTest::newRow("a second's later backups are newer")
            << QStringList {QStringLiteral("A1_20251231-235959-10.acd"), QStringLiteral("A1_20251231-235959-2.acd"),
                            QStringLiteral("A1_20251231-235959.acd")} + own.mid(2)
            << QStringList {QStringLiteral("A1_20251231-235959.acd"), QStringLiteral("A1_20251231-235959-2.acd")};
        // Names not of the form tag, time and ".acd" are ignored, so only own.first() goes.
        QTest::newRow("other names stay")
            << QStringList {QStringLiteral("mine.acd"), QStringLiteral("A1.acd"), QStringLiteral("A1_2025.acd"),
                            QStringLiteral("A1_20250101-101500.acd.bak")} + own
            << QStringList {own.first()};
    }
    void backupRetention()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, removed);
        // Only the names to delete are returned; the test compares them in that order.
        QCOMPARE(CardBackupsToRemove(files, QStringLiteral("A1")), removed);
    }

    // A second backup in the same second gets a name of its own.
    void newBackupName_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("name");
        QTest::newRow("the first") << QStringList() << "A1_20261213-101500.acd";
        // Suffixes start at 2 for a second backup in the same second and take the next free number
        // after that.
        QTest::newRow("a second in the same second") << QStringList {"A1_20261213-101500.acd"} << "A1_20261213-101500-2.acd";
        QTest::newRow("a third") << QStringList {"A1_20261213-101500-2.acd", "A1_20261213-101500.acd"}
                                 << "A1_20261213-101500-3.acd";
        QTest::newRow("another station's of the same second")
            << QStringList {"B2_20261213-101500.acd"} << "A1_20261213-101500.acd";
    }
    void newBackupName()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, name);
        const QDateTime when(QDate(2026, 12, 13), QTime(10, 15, 0));
        QCOMPARE(NewCardBackupName(files, QStringLiteral("A1"), when), name);
        // The new name must sort as the newest of A1's backups, so retention would keep it.
        QVERIFY(CardBackupsOf(files + QStringList {name}, QStringLiteral("A1")).endsWith(name));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestCardOps)
#include "tst_card_ops.moc"
