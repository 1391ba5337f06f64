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

#include <cstring>

#include <QDateTime>

#include "common/ansi_text.h"
#include "common/errors.h"
#include "common/prompts.h"
#include "common/save_file.h"
#include "common/user_file.h"
#include "common/utility.h"
#include "device/device_data.h"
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

#define VZR40_TEXT(Name, Prop) TextProp<D, &D::Prop, &D::Set##Prop>(Name)
#define VZR40_INT(Name, Prop) IntProp<D, &D::Prop, &D::Set##Prop>(Name)

// Written in this order; read back with Model first, as files have always been.
const TAttrRow<D> DeviceAttrs[] = {
    {"DeviceType", [](const D &) { return QString::fromLatin1(DeviceType); }, nullptr, TReadBack::No},
    VZR40_TEXT("DevProjectName", ProjectName),
    VZR40_TEXT("DeviceName", DeviceName),
    VZR40_INT("MonTime", MonTime),
    VZR40_INT("CamSwitchTime", CamSwitchTime),
    VZR40_INT("UnLockTime", UnLockTime),
    VZR40_INT("WaitTime", WaitTime),
    VZR40_INT("TalkTime", TalkTime),
    VZR40_INT("MonSpeak", MonSpeak),
    VZR40_INT("MonUnLock", MonUnLock),
    VZR40_INT("UnLockRelay", UnLockRelay),
    {"WorkVoltage", [](const D &O) { return VoltageText(O.WorkVoltage()); }, nullptr, TReadBack::No},
    {"StandbyVoltage", [](const D &O) { return VoltageText(O.StandbyVoltage()); }, nullptr, TReadBack::No},
    VZR40_INT("RingNum", RingNum),
    TextProp<D, &D::Model, &D::SetModel>("Model", TReadBack::First),
    VZR40_INT("FDSNTTalking", DSNTTalking),
    VZR40_INT("FNameListDisplayMode", NameListDisplayMode),
    VZR40_INT("FDoorplateMode", DoorplateMode),
    VZR40_INT("FDisplayMode", DisplayMode),
    VZR40_INT("FDateMode", DateMode),
    VZR40_INT("FToneVoluem", ToneVoluem),
    VZR40_INT("FDSIMTalking", DSIMTalking),
    VZR40_INT("FWorkingMode", WorkingMode),
    VZR40_INT("FToneSelect", ToneSelect),
    VZR40_INT("FTimeMode", TimeMode),
    VZR40_INT("FCardMemory", CardMemory),
};

#undef VZR40_TEXT
#undef VZR40_INT

using N = TNameListItem;
const TAttrRow<N> NameListAttrs[] = {
    TextProp<N, &N::OwnerName, &N::SetOwnerName>("OwnerName"),
    IntProp<N, &N::RoomAddr, &N::SetRoomAddr>("RoomAddr"),
    TextProp<N, &N::RoomNo, &N::SetRoomNo>("RoomNo"),
};

// Byte texts in the ANSI code page, written as they stand: "01" keeps its zero.
template <auto Get, auto Set>
constexpr TAttrRow<TCallTableItem> AnsiProp(const char *Name)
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
    WriteAttrs<D>(device, *this, DeviceAttrs);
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
    ReadAttrs<D>(device, *this, DeviceAttrs, {FileName, QStringLiteral("Device"), 0});
    // Files written here always have both lists; one left out counts as empty.
    AppendEntries<N>(FindElement(device, "NameLists"), NameListAttrs, FNameList, FileName);
    AppendEntries<C>(FindElement(device, "CallTable"), CallTableAttrs, FCallTableList, FileName);
}
