#pragma once

#include "core/codepage.h"

#include <QString>

class TDataProt;

// Connecting the label database from the windows: at start-up and after the options.
// A file that cannot be connected never locks the program out: the user is told which
// file failed and the program goes on, without a connection or with the file used
// before.

// Connects to the file of the settings. A file that cannot be opened is reported
// (named, with where another one is chosen) and the program runs without a
// connection, as it does when the file is missing; the setting keeps the file.
void ConnectAtStartUp(TDataProt &data, const QString &caption);

// Connects to the file chosen in the options, storing it in the settings. When no
// connection comes of it, the settings return to the file they named before, which is
// connected again, and the message says so.
void ConnectChosenDatabase(TDataProt &data, const AnsiString &file, const QString &caption);
