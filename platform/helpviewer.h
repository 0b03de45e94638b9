#pragma once

#include <QString>

// Context help: topics of a compiled help file (.chm), opened with the viewer xchm
// ("xchm -c <topic> <file>"), one viewer window at a time: a new request replaces the
// window of the last one, and the viewer closes with the program. A missing file or
// viewer is reported in a message box with the caption given; the program goes on.

// The application's help file (set at start-up; empty until then).
void SetApplicationHelpFile(const QString &fileName);
QString ApplicationHelpFile();

// Opens the topic of the file. Returns true when the viewer was started.
bool ShowHelpTopic(const QString &helpFile, int topic, const QString &caption);

// Opens the topic of the application's help file.
bool ShowHelpContext(int topic, const QString &caption);
