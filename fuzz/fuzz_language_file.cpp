// Fuzz target for the language file loader: the input is the file, read as
// the program reads a language file at start and on a switch.

#include "fuzz_file.h"
#include "l10n/language_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    FuzzFile::Check(LoadLanguageFile(FuzzFile::Write("Language.ENU", Data, Size)));
    LoadLanguageTexts();
    const TLanguageStrings &strings = LanguageStrings();
    for (const auto &[name, value] : strings.Lines())
        FuzzFile::Check(strings.Contains(name));
    return 0;
}
