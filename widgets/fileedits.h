#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

// A text edit with a button that opens the system's open-file dialog; the chosen
// file's full path becomes the text. The dialog shows only existing folders and files.
class TFileOpenEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TFileOpenEdit(QWidget *parent = nullptr);

    QLineEdit *Edit;
    QToolButton *Button;

    QString Text() const;
    void SetText(const QString &text);

    // Dialog title, filter in the form "description|*.ext" and starting folder
    // (empty: the dialog's own choice).
    QString Title;
    QString Filter;
    QString InitialDir;

    // Opens the dialog as the button does; a chosen file replaces the text.
    void Browse();

    // The open-file dialog: (parent, title, starting folder, Qt filter) -> chosen file
    // or empty text. Tests put their own in place.
    using OpenFileDialog = std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;
    static OpenFileDialog SetOpenFileDialog(OpenFileDialog dialog);

    // "description|*.a;*.b" -> "description (*.a *.b)".
    static QString qtFilter(const QString &filter);

signals:
    void textChanged(const QString &text);
};

// An editable folder path with a button that opens a folder dialog starting at the
// folder in the edit. Every change of the text, typed or chosen, is signalled.
class TBrowseEdit : public QWidget
{
    Q_OBJECT
public:
    explicit TBrowseEdit(QWidget *parent = nullptr);

    QLineEdit *Edit;
    QToolButton *Button;

    QString Path() const;
    void SetPath(const QString &path);

    void Browse();

    // The folder dialog: (parent, starting folder) -> chosen folder or empty text.
    using FolderDialog = std::function<QString(QWidget *, const QString &)>;
    static FolderDialog SetFolderDialog(FolderDialog dialog);

signals:
    void changed(const QString &path);
};
