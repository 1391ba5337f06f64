// vzr40ctl's arguments (the shared options, a command's arguments, address
// ranges, the PDF choice) and the progress lines it prints.
#include <QtTest>

#include "cli/cli.h"
#include "cli/cli_prompts.h"

// Table-driven checks of the Cli parsers and of TCliPrompts' progress lines; none of them needs a
// door station or a display.
class TestCliArgsProgress : public QObject {
    Q_OBJECT

private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("wait");   // 0: not given
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<QString>("command");
        using L = QStringList;
        // A wait is accepted both as a separate argument and after "=", and fractions of a second
        // are kept.
        QTest::newRow("wait") << L {"--wait", "10", "probe"} << true << 10.0 << false << "probe";
        QTest::newRow("wait with = and a fraction") << L {"--wait=0.5", "probe"} << true << 0.5 << false << "probe";
        QTest::newRow("quiet, short") << L {"-q", "--port", "2", "upload"} << true << 0.0 << true << "upload";
        QTest::newRow("quiet, long") << L {"--quiet", "probe"} << true << 0.0 << true << "probe";
        // Shared options end at the command name: a --wait after it is left to the command, so
        // WaitSeconds stays unset and the row expects 0.
        QTest::newRow("wait after the command is the command's") << L {"probe", "--wait", "3"} << true << 0.0 << false << "probe";
        QTest::newRow("wait missing") << L {"--wait"} << false << 0.0 << false << "";
        // A wait must be a positive number of at most 3600 seconds; 0, a negative, a word, a
        // missing value and 3601 are each refused with an error text.
        QTest::newRow("wait zero") << L {"--wait", "0", "probe"} << false << 0.0 << false << "";
        QTest::newRow("wait negative") << L {"--wait=-1", "probe"} << false << 0.0 << false << "";
        QTest::newRow("wait of a word") << L {"--wait", "long", "probe"} << false << 0.0 << false << "";
        QTest::newRow("wait beyond an hour") << L {"--wait", "3601", "probe"} << false << 0.0 << false << "";
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(double, wait);
        QFETCH(bool, quiet);
        QFETCH(QString, command);
        Cli::TOptions options;
        QString error;
        QCOMPARE(Cli::ParseOptions(args, options, error), ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        // WaitSeconds is optional; value_or(0) maps an absent wait onto the table's 0, which no
        // accepted wait can equal because 0 is refused.
        QCOMPARE(options.WaitSeconds.value_or(0), wait);
        QCOMPARE(options.Quiet, quiet);
        QCOMPARE(options.Command, command);
    }

    void commandArgs_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("positional");
        QTest::addColumn<QString>("output");     // value of -o, "<none>" when absent
        QTest::addColumn<bool>("yes");
        using L = QStringList;
        // A marker for an absent -o, kept apart from an empty value, which is a valid case of its
        // own.
        const QString none = QStringLiteral("<none>");
        QTest::newRow("nothing") << L {} << true << L {} << none << false;
        QTest::newRow("value apart") << L {"a", "-o", "f.txt", "b"} << true << L {"a", "b"} << "f.txt" << false;
        QTest::newRow("value after =") << L {"-o=f.txt"} << true << L {} << "f.txt" << false;
        // An empty argument after -o is still its value, so Has reports -o as present.
        QTest::newRow("empty value") << L {"-o", ""} << true << L {} << "" << false;
        QTest::newRow("flag") << L {"--yes", "x"} << true << L {"x"} << none << true;
        // After "--", every argument is positional, even ones shaped like known options.
        QTest::newRow("-- ends the options") << L {"--", "-o", "--yes"} << true << L {"-o", "--yes"} << none << false;
        QTest::newRow("a lone dash is an argument") << L {"-"} << true << L {"-"} << none << false;
        QTest::newRow("value missing") << L {"-o"} << false << L {} << none << false;
        QTest::newRow("flag with a value") << L {"--yes=no"} << false << L {} << none << false;
        QTest::newRow("unknown option") << L {"--force"} << false << L {} << none << false;
        // Giving an option twice is an error; the later value does not replace the earlier one.
        QTest::newRow("twice") << L {"-o", "a", "-o", "b"} << false << L {} << none << false;
    }
    void commandArgs()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QStringList, positional);
        QFETCH(QString, output);
        QFETCH(bool, yes);
        Cli::TCommandArgs parsed;
        QString error;
        // The spec pairs each option name with whether it takes a value: -o takes one, --yes is a
        // flag, so "--yes=no" is refused.
        QCOMPARE(Cli::ParseCommandArgs(args, {{QStringLiteral("-o"), true}, {QStringLiteral("--yes"), false}}, parsed, error),
                 ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(parsed.Positional, positional);
        // Absence is folded into the marker, so one column covers both a present and an absent -o.
        QCOMPARE(parsed.Has(QStringLiteral("-o")) ? parsed.Value(QStringLiteral("-o")) : QStringLiteral("<none>"), output);
        QCOMPARE(parsed.Has(QStringLiteral("--yes")), yes);
    }

    // Only a command that may write a PDF (check, trace) told to write a
    // .pdf starts Qt GUI; anything else must run without it, and a report
    // without it could not be drawn.
    void writesPdf_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("pdf");
        using L = QStringList;
        QTest::newRow("check") << L {"check", "online", "1-8", "-o", "r.pdf"} << true;
        // Shared options before the command are skipped, the ".pdf" test ignores case, and
        // "-o=FILE" counts the same as "-o FILE".
        QTest::newRow("trace, upper case, after =") << L {"--port", "3", "trace", "--seconds", "5", "-o=T.PDF"} << true;
        QTest::newRow("text export") << L {"check", "online", "1-8", "-o", "r.txt"} << false;
        QTest::newRow("no file") << L {"trace", "--seconds", "5"} << false;
        QTest::newRow("another command") << L {"upload", "-o", "dev.pdf"} << false;
        // An -o after "--" is an argument, not the option; help and a usage error only print text,
        // so neither starts Qt GUI.
        QTest::newRow("after --, an argument") << L {"check", "online", "--", "-o", "r.pdf"} << false;
        QTest::newRow("help") << L {"--help", "check", "online", "1-8", "-o", "r.pdf"} << false;
        QTest::newRow("usage error") << L {"--port", "x", "check", "online", "1-8", "-o", "r.pdf"} << false;
    }
    void writesPdf()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, pdf);
        QCOMPARE(Cli::WritesPdf(args), pdf);
    }

    // A command that offers a PDF report declares it in its row; one that
    // did not would draw the report without a GUI, its text missing.
    void pdfCommandsDeclareIt()
    {
        // The flag must agree with the synopsis text in both directions, and a failure names the
        // offending command.
        for (const Cli::TCommand &c : Cli::Commands())
            QVERIFY2(c.MayWritePdf == c.Synopsis.contains(QLatin1String(".pdf")), qPrintable(c.Name));
    }

    void addressRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("range") << "1-8" << true << 1 << 8;
        QTest::newRow("one address") << "32" << true << 32 << 32;
        // A backwards range is accepted as given, not swapped; the command tests show that such a
        // range asks no door station.
        QTest::newRow("backwards") << "8-1" << true << 8 << 1;
        QTest::newRow("leading zero") << "01-09" << true << 1 << 9;
        // Addresses run from 1 to 32; a 0 or a 33 at either end fails the whole range.
        QTest::newRow("0") << "0-8" << false << 0 << 0;
        QTest::newRow("33") << "1-33" << false << 0 << 0;
        QTest::newRow("open end") << "1-" << false << 0 << 0;
        QTest::newRow("three parts") << "1-2-3" << false << 0 << 0;
        QTest::newRow("empty") << "" << false << 0 << 0;
        QTest::newRow("words") << "a-b" << false << 0 << 0;
    }
    void addressRange()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, from);
        QFETCH(int, to);
        // f and t are compared only on success, so a failing parse may leave them in any state.
        int f = 0;
        int t = 0;
        QCOMPARE(Cli::ParseAddressRange(text, f, t), ok);
        if (ok) {
            QCOMPARE(f, from);
            QCOMPARE(t, to);
        }
    }

    // One line for each new status text, then one per percent, and the last;
    // never one for position 0 or without a maximum.
    void progressLines()
    {
        Cli::TCliPrompts prompts(true);
        // No maximum has been set yet, so nothing is printed.
        QCOMPARE(prompts.ProgressLine(1), QString());

        // Worked case: with a maximum of 1000 and positions 0 to 1000, position 0 prints nothing.
        // Position 1 prints because the status text is new, then one line is printed per percent
        // (10, 20 … 1000), which gives 1 + 100 = 101 lines.
        prompts.SetProgressMax(1000);
        prompts.SetStatusText(QStringLiteral("Uploading "));
        QStringList lines;
        for (int pos = 0; pos <= 1000; ++pos) {
            const QString line = prompts.ProgressLine(pos);
            if (!line.isEmpty())
                lines << line;
        }
        QCOMPARE(lines.size(), 101);
        QCOMPARE(lines.first(), QStringLiteral("Uploading 1/1000"));
        QCOMPARE(lines.at(1), QStringLiteral("Uploading 10/1000"));
        QCOMPARE(lines.last(), QStringLiteral("Uploading 1000/1000"));

        // After a new maximum of 41, position 1 prints again even though the status text has not
        // changed.
        prompts.SetProgressMax(41);
        QCOMPARE(prompts.ProgressLine(1), QStringLiteral("Uploading 1/41"));
        prompts.SetStatusText(QStringLiteral("Uploading name list 3"));
        // One space always separates text and count, whether or not the status text ends in one
        // (compare "Uploading " above).
        QCOMPARE(prompts.ProgressLine(2), QStringLiteral("Uploading name list 3 2/41"));
        // A text set again is not news; steps beyond the maximum are not shown.
        prompts.SetStatusText(QStringLiteral("Uploading name list 3"));
        QCOMPARE(prompts.ProgressLine(41), QStringLiteral("Uploading name list 3 41/41"));
        // Position 42 exceeds the maximum of 41, so nothing is printed.
        QCOMPARE(prompts.ProgressLine(42), QString());

        prompts.HideProgress();
        // After HideProgress, a position prints nothing.
        QCOMPARE(prompts.ProgressLine(3), QString());
    }
};

// QTEST_GUILESS_MAIN builds only a QCoreApplication, so nothing tested here may need Qt GUI.
QTEST_GUILESS_MAIN(TestCliArgsProgress)
#include "tst_cli_args_progress.moc"
