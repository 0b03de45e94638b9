#pragma once

#include <QString>

#include <functional>

// Message boxes with the flags and results of the Windows message box, so that the
// program's calls read as the program's texts and flags are written.

// Buttons.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
// Icons.
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
// Default button.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;

inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// Results: the button pressed.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows a modal message box with the text, the caption and the buttons, icon and
// default button of the flags; the buttons read "OK", "Tak", "Nie", "Anuluj". Returns
// the button pressed. Enter presses the default button; Esc presses "Anuluj", or
// "Nie" when there is no "Anuluj", or "OK" in a box with that button alone.
int MessageBox(const QString &text, const QString &caption, unsigned flags);

// The result of the default button of the flags, without showing anything.
int DefaultButtonResult(unsigned flags);

// Test seam: while a handler is installed, MessageBox hands every call to it instead
// of showing a box, and returns its answer. Returns the handler replaced (empty for
// the real box).
using MessageBoxHandler = std::function<int(const QString &text, const QString &caption, unsigned flags)>;
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Test hook for whole-program tests: when the environment variable
// PLOMBINKI_TEST_MESSAGEBOX_LOG names a file, no box is shown: each call appends one
// line to that file (text, caption and flags, see messageBoxLogLine) and answers with
// the default button. Read once, at the first message box.
QString messageBoxLogLine(const QString &text, const QString &caption, unsigned flags);
