#include "widgets/fileedits.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

TFileOpenEdit::OpenFileDialog &openFileDialog()
{
    static TFileOpenEdit::OpenFileDialog dialog
        = [](QWidget *parent, const QString &title, const QString &dir, const QString &filter) {
              return QFileDialog::getOpenFileName(parent, title, dir, filter);
          };
    return dialog;
}

TBrowseEdit::FolderDialog &folderDialog()
{
    static TBrowseEdit::FolderDialog dialog
        = [](QWidget *parent, const QString &dir) { return QFileDialog::getExistingDirectory(parent, QString(), dir); };
    return dialog;
}

QToolButton *browseButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(QStringLiteral("..."));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void layOut(QWidget *owner, QLineEdit *edit, QToolButton *button)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    owner->setFocusProxy(edit);
}

} // namespace

TFileOpenEdit::TFileOpenEdit(QWidget *parent) : QWidget(parent), Edit(new QLineEdit(this)), Button(browseButton(this))
{
    layOut(this, Edit, Button);
    connect(Button, &QToolButton::clicked, this, [this] { Browse(); });
    connect(Edit, &QLineEdit::textChanged, this, &TFileOpenEdit::textChanged);
}

QString TFileOpenEdit::Text() const { return Edit->text(); }

void TFileOpenEdit::SetText(const QString &text)
{
    Edit->setText(text);
    Edit->setCursorPosition(0);
}

QString TFileOpenEdit::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')');
    return filters.join(QStringLiteral(";;"));
}

void TFileOpenEdit::Browse()
{
    const QString chosen = openFileDialog()(this, Title, InitialDir, qtFilter(Filter));
    if (!chosen.isEmpty())
        SetText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
}

TFileOpenEdit::OpenFileDialog TFileOpenEdit::SetOpenFileDialog(OpenFileDialog dialog)
{
    OpenFileDialog previous = std::move(openFileDialog());
    openFileDialog() = std::move(dialog);
    return previous;
}

TBrowseEdit::TBrowseEdit(QWidget *parent) : QWidget(parent), Edit(new QLineEdit(this)), Button(browseButton(this))
{
    layOut(this, Edit, Button);
    connect(Button, &QToolButton::clicked, this, [this] { Browse(); });
    connect(Edit, &QLineEdit::textChanged, this, &TBrowseEdit::changed);
}

QString TBrowseEdit::Path() const { return Edit->text(); }

void TBrowseEdit::SetPath(const QString &path)
{
    Edit->setText(path);
    // Shown from its beginning, as a file edit shows its path.
    Edit->setCursorPosition(0);
}

void TBrowseEdit::Browse()
{
    const QString chosen = folderDialog()(this, Path());
    if (!chosen.isEmpty())
        SetPath(QDir::toNativeSeparators(chosen));
}

TBrowseEdit::FolderDialog TBrowseEdit::SetFolderDialog(FolderDialog dialog)
{
    FolderDialog previous = std::move(folderDialog());
    folderDialog() = std::move(dialog);
    return previous;
}
