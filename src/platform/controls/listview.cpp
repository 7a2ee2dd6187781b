/*
 * Shows one set of items either as a report table or as icons or a list. A QStackedWidget holds a
 * QTreeWidget as page 0 and a QListView as page 1. The list view works over the tree's model and
 * selection model, so items are only ever added to, read from and deleted in the tree, and every
 * style shows the same items and the same selection. SetViewStyle switches the page and sets up
 * the list view for the chosen style. The item methods all address the tree's top-level items by
 * index.
 */
#include "platform/controls/listview.h"

#include "platform/controls/showexception.h"

#include <QHeaderView>
#include <QListView>
#include <QStackedWidget>
#include <QTreeWidget>

#include <algorithm>

using namespace Controls;

namespace {
// The icon sizes of the two icon styles, as a desktop's file manager draws them.
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
} // namespace

TListView::TListView(TComponent* AOwner) : TWinControl(AOwner, new QStackedWidget)
{
    // Flat rows with no expand markers, chosen a whole row at a time.
    auto* tree = new QTreeWidget;
    tree->setRootIsDecorated(false);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setAllColumnsShowFocus(true);
    // The icon views show the first column of the same items, and share their selection.
    auto* list = new QListView;
    // Sharing the model and the selection model, rather than copying items, is what keeps both
    // views identical with no sync code.
    list->setModel(tree->model());
    list->setSelectionModel(tree->selectionModel());
    list->setSelectionMode(tree->selectionMode());
    list->setResizeMode(QListView::Adjust);
    list->setWordWrap(true);
    // The order of addWidget fixes treeWidget at index 0 and listView at index 1, which those
    // accessors rely on.
    stack()->addWidget(tree);
    stack()->addWidget(list);
    stack()->setCurrentWidget(tree);
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
    // The list view shares this selection model, so a choice made in an icon view also raises this
    // signal and runs OnChange.
    connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] { runGuarded([this] { fire(m_onChange); }); });
    // The mouse reaches the views' viewports, not the widget the control filters.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { runGuarded([this] { DblClick(); }); });
    connect(list, &QListView::doubleClicked, this, [this] { runGuarded([this] { DblClick(); }); });
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(tree), static_cast<QAbstractItemView*>(list)}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The signal gives the position in viewport coordinates; mapping it through the viewport
        // gives the screen point.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { Q_EMIT contextMenuRequested(view->viewport()->mapToGlobal(pos)); });
    }
}

QStackedWidget* TListView::stack() const
{
    return static_cast<QStackedWidget*>(m_widget.data());
}

QTreeWidget* TListView::treeWidget() const
{
    return static_cast<QTreeWidget*>(stack()->widget(0));
}

QListView* TListView::listView() const
{
    return static_cast<QListView*>(stack()->widget(1));
}

QWidget* TListView::currentView() const
{
    return stack()->currentWidget();
}

void TListView::SetViewStyle(TViewStyle style)
{
    m_viewStyle = style;
    // The report view needs no setup; the list view keeps its last settings until another style is
    // chosen.
    if (style == vsReport) {
        stack()->setCurrentWidget(treeWidget());
        return;
    }
    QListView* list = listView();
    const int size = style == vsIcon ? kLargeIcon : kSmallIcon;
    list->setIconSize(QSize(size, size));
    list->setViewMode(style == vsIcon ? QListView::IconMode : QListView::ListMode);
    // Small icons flow in rows, a list in columns, as they do on the desktop.
    list->setFlow(style == vsList ? QListView::TopToBottom : QListView::LeftToRight);
    list->setWrapping(true);
    list->setMovement(QListView::Static);
    // A fixed 96 by 64 cell lines up large icons with their wrapped captions; an empty QSize
    // removes the grid for the other styles.
    list->setGridSize(style == vsIcon ? QSize(96, 64) : QSize());
    stack()->setCurrentWidget(list);
}

void TListView::SetColumns(const QStringList& captions)
{
    QTreeWidget* tree = treeWidget();
    tree->setColumnCount(int(captions.size()));
    tree->setHeaderLabels(captions);
    // Each column at least as wide as its caption, so no title is cut at the window's first size.
    QHeaderView* header = tree->header();
    // Example: a 40-pixel section whose caption needs 70 widens to 70, while a section already
    // wider keeps its width.
    for (int i = 0; i < captions.size(); ++i)
        header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
}

bool TListView::MultiSelect() const
{
    return treeWidget()->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TListView::SetMultiSelect(bool on)
{
    // Selection mode belongs to each view, so both are set; MultiSelect reads it back from the
    // tree.
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    treeWidget()->setSelectionMode(mode);
    listView()->setSelectionMode(mode);
}

int TListView::Count() const
{
    return treeWidget()->topLevelItemCount();
}

void TListView::Clear()
{
    treeWidget()->clear();
}

int TListView::AddItem(const QString& caption, const QStringList& subItems)
{
    // Giving the tree as parent appends the item last, so the answer is Count() - 1.
    auto* item = new QTreeWidgetItem(treeWidget(), QStringList{caption} + subItems);
    return treeWidget()->indexOfTopLevelItem(item);
}

void TListView::DeleteItem(int index)
{
    // takeTopLevelItem answers null for an index out of range, and deleting null does nothing.
    delete treeWidget()->takeTopLevelItem(index);
}

QString TListView::Caption(int index) const
{
    const QTreeWidgetItem* item = treeWidget()->topLevelItem(index);
    return item ? item->text(0) : QString();
}

QStringList TListView::SubItems(int index) const
{
    QStringList texts;
    if (const QTreeWidgetItem* item = treeWidget()->topLevelItem(index)) {
        // Column 0 is the caption; sub-items are columns 1 up to the item's column count.
        for (int column = 1; column < item->columnCount(); ++column)
            texts << item->text(column);
    }
    return texts;
}

void TListView::SetSubItems(int index, const QStringList& subItems)
{
    QTreeWidgetItem* item = treeWidget()->topLevelItem(index);
    if (!item)
        return;
    // Covers both the item's columns and the new list; value() answers an empty string past the
    // end, so extra columns are blanked. Example: an item with 4 columns given {"x"} gets "x", "",
    // "".
    for (int column = 1; column < qMax(item->columnCount(), int(subItems.size()) + 1); ++column)
        item->setText(column, subItems.value(column - 1));
}

void TListView::SetIcon(int index, const QIcon& icon)
{
    if (QTreeWidgetItem* item = treeWidget()->topLevelItem(index))
        item->setIcon(0, icon);
}

bool TListView::Selected(int index) const
{
    const QTreeWidgetItem* item = treeWidget()->topLevelItem(index);
    return item && item->isSelected();
}

void TListView::SetSelected(int index, bool on)
{
    if (QTreeWidgetItem* item = treeWidget()->topLevelItem(index))
        item->setSelected(on);
}

int TListView::SelCount() const
{
    // Counted from the tree, which holds the selection for every style.
    return int(treeWidget()->selectedItems().size());
}
