/*
 * Returns a copy of the given simulator state with identity, timing, tone, display, code, counter,
 * card, name and room-table fields overwritten, leaving any other fields as passed in.
 */
#pragma once

// A door station with every page's values away from the defaults: the
// window tests and screenshots read it.

#include "sim/sim_state.h"

inline TSimState FilledStation(TSimState State)
{
    State.ProjectName = "Riverside Court";
    State.DeviceName = "Block C";
    State.MonTime = 45;
    State.CamSwitchTime = 12;
    State.WaitTime = 25;
    State.TalkTime = 120;
    State.UnlockTime = 7;
    State.MonSpeak = 0;
    State.MonUnLock = 3;
    State.UnlockRelay = 1;
    State.RingNum = 4;
    State.CardMemory = 1;
    State.DoorplateMode = 1;
    State.DSIMTalking = 1;
    State.DSNTTalking = 0;
    State.ToneSelect = 7;
    State.ToneVoluem = 11;
    State.DateMode = 1;
    State.TimeMode = 1;
    State.NameListDisplayMode = 1;
    State.WorkingMode = 0;
    State.DisplayMode = 1;
    State.Language = 5;
    State.RoomTableMode = 1;
    State.Unlockcode1 = "2468";
    State.Unlockcode2 = "1357";
    State.InputMode = "22232223";
    State.MRAddr = "03";
    State.TotalCallCount = 1284;
    State.SuccCallCount = 1190;
    State.UnLockCount = 377;
    State.Cards = GeneratedCards(48);
    // Room number and occupant for twelve entries; the code below stores exactly twelve.
    const char *const names[][2] = {
        {"101", "Andersen"}, {"102", "Bauer"}, {"103", "Costa"}, {"104", "Dubois"},
        {"201", "Eriksson"}, {"202", "Fischer"}, {"203", "García"}, {"204", "Horvat"},
        {"301", "Ivanova"}, {"302", "Jansen"}, {"303", "Kowalski"}, {"304", "Lindqvist"},
    };
    for (int i = 0; i < 12; ++i) {
        // A name slot holds "[101]Andersen"-style text encoded as Latin-1, which still represents
        // the accent in "García".
        const QString text = QStringLiteral("[%1]%2").arg(QLatin1String(names[i][0]), QString::fromUtf8(names[i][1]));
        State.Names[i] = text.toLatin1();
        // Each room number is paired with its one-based index padded to two digits, so the first
        // room maps to "01".
        State.RoomTable.append({QByteArray(names[i][0]), QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1()});
    }
    return State;
}
