// Fuzz target for CusLabel.ini: the input is the file, read as the
// workspace reads it, and every name in it looked up as a device's text.

#include "fuzz_file.h"
#include "workspace/custom_label.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const std::optional<QStringList> labels = LoadCusLabelList(FuzzFile::Write("CusLabel.ini", Data, Size));
    FuzzFile::Check(labels.has_value());
    for (const QString &line : *labels) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        (void)CustomLabel(labels, name);
    }
    (void)CustomLabel(labels, QStringLiteral("VZR40"));
    return 0;
}
