// The device file (.ddx):
//
//   <?xml version="1.0" encoding="Unicode"?>
//   <Root>
//     <FileInfo PCName ExportTime XMLFileVer />
//     <Device DeviceType="VZR40" ...the record's settings... >
//       <NameLists>
//         <NameList OwnerName RoomAddr RoomNo />      one per name-list entry
//       </NameLists>
//       <CallTable>
//         <CallTableItem UserCode RoomAddr />         one per call-table entry
//       </CallTable>
//     </Device>
//   </Root>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <QDateTime>

#include "common/ansi_text.h"
#include "common/errors.h"
#include "common/prompts.h"
#include "common/save_file.h"
#include "common/user_file.h"
#include "common/utility.h"
#include "device/device_data.h"
#include "device/param_fields.h"
#include "device/xml_file.h"
#include "l10n/language_str.h"

using namespace DeviceXml;

namespace {

using D = TDevice_VZR40;

const char *const DeviceType = "VZR40";

QDateTime &FixedExportTime()
{
    static QDateTime time;
    return time;
}

QString ExportTime()
{
    const QDateTime now = FixedExportTime().isValid() ? FixedExportTime() : QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Shortest text that reads back as the same value: -1, 18.65.
QString VoltageText(double Value)
{
    return QString::number(Value, 'g', QLocale::FloatingPointShortest);
}

const TAttrRow<D> FileInfoAttrs[] = {
    {"PCName", [](const D &) { return LocalComputerName(); }, nullptr, TReadBack::No},
    {"ExportTime", [](const D &) { return ExportTime(); }, nullptr, TReadBack::No},
    {"XMLFileVer", [](const D &) { return QStringLiteral("V1.0"); }, nullptr, TReadBack::No},
};

// The attributes every device file has: those of places after them came
// later, and a file written before one of them lacks it.
constexpr int OriginalAttrPlaces = 26;

// A parameter's attribute, as its row describes it.
template <class TRow>
TAttrRow<D> RowAttr(const TRow &Row)
{
    const TReadBack readBack = Row.File.Place > OriginalAttrPlaces ? TReadBack::IfPresent : TReadBack::Yes;
    if (const auto &f = Row.Int; f.Value)
        return {Row.File.Name, [f](const D &O) { return QString::number((O.*f.Get)()); },
                [f](D &O, const QString &V, const char *N, const TAttrSite &S) { (O.*f.Set)(ParseInt(V, N, S)); },
                readBack};
    const auto &f = Row.Text;
    return {Row.File.Name, [f](const D &O) { return AnsiToText((O.*f.Get)()); },
            [f](D &O, const QString &V, const char *, const TAttrSite &) { (O.*f.Set)(TextToAnsi(V)); }, readBack};
}

template <class TRow>
void AddRowAttrs(std::vector<std::pair<int, TAttrRow<D>>> &Placed, const std::vector<TRow> &Rows)
{
    for (const TRow &row : Rows)
        if (row.File.Name)
            Placed.push_back({row.File.Place, RowAttr(row)});
}

// The attributes of the Device element, in the order written: those of no
// parameter at their places among the parameters' (TFileAttr::Place). Read
// back with Model first, as files have always been.
const std::vector<TAttrRow<D>> &DeviceAttrs()
{
    static const std::vector<TAttrRow<D>> attrs = [] {
        std::vector<std::pair<int, TAttrRow<D>>> placed {
            {1, {"DeviceType", [](const D &) { return QString::fromLatin1(DeviceType); }, nullptr, TReadBack::No}},
            {2, TextProp<D, &D::ProjectName, &D::SetProjectName>("DevProjectName")},
            {3, TextProp<D, &D::DeviceName, &D::SetDeviceName>("DeviceName")},
            {12, {"WorkVoltage", [](const D &O) { return VoltageText(O.WorkVoltage()); }, nullptr, TReadBack::No}},
            {13, {"StandbyVoltage", [](const D &O) { return VoltageText(O.StandbyVoltage()); }, nullptr,
                  TReadBack::No}},
            {15, TextProp<D, &D::Model, &D::SetModel>("Model", TReadBack::First)},
        };
        AddRowAttrs(placed, ParamRows());
        AddRowAttrs(placed, AdvRows());
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto &A, const auto &B) { return A.first < B.first; });
        std::vector<TAttrRow<D>> rows;
        for (auto &p : placed)
            rows.push_back(std::move(p.second));
        return rows;
    }();
    return attrs;
}

using N = TNameListItem;
const TAttrRow<N> NameListAttrs[] = {
    TextProp<N, &N::OwnerName, &N::SetOwnerName>("OwnerName"),
    IntProp<N, &N::RoomAddr, &N::SetRoomAddr>("RoomAddr"),
    TextProp<N, &N::RoomNo, &N::SetRoomNo>("RoomNo"),
};

// Byte texts in the ANSI code page, written as they stand: "01" keeps its zero.
template <auto Get, auto Set>
TAttrRow<TCallTableItem> AnsiProp(const char *Name)
{
    return {Name, [](const TCallTableItem &O) { return AnsiToText((O.*Get)()); },
            [](TCallTableItem &O, const QString &V, const char *, const TAttrSite &) { (O.*Set)(TextToAnsi(V)); },
            TReadBack::Yes};
}

using C = TCallTableItem;
const TAttrRow<C> CallTableAttrs[] = {
    AnsiProp<&C::UserCode, &C::SetUserCode>("UserCode"),
    AnsiProp<&C::RoomAddr, &C::SetRoomAddr>("RoomAddr"),
};

// Every child element is an entry, whatever its name.
template <class TItem, class TList>
void AppendEntries(pugi::xml_node Parent, std::span<const TAttrRow<TItem>> Rows, TList &List,
                   const QString &FileName)
{
    if (!Parent)
        return;
    int index = 0;
    for (pugi::xml_node node = Parent.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        auto item = std::make_unique<TItem>();
        ReadAttrs<TItem>(node, *item, Rows, {FileName, QString::fromUtf8(node.name()), ++index});
        List.push_back(std::move(item));
    }
}

} // namespace

void TDevice_VZR40::SetExportTimeForTesting(const QDateTime &Time)
{
    FixedExportTime() = Time;
}

void TDevice_VZR40::SaveToFile(const QString &FileName)
{
    pugi::xml_document doc;
    AddDeclaration(doc);
    pugi::xml_node root = doc.append_child("Root");
    WriteAttrs<D>(root.append_child("FileInfo"), *this, FileInfoAttrs);
    pugi::xml_node device = root.append_child("Device");
    WriteAttrs<D>(device, *this, DeviceAttrs());
    pugi::xml_node names = device.append_child("NameLists");
    for (const auto &item : FNameList)
        WriteAttrs<N>(names.append_child("NameList"), *item, NameListAttrs);
    pugi::xml_node calls = device.append_child("CallTable");
    for (const auto &item : FCallTableList)
        WriteAttrs<C>(calls.append_child("CallTableItem"), *item, CallTableAttrs);

    SaveFileAtomic(FormatXml(doc), FileName);
    FDeviceFile = FileName;
}

void TDevice_VZR40::LoadFromFile(const QString &FileName)
{
    const QString wanted = QStringLiteral("a device file");
    if (!RegularFileOrMissing(FileName, wanted))
        return;
    pugi::xml_document doc;
    LoadXmlFile(doc, FileName, wanted);

    const pugi::xml_node root = FindElement(doc, "Root");
    if (!root)
        throw EFileError(Txt::APP_InvalidFile);
    if (!FindElement(root, "FileInfo"))
        throw EFileError(Txt::APP_InvalidFile);
    const pugi::xml_node device = FindElement(root, "Device");
    if (!device)
        throw EFileError(Txt::APP_InvalidFile);
    const pugi::xml_attribute type = device.attribute("DeviceType");
    if (!type || std::strcmp(type.value(), DeviceType) != 0)
        throw EFileError(Txt::APP_InvalidFile);

    FDeviceFile = FileName;
    ReadAttrs<D>(device, *this, DeviceAttrs(), {FileName, QStringLiteral("Device"), 0});
    // Files written here always have both lists; one left out counts as empty.
    AppendEntries<N>(FindElement(device, "NameLists"), NameListAttrs, FNameList, FileName);
    AppendEntries<C>(FindElement(device, "CallTable"), CallTableAttrs, FCallTableList, FileName);
}
