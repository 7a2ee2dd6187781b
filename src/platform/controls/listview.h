#pragma once

#include "platform/controls/control.h"

#include <QStringList>

class QTreeWidget;

// A list of items in columns (the report view): each item has a caption in the first column and
// its sub-items in the others. Several items may be selected at once; a change of the selection
// runs OnChange, a double click OnDblClick.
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

    int Count() const;
    void Clear();
    // Appends an item and answers its index.
    int AddItem(const QString& caption, const QStringList& subItems = {});
    void DeleteItem(int index);
    QString Caption(int index) const;
    QStringList SubItems(int index) const;
    void SetSubItems(int index, const QStringList& subItems);
    bool Selected(int index) const;
    void SetSelected(int index, bool on);
    int SelCount() const;

    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }

    QTreeWidget* treeWidget() const;

private:
    TMethod m_onChange;
};
