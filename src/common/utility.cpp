/*
 * Rounds numbers on their printed decimal digits, keeps the program folder once in a static that
 * tests may override, and cuts the host name to 30 characters.
 */
#include "common/utility.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include "common/platform.h"

double RoundDecimals(double Value, int Digits)
{
    if (!std::isfinite(Value) || Digits < 0)
        return Value;
    // 18 significant digits: d.ddddddddddddddddde±x
    char buf[64];
    // fabs keeps the sign out of the digits; it is put back at the end. For example, 2.675 prints
    // as 2.67499999999999982e+00, giving digits 267499999999999982 and scale 1.
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(Value));
    std::string digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits.push_back(*p);
    // |Value| = 0.<digits> * 10^scale
    int scale = std::atoi(p + 1) + 1;
    // keep is the number of leading digits that survive. With scale 1 and Digits 2, keep is 3 and
    // digits[3] is '4', so 2.675 rounds down to 2.67. A keep below zero, as for 0.006 with Digits
    // 0, gives 0.
    const int keep = scale + Digits;
    if (keep < 0)
        return 0.0;
    if (keep < int(digits.size())) {
        const bool up = digits[std::size_t(keep)] >= '5';
        digits.resize(std::size_t(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[std::size_t(i)] == '9'; --i)
                digits[std::size_t(i)] = '0';
            if (i >= 0) {
                ++digits[std::size_t(i)];
            } else {
                // Every kept digit was 9, or none was kept, so a leading 1 is added and the scale
                // grows. For example, 0.96 to one decimal gives digits "10" and scale 1, which is
                // 1.
                digits.insert(digits.begin(), '1');
                ++scale;
            }
        }
    }
    if (digits.empty())
        return 0.0;
    const double r = std::strtod(("0." + digits + "e" + std::to_string(scale)).c_str(), nullptr);
    if (r == 0.0)
        return 0.0;
    return Value < 0 ? -r : r;
}

namespace {
QString &AppPathStore()
{
    static QString path;
    return path;
}
}

QString AppPath()
{
    QString &path = AppPathStore();
    // Worked out only once. SetAppPathForTesting with an empty folder makes the next call work it
    // out again.
    if (path.isEmpty()) {
        const QString exe = ExecutableFilePath();
        QString dir = exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        path = dir;
    }
    return path;
}

void SetAppPathForTesting(const QString &Folder)
{
    QString dir = Folder;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    AppPathStore() = dir;
}

QString LocalComputerName()
{
    return QSysInfo::machineHostName().left(30);
}
