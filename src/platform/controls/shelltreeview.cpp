#include "platform/controls/shelltreeview.h"

#include "platform/controls/showexception.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

TShellTreeView::TShellTreeView(TComponent* AOwner) : TWinControl(AOwner, new QTreeView)
{
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_model->setReadOnly(true);
    QTreeView* view = treeView();
    view->setModel(m_model);
    // Folders only: the size, type and date columns say nothing about a folder.
    for (int column = 1; column < m_model->columnCount(); ++column)
        view->hideColumn(column);
    view->header()->hide();
    view->setRootIsDecorated(false);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        const QString chosen = m_model->filePath(current);
        if (chosen.isEmpty() || chosen == m_path)
            return;
        m_path = chosen;
        runGuarded([this] { fire(m_onChange); });
    });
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
    if (m_root.isEmpty()) {
        view->setRootIndex(QModelIndex());
        view->setModel(nullptr);
        view->setModel(m_model);
        return;
    }
    const QModelIndex root = m_model->setRootPath(m_root);
    view->setRootIndex(root);
    // The chosen folder starts at the root without telling anyone: re-rooting is no choice.
    const QSignalBlocker block(view->selectionModel());
    view->setCurrentIndex(QModelIndex());
}

void TShellTreeView::SetPath(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return;
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    const QModelIndex index = m_model->index(path);
    if (index.isValid())
        treeView()->setCurrentIndex(index);
    if (path != m_path) {
        m_path = path;
        fire(m_onChange);
    }
}
