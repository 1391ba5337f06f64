// Fuzz target for Config.xml: the input is the file in the program's folder,
// read as at start. What the program then writes it must read back the same.

#include "app/config.h"
#include "common/utility.h"
#include "fuzz_file.h"
#include "l10n/language_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    // The folder is writable, so Config.xml is looked for there.
    static const bool placed = [] {
        SetAppPathForTesting(FuzzFile::Folder());
        return true;
    }();
    (void)placed;
    FuzzFile::Write("Config.xml", Data, Size);
    ConfigPort = DefaultConfigPort;
    ConfigBaud = DefaultConfigBaud;
    LanguageIndex = 0;
    LoadConfig();

    const int port = ConfigPort;
    const int language = LanguageIndex;
    FuzzFile::Check(ConfigBaud == DefaultConfigBaud);
    FuzzFile::Check(SaveConfig());
    LoadConfig();
    FuzzFile::Check(ConfigPort == port && LanguageIndex == language);
    return 0;
}
