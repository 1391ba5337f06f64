#pragma once

#include <QString>

// Value rounded to Digits decimals, halves away from zero, taken from the
// 18 significant digits of its decimal expansion (the way voltages were
// always shown).
double RoundDecimals(double Value, int Digits);

// Folder of the running program, ending with a path separator.
QString AppPath();
// Lets tests and the simulator pretend the program lives elsewhere.
void SetAppPathForTesting(const QString &Folder);

// The computer's network name, at most 30 characters.
QString LocalComputerName();
