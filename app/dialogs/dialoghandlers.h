#pragma once

#include <QString>

#include <functional>

// The title that captions the dialogs' error reports.
QString ProgramTitleForReports();

// Runs a dialog's handler; an error goes to the standard error report, and the
// dialog goes on. Returns whether the handler ran through.
bool RunDialogHandler(const std::function<void()> &handler);
