/*
 * Checks that a shell tree view rooted at a folder shows that folder as its one top node, with or
 * without subfolders. Its subfolders appear beneath it once the background read finishes, and the
 * chosen node maps back to a path. A folder that does not exist shows nothing. Each check polls
 * the model through a helper that waits up to five seconds.
 */
#include "platform/controls/shelltreeview.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The names the tree shows under `parent`, once the disk has been read (it is read in the background).
QStringList shownNames(QTreeView* view, const QPersistentModelIndex& parent, int expected)
{
    QAbstractItemModel* model = view->model();
    QDeadlineTimer deadline(5000);
    // Loops until `expected` rows appear or 5000 ms pass, asking the model to fetch more on each
    // round; with expected 0 it stops at once and takes whatever is there.
    while (model->rowCount(parent) < expected && !deadline.hasExpired()) {
        if (model->canFetchMore(parent))
            model->fetchMore(parent);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names << model->index(row, 0, parent).data().toString();
    names.sort();
    return names;
}

TEST(ShellTreeView, TheRootFolderIsTheOneTopNodeAlsoWithoutSubfolders)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Relatorios"));
    QDir(dir.path()).mkpath(QStringLiteral("Outra")); // a sibling of the root, not shown
    const QString root = dir.filePath(QStringLiteral("Relatorios"));
    TShellTreeView tree;
    tree.SetRoot(root);
    QTreeView* view = tree.treeView();
    EXPECT_EQ(shownNames(view, view->rootIndex(), 1), QStringList{QStringLiteral("Relatorios")});
    EXPECT_EQ(tree.Path(), root);

    QDir(root).mkpath(QStringLiteral("Mensais"));
    QDir(root).mkpath(QStringLiteral("Anuais"));
    // Switching to the sibling and back is what lets the two subfolders made after the first read
    // show under the top node.
    tree.SetRoot(dir.filePath(QStringLiteral("Outra")));
    tree.SetRoot(root);
    EXPECT_EQ(shownNames(view, view->rootIndex(), 1), QStringList{QStringLiteral("Relatorios")});
    const QPersistentModelIndex top = view->model()->index(0, 0, view->rootIndex());
    EXPECT_EQ(shownNames(view, top, 2), (QStringList{QStringLiteral("Anuais"), QStringLiteral("Mensais")}));

    // Choosing the root node, or a folder below, is a choice of that folder.
    tree.SetPath(root + QStringLiteral("/Mensais"));
    EXPECT_EQ(tree.Path(), root + QStringLiteral("/Mensais"));
    view->setCurrentIndex(top);
    EXPECT_EQ(tree.Path(), root);

    tree.SetRoot(dir.filePath(QStringLiteral("nowhere")));
    EXPECT_TRUE(shownNames(view, view->rootIndex(), 0).isEmpty());
}

} // namespace
