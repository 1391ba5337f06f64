#pragma once

#include <QString>

// Where the system keeps things; one implementation for Linux, one for
// Windows.

// The running program's file, links followed; empty when it cannot be told.
QString ExecutableFilePath();

// A file name's length as the file system counts it against its limit of
// 255: bytes of UTF-8 on Linux, UTF-16 units on Windows.
qsizetype FileNameLength(const QString &Name);

// The file that marks a copy of the program as portable: Windows' zip
// carries it beside the programs.
inline constexpr char PortableMarkerName[] = "portable.txt";

// True when a copy of the program in Folder keeps its settings there. On
// Linux a folder it may write to (the package's own folder is told apart by
// the caller); on Windows only a folder holding the portable marker,
// whatever its rights, so that an installed copy run with an
// administrator's rights still keeps them in %APPDATA%.
bool ProgramFolderIsPortable(const QString &Folder);

// Marks this process as a running copy of the program until it ends: on
// Windows a mutex named "VZR40Config.Running" in the user's logon session, which
// the installer and the uninstaller look for before they touch the
// program's files. Nothing on Linux.
void MarkProgramRunning();

// The user's locale ("de_DE") where the system keeps it apart from the
// environment: Windows. Empty on Linux, where LANG and the rest say it.
QString UserLocaleName();

// The user's folder for settings, with "/" separators and no trailing one:
// $XDG_CONFIG_HOME or ~/.config on Linux, %APPDATA% on Windows.
QString UserSettingsBase();
