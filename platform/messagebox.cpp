/*
 * Maps message-box flags written in the Windows style onto a Qt QMessageBox, or answers without
 * showing any box. MessageBox checks three things in order: an installed handler, then the log
 * file named by the test environment variable (it appends a line and answers with the default
 * button), then a real modal box. buttonsOf, defaultIndex and escapeResult all work from the same
 * flags. As a result, the real box and DefaultButtonResult agree on the default button.
 */
#include "platform/messagebox.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A function-local static, created on first use. SetMessageBoxHandler and MessageBox share this
// one object.
MessageBoxHandler &installedHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

struct ButtonDef
{
    const char16_t *text;
    int result;
};

// Any other button type, including MB_OK (0), gets the single OK button. The list order is both
// the order on screen and the index used by defaultIndex.
QList<ButtonDef> buttonsOf(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{u"OK", IDOK}, {u"Anuluj", IDCANCEL}};
    case MB_YESNOCANCEL:
        return {{u"Tak", IDYES}, {u"Nie", IDNO}, {u"Anuluj", IDCANCEL}};
    case MB_YESNO:
        return {{u"Tak", IDYES}, {u"Nie", IDNO}};
    default:
        return {{u"OK", IDOK}};
    }
}

int defaultIndex(unsigned flags, qsizetype buttonCount)
{
    // For example, MB_YESNO | MB_DEFBUTTON2 is 0x104, and 0x100 >> 8 gives index 1, which is
    // "Nie". MB_OKCANCEL | MB_DEFBUTTON3 gives 2, which is not below 2, so the first button is
    // used.
    const int index = static_cast<int>((flags & MB_DEFMASK) >> 8);
    return index < buttonCount ? index : 0;
}

// Cancel wins over No, so with MB_YESNOCANCEL, Esc answers IDCANCEL. A list with several buttons
// and neither of these answers 0.
int escapeResult(const QList<ButtonDef> &buttons)
{
    for (const ButtonDef &b : buttons)
        if (b.result == IDCANCEL)
            return IDCANCEL;
    for (const ButtonDef &b : buttons)
        if (b.result == IDNO)
            return IDNO;
    return buttons.size() == 1 ? buttons.front().result : 0;
}

QMessageBox::Icon iconOf(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int showRealBox(const QString &text, const QString &caption, unsigned flags)
{
    const QList<ButtonDef> buttons = buttonsOf(flags);
    // With NoButton, only the buttons added below appear. The active window, when there is one,
    // becomes the parent the box is modal over.
    QMessageBox box(iconOf(flags), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QList<QPushButton *> pushButtons;
    for (const ButtonDef &b : buttons)
        pushButtons.append(box.addButton(QString::fromUtf16(b.text), QMessageBox::AcceptRole));
    box.setDefaultButton(pushButtons.at(defaultIndex(flags, buttons.size())));
    const int onEscape = escapeResult(buttons);
    // An onEscape of 0 matches no button, so no escape button is set.
    for (qsizetype i = 0; i < buttons.size(); ++i)
        if (buttons.at(i).result == onEscape)
            box.setEscapeButton(pushButtons.at(i));
    box.exec();
    // A box closed without any listed button gives index -1, which is answered like Esc.
    const qsizetype pressed = pushButtons.indexOf(qobject_cast<QPushButton *>(box.clickedButton()));
    return pressed >= 0 ? buttons.at(pressed).result : onEscape;
}

// The whole-program test hook (see the header).
const QString &testLogFile()
{
    // Read on the first call only, so later changes to the environment are not seen. Unset or
    // empty means no logging.
    static const QString file = qEnvironmentVariable("PLOMBINKI_TEST_MESSAGEBOX_LOG");
    return file;
}

} // namespace

int DefaultButtonResult(unsigned flags)
{
    const QList<ButtonDef> buttons = buttonsOf(flags);
    return buttons.at(defaultIndex(flags, buttons.size())).result;
}

QString messageBoxLogLine(const QString &text, const QString &caption, unsigned flags)
{
    // Backslashes are doubled first, so the backslashes added for newline and tab are not doubled
    // again. Tab separates the fields and newline ends the line, so "a<tab>b" is written as a,
    // backslash, t, b.
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\t', QStringLiteral("\\t"));
    // Flags are written in unpadded hex; MB_YESNO | MB_ICONQUESTION gives "0x24".
    return escaped + u'\t' + caption + u'\t' + QStringLiteral("0x") + QString::number(flags, 16) + u'\n';
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    // The replaced handler is returned so that a test can put it back.
    MessageBoxHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

int MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    // An installed handler takes precedence over the log file and over the real box.
    if (installedHandler())
        return installedHandler()(text, caption, flags);
    if (!testLogFile().isEmpty()) {
        QFile log(testLogFile());
        if (log.open(QIODevice::Append | QIODevice::Text))
            log.write(messageBoxLogLine(text, caption, flags).toUtf8());
        // Answers with the default button even when the log file could not be opened.
        return DefaultButtonResult(flags);
    }
    return showRealBox(text, caption, flags);
}
