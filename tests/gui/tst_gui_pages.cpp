#include <QtTest>

#include <atomic>
#include <thread>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "common/utility.h"
#include "gui/filled_station.h"
#include "gui/gui_harness.h"
#include "gui/main_form.h"
#include "gui/pages/page_advparam.h"
#include "gui/pages/page_info.h"
#include "gui/pages/page_param.h"
#include "gui/pages/work_frame.h"
#include "l10n/language_str.h"
#include "workspace/room_table.h"
#include "workspace/workspace.h"

namespace {

using TFrames = QList<TDoorStationSim::TReceived>;

// Pulls the door station from another thread once what it received says
// so: the window's thread is inside an exchange meanwhile.
class TUnplugWhen {
public:
    TUnplugWhen(TDoorStationSim &Sim, std::function<bool(TDoorStationSim &)> Ready)
    {
        FThread = std::thread([this, &Sim, Ready] {
            if (WaitUntil([&] { return FStop.load() || Ready(Sim); }, LinkWaitMs) && !FStop) {
                // Before: the window may see the hang-up before Unplug returns.
                FDone = true;
                Sim.Unplug();
            }
        });
    }
    ~TUnplugWhen()
    {
        FStop = true;
        FThread.join();
    }
    bool Done() const { return FDone; }

private:
    std::thread FThread;
    std::atomic<bool> FStop {false};
    std::atomic<bool> FDone {false};
};

// A frame of that code whose frame type (after the version byte) is FrameType.
bool Holds(const TFrames &Frames, quint8 Code, char FrameType)
{
    return std::any_of(Frames.begin(), Frames.end(), [&](const TDoorStationSim::TReceived &f) {
        return f.Code == Code && f.Data.size() > 1 && f.Data.at(1) == FrameType;
    });
}

// A field of the simulator's state as text.
QString SimField(const TSimState &S, const QString &Field)
{
    static const QHash<QString, int TSimState::*> numbers {
        {"MonTime", &TSimState::MonTime}, {"CamSwitchTime", &TSimState::CamSwitchTime},
        {"TalkTime", &TSimState::TalkTime}, {"RingNum", &TSimState::RingNum},
        {"ToneSelect", &TSimState::ToneSelect}, {"ToneVoluem", &TSimState::ToneVoluem},
        {"RoomTableMode", &TSimState::RoomTableMode}, {"TotalCallCount", &TSimState::TotalCallCount},
    };
    if (numbers.contains(Field))
        return QString::number(S.*numbers.value(Field));
    if (Field == QLatin1String("Unlockcode2"))
        return QString::fromLatin1(S.Unlockcode2);
    return QStringLiteral("<no field %1>").arg(Field);
}

void SetSimField(TSimState &S, const QString &Field, int Value)
{
    if (Field == QLatin1String("RingNum"))
        S.RingNum = Value;
    else if (Field == QLatin1String("RoomTableMode"))
        S.RoomTableMode = Value;
}

} // namespace

// The Parameter, Advance and Room Table pages against the simulator: what
// they show after a read, what a download sends from them, the CSV buttons,
// the marking rule, and failures that must leave the pages as they were.
class TestGuiPages : public TGuiTestCase {
    Q_OBJECT


    TDefDeviceWorkFrame &Frame() { return *H().Window().DefDeviceWorkFrame(); }
    TDeviceWorkspace &Workspace() { return Frame().Workspace(); }
    template <class TPage>
    TPage &Page()
    {
        TPage *page = Frame().findChild<TPage *>();
        if (!page)
            qFatal("The window has no %s", TPage::staticMetaObject.className());
        return *page;
    }
    QTableView *Grid() { return H().Find<QTableView>("Grid_RoomTable"); }

    // The door station holding State is found, Yes, and everything is read.
    bool ReadStation(const TSimState &State)
    {
        if (!H().StartSim(1))
            return false;
        H().Sim().SetState(State);
        H().Prompts.AnswerYesNo(true);
        H().ShowWindow();
        return QTest::qWaitFor([this] { return H().Prompts.Infos().contains(Txt::APP_UploadSucc); }, LinkWaitMs);
    }

    // The pages and inner pages that hold Control come to the front.
    void Reveal(QWidget *Control)
    {
        for (QWidget *w = Control; w && w->parentWidget(); w = w->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
    }

    // Types Text as a person would, over what the control held.
    void Type(const char *Name, const QString &Text)
    {
        auto *control = H().Find<QWidget>(Name);
        QVERIFY2(control, Name);
        Reveal(control);
        QWidget *target = control;
        if (auto *spin = qobject_cast<QSpinBox *>(control))
            spin->selectAll();
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            target = combo->lineEdit();
        if (auto *edit = qobject_cast<QLineEdit *>(target))
            edit->selectAll();
        QVERIFY2(target, Name);
        QTest::keyClicks(target, Text);
    }

    QString Cell(int Row, int Column) { return Grid()->model()->index(Row, Column).data().toString(); }
    QStringList GridRow(int Row)
    {
        QStringList row;
        for (int c = 0; c < Grid()->model()->columnCount(); ++c)
            row << Cell(Row, c);
        return row;
    }
    QList<QStringList> GridRows()
    {
        QList<QStringList> rows;
        for (int r = 0; r < Grid()->model()->rowCount(); ++r)
            rows << GridRow(r);
        return rows;
    }

    // Opens the cell's editor and types; Enter stores it.
    void TypeCell(int Row, int Column, const QString &Text, bool Enter)
    {
        Reveal(Grid());
        const QModelIndex index = Grid()->model()->index(Row, Column);
        Grid()->setCurrentIndex(index);
        Grid()->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(Grid()->indexWidget(index));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, Text);
        if (Enter) {
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_VERIFY(!Grid()->indexWidget(index));
        }
    }

    void Click(const char *Name)
    {
        auto *button = H().Find<QAbstractButton>(Name);
        QVERIFY2(button, Name);
        Reveal(button);
        button->click();
    }

    int Combo(const char *Name) { return H().Find<QComboBox>(Name)->currentIndex(); }
    int Spin(const char *Name) { return H().Find<QSpinBox>(Name)->value(); }

private slots:

    // A door station found, Yes: every page shows what it holds.
    void newStationFillsPages()
    {
        const TSimState state = FilledStation(TSimState());
        QVERIFY2(ReadStation(state), qPrintable(H().Error()));

        QCOMPARE(Spin("Edit_MonTime"), 45);
        QCOMPARE(Spin("Edit_CameraSwitchTime"), 12);
        QCOMPARE(Spin("Edit_WaitTime"), 25);
        QCOMPARE(Spin("Edit_TalkTime"), 120);
        QCOMPARE(Spin("Edit_UnlockTime"), 7);
        QCOMPARE(Combo("CB_MonSpeak"), 0);
        QCOMPARE(Combo("CB_MonUnlock"), 3);
        QCOMPARE(Combo("CB_UnlockRelay"), 1);
        QCOMPARE(H().Find<QComboBox>("CB_RingNum")->currentText(), Txt::Label_CycleRing);

        QCOMPARE(Combo("CB_CardMemory"), 1);
        QCOMPARE(Combo("CB_DoorplateMode"), 1);
        QCOMPARE(Combo("CB_DSIMTalking"), 1);
        QCOMPARE(Combo("CB_DSNTTalking"), 0);
        QCOMPARE(H().Find<QComboBox>("CB_ToneSelect")->currentText(), Txt::Label_ToneSelect_7);
        QCOMPARE(Spin("Edit_ToneVolume"), 11);
        QCOMPARE(Combo("CB_DateMode"), 1);
        QCOMPARE(Combo("CB_TimeMode"), 1);
        QCOMPARE(Combo("CB_NameListDisplayMode"), 1);
        QCOMPARE(Combo("CB_WorkingMode"), 0);
        QCOMPARE(Combo("CB_DisplayMode"), 1);
        QCOMPARE(H().Text("Edit_Address"), QStringLiteral("03"));
        QCOMPARE(H().Text("Edit_Language"), Txt::Label_Language5);
        QCOMPARE(H().Text("Edit_UnlockCode1"), QStringLiteral("2468"));
        QCOMPARE(H().Text("Edit_UnlockCode2"), QStringLiteral("1357"));
        QCOMPARE(H().Text("Edit_InputMode"), QStringLiteral("22232223"));
        QCOMPARE(H().Find<QComboBox>("Edit_RoomTableMode")->currentText(), Txt::Label_RoomTableMode2);
        QCOMPARE(H().Text("Edit_CallCount"), QStringLiteral("1284"));
        QCOMPARE(H().Text("Edit_SuccCallCount"), QStringLiteral("1190"));
        QCOMPARE(H().Text("Edit_UnlockCount"), QStringLiteral("377"));

        QCOMPARE(H().Text("Edit_ProjectName"), QStringLiteral("Riverside Court"));
        QCOMPARE(H().Text("Edit_DeviceName"), QStringLiteral("Block C"));

        QCOMPARE(Grid()->model()->rowCount(), 32);
        QCOMPARE(Grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Room No."));
        QCOMPARE(GridRow(0), (QStringList {"01", "101", "101", "Andersen"}));
        QCOMPARE(GridRow(6), (QStringList {"07", "203", "203", QStringLiteral("García")}));
        QCOMPARE(GridRow(31), (QStringList {"32", "", "", ""}));
        // Filled by a read: the document has changed.
        QVERIFY(Workspace().DataChanged());
    }

    // What a person edits on a page, then its Download Parameter: the door
    // station holds it. A value typed and not yet confirmed counts.
    void downloadEdited_data()
    {
        QTest::addColumn<QString>("preset");   // "Field=value" of the door station before the read
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("select");       // -1: none
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("timing typed, not confirmed")
            << "" << "Edit_TalkTime" << "150" << -1 << "Btn_ParameterDownload" << "TalkTime" << "150";
        QTest::newRow("timing typed below its range")
            << "" << "Edit_MonTime" << "5" << -1 << "Btn_ParameterDownload" << "MonTime" << "6";
        QTest::newRow("ring count") << "" << "CB_RingNum" << "" << 2 << "Btn_ParameterDownload" << "RingNum" << "3";
        QTest::newRow("an option the program does not list is kept")
            << "RingNum=6" << "" << "" << -1 << "Btn_ParameterDownload" << "RingNum" << "6";
        QTest::newRow("tone") << "" << "CB_ToneSelect" << "" << 10 << "Btn_AdvParameterDownload" << "ToneSelect" << "11";
        QTest::newRow("tone volume typed")
            << "" << "Edit_ToneVolume" << "14" << -1 << "Btn_AdvParameterDownload" << "ToneVoluem" << "14";
        QTest::newRow("unlock code typed")
            << "" << "Edit_UnlockCode2" << "8642" << -1 << "Btn_AdvParameterDownload" << "Unlockcode2" << "8642";
        QTest::newRow("room table mode typed")
            << "" << "Edit_RoomTableMode" << "use room table and default rule" << -1 << "Btn_AdvParameterDownload"
            << "RoomTableMode" << "0";
        QTest::newRow("counters are not written")
            << "" << "" << "" << -1 << "Btn_AdvParameterDownload" << "TotalCallCount" << "1284";
    }
    void downloadEdited()
    {
        QFETCH(QString, preset);
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(int, select);
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        TSimState state = FilledStation(TSimState());
        if (!preset.isEmpty())
            SetSimField(state, preset.section(QLatin1Char('='), 0, 0), preset.section(QLatin1Char('='), 1).toInt());
        QVERIFY2(ReadStation(state), qPrintable(H().Error()));
        if (!typed.isEmpty())
            Type(control.toLatin1().constData(), typed);
        if (select >= 0)
            H().Find<QComboBox>(control.toLatin1().constData())->setCurrentIndex(select);
        // The door station changes its counter meanwhile; the download keeps it.
        if (field == QLatin1String("TotalCallCount")) {
            TSimState counted = H().Sim().State();
            counted.TotalCallCount = 1284;
            H().Sim().SetState(counted);
        }

        Click(button.toLatin1().constData());
        QCOMPARE(H().Prompts.Errors(), QStringList());
        QCOMPARE(H().Prompts.Infos().last(), Txt::APP_DownloadSucc);
        QCOMPARE(SimField(H().Sim().State(), field), expected);
    }

    // The typed room table mode: an entry in any case, or -1 for a text
    // that is none.
    void roomTableModeTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("mode");
        QTest::newRow("entry") << "use room table only" << 1;
        QTest::newRow("entry in capitals") << "USE ROOM TABLE AND DEFAULT RULE" << 0;
        QTest::newRow("no entry") << "ask the caretaker" << -1;
    }
    void roomTableModeTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, mode);
        QVERIFY(H().MissingPort(1));
        H().ShowWindow();
        Type("Edit_RoomTableMode", typed);
        QCOMPARE(Page<TPageAdvParam>().CollectAdvParams().RoomTableMode, mode);
    }

    // Every marked control marks the document on a change, whoever makes it;
    // a language switch and the room table do not.
    void markingRule_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("change"); // typed text, "#" the next entry, "!" a click
        QTest::addColumn<bool>("marks");
        const char *const spins[] = {"Edit_MonTime", "Edit_CameraSwitchTime", "Edit_WaitTime", "Edit_TalkTime",
                                     "Edit_UnlockTime", "Edit_ToneVolume"};
        for (const char *spin : spins)
            QTest::newRow(spin) << spin << "12" << true;
        const char *const lists[] = {"CB_MonSpeak", "CB_MonUnlock", "CB_UnlockRelay", "CB_RingNum",
                                     "CB_CardMemory", "CB_DoorplateMode", "CB_DSIMTalking", "CB_DSNTTalking",
                                     "CB_ToneSelect", "CB_DateMode", "CB_TimeMode", "CB_NameListDisplayMode",
                                     "CB_WorkingMode", "CB_DisplayMode"};
        for (const char *list : lists)
            QTest::newRow(list) << list << "#" << true;
        const char *const texts[] = {"Edit_ProjectName", "Edit_DeviceName", "Edit_UnlockCode1", "Edit_UnlockCode2",
                                     "Edit_InputMode", "Edit_RoomTableMode"};
        for (const char *text : texts)
            QTest::newRow(text) << text << "42" << true;
        QTest::newRow("Restore To Default after a read") << "Btn_ResetParams" << "!" << true;
        QTest::newRow("language switch") << "MM_Setting_Language_German" << "!" << false;
        QTest::newRow("room table cell") << "Grid_RoomTable" << "Nowak" << true;
    }
    void markingRule()
    {
        QFETCH(QString, control);
        QFETCH(QString, change);
        QFETCH(bool, marks);
        QVERIFY(H().MissingPort(1));
        H().ShowWindow();
        // As a read would leave the page, then saved.
        TParamValues read;
        read.MonTime = 99;
        Page<TPageParam>().ShowParams(read);
        Workspace().Context().DataChanged = false;

        const QByteArray name = control.toLatin1();
        if (control.startsWith(QLatin1String("MM_")))
            H().Trigger(name.constData());
        else if (control == QLatin1String("Grid_RoomTable"))
            TypeCell(4, 3, change, true);
        else if (change == QLatin1String("!"))
            Click(name.constData());
        else if (change == QLatin1String("#")) {
            auto *list = H().Find<QComboBox>(name.constData());
            list->setCurrentIndex((list->currentIndex() + 1) % list->count());
        }
        else
            Type(name.constData(), change);
        QCOMPARE(Workspace().DataChanged(), marks);
    }

    // The room table: Enter goes on to the next cell, the cell still being
    // edited is stored by the download, and the door station holds the
    // names and the call table.
    void roomTableDownload()
    {
        QVERIFY2(ReadStation(FilledStation(TSimState())), qPrintable(H().Error()));
        QTableView *grid = Grid();
        QVERIFY(!grid->horizontalHeader()->sectionsClickable());

        TypeCell(12, 1, QStringLiteral("401"), true);
        QCOMPARE(grid->currentIndex(), grid->model()->index(12, 2));
        TypeCell(12, 2, QStringLiteral("8401"), true);
        QCOMPARE(grid->currentIndex(), grid->model()->index(12, 3));
        // The last column goes on to the next row's first cell that can be edited.
        TypeCell(11, 3, QStringLiteral("Lindholm"), true);
        QCOMPARE(grid->currentIndex(), grid->model()->index(12, 1));
        TypeCell(12, 3, QStringLiteral("Nowak"), false);

        Click("Btn_DownloadRoomTable");
        QCOMPARE(H().Prompts.Errors(), QStringList());
        QCOMPARE(H().Prompts.Infos().last(), Txt::APP_DownloadSucc);
        QCOMPARE(GridRow(12), (QStringList {"13", "401", "8401", "Nowak"}));
        const TSimState state = H().Sim().State();
        QCOMPARE(state.Names[11], QByteArray("[304]Lindholm"));
        QCOMPARE(state.Names[12], QByteArray("[401]Nowak"));
        QCOMPARE(state.Names[13], QByteArray());
        QCOMPARE(state.RoomTable.size(), 13);
        QCOMPARE(state.RoomTable.last(), (QPair<QByteArray, QByteArray>("8401", "13")));
        QCOMPARE(state.RoomTable.first(), (QPair<QByteArray, QByteArray>("101", "01")));
    }

    // The sort buttons order the rows shown and show which order is on;
    // the same button again goes back to address order.
    void sortButtons()
    {
        TSimState state = FilledStation(TSimState());
        state.Names[0] = "[12]zeta";
        state.Names[1] = "[3]Alpha";
        state.Names[2] = "[101B]beta";
        for (int i = 3; i < 32; ++i)
            state.Names[i].clear();
        QVERIFY2(ReadStation(state), qPrintable(H().Error()));
        auto *byRoom = H().Find<QPushButton>("Btn_SortByRoomNo");
        auto *byName = H().Find<QPushButton>("Btn_SortByName");
        const auto column = [this](int Column, int Rows) {
            QStringList cells;
            for (int r = 0; r < Rows; ++r)
                cells << Cell(r, Column);
            return cells;
        };

        Click("Btn_SortByName");
        QCOMPARE(column(3, 4), (QStringList {"Alpha", "beta", "zeta", ""}));
        QVERIFY(byName->isChecked() && !byRoom->isChecked());
        Click("Btn_SortByRoomNo");
        QCOMPARE(column(1, 4), (QStringList {"3", "12", "101B", ""}));
        QVERIFY(byRoom->isChecked() && !byName->isChecked());
        Click("Btn_SortByRoomNo");
        QCOMPARE(column(0, 3), (QStringList {"01", "02", "03"}));
        QVERIFY(!byRoom->isChecked() && !byName->isChecked());
    }

    // Export writes the rows; an import applies a whole good file, and a
    // file with one bad line changes nothing and names the line.
    void csvButtons_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error"); // empty: taken
        QTest::addColumn<QStringList>("row13");
        QTest::newRow("good, semicolons and LF")
            << QByteArray("Address;Room No.;User Code;User Name\n13;401;8401;Nowak\n1;101;101;Andersen\n") << ""
            << QStringList {"13", "401", "8401", "Nowak"};
        QTest::newRow("address out of range on line 3")
            << QByteArray("Address,Room No.,User Code,User Name\r\n13,401,8401,Nowak\r\n33,9,9,Nobody\r\n")
            << "Line 3" << QStringList {"13", "", "", ""};
        QTest::newRow("user name too long on line 2")
            << QByteArray("13,401,8401,A name far longer than twenty\r\n") << "Line 2"
            << QStringList {"13", "", "", ""};
    }
    void csvButtons()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        QFETCH(QStringList, row13);
        if (error == QLatin1String("Line 2"))
            file.prepend("Address,Room No.,User Code,User Name\r\n");
        QVERIFY2(ReadStation(FilledStation(TSimState())), qPrintable(H().Error()));

        const QString exported = H().Folder.FilePath(QStringLiteral("rooms.csv"));
        H().Prompts.AnswerSaveFile(exported);
        Click("Btn_ExportNameList");
        const QList<QByteArray> lines = CrLfLines(ReadBytes(exported));
        QCOMPARE(lines.size(), 33);
        QCOMPARE(lines.at(0), QByteArray("\xEF\xBB\xBF" "Address,Room No.,User Code,User Name"));
        QCOMPARE(lines.at(7), QByteArray("07,203,203,Garc\xC3\xAD" "a"));
        QCOMPARE(lines.at(32), QByteArray("32,,,"));

        const QList<QStringList> before = GridRows();
        const QString imported = H().Folder.FilePath(QStringLiteral("import.csv"));
        QVERIFY(WriteBytes(imported, file));
        Workspace().Context().DataChanged = false;
        H().Prompts.AnswerOpenFile(imported);
        Click("Btn_ImportNameList");
        QCOMPARE(GridRow(12), row13);
        if (error.isEmpty()) {
            QCOMPARE(H().Prompts.Errors(), QStringList());
            QVERIFY(Workspace().DataChanged());
            QCOMPARE(GridRow(0), before.at(0));
        } else {
            QCOMPARE(H().Prompts.Errors().size(), 1);
            QVERIFY2(H().Prompts.Errors().first().startsWith(error), qPrintable(H().Prompts.Errors().first()));
            QCOMPARE(GridRows(), before);
            QVERIFY(!Workspace().DataChanged());
        }
    }

    // The door station pulled in the middle: the message, the progress bar
    // gone, the cursor back, and the pages as they were (a read keeps the
    // steps it finished; the room table takes a list only when complete).
    void unplugDuringOperation_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::newRow("Upload, while the names are read") << true;
        QTest::newRow("Download Room Table, while the names are written") << false;
    }
    void unplugDuringOperation()
    {
        QFETCH(bool, upload);
        // At the line's own pace, so the pull comes between two exchanges.
        H().Prompts.AnswerYesNo(true);
        TSimOptions paced;
        paced.Pace = true;
        QVERIFY2(H().StartSim(1, paced), qPrintable(H().Error()));
        // All 32 names, so the pull has time to come while they pass.
        TSimState full = FilledStation(TSimState());
        for (int i = 12; i < 32; ++i)
            full.Names[i] = QStringLiteral("[%1]Tenant %1").arg(i + 1).toLatin1();
        H().Sim().SetState(full);
        H().ShowWindow();
        QTRY_VERIFY_WITH_TIMEOUT(H().Prompts.Infos().contains(Txt::APP_UploadSucc), LinkWaitMs);
        H().Prompts.Clear();
        TSimState changed = H().Sim().State();
        changed.MonTime = 77;
        for (QByteArray &name : changed.Names)
            if (!name.isEmpty())
                name = "[9]Other";
        H().Sim().SetState(changed);
        if (!upload)
            TypeCell(12, 3, QStringLiteral("Nowak"), true);
        const QList<QStringList> rows = GridRows();
        H().Sim().ClearReceived();

        if (upload) {
            // Quiet spells on the line, so what was received is seen at once.
            TSimFaults slow;
            slow.SlowReplyMs = 60;
            H().Sim().SetFaults(slow);
        }
        {
            // Read: a name entry asked for (0x36 of frame type '3').
            // Written: the names cleared and not yet all written again.
            TUnplugWhen pull(H().Sim(), [upload](TDoorStationSim &Sim) {
                if (upload)
                    return Holds(Sim.ReceivedFrames(), 0x36, '3');
                const TSimState now = Sim.State();
                return std::count_if(std::begin(now.Names), std::end(now.Names),
                                     [](const QByteArray &Name) { return !Name.isEmpty(); })
                       < RoomTableRows;
            });
            Click(upload ? "Btn_Upload" : "Btn_DownloadRoomTable");
            QVERIFY(pull.Done());
        }
        QCOMPARE(H().Prompts.Errors(), QStringList {upload ? Txt::APP_UploadFail : Txt::APP_DownloadFail});
        QVERIFY(!H().Prompts.ProgressVisible());
        QCOMPARE(H().Prompts.BusyDepth(), 0);
        QCOMPARE(GridRows(), rows);
        QCOMPARE(Spin("Edit_MonTime"), upload ? 77 : 45);
    }

    // A device file the record refuses leaves every page, the title and
    // the changed mark as they were.
    void brokenFileOnOpen_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("not XML") << QByteArray("this is no device file\n");
        QTest::newRow("an XML file of another kind") << QByteArray("<?xml version=\"1.0\"?>\n<Cards><Card No=\"1\"/></Cards>\n");
    }
    void brokenFileOnOpen()
    {
        QFETCH(QByteArray, file);
        QVERIFY2(ReadStation(FilledStation(TSimState())), qPrintable(H().Error()));
        const QString path = H().Folder.FilePath(QStringLiteral("broken.ddx"));
        QVERIFY(WriteBytes(path, file));
        const TParamValues params = Page<TPageParam>().CollectParams();
        const TAdvParamValues adv = Page<TPageAdvParam>().CollectAdvParams();
        const TTagValues tags = Page<TPageInfo>().CollectTags();
        const QList<QStringList> rows = GridRows();
        const QString title = Workspace().DocumentTitle();
        H().Prompts.Clear();

        H().Prompts.AnswerYesNo(false); // not saved first
        H().Prompts.AnswerOpenFile(path);
        H().Trigger("MM_File_Open");
        QCOMPARE(H().Prompts.Errors().size(), 1);
        QCOMPARE(Page<TPageParam>().CollectParams(), params);
        QCOMPARE(Page<TPageAdvParam>().CollectAdvParams(), adv);
        QCOMPARE(Page<TPageInfo>().CollectTags(), tags);
        QCOMPARE(GridRows(), rows);
        QCOMPARE(Workspace().DocumentTitle(), title);
        QVERIFY(Workspace().DataChanged());
    }

    // The two codes show dots; the button beside each shows the text only
    // while it is held. The input mode is no secret and shows as it is.
    void passwordFields_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("button");
        QTest::newRow("Unlock Code 1") << "Edit_UnlockCode1" << "Btn_ShowUnlockCode1";
        QTest::newRow("Unlock Code 2") << "Edit_UnlockCode2" << "Btn_ShowUnlockCode2";
        QTest::newRow("Input Mode") << "Edit_InputMode" << "";
    }
    void passwordFields()
    {
        QFETCH(QString, edit);
        QFETCH(QString, button);
        QVERIFY2(ReadStation(FilledStation(TSimState())), qPrintable(H().Error()));
        if (button.isEmpty()) {
            auto *field = H().Find<QLineEdit>(edit.toLatin1().constData());
            QCOMPARE(field->echoMode(), QLineEdit::Normal);
            QCOMPARE(field->displayText(), QStringLiteral("22232223"));
            QVERIFY(!H().Window().findChild<QToolButton *>(QStringLiteral("Btn_Show") + edit.mid(5)));
            return;
        }
        auto *field = H().Find<QLineEdit>(edit.toLatin1().constData());
        auto *show = H().Find<QToolButton>(button.toLatin1().constData());
        QVERIFY(field && show);
        Reveal(show);
        QVERIFY(!show->accessibleName().isEmpty());
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QVERIFY(field->displayText() != field->text());
        QTest::mousePress(show, Qt::LeftButton);
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QCOMPARE(field->displayText(), field->text());
        QTest::mouseRelease(show, Qt::LeftButton);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QVERIFY(field->displayText() != field->text());
    }

    // Combo entries follow the language in place, the selection stays; every
    // control that shows a value or takes input has a name.
    void languageSwitch()
    {
        QVERIFY(H().MissingPort(1));
        H().ShowWindow();
        auto *ring = H().Find<QComboBox>("CB_RingNum");
        ring->setCurrentIndex(2);
        H().Trigger("MM_Setting_Language_German");
        QCOMPARE(ring->currentIndex(), 2);
        QCOMPARE(ring->currentText(), Txt::Label_RingThrice);
        QCOMPARE(ring->accessibleName(), Txt::Label_PRingNumbers.trimmed());
        QCOMPARE(H().Text("Label_FMonitorTiming"), Txt::Label_FMonitorTiming);
        QCOMPARE(H().Text("Btn_AdvParameterDownload"), Txt::Btn_ParameterDownload);
        QCOMPARE(H().Text("Edit_Language"), Txt::Label_Language1);
        QStringList unnamed;
        for (const char *page : {"Page_Param", "Page_AdvParam", "Page_RoomTable"}) {
            for (QWidget *w : H().Find<QWidget>(page)->findChildren<QWidget *>()) {
                const bool input = qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)
                                   || qobject_cast<QTableView *>(w) || qobject_cast<QAbstractButton *>(w)
                                   || (qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w->parentWidget())
                                       && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()));
                const QString name = w->accessibleName().isEmpty() && qobject_cast<QAbstractButton *>(w)
                                         ? static_cast<QAbstractButton *>(w)->text()
                                         : w->accessibleName();
                // The grid's corner button is Qt's own and does nothing here.
                if (input && name.isEmpty() && w->metaObject()->className() != QByteArray("QTableCornerButton"))
                    unnamed << QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()), w->objectName());
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestGuiPages)
#include "tst_gui_pages.moc"
