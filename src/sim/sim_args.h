#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "sim/door_station_sim.h"

// The command line of vzr40-sim, without the program name.
struct TSimArgs {
    TSimOptions Options;   // StateFile stays empty: the program loads it itself
    QString StateFile;
    bool ModelGiven = false;
    bool SerialGiven = false;
    bool OnlineGiven = false;
    bool Help = false;
    // End when standard input ends: the program that started it is gone.
    bool QuitAtEof = false;
};

bool ParseSimArgs(const QStringList &Args, TSimArgs &Out, QString *Error);
// "1-8,12,32": addresses 1 to 32, in the order given, without repeats.
bool ParseAddressList(const QString &Text, QList<int> &Out, QString *Error);
// KIND or KIND=VALUE of the --fault option.
bool ParseFault(const QString &Text, TSimFaults &Faults, QString *Error);

// [HOST:]PORT of --listen as HOST:PORT, HOST 127.0.0.1 when not given.
bool ParseListen(const QString &Text, QString &Out, QString *Error);

QString SimUsage();
