/*
 * Provides line edits with a browse button for picking a file or a folder. TPathEdit holds the
 * edit and button and opens Browse on a click, Alt+Down or F4. Each subclass supplies its own
 * Browse, which calls a replaceable process-wide dialog function and writes the choice back into
 * the edit. Tests can swap the dialogs through the setters, which return the previous function so
 * it can be restored.
 */
#include "widgets/fileedits.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

TFileOpenEdit::OpenFileDialog &openFileDialog()
{
    // The default shows the standard Qt open-file dialog; SetOpenFileDialog replaces it for all
    // instances.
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
    // Reached with Tab and pressed with Space, so that a path can be chosen without a
    // mouse; Alt+Down or F4 in the edit opens the same dialog.
    Button->setFocusPolicy(Qt::StrongFocus);
    Button->setToolTip(QStringLiteral("Wybierz... (Alt+Strzałka w dół)"));
    Edit->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(Edit, 1);
    layout->addWidget(Button);
    setFocusProxy(Edit);
    connect(Button, &QToolButton::clicked, this, [this] { Browse(); });
}

bool TPathEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must match exactly: Alt+Shift+Down or Ctrl+F4 reach the edit unchanged.
        const bool altDown = key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier;
        const bool f4 = key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier;
        if (altDown || f4) {
            Browse();
            // The consumed key never reaches the line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPathEdit::showText(const QString &text, bool fromEnd)
{
    Edit->setText(text);
    // Putting the cursor at the end scrolls a long file path so that its file name shows; folders
    // show from their start.
    Edit->setCursorPosition(fromEnd ? static_cast<int>(text.size()) : 0);
}

TFileOpenEdit::TFileOpenEdit(QWidget *parent) : TPathEdit(parent)
{
    connect(Edit, &QLineEdit::textChanged, this, &TFileOpenEdit::textChanged);
}

QString TFileOpenEdit::Text() const { return Edit->text(); }

void TFileOpenEdit::SetText(const QString &text) { showText(text, true); }

QString TFileOpenEdit::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Pairs of parts become Qt filters, e.g. "Text|*.txt;*.log|All|*.*" gives "Text (*.txt
    // *.log);;All (*.*)". A trailing unpaired part is ignored, and an empty Filter yields an empty
    // string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')');
    return filters.join(QStringLiteral(";;"));
}

void TFileOpenEdit::Browse()
{
    const QString chosen = openFileDialog()(this, Title, InitialDir, qtFilter(Filter));
    // A cancelled dialog returns an empty string and leaves the text as it was; a choice is stored
    // as an absolute path with native separators.
    if (!chosen.isEmpty())
        SetText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
}

TFileOpenEdit::OpenFileDialog TFileOpenEdit::SetOpenFileDialog(OpenFileDialog dialog)
{
    // The old function is moved out before the new one is stored, so the caller gets back the
    // exact function to restore.
    OpenFileDialog previous = std::move(openFileDialog());
    openFileDialog() = std::move(dialog);
    return previous;
}

TBrowseEdit::TBrowseEdit(QWidget *parent) : TPathEdit(parent)
{
    connect(Edit, &QLineEdit::textChanged, this, &TBrowseEdit::changed);
}

QString TBrowseEdit::Path() const { return Edit->text(); }

void TBrowseEdit::SetPath(const QString &path) { showText(path, false); }

void TBrowseEdit::Browse()
{
    // The dialog starts at the path currently typed in the edit.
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
