#pragma once

#include "platform/base/component.h"
#include "platform/base/method.h"

#include <QList>
#include <QPointer>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
class TCustomForm;
class TWinControl;

// Ctrl and a key as a menu item's ShortCut stores it (Qt's combined key code).
constexpr qint32 ctrlKey(Qt::Key key)
{
    return (Qt::CTRL | key).toCombined();
}

// One entry of a menu: a command, a separator (caption "-") or, when it holds items, a submenu.
// The item owns the Qt action and menu that show it; hidden items are never shown, disabled
// ones are greyed. Clicking it runs OnClick with the item as sender.
class TMenuItem : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(qint32 ShortCut READ ShortCut WRITE SetShortCut)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)

public:
    Q_INVOKABLE explicit TMenuItem(TComponent* AOwner = nullptr);
    ~TMenuItem() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    bool Checked() const { return m_checked; }
    void SetChecked(bool on);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    QString Hint() const { return m_hint; }
    void SetHint(const QString& hint);
    // A key combination as a Qt key code with modifiers (Qt::Key_F1, Qt::CTRL | Qt::Key_C); 0 for none.
    qint32 ShortCut() const { return m_shortCut; }
    void SetShortCut(qint32 shortCut);
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    bool isSeparator() const { return m_caption == QLatin1String("-"); }

    int Count() const { return int(m_items.size()); }
    TMenuItem* Items(int index) const { return m_items.value(index); }
    TMenuItem* Parent() const { return m_parentItem; }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    // The item of that name anywhere below this one; nullptr when none.
    TMenuItem* Find(const QString& name) const;

    TMethod OnClick() const { return m_onClick; }
    void SetOnClick(const TMethod& m) { m_onClick = m; }
    // Runs OnClick, as choosing the item does.
    virtual void Click();

    // The action that stands for this item in its parent's menu (the submenu's action when the
    // item holds items).
    QAction* action() const;
    // The menu of this item's items.
    QMenu* menu() const { return m_menu; }

Q_SIGNALS:
    // This item's items, or the action that stands for one of them, changed; a menu bar showing
    // them rebuilds.
    void itemsChanged();

private:
    void rebuild();
    // Updates this item after its items changed and tells its parent when the action that stands
    // for it is not `ownActionBefore` any more.
    void childrenChanged(QAction* ownActionBefore);
    void applyState();

    QString m_caption;
    QString m_hint;
    bool m_checked = false;
    bool m_enabled = true;
    bool m_visible = true;
    qint32 m_shortCut = 0;
    TMethod m_onClick;
    QList<TMenuItem*> m_items;
    TMenuItem* m_parentItem = nullptr;
    QPointer<QAction> m_action;
    QPointer<QMenu> m_menu;
};

// A menu: its Items hold the entries.
class TMenu : public TComponent
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMenu(TComponent* AOwner = nullptr);
    ~TMenu() override;

    TMenuItem* Items() const { return m_items; }

private:
    TMenuItem* m_items;
};

// The menu bar of a form. Attached to a form, it shows its top-level items in a bar across the
// top of the form, above the form's top-aligned controls.
class TMainMenu : public TMenu
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMainMenu(TComponent* AOwner = nullptr);
    ~TMainMenu() override;

    void attachTo(TCustomForm* form);
    QMenuBar* menuBar() const;

private:
    void rebuildBar();

    QPointer<TWinControl> m_host;
};

// A menu shown at the mouse (or any screen point) on request.
class TPopupMenu : public TMenu
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TPopupMenu(TComponent* AOwner = nullptr);

    // Shows the menu at the screen point and returns when it closes.
    void Popup(int x, int y);
};

// A new item owned by `owner`, named when `name` is given, with its caption, appended to `parent`.
TMenuItem* NewMenuItem(TComponent* owner, TMenuItem* parent, const char* name, const QString& caption);
