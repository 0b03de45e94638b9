/*
 * Tests for MessageBox, both the real Qt dialog and the replaceable handler in front of it.
 * showAndPress queues a zero-interval timer before the blocking call. The timer fires inside the
 * dialog's modal loop, notes the caption, text, icon, buttons and default, then presses a key. The
 * case table then checks both what was shown and which ID result the key produced. The seam tests
 * cover handler swapping, DefaultButtonResult and the log-line format.
 */
#include "platform/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct SeenBox
{
    QString caption;
    QString text;
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Presses a key in the box shown by MessageBox once it is up, noting what it showed.
int showAndPress(unsigned flags, int key, SeenBox &seen)
{
    // seen is captured by reference and stays valid because MessageBox below blocks while the box
    // is up. ASSERT_NE here leaves only the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons.append(b->text());
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
        QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
    return MessageBox(QStringLiteral("Pytanie"), QStringLiteral("Plombinki Elektryczne"), flags);
}

} // namespace

struct RealBoxCase
{
    unsigned flags;
    int key;
    int expected;
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon;
};

class RealMessageBox : public ::testing::TestWithParam<RealBoxCase>
{
};

TEST_P(RealMessageBox, ShowsPolishButtonsAndHonoursDefaultAndEscape)
{
    const RealBoxCase &c = GetParam();
    SeenBox seen;
    EXPECT_EQ(showAndPress(c.flags, c.key, seen), c.expected);
    EXPECT_EQ(seen.caption, QStringLiteral("Plombinki Elektryczne"));
    EXPECT_EQ(seen.text, QStringLiteral("Pytanie"));
    // Both lists are sorted so only the set of labels counts, not the order the style lays them
    // out in.
    QStringList sorted = seen.buttons;
    sorted.sort();
    QStringList expectedButtons = c.buttons;
    expectedButtons.sort();
    EXPECT_EQ(sorted, expectedButtons);
    EXPECT_EQ(seen.defaultButton, c.defaultButton);
    EXPECT_EQ(seen.icon, c.icon);
}

// Escape answers IDNO on Yes/No and IDOK on an OK-only box. MB_DEFBUTTON2 and MB_DEFBUTTON3 move
// the default, and with it Enter's answer, to the second or third button.
INSTANTIATE_TEST_SUITE_P(Flags, RealMessageBox,
    ::testing::Values(
        // The delete question: Yes/No, question icon, No as default: Enter answers No.
        RealBoxCase {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Qt::Key_Return, IDNO,
            {QStringLiteral("Tak"), QStringLiteral("Nie")}, QStringLiteral("Nie"), QMessageBox::Question},
        RealBoxCase {MB_YESNO | MB_ICONQUESTION, Qt::Key_Return, IDYES, {QStringLiteral("Tak"), QStringLiteral("Nie")},
            QStringLiteral("Tak"), QMessageBox::Question},
        RealBoxCase {MB_YESNO | MB_ICONQUESTION, Qt::Key_Escape, IDNO, {QStringLiteral("Tak"), QStringLiteral("Nie")},
            QStringLiteral("Tak"), QMessageBox::Question},
        RealBoxCase {MB_OK | MB_ICONERROR, Qt::Key_Return, IDOK, {QStringLiteral("OK")}, QStringLiteral("OK"),
            QMessageBox::Critical},
        RealBoxCase {MB_OK | MB_ICONINFORMATION, Qt::Key_Escape, IDOK, {QStringLiteral("OK")}, QStringLiteral("OK"),
            QMessageBox::Information},
        RealBoxCase {MB_YESNOCANCEL | MB_DEFBUTTON3, Qt::Key_Return, IDCANCEL,
            {QStringLiteral("Tak"), QStringLiteral("Nie"), QStringLiteral("Anuluj")}, QStringLiteral("Anuluj"),
            QMessageBox::NoIcon},
        RealBoxCase {MB_OKCANCEL, Qt::Key_Escape, IDCANCEL, {QStringLiteral("OK"), QStringLiteral("Anuluj")},
            QStringLiteral("OK"), QMessageBox::NoIcon}));

TEST(MessageBoxSeam, HandlerReceivesTheCallAndAnswersIt)
{
    QString text, caption;
    unsigned flags = 0;
    MessageBoxHandler previous = SetMessageBoxHandler([&](const QString &t, const QString &c, unsigned f) {
        text = t;
        caption = c;
        flags = f;
        return IDYES;
    });
    // The flags reach the handler unchanged, and its answer becomes MessageBox's result with no
    // dialog shown.
    EXPECT_EQ(MessageBox(QStringLiteral("Czy na pewno?"), QStringLiteral("Tytuł"), 0x124), IDYES);
    EXPECT_EQ(text, QStringLiteral("Czy na pewno?"));
    EXPECT_EQ(caption, QStringLiteral("Tytuł"));
    EXPECT_EQ(flags, 0x124u);
    // Putting the previous (real) box back returns the test's handler.
    EXPECT_TRUE(static_cast<bool>(SetMessageBoxHandler(std::move(previous))));
}

TEST(MessageBoxSeam, DefaultButtonResultFollowsTheFlags)
{
    // The results match what Enter gave for the same flags in the real-box cases.
    EXPECT_EQ(DefaultButtonResult(MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(DefaultButtonResult(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(DefaultButtonResult(MB_YESNO), IDYES);
    EXPECT_EQ(DefaultButtonResult(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    // A default button beyond the box's buttons falls back to the first.
    EXPECT_EQ(DefaultButtonResult(MB_OK | MB_DEFBUTTON3), IDOK);
}

TEST(MessageBoxSeam, LogLineKeepsLineBreaksOnOneLine)
{
    // Each line break becomes the two characters backslash and n, tabs separate the fields, the
    // flags are written in hex with 0x, and one newline ends the line.
    EXPECT_EQ(messageBoxLogLine(QStringLiteral("\n\nJuż jest\n\n"), QStringLiteral("Plombinki Elektryczne"), 0x40),
        QStringLiteral("\\n\\nJuż jest\\n\\n\tPlombinki Elektryczne\t0x40\n"));
}
