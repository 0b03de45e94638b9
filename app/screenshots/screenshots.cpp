// plombinki-screenshots <folder>: under an X server (scripts/screenshot runs it in
// Xvfb), opens the program's windows on the configured database as a user would and
// saves the screen with each dialog open: editor.png (the label editor on the
// register's first label, with its preview), protocols.png (the protocol picker) and
// printlist.png (the print list of the current label; closed, nothing is printed).
// Message boxes are answered with their default button and written to standard error.
#include "app/dialogs/editdetailsdlg.h"
#include "app/dialogs/printcontrolsdlg.h"
#include "app/dialogs/selectprotdlg.h"
#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/screenshots/shotprogram.h"

#include <QDir>
#include <QTimer>

#include <cstdio>

namespace {

// Saves the screen once the dialog has been shown and painted, then closes it.
class ShootWhenShown : public QObject
{
public:
    ShootWhenShown(QDialog *dialog, QString file) : m_dialog(dialog), m_file(std::move(file))
    {
        dialog->installEventFilter(this);
    }
    bool saved = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            QTimer::singleShot(1200, this, [this] {
                saved = ShotProgram::saveScreen(m_file);
                m_dialog->reject();
            });
        return false;
    }

private:
    QDialog *m_dialog;
    QString m_file;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: plombinki-screenshots <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    ShotProgram program(argv[0]);
    return program.run([&] {
        int exitCode = 0;
        AppForm->showMaximized();
        QTimer::singleShot(1500, AppForm, [&] {
            ShootWhenShown editor(EditDetailsDlg, QDir(folder).filePath(QStringLiteral("editor.png")));
            AppForm->EditDetailsActionExecute();
            ShootWhenShown picker(SelectProt, QDir(folder).filePath(QStringLiteral("protocols.png")));
            AppForm->AddFromProtActionExecute();
            ShootWhenShown printList(PrintControlsDlg, QDir(folder).filePath(QStringLiteral("printlist.png")));
            AppForm->PrintPreviewActionExecute();
            exitCode = editor.saved && picker.saved && printList.saved ? 0 : 1;
            program.app().quit();
        });
        program.app().exec();
        return exitCode;
    });
}
