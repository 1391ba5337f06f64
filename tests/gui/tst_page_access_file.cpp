/*
 * Exercises the File Operation sub-page: the editable card list behind Page().Query_Access, its
 * file commands, grid editing, quick input, Scan From Device, the find box and CSV import and
 * export. Cases either run without a station (MissingPort, then ShowFilePage with an empty count)
 * or against the simulator through Start. Results are read three ways: Rows() from the grid model,
 * Table() for the dataset's state and counts, and files re-read with LoadCardList. Scripted
 * prompts are answered before each button press and checked afterwards through the Messages,
 * Errors, Infos and Events lists.
 */
#include <QtTest>

#include <atomic>
#include <thread>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "gui/gui_harness.h"
#include "gui/main_form.h"
#include "gui/pages/work_frame.h"
#include "l10n/language_str.h"
#include "workspace/card_ops.h"
#include "workspace/table_fields.h"
#include "workspace/workspace.h"

// The File Operation sub-page of the Access Control page against the
// simulator: the file buttons, the grid and its rules, quick input, Scan
// From Device with its timer, the find box and the CSV files.
namespace {

constexpr int StationCards = 20;

QList<int> Codes(std::initializer_list<int> List)
{
    return QList<int>(List);
}

// Like the device page's helper, with the user code as a parameter; for example, Numbered(12,
// 7100000, "31") gives 07100000 to 07100011, all with code 31.
TCardList Numbered(int Count, int From, const QString &UserCode = QStringLiteral("04"))
{
    TCardList out;
    for (int i = 0; i < Count; ++i)
        out.push_back({QStringLiteral("%1").arg(From + i, 8, 10, QLatin1Char('0')), UserCode, QString()});
    return out;
}

// Converts the simulator's cards into the file and grid form, with the third field empty, keeping
// the station's order.
TCardList CardsOf(const QList<TSimCard> &Cards)
{
    TCardList out;
    for (const TSimCard &c : Cards)
        out.push_back({c.CardNo, c.UserCode, QString()});
    return out;
}

TCardList LoadCards(const QString &File)
{
    QString add;
    QString del;
    return TDevice_VZR40::LoadCardList(File, add, del);
}

} // namespace

class TestPageAccessFile : public TGuiTestCase {
    Q_OBJECT


    QPushButton *Button(const char *Name) { return H().Find<QPushButton>(Name); }
    QTableView *Grid() { return H().Find<QTableView>("Grid_Access"); }
    // Reaches the workspace's card file page through the window's default device work frame; Table
    // is its Query_Access dataset, whose State, RecordCount and ViewRowCount the grid cases read.
    TCardFilePage &Page() { return H().Window().DefDeviceWorkFrame()->Workspace().CardFilePage(); }
    TMySimpleADODataset &Table() { return Page().Query_Access; }
    // The sub-page's own ScanTimer under Page_Access, not the one inside a scanning dialog.
    QTimer *ScanTimer() { return H().Find<QWidget>("Page_Access")->findChild<QTimer *>(QStringLiteral("ScanTimer")); }
    QList<TSimCard> StationState() { return H().Sim().State().Cards; }

    // The rows as the grid shows them: card number and user code.
    TCardList Rows()
    {
        // Reads the display text of columns 0 and 1 for each row, with the third field empty, so
        // the result compares directly with Numbered or LoadCards.
        TCardList out;
        QAbstractItemModel *m = Grid()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            out.push_back({m->index(row, 0).data().toString(), m->index(row, 1).data().toString(), QString()});
        return out;
    }

    QList<int> CardCodes()
    {
        // The same 0xC0 to 0xC9 filter as on the Device Operation sub-page, in arrival order.
        QList<int> out;
        for (const auto &frame : H().Sim().ReceivedFrames())
            if (frame.Code >= 0xC0 && frame.Code <= 0xC9)
                out << frame.Code;
        return out;
    }

    // The cell editor open in the grid, if any.
    template <class T>
    T *Editor()
    {
        // Returns the first visible editor of type T under the viewport, skipping hidden ones, and
        // nullptr when none is open, so callers can wait on it.
        for (T *e : Grid()->viewport()->findChildren<T *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

    bool Start(int Cards = StationCards, TSimOptions Options = {})
    {
        // Same setup as the Device Operation sub-page's Start, except that it ends on the File
        // Operation tab.
        Options.Cards = Cards;
        H().Prompts.AnswerYesNo(false);
        if (!H().StartSim(1, Options))
            return false;
        return ShowFilePage(QString::number(Cards));
    }
    bool ShowFilePage(const QString &SummaryCount)
    {
        H().ShowWindow();
        // An empty SummaryCount skips the wait for the summary label and the frame clear, for
        // cases with no station where no summary arrives.
        if (!SummaryCount.isEmpty()
            && !QTest::qWaitFor([this, SummaryCount] { return H().Text("Label_AccessCardNumber") == SummaryCount; },
                                LinkWaitMs))
            return false;
        H().ShowPage(TWorkPage::Access);
        // Index 1 of AccessPager is the File Operation sub-page; prompts are cleared whether or
        // not a station is linked.
        H().Find<QTabWidget>("AccessPager")->setCurrentIndex(1);
        if (!SummaryCount.isEmpty())
            H().Sim().ClearReceived();
        H().Prompts.Clear();
        return true;
    }

    QString WriteCards(const QString &Name, const TCardList &Cards)
    {
        const QString file = H().Folder.FilePath(Name);
        // Writes the list with both master-card values empty and returns the path, for Open or the
        // open-file prompt.
        TDevice_VZR40::SaveCardList(Cards, QString(), QString(), file);
        return file;
    }
    void Open(const QString &File)
    {
        // The open-file answer is queued before the click, because the button asks for the file
        // during the click.
        H().Prompts.AnswerOpenFile(File);
        Button("Btn_OpenAccessFile")->click();
    }
    void QuickInput(const QString &CardNo)
    {
        auto *edit = H().Find<QLineEdit>("Edit_QuickCardNo");
        // setText then Return, so the handler sees the whole text at once; an empty string still
        // presses Return.
        edit->setText(CardNo);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Add, then the card number typed into the new row's cell and Key.
    bool TypeNewRow(const QString &CardNo, Qt::Key Key = Qt::Key_Return)
    {
        // Returns false if no line editor opens within LinkWaitMs; Key decides how the cell is
        // left, with Return committing and Tab moving to the user code.
        Button("Btn_AccessFileAdd")->click();
        if (!QTest::qWaitFor([this] { return Editor<QLineEdit>() != nullptr; }, LinkWaitMs))
            return false;
        QTest::keyClicks(Editor<QLineEdit>(), CardNo);
        QTest::keyClick(Editor<QLineEdit>(), Key);
        return true;
    }

private slots:

    // Open, Save As, Save and New: the rows, the count, the file name.
    void fileCommands()
    {
        QVERIFY(H().MissingPort(1));
        // No station here, and the file name label starts as unnamed.
        QVERIFY(ShowFilePage(QString()));
        QCOMPARE(H().Text("Label_CurrentAccessFile"), Txt::APP_UnNamed);
        const TCardList cards = Numbered(25, 3000000);
        const QString file = WriteCards(QStringLiteral("list.acd"), cards);
        Open(file);
        QCOMPARE(Rows(), cards);
        QCOMPARE(H().Text("Label_CardCount"), QStringLiteral("25"));
        QCOMPARE(H().Text("Label_CurrentAccessFile"), file);

        const QString copy = H().Folder.FilePath(QStringLiteral("copy.acd"));
        H().Prompts.AnswerSaveFile(copy);
        Button("Btn_SaveAsAccessFile")->click();
        // Save As writes the copy and makes it the current file.
        QCOMPARE(LoadCards(copy), cards);
        QCOMPARE(H().Text("Label_CurrentAccessFile"), copy);

        QuickInput(QStringLiteral("00000042"));
        QCOMPARE(H().Text("Label_CardCount"), QStringLiteral("26"));
        // Save then writes the 26 rows to the copy, while the first file keeps its 25, because
        // Save goes to the name Save As set.
        Button("Btn_SaveAccessFile")->click();
        QCOMPARE(LoadCards(copy).size(), std::size_t(26));
        QCOMPARE(LoadCards(file), cards);

        Button("Btn_NewAccessFile")->click();
        QCOMPARE(Grid()->model()->rowCount(), 0);
        QCOMPARE(H().Text("Label_CardCount"), QStringLiteral("0"));
        QCOMPARE(H().Text("Label_CurrentAccessFile"), Txt::APP_UnNamed);
        // None of these steps asks a question or reports anything.
        QCOMPARE(H().Prompts.Messages(), QStringList());
    }

    // New and Open with unsaved changes ask Yes/No/Cancel: Yes saves first,
    // No drops the changes, Cancel keeps the list as it is.
    void unsavedChanges_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        for (const char *b : {"Btn_NewAccessFile", "Btn_OpenAccessFile"}) {
            // addRow's %s gives row names such as "Btn_NewAccessFile, Yes".
            QTest::addRow("%s, Yes", b) << QString::fromLatin1(b) << int(TConfirmResult::Yes);
            QTest::addRow("%s, No", b) << QString::fromLatin1(b) << int(TConfirmResult::No);
            QTest::addRow("%s, Cancel", b) << QString::fromLatin1(b) << int(TConfirmResult::Cancel);
        }
    }
    void unsavedChanges()
    {
        QFETCH(QString, button);
        QFETCH(int, answer);
        QVERIFY(H().MissingPort(1));
        QVERIFY(ShowFilePage(QString()));
        const QString file = WriteCards(QStringLiteral("three.acd"), Numbered(3, 100));
        const TCardList other = Numbered(5, 900);
        const QString otherFile = WriteCards(QStringLiteral("five.acd"), other);
        Open(file);
        // One quick-input card changes the list, making four rows against the file's three.
        QuickInput(QStringLiteral("00000777"));
        const TCardList edited = Rows();
        QCOMPARE(edited.size(), std::size_t(4));

        H().Prompts.AnswerYesNoCancel(TConfirmResult(answer));
        const bool opens = button == QLatin1String("Btn_OpenAccessFile");
        // Open asks for a file only when the question is not cancelled, so no file answer is
        // queued for Cancel.
        if (opens && TConfirmResult(answer) != TConfirmResult::Cancel)
            H().Prompts.AnswerOpenFile(otherFile);
        Button(button.toLatin1().constData())->click();

        int asked = 0;
        for (const auto &e : H().Prompts.Events())
            asked += e.Kind == TScriptedPrompts::TKind::ConfirmCancel && e.Text == Txt::APP_QuerySaveAccessFile;
        QCOMPARE(asked, 1);
        if (TConfirmResult(answer) == TConfirmResult::Cancel) {
            QCOMPARE(Rows(), edited);
            QCOMPARE(H().Text("Label_CurrentAccessFile"), file);
            QCOMPARE(LoadCards(file).size(), std::size_t(3));
            return;
        }
        // Yes saves the four edited rows into three.acd; No leaves its three cards as they were.
        QCOMPARE(LoadCards(file), TConfirmResult(answer) == TConfirmResult::Yes ? edited : Numbered(3, 100));
        // After New the list is empty; after Open it holds the five cards of the other file.
        QCOMPARE(Rows(), opens ? other : TCardList());
        QCOMPARE(H().Text("Label_CurrentAccessFile"), opens ? otherFile : Txt::APP_UnNamed);
    }

    // Files the list cannot take: the message, and the list as it was; a
    // file of more than 1000 cards fills the list to 1000 and keeps no name,
    // so that a Save cannot overwrite it with part of it.
    void badFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not an access-card file") << "other" << Txt::APP_InvalidFile;
        // This row is matched on a fixed English fragment of the parser's message, not on a Txt
        // string.
        QTest::newRow("not XML at all") << "garbage" << "is not a valid XML file";
        QTest::newRow("1001 cards") << "big" << Txt::APP_MaxCardError;
    }
    void badFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QVERIFY(H().MissingPort(1));
        QVERIFY(ShowFilePage(QString()));
        const QString mine = WriteCards(QStringLiteral("mine.acd"), Numbered(3, 100));
        Open(mine);
        const QString bad = H().Folder.FilePath(QStringLiteral("bad.acd"));
        if (kind == QLatin1String("big"))
            WriteCards(QStringLiteral("bad.acd"), Numbered(1001, 200000));
        else
            QVERIFY(H().Folder.Write(QStringLiteral("bad.acd"), kind == QLatin1String("other")
                                                                     ? QByteArray("<Root><Other/></Root>")
                                                                     : QByteArray("\x01\x02 not a card file")));
        const QByteArray badBytes = ReadBytes(bad);
        Open(bad);
        const QStringList errors = H().Prompts.Errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(message), qPrintable(errors.first()));
        // Opening never changes the bad file, and the previously opened file keeps its three
        // cards.
        QCOMPARE(ReadBytes(bad), badBytes);
        QCOMPARE(LoadCards(mine), Numbered(3, 100));
        if (kind != QLatin1String("big")) {
            QCOMPARE(Rows(), Numbered(3, 100));
            QCOMPARE(H().Text("Label_CurrentAccessFile"), mine);
            return;
        }
        // The big file still loads its first 1000 rows.
        QCOMPARE(Grid()->model()->rowCount(), 1000);
        QCOMPARE(H().Text("Label_CardCount"), QStringLiteral("1000"));
        // The label still shows the big file's path, yet Save asks for a name rather than writing
        // there; the nullopt answer cancels, so the file's bytes stay the same.
        QCOMPARE(H().Text("Label_CurrentAccessFile"), bad);
        H().Prompts.AnswerSaveFile(std::nullopt);
        Button("Btn_SaveAccessFile")->click();
        QCOMPARE(H().Prompts.Events().back().Kind, TScriptedPrompts::TKind::SaveFile);
        QCOMPARE(ReadBytes(bad), badBytes);
        // Full: no row is started.
        Button("Btn_AccessFileAdd")->click();
        QCOMPARE(H().Prompts.Errors().last(), Txt::APP_MaxCardError);
        // The refused Add leaves the view at 1000 rows, with no new row pending.
        QCOMPARE(Table().ViewRowCount(), 1000);
    }

    // Append From Device and From File add the cards the list lacks.
    void append()
    {
        QVERIFY2(Start(), qPrintable(H().Error()));
        // The first import reads the station and sends the usual read trace.
        Button("Btn_Importfromdevice")->click();
        QCOMPARE(CardCodes(), Codes({0xC0, 0xC0, 0xC1, 0xC1}));
        QCOMPARE(Rows(), CardsOf(StationState()));
        QCOMPARE(H().Text("Label_CardCount"), QString::number(StationCards));
        // Importing the same cards again adds none, so its message carries 0.
        Button("Btn_Importfromdevice")->click();
        TCardList file = Numbered(7, 4000000);
        // The file repeats the station's first card ahead of seven new ones, so only seven are
        // added.
        file.insert(file.begin(), CardsOf(StationState()).front());
        H().Prompts.AnswerOpenFile(WriteCards(QStringLiteral("more.acd"), file));
        Button("Btn_ImportfromFile")->click();
        // Builds the expected info text by putting N in place of %d; for example, added(7) for the
        // file import.
        auto added = [](int N) {
            return QStringLiteral("info: ") + QString(Txt::APP_ImportAccessSucc).replace(QLatin1String("%d"), QString::number(N));
        };
        // Three messages in order: 20 from the first import, 0 from the second, 7 from the file.
        QCOMPARE(H().Prompts.Messages(), (QStringList {added(StationCards), added(0), added(7)}));
        QCOMPARE(H().Text("Label_CardCount"), QString::number(StationCards + 7));
        // Appended cards are kept elsewhere: New asks nothing.
        Button("Btn_NewAccessFile")->click();
        QVERIFY(H().Prompts.Unexpected().isEmpty());
    }

    // Download To Device: the door station's cards saved, cleared, and the
    // list written; the message names the saved copy.
    void download()
    {
        QVERIFY2(Start(), qPrintable(H().Error()));
        const QList<TSimCard> held = StationState();
        const TCardList cards = Numbered(16, 5000000);
        Open(WriteCards(QStringLiteral("sixteen.acd"), cards));
        // Cleared after Open, so only the download's frames are compared.
        H().Sim().ClearReceived();
        Button("Btn_DownloadFile")->click();
        // A single 0xC0 starts this trace, against two in restore's trace on the Device Operation
        // sub-page.
        QCOMPARE(CardCodes(), Codes({0xC0, 0xC1, 0xC1, 0xC2, 0xC4, 0xC4}));
        QCOMPARE(CardsOf(StationState()), cards);
        const QFileInfoList saved =
            QDir(CardBackupFolder()).entryInfoList({QStringLiteral("*.acd")}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(LoadCards(saved.first().absoluteFilePath()), CardsOf(held));
        const QStringList messages = H().Prompts.Messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().startsWith(QStringLiteral("info: ") + Txt::APP_DownloadSucc));
        QVERIFY(messages.first().contains(saved.first().absoluteFilePath()));
    }

    // Pulled off the bus while the list is written: the message names the
    // saved copy of the door station's cards; the list and its file stay.
    void downloadUnplugged()
    {
        TSimOptions options;
        options.Pace = true;
        // 60 cards on the station, paced so the watcher thread can act in the middle of the
        // transfer.
        QVERIFY2(Start(60, options), qPrintable(H().Error()));
        const QList<TSimCard> held = StationState();
        // 300 list cards; the watcher fires at 30 to 59 cards, which the station, holding 60
        // before the clear, reaches only while the list is written.
        const TCardList cards = Numbered(300, 5000000);
        const QString file = WriteCards(QStringLiteral("many.acd"), cards);
        const QByteArray fileBytes = ReadBytes(file);
        Open(file);
        TDoorStationSim &sim = H().Sim();
        std::atomic<bool> fired {false};
        // The same wait-then-unplug as When on the Device Operation sub-page, with locals captured
        // by reference; it is joined right after the click.
        std::thread watcher([&sim, &fired] {
            if (WaitUntil([&sim] { const int n = int(sim.State().Cards.size()); return n >= 30 && n < 60; }, LinkWaitMs, 2)) {
                sim.Unplug();
                fired = true;
            }
        });
        Button("Btn_DownloadFile")->click();
        watcher.join();
        QVERIFY(fired);
        const QStringList errors = H().Prompts.Errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(Txt::APP_DownloadFail), qPrintable(errors.first()));
        const QFileInfoList saved =
            QDir(CardBackupFolder()).entryInfoList({QStringLiteral("*.acd")}, QDir::Files);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(LoadCards(saved.first().absoluteFilePath()), CardsOf(held));
        QVERIFY2(errors.first().contains(saved.first().absoluteFilePath()), qPrintable(errors.first()));
        // The list in the grid and its source file stay as they were.
        QCOMPARE(Rows(), cards);
        QCOMPARE(ReadBytes(file), fileBytes);
    }

    // Add, Delete and Clear All, each asking where it must.
    void gridButtons()
    {
        QVERIFY(H().MissingPort(1));
        QVERIFY(ShowFilePage(QString()));
        // A row typed through Add gets user code "00" when none is chosen.
        QVERIFY(TypeNewRow(QStringLiteral("00000101")));
        QCOMPARE(Rows(), (TCardList {{QStringLiteral("00000101"), QStringLiteral("00"), QString()}}));
        QCOMPARE(H().Text("Label_CardCount"), QStringLiteral("1"));
        QuickInput(QStringLiteral("00000102"));
        QuickInput(QStringLiteral("00000103"));

        // Row 1 holds 00000102; No keeps all three rows, and Yes deletes it, leaving 101 and 103.
        Grid()->setCurrentIndex(Grid()->model()->index(1, 0));
        H().Prompts.AnswerYesNo(false);
        Button("Btn_AccessFileDelete")->click();
        QCOMPARE(Grid()->model()->rowCount(), 3);
        H().Prompts.AnswerYesNo(true);
        Button("Btn_AccessFileDelete")->click();
        QCOMPARE(Rows().size(), std::size_t(2));
        QCOMPARE(Rows().back().FCardNo, QStringLiteral("00000103"));

        // A new row is dropped without a question.
        Button("Btn_AccessFileAdd")->click();
        // ViewRowCount counts the uncommitted new row, making 3; Delete drops it with no question,
        // so only four questions appear below.
        QCOMPARE(Table().ViewRowCount(), 3);
        Button("Btn_AccessFileDelete")->click();
        QCOMPARE(Table().ViewRowCount(), 2);

        H().Prompts.AnswerYesNo(false);
        Button("Btn_ClearFileCard")->click();
        QCOMPARE(Grid()->model()->rowCount(), 2);
        H().Prompts.AnswerYesNo(true);
        Button("Btn_ClearFileCard")->click();
        QCOMPARE(Grid()->model()->rowCount(), 0);
        QCOMPARE(H().Text("Label_CardCount"), QStringLiteral("0"));
        // Two questions for the two deletes of row 1 and two for the two Clear All presses; the
        // new row's deletion asks nothing.
        const QStringList asked {Txt::APP_ConfirmDeleteCard, Txt::APP_ConfirmDeleteCard, Txt::APP_ConfirmClearCards,
                                 Txt::APP_ConfirmClearCards};
        QStringList questions;
        for (const auto &e : H().Prompts.Events())
            if (e.Kind == TScriptedPrompts::TKind::Confirm)
                questions << e.Text;
        QCOMPARE(questions, asked);
    }

    // A card number typed into the grid: nine digits keep their last eight,
    // a refused one is said why and stays in the grid for correcting until
    // Escape drops it.
    void gridCardNo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("eight digits") << "00012345" << "00012345" << "";
        // 912345678 keeps its last eight digits, 12345678.
        QTest::newRow("nine digits") << "912345678" << "12345678" << "";
        QTest::newRow("letters") << "1234abcd" << "" << Txt::APP_CardNoMustBeNumber;
        QTest::newRow("seven digits") << "1234567" << "" << Txt::APP_CardNoLengthError;
        QTest::newRow("out of range") << "16777216" << "" << Txt::APP_CardNoRangeError;
        // Already listed because the case first quick-inputs 00000001.
        QTest::newRow("already listed") << "00000001" << "" << Txt::APP_AlreadyExistsCardNo;
    }
    void gridCardNo()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        QVERIFY(H().MissingPort(1));
        QVERIFY(ShowFilePage(QString()));
        // One card is in the list first, so the duplicate is refused and RecordCount starts at 1.
        QuickInput(QStringLiteral("00000001"));
        QVERIFY(TypeNewRow(typed));
        if (message.isEmpty()) {
            QCOMPARE(H().Prompts.Errors(), QStringList());
            QCOMPARE(Rows().back().FCardNo, stored);
            QCOMPARE(Table().RecordCount(), 2);
            return;
        }
        QCOMPARE(H().Prompts.Errors(), QStringList {message});
        // A refused number leaves the dataset inserting, with nothing posted and the count label
        // still at 1.
        QCOMPARE(Table().State(), dsInsert);
        QCOMPARE(Table().RecordCount(), 1);
        QCOMPARE(H().Text("Label_CardCount"), QStringLiteral("1"));
        // Open again on the refused number.
        QTRY_VERIFY_WITH_TIMEOUT(Editor<QLineEdit>() && Editor<QLineEdit>()->text() == typed, LinkWaitMs);
        // Escape cancels the insert: the dataset returns to browsing with one row and no further
        // error.
        QTest::keyClick(Editor<QLineEdit>(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(Table().State(), dsBrowse, LinkWaitMs);
        QCOMPARE(Table().ViewRowCount(), 1);
        QCOMPARE(H().Prompts.Errors(), QStringList {message});
    }

    // Tab and Enter move to the next cell; past the last one a new row
    // starts. A user code chosen before the card number waits for it.
    void gridMovesOn()
    {
        QVERIFY(H().MissingPort(1));
        QVERIFY(ShowFilePage(QString()));
        // Tab leaves the card number for the user-code combo box.
        QVERIFY(TypeNewRow(QStringLiteral("00000201"), Qt::Key_Tab));
        QTRY_VERIFY_WITH_TIMEOUT(Editor<QComboBox>(), LinkWaitMs);
        auto *codes = Editor<QComboBox>();
        // 33 codes, 00 to 32.
        QCOMPARE(codes->count(), 33);
        QCOMPARE(codes->itemText(0), QStringLiteral("00"));
        QCOMPARE(codes->itemText(32), QStringLiteral("32"));
        codes->setCurrentText(QStringLiteral("05"));
        // Return on the last cell posts the row and starts a new one below with its number editor
        // open.
        QTest::keyClick(codes, Qt::Key_Return);
        // Stored, and a new row below it with its card number open.
        QTRY_VERIFY_WITH_TIMEOUT(Table().State() == dsInsert && Editor<QLineEdit>(), LinkWaitMs);
        QCOMPARE(Rows().front(), (TCardItem {QStringLiteral("00000201"), QStringLiteral("05"), QString()}));
        QCOMPARE(Grid()->currentIndex().row(), 1);

        // The new row's user code first, then its number.
        QTest::keyClick(Editor<QLineEdit>(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(Table().State(), dsBrowse, LinkWaitMs);
        Button("Btn_AccessFileAdd")->click();
        QTRY_VERIFY_WITH_TIMEOUT(Editor<QLineEdit>(), LinkWaitMs);
        // Tab from an empty number cell to the user code raises no error, and the row waits for
        // its number.
        QTest::keyClick(Editor<QLineEdit>(), Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(Editor<QComboBox>(), LinkWaitMs);
        Editor<QComboBox>()->setCurrentText(QStringLiteral("17"));
        // Back-tab returns to the number cell with the dataset still inserting and the chosen 17
        // kept.
        QTest::keyClick(Editor<QComboBox>(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(Editor<QLineEdit>(), LinkWaitMs);
        QCOMPARE(H().Prompts.Errors(), QStringList());
        QCOMPARE(Table().State(), dsInsert);
        QTest::keyClicks(Editor<QLineEdit>(), QStringLiteral("00000202"));
        QTest::keyClick(Editor<QLineEdit>(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(Table().RecordCount(), 2, LinkWaitMs);
        QCOMPARE(Rows()[1], (TCardItem {QStringLiteral("00000202"), QStringLiteral("17"), QString()}));
        QCOMPARE(H().Prompts.Errors(), QStringList());

        // Down on the last row starts one too; leaving it untouched drops it.
        if (QWidget *open = Editor<QWidget>())
            QTest::keyClick(open, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(Table().State(), dsBrowse, LinkWaitMs);
        Grid()->setFocus();
        Grid()->setCurrentIndex(Grid()->model()->index(1, 1));
        // Down on the last row inserts row 2; Up, with nothing typed into it, drops it, leaving
        // two rows and a count of 2.
        QTest::keyClick(Grid(), Qt::Key_Down);
        QCOMPARE(Table().State(), dsInsert);
        QCOMPARE(Grid()->currentIndex().row(), 2);
        QTest::keyClick(Grid(), Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(Table().ViewRowCount(), 2, LinkWaitMs);
        QCOMPARE(H().Text("Label_CardCount"), QStringLiteral("2"));
    }

    // Quick input: Enter adds the card with the chosen user code; what the
    // rules refuse is said and left in the field.
    void quickInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("message");
        QTest::newRow("eight digits") << "00300001" << "00300001" << "";
        QTest::newRow("nine digits") << "900300001" << "00300001" << "";
        // Blanks around the number are trimmed away.
        QTest::newRow("blanks around") << "  00300001 " << "00300001" << "";
        // An empty field adds nothing and shows no message.
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("letters") << "0030000x" << "" << Txt::APP_CardNoMustBeNumber;
        QTest::newRow("already listed") << "00000001" << "" << Txt::APP_AlreadyExistsCardNo;
    }
    void quickInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, added);
        QFETCH(QString, message);
        QVERIFY(H().MissingPort(1));
        QVERIFY(ShowFilePage(QString()));
        // Seeds one card so the duplicate row is refused; the combo's 12 then applies to what is
        // added.
        QuickInput(QStringLiteral("00000001"));
        H().Find<QComboBox>("CB_QuickUserCode")->setCurrentText(QStringLiteral("12"));
        QuickInput(typed);
        auto *edit = H().Find<QLineEdit>("Edit_QuickCardNo");
        QCOMPARE(H().Prompts.Errors(), message.isEmpty() ? QStringList() : QStringList {message});
        // An added card ends last with code 12 and clears the field; otherwise the list stays at
        // one card and the field keeps the text as typed.
        if (!added.isEmpty()) {
            QCOMPARE(Rows().back(), (TCardItem {added, QStringLiteral("12"), QString()}));
            QCOMPARE(edit->text(), QString());
        } else {
            QCOMPARE(Table().RecordCount(), 1);
            QCOMPARE(edit->text(), typed);
        }
    }

    // Scan From Device: ticked, the reader is armed and polled every 100 ms
    // while the File Operation sub-page is in front; a presented card goes
    // into the list. Leaving the sub-page or the page stops the timer,
    // coming back arms the reader again; closing the window unticks it.
    void scanFromDevice()
    {
        QVERIFY2(Start(), qPrintable(H().Error()));
        H().Find<QComboBox>("CB_QuickUserCode")->setCurrentText(QStringLiteral("09"));
        auto *box = H().Find<QCheckBox>("Chk_ScanFromDevice");
        box->click();
        QVERIFY(box->isChecked());
        // 100 ms here, against 200 in the scanning dialogs.
        QCOMPARE(ScanTimer()->interval(), 100);
        QVERIFY(ScanTimer()->isActive());
        // Ticking sends exactly one 0xC9 within the click, before any timer tick has had a chance
        // to run.
        QCOMPARE(CardCodes(), Codes({0xC9}));
        QTRY_VERIFY_WITH_TIMEOUT(H().Sim().State().ReaderArmed, LinkWaitMs);
        H().Sim().PresentCard(QStringLiteral("00640001"));
        QTRY_COMPARE_WITH_TIMEOUT(Table().RecordCount(), 1, LinkWaitMs);
        // The scanned card takes the quick-input code 09 and leaves the quick field empty.
        QCOMPARE(Rows().front(), (TCardItem {QStringLiteral("00640001"), QStringLiteral("09"), QString()}));
        QCOMPARE(H().Text("Edit_QuickCardNo"), QString());
        QTRY_VERIFY_WITH_TIMEOUT(H().Sim().State().ReaderArmed, LinkWaitMs);
        H().Sim().PresentCard(QStringLiteral("00640002"));
        QTRY_COMPARE_WITH_TIMEOUT(Table().RecordCount(), 2, LinkWaitMs);

        auto *pager = H().Find<QTabWidget>("AccessPager");
        // The two scanned cards are unsaved, so leaving the sub-page asks; No lets it go.
        H().Prompts.AnswerYesNoCancel(TConfirmResult::No);
        pager->setCurrentIndex(0);
        QCOMPARE(pager->currentIndex(), 0);
        QVERIFY(!ScanTimer()->isActive());
        H().Sim().ClearReceived();
        pager->setCurrentIndex(1);
        QVERIFY(ScanTimer()->isActive());
        // value(0) yields 0 on an empty list, so this requires that the first frame after coming
        // back is 0xC9.
        QCOMPARE(CardCodes().value(0), 0xC9);

        auto *pages = H().Find<QTabWidget>("WorkPage");
        // Switching the main pages to Info stops the timer as well, and coming back to Access
        // starts it again with 0xC9.
        pages->setCurrentIndex(H().TabOf(TWorkPage::Info));
        QVERIFY(!ScanTimer()->isActive());
        H().Sim().ClearReceived();
        pages->setCurrentIndex(H().TabOf(TWorkPage::Access));
        QVERIFY(ScanTimer()->isActive());
        QCOMPARE(CardCodes().value(0), 0xC9);

        // Unticked: no more polls.
        box->click();
        QVERIFY(!ScanTimer()->isActive());
        box->click();
        QVERIFY(ScanTimer()->isActive());

        // Closing asks about the unsaved list; No lets the window close, and the box ends unticked
        // with the timer stopped.
        H().Prompts.AnswerYesNoCancel(TConfirmResult::No);
        QVERIFY(H().Window().close());
        QVERIFY(!box->isChecked());
        QVERIFY(!ScanTimer()->isActive());
    }

    // The sub-page is not left while the list's question is cancelled.
    void leavingWithUnsavedList()
    {
        QVERIFY(H().MissingPort(1));
        QVERIFY(ShowFilePage(QString()));
        QuickInput(QStringLiteral("00000001"));
        auto *pager = H().Find<QTabWidget>("AccessPager");
        H().Prompts.AnswerYesNoCancel(TConfirmResult::Cancel);
        pager->setCurrentIndex(0);
        // Cancel keeps AccessPager on index 1, with the one card still listed.
        QCOMPARE(pager->currentIndex(), 1);
        QCOMPARE(Table().RecordCount(), 1);
    }

    // Without a door station the box does not stay ticked.
    void scanWithoutDevice()
    {
        QVERIFY(H().MissingPort(1));
        QVERIFY(ShowFilePage(QString()));
        auto *box = H().Find<QCheckBox>("Chk_ScanFromDevice");
        box->click();
        // The click leaves the box unticked and the timer stopped.
        QVERIFY(!box->isChecked());
        QVERIFY(!ScanTimer()->isActive());
    }

    // While a message box is up (its own event loop runs) the ticks leave
    // the reader alone; polling resumes once it is closed.
    void noScanUnderMessageBox()
    {
        QVERIFY2(Start(), qPrintable(H().Error()));
        H().Find<QCheckBox>("Chk_ScanFromDevice")->click();
        QVERIFY(ScanTimer()->isActive());
        int ticks = 0;
        connect(ScanTimer(), &QTimer::timeout, this, [&ticks] { ++ticks; });
        // {-1} stays if the callback never runs, failing the comparison with an empty list.
        QList<int> polled {-1};
        H().Dialogs.Expect(QStringLiteral("QMessageBox"), [&](QWidget *Box) {
            H().Sim().ClearReceived();
            const int from = ticks;
            // At least five ticks, about half a second at 100 ms, pass under the box with the
            // frames cleared; polled must stay empty.
            QTRY_VERIFY_WITH_TIMEOUT(ticks >= from + 5, LinkWaitMs);
            polled = CardCodes();
            static_cast<QMessageBox *>(Box)->accept();
        });
        QMessageBox box(QMessageBox::Information, QStringLiteral("Note"), QStringLiteral("A box"), QMessageBox::Ok,
                        &H().Window());
        // exec runs the box's own event loop, during which the Expect callback checks and accepts
        // it.
        box.exec();
        QCOMPARE(polled, QList<int>());
        H().Sim().ClearReceived();
        // After the box closes, a 0xC8 poll appears again.
        QTRY_VERIFY_WITH_TIMEOUT(CardCodes().contains(0xC8), LinkWaitMs);
    }

    // The find box goes to the first row whose card number holds what is
    // typed, and leaves the grid where it is when none does.
    void findBox()
    {
        QVERIFY(H().MissingPort(1));
        QVERIFY(ShowFilePage(QString()));
        // 1000 cards, 01200000 to 01200999, so row i shows 01200000 + i.
        Open(WriteCards(QStringLiteral("thousand.acd"), Numbered(1000, 1200000)));
        auto *find = H().Find<QLineEdit>("Edit_FindCardNo");
        // Typed one key at a time; after the last key, "0500" first occurs in 01200500, row 500.
        QTest::keyClicks(find, QStringLiteral("0500"));
        QCOMPARE(Grid()->currentIndex().row(), 500);
        QCOMPARE(Grid()->currentIndex().data().toString(), QStringLiteral("01200500"));
        QVERIFY(find->hasFocus() || QApplication::focusWidget() == nullptr || QApplication::focusWidget() == find);
        // No card holds 99999, so the grid stays on row 500.
        find->setText(QStringLiteral("99999"));
        QCOMPARE(Grid()->currentIndex().row(), 500);
        find->clear();
        // "200999" occurs only in 01200999, the last row, 999.
        QTest::keyClicks(find, QStringLiteral("200999"));
        QCOMPARE(Grid()->currentIndex().row(), 999);
    }

    // CSV: exported with its header and read back the same; a bad line is
    // named and nothing is taken.
    void csv()
    {
        QVERIFY(H().MissingPort(1));
        QVERIFY(ShowFilePage(QString()));
        // Twelve cards, 07100000 to 07100011, all with code 31.
        const TCardList cards = Numbered(12, 7100000, QStringLiteral("31"));
        Open(WriteCards(QStringLiteral("twelve.acd"), cards));
        const QString csv = H().Folder.FilePath(QStringLiteral("twelve.csv"));
        H().Prompts.AnswerSaveFile(csv);
        Button("Btn_ExportCsv")->click();
        const QByteArray bytes = ReadBytes(csv);
        // The file's start is compared byte for byte: three leading bytes, the header line, then
        // the first card, each line ending in CRLF.
        QVERIFY2(bytes.startsWith("\xEF\xBB\xBF" "Card No.,User Code\r\n07100000,31\r\n"), bytes.constData());

        Button("Btn_NewAccessFile")->click();
        H().Prompts.AnswerOpenFile(csv);
        Button("Btn_ImportCsv")->click();
        QCOMPARE(Rows(), cards);
        QCOMPARE(H().Text("Label_CardCount"), QStringLiteral("12"));
        // The last info message reports 12 imported cards.
        QCOMPARE(H().Prompts.Infos().last(),
                 QString(Txt::APP_ImportAccessSucc).replace(QLatin1String("%d"), QStringLiteral("12")));
        // Imported cards are nowhere else yet: New asks about them.
        H().Prompts.AnswerYesNoCancel(TConfirmResult::Cancel);
        Button("Btn_NewAccessFile")->click();
        QCOMPARE(Rows(), cards);

        QVERIFY(H().Folder.Write(QStringLiteral("bad.csv"), "Card No.,User Code\r\n00000001,01\r\n12ab5678,05\r\n"));
        H().Prompts.AnswerOpenFile(H().Folder.FilePath(QStringLiteral("bad.csv")));
        Button("Btn_ImportCsv")->click();
        const QString error = H().Prompts.Errors().value(0);
        QVERIFY2(error.contains(QStringLiteral("Line 3")) && error.contains(QStringLiteral("Nothing was imported")),
                 qPrintable(error));
        // After the refused import the list still holds the twelve cards.
        QCOMPARE(Rows(), cards);
    }
};

QTEST_MAIN(TestPageAccessFile)
#include "tst_page_access_file.moc"
