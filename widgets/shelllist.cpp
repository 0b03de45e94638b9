#include "widgets/shelllist.h"

#include <QAbstractFileIconProvider>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

namespace {

// A page with a folded corner and a few lines: the picture of every listed file, so
// that the large icons show even where the desktop offers no icon theme.
QIcon documentIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        const QPolygonF page {{6.5, 2.5}, {20, 2.5}, {26.5, 9}, {26.5, 29.5}, {6.5, 29.5}};
        p.setPen(QPen(QColor(0x55, 0x5A, 0x64), 1));
        p.setBrush(QColor(0xFF, 0xFF, 0xFF));
        p.drawPolygon(page);
        p.setBrush(QColor(0xD8, 0xDC, 0xE4));
        p.drawPolygon(QPolygonF {{20, 2.5}, {20, 9}, {26.5, 9}});
        p.setPen(QPen(QColor(0xC8, 0x2A, 0x2A), 1.6));
        for (double y : {14.0, 18.5, 23.0})
            p.drawLine(QPointF(10, y), QPointF(23, y));
        p.end();
        icon.addPixmap(picture);
    }
    return icon;
}

class DocumentIcons : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType type) const override
    {
        return type == File ? m_document : QAbstractFileIconProvider::icon(type);
    }
    QIcon icon(const QFileInfo &info) const override
    {
        return info.isFile() ? m_document : QAbstractFileIconProvider::icon(info);
    }

private:
    QIcon m_document = documentIcon();
};

} // namespace

// The shown folder's files that match the filter, and nothing else: the file system
// model keeps the folders along its root path as rows of their parents, so that a
// folder shown before would stand in the list of its parent as if it were a template.
class TemplateFilesFilter : public QSortFilterProxyModel
{
public:
    explicit TemplateFilesFilter(QFileSystemModel *files, QObject *parent)
        : QSortFilterProxyModel(parent), m_files(files)
    {
        setSourceModel(files);
        setDynamicSortFilter(true);
    }

    void SetFolder(const QString &folder)
    {
        m_folder = folder;
        invalidateFilter();
    }
    void SetNameFilters(const QStringList &filters)
    {
        m_filters = filters;
        invalidateFilter();
    }
    void Refilter() { invalidateFilter(); }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // A folder is never renamed in place (nor dragged away).
        Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
        if (index.isValid() && m_files->isDir(mapToSource(index)))
            flags &= ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
        return flags;
    }

    // Only files are dropped in: a folder dropped would be moved, or copied as a file.
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
        const QModelIndex &parent) const override
    {
        return onlyFiles(data) && QSortFilterProxyModel::canDropMimeData(data, action, row, column, parent);
    }
    bool dropMimeData(
        const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override
    {
        return onlyFiles(data) && QSortFilterProxyModel::dropMimeData(data, action, row, column, parent);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // The rows above the shown folder lead the view to it; they are never shown.
        if (m_folder.isEmpty() || m_files->filePath(parent) != m_folder)
            return true;
        const QModelIndex index = m_files->index(row, 0, parent);
        return !m_files->isDir(index) && (m_filters.isEmpty() || QDir::match(m_filters, m_files->fileName(index)));
    }

private:
    static bool onlyFiles(const QMimeData *data)
    {
        const QList<QUrl> urls = data ? data->urls() : QList<QUrl>();
        return !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl &url) {
            return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
        });
    }

    QFileSystemModel *m_files;
    QString m_folder;
    QStringList m_filters;
};

TShellFolder::TShellFolder(QObject *parent) : QObject(parent) { }

bool TShellFolder::ChangeFolder(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    m_path = QFileInfo(path).absoluteFilePath();
    emit folderChanged(m_path);
    return true;
}

TShellList::TShellList(QWidget *parent)
    : QListView(parent), m_model(new QFileSystemModel(this)), m_files(new TemplateFilesFilter(m_model, this)),
      m_icons(std::make_unique<DocumentIcons>())
{
    m_model->setIconProvider(m_icons.get());
    m_model->setReadOnly(false); // renaming in place and dropping files in
    m_model->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    setModel(m_files);
    MoveToTrash = &TShellList::MoveToHomeTrash;

    setViewMode(QListView::IconMode);
    setIconSize(QSize(32, 32));
    setGridSize(QSize(110, 72));
    setWordWrap(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    showNothing();

    // The selection stays visible when the list loses the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(
        QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);

    ContextMenu = new QMenu(this);
    OpenItem = ContextMenu->addAction(QStringLiteral("&Otwórz w edytorze szablonów"));
    ContextMenu->addSeparator();
    RenameItem = ContextMenu->addAction(QStringLiteral("&Zmień nazwę"));
    DeleteItem = ContextMenu->addAction(QStringLiteral("&Usuń"));
    QFont bold = OpenItem->font();
    bold.setBold(true);
    OpenItem->setFont(bold);
    connect(OpenItem, &QAction::triggered, this, &TShellList::opened);
    connect(RenameItem, &QAction::triggered, this, [this] { RenameCurrent(); });
    connect(DeleteItem, &QAction::triggered, this, [this] { DeleteSelected(); });

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection &selected, const QItemSelection &deselected) {
            for (const QModelIndex &index : deselected.indexes())
                emit selectItem(m_model->filePath(sourceIndex(index)), false);
            for (const QModelIndex &index : selected.indexes())
                emit selectItem(m_model->filePath(sourceIndex(index)), true);
        });
    // A file renamed is shown under its new name at once, laid out whole, and one whose
    // name no longer matches leaves the list at once.
    connect(m_model, &QFileSystemModel::fileRenamed, this, [this] {
        m_files->Refilter();
        scheduleDelayedItemsLayout();
    });
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &path) {
        m_model->sort(0, Qt::AscendingOrder);
        keepRoot();
        emit folderLoaded(path);
    });
    for (auto signal : {&QFileSystemModel::rowsRemoved, &QFileSystemModel::rowsInserted})
        connect(m_model, signal, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { keepRoot(); }, Qt::QueuedConnection);
        });
    connect(m_model, &QFileSystemModel::layoutChanged, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { keepRoot(); }, Qt::QueuedConnection);
    });
}

TShellList::~TShellList()
{
    // The model reads the provider until it goes.
    delete m_model;
    m_model = nullptr;
}

void TShellList::SetShellFolder(TShellFolder *folder)
{
    if (m_folder)
        disconnect(m_folder, nullptr, this, nullptr);
    m_folder = folder;
    if (!folder)
        return;
    m_files->SetNameFilters(folder->Filter.isEmpty() ? QStringList() : QStringList {folder->Filter});
    connect(folder, &TShellFolder::folderChanged, this, [this](const QString &path) { showFolder(path); });
    if (!folder->Path().isEmpty())
        showFolder(folder->Path());
}

void TShellList::showNothing()
{
    // Without a root of its own the view would list the model's top level, the file
    // system's root "/", as if it were a template. An index of the second column has
    // no rows, so the list stays empty; nothing can be dropped into no folder.
    m_files->SetFolder(QString());
    setRootIndex(m_files->mapFromSource(m_model->index(QDir::rootPath(), 1)));
    setAcceptDrops(false);
}

void TShellList::showFolder(const QString &path)
{
    if (m_shown == path && rootIndex().isValid())
        return;
    m_shown = path;
    setAcceptDrops(true);
    clearSelection();
    m_files->SetFolder(path);
    setRootIndex(m_files->mapFromSource(m_model->setRootPath(path)));
    m_model->sort(0, Qt::AscendingOrder);
}

void TShellList::keepRoot()
{
    if (m_shown.isEmpty()) {
        if (!rootIndex().isValid())
            showNothing();
        return;
    }
    const QModelIndex shown = m_files->mapFromSource(m_model->index(m_shown));
    if (shown.isValid() && rootIndex() != shown)
        setRootIndex(shown);
}

QModelIndex TShellList::sourceIndex(const QModelIndex &index) const { return m_files->mapToSource(index); }

QModelIndex TShellList::IndexOf(const QString &path) const
{
    const QModelIndex index = m_files->mapFromSource(m_model->index(path));
    return index.isValid() && index.parent() == rootIndex() ? index : QModelIndex();
}

QStringList TShellList::Paths() const
{
    QStringList paths;
    const QModelIndex root = rootIndex();
    if (!root.isValid())
        return paths;
    for (int row = 0; row < m_files->rowCount(root); ++row)
        paths.append(m_model->filePath(sourceIndex(m_files->index(row, 0, root))));
    return paths;
}

QStringList TShellList::SelectedPaths() const
{
    QModelIndexList indexes = selectionModel()->selectedIndexes();
    std::sort(
        indexes.begin(), indexes.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex &index : indexes)
        if (index.column() == 0 && index.parent() == rootIndex())
            paths.append(m_model->filePath(sourceIndex(index)));
    return paths;
}

QString TShellList::FirstSelectedPath() const
{
    const QStringList paths = SelectedPaths();
    return paths.isEmpty() ? QString() : paths.first();
}

bool TShellList::SelectPath(const QString &path, bool selected)
{
    const QModelIndex index = IndexOf(path);
    if (!index.isValid())
        return false;
    selectionModel()->select(index, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    if (selected)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    return true;
}

void TShellList::RenameCurrent()
{
    QModelIndex index = currentIndex();
    if (!index.isValid() || !selectionModel()->isSelected(index)) {
        const QString first = FirstSelectedPath();
        index = first.isEmpty() ? QModelIndex() : IndexOf(first);
    }
    if (index.isValid() && index.parent() == rootIndex())
        edit(index);
}

void TShellList::DeleteSelected()
{
    QStringList untrashed;
    for (const QString &path : SelectedPaths())
        if (QFileInfo(path).isDir() || !MoveToTrash || !MoveToTrash(path))
            untrashed.append(path);
    if (untrashed.isEmpty() || !Confirm || !Confirm(untrashed))
        return;
    QStringList failed;
    for (const QString &path : untrashed)
        if (QFileInfo(path).isDir() || !QFile::remove(path))
            failed.append(path);
    if (!failed.isEmpty() && ReportFailure)
        ReportFailure(failed);
}

bool TShellList::MoveToHomeTrash(const QString &path)
{
    // Files on other storage would go to that storage's own trash, which the desktop
    // may not show: those are deleted after the question instead.
    if (QStorageInfo(path).rootPath() != QStorageInfo(QDir::homePath()).rootPath())
        return false;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return false;
    const QString trash = QDir(dataHome).absoluteFilePath(QStringLiteral("Trash"));
    // Qt puts a file it cannot trash in a folder under the working folder and calls that
    // success: the trash is made first, and a file that lands elsewhere goes back.
    if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
        return false;
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    const QString landed = QFileInfo(inTrash).absoluteFilePath();
    if (landed.startsWith(trash + u'/'))
        return true;
    QFile::rename(landed, path);
    return false;
}

bool TShellList::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!index.isValid() || index.parent() != rootIndex() || m_model->isDir(sourceIndex(index)))
        return false;
    // A click with Ctrl or Shift on a selected file changes the selection; only a plain
    // click renames.
    if (trigger == SelectedClicked && event && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->modifiers() != Qt::NoModifier)
        return false;
    return QListView::edit(index, trigger, event);
}

void TShellList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a file opens it here, in place of the system's default action.
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid()) {
        // The view's own handling ends what the clicks began: the first click on a
        // selected file has started renaming it in a moment, the release to come would
        // start it again, and the file opened here (modally) would come back with its
        // name open for typing.
        QListView::mouseDoubleClickEvent(event);
        emit opened();
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void TShellList::keyPressEvent(QKeyEvent *event)
{
    if (state() != QAbstractItemView::EditingState && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Delete) {
            DeleteSelected();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void TShellList::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex at = indexAt(event->pos());
    if (at.isValid() && !selectionModel()->isSelected(at))
        selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    const bool any = !SelectedPaths().isEmpty();
    OpenItem->setEnabled(any);
    RenameItem->setEnabled(any);
    DeleteItem->setEnabled(any);
    if (any)
        ContextMenu->exec(event->globalPos());
}

bool TShellList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A name longer than its icon's room is cut there; the tip gives it whole.
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex at = indexAt(help->pos());
        if (at.isValid() && at.parent() == rootIndex())
            QToolTip::showText(help->globalPos(), m_model->fileName(sourceIndex(at)), viewport(), visualRect(at));
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}
