/*
 * Tests how TDevice_VZR40 saves and loads its device file, how Init and the list setters treat a
 * record, and DeviceXml::ReadAttrs on its own. Snapshot turns the whole record into text lines, so
 * a test can take one before a load and compare it afterwards. Fill moves every field off its
 * default, and Prepare gives a record values the fixture does not hold. Variant and broken files
 * come from the Windows-form fixture by one regular-expression edit and re-encoding with
 * EncodeText. initTestCase fixes the ANSI code page and the export time so saved bytes are
 * reproducible, and cleanupTestCase clears that time again; structural and XML errors store
 * nothing, while a conversion error leaves what was read before it.
 */
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "common/ansi_text.h"
#include "common/errors.h"
#include "common/utility.h"
#include "device/device_data.h"
#include "device/xml_file.h"
#include "file_helpers.h"
#include "support/param_rows.h"

// Lets TFileForm be a QTest data column.
Q_DECLARE_METATYPE(TFileForm)

namespace {

// Path fixed at build time from VZR40_TEST_DATA; the device file in the Windows form that most
// tests load or edit.
const QString Fixture = QStringLiteral(VZR40_TEST_DATA "/windows_device.ddx");

// One Text overload per property type, chosen by the macro in Snapshot: numbers via
// QString::number, so 18.65 gives 18.65 and 13.0 gives 13, booleans as true or false, and byte
// arrays as hex so every byte is compared exactly.
QString Text(int V) { return QString::number(V); }
QString Text(double V) { return QString::number(V); }
QString Text(bool V) { return V ? QStringLiteral("true") : QStringLiteral("false"); }
QString Text(const QString &V) { return V; }
QString Text(const QByteArray &V) { return QString::fromLatin1(V.toHex()); }

// Every field of the record, to tell whether anything changed: the
// parameters' by their rows, then the others and the lists.
QStringList Snapshot(const TDevice_VZR40 &D)
{
    // Parameter fields come first, as ParamFieldLines gives them; the lines below follow in a
    // fixed order, so two snapshots compare line by line.
    QStringList s = ParamFieldLines(D);
// #Prop turns the name into the line prefix, and D.Prop() picks the Text overload by return type;
// the macro is undefined right after use.
#define VZR40_FIELD(Prop) s << QStringLiteral(#Prop "=") + Text(D.Prop());
    VZR40_FIELD(ProjectName) VZR40_FIELD(DeviceName) VZR40_FIELD(SoftVersion) VZR40_FIELD(Model)
    VZR40_FIELD(Serial) VZR40_FIELD(HDVersion) VZR40_FIELD(DeviceFile) VZR40_FIELD(CardCount)
    VZR40_FIELD(HaveAccess) VZR40_FIELD(MCard_Del) VZR40_FIELD(MCard_Add) VZR40_FIELD(StandbyVoltage)
    VZR40_FIELD(WorkVoltage)
#undef VZR40_FIELD
    for (const auto &n : D.NameList())
        s << QStringLiteral("name=%1|%2|%3").arg(n->OwnerName()).arg(n->RoomAddr()).arg(n->RoomNo());
    // Call entries go through Text, so their bytes appear as hex here, unlike in Calls.
    for (const auto &c : D.CallTableList())
        s << QStringLiteral("call=%1|%2").arg(Text(c->UserCode()), Text(c->RoomAddr()));
    return s;
}

// OwnerName|RoomAddr|RoomNo for each name, in list order.
QStringList Names(const TDevice_VZR40 &D)
{
    QStringList s;
    for (const auto &n : D.NameList())
        s << QStringLiteral("%1|%2|%3").arg(n->OwnerName()).arg(n->RoomAddr()).arg(n->RoomNo());
    return s;
}

// Decodes each call's bytes with AnsiToText, which depends on the code page set in initTestCase,
// so bytes above 127 come out as text.
QStringList Calls(const TDevice_VZR40 &D)
{
    QStringList s;
    for (const auto &c : D.CallTableList())
        s << AnsiToText(c->UserCode()) + QLatin1Char('|') + AnsiToText(c->RoomAddr());
    return s;
}

// Lists own their items through unique_ptr, so each helper appends a newly made one.
void AddName(TNameList &L, const QString &Owner, int Addr, const QString &RoomNo)
{
    L.push_back(std::make_unique<TNameListItem>(Owner, Addr, RoomNo));
}

void AddCall(TCallTableList &L, const QByteArray &UserCode, const QByteArray &RoomAddr)
{
    L.push_back(std::make_unique<TCallTableItem>(UserCode, RoomAddr));
}

// Every field away from its default, names that need escaping.
void Fill(TDevice_VZR40 &D)
{
    // SetDistinctValues sets the rest first; the setters below then override the fields these
    // tests check by name.
    SetDistinctValues(D);
    D.SetProjectName(QStringLiteral("Résidence \"Zürich\""));
    D.SetDeviceName(QStringLiteral("Корпус Б")); D.SetModel(QStringLiteral("VZR40"));
    D.SetWorkVoltage(13.5); D.SetStandbyVoltage(18.65); D.SetSoftVersion(QStringLiteral("V2.1"));
    D.SetHDVersion(QStringLiteral("H1")); D.SetSerial(QStringLiteral("123456"));
    D.SetCardCount(3); D.SetHaveAccess(true); D.SetMCard_Add(QStringLiteral("00000001"));
    D.SetMCard_Del(QStringLiteral("00000002"));

    // The names repeat an address and room, leave a RoomNo empty, and hold quotes, ampersand,
    // angle brackets, CR LF and a tab, all of which the file must escape; the calls repeat a user
    // code.
    TNameList names;
    AddName(names, QStringLiteral("Müller"), 1, QStringLiteral("1A"));
    AddName(names, QStringLiteral("王小明"), 32, QStringLiteral("801"));
    AddName(names, QStringLiteral("O'Brien & \"Sons\" <GmbH>"), 5, QString());
    AddName(names, QStringLiteral("line\r\nbreak\ttab"), 7, QStringLiteral("  spaced  "));
    AddName(names, QStringLiteral("Иванов"), 1, QStringLiteral("1A"));
    // The list is passed as an lvalue; setListsMoveEntries shows the call empties it.
    D.SetNameList(names);
    TCallTableList calls;
    AddCall(calls, "101", "01");
    AddCall(calls, "12345678", "32");
    AddCall(calls, "\xC4" "12", "09");  // Ä12 in windows-1252
    AddCall(calls, "101", "10");
    D.SetCallTableList(calls);
}

// A record that shows whether a load touched it.
void Prepare(TDevice_VZR40 &D)
{
    D.SetModel(QStringLiteral("OLD"));
    D.SetProjectName(QStringLiteral("old project"));
    D.SetWaitTime(11);
    D.SetTalkTime(99);
    D.SetCardMemory(1);
    D.SetWorkVoltage(12.5);
    D.SetSerial(QStringLiteral("777"));
    TNameList names;
    AddName(names, QStringLiteral("Before"), 3, QStringLiteral("3C"));
    D.SetNameList(names);
    TCallTableList calls;
    AddCall(calls, "300", "03");
    D.SetCallTableList(calls);
}

QString FixtureText()
{
    return WindowsText(ReadBytes(Fixture));
}

} // namespace

class TestDeviceFile : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

    QString Path(const QString &Name) const { return FDir.filePath(Name); }

private slots:
    // WINDOWS-1252 fixes how call bytes decode; the fixed export time makes the ExportTime
    // attribute predictable for newRecordFileForm and the byte compares in roundTrip.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SetAnsiCodePage("WINDOWS-1252");
        TDevice_VZR40::SetExportTimeForTesting(QDateTime(QDate(2026, 12, 12), QTime(21, 55, 21)));
        QVERIFY(!ReadBytes(Fixture).isEmpty());
    }
    void cleanupTestCase()
    {
        // The export time is static state shared by every record, so it is reset with a null
        // QDateTime once all tests are done.
        TDevice_VZR40::SetExportTimeForTesting(QDateTime());
    }

    // After Init the record must equal a fresh one except for Model, CardCount, HaveAccess and
    // both master cards, which Init keeps; both lists are emptied.
    void initKeepsModelAndCardSummary()
    {
        TDevice_VZR40 d;
        Fill(d);
        d.Init();

        TDevice_VZR40 expected;
        expected.SetModel(QStringLiteral("VZR40"));
        expected.SetCardCount(3);
        expected.SetHaveAccess(true);
        expected.SetMCard_Add(QStringLiteral("00000001"));
        expected.SetMCard_Del(QStringLiteral("00000002"));
        QCOMPARE(Snapshot(d), Snapshot(expected));
        QVERIFY(d.NameList().empty());
        QVERIFY(d.CallTableList().empty());
        // defaults that no file carries
        QCOMPARE(d.WorkVoltage(), -1.0);
        QCOMPARE(d.StandbyVoltage(), -1.0);
        QCOMPARE(d.MRAddr(), QByteArray("00"));
        QCOMPARE(d.InputMode(), QByteArray("22232222"));
        QCOMPARE(d.Language(), 0);
    }

    // SetNameList replaces the old entries, takes the items out of the given list, drops the null
    // entry and keeps the same item objects, as the pointer compare shows; SetCallTableList also
    // takes an rvalue.
    void setListsMoveEntries()
    {
        TDevice_VZR40 d;
        TNameList first;
        AddName(first, QStringLiteral("Old"), 1, QString());
        d.SetNameList(first);

        TNameList names;
        AddName(names, QStringLiteral("A"), 2, QStringLiteral("2"));
        names.push_back(nullptr);
        AddName(names, QStringLiteral("B"), 1, QStringLiteral("1"));
        const TNameListItem *a = names[0].get();
        d.SetNameList(names);
        QVERIFY(names.empty());
        QCOMPARE(Names(d), QStringList({QStringLiteral("A|2|2"), QStringLiteral("B|1|1")}));
        QCOMPARE(d.NameList()[0].get(), a);

        TCallTableList calls;
        AddCall(calls, "7", "07");
        d.SetCallTableList(std::move(calls));
        QCOMPARE(Calls(d), QStringList{QStringLiteral("7|07")});
    }

    // Saving a default record binds DeviceFile to the path and writes every Device attribute with
    // its default in a fixed order, with empty lists as self-closing elements.
    void newRecordFileForm()
    {
        TDevice_VZR40 d;
        const QString path = Path(QStringLiteral("new.ddx"));
        d.SaveToFile(path);
        QCOMPARE(d.DeviceFile(), path);

        const QByteArray bytes = ReadBytes(path);
        QVERIFY(bytes.startsWith(QByteArray::fromHex("FFFE3C003F00")));
        // PCName depends on the machine, so it is filled in from LocalComputerName.
        const QString expected = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"Unicode\"?>\r\n"
            "<Root>\r\n"
            "  <FileInfo PCName=\"%1\" ExportTime=\"2026-12-12 21:55:21\" XMLFileVer=\"V1.0\" />\r\n"
            "  <Device DeviceType=\"VZR40\" DevProjectName=\"\" DeviceName=\"\" MonTime=\"30\" CamSwitchTime=\"40\""
            " UnLockTime=\"5\" WaitTime=\"30\" TalkTime=\"90\" MonSpeak=\"1\" MonUnLock=\"1\" UnLockRelay=\"0\""
            " WorkVoltage=\"-1\" StandbyVoltage=\"-1\" RingNum=\"1\" Model=\"\" FDSNTTalking=\"0\""
            " FNameListDisplayMode=\"0\" FDoorplateMode=\"0\" FDisplayMode=\"0\" FDateMode=\"0\""
            " FToneVoluem=\"8\" FDSIMTalking=\"0\" FWorkingMode=\"0\" FToneSelect=\"3\" FTimeMode=\"0\""
            " FCardMemory=\"0\">\r\n"
            "    <NameLists />\r\n"
            "    <CallTable />\r\n"
            "  </Device>\r\n"
            "</Root>\r\n").arg(LocalComputerName());
        QCOMPARE(WindowsText(bytes), expected);
    }

    void voltageText_data()
    {
        QTest::addColumn<double>("volts");
        QTest::addColumn<QString>("text");
        // Voltages are written in the shortest form: trailing zeros go, so 13.0 is written 13, and
        // -1 stays -1.
        QTest::newRow("not reported") << -1.0 << "-1";
        QTest::newRow("two decimals") << 18.65 << "18.65";
        QTest::newRow("one decimal") << 12.5 << "12.5";
        QTest::newRow("whole") << 13.0 << "13";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void voltageText()
    {
        QFETCH(double, volts);
        QFETCH(QString, text);
        // Both voltages get the same value, so one pattern checks both and that StandbyVoltage
        // directly follows WorkVoltage.
        TDevice_VZR40 d;
        d.SetWorkVoltage(volts);
        d.SetStandbyVoltage(volts);
        d.SaveToFile(Path(QStringLiteral("volts.ddx")));
        const QString file = WindowsText(ReadBytes(Path(QStringLiteral("volts.ddx"))));
        QVERIFY2(file.contains(QStringLiteral(" WorkVoltage=\"%1\" StandbyVoltage=\"%1\" ").arg(text)), qPrintable(file));
    }

    void roundTrip()
    {
        TDevice_VZR40 a;
        Fill(a);
        const QString p1 = Path(QStringLiteral("a.ddx"));
        a.SaveToFile(p1);

        const QByteArray bytes = ReadBytes(p1);
        const QString text = WindowsText(bytes);
        // one element a line, two spaces a level, CR LF only as line ends
        QVERIFY(!QByteArray(bytes).replace(QByteArray("\r\0\n\0", 4), "").contains(QByteArray("\n\0", 2)));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // Ten fixed lines (declaration, FileInfo, and Root, Device, NameLists and CallTable each
        // opened and closed), five names, four calls, and the empty string after the last CR LF.
        QCOMPARE(lines.size(), 10 + 5 + 4 + 1);
        for (const QString &line : lines.mid(0, lines.size() - 1))
            QVERIFY2(QRegularExpression(QStringLiteral("^(  )*<[^<]*>$")).match(line).hasMatch(), qPrintable(line));
        // CR, LF and tab in an attribute are written as character references, because XML readers
        // turn literal ones in attribute values into spaces.
        QVERIFY(text.contains(QStringLiteral("OwnerName=\"line&#13;&#10;break&#09;tab\"")));

        TDevice_VZR40 b;
        b.LoadFromFile(p1);
        QCOMPARE(Names(b), Names(a));
        QCOMPARE(Calls(b), Calls(a));
        QCOMPARE(b.DeviceFile(), p1);
        QCOMPARE(b.ProjectName(), a.ProjectName());
        QCOMPARE(b.DeviceName(), a.DeviceName());
        QCOMPARE(b.Model(), a.Model());
        // What the file does not carry keeps the loading record's values;
        // the parameters' fields are tst_param_rows' to check.
        TDevice_VZR40 fresh;
        // Fill set each of these away from its default, yet b must match a fresh record, so
        // loading does not set them from the file.
        for (const char *prop : {"WorkVoltage=", "StandbyVoltage=", "SoftVersion=", "HDVersion=", "Serial=",
                                 "CardCount=", "HaveAccess=", "MCard_Add=", "MCard_Del="}) {
            // Keeps only the lines starting with prop.
            const auto pick = [prop](const QStringList &s) { return s.filter(QRegularExpression(QStringLiteral("^") + QLatin1String(prop))); };
            QCOMPARE(pick(Snapshot(b)), pick(Snapshot(fresh)));
        }

        // save, load, save: the same bytes
        const QString p2 = Path(QStringLiteral("b.ddx"));
        const QString p3 = Path(QStringLiteral("c.ddx"));
        b.SaveToFile(p2);
        TDevice_VZR40 c;
        c.LoadFromFile(p2);
        c.SaveToFile(p3);
        // The second save must give the same bytes as the first, so nothing drifts through a load.
        QCOMPARE(ReadBytes(p3), ReadBytes(p2));
        // Apart from their first line the records must match too, once DeviceFile's path p2 is
        // swapped for p3.
        QCOMPARE(Snapshot(c).mid(1), Snapshot(b).mid(1).replaceInStrings(p2, p3));
    }

    void windowsFixture()
    {
        TDevice_VZR40 d;
        d.LoadFromFile(Fixture);
        // Loading binds DeviceFile to the loaded path.
        QCOMPARE(d.DeviceFile(), Fixture);
        QCOMPARE(d.ProjectName(), QStringLiteral("Résidence Zürich"));
        QCOMPARE(d.DeviceName(), QStringLiteral("Корпус Б"));
        // The values follow the attribute order of the Device element, as written in
        // newRecordFileForm.
        const QList<int> values = {d.MonTime(), d.CamSwitchTime(), d.UnLockTime(), d.WaitTime(), d.TalkTime(),
                                   d.MonSpeak(), d.MonUnLock(), d.UnLockRelay(), d.RingNum(), d.DSNTTalking(),
                                   d.NameListDisplayMode(), d.DoorplateMode(), d.DisplayMode(), d.DateMode(),
                                   d.ToneVoluem(), d.DSIMTalking(), d.WorkingMode(), d.ToneSelect(), d.TimeMode(),
                                   d.CardMemory()};
        QCOMPARE(values, QList<int>({45, 20, 3, 40, 120, 0, 2, 1, 4, 1, 1, 1, 0, 1, 12, 1, 0, 7, 1, 0}));
        QCOMPARE(d.Model(), QStringLiteral("VZR40"));
        // The fixture carries no voltage, so the fresh record's -1 remains.
        QCOMPARE(d.WorkVoltage(), -1.0);
        QCOMPARE(Names(d), QStringList({QStringLiteral("Müller|1|1A"), QStringLiteral("Иванов|2|2Б"),
                                        QStringLiteral("O'Brien & \"Sons\"|5|"), QStringLiteral("王小明|32|801")}));
        QCOMPARE(Calls(d), QStringList({QStringLiteral("101|01"), QStringLiteral("102|02"),
                                        QStringLiteral("101|05"), QStringLiteral("12345678|32")}));
    }

    // Loading does not clear the lists: the prepared entry stays first and the fixture's four
    // follow, 1 + 4 = 5, while Serial and WorkVoltage, absent from the file, keep the prepared
    // values.
    void loadAppendsBehindExistingEntries()
    {
        TDevice_VZR40 d;
        Prepare(d);
        d.LoadFromFile(Fixture);
        QCOMPARE(Names(d).size(), 5);
        QCOMPARE(Names(d).first(), QStringLiteral("Before|3|3C"));
        QCOMPARE(Calls(d).size(), 5);
        QCOMPARE(Calls(d).first(), QStringLiteral("300|03"));
        QCOMPARE(d.Serial(), QStringLiteral("777"));
        QCOMPARE(d.WorkVoltage(), 12.5);
    }

    void missingFileChangesNothing()
    {
        TDevice_VZR40 d;
        Prepare(d);
        // Saving first binds DeviceFile, so the snapshot would show if the absent path replaced
        // it.
        d.SaveToFile(Path(QStringLiteral("bound.ddx")));
        const QStringList before = Snapshot(d);
        // A path that does not exist is passed over without an error.
        d.LoadFromFile(Path(QStringLiteral("no such file.ddx")));
        // A folder is refused, and changes nothing either.
        QVERIFY_THROWS_EXCEPTION(EFileError, d.LoadFromFile(FDir.path()));
        QCOMPARE(Snapshot(d), before);
    }

    // Other encodings and layouts that readers of these files meet.
    void acceptedVariants_data()
    {
        // Each row must still give the fixture's DeviceName and TalkTime and the expected numbers
        // of names and calls.
        QTest::addColumn<TFileForm>("form");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("calls");
        QTest::newRow("windows") << TFileForm::Windows << "" << "" << 4 << 4;
        QTest::newRow("utf-8 with mark") << TFileForm::Utf8Bom << "" << "" << 4 << 4;
        QTest::newRow("utf-8, LF") << TFileForm::Utf8 << "" << "" << 4 << 4;
        QTest::newRow("utf-16be with mark") << TFileForm::Utf16BeBom << "" << "" << 4 << 4;
        // pugixml recognises "<?" in UTF-16LE without a mark
        QTest::newRow("utf-16le without mark") << TFileForm::Utf16LeNoBom << "" << "" << 4 << 4;
        // FileInfo must exist, as invalidFile shows, but its attributes are not needed.
        QTest::newRow("FileInfo without attributes") << TFileForm::Windows << "<FileInfo [^>]*>" << "<FileInfo/>" << 4 << 4;
        // Without a list element the list is simply empty.
        QTest::newRow("no NameLists") << TFileForm::Windows << "<NameLists>[\\s\\S]*</NameLists>" << "" << 0 << 4;
        QTest::newRow("no CallTable") << TFileForm::Windows << "<CallTable>[\\s\\S]*</CallTable>" << "" << 4 << 0;
        // The renamed Иванов element is still read as a name, and the comment before it is
        // skipped.
        QTest::newRow("comments and other names") << TFileForm::Windows << "<NameList (OwnerName=\"Иванов\")"
                                                  << "<!-- moved -->\n<Entry \\1" << 4 << 4;
        // An unknown element with an attribute, placed before CallTable, is ignored.
        QTest::newRow("extra attributes and elements") << TFileForm::Windows << "<CallTable>"
                                                       << "<Extra a=\"1\"/><CallTable>" << 4 << 4;
    }
    void acceptedVariants()
    {
        QFETCH(TFileForm, form);
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(int, names);
        QFETCH(int, calls);
        // Rows with an empty pattern test the encoding alone.
        QString text = FixtureText();
        if (!pattern.isEmpty())
            text.replace(QRegularExpression(pattern), replacement);
        const QString path = Path(QStringLiteral("variant.ddx"));
        QVERIFY(WriteBytes(path, EncodeText(text, form)));

        TDevice_VZR40 d;
        d.LoadFromFile(path);
        QCOMPARE(d.DeviceName(), QStringLiteral("Корпус Б"));
        QCOMPARE(d.TalkTime(), 120);
        QCOMPARE(int(d.NameList().size()), names);
        QCOMPARE(int(d.CallTableList().size()), calls);
        if (names)
            QVERIFY(Names(d).contains(QStringLiteral("Иванов|2|2Б")));
    }

    // Rejected before anything is stored into the record.
    void invalidFile_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        // DeviceType must be present and exactly VZR40, with no change of case and no trailing
        // blank.
        QTest::newRow("DeviceType in lower case") << "DeviceType=\"VZR40\"" << "DeviceType=\"vzr40\"";
        QTest::newRow("another model") << "DeviceType=\"VZR40\"" << "DeviceType=\"VZR41\"";
        QTest::newRow("DeviceType with a blank") << "DeviceType=\"VZR40\"" << "DeviceType=\"VZR40 \"";
        QTest::newRow("no DeviceType") << "DeviceType=\"VZR40\" " << "";
        // FileInfo is required and must sit directly under Root; Device is required too, and Root
        // must be the document element with exactly that name.
        QTest::newRow("no FileInfo") << "<FileInfo [^>]*>" << "";
        // Moves FileInfo from before Device to just inside its closing tag.
        QTest::newRow("FileInfo below Device") << "(<FileInfo [^>]*>)([\\s\\S]*)(</Device>)" << "\\2\\1\\3";
        QTest::newRow("no Device") << "(</?)Device([ >])" << "\\1Unit\\2";
        QTest::newRow("no Root") << "(</?)Root>" << "\\1Base>";
        QTest::newRow("Root not at the top") << "(<Root>[\\s\\S]*</Root>)" << "<Outer>\\1</Outer>";
        QTest::newRow("root named in another case") << "(</?)Root>" << "\\1ROOT>";
    }
    void invalidFile()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QString text = FixtureText();
        const QString changed = QString(text).replace(QRegularExpression(pattern), replacement);
        // Guards against a pattern that no longer matches the fixture.
        QVERIFY(changed != text);
        const QString path = Path(QStringLiteral("invalid.ddx"));
        QVERIFY(WriteBytes(path, EncodeText(changed, TFileForm::Windows)));

        TDevice_VZR40 d;
        Prepare(d);
        const QStringList before = Snapshot(d);
        try {
            d.LoadFromFile(path);
            QFAIL("the file was taken");
        } catch (const EFileError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Invalid file"));
        }
        // The refused file leaves the whole record unchanged, DeviceFile included.
        QCOMPARE(Snapshot(d), before);
    }

    // An attribute added after those every device file has is read when the
    // file has it; a file written before it loads and keeps the record's
    // value.
    void laterAttributeMayBeMissing()
    {
        using namespace DeviceXml;
        struct TItem {
            QString Old;
            // The default shows whether the Later setter ran.
            QString Later = QStringLiteral("kept");
        };
        const TAttrRow<TItem> rows[] = {
            TextField<TItem, &TItem::Old>("Old"),
            {"Later", nullptr, [](TItem &O, const QString &V, const char *, const TAttrSite &) { O.Later = V; },
             TReadBack::IfPresent},
        };
        pugi::xml_document doc;
        pugi::xml_node older = doc.append_child("Item");
        older.append_attribute("Old") = "a";
        pugi::xml_node newer = doc.append_child("Item");
        newer.append_attribute("Old") = "b";
        newer.append_attribute("Later") = "c";
        TItem a;
        // The older node has no Later, so the setter is not called and kept remains.
        ReadAttrs<TItem>(older, a, rows, {});
        QCOMPARE(a.Later, QStringLiteral("kept"));
        TItem b;
        ReadAttrs<TItem>(newer, b, rows, {});
        QCOMPARE(b.Old, QStringLiteral("b"));
        QCOMPARE(b.Later, QStringLiteral("c"));
    }

    // A missing attribute or a bad integer stops the load where it stands.
    void conversionError_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("waitTime");
        QTest::addColumn<int>("talkTime");
        QTest::addColumn<int>("cardMemory");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("calls");
        // Prepare(): Model OLD, WaitTime 11, TalkTime 99, CardMemory 1, one entry in each list
        QTest::newRow("Model missing, read first") << "Model=\"VZR40\" " << "" << "Model"
                                                   << "OLD" << 11 << 99 << 1 << 1 << 1;
        // WaitTime is read before TalkTime, so it already holds the fixture's 40 while TalkTime
        // keeps 99.
        QTest::newRow("TalkTime missing") << "TalkTime=\"120\" " << "" << "TalkTime"
                                          << "VZR40" << 40 << 99 << 1 << 1 << 1;
        // The letter O in place of a zero makes the value not a number.
        QTest::newRow("TalkTime not a number") << "TalkTime=\"120\"" << "TalkTime=\"12O\"" << "TalkTime"
                                               << "VZR40" << 40 << 99 << 1 << 1 << 1;
        // 4294967416 is 2^32 + 120; it must be refused rather than wrapped to 120.
        QTest::newRow("TalkTime beyond 32 bits") << "TalkTime=\"120\"" << "TalkTime=\"4294967416\"" << "TalkTime"
                                                 << "VZR40" << 40 << 99 << 1 << 1 << 1;
        // An empty value is an error too; TalkTime is already 120, but the last Device attribute
        // keeps 1.
        QTest::newRow("last field empty") << "FCardMemory=\"0\"" << "FCardMemory=\"\"" << "FCardMemory"
                                          << "VZR40" << 40 << 120 << 1 << 1 << 1;
        // All Device attributes are read before the lists, so CardMemory is 0; names are appended
        // one by one, so the two complete names before the third join the prepared one.
        QTest::newRow("third name's address") << "RoomAddr=\"5\"" << "RoomAddr=\"five\"" << "RoomAddr"
                                              << "VZR40" << 40 << 120 << 0 << 1 + 2 << 1;
        // The name with RoomNo 801 is the fourth in the file, so three names were appended before
        // the error.
        QTest::newRow("name without RoomNo") << "RoomNo=\"801\"" << "" << "RoomNo"
                                             << "VZR40" << 40 << 120 << 0 << 1 + 3 << 1;
        // All four names and the three calls before the last one are stored; the capture keeps the
        // user code and drops only RoomAddr.
        QTest::newRow("last call without address") << "(UserCode=\"12345678\") RoomAddr=\"32\"" << "\\1"
                                                   << "RoomAddr" << "VZR40" << 40 << 120 << 0 << 1 + 4 << 1 + 3;
    }
    void conversionError()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, replacement);
        QFETCH(QString, attribute);
        QFETCH(QString, model);
        QFETCH(int, waitTime);
        QFETCH(int, talkTime);
        QFETCH(int, cardMemory);
        QFETCH(int, names);
        QFETCH(int, calls);
        QString text = FixtureText();
        const QString changed = QString(text).replace(QRegularExpression(pattern), replacement);
        QVERIFY(changed != text);
        const QString path = Path(QStringLiteral("convert.ddx"));
        QVERIFY(WriteBytes(path, EncodeText(changed, TFileForm::Windows)));

        TDevice_VZR40 d;
        Prepare(d);
        try {
            d.LoadFromFile(path);
            QFAIL("no conversion error");
        } catch (const EConvertError &e) {
            // The message quotes the attribute and names convert.ddx.
            QVERIFY2(e.Message().contains(QLatin1Char('"') + attribute + QLatin1Char('"')), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(QStringLiteral("convert.ddx")), qPrintable(e.Message()));
        }
        // Unlike a refused file, a conversion error leaves what was already read: DeviceFile is
        // set and the fields match the row.
        QCOMPARE(d.DeviceFile(), path);
        QCOMPARE(d.Model(), model);
        QCOMPARE(d.WaitTime(), waitTime);
        QCOMPARE(d.TalkTime(), talkTime);
        QCOMPARE(d.CardMemory(), cardMemory);
        QCOMPARE(int(d.NameList().size()), names);
        QCOMPARE(int(d.CallTableList().size()), calls);
        // The prepared entry is still first, so the lists were appended to, not replaced.
        QCOMPARE(Names(d).first(), QStringLiteral("Before|3|3C"));
    }

    // Not XML at all: the reader's error, nothing stored, no crash.
    void brokenFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // reason is a fragment the message must hold, from the XML reader's wording or the
        // loader's own.
        const QByteArray good = ReadBytes(Fixture);
        QTest::newRow("empty") << QByteArray() << "No document element found";
        QTest::newRow("plain text") << QByteArray("this is no device file\r\n") << "No document element found";
        QTest::newRow("truncated") << good.left(good.size() / 2) << "(line ";
        // One byte past the half splits a UTF-16 code unit.
        QTest::newRow("truncated mid-character") << good.left(good.size() / 2 + 1) << "(line ";
        QTest::newRow("binary") << QByteArray::fromHex("00FF10203040C3A9FFFE0000") << "not a valid XML file";
        // Drops the declaration line and encodes without a mark, leaving UTF-16LE with neither;
        // the unmarked row in acceptedVariants keeps the declaration and loads.
        QTest::newRow("utf-16 without mark or declaration")
            << EncodeText(QStringLiteral("\n") + FixtureText().section(QLatin1Char('\n'), 1), TFileForm::Utf16LeNoBom)
            << "needs a byte-order mark";
        // Renaming the closing Device tag breaks the nesting.
        QTest::newRow("mismatched tags") << EncodeText(FixtureText().replace(QStringLiteral("</Device>"), QStringLiteral("</Devise>")),
                                                       TFileForm::Windows)
                                         << "Start-end tags mismatch";
    }
    // Each broken file throws EFileError naming broken.ddx and the reason, and leaves the record
    // as it was.
    void brokenFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = Path(QStringLiteral("broken.ddx"));
        QVERIFY(WriteBytes(path, bytes));

        TDevice_VZR40 d;
        Prepare(d);
        const QStringList before = Snapshot(d);
        try {
            d.LoadFromFile(path);
            QFAIL("no error");
        } catch (const EFileError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("broken.ddx")), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(reason), qPrintable(e.Message()));
        }
        QCOMPARE(Snapshot(d), before);
    }

    // Reading a pipe would wait for a writer that never comes; on Windows,
    // opening a device name would act on the device.
    void pipeIsRefused()
    {
        QString path = Path(QStringLiteral("pipe.ddx"));
        // Where named pipes exist a FIFO is made at the path; elsewhere the reserved device name
        // CON is used.
        if (HasNamedPipes)
            QVERIFY(MakeNamedPipe(path));
        else
            path = Path(QStringLiteral("CON.ddx"));
        TDevice_VZR40 d;
        Prepare(d);
        const QStringList before = Snapshot(d);
        // The device loader must refuse the path with EFileError instead of blocking, leaving the
        // record unchanged, and LoadCardList must refuse it too.
        QVERIFY_THROWS_EXCEPTION(EFileError, d.LoadFromFile(path));
        QCOMPARE(Snapshot(d), before);
        QString add, del;
        QVERIFY_THROWS_EXCEPTION(EFileError, TDevice_VZR40::LoadCardList(path, add, del));
    }
};

// Runs without a GUI application; the moc include serves the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestDeviceFile)
#include "tst_device_file.moc"
