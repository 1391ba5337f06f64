#pragma once

#include <functional>
#include <initializer_list>
#include <span>

#include <pugixml.hpp>

#include <QByteArray>
#include <QString>

// What the device file and the access-card file share: reading a file into
// a document, writing a document in the form the Windows program wrote
// (UTF-16LE with a byte-order mark, <?xml version="1.0" encoding="Unicode"?>,
// one element a line, two spaces a level, CR LF), and the tables of attributes that both directions are driven from.
namespace DeviceXml {

// Larger files are refused before they are read: the biggest real ones hold
// a thousand cards, some 120 KB.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// Parses FileName into Doc. EFileError naming the file when it is not a
// regular file (Wanted says what it should be: "a device file"), cannot be
// read, is too large, or is not well-formed XML (pugixml's description and
// the line).
void LoadXmlFile(pugi::xml_document &Doc, const QString &FileName, const QString &Wanted);

// Puts the declaration <?xml version="1.0" encoding="Unicode"?> in front.
void AddDeclaration(pugi::xml_document &Doc);
// The document's bytes in the Windows program's form. CR and LF inside an
// attribute become &#13; and &#10;, so only line ends are raw CR LF.
QByteArray FormatXml(const pugi::xml_document &Doc);
// The first child element called Name (other node kinds do not count).
pugi::xml_node FindElement(pugi::xml_node Parent, const char *Name);

// Where an attribute is read, for error messages.
struct TAttrSite {
    QString FileName;
    QString Element;
    int Index = 0;  // position among its siblings from 1; 0 when the element is unique
};

// EConvertError unless the attribute is there (an empty value is fine).
QString RequiredAttr(pugi::xml_node Node, const char *Name, const TAttrSite &Site);
// EConvertError unless Value is a decimal 32-bit integer.
int ParseInt(const QString &Value, const char *Name, const TAttrSite &Site);

enum class TReadBack {
    No,         // written only
    First,      // read before the others
    Yes,
    IfPresent,  // read with the others when the file has it (files older than it do not)
};

// One attribute: its name, how it is written and how it is read back.
template <class T>
struct TAttrRow {
    const char *Name;
    std::function<QString(const T &)> Write;
    std::function<void(T &, const QString &Value, const char *Name, const TAttrSite &Site)> Read;
    TReadBack ReadBack;
};

// Appends the attributes in table order, every one even when empty.
template <class T>
void WriteAttrs(pugi::xml_node Node, const T &Obj, std::span<const TAttrRow<T>> Rows)
{
    for (const TAttrRow<T> &row : Rows) {
        const QByteArray value = row.Write(Obj).toUtf8();
        Node.append_attribute(row.Name).set_value(value.constData(), size_t(value.size()));
    }
}

// Reads the attributes marked First, then the others, in table order,
// straight into Obj: a failure leaves what was read before it. One marked
// IfPresent that the node lacks leaves Obj's value.
template <class T>
void ReadAttrs(pugi::xml_node Node, T &Obj, std::span<const TAttrRow<T>> Rows, const TAttrSite &Site)
{
    for (const TAttrRow<T> &row : Rows)
        if (row.ReadBack == TReadBack::First)
            row.Read(Obj, RequiredAttr(Node, row.Name, Site), row.Name, Site);
    for (const TAttrRow<T> &row : Rows) {
        if (row.ReadBack == TReadBack::Yes
            || (row.ReadBack == TReadBack::IfPresent && Node.attribute(row.Name)))
            row.Read(Obj, RequiredAttr(Node, row.Name, Site), row.Name, Site);
    }
}

// Rows for properties (Get() / Set()) and for plain fields.
template <class T, auto Get, auto Set>
TAttrRow<T> TextProp(const char *Name, TReadBack ReadBack = TReadBack::Yes)
{
    return {Name, [](const T &O) { return QString((O.*Get)()); },
            [](T &O, const QString &V, const char *, const TAttrSite &) { (O.*Set)(V); }, ReadBack};
}

template <class T, auto Get, auto Set>
TAttrRow<T> IntProp(const char *Name, TReadBack ReadBack = TReadBack::Yes)
{
    return {Name, [](const T &O) { return QString::number((O.*Get)()); },
            [](T &O, const QString &V, const char *N, const TAttrSite &S) { (O.*Set)(ParseInt(V, N, S)); },
            ReadBack};
}

template <class T, auto Field>
TAttrRow<T> TextField(const char *Name)
{
    return {Name, [](const T &O) { return QString(O.*Field); },
            [](T &O, const QString &V, const char *, const TAttrSite &) { O.*Field = V; }, TReadBack::Yes};
}

} // namespace DeviceXml
