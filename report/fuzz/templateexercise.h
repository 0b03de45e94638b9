#pragma once

#include <QByteArray>
#include <QString>

class Report;

// What the fuzz target and the hostile-template tests do with a template, as the
// program would: prepare it over a few labels, paint its first page offscreen and
// write it back. Returns the kit's error that stopped it (empty when it printed).
// Aborts on what must never happen: an error without a message, or a written
// template that reads back differently.
QString exerciseReport(Report &report);

// The same for file content (read as the reader reads a file) and for a file
// (through Report::LoadFromFile).
QString exerciseTemplate(const QByteArray &content);
QString exerciseTemplateFile(const QString &fileName);

// Fonts and painting need an application object; made once, offscreen.
void ensureGuiApplication();
