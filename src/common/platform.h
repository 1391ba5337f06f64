#pragma once

#include <QString>

// Where the system keeps things; one implementation for Linux, one for
// Windows.

// The running program's file, links followed; empty when it cannot be told.
QString ExecutableFilePath();

// True when this user may create files in Folder.
bool FolderWritable(const QString &Folder);

// The user's locale ("de_DE") where the system keeps it apart from the
// environment: Windows. Empty on Linux, where LANG and the rest say it.
QString UserLocaleName();

// The user's folder for settings, with "/" separators and no trailing one:
// $XDG_CONFIG_HOME or ~/.config on Linux, %APPDATA% on Windows.
QString UserSettingsBase();
