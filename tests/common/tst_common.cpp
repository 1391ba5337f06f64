/*
 * Checks the shared helpers: tick differences across counter wraparound, decimal rounding, the
 * application path and the computer name, and converting text to and from the ANSI code page used
 * for the door station and files. The conversion tests set the process-wide page with
 * SetAnsiCodePage and then put the previous page back, because AnsiCodePage state is shared by
 * every test in the run. Page choice is tested in two ways: from a locale name, and from the
 * values Windows reports, passed in as plain numbers so the rows run on any system.
 */
#include <QtTest>

#include "common/ansi_text.h"
#include "common/tick.h"
#include "common/utility.h"

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    void tickDiff_data()
    {
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("now");
        QTest::addColumn<quint32>("diff");
        // The difference is now - start when no wrap occurred.
        QTest::newRow("same") << 1000u << 1000u << 0u;
        QTest::newRow("forward") << 1000u << 1500u << 500u;
        // On wrap the result is 0xFFFFFFFF - start + now: 15 + 16 = 31, one less than plain
        // modular subtraction would give.
        QTest::newRow("wrapped") << 0xFFFFFFF0u << 16u << 31u;
        // By the same rule, 0xFFFFFFFF - 0xFFFFFFFF + 0 gives 0.
        QTest::newRow("start at max") << 0xFFFFFFFFu << 0u << 0u;
    }
    void tickDiff()
    {
        QFETCH(quint32, start);
        QFETCH(quint32, now);
        QFETCH(quint32, diff);
        QCOMPARE(TickDiffAt(start, now), diff);
    }

    void roundDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("rounded");
        QTest::newRow("up") << 4.567 << 2 << 4.57;
        QTest::newRow("short") << 4.4 << 2 << 4.4;
        // -0.004 rounds to zero and compares equal to 0.0.
        QTest::newRow("tiny negative") << -0.004 << 2 << 0.0;
        // 0.125 is exact in binary, so this shows that halves go away from zero.
        QTest::newRow("half away from zero") << 0.125 << 2 << 0.13;
        QTest::newRow("negative half") << -0.375 << 2 << -0.38;
        // 2.675 is 2.67499999999999982 in binary: eighteen digits keep it below the half
        QTest::newRow("binary below half") << 2.675 << 2 << 2.67;
        // The rounding carries into a new integer digit: 9.999 becomes 10.0.
        QTest::newRow("carry") << 9.999 << 2 << 10.0;
        QTest::newRow("standby formula") << 6.71 << 2 << 6.71;
        // Zero digits rounds to a whole number, with 2.5 going up to 3.
        QTest::newRow("zero digits") << 2.5 << 0 << 3.0;
        // A value below half of the last kept digit goes to zero.
        QTest::newRow("below reach") << 0.0004 << 2 << 0.0;
        QTest::newRow("half at the first kept digit") << 0.005 << 2 << 0.01;
    }
    void roundDecimals()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(double, rounded);
        QCOMPARE(RoundDecimals(value, digits), rounded);
    }

    void appPathEndsWithSeparator()
    {
        // Callers append file names directly, so the path must end with '/' and be an existing
        // directory.
        QVERIFY(AppPath().endsWith(QLatin1Char('/')));
        QVERIFY(QFileInfo(AppPath()).isDir());
    }

    void computerNameIsShort()
    {
        // The name must fit within 30 characters.
        QVERIFY(LocalComputerName().size() <= 30);
    }

    // Every language the program speaks, in the page its locale has; the
    // bytes are what the door station and files written on Windows hold.
    // The Windows build converts with Windows' own tables and must give the
    // same bytes.
    void ansiRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Pages are named as text codec names; the Windows numbers for them are tested in
        // codePageFromLocale.
        const QByteArray w1252("WINDOWS-1252");
        QTest::newRow("ENU") << w1252 << QStringLiteral("Door 1") << QByteArray::fromHex("446f6f722031");
        QTest::newRow("DEU") << w1252 << QStringLiteral("Tür Größe") << QByteArray::fromHex("54fc72204772f6df65");
        QTest::newRow("FRA") << w1252 << QStringLiteral("Entrée façade œ") << QByteArray::fromHex("456e7472e965206661e7616465209c");
        QTest::newRow("ESP") << w1252 << QStringLiteral("Año señal ¿") << QByteArray::fromHex("41f16f207365f1616c20bf");
        QTest::newRow("ITA") << w1252 << QStringLiteral("Città") << QByteArray::fromHex("43697474e0");
        QTest::newRow("PTG") << w1252 << QStringLiteral("Portão ação") << QByteArray::fromHex("506f7274e36f2061e7e36f");
        // The euro is a single byte 0x80 in 1252.
        QTest::newRow("euro") << w1252 << QStringLiteral("€ 5") << QByteArray::fromHex("802035");
        QTest::newRow("CSY") << QByteArray("WINDOWS-1250") << QStringLiteral("Dvořák Žluťoučký")
                             << QByteArray::fromHex("44766ff8e16b208e6c759d6f75e86bfd");
        QTest::newRow("SKY") << QByteArray("WINDOWS-1250") << QStringLiteral("Ľudovít Štúr")
                             << QByteArray::fromHex("bc75646f76ed74208a74fa72");
        QTest::newRow("RUS") << QByteArray("WINDOWS-1251") << QStringLiteral("Иван Щука ё")
                             << QByteArray::fromHex("c8e2e0ed20d9f3eae020b8");
        QTest::newRow("TRK") << QByteArray("WINDOWS-1254") << QStringLiteral("Işık Ğüşöç İ")
                             << QByteArray::fromHex("49fefd6b20d0fcfef6e720dd");
        QTest::newRow("CHS") << QByteArray("GBK") << QStringLiteral("王小明 门口") << QByteArray::fromHex("cdf5d0a1c3f720c3c5bfda");
        QTest::newRow("CHS euro") << QByteArray("GBK") << QStringLiteral("€") << QByteArray::fromHex("80");
        QTest::newRow("CHT") << QByteArray("BIG5") << QStringLiteral("門口 機") << QByteArray::fromHex("aaf9a46620bef7");
        QTest::newRow("CHT euro") << QByteArray("BIG5") << QStringLiteral("€") << QByteArray::fromHex("a3e1");
        QTest::newRow("thai") << QByteArray("WINDOWS-874") << QStringLiteral("ทดสอบ") << QByteArray::fromHex("b7b4cacdba");
        // Bytes a page leaves undefined keep their value, both ways.
        QTest::newRow("1252 undefined byte") << w1252 << QString(QChar(0x81)) << QByteArray("\x81");
        // The same rule in another page, so it does not depend on one codec's table.
        QTest::newRow("1251 undefined byte") << QByteArray("WINDOWS-1251") << QString(QChar(0x98)) << QByteArray("\x98");
    }
    void ansiRoundTrip()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // The page is process-wide, so it is saved here and put back after the compares.
        const QByteArray saved = AnsiCodePage();
        SetAnsiCodePage(page);
        // Both directions are checked with one row, so the mapping must be exact for every
        // character listed.
        QCOMPARE(TextToAnsi(text), bytes);
        QCOMPARE(AnsiToText(bytes), text);
        SetAnsiCodePage(saved);
    }

    // What a page cannot hold: "?" on the way out, never a look-alike; on
    // the way in a byte without a character keeps its value.
    void ansiOneWay_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("toDevice");
        // Each character the page lacks becomes one "?", and the letters around it are kept.
        QTest::newRow("chinese in 1252") << QByteArray("WINDOWS-1252") << QStringLiteral("a王b") << QByteArray("a?b") << true;
        // A Latin-1 letter that 1250 lacks must not leak through as its byte.
        QTest::newRow("latin-1 letter in 1250") << QByteArray("WINDOWS-1250") << QStringLiteral("À") << QByteArray("?") << true;
        QTest::newRow("no best fit") << QByteArray("WINDOWS-1252") << QStringLiteral("Āč") << QByteArray("??") << true;
        QTest::newRow("umlaut in 1251") << QByteArray("WINDOWS-1251") << QStringLiteral("ä") << QByteArray("?") << true;
        QTest::newRow("korean in GBK") << QByteArray("GBK") << QStringLiteral("한") << QByteArray("?") << true;
        QTest::newRow("outside the BMP") << QByteArray("BIG5") << QStringLiteral("x\U0001F600y") << QByteArray("x?y") << true;
        // A GBK lead byte with no trail byte at the end of the input is kept as U+00CD and not
        // dropped.
        QTest::newRow("lead byte at the end") << QByteArray("GBK") << QStringLiteral("a\u00CD") << QByteArray("a\xCD") << false;
        // Byte 0x80 has no character in BIG5, so it comes back as U+0080.
        QTest::newRow("BIG5 undefined byte") << QByteArray("BIG5") << QStringLiteral("\u0080") << QByteArray("\x80") << false;
    }
    void ansiOneWay()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, toDevice);
        const QByteArray saved = AnsiCodePage();
        SetAnsiCodePage(page);
        // The flag picks the single direction under test, since these rows do not round-trip.
        if (toDevice)
            QCOMPARE(TextToAnsi(text), bytes);
        else
            QCOMPARE(AnsiToText(bytes), text);
        SetAnsiCodePage(saved);
    }

    // The page for a locale, and Windows' number for it, which the Windows
    // build converts with and reads back from the system's ANSI page.
    void codePageFromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<unsigned>("windows");
        // Only the language and territory decide the page; the ".UTF-8" suffix is ignored.
        QTest::newRow("german") << "de_DE.UTF-8" << QByteArray("WINDOWS-1252") << 1252u;
        QTest::newRow("czech") << "cs_CZ.UTF-8" << QByteArray("WINDOWS-1250") << 1250u;
        QTest::newRow("slovak") << "sk_SK" << QByteArray("WINDOWS-1250") << 1250u;
        QTest::newRow("russian") << "ru_RU.UTF-8" << QByteArray("WINDOWS-1251") << 1251u;
        QTest::newRow("turkish") << "tr_TR.UTF-8" << QByteArray("WINDOWS-1254") << 1254u;
        QTest::newRow("simplified") << "zh_CN.UTF-8" << QByteArray("GBK") << 936u;
        QTest::newRow("traditional") << "zh_TW.UTF-8" << QByteArray("BIG5") << 950u;
        QTest::newRow("japanese") << "ja_JP.UTF-8" << QByteArray("CP932") << 932u;
        QTest::newRow("thai") << "th_TH.UTF-8" << QByteArray("WINDOWS-874") << 874u;
        // The Windows form with a hyphen maps the same as "cs_CZ".
        QTest::newRow("as Windows names it") << "cs-CZ" << QByteArray("WINDOWS-1250") << 1250u;
        // "C" and an empty locale both fall back to WINDOWS-1252.
        QTest::newRow("C") << "C" << QByteArray("WINDOWS-1252") << 1252u;
        QTest::newRow("empty") << "" << QByteArray("WINDOWS-1252") << 1252u;
    }
    void codePageFromLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, page);
        QFETCH(unsigned, windows);
        // The page name, its Windows number and the name from that number must all agree, so both
        // lookups are checked against each other.
        QCOMPARE(AnsiCodePageForLocale(locale), page);
        QCOMPARE(WindowsCodePage(page), windows);
        QCOMPARE(CodePageName(windows), page);
    }

    // The page on Windows, from the system's ANSI page, the system locale's
    // own page and its name.
    void windowsCodePage_data()
    {
        QTest::addColumn<unsigned>("systemPage");
        QTest::addColumn<unsigned>("localePage");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("page");
        // The system ANSI page is used as it is when it is not 65001.
        QTest::newRow("as the system has it") << 1250u << 1250u << "cs-CZ" << QByteArray("WINDOWS-1250");
        // The system page wins even when the locale's own page differs.
        QTest::newRow("system page over the locale's") << 1251u << 1252u << "en-US" << QByteArray("WINDOWS-1251");
        // With the system page at 65001 (UTF-8), the page is taken from the locale.
        QTest::newRow("UTF-8 setting, czech") << 65001u << 1250u << "cs-CZ" << QByteArray("WINDOWS-1250");
        // With both pages at 65001, the locale name still gives the page: "ru-RU" gives
        // WINDOWS-1251.
        QTest::newRow("UTF-8 everywhere, russian") << 65001u << 65001u << "ru-RU" << QByteArray("WINDOWS-1251");
        // A locale page of 0 still lets the name decide, and "zh-TW" gives BIG5.
        QTest::newRow("UTF-8 setting, traditional chinese") << 65001u << 0u << "zh-TW" << QByteArray("BIG5");
        QTest::newRow("thai") << 874u << 874u << "th-TH" << QByteArray("WINDOWS-874");
        QTest::newRow("UTF-8 setting, english") << 65001u << 65001u << "en-US" << QByteArray("WINDOWS-1252");
        // A language with no ANSI page falls back to WINDOWS-1252.
        QTest::newRow("a page of no language") << 65001u << 0u << "hi-IN" << QByteArray("WINDOWS-1252");
    }
    void windowsCodePage()
    {
        QFETCH(unsigned, systemPage);
        QFETCH(unsigned, localePage);
        QFETCH(QString, locale);
        QFETCH(QByteArray, page);
        QCOMPARE(ChooseWindowsCodePage(systemPage, localePage, locale), page);
    }

    // What the door station cannot be sent in the page in use: each
    // character once, in order.
    void charsNotInCodePage_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("missing");
        QTest::newRow("czech in 1250") << QByteArray("WINDOWS-1250") << QStringLiteral("Dvořák") << QString();
        // Each missing character is listed once, in the order it first appears, with case kept:
        // "ř" then "Ř".
        QTest::newRow("czech in 1252") << QByteArray("WINDOWS-1252") << QStringLiteral("Dvořák Řeřicha") << QStringLiteral("řŘ");
        // A literal "?" in the text is not reported as missing.
        QTest::newRow("german in 1252") << QByteArray("WINDOWS-1252") << QStringLiteral("Tür ?") << QString();
        // The repeated 王 appears only once in the result.
        QTest::newRow("chinese in 1251") << QByteArray("WINDOWS-1251") << QStringLiteral("王小明王") << QStringLiteral("王小明");
        QTest::newRow("chinese in GBK") << QByteArray("GBK") << QStringLiteral("王小明") << QString();
        // A character outside the BMP is reported whole, as one surrogate pair.
        QTest::newRow("outside the BMP") << QByteArray("WINDOWS-1252") << QStringLiteral("x\U0001F600y") << QStringLiteral("\U0001F600");
        // U+0081 maps to the undefined byte 0x81 and back, so it counts as representable.
        QTest::newRow("undefined byte kept") << QByteArray("WINDOWS-1252") << QString(QChar(0x81)) << QString();
    }
    void charsNotInCodePage()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, text);
        QFETCH(QString, missing);
        const QByteArray saved = AnsiCodePage();
        SetAnsiCodePage(page);
        const QString found = CharsNotInCodePage(text);
        // The page is put back before the compare, so a failing compare, which leaves the slot at
        // once, still restores it.
        SetAnsiCodePage(saved);
        QCOMPARE(found, missing);
    }
};

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
