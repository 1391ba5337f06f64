#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

class TBaseDeviceCmd;

// A class reference: what the registry maps codes to. Create() is the
// virtual constructor.
struct TDeviceCmdClassInfo {
    const char *Name;
    std::unique_ptr<TBaseDeviceCmd> (*Create)();
};
using TDeviceCmdClass = const TDeviceCmdClassInfo *;

// Field with a read-write property: FName plus Name() and SetName().
#define VZR40_PROP_RW(Type, Name)                                    \
protected:                                                           \
    Type F##Name {};                                                 \
public:                                                              \
    const Type &Name() const { return F##Name; }                     \
    void Set##Name(const Type &Value) { F##Name = Value; }

// Field with a read-only property.
#define VZR40_PROP_RO(Type, Name)                                    \
protected:                                                           \
    Type F##Name {};                                                 \
public:                                                              \
    const Type &Name() const { return F##Name; }

// Declares a registered command class deriving from Base. Every class gets
// a public default constructor that stamps its own registered code.
#define VZR40_DEVICE_CMD(Class, Base)                                \
public:                                                              \
    Class() : Class(StaticClass()) {}                                \
    static TDeviceCmdClass StaticClass();                            \
    TDeviceCmdClass ClassType() const override { return StaticClass(); } \
protected:                                                           \
    explicit Class(TDeviceCmdClass Cls) : Base(Cls) {}               \
public:

// Defines StaticClass() in the class's source file.
#define VZR40_DEFINE_DEVICE_CMD(Class)                               \
    TDeviceCmdClass Class::StaticClass()                             \
    {                                                                \
        static const TDeviceCmdClassInfo info {                      \
            #Class, []() -> std::unique_ptr<TBaseDeviceCmd> {        \
                return std::make_unique<Class>();                    \
            }};                                                      \
        return &info;                                                \
    }

// One exchange with the door station: a command the host sends ("S") packs
// its fields into FCmdData; a reply the device returns ("R") parses them.
class TBaseDeviceCmd {
public:
    virtual ~TBaseDeviceCmd() = default;
    TBaseDeviceCmd(const TBaseDeviceCmd &) = delete;
    TBaseDeviceCmd &operator=(const TBaseDeviceCmd &) = delete;

    virtual TDeviceCmdClass ClassType() const = 0;
    virtual void DoParse() {}
    virtual void DoPacking() {}

    VZR40_PROP_RW(QByteArray, CmdData)
    VZR40_PROP_RW(std::uint8_t, CmdCode)
    VZR40_PROP_RW(int, TimeOutLen)
    VZR40_PROP_RW(bool, WantReturnData)
    VZR40_PROP_RW(std::uint8_t, ParamVer)

protected:
    // Sets the defaults: no data reply, 2000 ms, the class's registered code
    // (0 when unregistered), version byte "0".
    explicit TBaseDeviceCmd(TDeviceCmdClass Cls);

    // Every parser reads its payload through these. A reply shorter than its
    // layout raises EConvertError, so FrameToReplyCmd refuses it and the
    // caller reports its read failure; no byte beyond the payload is read.
    std::uint8_t PayloadByte(int Offset) const;
    QByteArray PayloadBytes(int Offset, int Count) const;
    // The rest of the payload from Offset; empty at or past the end.
    QByteArray PayloadFrom(int Offset) const;
};

// The plain status reply: version byte, then a status byte ("1" = done).
class TDeviceCmd_Ret : public TBaseDeviceCmd {
    VZR40_DEVICE_CMD(TDeviceCmd_Ret, TBaseDeviceCmd)
    void DoParse() override;
    VZR40_PROP_RO(std::uint8_t, SuccCode)
};

// The reply as a T when it is one; otherwise nothing, and the reply is freed.
template <class T>
std::unique_ptr<T> ReplyAs(std::unique_ptr<TBaseDeviceCmd> Reply)
{
    auto *typed = dynamic_cast<T *>(Reply.get());
    if (!typed)
        return nullptr;
    Reply.release();
    return std::unique_ptr<T>(typed);
}

// The registry from (direction, code) to class and back.
class TDeviceCmdManager {
public:
    // Appends "S30", "R31", ... with no duplicate check.
    void AddCmdClass(const QString &aTransType, std::uint8_t aCode, TDeviceCmdClass aCmdClass);
    // The class of the first entry with that key, or nullptr.
    TDeviceCmdClass GetCmdClass(const QString &aTransType, std::uint8_t aCode) const;
    // The code of the first entry holding aClass, or 0.
    std::uint8_t GetCmdClassCode(TDeviceCmdClass aClass) const;

    const std::vector<std::pair<QString, TDeviceCmdClass>> &Entries() const { return FCmdClassList; }

private:
    std::vector<std::pair<QString, TDeviceCmdClass>> FCmdClassList;
};

// Adds the 53 registered classes, in registration order.
void RegisterDeviceCmds(TDeviceCmdManager &Manager);

// The program's one registry, filled by RegisterDeviceCmds on first use.
TDeviceCmdManager &DeviceCmdManager();

// What a registered code does, in a few English words ("Online check"), for
// reading a bus trace; empty for a code the registry does not hold and for
// the registered codes whose use is not known (0x38, 0x93, 0x94).
QString CommandName(std::uint8_t Code);
