// plombinki-options-shot <folder>: under an X server (scripts/screenshot runs it in
// Xvfb), opens the options dialog on both of its pages (with a few templates in the
// demo templates folder, made when missing), the about box, and the help on the main
// window's topic, as a user would, and saves the screen each time: options-files.png,
// options-templates.png, about.png and help.png. Nothing is stored: the options end
// with "Anuluj". Message boxes are answered with their default button.
#include "app/dialogs/aboutdialog.h"
#include "app/dialogs/optionsdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/screenshots/shotprogram.h"
#include "app/templates/labeltemplates.h"
#include "core/codepage.h"
#include "platform/helpviewer.h"
#include "report/report.h"
#include "store/settings.h"
#include "widgets/shelllist.h"

#include <QDir>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void makeTemplates(const QString &folder)
{
    QDir().mkpath(folder);
    const struct
    {
        const char *name;
        ReportTemplate content;
    } samples[] = {
        {"Plombinka A4 - cztery kolumny.tpl", builtInLabelTemplate()},
        {"Plombinka A4 - trzy kolumny.tpl", scratchReportTemplate()},
        {"Plombinka z oględzin.tpl", builtInLabelTemplate()},
    };
    for (const auto &sample : samples) {
        const QString file = QDir(folder).filePath(QString::fromUtf8(sample.name));
        if (QFileInfo::exists(file))
            continue;
        Report report;
        report.SetTemplate(sample.content);
        report.SaveToFile(file);
    }
}

} // namespace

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
        TSettings &settings = *AppForm->ProgramSettings;
        const QString templates = fromAnsi(settings.TemplatesDir);
        makeTemplates(templates);
        if (settings.TemplateDefault.isEmpty())
            settings.TemplateDefault
                = toAnsi(QDir(templates).filePath(QStringLiteral("Plombinka A4 - cztery kolumny.tpl")));
        AppForm->showMaximized();
        QTimer::singleShot(1500, AppForm, [&] {
            bool saved = true;
            QTimer::singleShot(1200, OptionsDlg, [&] {
                saved &= ShotProgram::saveScreen(folder.filePath(QStringLiteral("options-files.png")));
                OptionsDlg->PageControl->setCurrentWidget(OptionsDlg->TemplatesTabSheet);
                (void)QTest::qWaitFor([] { return OptionsDlg->LMDShellList->Paths().size() >= 3; }, 5000);
                OptionsDlg->LMDShellList->SelectPath(OptionsDlg->LMDShellList->Paths().value(1));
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
