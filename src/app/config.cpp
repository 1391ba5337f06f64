#include "app/config.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pugixml.hpp>
#include <unistd.h>

#include "common/user_file.h"
#include "common/utility.h"
#include "l10n/language_file.h"
#include "l10n/language_list.h"

int ConfigPort = DefaultConfigPort;
int ConfigBaud = DefaultConfigBaud;

namespace {

const char ConfigFileName[] = "Config.xml";
QString ConfiguredLanguage;

void Report(const QString &Line)
{
    std::fprintf(stderr, "%s\n", qPrintable(Line));
}

bool WriteConfigFile(int Port, int Baud, const QString &Code, QString *Error)
{
    pugi::xml_document Doc;
    pugi::xml_node Root = Doc.append_child("Root");
    pugi::xml_node ComPort = Root.append_child("ComPort");
    ComPort.append_attribute("PortNum") = Port;
    ComPort.append_attribute("BaudRate") = Baud;
    Root.append_child("Language").append_attribute("Language") = Code.toUtf8().constData();

    struct TWriter : pugi::xml_writer {
        QByteArray Data;
        void write(const void *Bytes, size_t Size) override
        {
            Data.append(static_cast<const char *>(Bytes), qsizetype(Size));
        }
    } Writer;
    Doc.save(Writer, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);

    const QString Folder = ConfigFolder();
    const QString Path = Folder + QLatin1String(ConfigFileName);
    QString Problem;
    if (!QDir().mkpath(Folder)) {
        Problem = QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(Folder));
    } else {
        QSaveFile File(Path);
        if (!File.open(QIODevice::WriteOnly) || File.write(Writer.Data) != Writer.Data.size() || !File.commit())
            Problem = File.errorString();
    }
    if (Problem.isEmpty())
        return true;
    const QString Line = QStringLiteral("%1: cannot write %2 (%3)")
                             .arg(QLatin1String(ConfigFileName), QDir::toNativeSeparators(Path), Problem);
    Report(Line);
    if (Error)
        *Error = Line;
    return false;
}

// Port and language of a Config.xml; false with Problem when it cannot be used.
bool ReadConfigFile(const QString &Path, int &Port, int &Baud, int &Index, QString &Code, QString &Problem)
{
    QByteArray Data;
    if (!ReadUserFile(Path, QStringLiteral("a configuration file"), Data, Problem)) {
        if (Problem.isEmpty())
            Problem = QStringLiteral("\"%1\" is a link that leads nowhere").arg(QDir::toNativeSeparators(Path));
        // The report goes on after it: "; using defaults".
        if (Problem.endsWith(QLatin1Char('.')))
            Problem.chop(1);
        return false;
    }
    pugi::xml_document Doc;
    const pugi::xml_parse_result Result = Doc.load_buffer(Data.constData(), size_t(Data.size()));
    if (!Result) {
        Problem = QStringLiteral("not well-formed XML (%1 at offset %2)")
                      .arg(QString::fromUtf8(Result.description()))
                      .arg(qlonglong(Result.offset));
        return false;
    }
    const pugi::xml_node Root = Doc.child("Root");
    if (!Root) {
        Problem = QStringLiteral("no Root element");
        return false;
    }
    if (const pugi::xml_node ComPort = Root.child("ComPort")) {
        const QString Text = QString::fromUtf8(ComPort.attribute("PortNum").value());
        bool Ok = false;
        const int Value = Text.toInt(&Ok, 10);
        if (!Ok) {
            Problem = QStringLiteral("PortNum \"%1\" is not a whole number").arg(Text);
            return false;
        }
        Port = Value;
        // BaudRate is written but never read: the bus always runs at 9615.
        Baud = DefaultConfigBaud;
    }
    if (const pugi::xml_node Language = Root.child("Language")) {
        const int Found = FindLanguage(QString::fromUtf8(Language.attribute("Language").value()));
        if (Found >= 0) {
            Index = Found;
            Code = LanguageList()[Found];
        }
    }
    return true;
}

} // namespace

QString ProgramFolder()
{
    return AppPath();
}

QString ConfigFolder()
{
    const QString Program = ProgramFolder();
    if (::access(QFile::encodeName(Program).constData(), W_OK) == 0)
        return Program;
    QString Base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (Base.isEmpty() || !QDir::isAbsolutePath(Base))
        Base = QDir::homePath() + QLatin1String("/.config");
    if (!Base.endsWith(QLatin1Char('/')))
        Base += QLatin1Char('/');
    return Base + QLatin1String("vzr40-config/");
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
    const QFileInfo Existing(ConfigFilePath());
    if (Existing.exists() || Existing.isSymLink())
        return;
    QString Code = QStringLiteral("ENU");
    const QString Locale = LocaleLanguageCode();
    const int Index = FindLanguage(Locale);
    if (Index >= 0 && LanguageFileExists(LanguageFilePath(Locale)))
        Code = LanguageList()[Index];
    WriteConfigFile(ConfigPort, ConfigBaud, Code, nullptr);
}

void LoadConfig()
{
    ConfiguredLanguage.clear();
    const QString Path = ConfigFilePath();
    const QFileInfo Info(Path);
    if (!Info.exists() && !Info.isSymLink())
        return;
    int Port = ConfigPort;
    int Baud = ConfigBaud;
    int Index = LanguageIndex;
    QString Code;
    QString Problem;
    if (ReadConfigFile(Path, Port, Baud, Index, Code, Problem)) {
        ConfigPort = Port;
        ConfigBaud = Baud;
        LanguageIndex = Index;
        ConfiguredLanguage = Code;
    } else {
        ConfigPort = DefaultConfigPort;
        ConfigBaud = DefaultConfigBaud;
        Report(QStringLiteral("%1: %2; using defaults").arg(QLatin1String(ConfigFileName), Problem));
    }
    LoadLanguageFile(LanguageFilePath(GetLanguageCode()));
    LoadLanguageTexts();
}

QString ConfiguredLanguageCode()
{
    return ConfiguredLanguage;
}

bool SaveConfig(QString *Error)
{
    return WriteConfigFile(ConfigPort, ConfigBaud, GetLanguageCode(), Error);
}
