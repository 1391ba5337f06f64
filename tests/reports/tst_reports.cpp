// The three printed reports, written as PDF and read back with pdftotext:
// one line per result, the heads and the header on every page, the page
// numbers; nothing for an empty table; a file that cannot be written.
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

#include <QBuffer>
#include <QPdfWriter>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/errors.h"
#include "l10n/language_str.h"
#include "reports/report.h"
#include "support/pdf_text.h"
#include "support/run_in_child.h"
#include "support/sim_workspace.h"
#include "support/test_util.h"
#include "workspace/debug_page.h"
#include "workspace/text_export.h"
#include "workspace/trace_page.h"

namespace {

// Matches a line that holds Cells, in order, with only blanks around and
// between them; empty cells are skipped.
QRegularExpression RowPattern(const QStringList &Cells)
{
    // Each cell is split at spaces and its words are joined by \s+, so a cell like "Room No."
    // still matches when pdftotext widens or narrows the gaps, and escape() keeps the dot literal.
    // A cell that is empty or all blanks adds no words. Example: {"User Code", "", "Name"} gives
    // ^\s*User\s+Code\s+Name\s*$.
    QStringList words;
    for (const QString &cell : Cells)
        for (const QString &word : cell.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            words << QRegularExpression::escape(word);
    // Anchoring both ends makes a line with any extra word fail, so a row counts only when it
    // holds exactly these cells. With no words at all the pattern matches blank lines.
    return QRegularExpression(QStringLiteral("^\\s*") + words.join(QStringLiteral("\\s+")) + QStringLiteral("\\s*$"));
}

// Tests demand a count of exactly one, so a row printed twice, split across lines or missing fails
// alike.
int CountLines(const QString &Page, const QRegularExpression &Pattern)
{
    int n = 0;
    for (const QString &line : Page.split(QLatin1Char('\n')))
        n += Pattern.match(line).hasMatch() ? 1 : 0;
    return n;
}

// The run time as the report header is expected to show it: the date in the default locale's short
// form (initTestCase sets C), a blank, then ExportTimeText of the time.
QString RunTimeText(const QDateTime &Time)
{
    return QLocale().toString(Time.date(), QLocale::ShortFormat) + QLatin1Char(' ') + ExportTimeText(Time.time());
}

// Appends one record between Insert and Post. The time is 09:00 plus No seconds, so row 260 gets
// 09:04:20 and every row fits the 09:\d\d:\d\d of tracePages. Every fourth row is Test and the
// rest are Success.
void AddTraceRow(TMySimpleADODataset &Table, int No, const QString &Code, const QString &Data)
{
    Table.Insert();
    Table.FieldByName(QStringLiteral("No")).SetAsInteger(No);
    Table.FieldByName(QStringLiteral("TraceTime")).SetAsTime(QTime(9, 0).addSecs(No));
    Table.FieldByName(QStringLiteral("TransSucc")).SetAsString(No % 4 == 0 ? Txt::APP_Test : Txt::APP_Succ);
    // Source is No % 32 + 1 as two zero-padded digits: row 31 gives "32" and row 32 wraps to "01",
    // so the value always fits \d\d.
    Table.FieldByName(QStringLiteral("SrcAddr")).SetAsString(QStringLiteral("%1").arg(No % 32 + 1, 2, 10, QLatin1Char('0')));
    Table.FieldByName(QStringLiteral("DestAddr")).SetAsString(QStringLiteral("00"));
    Table.FieldByName(QStringLiteral("TransCode")).SetAsString(Code);
    Table.FieldByName(QStringLiteral("TransData")).SetAsString(Data);
    Table.Post();
}

// TKind picks which report emptyTableWritesNothing builds; TFailure picks how unwritableFile makes
// the save fail.
enum class TKind { Online, Diagnose, Trace };
enum class TFailure { ReadOnlyFolder, FolderInItsPlace, MissingFolder, SizeLimit };

} // namespace

// Declared as metatypes so that QTest::addColumn and QFETCH can carry the two enums in data rows.
Q_DECLARE_METATYPE(TKind)
Q_DECLARE_METATYPE(TFailure)

class TestReports : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Shared header for the trace, empty-table, unwritable-file and no-results tests. debugReports
    // copies its model and serial but takes the run time from the page.
    const TReportHeader FHeader {QStringLiteral("VZR40"), QStringLiteral("2024000017"),
                                 QDateTime(QDate(2024, 5, 17), QTime(14, 3, 9)), QString()};

    // Paths inside FDir, which lives for the whole test run, so each test uses its own file name.
    QString File(const QString &Name) const { return FDir.filePath(Name); }

    // A trace table of Rows rows; row 7 carries 200 data bytes, which wrap.
    static void FillTrace(TMySimpleADODataset &Table, int Rows)
    {
        // The table must be declared and created before the first Insert, and frozen is held until
        // the loop ends. Every row except row 7 carries No as four lowercase hex digits, e.g. row
        // 10 gives "000a". Row 7's 200 bytes become 400 hex characters, too wide for one printed
        // line.
        DeclareTraceTable(Table);
        Table.CreateDataSet();
        const TControlsDisabled frozen(Table);
        for (int no = 1; no <= Rows; ++no)
            AddTraceRow(Table, no, QStringLiteral("95"),
                        no == 7 ? QByteArray(200, '\x5A').toHex().toUpper() : QStringLiteral("%1").arg(no, 4, 16, QLatin1Char('0')));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // The C locale fixes the short date form RunTimeText builds, so the expected text is the
        // same on every machine.
        QLocale::setDefault(QLocale::c());
    }

    // An online check or a diagnose over 1 to 8 with monitors on and off
    // line and one exchange that fails: one line per address, with the
    // texts of the export.
    void debugReports_data()
    {
        // Rows carry the report kind, the title to find and the column heads in printed order.
        // Each kind must print its heads on one line exactly once.
        QTest::addColumn<bool>("diagnose");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("heads");
        QTest::newRow("online check") << false << "Online Check"
                                      << QStringList {"User Code", "Room No.", "Name", "Monitor Dip", "Online"};
        QTest::newRow("diagnose") << true << "Diagnose"
                                  << QStringList {"User Code", "Room No.", "Name", "Online", "Working Voltage",
                                                  "Standby Voltage", "Dip"};
    }
    void debugReports()
    {
        QFETCH(bool, diagnose);
        QFETCH(QString, title);
        QFETCH(QStringList, heads);
        TSimWorkspace w;
        QVERIFY(w.Start());
        TSimState state;
        // Monitors 1, 3 and 8 are online. The name list below covers addresses 1 and 4 only.
        state.Online = {1, 3, 8};
        QVERIFY(w.Reset(state));
        TNameList names;
        names.push_back(std::make_unique<TNameListItem>(QStringLiteral("Alice Example"), 1, QStringLiteral("101")));
        names.push_back(std::make_unique<TNameListItem>(QStringLiteral("Bob"), 4, QStringLiteral("104")));
        w.Device.SetNameList(names);
        TDebugPage page(w.Context);
        page.Edit_StartAddr = 1;
        page.Edit_EndAddr = 8;
        // The fifth exchange fails, which the expected states below show as Error at address 5.
        w.Link.FailAt = 5;
        if (diagnose)
            page.Btn_DiagnoseClick();
        else
            page.Btn_OnlineCheckClick();
        // One record per address 1 to 8, the failed one included.
        QCOMPARE(page.Query_Debug.RecordCount(), 8);

        QVERIFY(page.RunTime().isValid());
        // The header takes the page's own run time, so the printed time can be compared with
        // RunTimeText of the same value.
        const TReportHeader header {FHeader.Model, FHeader.Serial, page.RunTime(), QString()};
        const std::optional<TReport> report = DebugPageReport(page, header);
        QVERIFY(report);
        const QString path = File(QStringLiteral("debug.pdf"));
        QVERIFY(SaveReportPdf(*report, path));
        const QStringList pages = PdfPages(path);
        // Eight rows fit on one page, so the single footer must read Page 1 of 1.
        QCOMPARE(pages.size(), 1);
        const QString &text = pages[0];

        QVERIFY2(text.contains(title), qPrintable(text));
        QCOMPARE(CountLines(text, RowPattern(heads)), 1);
        QVERIFY2(text.contains(QStringLiteral("Model: VZR40")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Serial No.: 2024000017")), qPrintable(text));
        QVERIFY2(text.contains(RunTimeText(page.RunTime())), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Page 1 of 1")), qPrintable(text));

        // The report's columns in the export's terms: the state moves in
        // front of the voltages.
        QList<QStringList> lines = diagnose ? page.DiagnoseExportLines() : page.OnlineExportLines();
        // Drops the export's first line, the heads, leaving one list of cells per address.
        lines.removeFirst();
        QStringList states;
        // cells is a copy, so reordering it leaves lines as exported.
        for (QStringList cells : lines) {
            if (diagnose)
                cells.move(5, 3);
            states << cells.at(3);
            QVERIFY2(CountLines(text, RowPattern(cells)) == 1, qPrintable(cells.join(QLatin1Char('|')) + "\n" + text));
        }
        // Addresses 1, 3 and 8 are online from the simulator state, 5 is the failed exchange, and
        // the rest are offline.
        QCOMPARE(states, (QStringList {"Online", "Offline", "Online", "Offline", "Error", "Offline", "Offline", "Online"}));
        // Exactly eight lines may start with a two-digit field, so no header or footer line looks
        // like a row and no row is printed twice.
        QCOMPARE(CountLines(text, QRegularExpression(QStringLiteral("^\\s*\\d\\d\\s"))), 8);
    }

    // A trace over several pages: every row once, in order, its data whole;
    // title, header, heads and "Page n of m" on every page.
    void tracePages()
    {
        TMySimpleADODataset table;
        // The 260 rows must spread over at least three pages, so heads and footers are checked
        // past more than one page break.
        const int rows = 260;
        FillTrace(table, rows);
        const QString path = File(QStringLiteral("trace.pdf"));
        QVERIFY(SaveReportPdf(TraceReport(table, FHeader), path));
        const QStringList pages = PdfPages(path);
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));

        const QRegularExpression heads =
            RowPattern({"Number", "Time", "Statu", "Source", "Destination", "Code", "Command Data"});
        // Captures the number, the status and the first line of the data. A wrapped continuation
        // lacks the other fields and so cannot match.
        const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+09:\\d\\d:\\d\\d\\s+(Success|Test)\\s+\\d\\d\\s+00\\s+95\\s+(\\S+)\\s*$"));
        QList<int> numbers;
        for (int p = 0; p < pages.size(); ++p) {
            const QString &text = pages[p];
            QVERIFY2(text.contains(QStringLiteral("Trace")), qPrintable(text));
            QCOMPARE(CountLines(text, heads), 1);
            QVERIFY2(text.contains(QStringLiteral("Serial No.: 2024000017")), qPrintable(text));
            QVERIFY2(text.contains(RunTimeText(FHeader.RunTime)), qPrintable(text));
            // Every page carries its own number and the total, e.g. Page 2 of 3.
            QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())), qPrintable(text));
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i) {
                const QRegularExpressionMatch m = row.match(lines[i]);
                if (!m.hasMatch())
                    continue;
                const int no = m.captured(1).toInt();
                numbers << no;
                // The status follows AddTraceRow: Test for numbers divisible by 4.
                QCOMPARE(m.captured(2), no % 4 == 0 ? QStringLiteral("Test") : QStringLiteral("Success"));
                // The long data goes on in the lines below its row.
                QString data = m.captured(3);
                // Continuation lines are gathered until the next row, a blank line or the footer.
                // Trimming removes the indent, so row 7's pieces join back into the 400 hex
                // characters it was given.
                for (int j = i + 1; j < lines.size() && !row.match(lines[j]).hasMatch() && !lines[j].trimmed().isEmpty()
                                    && !lines[j].contains(QStringLiteral("Page "));
                     ++j)
                    data += lines[j].trimmed();
                if (no == 7)
                    QCOMPARE(data, QString::fromLatin1(QByteArray(200, '\x5A').toHex().toUpper()));
                else
                    QCOMPARE(data, QStringLiteral("%1").arg(no, 4, 16, QLatin1Char('0')));
            }
        }
        // The numbers gathered across pages must be 1 to 260 in order, each once, so no row is
        // lost or repeated at a page break.
        QList<int> expected;
        for (int no = 1; no <= rows; ++no)
            expected << no;
        QCOMPARE(numbers, expected);
    }

    // Print and Export on an empty table do nothing: no page, no file.
    void emptyTableWritesNothing_data()
    {
        QTest::addColumn<TKind>("kind");
        QTest::newRow("online check") << TKind::Online;
        QTest::newRow("diagnose") << TKind::Diagnose;
        QTest::newRow("trace") << TKind::Trace;
    }
    void emptyTableWritesNothing()
    {
        QFETCH(TKind, kind);
        // The table gets its kind's fields and is created, but it receives no rows.
        TMySimpleADODataset table;
        switch (kind) {
        case TKind::Online: DeclareOnlineReportTable(table); break;
        case TKind::Diagnose: DeclareDiagnoseReportTable(table); break;
        case TKind::Trace: DeclareTraceTable(table); break;
        }
        table.CreateDataSet();
        const TReport report = kind == TKind::Online     ? OnlineReport(table, FHeader)
                               : kind == TKind::Diagnose ? DiagnoseReport(table, FHeader)
                                                         : TraceReport(table, FHeader);
        const QString path = File(QStringLiteral("empty.pdf"));
        // Saving returns false and must not leave even an empty file behind.
        QVERIFY(!SaveReportPdf(report, path));
        QVERIFY(!QFile::exists(path));
        QByteArray bytes;
        {
            // PrintReport draws into a writer over an in-memory buffer. The inner scope destroys
            // writer and buffer before bytes is checked, so anything written on teardown would be
            // seen. A result of 0 and no bytes is what an empty table must give.
            QBuffer buffer(&bytes);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QPdfWriter writer(&buffer);
            QCOMPARE(PrintReport(report, writer), 0);
        }
        QVERIFY(bytes.isEmpty());
    }

    void debugPageWithoutResults()
    {
        TSimWorkspace w;
        TDebugPage page(w.Context);
        // A page that never ran a check gives no report at all, not an empty one.
        QVERIFY(!DebugPageReport(page, FHeader));
    }

    // A file that cannot be written: the reason and the file's name, the
    // older file as it was, nothing else left in the folder.
    void unwritableFile_data()
    {
        // Each row names how the save is made to fail and the text the error must contain beside
        // the path. The folder case gives an empty reason, which any message contains, so there
        // only the path is checked.
        QTest::addColumn<TFailure>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder") << TFailure::ReadOnlyFolder << "Permission denied";
        QTest::newRow("a folder in the file's place") << TFailure::FolderInItsPlace << "";
        QTest::newRow("missing folder") << TFailure::MissingFolder << "No such file or directory";
        QTest::newRow("file size limit") << TFailure::SizeLimit << "File too large";
    }
    void unwritableFile()
    {
        QFETCH(TFailure, failure);
        QFETCH(QString, reason);
        QTemporaryDir top;
        QVERIFY(top.isValid());
        // QTemporaryDir creates its folder for the owner only. The added execute bits let a child
        // that has dropped to another user reach the folder below.
        QVERIFY(QFile::setPermissions(top.path(), QFile::permissions(top.path()) | QFile::ExeOther | QFile::ExeGroup));
        const QString folder = top.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkdir(folder));
        const QString old = folder + QStringLiteral("/report.pdf");
        // An older file at the usual name must come through every failure byte for byte.
        QVERIFY(WriteBytes(old, "older report"));
        QString target = old;
        // Entries the folder must hold afterwards, in name order as entryList sorts them.
        QStringList left {QStringLiteral("report.pdf")};
        if (failure == TFailure::MissingFolder)
            target = folder + QStringLiteral("/gone/report.pdf");
        if (failure == TFailure::FolderInItsPlace) {
            target = folder + QStringLiteral("/results.pdf");
            QVERIFY(QDir().mkdir(target));
            left << QStringLiteral("results.pdf");
        }
        if (failure == TFailure::ReadOnlyFolder) {
            // Only the folder stands in the way: the older file may be written.
            QVERIFY(QFile::setPermissions(old, QFile::permissions(old) | QFile::WriteGroup | QFile::WriteOther));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                      | QFile::ReadOther | QFile::ExeOther));
        }
        TMySimpleADODataset table;
        // The size-limit case needs output beyond the 16 KiB set in the child, hence a long trace.
        FillTrace(table, 400);
        const TReport report = TraceReport(table, FHeader);

        // A non-root process cannot undo a change of user, and the lowered limit would hit later
        // writes. So both run in the lambda handed to RunInChild, and only the text it returns
        // comes back: a skip notice, "written", or the error message.
        const QByteArray said = RunInChild([&]() -> QByteArray {
            // Root ignores permission bits, so the read-only case needs another user. The group
            // goes first because after setuid the process may no longer change it.
            if (failure == TFailure::ReadOnlyFolder && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                return "skip: cannot drop to an unprivileged user";
            if (failure == TFailure::SizeLimit) {
                // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG ("File too large")
                // instead of killing the child.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit {};
                getrlimit(RLIMIT_FSIZE, &limit);
                // Only the soft limit is lowered; the hard limit read by getrlimit stays as it
                // was.
                limit.rlim_cur = 16 * 1024;
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return "skip: cannot set a file size limit";
            }
            // A save that throws EFileError yields its message. One that returns, whatever its
            // result, is reported as written and fails the check below.
            try {
                SaveReportPdf(report, target);
                return "written";
            } catch (const EFileError &e) {
                return e.Message().toUtf8();
            }
        });
        // Gives the owner write access back so QTemporaryDir can remove the folder. It runs before
        // QSKIP so skipped rows clean up too.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (said.startsWith("skip: "))
            QSKIP(said.constData());
        const QString message = QString::fromUtf8(said);
        // The message must name the target itself in native separators, not just the folder.
        QVERIFY2(message.contains(QDir::toNativeSeparators(target)) && message.contains(reason), qPrintable(message));
        QCOMPARE(ReadBytes(old), QByteArray("older report"));
        // Hidden entries are listed too, so a leftover temporary file beside the target fails the
        // comparison.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), left);
    }
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
