#pragma once

#include "platform/controls/control.h"

#include <QIcon>
#include <QStringList>

class QListView;
class QStackedWidget;
class QTreeWidget;

namespace Controls {
// How a list view shows its items: large icons with the caption below, small icons with the
// caption beside, a list of captions in columns, or the report view with every column.
enum TViewStyle {
    vsIcon,
    vsSmallIcon,
    vsList,
    vsReport
};
}

// A list of items in columns: each item has a caption in the first column and its sub-items in
// the others, and an icon. ViewStyle chooses how they show (the report view at first); every
// style shows the same items and the same selection. Several items may be selected at once; a
// change of the selection runs OnChange, a double click OnDblClick, and a right click anywhere on
// the items emits contextMenuRequested at the pointer (after the click chose the item under it).
class TListView : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    Q_INVOKABLE explicit TListView(TComponent* AOwner = nullptr);

    void SetColumns(const QStringList& captions);
    bool MultiSelect() const;
    void SetMultiSelect(bool on);
    Controls::TViewStyle ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(Controls::TViewStyle style);

    int Count() const;
    void Clear();
    // Appends an item and answers its index.
    int AddItem(const QString& caption, const QStringList& subItems = {});
    void DeleteItem(int index);
    QString Caption(int index) const;
    QStringList SubItems(int index) const;
    void SetSubItems(int index, const QStringList& subItems);
    void SetIcon(int index, const QIcon& icon);
    bool Selected(int index) const;
    void SetSelected(int index, bool on);
    int SelCount() const;

    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }

    // The report view; it holds the items for every style.
    QTreeWidget* treeWidget() const;
    // The view of the other styles, over the same items and selection.
    QListView* listView() const;
    // The view the style in use shows.
    QWidget* currentView() const;

Q_SIGNALS:
    void contextMenuRequested(const QPoint& screenPos);

private:
    QStackedWidget* stack() const;

    TMethod m_onChange;
    Controls::TViewStyle m_viewStyle = Controls::vsReport;
};
