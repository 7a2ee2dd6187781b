/*
 * Implements the stream-test controls: a parent/child link kept on both sides, the child walk the
 * writer uses, and hooks that record what the reader did. TTestControl::SetParent keeps each
 * control's m_parent and its parent's m_children list in step, and both destructors break those
 * links so neither side keeps a dangling entry. TTestWinControl and TTestForm report children
 * through GetChildren, TTestImage streams its bytes as a defined binary property, and TTestForm
 * and TTestQuery note their Loaded() calls for the tests to check.
 */
#include "streamtestclasses.h"

#include "platform/base/classregistry.h"
#include "platform/base/filer.h"

TTestControl::TTestControl(TComponent* owner) : TComponent(owner) {}

TTestControl::~TTestControl()
{
    SetParent(nullptr);
}

void TTestControl::SetParent(TTestWinControl* parent)
{
    // Setting the same parent again does nothing, so a control is never appended twice to one
    // list.
    if (m_parent == parent)
        return;
    // Leaves the old parent's list before switching, so a control sits in at most one child list.
    if (m_parent)
        m_parent->m_children.removeAll(QPointer<TTestControl>(this));
    m_parent = parent;
    if (parent)
        parent->m_children.append(this);
}

TComponent* TTestControl::GetParentComponent() const
{
    return m_parent;
}

void TTestControl::SetParentComponent(TComponent* parent)
{
    // Left as it is when the parent arrives: the reader gives the parent before the properties.
    events.append(QStringLiteral("parent at Left=%1").arg(m_left));
    // A parent that is not a TTestWinControl is ignored, though the event above is still recorded.
    if (auto* p = qobject_cast<TTestWinControl*>(parent))
        SetParent(p);
}

TTestWinControl::TTestWinControl(TComponent* owner) : TTestControl(owner) {}

TTestWinControl::~TTestWinControl()
{
    // Iterates over a copy because each SetParent(nullptr) removes that child from m_children
    // during the loop.
    const auto children = m_children;
    for (const QPointer<TTestControl>& c : children) {
        if (c)
            c->SetParent(nullptr);
    }
}

QList<TTestControl*> TTestWinControl::children() const
{
    QList<TTestControl*> result;
    for (const QPointer<TTestControl>& c : m_children) {
        if (c)
            result.append(c);
    }
    return result;
}

void TTestWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const
{
    // Only children owned by root are reported, in list order; a control owned by some other
    // component is skipped.
    for (TTestControl* c : children()) {
        if (c->Owner() == root)
            proc(c);
    }
}

void TTestWinControl::SetChildOrder(TComponent* child, int order)
{
    const qsizetype from = m_children.indexOf(QPointer<TTestControl>(qobject_cast<TTestControl*>(child)));
    // An unknown child or an order outside 0..size-1 leaves the list unchanged; for [A, B, C],
    // SetChildOrder(C, 0) gives [C, A, B].
    if (from >= 0 && order >= 0 && order < m_children.size())
        m_children.move(from, order);
}

TTestForm::TTestForm(TComponent* owner) : TTestWinControl(owner), m_font(new TFont(this)) {}

void TTestForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const
{
    TTestWinControl::GetChildren(proc, root);
    // Controls answer HasParent() true, so this second pass adds only components without a parent
    // and none is reported twice.
    if (root != this)
        return;
    for (TComponent* c : components()) {
        if (!c->HasParent())
            proc(c);
    }
}

void TTestForm::Loaded()
{
    ++loadedCalls;
    TTestWinControl::Loaded();
}

TTestPanel::TTestPanel(TComponent* owner) : TTestWinControl(owner) {}

TTestLabel::TTestLabel(TComponent* owner) : TTestControl(owner), m_font(new TFont(this)) {}

TTestColumn::TTestColumn(TCollection* collection) : TCollectionItem(collection) {}

TTestGrid::TTestGrid(TComponent* owner)
    : TTestControl(owner), m_columns(new TCollection(&TTestColumn::staticMetaObject, this))
{
}

TTestImage::TTestImage(TComponent* owner) : TTestControl(owner) {}

void TTestImage::DefineProperties(TFiler& filer)
{
    TTestControl::DefineProperties(filer);
    filer.DefineBinaryProperty(
        QStringLiteral("Data"), [this](const QByteArray& data) { picture = data; }, [this] { return picture; },
        !picture.isEmpty());
}

TTestQuery::TTestQuery(TComponent* owner) : TComponent(owner), m_sql(new TStringList(this)) {}

void TTestQuery::Loaded()
{
    // Empty when there is no master, which is distinct from the "-" default left when Loaded()
    // never runs.
    masterAtLoaded = m_master ? m_master->Name() : QString();
    TComponent::Loaded();
}

void registerStreamTestClasses()
{
    RegisterClasses({&TTestForm::staticMetaObject, &TTestPanel::staticMetaObject, &TTestLabel::staticMetaObject,
                     &TTestGrid::staticMetaObject, &TTestImage::staticMetaObject, &TTestQuery::staticMetaObject});
}
