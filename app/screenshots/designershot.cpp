// plombinki-designer-shot: for the screenshot script. Puts the built-in label template
// into the demo templates folder (when it is not there yet), opens the template
// designer on it as "Edytuj szablon" does (the program's designer settings, caption and
// hidden menus), selects the label's number, and saves a picture of the screen to
// the file given. Run under a virtual X server with a window manager.
#include "app/templates/labeldataset.h"
#include "app/templates/labeltemplates.h"
#include "platform/application.h"
#include "report/designer/designdocument.h"
#include "report/designer/designerwindow.h"
#include "report/report.h"
#include "report/reportdataset.h"
#include "report/templatefile.h"
#include "store/settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "użycie: plombinki-designer-shot PLIK.png\n");
        return 2;
    }
    int qtArgc = 1;
    TApplication app(qtArgc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    try {
        TSettings settings;
        settings.LoadFromRegistry();
        const QString folder = fromAnsi(settings.TemplatesDir);
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/Plombinka standardowa.tpl");
        if (!QFileInfo::exists(file))
            templatefile::save(builtInLabelTemplate(), file);

        ReportDesigner designer;
        designer.Restrictions = ReportDesigner::drDontDeletePage | ReportDesigner::drDontCreatePage
            | ReportDesigner::drDontChangePageOptions | ReportDesigner::drDontCreateReport
            | ReportDesigner::drDontLoadReport | ReportDesigner::drDontPreviewReport
            | ReportDesigner::drDontEditVariables | ReportDesigner::drDontChangeReportOptions
            | ReportDesigner::drDontEditReportData | ReportDesigner::drDontShowRecentFiles
            | ReportDesigner::drDontEditReportScript | ReportDesigner::drDontEditInternalDatasets;
        designer.TemplatesExt = QStringLiteral("tpl");
        designer.TemplateDir = designer.OpenDir = designer.SaveDir = folder;
        designer.OnShow = [](QWidget *window) {
            window->setWindowTitle(QStringLiteral("Edycja szablonu"));
            if (auto *bar = window->findChild<QMenuBar *>())
                for (QAction *item : bar->actions())
                    item->setVisible(false);
        };
        registerTemplateDesigner(sampleLabelValues());

        ReportDataSet dataSet;
        setUpLabelDataSet(dataSet);
        Report report;
        report.SetDataSet(&dataSet);
        report.LoadFromFile(file, true);

        QTimer::singleShot(1500, &app, [] {
            if (auto *window = qobject_cast<DesignerWindow *>(QApplication::activeModalWidget()))
                window->document().setSelection({QStringLiteral("plombinkiNumer")});
        });
        QTimer::singleShot(2500, &app, [output] {
            const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
            if (!screen.save(output))
                std::fprintf(stderr, "plombinki-designer-shot: nie zapisano %s\n", qPrintable(output));
            if (QWidget *window = QApplication::activeModalWidget())
                window->close();
        });
        report.DesignReport(true, false);
        return QFileInfo::exists(output) ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "plombinki-designer-shot: %s\n", e.what());
        return 1;
    }
}
