/*
 * Runs the startup configuration against a throwaway folder and checks what it leaves behind. A
 * test points the program folder and the settings variable into a QTemporaryDir, sets the locale,
 * writes language files and sometimes a Config.xml. It then calls StartUpBeforeApplication and
 * StartUpConfiguration, and checks the config globals, the Txt texts, the bytes on disk and the
 * lines written to standard error. init saves the environment and resets the globals and texts,
 * and cleanup puts them back, so no test sees what an earlier one set. Other tests call
 * SaveConfig, LoadConfig, CreateDefaultConfig or ConfigFolder directly to check rewriting, the
 * optional network element and the choice of folder.
 */
#include <QtTest>

#include <QStringEncoder>

#include "app/config.h"
#include "app/startup.h"
#include "common/utility.h"
#include "l10n/language_file.h"
#include "l10n/language_list.h"
#include "l10n/language_str.h"
#include "support/stderr_capture.h"
#include "support/test_util.h"

namespace {

// Every variable a test may change. init saves them all and cleanup restores them, so locale and
// settings-folder changes end with the test that made them.
const char *const EnvVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "XDG_CONFIG_HOME", "APPDATA"};

// The user's settings folder: $XDG_CONFIG_HOME, on Windows %APPDATA%.
const char *const SettingsVariable =
    QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows ? "APPDATA" : "XDG_CONFIG_HOME";

// The exact bytes SaveConfig is expected to write when there is no network element. Tests compare
// byte for byte, so spacing and line ends here must match the saver. For example, ConfigText(1,
// 9615, "ENU") gives four "\n"-ended lines, the last being "</Root>".
QByteArray ConfigText(int Port, int Baud, const QString &Code)
{
    return QStringLiteral("<Root>\n"
                          "  <ComPort PortNum=\"%1\" BaudRate=\"%2\" />\n"
                          "  <Language Language=\"%3\" />\n"
                          "</Root>\n")
        .arg(Port)
        .arg(Baud)
        .arg(Code)
        .toUtf8();
}

// A file that cannot be opened gives a marker instead of empty bytes. Without it, a missing file
// would compare equal to the empty content of the "empty file" row.
QByteArray ReadAll(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Each private slot is one test, and QtTest runs init before it and cleanup after it.
class TestConfig : public QObject {
    Q_OBJECT

    QTemporaryDir *FDir = nullptr;
    // Holds the EnvVariables values from before the test, so cleanup can put them back.
    TSavedEnv FSavedEnv;

    // Ends in a slash, the same form ConfigFolder returns, so paths can be built by plain
    // appending.
    QString Folder() const { return FDir->path() + QLatin1Char('/'); }

    // A test whose input file is missing would check nothing, so the whole run stops instead.
    void WriteFile(const QString &Path, const QByteArray &Bytes)
    {
        if (!WriteBytes(Path, Bytes))
            qFatal("cannot write %s", qPrintable(Path));
    }

    // Each language file names its own code, so a test sees which was loaded.
    void WriteLanguageFiles(const QStringList &Names)
    {
        for (const QString &name : Names) {
            // Upper-cases the part after the first dot: "language.deu" becomes "DEU", so a
            // lower-case file name still writes "T-DEU" and "DEU-Com".
            const QString code = name.section(QLatin1Char('.'), 1).toUpper();
            // Uses CRLF line ends, the same form as the shipped language file.
            WriteFile(Folder() + name, QStringLiteral("ApplicationTitle=T-%1\r\nAPP_Com=%1-Com\r\n").arg(code).toUtf8());
        }
    }

    // LANGUAGE, LC_ALL and LC_MESSAGES all outrank LANG when the system language is chosen, so
    // they are cleared to let LANG alone decide.
    void SetLocale(const QString &Lang)
    {
        qunsetenv("LANGUAGE");
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", Lang.toUtf8());
    }

private slots:
    void init()
    {
        // Must come before any change to the environment, or the changed values would be what
        // cleanup restores.
        FSavedEnv.Save(EnvVariables);
        FDir = new QTemporaryDir;
        QVERIFY(FDir->isValid());
        // With the program folder writable, Config.xml goes straight into the temporary folder,
        // which is where firstStart expects it.
        SetAppPathForTesting(FDir->path());
        // Points the settings folder at an "xdg" subfolder that does not exist yet. It is only
        // used when the program folder is not, and it stays inside the temporary folder.
        qputenv(SettingsVariable, FDir->filePath(QStringLiteral("xdg")).toUtf8());
        // The code under test keeps its settings in globals, so values read or saved by an earlier
        // test would otherwise carry over.
        ConfigPort = DefaultConfigPort;
        ConfigBaud = DefaultConfigBaud;
        ConfigNetAddress.clear();
        ConfigUseNetwork = false;
        LanguageIndex = 0;
        LanguageStrings().Clear();
        // Puts the English texts back into every Txt string that an earlier language file may have
        // overwritten or emptied.
        RestoreBuiltInTexts();
    }
    void cleanup()
    {
        // The environment is restored before the folder is deleted; the folder is reset to null so
        // a later init starts fresh.
        FSavedEnv.Restore();
        delete FDir;
        FDir = nullptr;
        LanguageStrings().Clear();
        RestoreBuiltInTexts();
    }

    // There is no Config.xml, so the language comes from the locale when its file exists and from
    // ENU otherwise. An empty "said" means standard error must stay silent.
    void firstStart_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("comText");
        // The one line the start says on standard error, by its beginning.
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("german with its file") << "de_DE.UTF-8" << QStringList{"Language.DEU", "Language.ENU"} << "DEU"
                                              << "DEU-Com" << QByteArray();
        QTest::newRow("german file in lower case") << "de_DE.UTF-8" << QStringList{"language.deu"} << "DEU"
                                                   << "DEU-Com" << QByteArray();
        QTest::newRow("german without its file") << "de_DE.UTF-8" << QStringList{"Language.ENU"} << "ENU"
                                                 << "ENU-Com" << QByteArray();
        QTest::newRow("locale not in the list") << "nl_NL.UTF-8" << QStringList{"Language.ENU", "Language.DEU"}
                                                << "ENU" << "ENU-Com" << QByteArray();
        QTest::newRow("C locale") << "C" << QStringList{"Language.ENU"} << "ENU" << "ENU-Com" << QByteArray();
        QTest::newRow("traditional chinese") << "zh_TW.UTF-8" << QStringList{"Language.CHT"} << "CHT" << "CHT-Com" << QByteArray();
        // Words rather than a window without any: the built-in English texts.
        QTest::newRow("no language file at all") << "en_US.UTF-8" << QStringList{} << "ENU" << "Com"
                                                 << QByteArray("Language.ENU: no such language file");
    }
    void firstStart()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, files);
        QFETCH(QString, code);
        QFETCH(QString, comText);
        QFETCH(QByteArray, said);
        SetLocale(locale);
        WriteLanguageFiles(files);

        // Runs before the capture starts, so only lines from StartUpConfiguration are counted.
        StartUpBeforeApplication();
        TStderrCapture capture;
        const QString Title = StartUpConfiguration();

        if (said.isEmpty()) {
            QCOMPARE(capture.Text(), QByteArray());
        } else {
            // Exactly one line, and only its beginning is fixed by the test.
            QCOMPARE(capture.Text().count('\n'), 1);
            QVERIFY2(capture.Text().startsWith(said), capture.Text().constData());
        }
        QCOMPARE(ConfigFilePath(), Folder() + QStringLiteral("Config.xml"));
        // A first start writes the defaults at once: port 1, baud 9615 and the chosen code.
        QCOMPARE(ReadAll(ConfigFilePath()), ConfigText(1, 9615, code));
        QCOMPARE(GetLanguageCode(), code);
        QCOMPARE(ConfigPort, 1);
        QCOMPARE(ConfigBaud, 9615);
        QCOMPARE(Txt::APP_Com, comText);
        // The title is built from the texts loaded by this start.
        QCOMPARE(Title, Txt::ApplicationTitle + QStringLiteral(" - ") + Txt::APP_UnNamed);
    }

    // "port" and "code" are what the start should end up using. "stored" is what
    // ConfiguredLanguageCode reports, and it is empty when the file names no usable code.
    void loadConfig_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("comText");
        // The one line the start says on standard error, by its beginning.
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<QString>("stored");
        const QStringList all{"Language.ENU", "Language.DEU", "Language.FRA", "Language.CHS"};

        // BaudRate in the file is ignored and 9615 is kept. A code in the file outranks the German
        // locale.
        QTest::newRow("baud rate not read")
            << QByteArray("<Root><ComPort PortNum=\"3\" BaudRate=\"19200\"/><Language Language=\"ENU\"/></Root>")
            << "de_DE.UTF-8" << all << 3 << "ENU" << "ENU-Com" << QByteArray() << "ENU";
        // The code is matched without regard to case, and the upper-case form is what gets stored
        // and saved.
        QTest::newRow("lower-case code")
            << QByteArray("<Root><ComPort PortNum=\"1\" BaudRate=\"9615\"/><Language Language=\"deu\"/></Root>")
            << "en_US.UTF-8" << all << 1 << "DEU" << "DEU-Com" << QByteArray() << "DEU";
        // With no Language element the locale picks DEU. Its file is missing, so the built-in
        // "Com" stays and nothing is stored.
        QTest::newRow("no Language element, locale file missing")
            << QByteArray("<Root><ComPort PortNum=\"5\" BaudRate=\"9615\"/></Root>") << "de_DE.UTF-8"
            << QStringList{"Language.ENU"} << 5 << "DEU" << "Com" << QByteArray("Language.DEU: no such language file")
            << "";
        // NLD is not in the language list, so the French locale decides and nothing is stored.
        QTest::newRow("code not in the list")
            << QByteArray("<Root><ComPort PortNum=\"2\" BaudRate=\"9615\"/><Language Language=\"NLD\"/></Root>")
            << "fr_FR.UTF-8" << all << 2 << "FRA" << "FRA-Com" << QByteArray() << "";
        QTest::newRow("simplified chinese")
            << QByteArray("<Root><ComPort PortNum=\"1\" BaudRate=\"9615\"/><Language Language=\"CHS\"/></Root>")
            << "en_US.UTF-8" << all << 1 << "CHS" << "CHS-Com" << QByteArray() << "CHS";
        // With no ComPort element the port stays at its default of 1.
        QTest::newRow("no ComPort element") << QByteArray("<Root><Language Language=\"FRA\"/></Root>")
                                            << "en_US.UTF-8" << all << 1 << "FRA" << "FRA-Com" << QByteArray()
                                            << "FRA";
        // Only the first ComPort and the first Language count. Here that gives port 7 and FRA; the
        // later ComPort, the second Language, Other and BaudRate="1" are all ignored.
        QTest::newRow("order and extra elements")
            << QByteArray("<Root><Other/><Language Language=\"FRA\"/><ComPort PortNum=\"7\" BaudRate=\"1\"/>"
                          "<ComPort PortNum=\"9\"/><Language Language=\"DEU\"/></Root>")
            << "en_US.UTF-8" << all << 7 << "FRA" << "FRA-Com" << QByteArray() << "FRA";
        // UTF-16LE with a byte-order mark, CRLF line ends and an XML declaration, all of which the
        // reader must accept.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        const QByteArray wide = utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"Unicode\"?>\r\n<Root>\r\n"
                                                     "  <ComPort PortNum=\"4\" BaudRate=\"9615\"/>\r\n"
                                                     "  <Language Language=\"DEU\"/>\r\n</Root>\r\n"));
        QTest::newRow("utf-16 with declaration")
            << wide << "en_US.UTF-8" << all << 4 << "DEU" << "DEU-Com" << QByteArray() << "DEU";

        // From here on the whole file is rejected. The port goes back to 1, the language comes
        // from the locale, and a single "Config.xml: " line is written. In the rows below, even a
        // valid Language element is ignored.
        QTest::newRow("not well-formed") << QByteArray("<Root><ComPort PortNum=\"4\"") << "de_DE.UTF-8" << all
                                         << 1 << "DEU" << "DEU-Com" << QByteArray("Config.xml: ") << "";
        QTest::newRow("empty file") << QByteArray() << "en_US.UTF-8" << all << 1 << "ENU" << "ENU-Com" << QByteArray("Config.xml: ") << "";
        QTest::newRow("no Root")
            << QByteArray("<Config><ComPort PortNum=\"4\" BaudRate=\"9615\"/><Language Language=\"FRA\"/></Config>")
            << "de_DE.UTF-8" << all << 1 << "DEU" << "DEU-Com" << QByteArray("Config.xml: ") << "";
        QTest::newRow("non-numeric PortNum")
            << QByteArray("<Root><ComPort PortNum=\"COM4\" BaudRate=\"9615\"/><Language Language=\"FRA\"/></Root>")
            << "de_DE.UTF-8" << all << 1 << "DEU" << "DEU-Com" << QByteArray("Config.xml: ") << "";
        QTest::newRow("PortNum missing")
            << QByteArray("<Root><ComPort BaudRate=\"9615\"/><Language Language=\"FRA\"/></Root>") << "de_DE.UTF-8"
            << all << 1 << "DEU" << "DEU-Com" << QByteArray("Config.xml: ") << "";
        // A PortNum that does not fit in an int is treated like a non-numeric one.
        QTest::newRow("PortNum too large")
            << QByteArray("<Root><ComPort PortNum=\"99999999999\" BaudRate=\"9615\"/></Root>") << "en_US.UTF-8"
            << all << 1 << "ENU" << "ENU-Com" << QByteArray("Config.xml: ") << "";
    }
    void loadConfig()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, locale);
        QFETCH(QStringList, files);
        QFETCH(int, port);
        QFETCH(QString, code);
        QFETCH(QString, comText);
        QFETCH(QByteArray, said);
        QFETCH(QString, stored);
        SetLocale(locale);
        WriteLanguageFiles(files);
        // Written after the language files and before the start reads it.
        WriteFile(Folder() + QStringLiteral("Config.xml"), content);

        // Runs before the capture starts, so only lines from StartUpConfiguration are counted.
        StartUpBeforeApplication();
        TStderrCapture capture;
        StartUpConfiguration();
        const QByteArray text = capture.Text();

        if (said.isEmpty()) {
            QCOMPARE(text, QByteArray());
        } else {
            QCOMPARE(text.count('\n'), 1);
            QVERIFY2(text.startsWith(said), text.constData());
        }
        // For every rejected file, the message must say that defaults are used.
        if (said.startsWith("Config.xml")) {
            QVERIFY2(text.contains("using defaults"), text.constData());
            // The broken file is left for the user to look at.
            QCOMPARE(ReadAll(ConfigFilePath()), content);
        }
        QCOMPARE(ConfigPort, port);
        QCOMPARE(ConfigBaud, 9615);
        QCOMPARE(GetLanguageCode(), code);
        QCOMPARE(Txt::APP_Com, comText);
        // GetLanguageCode is the language in use, while ConfiguredLanguageCode is only what the
        // file named.
        QCOMPARE(ConfiguredLanguageCode(), stored);

        // Saving after a load writes the normal form. For example, the "lower-case code" row saves
        // "DEU", and a rejected file is replaced by the defaults.
        QVERIFY(SaveConfig());
        QCOMPARE(ReadAll(ConfigFilePath()), ConfigText(port, 9615, code));
    }

    void configThatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
    }
    // A folder or FIFO at the Config.xml path counts as a read failure. The start reports one line
    // and goes on with defaults and the locale's language.
    void configThatIsNoFile()
    {
        QFETCH(QString, kind);
        SetLocale(QStringLiteral("de_DE.UTF-8"));
        WriteLanguageFiles({"Language.DEU"});
        const QString path = Folder() + QStringLiteral("Config.xml");
        // Systems without named pipes skip the FIFO row.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (!HasNamedPipes)
            QSKIP("no named pipes here");
        else
            QVERIFY(MakeNamedPipe(path));

        StartUpBeforeApplication();
        TStderrCapture capture;
        StartUpConfiguration();
        const QByteArray said = capture.Text();
        QCOMPARE(said.count('\n'), 1);
        QVERIFY2(said.startsWith("Config.xml: ") && said.contains("using defaults"), said.constData());
        QCOMPARE(ConfigPort, 1);
        QCOMPARE(GetLanguageCode(), QStringLiteral("DEU"));
        QCOMPARE(Txt::APP_Com, QStringLiteral("DEU-Com"));
    }

    // Unknown elements and the XML declaration do not survive a save. The file list shows that no
    // temporary or backup file is left beside Config.xml.
    void saveReplacesTheWholeFile()
    {
        const QString path = Folder() + QStringLiteral("Config.xml");
        WriteFile(path, "<?xml version=\"1.0\"?>\n<Root><Extra a=\"1\"/><ComPort PortNum=\"2\"/></Root>\n");
        ConfigPort = 6;
        // Sets the language by its code, the same way a user's choice would.
        LanguageIndex = FindLanguage(u"SKY");
        QVERIFY(SaveConfig());
        QCOMPARE(ReadAll(path), ConfigText(6, 9615, QStringLiteral("SKY")));
        QCOMPARE(QDir(Folder()).entryList(QDir::Files), QStringList{"Config.xml"});
    }

    // A device server's address rides in an element of its own after the
    // two the file always had, so they read as before; a file without it
    // is a serial port, and an address not in use is kept for next time.
    void networkAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("use");
        QTest::addColumn<QByteArray>("element");   // empty: none written
        QTest::newRow("in use") << "rfc2217://10.0.0.5:4001" << true
                                << QByteArray("  <Network Address=\"rfc2217://10.0.0.5:4001\" Use=\"1\" />\n");
        QTest::newRow("kept, COM port in use") << "socket://ds.example:2001" << false
                                               << QByteArray("  <Network Address=\"socket://ds.example:2001\" Use=\"0\" />\n");
        QTest::newRow("none") << "" << false << QByteArray();
    }
    // After the save, all three globals are set to other values, so LoadConfig must read each one
    // back. With no element, the address comes back empty and "Use" comes back false.
    void networkAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, use);
        QFETCH(QByteArray, element);
        ConfigPort = 3;
        ConfigNetAddress = address;
        ConfigUseNetwork = use;
        QVERIFY(SaveConfig());
        QByteArray expected = ConfigText(3, 9615, QStringLiteral("ENU"));
        // Puts the element just before "</Root>". An empty element inserts nothing.
        expected.insert(expected.indexOf("</Root>"), element);
        QCOMPARE(ReadAll(ConfigFilePath()), expected);
        ConfigPort = 1;
        ConfigNetAddress = QStringLiteral("socket://left.over:1");
        ConfigUseNetwork = !use;
        LoadConfig();
        QCOMPARE(ConfigPort, 3);
        QCOMPARE(ConfigNetAddress, address);
        QCOMPARE(ConfigUseNetwork, use);
    }

    void existingFileIsNotRewrittenAtStart()
    {
        const QString path = Folder() + QStringLiteral("Config.xml");
        WriteFile(path, "<Root><ComPort PortNum=\"8\"/></Root>");
        // Even a file with only a ComPort element is left exactly as it was.
        CreateDefaultConfig();
        QCOMPARE(ReadAll(path), QByteArray("<Root><ComPort PortNum=\"8\"/></Root>"));
    }

    void configFolderWhenProgramFolderIsNotWritable_data()
    {
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("folder");
        QTest::newRow("XDG_CONFIG_HOME") << "xdg" << "xdg/vzr40-config/";
        QTest::newRow("relative XDG_CONFIG_HOME") << "relative" << "~/.config/vzr40-config/";
        QTest::newRow("XDG_CONFIG_HOME unset") << "" << "~/.config/vzr40-config/";
    }
    // The program folder does not exist, so the settings folder is used. An unset or relative
    // XDG_CONFIG_HOME falls back to ~/.config.
    void configFolderWhenProgramFolderIsNotWritable()
    {
        QFETCH(QString, xdg);
        QFETCH(QString, folder);
        // On Windows the variable is APPDATA and there is no ~/.config, so those rows are skipped.
        if (folder.startsWith(QLatin1Char('~')) && qstrcmp(SettingsVariable, "XDG_CONFIG_HOME") != 0)
            QSKIP("~/.config is Linux's");
        SetAppPathForTesting(FDir->filePath(QStringLiteral("no-such-folder")));
        if (xdg.isEmpty())
            qunsetenv(SettingsVariable);
        else
            qputenv(SettingsVariable, (xdg == QLatin1String("xdg") ? FDir->filePath(xdg) : xdg).toUtf8());
        // A "~" in the expected value stands for QDir::homePath().
        const QString expected = folder.startsWith(QLatin1Char('~'))
                                     ? QDir::homePath() + folder.mid(1)
                                     : Folder() + folder;
        QCOMPARE(ConfigFolder(), expected);
        QCOMPARE(ConfigFilePath(), expected + QStringLiteral("Config.xml"));
    }

    // Where Config.xml goes for a program folder that exists.
    void configFolderByProgramFolder_data()
    {
        // The program folder is used unless it sits in a lib folder under the program's own
        // subfolder name, or it cannot be written. In those cases the settings folder is used.
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("inProgramFolder");
        QTest::newRow("portable copy") << "portable" << false << true;
        QTest::newRow("installed") << "usr/lib/vzr40-config" << false << false;
        QTest::newRow("installed under another prefix") << "opt/tools/lib/vzr40-config" << false << false;
        QTest::newRow("another folder in lib") << "usr/lib/other" << false << true;
        QTest::newRow("read-only") << "read-only" << true << false;
    }
    void configFolderByProgramFolder()
    {
        QFETCH(QString, program);
        QFETCH(bool, readOnly);
        QFETCH(bool, inProgramFolder);
        // Where permission bits do not stop this process from writing, the read-only row cannot
        // show anything.
        if (readOnly && !ReadOnlyFoldersHold())
            QSKIP("a read-only folder does not keep this process out");
        const QString path = FDir->filePath(program);
        QVERIFY(QDir().mkpath(path));
        if (readOnly)
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        SetAppPathForTesting(path);
        QCOMPARE(ConfigFolder(), inProgramFolder ? path + QLatin1Char('/') : Folder() + QStringLiteral("xdg/vzr40-config/"));
        // Gives write permission back so QTemporaryDir can remove the folder.
        if (readOnly)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void startWithConfigInXdgFolder_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("missing program folder") << "no-such-folder";
        QTest::newRow("installed program folder") << "usr/lib/vzr40-config";
    }
    // Whether the program folder is missing or looks installed, the first start writes Config.xml
    // into the settings folder. Later saves go there too, and nothing appears in the program
    // folder.
    void startWithConfigInXdgFolder()
    {
        QFETCH(QString, program);
        if (program != QLatin1String("no-such-folder"))
            QVERIFY(QDir().mkpath(FDir->filePath(program)));
        SetAppPathForTesting(FDir->filePath(program));
        SetLocale(QStringLiteral("en_US.UTF-8"));
        StartUpBeforeApplication();
        StartUpConfiguration();
        const QString path = Folder() + QStringLiteral("xdg/vzr40-config/Config.xml");
        QCOMPARE(ReadAll(path), ConfigText(1, 9615, QStringLiteral("ENU")));
        ConfigPort = 4;
        QVERIFY(SaveConfig());
        QCOMPARE(ReadAll(path), ConfigText(4, 9615, QStringLiteral("ENU")));
        QVERIFY(!QFileInfo::exists(FDir->filePath(program + QStringLiteral("/Config.xml"))));
    }

    // The settings folder would have to be created below a plain file, which cannot work.
    void unwritableConfigIsReported()
    {
        SetAppPathForTesting(FDir->filePath(QStringLiteral("no-such-folder")));
        WriteFile(Folder() + QStringLiteral("plain-file"), "x");
        qputenv(SettingsVariable, FDir->filePath(QStringLiteral("plain-file/below")).toUtf8());
        SetLocale(QStringLiteral("en_US.UTF-8"));

        StartUpBeforeApplication();
        TStderrCapture capture;
        const QString Title = StartUpConfiguration();
        QString error;
        QVERIFY(!SaveConfig(&error));
        const QByteArray said = capture.Text();

        // Two lines are expected, one from the start and one from SaveConfig. The same message
        // also comes back through the error argument.
        QCOMPARE(said.count('\n'), 2);
        QVERIFY2(said.startsWith("Config.xml: cannot write "), said.constData());
        QVERIFY(error.startsWith(QStringLiteral("Config.xml: cannot write ")));
        // Nothing was read, so the built-in texts stay.
        QCOMPARE(Title, QStringLiteral("VZR40-Config - UnNamed"));
        // The defaults stay in use even though they could not be written.
        QCOMPARE(ConfigPort, 1);
    }

    // SaveConfig fails with one line and does not remove a folder that is in the way.
    void configFolderInPlaceOfTheFileIsKept()
    {
        const QString path = Folder() + QStringLiteral("Config.xml");
        QVERIFY(QDir().mkdir(path));
        TStderrCapture capture;
        QVERIFY(!SaveConfig());
        QCOMPARE(capture.Text().count('\n'), 1);
        QVERIFY(QFileInfo(path).isDir());
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
