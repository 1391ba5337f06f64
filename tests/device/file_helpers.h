#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include "support/test_util.h"

// How a test writes a file's text, as the Windows program or other tools would.
enum class TFileForm {
    Windows,        // UTF-16LE, byte-order mark, CR LF
    Utf16LeNoBom,   // UTF-16LE without a mark, CR LF
    Utf16BeBom,     // UTF-16BE with a mark, CR LF
    Utf8Bom,        // UTF-8 with a mark, LF
    Utf8,           // UTF-8, LF
};

inline QByteArray EncodeText(QString Text, TFileForm Form)
{
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    switch (Form) {
    case TFileForm::Windows:
    case TFileForm::Utf16LeNoBom:
    case TFileForm::Utf16BeBom: {
        Text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        const auto encoding = Form == TFileForm::Utf16BeBom ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
        const auto flags = Form == TFileForm::Utf16LeNoBom ? QStringConverter::Flag::Default
                                                           : QStringConverter::Flag::WriteBom;
        QStringEncoder encoder(encoding, flags);
        return encoder(Text);
    }
    case TFileForm::Utf8Bom:
        return QByteArrayLiteral("\xEF\xBB\xBF") + Text.toUtf8();
    case TFileForm::Utf8:
        break;
    }
    return Text.toUtf8();
}

// The text of a file written in the Windows form.
inline QString WindowsText(const QByteArray &Bytes)
{
    QStringDecoder decoder(QStringConverter::Utf16LE);
    return decoder(Bytes.mid(2));
}

inline QStringList FolderEntries(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}
