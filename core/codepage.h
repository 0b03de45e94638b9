#pragma once

#include <QByteArray>
#include <QString>

// 8-bit texts "in the system code page" are byte strings in the locale's encoding
// (UTF-8 here), so no character is lost in the round trip.
using AnsiString = QByteArray;

inline AnsiString toAnsi(const QString &text) { return text.toLocal8Bit(); }
inline QString fromAnsi(const AnsiString &text) { return QString::fromLocal8Bit(text); }
