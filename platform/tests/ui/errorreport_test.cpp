/*
 * Tests for turning exceptions into error boxes: the full-stop rule for the text, which message of
 * a nested chain is shown, silence on EAbort, and a handler's exception during event delivery
 * being reported while the loop carries on. Each test first creates a BoxRecorder, so no real
 * window appears.
 */
#include "platform/application.h"
#include "platform/errorreport.h"
#include "platform/messagebox.h"

#include "core/exception.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One recorded call to the message-box handler: text, caption and the flag bits as passed.
struct Shown
{
    QString text;
    QString caption;
    unsigned flags;
};

// Records the boxes shown while it lives.
class BoxRecorder
{
public:
    BoxRecorder()
    {
        // The previous handler is kept so the destructor can put it back. Answering IDOK stands
        // for pressing OK in every recorded box.
        m_previous = SetMessageBoxHandler([this](const QString &t, const QString &c, unsigned f) {
            boxes.push_back({t, c, f});
            return IDOK;
        });
    }
    ~BoxRecorder() { SetMessageBoxHandler(std::move(m_previous)); }
    std::vector<Shown> boxes;

private:
    MessageBoxHandler m_previous;
};

} // namespace

TEST(ErrorReportText, FullStopRule)
{
    struct Case
    {
        QString message;
        QString shown;
    };
    // Read together, the cases show a full stop appended only when the last character's code is
    // above that of '.' (46). So "Czy?" becomes "Czy?.", while text ending in '!', ')', '.' or a
    // line break stays as it is, and empty text stays empty.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("Brak pliku"), QStringLiteral("Brak pliku.")},
        {QStringLiteral("Brak pliku."), QStringLiteral("Brak pliku.")},
        {QStringLiteral("Uwaga!"), QStringLiteral("Uwaga!")}, // '!' sorts before '.'
        {QStringLiteral("kod 5"), QStringLiteral("kod 5.")}, // digits sort after '.'
        {QStringLiteral("nawias)"), QStringLiteral("nawias)")}, // ')' is 41
        {QStringLiteral("ścieżka /"), QStringLiteral("ścieżka /.")}, // '/' is 47
        {QStringLiteral("Czy?"), QStringLiteral("Czy?.")},
        {QStringLiteral("błąd bazy: zażółć"), QStringLiteral("błąd bazy: zażółć.")},
        {QStringLiteral("dwie linie\n"), QStringLiteral("dwie linie\n")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorReportText(c.message), c.shown) << c.message.toStdString();
}

TEST(ErrorReport, ShowsTheInnermostMessageWithErrorIcon)
{
    BoxRecorder recorder;
    try {
        try {
            // The inner message, not the outer "Nie można połączyć", is the one expected in the
            // box.
            throw Exception(QStringLiteral("Nieprawidłowe hasło bazy danych"));
        } catch (...) {
            std::throw_with_nested(Exception(QStringLiteral("Nie można połączyć")));
        }
    } catch (...) {
        ShowErrorReport(std::current_exception(), QStringLiteral("Plombinki Elektryczne"));
    }
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, QStringLiteral("Nieprawidłowe hasło bazy danych."));
    EXPECT_EQ(recorder.boxes[0].caption, QStringLiteral("Plombinki Elektryczne"));
    EXPECT_EQ(recorder.boxes[0].flags, MB_OK | MB_ICONERROR);
}

TEST(ErrorReport, AbortIsSilentAndForeignExceptionsShowAnEmptyText)
{
    BoxRecorder recorder;
    ShowErrorReport(std::make_exception_ptr(EAbort()), QStringLiteral("T"));
    EXPECT_TRUE(recorder.boxes.empty());
    // A std::runtime_error still produces an error box, but its what() text is not used: the box
    // text is empty.
    ShowErrorReport(std::make_exception_ptr(std::runtime_error("boom")), QStringLiteral("T"));
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, QString());
    EXPECT_EQ(recorder.boxes[0].flags, MB_OK | MB_ICONERROR);
}

namespace {

// An object whose event handler fails.
class FailingReceiver : public QObject
{
public:
    int handled = 0;
    bool abort = false;
    // Only QEvent::User events fail; every other event goes to QObject, so ordinary dispatch keeps
    // working. handled counts attempts before the throw.
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++handled;
        if (abort)
            throw EAbort();
        throw Exception(QStringLiteral("Błąd w obsłudze zdarzenia"));
    }
};

} // namespace

TEST(ApplicationNotify, ReportsHandlerErrorsAndTheLoopGoesOn)
{
    BoxRecorder recorder;
    FailingReceiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    receiver.abort = false;
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.handled, 1);
    // The exception escaping event() did not escape processEvents: it became one box, captioned
    // "Plombinki Elektryczne" though no caption was passed here.
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, QStringLiteral("Błąd w obsłudze zdarzenia."));
    EXPECT_EQ(recorder.boxes[0].caption, QStringLiteral("Plombinki Elektryczne"));

    // An abort in a handler inside a running event loop: silent, and the loop ends normally.
    receiver.abort = true;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    bool loopEnded = false;
    // Two nested zero-interval timers queue the exit behind the already posted event, so the
    // aborting event is delivered first. exec returning 0 with loopEnded set shows the abort did
    // not break the loop, and the count staying at 1 shows it was silent.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            loopEnded = true;
            QCoreApplication::exit(0);
        });
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(loopEnded);
    EXPECT_EQ(receiver.handled, 2);
    EXPECT_EQ(recorder.boxes.size(), 1u);
}
