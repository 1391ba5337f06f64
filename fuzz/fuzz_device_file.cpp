// Fuzz target for the device file loader (.ddx): the input is the file.
// Whatever loads is saved again, and what this program writes must load
// back the same.

#include "common/errors.h"
#include "device/device_data.h"
#include "fuzz_file.h"

namespace {

// What the file carries of a record, as text.
QStringList Texts(const TDevice_VZR40 &Device)
{
    QStringList texts {Device.Model(), Device.ProjectName(), Device.DeviceName(),
                       QString::number(Device.MonTime()), QString::number(Device.ToneSelect())};
    for (const auto &item : Device.NameList())
        texts << item->OwnerName() << QString::number(item->RoomAddr()) << item->RoomNo();
    for (const auto &item : Device.CallTableList())
        texts << QString::fromLatin1(item->UserCode().toHex()) << QString::fromLatin1(item->RoomAddr().toHex());
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    TDevice_VZR40 device;
    try {
        device.LoadFromFile(FuzzFile::Write("input.ddx", Data, Size));
    } catch (const EFileError &) {
        // Refused, with its message: what the program does with a bad file.
        return 0;
    } catch (const EConvertError &) {
        return 0;
    } catch (const ESilentAbort &) {
        return 0;
    }
    const QString saved = FuzzFile::Folder() + QStringLiteral("saved.ddx");
    device.SaveToFile(saved);
    TDevice_VZR40 again;
    again.LoadFromFile(saved);
    FuzzFile::Check(Texts(again) == Texts(device));
    return 0;
}
