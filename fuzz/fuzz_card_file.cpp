// Fuzz target for the access card file loader (.acd): the input is the
// file. Whatever loads is saved again, and what this program writes must
// load with the same cards.

#include "common/errors.h"
#include "device/device_data.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    QString add;
    QString del;
    TCardList cards;
    try {
        cards = TDevice_VZR40::LoadCardList(FuzzFile::Write("input.acd", Data, Size), add, del);
    } catch (const EFileError &) {
        // Refused, with its message: what the program does with a bad file.
        return 0;
    } catch (const EConvertError &) {
        return 0;
    } catch (const ESilentAbort &) {
        return 0;
    }
    const QString saved = FuzzFile::Folder() + QStringLiteral("saved.acd");
    TDevice_VZR40::SaveCardList(cards, add, del, saved);
    QString addAgain;
    QString delAgain;
    const TCardList again = TDevice_VZR40::LoadCardList(saved, addAgain, delAgain);
    FuzzFile::Check(addAgain == add && delAgain == del && again.size() == cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i)
        FuzzFile::Check(again[i].FCardNo == cards[i].FCardNo && again[i].FUserCode == cards[i].FUserCode
                        && again[i].FCardOwner == cards[i].FCardOwner);
    return 0;
}
