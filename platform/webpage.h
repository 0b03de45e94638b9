#pragma once

#include <QString>

// Opens a web address in the user's browser. When no browser takes it, says so in a
// message box with the caption given. Returns true when the address was handed on.
bool OpenWebPage(const QString &address, const QString &caption);
