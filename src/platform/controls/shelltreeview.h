#pragma once

#include "platform/controls/control.h"

#include <memory>

class QFileSystemModel;
class QTreeView;

// A tree of the folders below Root, with Root itself as its one top node, kept up to date with
// the disk. Path is the chosen folder
// (Root until the user chooses one); choosing a folder runs OnChange with the tree as sender.
class TShellTreeView : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QString Root READ Root WRITE SetRoot STORED false)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)

public:
    Q_INVOKABLE explicit TShellTreeView(TComponent* AOwner = nullptr);
    ~TShellTreeView() override;

    QString Root() const { return m_root; }
    // Re-roots the tree; the chosen folder becomes the root itself. An empty or missing folder
    // shows an empty tree.
    void SetRoot(const QString& folder);
    // The chosen folder as an absolute path without a final '/'.
    QString Path() const { return m_path; }
    // Chooses a folder as the user would (OnChange runs when the choice changes).
    void SetPath(const QString& folder);
    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }

    QTreeView* treeView() const;

private:
    class RootFilter;
    class FolderIcons;
    // The model's pictures; it outlives the model, which its gatherer thread asks.
    std::unique_ptr<FolderIcons> m_icons;
    QFileSystemModel* m_model;
    RootFilter* m_filter;
    QString m_root;
    QString m_path;
    TMethod m_onChange;
};
