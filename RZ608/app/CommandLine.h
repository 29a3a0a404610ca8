#pragma once

// The program's command line: switches begin with "-" (or "/", see below), everything
// else names a file.
//
//  - "waitterminate" (any letter case) takes the next argument as the decimal id of the
//    process this run restarts after; a non-zero id marks a restarted run. The argument
//    is consumed either way, so it is never opened as a file.
//  - A switch whose first letter is a lower-case "n" carries the application name in the
//    rest of the switch, kept when it is shorter than 256 bytes of UTF-8.
//  - "hiddenrun=N" (lower case) tells a run of the calculator update that the run which
//    started it was its N-th hidden run in a row; a value that is not a small decimal
//    number counts as 0.
//  - Other switches are ignored.
//
// A leading "/" marks a switch only when the argument holds no other "/": on this system
// "/home/..." is an absolute path, not a switch.
#include <QString>
#include <QStringList>
#include <cstdint>

struct CommandLine {
    uint32_t restartProcessId = 0; // 0: not a restarted run
    QString appName;               // the n text; empty without one
    int hiddenRunsBefore = 0;      // the hiddenrun number
    QStringList files;

    bool IsRestarted() const { return restartProcessId != 0; }
};

// The arguments after the program's own name.
CommandLine ParseCommandLine(const QStringList& arguments);

// The n text's limit: texts of this many UTF-8 bytes or more are ignored.
inline constexpr int kMaxAppNameBytes = 256;

// The switch that carries the hidden run's number, as the calculator update writes it.
QString HiddenRunSwitch(int hiddenRuns);
