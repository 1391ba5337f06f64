#pragma once

#include <QString>

constexpr int DefaultConfigPort = 1;
// The intercom bus runs at 9615 baud, not 9600.
constexpr int DefaultConfigBaud = 9615;

// Serial port number (1 is "COM1") and baud rate for the communication thread.
extern int ConfigPort;
extern int ConfigBaud;
// A device server on the network ("rfc2217://10.0.0.5:4001"), kept even
// while the COM port is chosen, so the dialog offers it again; used instead
// of ConfigPort when ConfigUseNetwork. Config.xml keeps both in an element
// of its own, which earlier versions pass over.
extern QString ConfigNetAddress;
extern bool ConfigUseNetwork;

// Folder of the program, ending with "/": language files and every other
// fixed-name file are read from here.
QString ProgramFolder();

// Folder of Config.xml, ending with "/": ProgramFolder when it is writable
// and not the installed program folder (<prefix>/lib/vzr40-config/),
// otherwise $XDG_CONFIG_HOME/vzr40-config/ (~/.config/vzr40-config/), on
// Windows %APPDATA%\vzr40-config\.
QString ConfigFolder();

// True for <prefix>/lib/vzr40-config/, the folder the package installs.
bool IsInstalledProgramFolder(const QString &Folder);
QString ConfigFilePath();

// ProgramFolder + "Language." + Code.
QString LanguageFilePath(const QString &Code);

// Writes Config.xml with port, baud rate and the locale's language (when its
// language file is present, else "ENU") unless the file exists.
void CreateDefaultConfig();

// Reads Config.xml into ConfigPort, ConfigBaud and LanguageIndex, then loads
// the current language file and the named texts. Does nothing when there is
// no Config.xml. A file that cannot be used leaves the defaults in place and
// says so on standard error.
void LoadConfig();

// Code of the Language element that LoadConfig found in Config.xml, when it
// is in LanguageList; empty otherwise. The main window marks its menu item.
QString ConfiguredLanguageCode();

// Replaces Config.xml with ConfigPort, ConfigBaud and GetLanguageCode. A
// failure is reported on standard error and in Error, and returns false; the
// previous file then stays as it was.
bool SaveConfig(QString *Error = nullptr);
