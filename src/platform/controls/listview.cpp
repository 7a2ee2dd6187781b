#include "platform/controls/listview.h"

#include "platform/controls/showexception.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

TListView::TListView(TComponent* AOwner) : TWinControl(AOwner, new QTreeWidget)
{
    QTreeWidget* tree = treeWidget();
    tree->setRootIsDecorated(false);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setAllColumnsShowFocus(true);
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
    connect(tree, &QTreeWidget::itemSelectionChanged, this, [this] { runGuarded([this] { fire(m_onChange); }); });
    // The mouse reaches the tree's viewport, not the widget the control filters.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { runGuarded([this] { DblClick(); }); });
}

QTreeWidget* TListView::treeWidget() const
{
    return static_cast<QTreeWidget*>(m_widget.data());
}

void TListView::SetColumns(const QStringList& captions)
{
    QTreeWidget* tree = treeWidget();
    tree->setColumnCount(int(captions.size()));
    tree->setHeaderLabels(captions);
    // Each column at least as wide as its caption, so no title is cut at the window's first size.
    QHeaderView* header = tree->header();
    for (int i = 0; i < captions.size(); ++i)
        header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
}

bool TListView::MultiSelect() const
{
    return treeWidget()->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void TListView::SetMultiSelect(bool on)
{
    treeWidget()->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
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
    auto* item = new QTreeWidgetItem(treeWidget(), QStringList{caption} + subItems);
    return treeWidget()->indexOfTopLevelItem(item);
}

void TListView::DeleteItem(int index)
{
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
    for (int column = 1; column < qMax(item->columnCount(), int(subItems.size()) + 1); ++column)
        item->setText(column, subItems.value(column - 1));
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
    return int(treeWidget()->selectedItems().size());
}
