#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The one rule for every file a user names or puts beside the program
// (device and card files, language files, CusLabel.ini, Config.xml, pictures,
// CSV files): only a regular file is opened. A named pipe would block the
// read until something writes to it, a device node may never end or may act
// on being opened, and a folder holds nothing to read. What a path names is
// found, following links, before anything is opened (stat() on Linux; on
// Windows the file's own type, and a device name is never a file).

enum class TUserFileKind {
    Missing,  // nothing there, or a link that leads nowhere
    Regular,
    Folder,
    Other,    // a named pipe, a socket, a device node, or a path that cannot be looked at
};

struct TUserFile {
    TUserFileKind Kind = TUserFileKind::Missing;
    // Folder and Other: what is there in plain words ("a folder", "a named
    // pipe", "a socket", "a device node"); empty when stat() itself failed.
    QString What;
    // Why stat() failed (permission denied, a loop of links), when it did.
    QString Error;
};

TUserFile UserFile(const QString &Path);

// True for a path Windows takes as a device, not a file: a last part named
// CON, PRN, AUX, NUL, COM0-COM9 or LPT0-LPT9 (any case, with or without an
// extension: "CON.ddx", "c:\cards\nul.acd"), or a "\\.\" path. The
// Windows build refuses such a path as a user's file; on Linux they are
// ordinary names.
bool IsWindowsDeviceName(const QString &Path);

// The message for a Folder or Other: "\"/x/y\" is a folder, not a device
// file." with Wanted = "a device file"; "Cannot read \"/x/y\": <reason>."
// when the path could not be looked at. Every message is a sentence.
QString NotAFileMessage(const QString &Path, const TUserFile &File, const QString &Wanted);

// True for a regular file, false when nothing is there; EFileError with
// NotAFileMessage for anything else.
bool RegularFileOrMissing(const QString &Path, const QString &Wanted);

// "\"C:\\x\\y\"": the path quoted, with the native separators.
QString QuotedPath(const QString &Path);
// "Cannot read \"/x/y\": <reason>."
QString CannotReadMessage(const QString &Path, const QString &Reason);

// Files read whole are refused above this size.
constexpr qint64 MaxUserFileSize = 64 * 1024 * 1024;

// Reads a whole regular file into Data. False when it cannot: Error is empty
// when nothing is there, else it holds NotAFileMessage or the system's
// reason with the file's name. Anything but a regular file is never opened.
bool ReadUserFile(const QString &Path, const QString &Wanted, QByteArray &Data, QString &Error,
                  qint64 MaxSize = MaxUserFileSize);
