// plombinki-designer-shot <file.png>: under an X server with a window manager
// (scripts/screenshot runs it in Xvfb with openbox), opens the template designer as a
// user does: the options dialog, its templates page, the built-in label template of
// the demo templates folder (written there when missing), "Edytuj szablon". Selects
// the label's number and saves the screen to the file. Nothing is saved: the
// designer and the options are closed without changes.
#include "app/dialogs/optionsdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/screenshots/shotprogram.h"
#include "app/templates/labeltemplates.h"
#include "core/codepage.h"
#include "report/designer/designdocument.h"
#include "report/designer/designerwindow.h"
#include "report/templatefile.h"
#include "store/settings.h"
#include "widgets/shelllist.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: plombinki-designer-shot <file.png>\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    ShotProgram program(argv[0]);
    return program.run([&] {
        int exitCode = 1;
        // The built-in label template, as the demo templates folder holds it.
        const QString folder = fromAnsi(AppForm->ProgramSettings->TemplatesDir);
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(QStringLiteral("Plombinka A4 - cztery kolumny.tpl"));
        if (!QFileInfo::exists(file))
            templatefile::save(builtInLabelTemplate(), file);
        AppForm->showMaximized();

        QTimer::singleShot(1000, AppForm, [&] {
            QTimer::singleShot(800, OptionsDlg, [&] {
                OptionsDlg->PageControl->setCurrentWidget(OptionsDlg->TemplatesTabSheet);
                (void)QTest::qWaitFor([&] { return OptionsDlg->LMDShellList->Paths().contains(file); }, 5000);
                OptionsDlg->LMDShellList->SelectPath(file);
                QTimer::singleShot(1500, [&] {
                    auto *designer = qobject_cast<DesignerWindow *>(QApplication::activeModalWidget());
                    if (designer) {
                        designer->document().setSelection({QStringLiteral("plombinkiNumer")});
                        QTest::qWait(500);
                        exitCode = ShotProgram::saveScreen(output) ? 0 : 1;
                        designer->close();
                    }
                });
                QTest::mouseClick(OptionsDlg->btnEdit, Qt::LeftButton); // returns when the designer closes
                OptionsDlg->reject();
            });
            AppForm->SettingsAction->trigger();
            program.app().quit();
        });
        program.app().exec();
        return exitCode;
    });
}
