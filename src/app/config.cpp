#include "app/config.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include "common/platform.h"
#include "common/save_file.h"
#include "common/user_file.h"
#include "common/utility.h"
#include "l10n/language_file.h"
#include "l10n/language_list.h"

int ConfigPort = DefaultConfigPort;
int ConfigBaud = DefaultConfigBaud;
QString ConfigNetAddress;
bool ConfigUseNetwork = false;

namespace {

const char ConfigFileName[] = "Config.xml";
QString ConfiguredLanguage;

void Report(const QString &Line)
{
    std::fprintf(stderr, "%s\n", qPrintable(Line));
}

struct TNetSetting {
    QString Address;
    bool Use = false;
};

// Config.xml in ConfigFolder, made when missing; false with the report in
// Error when it cannot be written.
bool WriteConfigBytes(const QByteArray &Data, QString *Error)
{
    const QString folder = ConfigFolder();
    const QString path = folder + QLatin1String(ConfigFileName);
    QString problem;
    if (!QDir().mkpath(folder)) {
        problem = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder));
    } else {
        WriteFileAtomic(Data, path, problem);
    }
    if (problem.isEmpty())
        return true;
    const QString line = QStringLiteral("%1: cannot write %2 (%3)")
                             .arg(QLatin1String(ConfigFileName), QDir::toNativeSeparators(path), problem);
    Report(line);
    if (Error)
        *Error = line;
    return false;
}

bool WriteConfigFile(int Port, int Baud, const QString &Code, const TNetSetting &Net, QString *Error)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    pugi::xml_node comPort = root.append_child("ComPort");
    comPort.append_attribute("PortNum") = Port;
    comPort.append_attribute("BaudRate") = Baud;
    root.append_child("Language").append_attribute("Language") = Code.toUtf8().constData();
    // Last, so that a reader that knows only the first two finds them as
    // it always did.
    if (!Net.Address.isEmpty()) {
        pugi::xml_node network = root.append_child("Network");
        network.append_attribute("Address") = Net.Address.toUtf8().constData();
        network.append_attribute("Use") = Net.Use ? "1" : "0";
    }

    struct TWriter : pugi::xml_writer {
        QByteArray Data;
        void write(const void *Bytes, size_t Size) override
        {
            Data.append(static_cast<const char *>(Bytes), qsizetype(Size));
        }
    } writer;
    doc.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return WriteConfigBytes(writer.Data, Error);
}

// The bytes of a Config.xml; false with Problem (empty for a link that leads
// nowhere) without its closing full stop, since a report goes on after it.
bool ReadConfigBytes(const QString &Path, QByteArray &Data, QString &Problem)
{
    if (ReadUserFile(Path, QStringLiteral("a configuration file"), Data, Problem))
        return true;
    if (Problem.endsWith(QLatin1Char('.')))
        Problem.chop(1);
    return false;
}

// A Config.xml that an earlier version left beside the program, where this
// copy no longer keeps it: its settings move to ConfigFolder once. The old
// file stays; the folder may not be ours to change.
bool TakeOverEarlierConfig()
{
    const QString earlier = ProgramFolder() + QLatin1String(ConfigFileName);
    if (QDir::cleanPath(ConfigFolder()) == QDir::cleanPath(ProgramFolder()))
        return false;
    QByteArray data;
    QString problem;
    if (!ReadConfigBytes(earlier, data, problem)) {
        if (!problem.isEmpty())
            Report(QStringLiteral("%1: %2; it is not taken over").arg(QLatin1String(ConfigFileName), problem));
        return false;
    }
    return WriteConfigBytes(data, nullptr);
}

// Port and language of a Config.xml; false with Problem when it cannot be used.
bool ReadConfigFile(const QString &Path, int &Port, int &Baud, int &Index, QString &Code, TNetSetting &Net,
                    QString &Problem)
{
    QByteArray data;
    if (!ReadConfigBytes(Path, data, Problem)) {
        if (Problem.isEmpty())
            Problem = QStringLiteral("\"%1\" is a link that leads nowhere").arg(QDir::toNativeSeparators(Path));
        return false;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(data.constData(), size_t(data.size()));
    if (!result) {
        Problem = QStringLiteral("not well-formed XML (%1 at offset %2)")
                      .arg(QString::fromUtf8(result.description()))
                      .arg(qlonglong(result.offset));
        return false;
    }
    const pugi::xml_node root = doc.child("Root");
    if (!root) {
        Problem = QStringLiteral("no Root element");
        return false;
    }
    if (const pugi::xml_node comPort = root.child("ComPort")) {
        const QString text = QString::fromUtf8(comPort.attribute("PortNum").value());
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (!ok) {
            Problem = QStringLiteral("PortNum \"%1\" is not a whole number").arg(text);
            return false;
        }
        Port = value;
        // BaudRate is written but never read: the bus always runs at 9615.
        Baud = DefaultConfigBaud;
    }
    if (const pugi::xml_node language = root.child("Language")) {
        const int found = FindLanguage(QString::fromUtf8(language.attribute("Language").value()));
        if (found >= 0) {
            Index = found;
            Code = LanguageList()[found];
        }
    }
    // The address is checked where it is used, so a mistyped one is shown
    // in the dialog and can be mended there.
    if (const pugi::xml_node network = root.child("Network")) {
        Net.Address = QString::fromUtf8(network.attribute("Address").value()).trimmed();
        Net.Use = !Net.Address.isEmpty() && QString::fromUtf8(network.attribute("Use").value()) == QLatin1String("1");
    }
    return true;
}

} // namespace

QString ProgramFolder()
{
    return AppPath();
}

bool IsInstalledProgramFolder(const QString &Folder)
{
    const QDir folder(Folder);
    return folder.dirName() == QLatin1String("vzr40-config")
           && QFileInfo(folder.absolutePath()).dir().dirName() == QLatin1String("lib");
}

QString ConfigFolder()
{
    const QString program = ProgramFolder();
    // The installed folder belongs to the package manager, even for root,
    // who may write anywhere.
    if (!IsInstalledProgramFolder(program) && ProgramFolderIsPortable(program))
        return program;
    return UserSettingsBase() + QLatin1String("/vzr40-config/");
}

QString ConfigFilePath()
{
    return ConfigFolder() + QLatin1String(ConfigFileName);
}

QString LanguageFilePath(const QString &Code)
{
    return ProgramFolder() + QLatin1String("Language.") + Code;
}

void CreateDefaultConfig()
{
    const QFileInfo existing(ConfigFilePath());
    if (existing.exists() || existing.isSymLink())
        return;
    if (TakeOverEarlierConfig())
        return;
    QString code = QStringLiteral("ENU");
    const QString locale = LocaleLanguageCode();
    const int index = FindLanguage(locale);
    if (index >= 0 && LanguageFileExists(LanguageFilePath(locale)))
        code = LanguageList()[index];
    WriteConfigFile(ConfigPort, ConfigBaud, code, {ConfigNetAddress, ConfigUseNetwork}, nullptr);
}

void LoadConfig()
{
    ConfiguredLanguage.clear();
    const QString path = ConfigFilePath();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    int port = ConfigPort;
    int baud = ConfigBaud;
    int index = LanguageIndex;
    QString code;
    TNetSetting net;
    QString problem;
    if (ReadConfigFile(path, port, baud, index, code, net, problem)) {
        ConfigPort = port;
        ConfigBaud = baud;
        ConfigNetAddress = net.Address;
        ConfigUseNetwork = net.Use;
        LanguageIndex = index;
        ConfiguredLanguage = code;
    } else {
        ConfigPort = DefaultConfigPort;
        ConfigBaud = DefaultConfigBaud;
        ConfigNetAddress.clear();
        ConfigUseNetwork = false;
        Report(QStringLiteral("%1: %2; using defaults").arg(QLatin1String(ConfigFileName), problem));
    }
    const QString languagePath = LanguageFilePath(GetLanguageCode());
    if (!LoadLanguageFile(languagePath) && !LanguageStrings().FromFile())
        Report(QStringLiteral("%1: no such language file in %2; the built-in English texts are shown")
                   .arg(QFileInfo(languagePath).fileName(), QDir::toNativeSeparators(ProgramFolder())));
    LoadLanguageTexts();
}

QString ConfiguredLanguageCode()
{
    return ConfiguredLanguage;
}

bool SaveConfig(QString *Error)
{
    return WriteConfigFile(ConfigPort, ConfigBaud, GetLanguageCode(), {ConfigNetAddress, ConfigUseNetwork}, Error);
}
