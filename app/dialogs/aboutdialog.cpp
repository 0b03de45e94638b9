#include "app/dialogs/aboutdialog.h"

#include "app/forms.h"
#include "app/mainwindow.h"
#include "app/programicon.h"
#include "platform/application.h"
#include "platform/helpviewer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const int kHelpContextAbout = 1020;

QString programTitle()
{
    const TApplication *app = TApplication::Instance();
    // Falls back to the product name when there is no application object or its title is empty.
    return app && !app->Title().isEmpty() ? app->Title() : QStringLiteral("Plombinki Elektryczne");
}

} // namespace

// The range is left open here; FormShow appends the year taken from Today().
QString TAboutDialog::CopyrightNotice() { return QStringLiteral("Copyright © Varnokelite, 2012-"); }

TAboutDialog::TAboutDialog(QWidget *parent) : QDialog(parent), m_helpContext(kHelpContextAbout)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("O programie"));
    setModal(true);
    // Fixed dialog border: a close box, no minimise or maximise, not resizable.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The panel takes the top 178 pixels and the button row the last 50 (184 to 234), leaving a
    // 6-pixel gap between them.
    setFixedSize(435, 234);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(0, 0, 435, 178);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 41, 33);
    ProgramIcon->setPixmap(programIcon());
    ProgramIcon->setScaledContents(true);

    ProductName = new QLabel(QStringLiteral("Plombinki Elektryczne"), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    ProductName->move(64, 8);
    ProductName->adjustSize();

    Version = new QLabel(QStringLiteral("Wersja: 1.00"), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->move(64, 30);
    Version->adjustSize();

    Copyright = new QLabel(Panel1);
    Copyright->setObjectName(QStringLiteral("Copyright"));
    Copyright->setGeometry(8, 56, 391, 18);

    Comments = new QLabel(QStringLiteral("Program do prowadzenia rejestru i drukowania plombinek po pomiarach "
                                         "elektrycznych. Więcej w serwisie Woltarium."),
        Panel1);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setGeometry(8, 84, 377, 40);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    LMDDlgButtonPanel1 = new QFrame(this);
    LMDDlgButtonPanel1->setObjectName(QStringLiteral("LMDDlgButtonPanel1"));
    LMDDlgButtonPanel1->setGeometry(0, 184, 435, 50);

    btnOK = new QPushButton(QStringLiteral("OK"), LMDDlgButtonPanel1);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout(LMDDlgButtonPanel1);
    buttons->setContentsMargins(8, 8, 8, 10);
    buttons->addStretch(1);
    buttons->addWidget(btnOK, 0, Qt::AlignBottom);

    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
}

TAboutDialog::~TAboutDialog() = default;

int TAboutDialog::ShowModal()
{
    // The dialog object is reused, so the result of its last showing is cleared first.
    setResult(0);
    // Centred on the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}

void TAboutDialog::reject()
{
    // btnOK is also the cancel button: Esc and the close box end the box as OK does.
    done(mrOk);
}

void TAboutDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows caused by the program refill the texts; spontaneous shows from the window system
    // leave them as they are.
    if (!event->spontaneous())
        FormShow();
}

void TAboutDialog::keyPressEvent(QKeyEvent *event)
{
    // Only a bare F1 opens help; Shift+F1 and other combinations go on to QDialog's normal key
    // handling.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelpContext(m_helpContext, programTitle());
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutDialog::FormShow()
{
    // Without the main window the label reads just "Wersja: ". adjustSize lets the label grow to
    // the new text, since it has no fixed width.
    Version->setText(QStringLiteral("Wersja: ") + (AppForm ? AppForm->ProgramVersion : QString()));
    Version->adjustSize();
    Copyright->setText(CopyrightNotice() + QString::number(Today().year()));
}
