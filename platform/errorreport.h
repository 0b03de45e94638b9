#pragma once

#include <QString>

#include <exception>

// The standard report of an exception: a message box with the message of the
// innermost exception, a full stop appended when the message is not empty and its
// last character sorts after the full stop, the program title as caption, an OK
// button and the error icon. An abort (EAbort) is never reported.

// The text the report shows for a message.
QString errorReportText(const QString &message);
// The text the report shows for an error: that of its innermost message.
QString errorReportText(const std::exception_ptr &error);

// Shows the report for the error; does nothing for an abort or a null error.
void ShowErrorReport(const std::exception_ptr &error, const QString &caption);
