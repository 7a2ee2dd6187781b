#include "platform/controls/shelltreeview.h"

#include "platform/controls/showexception.h"
#include "platform/controls/standardicons.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTreeView>

// The folders of the disk as the tree shows them: at the level of the root folder, the root
// folder alone, so it is the tree's one top node (its siblings are not the user's to browse).
class TShellTreeView::RootFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setRoot(const QString& root, const QPersistentModelIndex& parent)
    {
        m_root = root;
        m_parent = parent;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (m_root.isEmpty())
            return false;
        if (parent != QModelIndex(m_parent))
            return true;
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        return files->filePath(files->index(row, 0, parent)) == m_root;
    }

private:
    QString m_root;
    QPersistentModelIndex m_parent;
};

// The tree lists folders only, each with the style's folder picture. Qt's own provider looks every
// folder's picture up in the icon themes, which cost a start more than drawing the whole main
// window. (The type text stays Qt's: the model tells folders from files by it.)
class TShellTreeView::FolderIcons : public QAbstractFileIconProvider
{
public:
    // Made on the user-interface thread; the model's gatherer thread only copies it.
    FolderIcons() : m_folder(standardIcon(QStyle::SP_DirIcon)) {}

    QIcon icon(IconType) const override { return m_folder; }
    QIcon icon(const QFileInfo&) const override { return m_folder; }

private:
    const QIcon m_folder;
};

TShellTreeView::TShellTreeView(TComponent* AOwner) : TWinControl(AOwner, new QTreeView)
{
    m_icons = std::make_unique<FolderIcons>();
    m_model = new QFileSystemModel(this);
    m_model->setIconProvider(m_icons.get());
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_model->setReadOnly(true);
    m_filter = new RootFilter(this);
    m_filter->setSourceModel(m_model);
    QTreeView* view = treeView();
    view->setModel(m_filter);
    // Folders only: the size, type and date columns say nothing about a folder.
    for (int column = 1; column < m_model->columnCount(); ++column)
        view->hideColumn(column);
    view->header()->hide();
    view->setRootIsDecorated(false);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        const QString chosen = m_model->filePath(m_filter->mapToSource(current));
        if (chosen.isEmpty() || chosen == m_path)
            return;
        m_path = chosen;
        runGuarded([this] { fire(m_onChange); });
    });
}

TShellTreeView::~TShellTreeView()
{
    // The model goes before the pictures it hands out.
    delete m_model;
}

QTreeView* TShellTreeView::treeView() const
{
    return static_cast<QTreeView*>(m_widget.data());
}

void TShellTreeView::SetRoot(const QString& folder)
{
    const QFileInfo info(folder);
    m_root = info.isDir() ? QDir::cleanPath(info.absoluteFilePath()) : QString();
    m_path = m_root;
    QTreeView* view = treeView();
    // The chosen folder starts at the root without telling anyone: re-rooting is no choice.
    const QSignalBlocker block(view->selectionModel());
    if (m_root.isEmpty()) {
        m_filter->setRoot(QString(), QPersistentModelIndex());
        view->setRootIndex(QModelIndex());
        return;
    }
    m_model->setRootPath(m_root);
    // The view starts one level up, where the filter leaves the root folder as the only node, so
    // the root shows (and can be chosen) also when it has no subfolders.
    const QModelIndex root = m_model->index(m_root);
    m_filter->setRoot(m_root, root.parent());
    view->setRootIndex(m_filter->mapFromSource(root.parent()));
    view->expand(m_filter->mapFromSource(root));
    view->setCurrentIndex(QModelIndex());
}

void TShellTreeView::SetPath(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    const QModelIndex index = m_filter->mapFromSource(m_model->index(path));
    if (index.isValid())
        treeView()->setCurrentIndex(index);
    if (path != m_path) {
        m_path = path;
        fire(m_onChange);
    }
}
