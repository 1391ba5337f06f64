/*
 * Registers a device-command class for each command code under the key "S" or "R" with a
 * TDeviceCmdManager, and turns a code into a readable name. CommandName first asks the manager
 * returned by DeviceCmdManager() whether the code is registered under either key, and only then
 * looks the name up in a fixed table kept in this file. Names therefore come back only for codes
 * that are both registered in that manager and listed in the table.
 */
#include "protocol/commands_card.h"
#include "protocol/commands_param.h"
#include "protocol/commands_roomtable.h"
#include "protocol/device_cmd.h"

// Lookups take the first entry with a key, so the order below is part of
// the contract: for each code ascending, "S" before "R".
void RegisterDeviceCmds(TDeviceCmdManager &Manager)
{
    // Each call adds one class for one key and code. Several codes, such as 0x30, get only an "S"
    // class, so no "R" class exists to look up for them.
    Manager.AddCmdClass(QStringLiteral("S"), 0x30, TDeviceCmd_30_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x31, TDeviceCmd_31_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0x31, TDeviceCmd_31_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x32, TDeviceCmd_32_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x33, TDeviceCmd_33_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x34, TDeviceCmd_34_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0x34, TDeviceCmd_34_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x35, TDeviceCmd_35_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x36, TDeviceCmd_36_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0x36, TDeviceCmd_36_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x37, TDeviceCmd_37_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0x37, TDeviceCmd_37_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x38, TDeviceCmd_38_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x39, TDeviceCmd_39_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0x39, TDeviceCmd_39_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x40, TDeviceCmd_40_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x82, TDeviceCmd_82_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x83, TDeviceCmd_83_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0x83, TDeviceCmd_83_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x84, TDeviceCmd_84_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0x84, TDeviceCmd_84_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x85, TDeviceCmd_85_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x90, TDeviceCmd_90_S::StaticClass());
    // 0x91 is the only code registered under "R" alone. CommandName still names it because either
    // key is enough.
    Manager.AddCmdClass(QStringLiteral("R"), 0x91, TDeviceCmd_91_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x92, TDeviceCmd_92_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x93, TDeviceCmd_93_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x94, TDeviceCmd_94_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x95, TDeviceCmd_95_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0x95, TDeviceCmd_95_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x96, TDeviceCmd_96_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0x96, TDeviceCmd_96_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0x97, TDeviceCmd_97_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0x97, TDeviceCmd_97_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0xC0, TDeviceCmd_C0_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0xC0, TDeviceCmd_C0_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0xC1, TDeviceCmd_C1_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0xC1, TDeviceCmd_C1_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0xC2, TDeviceCmd_C2_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0xC2, TDeviceCmd_C2_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0xC3, TDeviceCmd_C3_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0xC3, TDeviceCmd_C3_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0xC4, TDeviceCmd_C4_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0xC4, TDeviceCmd_C4_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0xC5, TDeviceCmd_C5_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0xC5, TDeviceCmd_C5_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0xC6, TDeviceCmd_C6_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0xC6, TDeviceCmd_C6_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0xC7, TDeviceCmd_C7_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0xC7, TDeviceCmd_C7_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0xC8, TDeviceCmd_C8_S::StaticClass());
    Manager.AddCmdClass(QStringLiteral("R"), 0xC8, TDeviceCmd_C8_R::StaticClass());
    Manager.AddCmdClass(QStringLiteral("S"), 0xC9, TDeviceCmd_C9_S::StaticClass());
    // A new code needs its "S" line, then its "R" line, inserted at its place in ascending order,
    // and its name added to CommandNames.
    Manager.AddCmdClass(QStringLiteral("R"), 0xC9, TDeviceCmd_C9_R::StaticClass());
}

namespace {

// Pairs one command code with a fixed Latin-1 name. CommandName compares entries by Code only and
// takes the first match.
struct TCommandName {
    std::uint8_t Code;
    // Points at a string literal, so the whole table is constant at compile time and needs no
    // setup.
    const char *Name;
};

// Kept beside the registry so that a new code gets its name in the same edit.
constexpr TCommandName CommandNames[] = {
    {0x30, "Write parameters"},
    {0x31, "Read device information"},
    {0x32, "Write serial number"},
    {0x33, "Write name or tag"},
    {0x34, "Read name list slots"},
    {0x35, "Begin name list"},
    {0x36, "Read name or tag"},
    {0x37, "Read model"},
    {0x39, "Read advanced parameters"},
    {0x40, "Write advanced parameters"},
    {0x82, "Write room table"},
    {0x83, "Read room table"},
    {0x84, "Read room table count"},
    {0x85, "Begin room table"},
    {0x90, "Start trace"},
    {0x91, "Trace record"},
    {0x92, "Stop trace"},
    {0x95, "Online check"},
    {0x96, "Online states"},
    {0x97, "Diagnose"},
    {0xC0, "Read card summary"},
    {0xC1, "Read card list"},
    {0xC2, "Clear cards"},
    {0xC3, "Delete cards"},
    {0xC4, "Write cards"},
    {0xC5, "Set add master card"},
    {0xC6, "Set delete master card"},
    {0xC7, "Add card"},
    {0xC8, "Read presented card"},
    {0xC9, "Capture next card"},
};

} // namespace

// Returns the name of a registered, listed code, or an empty QString. Example: 0x37 is registered
// and listed, so it yields "Read model". 0x38 and 0x93 are registered but not listed, and 0x50 is
// neither, so all three yield an empty string.
QString CommandName(std::uint8_t Code)
{
    // Held by const reference; the lookups only read the registry.
    const TDeviceCmdManager &registry = DeviceCmdManager();
    // Both keys are tried because a code may be registered under just one of them.
    if (!registry.GetCmdClass(QStringLiteral("S"), Code) && !registry.GetCmdClass(QStringLiteral("R"), Code))
        return QString();
    // A linear scan over the table. Its order does not matter here, unlike the registry's.
    for (const TCommandName &entry : CommandNames)
        if (entry.Code == Code)
            return QString::fromLatin1(entry.Name);
    return QString();
}
