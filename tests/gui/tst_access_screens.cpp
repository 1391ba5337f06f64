#include <QtTest>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include "gui/dialogs/card_input_form.h"
#include "gui/dialogs/card_view_form.h"
#include "gui/gui_harness.h"
#include "gui/main_form.h"
#include "gui/dialogs/mcard_setting_form.h"
#include "gui/screen_check.h"
#include "gui/pages/work_frame.h"
#include "l10n/language_file.h"
#include "l10n/language_str.h"
#include "workspace/workspace.h"

// The Access Control page and its dialogs as a person sees them, filled from
// the simulator: in every language with a menu item both sub-pages and the
// three dialogs fit (no text cut), every control that shows a value or takes
// input has an accessible name, and the captions are the language's. With
// $VZR40_SCREENSHOT_DIR set they are saved there as PNG files.
class TestAccessScreens : public QObject {
    Q_OBJECT

    TGuiHarness *FH = nullptr;

    TDeviceWorkspace &Workspace() { return FH->Window().DefDeviceWorkFrame()->Workspace(); }

    // Since the last ClearReceived the reader was armed (0xC9) and polled
    // after it (0xC8), so the arming is over: a card presented now stays.
    bool Armed() const
    {
        bool armed = false;
        for (const TDoorStationSim::TReceived &frame : FH->Sim().ReceivedFrames()) {
            if (frame.Code == 0xC9)
                armed = true;
            else if (armed && frame.Code == 0xC8)
                return true;
        }
        return false;
    }

    static QString Name(const QWidget *W)
    {
        return W->objectName().isEmpty() ? QString::fromLatin1(W->metaObject()->className()) : W->objectName();
    }

    // Value and input controls without an accessible name.
    static QStringList Unnamed(QWidget &Root)
    {
        QStringList out;
        for (QWidget *w : Root.findChildren<QWidget *>()) {
            const bool takesInput = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
                || qobject_cast<QTableView *>(w);
            // A value label is named after what it shows and labelled by a caption.
            const auto *label = qobject_cast<QLabel *>(w);
            const bool value = label && !label->buddy()
                && (w->objectName() == QLatin1String("Label_CardCount")
                    || w->objectName() == QLatin1String("Label_CurrentAccessFile")
                    || w->objectName() == QLatin1String("Label_MCardAdd")
                    || w->objectName() == QLatin1String("Label_MCardDel"));
            // Editors inside a grid and a combo box's own line edit are named by their cell and box.
            if (qobject_cast<QAbstractItemView *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)
                || qobject_cast<QComboBox *>(w->parentWidget()))
                continue;
            if (!w->isVisibleTo(&Root))
                continue;
            if (takesInput && w->accessibleName().isEmpty())
                out << Name(w);
            QAccessibleInterface *shown = value ? QAccessible::queryAccessibleInterface(w) : nullptr;
            if (value && (!shown || shown->text(QAccessible::Name) != label->text()))
                out << Name(w);
        }
        return out;
    }

    void CheckFits(QWidget &Root, const QString &Shot)
    {
        SettleLayouts();
        if (!Shot.isEmpty())
            QVERIFY(SaveScreen(Root, Shot));
        const QStringList cut = CutTexts(Root);
        QVERIFY2(cut.isEmpty(), qPrintable(Shot + QStringLiteral(": ") + cut.join(QLatin1Char('\n'))));
        const QStringList unnamed = Unnamed(Root);
        QVERIFY2(unnamed.isEmpty(), qPrintable(Shot + QStringLiteral(": no accessible name: ") + unnamed.join(QLatin1Char(' '))));
    }

    static void LanguageRows()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << "MM_Setting_Language_English" << "ENU";
        QTest::newRow("French") << "MM_Setting_Language_French" << "FRA";
        QTest::newRow("German") << "MM_Setting_Language_German" << "DEU";
        QTest::newRow("Italian") << "MM_Setting_Language_Italian" << "ITA";
        QTest::newRow("Portuguese") << "MM_Setting_Language_Portuguese" << "PTG";
        QTest::newRow("Spanish") << "MM_Setting_Language_Spanish" << "ESP";
        QTest::newRow("Turkish") << "MM_Setting_Language_Turkish" << "TRK";
        QTest::newRow("Slovak") << "MM_Setting_Language_Slovak" << "SKY";
        QTest::newRow("Russian") << "MM_Setting_Language_Russian" << "RUS";
        QTest::newRow("Czech") << "MM_Setting_Language_Czech" << "CSY";
    }

private slots:
    void initTestCase()
    {
        FH = new TGuiHarness;
        QVERIFY(FH->Folder.IsValid());
        FH->Folder.WriteConfig(1);
        TSimOptions options;
        options.Cards = 132;
        options.Serial = QStringLiteral("4711000815");
        QVERIFY2(FH->StartSim(1, options), qPrintable(FH->Error()));
        TSimState state = FH->Sim().State();
        state.MCardAdd = QStringLiteral("00012345");
        state.MCardDel = QStringLiteral("00054321");
        FH->Sim().SetState(state);
        FH->Prompts.AnswerYesNo(false);
        FH->ShowWindow();
        QTRY_COMPARE_WITH_TIMEOUT(FH->Text("Label_AccessCardNumber"), QStringLiteral("132"), LinkWaitMs);

        // The list: the door station's cards, saved under a long name.
        FH->ShowPage(TWorkPage::Access);
        FH->Find<QTabWidget>("AccessPager")->setCurrentIndex(1);
        FH->Find<QPushButton>("Btn_Importfromdevice")->click();
        const QString dir = FH->Folder.FilePath(QStringLiteral("Riverside Court/Block C/access cards"));
        QVERIFY(QDir().mkpath(dir));
        FH->Prompts.AnswerSaveFile(dir + QStringLiteral("/Riverside Court Block C, all residents 2024.acd"));
        FH->Find<QPushButton>("Btn_SaveAsAccessFile")->click();
        FH->Find<QLineEdit>("Edit_QuickCardNo")->setText(QStringLiteral("00480"));
        FH->Find<QLineEdit>("Edit_FindCardNo")->setText(QStringLiteral("1047"));
        QCOMPARE(FH->Prompts.Errors(), QStringList());
    }
    void cleanupTestCase()
    {
        const QString problems = FH->Problems();
        delete FH;
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }

    // Both sub-pages: the language's captions, and everything fits.
    void subPages_data() { LanguageRows(); }
    void subPages()
    {
        QFETCH(QString, item);
        QFETCH(QString, code);
        FH->Trigger(item.toLatin1().constData());
        const TLanguageStrings texts =
            TLanguageStrings::FromBytes(ReadBytes(FH->Folder.FilePath(QStringLiteral("Language.") + code)));
        TMainForm &w = FH->Window();
        auto *pager = FH->Find<QTabWidget>("AccessPager");
        QCOMPARE(pager->tabText(0), texts.Value(u"Label_AccessPager_Device"));
        QCOMPARE(pager->tabText(1), texts.Value(u"Label_AccessPager_File"));

        pager->setCurrentIndex(0);
        QCOMPARE(FH->Text("Btn_RestoreAccess"), texts.Value(u"Btn_RestoreAccess"));
        QCOMPARE(FH->Text("Label_FRestoreFromFile"), texts.Value(u"Label_FRestoreFromFile"));
        CheckFits(w, QStringLiteral("access_device_") + code);

        pager->setCurrentIndex(1);
        QCOMPARE(FH->Text("Btn_Importfromdevice"), texts.Value(u"Btn_Importfromdevice"));
        QCOMPARE(FH->Text("Chk_ScanFromDevice"), texts.Value(u"Label_Chk_ScanFromDevice"));
        QCOMPARE(FH->Find<QTableView>("Grid_Access")->model()->headerData(0, Qt::Horizontal).toString(),
                 texts.Value(u"Field_Query_AccessCardNo"));
        QCOMPARE(FH->Find<QLineEdit>("Edit_QuickCardNo")->accessibleName(),
                 texts.Value(u"Label_PCardNo").remove(QLatin1Char(':')).trimmed());
        CheckFits(w, QStringLiteral("access_file_") + code);
    }

    // The three dialogs, made anew in the current language and filled from
    // the simulator: a card presented at the reader, the door station's
    // master cards and cards.
    void dialogs_data() { LanguageRows(); }
    void dialogs()
    {
        QFETCH(QString, item);
        QFETCH(QString, code);
        FH->Trigger(item.toLatin1().constData());
        TWorkspaceContext &context = Workspace().Context();
        TCardOperations &cards = Workspace().Cards();
        const bool shots = code == QLatin1String("ENU") || code == QLatin1String("DEU");

        {
            FH->Sim().ClearReceived();
            TCardInputLogic logic(context, cards);
            logic.UserCode = QStringLiteral("14");
            FH->Dialogs.Expect(QStringLiteral("TAccessCardInputForm"), [](QWidget *) {});
            TAccessCardInputForm form(FH->Prompts, &FH->Window(), logic);
            form.setWindowModality(Qt::ApplicationModal);
            form.show();
            // The watcher has seen it before it closes.
            QTRY_COMPARE_WITH_TIMEOUT(FH->Dialogs.Waiting(), 0, LinkWaitMs);
            QCOMPARE(form.windowTitle(), Txt::Title_InputCard);
            // Armed by this dialog: a card presented before its arming is dropped.
            QTRY_VERIFY_WITH_TIMEOUT(logic.ScanTimerOn() && Armed(), LinkWaitMs);
            FH->Sim().PresentCard(QStringLiteral("00731942"));
            QTRY_COMPARE_WITH_TIMEOUT(ChildNamed<QLineEdit>(form, "Edit_CardNo")->text(),
                                      QStringLiteral("00731942"), LinkWaitMs);
            CheckFits(form, shots ? QStringLiteral("card_input_") + code : QString());
            form.reject();
        }
        {
            QString add;
            QString del;
            const auto list = Workspace().DeviceCardPage().ViewCards(add, del);
            QVERIFY(list.has_value());
            TMasterCardLogic logic(context, cards, add, del);
            FH->Dialogs.Expect(QStringLiteral("TMCardSettingForm"), [](QWidget *) {});
            TMCardSettingForm form(FH->Prompts, &FH->Window(), logic);
            form.setWindowModality(Qt::ApplicationModal);
            form.show();
            // The watcher has seen it before it closes.
            QTRY_COMPARE_WITH_TIMEOUT(FH->Dialogs.Waiting(), 0, LinkWaitMs);
            QCOMPARE(ChildNamed<QLineEdit>(form, "Edit_CardAdd")->text(), QStringLiteral("00012345"));
            QTRY_VERIFY_WITH_TIMEOUT(logic.ScanTimerOn(), LinkWaitMs);
            CheckFits(form, shots ? QStringLiteral("master_card_") + code : QString());
            form.reject();

            TCardViewLogic view(context, cards, TCardViewMode::Delete, add, del);
            view.SetCardList(*list);
            view.SetSelected(1, true);
            view.SetSelected(4, true);
            FH->Dialogs.Expect(QStringLiteral("TCardViewForm"), [](QWidget *) {});
            TCardViewForm viewForm(FH->Prompts, &FH->Window(), view);
            viewForm.setWindowModality(Qt::ApplicationModal);
            viewForm.show();
            // The watcher has seen it before it closes.
            QTRY_COMPARE_WITH_TIMEOUT(FH->Dialogs.Waiting(), 0, LinkWaitMs);
            QVERIFY(QTest::qWaitForWindowExposed(&viewForm));
            QCOMPARE(ChildNamed<QLabel>(viewForm, "Label_CardCount")->text(), QStringLiteral("132"));
            CheckFits(viewForm, shots ? QStringLiteral("card_view_") + code : QString());
            viewForm.reject();
        }
        QCOMPARE(FH->Prompts.Errors(), QStringList());
    }
};

QTEST_MAIN(TestAccessScreens)
#include "tst_access_screens.moc"
