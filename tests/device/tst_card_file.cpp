/*
 * Checks TDevice_VZR40::LoadCardList and SaveCardList against a card file kept in the Windows
 * form. Most tests start from that fixture. WriteVariant edits its decoded text with one regular
 * expression and writes it back in a chosen TFileForm, so each data row differs from the fixture
 * by a single change. Saving is checked two ways: by exact text, and by save, load, save giving
 * identical bytes. Loading is checked on accepted variants, structural rejects, missing
 * attributes, unreadable XML and an oversized file; in each failing case the add and del
 * out-arguments must still hold their earlier values. All files live in the one QTemporaryDir, and
 * rows reuse the same names, each overwriting the last.
 */
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "common/errors.h"
#include "device/device_data.h"
#include "file_helpers.h"

// Registering both types lets them serve as QTest data columns, which QFETCH reads back by type.
Q_DECLARE_METATYPE(TFileForm)
Q_DECLARE_METATYPE(TCardList)

namespace {

// VZR40_TEST_DATA is pasted in as a string literal, so the path is fixed at build time;
// FixtureText reads it in the Windows form, whose first two bytes WindowsText drops.
const QString Fixture = QStringLiteral(VZR40_TEST_DATA "/windows_cards.acd");

// Fields go in the order card number, user code, owner; an omitted owner is empty, which Show
// prints as nothing after the second bar.
TCardItem Card(const QString &No, const QString &UserCode, const QString &Owner = QString())
{
    return {No, UserCode, Owner};
}

// Builds Count distinct cards: the number is 16000000 minus 7 times the index, zero-padded to
// eight digits, and the user code cycles 00 to 32. For index 34 that gives card 15999762 with code
// 01.
TCardList ManyCards(int Count)
{
    TCardList cards;
    // Reserving once keeps the 100000-card list from growing step by step.
    cards.reserve(size_t(Count));
    for (int i = 0; i < Count; ++i)
        cards.push_back(Card(QStringLiteral("%1").arg(16000000 - i * 7, 8, 10, QLatin1Char('0')),
                             QStringLiteral("%1").arg(i % 33, 2, 10, QLatin1Char('0'))));
    return cards;
}

// One CardNo|UserCode|CardOwner string per card, in list order, so a failing QCOMPARE prints
// readable entries and a reordering also fails.
QStringList Show(const TCardList &Cards)
{
    QStringList s;
    for (const TCardItem &c : Cards)
        s << c.FCardNo + QLatin1Char('|') + c.FUserCode + QLatin1Char('|') + c.FCardOwner;
    return s;
}

// Decodes the fixture as UTF-16LE after its two-byte mark, giving the text that every
// regular-expression variant edits.
QString FixtureText()
{
    return WindowsText(ReadBytes(Fixture));
}

} // namespace

// FDir exists for the whole run; each test writes under it and it is deleted with the object.
class TestCardFile : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    QString Path(const QString &Name) const { return FDir.filePath(Name); }

    // Returns the path of variant.acd holding the fixture text, edited when Pattern is not empty
    // and encoded in Form. An empty result means the pattern matched nothing or the write failed,
    // so a row whose pattern no longer fits the fixture fails at QVERIFY instead of quietly
    // testing the unchanged file.
    QString WriteVariant(const QString &Pattern, const QString &Replacement, TFileForm Form = TFileForm::Windows)
    {
        QString text = FixtureText();
        if (!Pattern.isEmpty()) {
            // Replacing on a copy leaves text as it was, so the comparison below can tell whether
            // anything matched.
            const QString changed = QString(text).replace(QRegularExpression(Pattern), Replacement);
            if (changed == text)
                return QString();
            text = changed;
        }
        // The name stays fixed because conversionError expects variant.acd in the error message.
        const QString path = Path(QStringLiteral("variant.acd"));
        return WriteBytes(path, EncodeText(text, Form)) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        // Stops the run early when the temporary folder could not be made or the fixture has no
        // content, since every other test depends on both.
        QVERIFY(FDir.isValid());
        QVERIFY(!ReadBytes(Fixture).isEmpty());
    }

    void windowsFixture()
    {
        // The out-arguments start with values the file does not contain, so the compares prove
        // LoadCardList overwrote them.
        QString add = QStringLiteral("x"), del = QStringLiteral("y");
        const TCardList cards = TDevice_VZR40::LoadCardList(Fixture, add, del);
        QCOMPARE(add, QStringLiteral("00012345"));
        QCOMPARE(del, QStringLiteral("00000000"));
        // The expected list keeps file order, a repeated card number and a non-ASCII owner.
        QCOMPARE(Show(cards), QStringList({QStringLiteral("00100001|01|"), QStringLiteral("00100002|32|"),
                                           QStringLiteral("00100001|05|Jürgen"), QStringLiteral("16777214|00|")}));
    }

    void roundTrip_data()
    {
        QTest::addColumn<TCardList>("cards");
        QTest::addColumn<QString>("add");
        QTest::addColumn<QString>("del");
        // Rows cover an empty list with empty master cards, repeated card numbers with owners that
        // need XML escaping or hold CR LF, a card with every field empty, and 1000 cards.
        QTest::newRow("empty list, empty master cards") << TCardList() << "" << "";
        QTest::newRow("duplicates and owners")
            << TCardList{Card("00000002", "01"), Card("00000001", "32", QStringLiteral("Jürgen & \"Sohn\"")),
                         Card("00000002", "05", QStringLiteral("王小明\r\n<2>")), Card("", "")}
            << "00012345" << "16777215";
        QTest::newRow("1000 cards") << ManyCards(1000) << "00000000" << "00000000";
    }
    void roundTrip()
    {
        QFETCH(TCardList, cards);
        QFETCH(QString, add);
        QFETCH(QString, del);
        const QString p1 = Path(QStringLiteral("one.acd"));
        const QString p2 = Path(QStringLiteral("two.acd"));
        TDevice_VZR40::SaveCardList(cards, add, del, p1);

        // Preset to "-", so the first row shows that even empty master cards are written and read
        // back.
        QString loadedAdd = QStringLiteral("-"), loadedDel = QStringLiteral("-");
        const TCardList loaded = TDevice_VZR40::LoadCardList(p1, loadedAdd, loadedDel);
        QCOMPARE(Show(loaded), Show(cards));
        QCOMPARE(loadedAdd, add);
        QCOMPARE(loadedDel, del);

        // Saving the loaded data again must give the same bytes, so writing is deterministic and
        // loading loses nothing that saving wrote.
        TDevice_VZR40::SaveCardList(loaded, loadedAdd, loadedDel, p2);
        QCOMPARE(ReadBytes(p2), ReadBytes(p1));
    }

    void savedForm_data()
    {
        // With no cards AccessControl is self-closing; with cards each Access sits four spaces
        // deep, CardOwner is written even when empty, and empty master cards still appear as empty
        // attributes.
        QTest::addColumn<TCardList>("cards");
        QTest::addColumn<QString>("text");
        QTest::newRow("no cards") << TCardList() << QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"Unicode\"?>\r\n"
            "<Root>\r\n"
            "  <AccessControl MCard_Add=\"\" MCard_Del=\"\" />\r\n"
            "</Root>\r\n");
        QTest::newRow("two cards") << TCardList{Card("00100001", "01"), Card("00100001", "32")} << QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"Unicode\"?>\r\n"
            "<Root>\r\n"
            "  <AccessControl MCard_Add=\"\" MCard_Del=\"\">\r\n"
            "    <Access CardNo=\"00100001\" UserCode=\"01\" CardOwner=\"\" />\r\n"
            "    <Access CardNo=\"00100001\" UserCode=\"32\" CardOwner=\"\" />\r\n"
            "  </AccessControl>\r\n"
            "</Root>\r\n");
    }
    void savedForm()
    {
        QFETCH(TCardList, cards);
        QFETCH(QString, text);
        const QString path = Path(QStringLiteral("form.acd"));
        TDevice_VZR40::SaveCardList(cards, QString(), QString(), path);
        const QByteArray bytes = ReadBytes(path);
        // WindowsText skips the first two bytes, so the fixed leading bytes of the Windows form
        // are checked here on their own.
        QVERIFY(bytes.startsWith(QByteArray::fromHex("FFFE3C003F00")));
        QCOMPARE(WindowsText(bytes), text);
    }

    void acceptedVariants_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<TFileForm>("form");
        QTest::addColumn<QStringList>("cards");
        // all is the fixture's four cards as windowsFixture reads them; each row changes one thing
        // that loading must tolerate.
        const QStringList all = {QStringLiteral("00100001|01|"), QStringLiteral("00100002|32|"),
                                 QStringLiteral("00100001|05|Jürgen"), QStringLiteral("16777214|00|")};
        QTest::newRow("utf-8, LF") << "" << "" << TFileForm::Utf8 << all;
        QTest::newRow("utf-16be with mark") << "" << "" << TFileForm::Utf16BeBom << all;
        QTest::newRow("empty user code") << "UserCode=\"32\"" << "UserCode=\"\"" << TFileForm::Windows
                                         << QStringList(all).replaceInStrings(QStringLiteral("|32|"), QStringLiteral("||"));
        // A child of AccessControl named Card instead of Access is still read as a card.
        QTest::newRow("another element name counts")
            << "<Access (CardNo=\"00100002\")" << "<Card \\1" << TFileForm::Windows << all;
        // The comment and the text node placed before the second card are skipped.
        QTest::newRow("comments and text between cards")
            << "(<Access CardNo=\"00100002\")" << "<!-- spare -->text\\1" << TFileForm::Windows << all;
        // Removing the Access elements leaves an empty list while the master cards are still read.
        QTest::newRow("no cards") << "<Access [^>]*>" << "" << TFileForm::Windows << QStringList();
    }
    void acceptedVariants()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(TFileForm, form);
        QFETCH(QStringList, cards);
        const QString path = WriteVariant(pattern, replacement, form);
        QVERIFY(!path.isEmpty());
        QString add, del;
        QCOMPARE(Show(TDevice_VZR40::LoadCardList(path, add, del)), cards);
        // No row touches the master cards, so every row expects the fixture's values.
        QCOMPARE(add, QStringLiteral("00012345"));
        QCOMPARE(del, QStringLiteral("00000000"));
    }

    void invalidFile_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        // Each rename or wrapping makes loading refuse the file: Root must be the document element
        // and AccessControl its direct child.
        QTest::newRow("no Root") << "(</?)Root>" << "\\1Base>";
        QTest::newRow("no AccessControl") << "(</?)AccessControl([ >])" << "\\1Access_Control\\2";
        QTest::newRow("AccessControl one level down") << "(<AccessControl[\\s\\S]*</AccessControl>)"
                                                      << "<Group>\\1</Group>";
    }
    // Refusal is an EFileError whose whole message is Invalid file, and the out-arguments stay
    // untouched.
    void invalidFile()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        const QString path = WriteVariant(pattern, replacement);
        QVERIFY(!path.isEmpty());
        QString add = QStringLiteral("keep"), del = QStringLiteral("keep");
        try {
            TDevice_VZR40::LoadCardList(path, add, del);
            // Reaching this line means no exception was thrown, which fails the row.
            QFAIL("the file was taken");
        } catch (const EFileError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Invalid file"));
        }
        QCOMPARE(add, QStringLiteral("keep"));
        QCOMPARE(del, QStringLiteral("keep"));
    }

    void conversionError_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("where");
        // Each row removes one attribute; where is the location the message must name, with Access
        // elements counted from 1.
        QTest::newRow("MCard_Add missing") << "MCard_Add=\"00012345\" " << "" << "\"MCard_Add\" of <AccessControl>";
        QTest::newRow("MCard_Del missing") << " MCard_Del=\"00000000\"" << "" << "\"MCard_Del\" of <AccessControl>";
        QTest::newRow("second card without CardNo") << "CardNo=\"00100002\" " << ""
                                                    << "\"CardNo\" of <Access> number 2";
        QTest::newRow("third card without UserCode") << "UserCode=\"05\" " << ""
                                                     << "\"UserCode\" of <Access> number 3";
        // The capture keeps the fourth card's number and user code while dropping only its
        // CardOwner.
        QTest::newRow("last card without CardOwner") << "(\"16777214\" UserCode=\"00\") CardOwner=\"\"" << "\\1"
                                                     << "\"CardOwner\" of <Access> number 4";
    }
    // Each removed attribute raises EConvertError naming the attribute, its element and
    // variant.acd; even errors in a card leave add and del as they were.
    void conversionError()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(QString, where);
        const QString path = WriteVariant(pattern, replacement);
        QVERIFY(!path.isEmpty());
        QString add = QStringLiteral("keep"), del = QStringLiteral("keep");
        try {
            TDevice_VZR40::LoadCardList(path, add, del);
            QFAIL("no conversion error");
        } catch (const EConvertError &e) {
            QVERIFY2(e.Message().contains(where), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(QStringLiteral("variant.acd")), qPrintable(e.Message()));
        }
        QCOMPARE(add, QStringLiteral("keep"));
        QCOMPARE(del, QStringLiteral("keep"));
    }

    void missingFileGivesEmptyList()
    {
        QString add = QStringLiteral("keep"), del = QStringLiteral("keep");
        // A path that does not exist gives an empty list without an error, while a folder path
        // throws EFileError; neither touches add or del.
        QVERIFY(TDevice_VZR40::LoadCardList(Path(QStringLiteral("absent.acd")), add, del).empty());
        QVERIFY_THROWS_EXCEPTION(EFileError, TDevice_VZR40::LoadCardList(FDir.path(), add, del));
        QCOMPARE(add, QStringLiteral("keep"));
        QCOMPARE(del, QStringLiteral("keep"));
    }

    void brokenFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = ReadBytes(Fixture);
        // reason is a fragment the message must contain; "(line " marks a message that gives a
        // position.
        QTest::newRow("not XML") << QByteArray("CardNo;UserCode\r\n00100001;01\r\n") << "No document element found";
        QTest::newRow("truncated") << good.left(good.size() - 40) << "(line ";
        QTest::newRow("unclosed attribute") << EncodeText(FixtureText().replace(QStringLiteral("=\"01\""), QStringLiteral("=\"01")),
                                                          TFileForm::Windows)
                                            << "(line 4,";
    }
    // Unreadable XML gives EFileError with the file name and the reason, and add keeps its value.
    void brokenFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = Path(QStringLiteral("broken.acd"));
        QVERIFY(WriteBytes(path, bytes));
        QString add = QStringLiteral("keep"), del = QStringLiteral("keep");
        try {
            TDevice_VZR40::LoadCardList(path, add, del);
            QFAIL("no error");
        } catch (const EFileError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("broken.acd")), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
        }
        QCOMPARE(add, QStringLiteral("keep"));
    }

    // Far more than a door station holds; loading sets no limit of its own.
    void hundredThousandCards()
    {
        // 100000 cards with master cards 1 and 2 must come back equal as whole items, not only as
        // Show strings.
        const TCardList cards = ManyCards(100000);
        const QString path = Path(QStringLiteral("huge.acd"));
        TDevice_VZR40::SaveCardList(cards, QStringLiteral("1"), QStringLiteral("2"), path);
        QString add, del;
        const TCardList loaded = TDevice_VZR40::LoadCardList(path, add, del);
        QCOMPARE(loaded.size(), cards.size());
        QVERIFY(loaded == cards);
        // The large file is removed here rather than left until FDir goes.
        QFile::remove(path);
    }

    // Writes the fixture and then extends the file to 65 MiB; loading must refuse it with a too
    // large message and leave add unchanged.
    void oversizedFileRefused()
    {
        const QString path = Path(QStringLiteral("oversized.acd"));
        {
            // The inner scope closes f, so all bytes are written before LoadCardList opens the
            // path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(ReadBytes(Fixture)) > 0);
            QVERIFY(f.resize(65 * 1024 * 1024));  // sparse: costs no disk
        }
        QString add = QStringLiteral("keep"), del = QStringLiteral("keep");
        try {
            TDevice_VZR40::LoadCardList(path, add, del);
            QFAIL("no error");
        } catch (const EFileError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("too large")), qPrintable(e.Message()));
        }
        QCOMPARE(add, QStringLiteral("keep"));
        QFile::remove(path);
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestCardFile)
#include "tst_card_file.moc"
