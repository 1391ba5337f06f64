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
        QTest::newRow("same") << 1000u << 1000u << 0u;
        QTest::newRow("forward") << 1000u << 1500u << 500u;
        QTest::newRow("wrapped") << 0xFFFFFFF0u << 16u << 31u;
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
        QTest::newRow("tiny negative") << -0.004 << 2 << 0.0;
        QTest::newRow("half away from zero") << 0.125 << 2 << 0.13;
        QTest::newRow("negative half") << -0.375 << 2 << -0.38;
        // 2.675 is 2.67499999999999982 in binary: eighteen digits keep it below the half
        QTest::newRow("binary below half") << 2.675 << 2 << 2.67;
        QTest::newRow("carry") << 9.999 << 2 << 10.0;
        QTest::newRow("standby formula") << 6.71 << 2 << 6.71;
        QTest::newRow("zero digits") << 2.5 << 0 << 3.0;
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
        QVERIFY(AppPath().endsWith(QLatin1Char('/')));
        QVERIFY(QFileInfo(AppPath()).isDir());
    }

    void computerNameIsShort()
    {
        QVERIFY(LocalComputerName().size() <= 30);
    }

    void ansiRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("western") << QByteArray("WINDOWS-1252") << QStringLiteral("Müller") << QByteArray("M\xFCller");
        QTest::newRow("czech") << QByteArray("WINDOWS-1250") << QStringLiteral("Dvořák") << QByteArray("Dvo\xF8\xE1k");
        QTest::newRow("russian") << QByteArray("WINDOWS-1251") << QStringLiteral("Иван") << QByteArray("\xC8\xE2\xE0\xED");
        QTest::newRow("chinese") << QByteArray("GBK") << QStringLiteral("王") << QByteArray("\xCD\xF5");
        QTest::newRow("undefined byte kept") << QByteArray("WINDOWS-1252") << QString(QChar(0x81)) << QByteArray("\x81");
    }
    void ansiRoundTrip()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const QByteArray saved = AnsiCodePage();
        SetAnsiCodePage(page);
        QCOMPARE(TextToAnsi(text), bytes);
        QCOMPARE(AnsiToText(bytes), text);
        SetAnsiCodePage(saved);
    }

    void ansiMissingCharacter()
    {
        const QByteArray saved = AnsiCodePage();
        SetAnsiCodePage("WINDOWS-1252");
        QCOMPARE(TextToAnsi(QStringLiteral("a王b")), QByteArray("a?b"));
        // A Latin-1 letter that 1250 lacks must not leak through as its byte.
        SetAnsiCodePage("WINDOWS-1250");
        QCOMPARE(TextToAnsi(QStringLiteral("À")), QByteArray("?"));
        SetAnsiCodePage(saved);
    }

    void codePageFromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("german") << "de_DE.UTF-8" << QByteArray("WINDOWS-1252");
        QTest::newRow("czech") << "cs_CZ.UTF-8" << QByteArray("WINDOWS-1250");
        QTest::newRow("slovak") << "sk_SK" << QByteArray("WINDOWS-1250");
        QTest::newRow("russian") << "ru_RU.UTF-8" << QByteArray("WINDOWS-1251");
        QTest::newRow("turkish") << "tr_TR.UTF-8" << QByteArray("WINDOWS-1254");
        QTest::newRow("simplified") << "zh_CN.UTF-8" << QByteArray("GBK");
        QTest::newRow("traditional") << "zh_TW.UTF-8" << QByteArray("BIG5");
        QTest::newRow("C") << "C" << QByteArray("WINDOWS-1252");
        QTest::newRow("empty") << "" << QByteArray("WINDOWS-1252");
    }
    void codePageFromLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, page);
        QCOMPARE(AnsiCodePageForLocale(locale), page);
    }
};

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
