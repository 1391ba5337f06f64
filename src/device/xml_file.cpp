#include "device/xml_file.h"

#include <cstring>
#include <optional>

#include <QDir>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "common/errors.h"
#include "common/user_file.h"

namespace DeviceXml {

namespace {

QString Shown(const QString &FileName)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(FileName) + QLatin1Char('"');
}

// pugixml counts its offset in the UTF-8 text it converted the file to.
int LineAt(const QByteArray &Data, const pugi::xml_parse_result &Result)
{
    std::optional<QStringConverter::Encoding> encoding;
    switch (Result.encoding) {
    case pugi::encoding_utf16_le: encoding = QStringConverter::Utf16LE; break;
    case pugi::encoding_utf16_be: encoding = QStringConverter::Utf16BE; break;
    case pugi::encoding_utf32_le: encoding = QStringConverter::Utf32LE; break;
    case pugi::encoding_utf32_be: encoding = QStringConverter::Utf32BE; break;
    case pugi::encoding_latin1: encoding = QStringConverter::Latin1; break;
    default: break;
    }
    QByteArray utf8;
    if (encoding) {
        QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
        utf8 = QString(decoder(Data)).toUtf8();
    } else {
        utf8 = Data;
    }
    const qsizetype end = qBound<qsizetype>(0, qsizetype(Result.offset), utf8.size());
    return int(utf8.left(end).count('\n')) + 1;
}

bool StartsWithBom(const QByteArray &Data)
{
    return Data.startsWith("\xEF\xBB\xBF") || Data.startsWith("\xFF\xFE") || Data.startsWith("\xFE\xFF");
}

} // namespace

void LoadXmlFile(pugi::xml_document &Doc, const QString &FileName, const QString &Wanted)
{
    QByteArray data;
    QString error;
    if (!ReadUserFile(FileName, Wanted, data, error, MaxFileSize)) {
        if (error.isEmpty())
            error = QStringLiteral("Cannot read %1: no such file.").arg(Shown(FileName));
        throw EFileError(error);
    }

    const pugi::xml_parse_result result =
        Doc.load_buffer(data.constData(), size_t(data.size()), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        QString why = QStringLiteral("%1 is not a valid XML file: %2 (line %3, offset %4)")
                          .arg(Shown(FileName), QString::fromUtf8(result.description()))
                          .arg(LineAt(data, result))
                          .arg(result.offset);
        if (!StartsWithBom(data) && data.contains('\0'))
            why += QStringLiteral("; the file holds zero bytes: UTF-16 text needs a byte-order mark");
        throw EFileError(why);
    }
}

void AddDeclaration(pugi::xml_document &Doc)
{
    pugi::xml_node decl = Doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("Unicode");
}

QByteArray FormatXml(const pugi::xml_document &Doc)
{
    struct TWriter : pugi::xml_writer {
        QByteArray Data;
        void write(const void *Bytes, size_t Size) override
        {
            Data.append(static_cast<const char *>(Bytes), qsizetype(Size));
        }
    } writer;
    // pugixml ends lines with LF and writes CR and LF inside attribute values
    // as character references, so every raw LF it leaves is a line end.
    Doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    writer.Data.replace("\n", "\r\n");
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(QString::fromUtf8(writer.Data));
}

void SaveFileAtomic(const QByteArray &Data, const QString &FileName)
{
    // Renaming over a device (CON.ddx on Windows), a pipe or a folder
    // would not save anything.
    const TUserFile target = UserFile(FileName);
    if (target.Kind == TUserFileKind::Other || target.Kind == TUserFileKind::Folder)
        throw EFileError(QStringLiteral("Cannot write %1: it is %2")
                             .arg(Shown(FileName), target.What.isEmpty() ? target.Error : target.What));
    // Without a write to the folder nothing is written at all: no fallback to
    // overwriting the old file in place.
    QSaveFile file(FileName);
    file.setDirectWriteFallback(false);
    // Unbuffered, so that a failing write reports the system's reason
    // instead of a later flush's "Unknown error".
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(Shown(FileName), file.errorString()));
    // A short write (full disk, size limit) carries no error; the next one
    // fails with the system's reason.
    for (qint64 done = 0; done < Data.size();) {
        const qint64 n = file.write(Data.constData() + done, Data.size() - done);
        if (n <= 0) {
            const QString why = file.errorString();
            file.cancelWriting();
            throw EFileError(QStringLiteral("Cannot write %1: %2").arg(Shown(FileName), why));
        }
        done += n;
    }
    if (!file.commit())
        throw EFileError(QStringLiteral("Cannot write %1: %2").arg(Shown(FileName), file.errorString()));
}

pugi::xml_node FindElement(pugi::xml_node Parent, const char *Name)
{
    for (pugi::xml_node child = Parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), Name) == 0)
            return child;
    return {};
}

namespace {
QString Where(const char *Name, const TAttrSite &Site)
{
    QString element = QStringLiteral("<%1>").arg(Site.Element);
    if (Site.Index > 0)
        element += QStringLiteral(" number %1").arg(Site.Index);
    return QStringLiteral("attribute \"%1\" of %2 in %3")
        .arg(QString::fromUtf8(Name), element, Shown(Site.FileName));
}
}

QString RequiredAttr(pugi::xml_node Node, const char *Name, const TAttrSite &Site)
{
    const pugi::xml_attribute attr = Node.attribute(Name);
    if (!attr)
        throw EConvertError(QStringLiteral("Missing %1").arg(Where(Name, Site)));
    return QString::fromUtf8(attr.value());
}

int ParseInt(const QString &Value, const char *Name, const TAttrSite &Site)
{
    bool ok = false;
    const int n = Value.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" is not a valid integer value: %2").arg(Value, Where(Name, Site)));
    return n;
}

} // namespace DeviceXml
