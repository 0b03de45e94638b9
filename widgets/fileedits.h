#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

// A path edit with a browse button beside it; the subclass says what browsing picks.
class TPathEdit : public QWidget
{
    Q_OBJECT
public:
    QLineEdit *Edit;
    QToolButton *Button;

    virtual void Browse() = 0;

protected:
    explicit TPathEdit(QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // A long path is shown from its end, where a file's name is, or from its beginning,
    // where the folders that tell a folder apart are.
    void showText(const QString &text, bool fromEnd);
};

// A text edit with a button that opens the system's open-file dialog; the chosen
// file's full path becomes the text, shown so that the file's name is in view. The
// dialog shows only existing folders and files.
class TFileOpenEdit : public TPathEdit
{
    Q_OBJECT
public:
    explicit TFileOpenEdit(QWidget *parent = nullptr);

    QString Text() const;
    void SetText(const QString &text);

    // Dialog title, filter in the form "description|*.ext" and starting folder
    // (empty: the dialog's own choice).
    QString Title;
    QString Filter;
    QString InitialDir;

    // Opens the dialog as the button does; a chosen file replaces the text.
    void Browse() override;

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
class TBrowseEdit : public TPathEdit
{
    Q_OBJECT
public:
    explicit TBrowseEdit(QWidget *parent = nullptr);

    QString Path() const;
    void SetPath(const QString &path);

    void Browse() override;

    // The folder dialog: (parent, starting folder) -> chosen folder or empty text.
    using FolderDialog = std::function<QString(QWidget *, const QString &)>;
    static FolderDialog SetFolderDialog(FolderDialog dialog);

signals:
    void changed(const QString &path);
};
