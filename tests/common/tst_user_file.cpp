// The one rule for files a user names or puts beside the program, and every
// loader that follows it: a folder, a named pipe, a socket or a device node
// is never opened; it is refused with a message naming it, or skipped like
// a missing file where a missing file is skipped.
#include <QtTest>

#ifdef Q_OS_WIN
#include "common/win_path.h"
#endif
#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "app/config.h"
#include "common/errors.h"
#include "common/save_file.h"
#include "common/user_file.h"
#include "common/utility.h"
#include "device/device_data.h"
#include "l10n/language_file.h"
#include "support/stderr_capture.h"
#include "support/test_util.h"
#include "workspace/custom_label.h"

namespace {

// Puts a node of Kind at Path: "regular" with Content, "folder", "fifo",
// "socket"; "missing" puts nothing.
bool MakeNode(const QString &Path, const QString &Kind, const QByteArray &Content = QByteArray("x"))
{
    // The path is turned into file-system bytes once. Only the fifo and socket branches, which
    // call the C functions, use it.
    const QByteArray name = QFile::encodeName(Path);
    // The default content "x" is the data kinds() expects to read back from a regular file.
    if (Kind == QLatin1String("regular"))
        return WriteBytes(Path, Content);
    // mkdir makes one level only, which is enough because every path lies directly in the
    // temporary folder.
    if (Kind == QLatin1String("folder"))
        return QDir().mkdir(Path);
#ifndef Q_OS_WIN
    if (Kind == QLatin1String("fifo"))
        return ::mkfifo(name.constData(), 0644) == 0;
    if (Kind == QLatin1String("socket")) {
        // The bound name stays after the socket is closed.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        // sun_path must hold the name plus a terminating zero, so a name that fills it exactly is
        // refused. The zero-initialised addr supplies the terminator after the memcpy.
        if (fd < 0 || size_t(name.size()) >= sizeof addr.sun_path)
            return false;
        std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
        // Binding creates the socket node at the path. That node is what the tests classify.
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
        ::close(fd);
        return bound;
    }
#endif
    // Any unknown kind, and on Windows the POSIX kinds, returns false so the caller's QVERIFY
    // fails. Only "missing" succeeds while creating nothing.
    return Kind == QLatin1String("missing");
}

QByteArray FileBytes(const char *Name)
{
    // Fixtures are read from the folder named by VZR40_TEST_DATA, joined with a forward slash.
    return ReadBytes(QStringLiteral(VZR40_TEST_DATA "/") + QLatin1String(Name));
}

bool OnWindows()
{
    // The check is made at run time, so the POSIX rows still exist on Windows and are skipped one
    // by one.
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

// Pipes, sockets, device nodes and symbolic links made by QFile::link (a
// shortcut on Windows) belong to Linux.
bool PosixOnly(const QString &Make)
{
    // Every "link:" row counts as POSIX, including a link to a regular file.
    return Make == QLatin1String("fifo") || Make == QLatin1String("socket") || Make.startsWith(QLatin1String("/dev/"))
           || Make.startsWith(QLatin1String("link:"));
}

struct TOutcome {
    QString Result;   // "loaded", "skipped" (as if missing) or "refused"
    QString Message;  // what a refusal says
};

} // namespace

class TestUserFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;

    QString Path(const QString &Name) const { return FDir->filePath(Name); }

    // Runs one loader on its file as the program does.
    TOutcome Load(const QString &Loader, const QString &File)
    {
        // A loader that neither loads nor throws leaves "skipped", which is the result a missing
        // optional file must give.
        TOutcome outcome {QStringLiteral("skipped"), QString()};
        try {
            if (Loader == QLatin1String("device file")) {
                TDevice_VZR40 device;
                device.LoadFromFile(File);
                // The device file counts as loaded only when the record afterwards reports this
                // path as its file.
                if (device.DeviceFile() == File)
                    outcome.Result = QStringLiteral("loaded");
            } else if (Loader == QLatin1String("access card file")) {
                QString add;
                QString del;
                // Loaded means at least one card came back, so the card fixture must hold a card.
                // The add and del texts are not checked.
                if (!TDevice_VZR40::LoadCardList(File, add, del).empty())
                    outcome.Result = QStringLiteral("loaded");
            } else if (Loader == QLatin1String("language file")) {
                if (LoadLanguageFile(File))
                    outcome.Result = QStringLiteral("loaded");
            } else if (Loader == QLatin1String("CusLabel.ini")) {
                if (LoadCusLabelList(File))
                    outcome.Result = QStringLiteral("loaded");
            } else if (Loader == QLatin1String("Config.xml")) {
                // The port is reset first so a value left by an earlier row cannot pass.
                // LoadConfig takes no path; it looks in the program folder set in init(). Port 7
                // is the value the Config.xml content in loaders_data sets.
                ConfigPort = DefaultConfigPort;
                LoadConfig();
                if (ConfigPort == 7)
                    outcome.Result = QStringLiteral("loaded");
            }
        } catch (const EFileError &e) {
            // Only EFileError counts as a refusal. Any other exception escapes and fails the test.
            outcome = {QStringLiteral("refused"), e.Message()};
        }
        return outcome;
    }

private slots:
    void init()
    {
        // A new folder for every test function and data row, so nodes from one row never meet the
        // next.
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        // Config.xml is looked for in the program's folder of a portable copy.
        SetAppPathForTesting(FDir->path() + QLatin1Char('/'));
        QVERIFY(WriteBytes(Path(QStringLiteral("portable.txt")), "portable\r\n"));
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("make");     // what to put at the path, or "link:" + what the link leads to
        // The TUserFileKind value expected, stored as an int for the data table.
        QTest::addColumn<int>("kind");
        // The phrase the messages use for the node. It is empty for regular and missing paths,
        // which get no message.
        QTest::addColumn<QString>("what");
        const int missing = int(TUserFileKind::Missing);
        const int regular = int(TUserFileKind::Regular);
        const int folder = int(TUserFileKind::Folder);
        const int other = int(TUserFileKind::Other);
        QTest::newRow("regular") << "regular" << regular << "";
        QTest::newRow("missing") << "missing" << missing << "";
        QTest::newRow("folder") << "folder" << folder << "a folder";
        QTest::newRow("named pipe") << "fifo" << other << "a named pipe";
        QTest::newRow("socket") << "socket" << other << "a socket";
        // This row classifies the system's own /dev/null rather than making a node.
        QTest::newRow("device node") << "/dev/null" << other << "a device node";
        // A path under a regular file cannot exist, so it is expected to read as Missing, not as
        // an error.
        QTest::newRow("under a file") << "under a file" << missing << "";
        // Links are judged by what they lead to. A dangling link reads as Missing.
        QTest::newRow("link to a regular file") << "link:regular" << regular << "";
        QTest::newRow("link to a folder") << "link:folder" << folder << "a folder";
        QTest::newRow("link to a pipe") << "link:fifo" << other << "a named pipe";
        QTest::newRow("link that leads nowhere") << "link:missing" << missing << "";
    }
    void kinds()
    {
        QFETCH(QString, make);
        QFETCH(int, kind);
        QFETCH(QString, what);
        if (OnWindows() && PosixOnly(make))
            QSKIP("Windows has no such node");
        QString path = Path(QStringLiteral("node"));
        if (make.startsWith(QLatin1String("/dev/"))) {
            path = make;
        } else if (make == QLatin1String("under a file")) {
            QVERIFY(MakeNode(path, QStringLiteral("regular")));
            // The parent of this path is a regular file.
            path += QStringLiteral("/inside");
        } else if (make.startsWith(QLatin1String("link:"))) {
            const QString target = Path(QStringLiteral("target"));
            // mid(5) drops the "link:" prefix, leaving the kind of target to make.
            QVERIFY(MakeNode(target, make.mid(5)));
            QVERIFY(QFile::link(target, path));
        } else {
            QVERIFY(MakeNode(path, make));
        }
        const TUserFile file = UserFile(path);
        // file.Kind and file.What are the fields checked here; NotAFileMessage builds its text
        // from them.
        QCOMPARE(int(file.Kind), kind);
        QCOMPARE(file.What, what);
        // For example, a folder gives "\"<native path>\" is a folder, not a device file.", with
        // the path in native separators.
        if (!what.isEmpty())
            QCOMPARE(NotAFileMessage(path, file, QStringLiteral("a device file")),
                     QStringLiteral("\"%1\" is %2, not a device file.").arg(QDir::toNativeSeparators(path), what));

        // Reading never waits on what is not a regular file.
        QByteArray data;
        QString error;
        const bool regular = kind == int(TUserFileKind::Regular);
        // Only a regular file reads successfully. A named pipe must fail at once, not wait for a
        // writer.
        QCOMPARE(ReadUserFile(path, QStringLiteral("a text file"), data, error), regular);
        // A missing path fails with no error text, like a skipped file. Every non-file kind fails
        // with an error.
        QCOMPARE(error.isEmpty(), regular || kind == int(TUserFileKind::Missing));
        if (regular)
            QCOMPARE(data, QByteArray("x"));
    }

    // Names Windows takes as devices. The rule is pure and holds on every
    // system; the Windows build refuses such a path as a file, and opening
    // it there would have acted on the device.
    void windowsDeviceNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("device");
        QTest::newRow("CON") << "CON" << true;
        QTest::newRow("lower case") << "con" << true;
        QTest::newRow("with extension") << "CON.ddx" << true;
        QTest::newRow("two extensions") << "NUL.tar.gz" << true;
        QTest::newRow("in a folder") << "C:\\cards\\nul.acd" << true;
        QTest::newRow("forward slashes") << "C:/cards/Aux.csv" << true;
        QTest::newRow("drive-relative") << "C:PRN" << true;
        QTest::newRow("blank before the dot") << "aux .txt" << true;
        QTest::newRow("colon") << "COM1:" << true;
        QTest::newRow("COM1") << "COM1" << true;
        QTest::newRow("COM9 with extension") << "com9.acd" << true;
        QTest::newRow("COM0") << "COM0" << true;
        QTest::newRow("LPT3") << "LPT3.ddx" << true;
        QTest::newRow("superscript digit") << QStringLiteral("COM\u00B9.ddx") << true;
        QTest::newRow("console input") << "CONIN$" << true;
        QTest::newRow("device path") << "\\\\.\\COM3" << true;
        QTest::newRow("device path, forward slashes") << "//./PhysicalDrive0" << true;
        // Only digits 0 to 9 and the superscript digits make COM and LPT names. "COM10", a bare
        // "LPT" or a longer stem is an ordinary name.
        QTest::newRow("COM10") << "COM10" << false;
        QTest::newRow("LPT alone") << "LPT.ddx" << false;
        QTest::newRow("longer name") << "CONSOLE.ddx" << false;
        QTest::newRow("name ending in CON") << "ACON.ddx" << false;
        // Only the last path component is judged, so CON as a folder name does not count.
        QTest::newRow("device name as a folder") << "C:\\CON\\dev.ddx" << false;
        // The long-path prefix counts as an ordinary file path, not a device path.
        QTest::newRow("long path prefix") << "\\\\?\\C:\\x\\dev.ddx" << false;
        QTest::newRow("ordinary") << "dev.ddx" << false;
        QTest::newRow("empty") << "" << false;
    }
    void windowsDeviceNames()
    {
        QFETCH(QString, path);
        QFETCH(bool, device);
        QCOMPARE(IsWindowsDeviceName(path), device);
        // IsWindowsDeviceName is checked on every system. Classification, loading and saving use
        // the real file system, so they run only on Windows.
        if (!device || !OnWindows())
            return;
        const TUserFile file = UserFile(path);
        QCOMPARE(int(file.Kind), int(TUserFileKind::Other));
        QCOMPARE(NotAFileMessage(path, file, QStringLiteral("a device file")),
                 QStringLiteral("%1 is a device name, not a device file.").arg(QuotedPath(path)));
        // Every loader refuses it, and nothing is written there.
        QCOMPARE(Load(QStringLiteral("device file"), path).Result, QStringLiteral("refused"));
        QCOMPARE(Load(QStringLiteral("access card file"), path).Result, QStringLiteral("refused"));
        TDevice_VZR40 record;
        // Saving to a device name throws before anything is written.
        QVERIFY_THROWS_EXCEPTION(EFileError, record.SaveToFile(path));
    }

    // A deep folder (OneDrive's, a project's archive) beyond the 260
    // characters of Windows' plain paths: every file the program reads or
    // saves is there as anywhere else.
    void pathsBeyond260Characters()
    {
        QString folder = FDir->path();
        // Each segment adds 32 characters. For example, a 20-character temp path needs nine
        // segments to reach 308, since eight give only 276.
        while (folder.size() < 300)
            folder += QStringLiteral("/Projekt Nordpark Haus 7 Eingang");
        // mkpath creates every level of the deep folder.
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/cards.acd");
        // An empty string means the save target has no problem.
        QCOMPARE(SaveTargetProblem(file), QString());
        QString reason;
        QVERIFY2(WriteFileAtomic(QByteArray("x"), file, reason), qPrintable(reason));
        QCOMPARE(int(UserFile(file).Kind), int(TUserFileKind::Regular));
        QByteArray data;
        QString error;
        QVERIFY2(ReadUserFile(file, QStringLiteral("a text file"), data, error), qPrintable(error));
        QCOMPARE(data, QByteArray("x"));

        TDevice_VZR40 record;
        record.SetProjectName(QStringLiteral("North Park"));
        const QString deviceFile = folder + QStringLiteral("/door.ddx");
        // The device record makes a full save and load round trip at the deep path, not just a raw
        // write.
        record.SaveToFile(deviceFile);
        TDevice_VZR40 loaded;
        loaded.LoadFromFile(deviceFile);
        QCOMPARE(loaded.ProjectName(), QStringLiteral("North Park"));
    }

    // The form Windows takes at any length: Wine takes every length anyway,
    // so the form itself is what shows the paths pass Windows' 260
    // characters.
    void longWindowsPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("longForm");
        // The long form adds the "\\?\" prefix. It also turns slashes into backslashes and
        // resolves "." and "..".
        QTest::newRow("drive") << "C:\\Cards\\door.acd" << "\\\\?\\C:\\Cards\\door.acd";
        QTest::newRow("forward slashes, dots") << "C:/Cards/./old/../door.acd" << "\\\\?\\C:\\Cards\\door.acd";
        // A share becomes "\\?\UNC\" followed by the server and share.
        QTest::newRow("share") << "\\\\server\\projects\\door.ddx" << "\\\\?\\UNC\\server\\projects\\door.ddx";
        QTest::newRow("already long") << "\\\\?\\C:\\x\\door.ddx" << "\\\\?\\C:\\x\\door.ddx";
        // Paths already in long form, and device paths, are returned unchanged.
        QTest::newRow("device") << "\\\\.\\COM3" << "\\\\.\\COM3";
        // "@cwd" is a placeholder replaced when the test runs, because a relative path is made
        // absolute from the current folder.
        QTest::newRow("relative") << "door.ddx" << "@cwd\\door.ddx";
    }
    void longWindowsPaths()
    {
#ifdef Q_OS_WIN
        QFETCH(QString, path);
        QFETCH(QString, longForm);
        longForm.replace(QStringLiteral("@cwd"), QStringLiteral("\\\\?\\") + QDir::toNativeSeparators(QDir::currentPath()));
        QCOMPARE(QString::fromStdWString(LongWindowsPath(path)), longForm);
#else
        QSKIP("Windows' paths");
#endif
    }

    // Found before anything is read from the door station for the file:
    // what is wrong with the place, in words, and nothing left there.
    void saveTargetProblems_data()
    {
        QTest::addColumn<QString>("target");
        // The text the problem must contain, compared without case. An empty string means no
        // problem is expected.
        QTest::addColumn<QString>("said");
        QTest::newRow("a new file") << "new.acd" << "";
        QTest::newRow("an existing file") << "existing.acd" << "";
        QTest::newRow("a folder") << "folder" << "it is a folder";
        QTest::newRow("no such folder") << "no-such-folder/new.acd" << "does not exist";
        QTest::newRow("a read-only file") << "read-only.acd" << "read-only";
        QTest::newRow("a device name") << "CON.acd" << "it is a device name";
        // A 248-character name (244 plus ".acd") passes and a 249-character one fails. The limit
        // is tighter than the system's own, which the 304-character name exceeds.
        QTest::newRow("a name as long as a save takes") << QString(244, QLatin1Char('n')) + QStringLiteral(".acd") << "";
        QTest::newRow("a name too long for a save") << QString(245, QLatin1Char('n')) + QStringLiteral(".acd") << "too long";
        QTest::newRow("a name too long for the system") << QString(300, QLatin1Char('n')) + QStringLiteral(".acd")
                                                         << "too long";
    }
    void saveTargetProblems()
    {
        QFETCH(QString, target);
        QFETCH(QString, said);
        // CON.acd is a device name only on Windows. Elsewhere it is an ordinary new file.
        if (target == QLatin1String("CON.acd") && !OnWindows())
            QSKIP("an ordinary name on Linux");
        QVERIFY(MakeNode(Path(QStringLiteral("existing.acd")), QStringLiteral("regular")));
        QVERIFY(MakeNode(Path(QStringLiteral("folder")), QStringLiteral("folder")));
        QVERIFY(MakeNode(Path(QStringLiteral("read-only.acd")), QStringLiteral("regular")));
        QVERIFY(QFile::setPermissions(Path(QStringLiteral("read-only.acd")), QFileDevice::ReadOwner));
        // Owner-read-only does not keep every process out. When it is still writable, the
        // read-only row cannot be tested.
        if (target == QLatin1String("read-only.acd") && QFileInfo(Path(target)).isWritable())
            QSKIP("a read-only file does not keep this process out");
        // The folder listing is taken before the check to prove the check creates or leaves
        // nothing.
        const QStringList before = QDir(FDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        const QString problem = SaveTargetProblem(Path(target));
        // Either both are empty, or the problem contains the expected words.
        QVERIFY2(said.isEmpty() ? problem.isEmpty() : problem.contains(said, Qt::CaseInsensitive), qPrintable(problem));
        QCOMPARE(QDir(FDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        if (said.isEmpty())
            return;
        try {
            CheckSaveTarget(Path(target));
            QFAIL("not refused");
        } catch (const EFileError &e) {
            // CheckSaveTarget throws the same problem text that SaveTargetProblem returns, after
            // "Cannot write" and the quoted path.
            QCOMPARE(e.Message(), QStringLiteral("Cannot write %1: %2").arg(QuotedPath(Path(target)), problem));
        }
    }

    void tooLargeToRead()
    {
        const QString path = Path(QStringLiteral("big"));
        QVERIFY(WriteBytes(path, QByteArray(11, 'x')));
        QByteArray data;
        QString error;
        // The last argument caps the read at 10 bytes. The 11-byte file is refused and data stays
        // empty.
        QVERIFY(!ReadUserFile(path, QStringLiteral("a text file"), data, error, 10));
        QVERIFY2(error.contains(QLatin1String("too large")), qPrintable(error));
        QVERIFY(data.isEmpty());
    }

    // Every loader of a user's file against each kind of node: none blocks,
    // the device and card files refuse what is no file, the files beside
    // the program that may be left out are skipped and the user is told.
    void loaders_data()
    {
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("result");
        // For a refusal this is the end of the message. For a skip it must appear on standard
        // error; for a load, or a skip of a missing file, it is empty and nothing may be printed.
        QTest::addColumn<QString>("said");   // in the refusal, or on standard error when skipped
        struct TLoader {
            const char *Loader;
            const char *Name;
            QByteArray Content;
            // The device and card files must be refused. The other three are optional files beside
            // the program and are skipped.
            const char *Wanted;  // refused as "not <Wanted>"; skipped when empty
        };
        const TLoader loaders[] = {
            {"device file", "dev.ddx", FileBytes("windows_device.ddx"), "a device file"},
            {"access card file", "cards.acd", FileBytes("windows_cards.acd"), "an access card file"},
            {"language file", "Language.DEU", "APP_Com=Anschluss\r\n", nullptr},
            {"CusLabel.ini", "CusLabel.ini", "vzr40=Door Panel\r\n", nullptr},
            {"Config.xml", "Config.xml", "<Root><ComPort PortNum=\"7\"/></Root>", nullptr},
        };
        // Every loader gets four rows: regular, missing, folder and named pipe.
        for (const TLoader &l : loaders) {
            QTest::addRow("%s, regular", l.Loader) << l.Loader << l.Name << l.Content << "regular" << "loaded" << "";
            QTest::addRow("%s, missing", l.Loader) << l.Loader << l.Name << l.Content << "missing" << "skipped" << "";
            for (const auto &[make, what] : {std::pair {"folder", "a folder"}, std::pair {"fifo", "a named pipe"}}) {
                // The messages name the whole path, quoted.
                const QString said = QStringLiteral("%1\" is %2").arg(QLatin1String(l.Name), QLatin1String(what));
                if (l.Wanted)
                    QTest::addRow("%s, %s", l.Loader, make) << l.Loader << l.Name << l.Content << make << "refused"
                                                            << said + QStringLiteral(", not %1.").arg(QLatin1String(l.Wanted));
                else
                    QTest::addRow("%s, %s", l.Loader, make) << l.Loader << l.Name << l.Content << make << "skipped" << said;
            }
        }
    }
    void loaders()
    {
        QFETCH(QString, loader);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, make);
        QFETCH(QString, result);
        QFETCH(QString, said);
        if (OnWindows() && PosixOnly(make))
            QSKIP("Windows has no such node");
        // The content must be non-empty, or a regular row could not load.
        QVERIFY(!content.isEmpty());
        // The content is used only for regular nodes.
        QVERIFY(MakeNode(Path(name), make, content));

        // Standard error is captured only around the load, so only the loader's own output is
        // compared.
        TStderrCapture capture;
        const TOutcome outcome = Load(loader, Path(name));
        const QString err = QString::fromLocal8Bit(capture.Text());
        QCOMPARE(outcome.Result, result);
        if (result == QLatin1String("refused")) {
            QVERIFY2(outcome.Message.endsWith(said), qPrintable(outcome.Message));
            // The refusal must name the full path in native separators, not just the file name.
            QVERIFY2(outcome.Message.contains(QDir::toNativeSeparators(Path(name))), qPrintable(outcome.Message));
        } else if (said.isEmpty()) {
            // A loaded file, or a missing optional file, prints nothing.
            QVERIFY2(err.isEmpty(), qPrintable(err));
        } else {
            // A skipped node is reported on standard error with its kind and the folder it lies
            // in.
            QVERIFY2(err.contains(said) && err.contains(QDir::toNativeSeparators(FDir->path())), qPrintable(err));
        }
    }
};

QTEST_GUILESS_MAIN(TestUserFile)
#include "tst_user_file.moc"
