// plombinki-options-shot <folder>: under an X server (scripts/screenshot runs it in
// Xvfb), opens the options dialog on both of its pages as a new user finds them (the
// demo templates folder with its one template, chosen as the default with "Ustaw
// szablon domyślny"), the about box, and the help on the main window's topic, as a user
// would, and saves the screen each time: options-files.png, options-templates.png,
// about.png and help.png. Nothing is stored: the options end with "Anuluj". Message
// boxes are answered with their default button.
#include "app/dialogs/aboutdialog.h"
#include "app/dialogs/optionsdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/screenshots/shotprogram.h"
#include "platform/helpviewer.h"
#include "widgets/shelllist.h"

#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: plombinki-options-shot <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    ShotProgram program(argv[0]);
    SetApplicationHelpFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plombinki.chm")));

    return program.run([&] {
        int exitCode = 1;
        AppForm->showMaximized();
        QTimer::singleShot(1500, AppForm, [&] {
            bool saved = true;
            QTimer::singleShot(1200, OptionsDlg, [&] {
                saved &= ShotProgram::saveScreen(folder.filePath(QStringLiteral("options-files.png")));
                OptionsDlg->PageControl->setCurrentWidget(OptionsDlg->TemplatesTabSheet);
                (void)QTest::qWaitFor([] { return !OptionsDlg->LMDShellList->Paths().isEmpty(); }, 5000);
                OptionsDlg->LMDShellList->SelectPath(OptionsDlg->LMDShellList->Paths().value(0));
                OptionsDlg->btnSetTemplate->click();
                QTest::qWait(800);
                saved &= ShotProgram::saveScreen(folder.filePath(QStringLiteral("options-templates.png")));
                OptionsDlg->reject();
            });
            AppForm->SettingsAction->trigger();

            QTimer::singleShot(1200, AboutDialog, [&] {
                saved &= ShotProgram::saveScreen(folder.filePath(QStringLiteral("about.png")));
                AboutDialog->reject();
            });
            AppForm->AboutAction->trigger();

            // The help viewer is a program of its own; it stays open until the X server ends.
            AppForm->HelpAction->trigger();
            QTest::qWait(5000);
            saved &= ShotProgram::saveScreen(folder.filePath(QStringLiteral("help.png")));
            exitCode = saved ? 0 : 1;
            program.app().quit();
        });
        program.app().exec();
        return exitCode;
    });
}
