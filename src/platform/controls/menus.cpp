#include "platform/controls/menus.h"

#include "platform/controls/form.h"
#include "platform/controls/showexception.h"
#include "platform/controls/userservices.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>

namespace {
// A popup menu shown through the user services pops up where it is asked to, until a test or an
// upper layer puts another way of showing it in place.
const bool kPopupServed = [] {
    installService(userServices().popupMenu, [](TPopupMenu* menu, const QPoint& at) { menu->Popup(at.x(), at.y()); });
    return true;
}();
} // namespace

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner)
{
    m_menu = new QMenu;
    m_action = new QAction(this);
    connect(m_action, &QAction::triggered, this, [this] { runGuarded([this] { Click(); }); });
}

TMenuItem::~TMenuItem()
{
    if (m_parentItem)
        m_parentItem->Remove(this);
    for (TMenuItem* item : m_items)
        item->m_parentItem = nullptr;
    delete m_menu.data();
}

void TMenuItem::SetCaption(const QString& caption)
{
    const bool wasSeparator = isSeparator();
    m_caption = caption;
    applyState();
    if (wasSeparator != isSeparator() && m_parentItem)
        m_parentItem->rebuild();
}

void TMenuItem::SetChecked(bool on)
{
    m_checked = on;
    applyState();
}

void TMenuItem::SetEnabled(bool on)
{
    m_enabled = on;
    applyState();
}

void TMenuItem::SetHint(const QString& hint)
{
    m_hint = hint;
    applyState();
}

void TMenuItem::SetShortCut(qint32 shortCut)
{
    m_shortCut = shortCut;
    applyState();
}

void TMenuItem::SetVisible(bool on)
{
    m_visible = on;
    applyState();
}

QAction* TMenuItem::action() const
{
    return m_items.isEmpty() ? m_action.data() : m_menu->menuAction();
}

void TMenuItem::applyState()
{
    // A separator keeps no text: Qt draws a separator with text as a titled section, "-" and all.
    const QString text = isSeparator() ? QString() : m_caption;
    for (QAction* a : {m_action.data(), m_menu->menuAction()}) {
        a->setText(text);
        a->setSeparator(isSeparator());
        a->setEnabled(m_enabled);
        a->setVisible(m_visible);
        a->setStatusTip(m_hint);
        a->setCheckable(m_checked);
        a->setChecked(m_checked);
    }
    m_menu->setTitle(text);
    m_action->setShortcut(m_shortCut ? QKeySequence(m_shortCut) : QKeySequence());
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (item->m_parentItem)
        item->m_parentItem->Remove(item);
    const int at = std::clamp(index, 0, Count());
    QAction* const ownAction = action();
    m_items.insert(at, item);
    item->m_parentItem = this;
    // The menu holds the items' actions in the items' order.
    m_menu->insertAction(at + 1 < Count() ? m_items.at(at + 1)->action() : nullptr, item->action());
    childrenChanged(ownAction);
}

void TMenuItem::Remove(TMenuItem* item)
{
    QAction* const ownAction = action();
    if (!m_items.removeOne(item))
        return;
    item->m_parentItem = nullptr;
    m_menu->removeAction(item->action());
    childrenChanged(ownAction);
}

void TMenuItem::childrenChanged(QAction* ownActionBefore)
{
    applyState();
    // This item's own action changes when it gains its first item or loses its last: the parent's
    // menu shows the new one in its place. Nothing above changes otherwise.
    if (m_parentItem && action() != ownActionBefore) {
        m_parentItem->m_menu->insertAction(ownActionBefore, action());
        m_parentItem->m_menu->removeAction(ownActionBefore);
        m_parentItem->childrenChanged(m_parentItem->action());
    }
    Q_EMIT itemsChanged();
}

TMenuItem* TMenuItem::Find(const QString& name) const
{
    for (TMenuItem* item : m_items) {
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
            return item;
        if (TMenuItem* found = item->Find(name))
            return found;
    }
    return nullptr;
}

void TMenuItem::rebuild()
{
    for (QAction* a : m_menu->actions())
        m_menu->removeAction(a);
    for (TMenuItem* item : m_items)
        m_menu->addAction(item->action());
    childrenChanged(action());
}

void TMenuItem::Click()
{
    if (!m_enabled)
        return;
    fireEvent(m_onClick, this);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), m_items(new TMenuItem(nullptr))
{
    m_items->setParent(this);
}

TMenu::~TMenu() = default;

// The bar that shows a main menu inside its form, aligned to the top.
class TMenuBarHost : public TWinControl
{
public:
    explicit TMenuBarHost(QMenuBar* bar) : TWinControl(nullptr, bar) { SetAlign(alTop); }
    QMenuBar* bar() const { return static_cast<QMenuBar*>(widget()); }
};

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner)
{
    connect(Items(), &TMenuItem::itemsChanged, this, [this] { rebuildBar(); });
}

TMainMenu::~TMainMenu()
{
    delete m_host.data();
}

void TMainMenu::attachTo(TCustomForm* form)
{
    delete m_host.data();
    auto* bar = new QMenuBar;
    bar->setNativeMenuBar(false);
    auto* host = new TMenuBarHost(bar);
    // Above every other top-aligned control of the form.
    host->SetBounds(0, -1, form->Width(), 0);
    host->SetParent(form);
    m_host = host;
    rebuildBar();
}

QMenuBar* TMainMenu::menuBar() const
{
    return m_host ? static_cast<TMenuBarHost*>(m_host.data())->bar() : nullptr;
}

void TMainMenu::rebuildBar()
{
    QMenuBar* bar = menuBar();
    if (!bar)
        return;
    for (QAction* a : bar->actions())
        bar->removeAction(a);
    for (int i = 0; i < Items()->Count(); ++i)
        bar->addAction(Items()->Items(i)->action());
    // The bar is as high as its items need; the form's other controls move below it.
    m_host->SetHeight(bar->sizeHint().height());
    if (auto* form = qobject_cast<TWinControl*>(m_host->Parent()))
        form->AlignControls();
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TPopupMenu::Popup(int x, int y)
{
    Items()->menu()->exec(QPoint(x, y));
}

TMenuItem* NewMenuItem(TComponent* owner, TMenuItem* parent, const char* name, const QString& caption)
{
    auto* item = new TMenuItem(owner);
    if (name)
        item->SetName(QString::fromLatin1(name));
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}
