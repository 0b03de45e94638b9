#pragma once

#include <QListView>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAbstractFileIconProvider;
class QFileSystemModel;
class QMenu;
class TemplateFilesFilter;

// A folder of the file system with a file-name filter ("*.tpl"); the lists bound to it
// show that folder's matching files.
class TShellFolder : public QObject
{
    Q_OBJECT
public:
    explicit TShellFolder(QObject *parent = nullptr);

    QString Filter;
    const QString &Path() const { return m_path; }

    // Changes to the folder; a path that names no folder changes nothing. Returns
    // whether the folder changed.
    bool ChangeFolder(const QString &path);

signals:
    void folderChanged(const QString &path);

private:
    QString m_path;
};

// The files of a shell folder that match its filter, as large icons in ascending
// order of name; several can be selected, and the selection stays visible without the
// focus. Files can be renamed in place (F2, a click on a selected item, the context
// menu), dragged out and dropped in, deleted (Delete, the context menu: into the
// desktop's trash, or after a question where there is none), and opened (double click,
// the context menu) by whatever the owner binds to `opened`. Enter is left to the
// window (a dialog's default button). Only the folder's own matching files are ever
// listed, and no command of the list renames, moves or deletes a folder.
class TShellList : public QListView
{
    Q_OBJECT
public:
    explicit TShellList(QWidget *parent = nullptr);
    ~TShellList() override;

    using QListView::edit;

    void SetShellFolder(TShellFolder *folder);

    // Full paths of the selected files, in the list's order.
    QStringList SelectedPaths() const;
    // The first selected file's full path, or empty text.
    QString FirstSelectedPath() const;
    // Full paths of all listed files, in the list's order.
    QStringList Paths() const;
    // Selects (or deselects) the file of that full path; false when it is not listed.
    bool SelectPath(const QString &path, bool selected = true);

    QMenu *ContextMenu;
    QAction *OpenItem;
    QAction *RenameItem;
    QAction *DeleteItem;

    // The list's index of the listed file of that full path (invalid when not listed).
    QModelIndex IndexOf(const QString &path) const;

    // Moves the selected files into the desktop's trash; those that cannot go there are
    // deleted for good once Confirm (with their full paths) agrees. The files that could
    // not be deleted go to ReportFailure.
    void DeleteSelected();
    void RenameCurrent();

    std::function<bool(const QStringList &paths)> Confirm;
    std::function<void(const QStringList &paths)> ReportFailure;
    // Moves a file into the desktop's trash; false where there is none for it.
    std::function<bool(const QString &path)> MoveToTrash;
    // The desktop's trash of the user's home (freedesktop.org), for files on the home's
    // storage; false for others and where the trash cannot be made.
    static bool MoveToHomeTrash(const QString &path);

signals:
    // An item's selected state changed: its full path and its new state.
    void selectItem(const QString &path, bool selected);
    // A file is to be opened (double click, the context menu's first item).
    void opened();
    // The folder's listing has been read.
    void folderLoaded(const QString &path);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void showFolder(const QString &path);
    // Before the first folder: an empty list.
    void showNothing();
    // The model rebuilds its nodes as it reads folders; the list keeps showing the
    // folder it was given.
    void keepRoot();

    QModelIndex sourceIndex(const QModelIndex &index) const;

    QFileSystemModel *m_model;
    TemplateFilesFilter *m_files;
    std::unique_ptr<QAbstractFileIconProvider> m_icons;
    TShellFolder *m_folder = nullptr;
    QString m_shown;
};
