/*
 * Brings the program's forms and data module up and down in a fixed order and runs the interactive
 * session between the two. CreateProgramInstances builds the main window first, then the data
 * module from the window's settings, connects and binds it, and then builds the dialogs.
 * DestroyProgramInstances unbinds the data module before destroying the forms. RunProgram wraps
 * both around a single-instance check and the message loop, with an optional hook that reports the
 * register grid's first paint and then closes the main window.
 */
#include "app/startup.h"

#include "app/databaseconnect.h"
#include "app/dialogs/aboutdialog.h"
#include "app/dialogs/editdetailsdlg.h"
#include "app/dialogs/optionsdlg.h"
#include "app/dialogs/printcontrolsdlg.h"
#include "app/dialogs/selectobjdlg.h"
#include "app/dialogs/selectprotdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/templates/labeldataset.h"
#include "platform/application.h"
#include "platform/errorreport.h"
#include "platform/helpviewer.h"
#include "platform/instancelock.h"
#include "platform/messagebox.h"
#include "report/designer/designerwindow.h"
#include "store/dataprot.h"
#include "widgets/dbgrid.h"
#include "widgets/errorsink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace {

// Closes the main window right after its register was first painted (test hook).
class QuitAfterPaint : public QObject
{
public:
    explicit QuitAfterPaint(QObject *parent) : QObject(parent) { m_clock.start(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first paint counts; m_done stops later repaints from queueing more reports and
        // closes.
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            // The zero timer runs the report and the close from the event loop once the paint
            // event has finished, not from inside it.
            QTimer::singleShot(0, this, [this] {
                std::fprintf(stderr, "plombinki: painted after %lld ms\n",
                    static_cast<long long>(m_startupMs + m_clock.elapsed()));
                std::fflush(stderr);
                if (AppForm)
                    AppForm->close();
            });
        }
        return QObject::eventFilter(watched, event);
    }

public:
    qint64 m_startupMs = 0;

private:
    QElapsedTimer m_clock;
    bool m_done = false;
};

} // namespace

void CreateProgramInstances()
{
    // "Edytuj szablon" opens the kit's designer, showing a sample label.
    registerTemplateDesigner(sampleLabelValues());
    forms::CreateForm(AppForm);
    // The data module is built from the main window's settings, so AppForm has to be created
    // first.
    forms::CreateForm(DataProt, *AppForm->ProgramSettings, TDataProt::Connect::Later);
    ConnectAtStartUp(*DataProt, AppForm->ProgramTitle);
    AppForm->BindDataModule(DataProt);
    // The dialogs follow here, in this order, as their windows are built:
    // SelectProt, SelectObj, OptionsDlg, AboutDialog, EditDetailsDlg, PrintControlsDlg.
    forms::CreateForm(SelectProt, AppForm);
    forms::CreateForm(SelectObj, AppForm);
    forms::CreateForm(OptionsDlg, AppForm);
    forms::CreateForm(AboutDialog, AppForm);
    forms::CreateForm(EditDetailsDlg, AppForm);
    forms::CreateForm(PrintControlsDlg, AppForm);
}

void DestroyProgramInstances()
{
    // Checked because destruction also runs after a start-up that threw, possibly before the main
    // window was created.
    if (AppForm)
        AppForm->BindDataModule(nullptr);
    forms::DestroyForms();
}

int RunProgram(TApplication &app)
{
    QElapsedTimer startup;
    startup.start();
    try {
        app.SetTitle(QStringLiteral("Plombinki Elektryczne"));
        widgets::setErrorHandler([&app](const std::exception_ptr &error) { ShowErrorReport(error, app.Title()); });

        CreateProgramInstances();

        // Held for the life of the process; the kernel lets it go when the process ends.
        static TInstanceLock instanceLock(QStringLiteral("PlombinkiMutex"));
        // When another instance holds the lock, only a notice is shown and the main window never
        // opens. The instances are still destroyed and 0 is returned.
        if (instanceLock.Acquire() == TInstanceLock::Result::AlreadyHeld) {
            MessageBox(QStringLiteral("\n\nProgram Plombinki Elektrycznej już jest uruchomiony!\n\n"),
                AppForm->ProgramTitle, MB_OK | MB_ICONINFORMATION);
        } else {
            SetApplicationHelpFile(
                QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plombinki.chm")));
            // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so
            // only exactly 1 installs the hook. The hook is parented to the main window.
            if (qEnvironmentVariableIntValue("PLOMBINKI_TEST_QUIT_AFTER_SHOW") == 1) {
                auto *hook = new QuitAfterPaint(AppForm);
                hook->m_startupMs = startup.elapsed();
                AppForm->ControlGrid->viewport()->installEventFilter(hook);
            }
            AppForm->showMaximized();
            app.exec();
        }
    } catch (...) {
        ShowErrorReport(std::current_exception(), app.Title());
    }
    DestroyProgramInstances();
    return 0;
}
