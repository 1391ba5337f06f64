/*
 * Tests the Qt prompts: Windows-style filters turned into Qt name filters, default extensions
 * added to typed names, message boxes and file dialogs with their titles, icons and answers, the
 * busy cursor kept by TWindowPrompts, and the progress bar and tip. Each test gets a freshly
 * started program folder and a TDialogWatcher from init. Every prompt call blocks until its dialog
 * closes, so a test registers a handler with Expect before that call, and the handler inspects and
 * answers the dialog. Cleanup fails the test when a dialog appeared that nobody expected, or when
 * an expected one never showed.
 */
#include <QtTest>

#include <QAbstractButton>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>

#include "gui/gui_harness.h"
#include "gui/dialogs/qt_prompts.h"
#include "gui/dialogs/window_prompts.h"
#include "l10n/language_str.h"

// The prompts port in Qt: what the boxes and file dialogs look like and
// answer, the filters and extensions taken from the core's Windows-style
// options, the busy cursor and the progress display.
class TestQtPrompts : public QObject {
    Q_OBJECT

    TProgramFolder *FFolder = nullptr;
    TDialogWatcher *FDialogs = nullptr;

private slots:
    void init()
    {
        FFolder = new TProgramFolder;
        QVERIFY(FFolder->IsValid());
        FFolder->StartUp();
        FDialogs = new TDialogWatcher;
    }
    void cleanup()
    {
        // Both results are read before the watcher is deleted. The checks run only after both
        // deletes, because a failing QVERIFY returns at once and would otherwise leave the watcher
        // and folder alive.
        const QStringList unexpected = FDialogs->Unexpected();
        const int waiting = FDialogs->Waiting();
        delete FDialogs;
        delete FFolder;
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
        QCOMPARE(waiting, 0);
    }

    void fileFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // Windows filters alternate name and pattern, separated by '|'. Each pair becomes one Qt
        // entry, the entries are joined with ";;", and "*.*" becomes "*".
        QTest::newRow("device file, open") << "Device File (*.ddx)|*.ddx|All Files (*.*)|*.*"
                                           << "Device File (*.ddx);;All Files (*)";
        QTest::newRow("patterns named without a blank") << "Device File(*.ddx)|*.ddx" << "Device File (*.ddx)";
        // A name that carries no patterns gets its pattern appended in parentheses, after a blank.
        QTest::newRow("name without patterns") << "Access Card File|*.acd|All Files|*.*"
                                               << "Access Card File (*.acd);;All Files (*)";
        // An upper-case pattern gains its lower-case twin, so files of either case are listed.
        QTest::newRow("upper-case extension") << "Text File|*.TXT" << "Text File (*.TXT *.txt)";
        // Patterns separated by ';' become one blank-separated list.
        QTest::newRow("two patterns") << "Tables(*.csv;*.txt)|*.csv;*.txt" << "Tables (*.csv *.txt)";
    }
    void fileFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(QtFileFilter(filter), expected);
    }

    void defaultExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("forOpen");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("save, bare name") << "doc" << false << QStringList() << "doc.ddx";
        QTest::newRow("save, with the extension") << "doc.ddx" << false << QStringList() << "doc.ddx";
        QTest::newRow("save, another extension") << "doc.xml" << false << QStringList() << "doc.xml";
        // The dot in the folder "v1.2" must not count as an extension, so ".ddx" is still
        // appended.
        QTest::newRow("save, dot in the folder only") << "v1.2/doc" << false << QStringList() << "v1.2/doc.ddx";
        QTest::newRow("open, only the .ddx exists") << "doc" << true << QStringList {"doc.ddx"} << "doc.ddx";
        // When opening, an existing bare name wins even though "doc.ddx" also exists.
        QTest::newRow("open, the bare name exists") << "doc" << true << QStringList {"doc", "doc.ddx"} << "doc";
        // When opening and no file matches, the typed name is returned unchanged.
        QTest::newRow("open, neither exists") << "doc" << true << QStringList() << "doc";
    }
    void defaultExtension()
    {
        QFETCH(QString, typed);
        QFETCH(bool, forOpen);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The folder is needed by the "dot in the folder only" row.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("v1.2")));
        // Each listed file is created with one byte, so the open-case lookups find it on disk.
        for (const QString &name : existing)
            QVERIFY(WriteBytes(dir.filePath(name), "x"));
        QCOMPARE(WithDefaultExt(dir.filePath(typed), QStringLiteral("*.ddx"), forOpen), dir.filePath(expected));
    }

    // Each routine's box: its title from the named texts, its icon, its
    // buttons, and what pressing one (or Escape, or closing) answers.
    void messageBoxes_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("answer");
        // The answer column stays empty for routines that return nothing.
        QTest::newRow("error") << "error" << "ok" << Txt::APP_ErrorTitle << int(QMessageBox::Critical) << "";
        // The info box has no title of its own and no icon.
        QTest::newRow("info") << "info" << "ok" << "" << int(QMessageBox::NoIcon) << "";
        QTest::newRow("yes/no: yes") << "yesno" << "yes" << Txt::APP_ConfirmTitle << int(QMessageBox::Question)
                                     << "yes";
        // Escape answers "no" on a two-button box, but on the three-button box Escape and closing
        // answer "cancel".
        QTest::newRow("yes/no: escape") << "yesno" << "escape" << Txt::APP_ConfirmTitle
                                        << int(QMessageBox::Question) << "no";
        QTest::newRow("yes/no/cancel: no") << "yesnocancel" << "no" << Txt::APP_ConfirmTitle
                                           << int(QMessageBox::Question) << "no";
        QTest::newRow("yes/no/cancel: escape") << "yesnocancel" << "escape" << Txt::APP_ConfirmTitle
                                               << int(QMessageBox::Question) << "cancel";
        QTest::newRow("yes/no/cancel: closed") << "yesnocancel" << "close" << Txt::APP_ConfirmTitle
                                               << int(QMessageBox::Question) << "cancel";
    }
    void messageBoxes()
    {
        QFETCH(QString, routine);
        QFETCH(QString, press);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(QString, answer);

        QString seenTitle;
        QString seenText;
        int seenIcon = -1;
        // The handler records the box's title, text and icon before pressing, because the box is
        // gone once it is answered.
        FDialogs->Expect(QStringLiteral("QMessageBox"), [&](QWidget *Dialog) {
            auto *box = qobject_cast<QMessageBox *>(Dialog);
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = int(box->icon());
            if (press == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (press == QLatin1String("close"))
                box->close();
            else
                box->button(press == QLatin1String("ok")    ? QMessageBox::Ok
                            : press == QLatin1String("yes") ? QMessageBox::Yes
                                                            : QMessageBox::No)
                    ->click();
        });

        TQtPrompts prompts;
        // The percent sign checks that the text reaches the box unchanged, not treated as a format
        // argument.
        const QString text = QStringLiteral("Shown as it is, 100%");
        // `got` stays empty for error and info, which matches their empty answer column.
        QString got;
        if (routine == QLatin1String("error")) {
            prompts.ShowError(text);
        } else if (routine == QLatin1String("info")) {
            prompts.ShowInfo(text);
        } else if (routine == QLatin1String("yesno")) {
            got = prompts.ConfirmYesNo(text) ? QStringLiteral("yes") : QStringLiteral("no");
        } else {
            const TConfirmResult r = prompts.ConfirmYesNoCancel(text);
            got = r == TConfirmResult::Yes ? QStringLiteral("yes")
                  : r == TConfirmResult::No ? QStringLiteral("no")
                                             : QStringLiteral("cancel");
        }
        QCOMPARE(seenText, text);
        QCOMPARE(seenTitle, title);
        QCOMPARE(seenIcon, icon);
        QCOMPARE(got, answer);
    }

    // The boxes' buttons in the current language; a language without a
    // caption keeps Qt's.
    void messageBoxButtons()
    {
        // The language texts are global. The scope guard restores the built-in texts even when a
        // check returns early.
        Txt::Btn_Yes = QStringLiteral("&Ja");
        Txt::Btn_No = QStringLiteral("&Nein");
        // An empty Cancel caption should leave Qt's own caption, which the non-empty check at the
        // end proves.
        Txt::Btn_Cancel = QString();
        const auto restore = qScopeGuard([] { RestoreBuiltInTexts(); });
        QStringList captions;
        FDialogs->Expect(QStringLiteral("QMessageBox"), [&](QWidget *Dialog) {
            auto *box = qobject_cast<QMessageBox *>(Dialog);
            for (const auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                captions << box->button(button)->text();
            box->button(QMessageBox::No)->click();
        });
        TQtPrompts prompts;
        QCOMPARE(prompts.ConfirmYesNoCancel(QStringLiteral("Save?")), TConfirmResult::No);
        QCOMPARE(captions.mid(0, 2), (QStringList {QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
        QVERIFY(!captions.value(2).isEmpty());
    }

    // The harness itself: a box nobody expected is closed and reported, so
    // the test fails instead of hanging.
    void unexpectedBoxReported()
    {
        TQtPrompts prompts;
        // The watcher closes the unexpected box, which answers "no", and reports it with the box's
        // text.
        QVERIFY(!prompts.ConfirmYesNo(QStringLiteral("Nobody expects this")));
        QCOMPARE(FDialogs->Unexpected().size(), 1);
        QVERIFY2(FDialogs->Unexpected().constFirst().contains(QStringLiteral("Nobody expects this")),
                 qPrintable(FDialogs->Unexpected().constFirst()));
        // The report is cleared here, so cleanup does not fail the test for the box it expected.
        FDialogs->Clear();
    }

    // A name typed into the save dialog gets the default extension; the
    // dialog carries the core's title and filter.
    void saveDialog()
    {
        QTemporaryDir dir;
        QStringList filters;
        QString title;
        FDialogs->Expect(QStringLiteral("SaveDialog"), [&](QWidget *Dialog) {
            auto *d = qobject_cast<QFileDialog *>(Dialog);
            title = d->windowTitle();
            filters = d->nameFilters();
            // The folder is set before typing, so the typed name resolves inside the temporary
            // folder.
            d->setDirectory(dir.path());
            // Typed, as a user would: the name has focus.
            QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), QStringLiteral("site"));
            QMetaObject::invokeMethod(d, "accept");
        });
        TQtPrompts prompts;
        // The options are the title, the Windows filter, the default extension and two flags.
        const std::optional<QString> file = prompts.ChooseSaveFile(
            {QStringLiteral("Save"), QStringLiteral("Device File (*.ddx)|*.ddx"), QStringLiteral("*.ddx"), false, false});
        QCOMPARE(title, QStringLiteral("Save"));
        QCOMPARE(filters, QStringList {QStringLiteral("Device File (*.ddx)")});
        QVERIFY(file.has_value());
        // "site" is returned with the default extension added, as in the defaultExtension rows.
        QCOMPARE(*file, dir.filePath(QStringLiteral("site.ddx")));
    }

    void openDialogCancelled()
    {
        // Rejecting the dialog must yield an empty optional.
        FDialogs->Expect(QStringLiteral("OpenDialog"), [](QWidget *Dialog) { qobject_cast<QDialog *>(Dialog)->reject(); });
        TQtPrompts prompts;
        QVERIFY(!prompts.ChooseOpenFile({QStringLiteral("Open"), QStringLiteral("Device File (*.ddx)|*.ddx"),
                                         QStringLiteral("*.ddx"), true, false}));
    }

    // The window's busy cursor: nested operations share one and an extra
    // "off" does no harm; a box takes it down while it waits, and an
    // operation started from the box has one of its own; a port that goes
    // while busy leaves no cursor behind.
    void busyCursor()
    {
        // TWindowPrompts forwards its boxes to the scripted prompts, whose OnEvent lets the test
        // look at the cursor while each box is up.
        TScriptedPrompts shown;
        TWindowPrompts prompts(shown);
        // The lambda returns -1 when no override cursor is set.
        auto cursor = [] {
            const QCursor *c = QApplication::overrideCursor();
            return c ? int(c->shape()) : -1;
        };
        QList<int> atBox;
        shown.OnEvent = [&](const TScriptedPrompts::TEvent &Event) {
            if (Event.Kind == TScriptedPrompts::TKind::Info) {
                atBox << cursor();
            } else if (Event.Kind == TScriptedPrompts::TKind::Confirm) {
                atBox << cursor();
                prompts.SetBusy(true);
                atBox << cursor();
                prompts.SetBusy(false);
                atBox << cursor();
            }
        };
        // Two "on" calls and one "off" leave one level, so the wait cursor stays.
        prompts.SetBusy(true);
        prompts.SetBusy(true);
        prompts.SetBusy(false);
        QCOMPARE(cursor(), int(Qt::WaitCursor));
        prompts.ShowInfo(QStringLiteral("Upload success!"));
        // While the info box waits the cursor is down (-1), and afterwards it is back.
        QCOMPARE(atBox, QList<int>({-1}));
        QCOMPARE(cursor(), int(Qt::WaitCursor));
        shown.AnswerYesNo(true);
        QVERIFY(prompts.ConfirmYesNo(QStringLiteral("Clear all cards?")));
        // Inside the confirm box there is no cursor, its own SetBusy(true) shows one, and
        // SetBusy(false) removes it again, giving -1, wait, -1.
        QCOMPARE(atBox, QList<int>({-1, -1, int(Qt::WaitCursor), -1}));
        QCOMPARE(cursor(), int(Qt::WaitCursor));
        // This "off" brings the count from one to zero, and the second "off" at 263 must leave it
        // at zero.
        prompts.SetBusy(false);
        QCOMPARE(cursor(), -1);
        prompts.SetBusy(false);
        QCOMPARE(cursor(), -1);
        {
            // A port destroyed while busy must take its cursor with it.
            TWindowPrompts other(shown);
            other.SetBusy(true);
        }
        QCOMPARE(cursor(), -1);
    }

    // StepProgress shows the bar and keeps counting from where it stood;
    // timers still run meanwhile, so the link display stays alive.
    void progress()
    {
        QWidget host;
        auto *bar = new QProgressBar(&host);
        auto *tip = new QLabel(&host);
        // The bar starts hidden, so its visibility afterwards proves that StepProgress showed it.
        bar->setVisible(false);
        host.show();
        TQtPrompts prompts;
        prompts.SetProgressControls(bar, tip);
        prompts.SetProgressMax(40);
        prompts.SetStatusText(QStringLiteral("Uploading name list 3"));
        bool timerRan = false;
        // A zero-delay timer only fires if events are processed. No event loop runs here, so
        // timerRan shows that StepProgress lets pending events run.
        QTimer::singleShot(0, [&] { timerRan = true; });
        prompts.StepProgress(5);
        prompts.StepProgress(-1);
        QCOMPARE(bar->maximum(), 40);
        // After StepProgress(5) and then StepProgress(-1), the bar is expected at 6, one beyond
        // where it stood.
        QCOMPARE(bar->value(), 6);
        QVERIFY(bar->isVisible());
        QCOMPARE(tip->text(), QStringLiteral("Uploading name list 3"));
        QVERIFY(timerRan);
        // Hiding the progress also clears the tip text.
        prompts.HideProgress();
        QVERIFY(!bar->isVisible());
        QVERIFY(tip->text().isEmpty());
    }
};

// QTEST_MAIN creates the application and runs the private slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestQtPrompts)
#include "tst_qt_prompts.moc"
