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

} // namespace

TPathEdit::TPathEdit(QWidget *parent) : QWidget(parent), Edit(new QLineEdit(this)), Button(new QToolButton(this))
{
    Button->setText(QStringLiteral("..."));
    Button->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(Edit, 1);
    layout->addWidget(Button);
    setFocusProxy(Edit);
    connect(Button, &QToolButton::clicked, this, [this] { Browse(); });
}

void TPathEdit::showText(const QString &text)
{
    Edit->setText(text);
    Edit->setCursorPosition(0);
}

TFileOpenEdit::TFileOpenEdit(QWidget *parent) : TPathEdit(parent)
{
    connect(Edit, &QLineEdit::textChanged, this, &TFileOpenEdit::textChanged);
}

QString TFileOpenEdit::Text() const { return Edit->text(); }

void TFileOpenEdit::SetText(const QString &text) { showText(text); }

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

TBrowseEdit::TBrowseEdit(QWidget *parent) : TPathEdit(parent)
{
    connect(Edit, &QLineEdit::textChanged, this, &TBrowseEdit::changed);
}

QString TBrowseEdit::Path() const { return Edit->text(); }

void TBrowseEdit::SetPath(const QString &path) { showText(path); }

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
