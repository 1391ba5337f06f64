/*
 * Checks that every value the window's pages and dialogs show is also reported through Qt's
 * accessibility tree. initTestCase starts one shared harness with a simulated door station and
 * fills it. It answers Yes to the question, waits until the read values appear and imports the
 * station's cards, so all later cases reuse that filled window. Check waits for the root to be
 * exposed, then Unreported walks the root's accessible tree into a map from object to interface.
 * Each visible widget's text from Shown is then matched against its interface's Name or Value, and
 * each caption is checked against its control's Label relations.
 */
#include <QtTest>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>

#include "gui/dialogs/card_input_form.h"
#include "gui/dialogs/card_view_form.h"
#include "gui/dialogs/comm_setting_form.h"
#include "gui/dialogs/mcard_setting_form.h"
#include "gui/dialogs/view_log_form.h"
#include "gui/filled_station.h"
#include "gui/gui_harness.h"
#include "gui/pages/work_frame.h"
#include "workspace/card_view.h"
#include "workspace/device_card_page.h"
#include "workspace/workspace.h"

// What a screen reader can tell: every label, field and list box that shows
// something on a page or in a dialog, filled from a door station, reports
// what it shows through its own accessible interface, reached from the
// window's; a caption names the control it labels through the labelled-by
// relation.
class TestAccessibleValues : public QObject {
    Q_OBJECT

    TGuiHarness *FH = nullptr;

    // Only valid once initTestCase has created FH.
    TDeviceWorkspace &Workspace() { return FH->Window().DefDeviceWorkFrame()->Workspace(); }

    static QString Name(const QObject *O)
    {
        // Failure messages fall back to the class name, so controls without an object name are
        // still identifiable.
        return O->objectName().isEmpty() ? QString::fromLatin1(O->metaObject()->className()) : O->objectName();
    }

    // A label's text as a person reads it: no markup, no mnemonic marks.
    static QString Plain(const QLabel &Label)
    {
        QString text = Label.text();
        // AutoText is treated as rich only when Qt::mightBeRichText guesses so; markup is then
        // stripped by letting a QTextDocument parse it.
        if (Label.textFormat() == Qt::RichText || (Label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument doc;
            doc.setHtml(text);
            text = doc.toPlainText();
        }
        QString out;
        // An '&' with a character after it is dropped and that character kept: "&Save" gives
        // "Save", "A&&B" gives "A&B"; a trailing '&' stays.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size())
                ++i;
            out += text[i];
        }
        return out;
    }

    // What W shows as its value; empty when it shows nothing to read.
    static QString Shown(const QWidget &W)
    {
        // A QLabel takes precedence; any widget type not tested below returns empty and so is
        // never checked for a value.
        if (const auto *label = qobject_cast<const QLabel *>(&W))
            return Plain(*label);
        if (const auto *edit = qobject_cast<const QLineEdit *>(&W)) {
            // A box's own field is read through the box; a hidden code is not told.
            if (qobject_cast<const QComboBox *>(W.parentWidget()) || qobject_cast<const QAbstractSpinBox *>(W.parentWidget())
                || edit->echoMode() != QLineEdit::Normal)
                return QString();
            return edit->text();
        }
        if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(&W))
            return spin->text();
        if (const auto *box = qobject_cast<const QComboBox *>(&W))
            return box->currentText();
        if (const auto *text = qobject_cast<const QPlainTextEdit *>(&W))
            return text->toPlainText();
        // Buttons and other controls end here with an empty string.
        return QString();
    }

    // Every interface reachable from I, by the object it stands for. A
    // grid's cells are the grid's model's, checked elsewhere.
    static void Walk(QAccessibleInterface *I, QHash<QObject *, QAccessibleInterface *> &Seen, int Depth = 0)
    {
        // The depth limit ends recursion on a tree that never runs out of children.
        if (!I || !I->isValid() || Depth > 60)
            return;
        // An object already recorded stops the descent, which also breaks cycles; interfaces with
        // no object are not recorded, but their children are still walked.
        if (QObject *o = I->object()) {
            if (Seen.contains(o))
                return;
            Seen.insert(o, I);
        }
        // The table's own interface is recorded before returning; only its cells are left out.
        if (I->tableInterface())
            return;
        for (int i = 0; i < I->childCount(); ++i)
            Walk(I->child(i), Seen, Depth + 1);
    }

    // Controls of Root that show a value no interface reports, and captions
    // whose control does not name them as its label.
    static QStringList Unreported(QWidget &Root)
    {
        QHash<QObject *, QAccessibleInterface *> seen;
        Walk(QAccessible::queryAccessibleInterface(&Root), seen);
        QStringList out;
        for (QWidget *w : Root.findChildren<QWidget *>()) {
            // Widgets hidden relative to Root are skipped, and so are widgets placed in an item
            // view's viewport (parent viewport, grandparent the view), such as cell editors,
            // because Walk never enters tables.
            if (!w->isVisibleTo(&Root) || qobject_cast<QAbstractItemView *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                continue;
            // Whitespace-only text counts as showing nothing.
            const QString shown = Shown(*w).trimmed();
            if (!shown.isEmpty()) {
                QAccessibleInterface *i = seen.value(w);
                if (!i)
                    out << QStringLiteral("%1 shows \"%2\" and is not in the tree").arg(Name(w), shown);
                else if (i->text(QAccessible::Name).trimmed() != shown && i->text(QAccessible::Value).trimmed() != shown)
                    out << QStringLiteral("%1 shows \"%2\", reports \"%3\" / \"%4\"")
                               .arg(Name(w), shown, i->text(QAccessible::Name), i->text(QAccessible::Value));
            }
            const auto *caption = qobject_cast<QLabel *>(w);
            // Only a caption whose buddy is visible is checked; a buddy missing from the tree also
            // ends up reported as not labelled.
            if (caption && caption->buddy() && caption->buddy()->isVisibleTo(&Root)) {
                QAccessibleInterface *control = seen.value(caption->buddy());
                bool named = false;
                if (control)
                    for (const auto &[other, relation] : control->relations(QAccessible::Label))
                        named = named || other->object() == caption;
                if (!named)
                    out << QStringLiteral("%1 is not labelled by %2").arg(Name(caption->buddy()), Name(caption));
            }
        }
        return out;
    }

    void Check(QWidget &Root, const QString &Where)
    {
        // The walk needs Root on screen; a window that is never exposed fails here rather than
        // giving an empty tree.
        QVERIFY(QTest::qWaitForWindowExposed(&Root));
        const QStringList unreported = Unreported(Root);
        // The message is Where followed by one problem per line.
        QVERIFY2(unreported.isEmpty(), qPrintable(Where + QStringLiteral(":\n") + unreported.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        FH = new TGuiHarness;
        QVERIFY(FH->Folder.IsValid());
        FH->Folder.WriteConfig(1);
        TSimOptions options;
        // The serial chosen here is what valueChange later expects the serial label to report.
        options.Serial = QStringLiteral("4711000815");
        QVERIFY2(FH->StartSim(1, options), qPrintable(FH->Error()));
        TSimState state = FilledStation(FH->Sim().State());
        // These master card numbers are what dialogs() expects ViewCards to return as add.
        state.MCardAdd = QStringLiteral("00012345");
        state.MCardDel = QStringLiteral("00054321");
        FH->Sim().SetState(state);
        FH->Prompts.AnswerYesNo(true);
        FH->ShowWindow();
        QTRY_COMPARE_WITH_TIMEOUT(FH->Text("Label_Serial"), QStringLiteral("4711000815"), LinkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(FH->Text("Edit_ProjectName"), QStringLiteral("Riverside Court"), LinkWaitMs);
        // Later cases assume no read is still running when they start.
        QTRY_VERIFY_WITH_TIMEOUT(!Workspace().OperationRunning(), LinkWaitMs);

        // The list holds the door station's cards.
        FH->ShowPage(TWorkPage::Access);
        // Inner tab 1 of the Access page holds the import button and the card count.
        FH->Find<QTabWidget>("AccessPager")->setCurrentIndex(1);
        FH->Find<QPushButton>("Btn_Importfromdevice")->click();
        QCOMPARE(FH->Text("Label_CardCount"), QStringLiteral("48"));
        QCOMPARE(FH->Prompts.Errors(), QStringList());
    }
    void cleanupTestCase()
    {
        // Problems are read before FH is deleted and checked after it, so the harness is deleted
        // even when the check fails.
        const QString problems = FH->Problems();
        delete FH;
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Each page of the window in the frame's tab table, each part of a page
    // with parts, its status bar and progress line included.
    void pages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("part");
        auto *tabs = FH->Find<QTabWidget>("WorkPage");
        for (const TWorkPage page : FH->Window().DefDeviceWorkFrame()->TabPages()) {
            QWidget *widget = tabs->widget(FH->TabOf(page));
            const auto *parts = widget->findChild<QTabWidget *>();
            // A page with an inner tab widget gives one row per inner tab, with parts 0, 1, 2 for
            // three tabs; a page without one gives a single row with part -1.
            for (int part = 0; part < (parts ? parts->count() : 1); ++part)
                QTest::addRow("%s %d", qPrintable(widget->objectName()), part + 1) << int(page) << (parts ? part : -1);
        }
    }
    void pages()
    {
        QFETCH(int, page);
        QFETCH(int, part);
        FH->ShowPage(TWorkPage(page));
        if (part >= 0)
            FH->Find<QTabWidget>("WorkPage")->currentWidget()->findChild<QTabWidget *>()->setCurrentIndex(part);
        // What an operation says it is doing.
        FH->Find<QLabel>("Label_UploadTip")->setText(QStringLiteral("Reading the call table"));
        Check(FH->Window(), QString::fromLatin1(QTest::currentDataTag()));
        // Cleared so that the text does not stay on for later rows and cases.
        FH->Find<QLabel>("Label_UploadTip")->clear();
    }

    // A value read anew is what its interface reports from then on.
    void valueChange()
    {
        FH->ShowPage(TWorkPage::Info);
        auto *serial = FH->Find<QLabel>("Label_Serial");
        // The interface is fetched once, before the value changes, so the later check proves that
        // this same interface reports the new text.
        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(serial);
        QVERIFY(shown);
        QCOMPARE(shown->text(QAccessible::Name), QStringLiteral("4711000815"));
        TSimState state = FH->Sim().State();
        state.Serial = QStringLiteral("4711000816");
        FH->Sim().SetState(state);
        // The label is compared right after the click without waiting, so this relies on the
        // Upload finishing inside click(); the station keeps this serial for the cases that
        // follow.
        FH->Find<QPushButton>("Btn_Upload")->click();
        QCOMPARE(serial->text(), QStringLiteral("4711000816"));
        QCOMPARE(shown->text(QAccessible::Name), QStringLiteral("4711000816"));
        Check(FH->Window(), QStringLiteral("Information, read anew"));
    }

    // Each dialog, filled from the door station.
    void dialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        // The row value is the dialog's class name, which dialogs() compares to choose which form
        // to build.
        QTest::newRow("Com Setting") << "TCommSettingForm";
        QTest::newRow("View Log") << "TViewLogForm";
        QTest::newRow("Card input") << "TAccessCardInputForm";
        QTest::newRow("Master cards") << "TMCardSettingForm";
        QTest::newRow("Card view") << "TCardViewForm";
    }
    void dialogs()
    {
        QFETCH(QString, dialog);
        TWorkspaceContext &context = Workspace().Context();
        TCardOperations &cards = Workspace().Cards();
        TMainForm &w = FH->Window();
        QString add;
        QString del;
        std::optional<TCardList> list;
        // Both of these forms are built from the card list and the master card numbers read from
        // the station.
        if (dialog == QLatin1String("TMCardSettingForm") || dialog == QLatin1String("TCardViewForm")) {
            list = Workspace().DeviceCardPage().ViewCards(add, del);
            QVERIFY(list.has_value());
            QCOMPARE(add, QStringLiteral("00012345"));
        }
        // Each form is built on a logic object passed by reference, so that object must outlive
        // the form.
        std::unique_ptr<QWidget> form;
        std::unique_ptr<TCardInputLogic> input;
        std::unique_ptr<TMasterCardLogic> masters;
        std::unique_ptr<TCardViewLogic> view;
        if (dialog == QLatin1String("TCommSettingForm")) {
            form = std::make_unique<TCommSettingForm>(FH->Prompts, &w);
        } else if (dialog == QLatin1String("TViewLogForm")) {
            auto log = std::make_unique<TViewLogForm>(FH->Prompts, &w);
            // The log form receives its lines before it is shown, so Check sees them.
            log->SetLines({QStringLiteral("1520384:   0A"), QStringLiteral("1520391:   0B")});
            form = std::move(log);
        } else if (dialog == QLatin1String("TAccessCardInputForm")) {
            input = std::make_unique<TCardInputLogic>(context, cards);
            // UserCode is set before the form is built on the logic object.
            input->UserCode = QStringLiteral("14");
            form = std::make_unique<TAccessCardInputForm>(FH->Prompts, &w, *input);
        } else if (dialog == QLatin1String("TMCardSettingForm")) {
            masters = std::make_unique<TMasterCardLogic>(context, cards, add, del);
            form = std::make_unique<TMCardSettingForm>(FH->Prompts, &w, *masters);
        } else {
            // The view is opened in Delete mode, with the list read above.
            view = std::make_unique<TCardViewLogic>(context, cards, TCardViewMode::Delete, add, del);
            view->SetCardList(*list);
            form = std::make_unique<TCardViewForm>(FH->Prompts, &w, *view);
        }
        form->show();
        Check(*form, dialog);
        // The form is destroyed here, while its logic object still lives; without this, the logic
        // objects, declared later, would be destroyed before it.
        form.reset();
        // Building, showing and closing the dialog raised no error prompt.
        QCOMPARE(FH->Prompts.Errors(), QStringList());
    }
};

QTEST_MAIN(TestAccessibleValues)
#include "tst_accessible_values.moc"
