#pragma once

#include <QByteArray>
#include <QString>

#include "sim/sim_state.h"

// What the door station does with one host frame that arrived intact.
struct TSimAnswer {
    // Acknowledged with data "0"; otherwise with "1", which the host does not
    // count as an acknowledgement (unknown code, payload it cannot use).
    bool Accepted = true;
    bool HasReply = false;
    QByteArray Reply;   // data of the reply, sent under the command's own code
    QString Refusal;    // why a request was refused, empty when it was not
};

// Carries out one command on State and builds the answer. PreferMarkers
// fills bytes the host does not read with STX and ETX (the "stuff" fault).
TSimAnswer AnswerHostFrame(TSimState &State, quint8 Code, const QByteArray &Data, bool PreferMarkers);

// Data of the Index-th trace record (0x91).
QByteArray TraceRecordData(int Index, bool PreferMarkers);

// 10-bit voltage code as the door station sends it: (R >> 7) & 7, R & 0x7F.
QByteArray VoltageCodeBytes(int Raw);
// The code whose 0x31 reading is Volts: R * 57/2048 + Offset.
int VoltageRaw(double Volts, double Offset);
