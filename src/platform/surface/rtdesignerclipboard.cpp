// Copy, paste, delete and undo of the design surface, through the text form of the report stream.

#include "platform/surface/rtdesigner.h"

#include "platform/base/classregistry.h"
#include "platform/base/errors.h"
#include "platform/base/objecttext.h"
#include "platform/base/reader.h"
#include "platform/base/writer.h"
#include "platform/controls/form.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>

namespace {

// The clipboard text a paste takes at most, in characters: what the classic 10 MiB paste buffer
// held less its terminating zero. Longer text is refused rather than cut, since a cut text would
// end inside an object.
constexpr qsizetype kMaxPasteCharacters = 0xA00000 - 1;

bool onlyBlanksFrom(const QByteArray& data, qsizetype at)
{
    for (qsizetype i = at; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

// The object blocks of the text as one binary stream ("TPF0" + record per object, then the end
// of the list). Converts everything before anything is created, so that text with a fault pastes
// nothing.
QByteArray textToStream(const QString& text)
{
    // Lines joined by CR LF, as the text form has them.
    QString joined = text;
    joined.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    joined.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    joined.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QByteArray source = joined.toUtf8();
    QBuffer input(&source);
    input.open(QIODevice::ReadOnly);
    QBuffer binary;
    binary.open(QIODevice::WriteOnly);
    try {
        while (!onlyBlanksFrom(source, input.pos()))
            ObjectTextToBinary(input, binary);
    } catch (const EComponentModelError& e) {
        throw EDesignerError(
            QStringLiteral("The clipboard does not hold components that can be pasted: %1").arg(e.message()));
    }
    binary.putChar(0); // end of the list
    return binary.data();
}

} // namespace

// ---- Copy --------------------------------------------------------------------------------

QString TRTDesigner::selectionText()
{
    if (m_selection.isEmpty())
        return {};
    DropNestedSelection();
    refreshFeedback();
    QBuffer binary;
    binary.open(QIODevice::WriteOnly);
    {
        // With the form as root, a container is written with the controls it holds, and
        // references to other components of the form are written by name.
        TWriter writer(binary);
        writer.SetRoot(DesignRoot());
        for (TControl* c : m_selection) {
            writer.WriteSignature();
            writer.WriteComponent(c);
        }
        writer.WriteListEnd();
        writer.FlushBuffer();
    }
    binary.close();
    binary.open(QIODevice::ReadOnly);
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    while (binary.bytesAvailable() >= 2)
        ObjectBinaryToText(binary, text);
    return QString::fromUtf8(text.data());
}

void TRTDesigner::CopyToClipboard()
{
    if (m_selection.isEmpty())
        return;
    const QString text = selectionText();
    QGuiApplication::clipboard()->setText(text);
}

// ---- Paste -------------------------------------------------------------------------------

void TRTDesigner::PasteFromClipboard()
{
    pasteText(QGuiApplication::clipboard()->text());
}

void TRTDesigner::pastedComponentSetName(TComponent* component, QString& name)
{
    TComponent* root = DesignRoot();
    if (!root)
        return;
    int counter = 0;
    auto clashes = [&] {
        TComponent* other = root->FindComponent(name);
        return other && other != component;
    };
    while (!name.isEmpty() && clashes()) {
        ++counter;
        name = component->ClassName().mid(1) + QString::number(counter);
    }
    if (counter > 0)
        m_renamed.append(component);
}

void TRTDesigner::pasteText(const QString& text)
{
    if (!m_base)
        return;
    TWinControl* target = m_base;
    if (m_selection.size() == 1 && m_selection.first()->isWindowed() && m_selection.first()->acceptsControls())
        target = static_cast<TWinControl*>(m_selection.first());
    if (text.size() > kMaxPasteCharacters)
        throw EDesignerError(QStringLiteral("The clipboard holds %1 characters; at most %2 can be pasted")
                                 .arg(text.size())
                                 .arg(kMaxPasteCharacters));
    QByteArray stream = text.trimmed().isEmpty() ? QByteArray(1, '\0') : textToStream(text);

    QList<QPointer<TControl>> before;
    for (TControl* c : std::as_const(m_selection))
        before.append(c);
    ClearSelection();
    m_renamed.clear();
    QList<QPointer<TComponent>> pasted;
    {
        QBuffer input(&stream);
        input.open(QIODevice::ReadOnly);
        TReader reader(input);
        reader.OnSetName = [this](TReader&, TComponent* component, QString& name) {
            pastedComponentSetName(component, name);
        };
        // A copy from another report may name components this one lacks.
        reader.SetIgnoreUnresolvedReferences(true);
        try {
            reader.ReadComponents(DesignRoot(), target, [&](TComponent* c) { pasted.append(c); });
        } catch (const EComponentModelError& e) {
            // Objects read before the failing one go too: a paste is whole or nothing.
            for (int i = int(pasted.size()) - 1; i >= 0; --i)
                delete pasted.at(i).data();
            m_renamed.clear();
            for (const auto& c : before)
                AddToSelection(c);
            throw EDesignerError(QStringLiteral("The clipboard's components cannot be pasted: %1").arg(e.message()));
        }
    }
    for (const auto& c : pasted) {
        if (auto* control = qobject_cast<TControl*>(c.data()))
            AddToSelection(control);
    }
    // A renamed copy lands one grid step down and right of the original. Controls inside a
    // pasted container keep their place in it.
    for (const auto& c : std::as_const(m_renamed)) {
        auto* control = qobject_cast<TControl*>(c.data());
        if (control && pasted.contains(c))
            control->SetBounds(control->Left() + m_gridX, control->Top() + m_gridY, control->Width(),
                               control->Height());
    }
    m_renamed.clear();
    RefreshSelectionMarks();
    SetGrabHandlesVisible(m_selection.size() == 1);
    PushUndo(RTD::UndoKind::Insert);
    m_acceptedClick = true;
}

// ---- Delete ------------------------------------------------------------------------------

void TRTDesigner::DeleteSelectedControls()
{
    bool doDelete = true;
    if (OnDeleteQuery)
        OnDeleteQuery(this, doDelete);
    if (!doDelete)
        return;
    DropNestedSelection();
    PushUndo(RTD::UndoKind::Delete);
    const QList<TControl*> doomed = m_selection;
    for (int i = int(doomed.size()) - 1; i >= 0; --i) {
        TControl* c = doomed.at(i);
        RemoveFromSelection(c);
        if (OnRemoveControl)
            OnRemoveControl(this, c);
        delete c;
    }
    m_selection.clear();
    m_acceptedClick = false;
}

// ---- Undo --------------------------------------------------------------------------------

const TUndoObject* TRTDesigner::undoRecord(int index) const
{
    return index >= 0 && index < int(m_undo.size()) ? m_undo.at(size_t(index)).get() : nullptr;
}

void TRTDesigner::ClearUndo()
{
    const bool had = !m_undo.empty();
    m_undo.clear();
    if (had && OnUndoChange && !m_destroying)
        OnUndoChange(this);
}

void TRTDesigner::PushUndo(RTD::UndoKind kind)
{
    if (int(m_undo.size()) >= int(m_undoLimit) - 1) {
        while (int(m_undo.size()) > int(m_undoLimit))
            m_undo.erase(m_undo.begin());
    }
    auto record = std::make_unique<TUndoObject>();
    record->Kind = kind;
    QBuffer stream(&record->Stream);
    stream.open(QIODevice::WriteOnly);
    {
        TWriter writer(stream);
        // Each control is its own root, so the controls it holds are not part of the record;
        // its events and references keep their names through the form as lookup root.
        writer.SetLookupRoot(DesignRoot());
        for (TControl* c : m_selection) {
            record->Names.append(c->Name());
            writer.WriteString(c->Parent() ? c->Parent()->Name() : QString());
            writer.WriteString(c->ClassName());
            // The bounds go in as they are: a stream leaves out values equal to the class's
            // defaults, which a restore into a moved control must still set.
            writer.WriteInteger(c->Left());
            writer.WriteInteger(c->Top());
            writer.WriteInteger(c->Width());
            writer.WriteInteger(c->Height());
            writer.WriteRootComponent(c);
        }
        writer.WriteListEnd();
        writer.FlushBuffer();
    }
    m_undo.push_back(std::move(record));
    if (OnUndoChange)
        OnUndoChange(this);
}

TControl* TRTDesigner::findDesignedControl(const QString& name) const
{
    if (!m_base || name.isEmpty())
        return nullptr;
    if (m_base->Name().compare(name, Qt::CaseInsensitive) == 0)
        return m_base;
    TComponent* root = DesignRoot();
    return root ? qobject_cast<TControl*>(root->FindComponent(name)) : nullptr;
}

void TRTDesigner::Undo()
{
    if (m_undo.empty() || !m_base)
        return;
    TUndoObject& record = *m_undo.back();
    m_renamed.clear();
    QList<TControl*> restored;
    const bool insert = record.Kind == RTD::UndoKind::Insert;
    if (insert) {
        // The inserted controls are only freed again: their names are all it takes.
        for (const QString& name : std::as_const(record.Names))
            restored.append(findDesignedControl(name));
    } else if (record.Kind != RTD::UndoKind::PropertiesChanged) {
        QBuffer stream(&record.Stream);
        stream.open(QIODevice::ReadOnly);
        TReader reader(stream);
        reader.OnSetName = [this](TReader&, TComponent* component, QString& name) {
            pastedComponentSetName(component, name);
        };
        reader.SetOwner(DesignRoot());
        reader.SetLookupRoot(DesignRoot());
        reader.SetParent(m_base);
        reader.SetIgnoreUnresolvedReferences(true);
        ClearSelection();
        for (const QString& name : std::as_const(record.Names)) {
            const QString parentName = reader.ReadString();
            const QString className = reader.ReadString();
            QRect bounds;
            bounds.setX(reader.ReadInteger());
            bounds.setY(reader.ReadInteger());
            bounds.setWidth(reader.ReadInteger());
            bounds.setHeight(reader.ReadInteger());
            TControl* control = findDesignedControl(name);
            if (!control && record.Kind != RTD::UndoKind::Delete) {
                // A moved or sized control that is gone (renamed or freed since) is not made
                // anew: only a delete's record brings controls back. Its record is read past.
                delete reader.ReadRootComponent(nullptr);
                continue;
            }
            auto* parent = qobject_cast<TWinControl*>(findDesignedControl(parentName));
            // A parent that is gone (freed since) leaves the control on the base control.
            if (!parent)
                parent = m_base;
            if (!control)
                control = CreateControl(FindClass(className), parent, true, name, 0, 0);
            reader.ReadRootComponent(control);
            control->SetParent(parent);
            control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
            restored.append(control);
        }
    }
    if (insert) {
        for (TControl* c : restored) {
            if (!c || c == m_base)
                continue;
            RemoveFromSelection(c);
            delete c;
        }
    } else {
        for (TControl* c : restored)
            AddToSelection(c);
    }
    RefreshSelectionMarks();
    SetGrabHandlesVisible(m_selection.size() == 1);
    for (const auto& c : std::as_const(m_renamed)) {
        if (auto* control = qobject_cast<TControl*>(c.data()))
            control->SetBounds(control->Left() + m_gridX, control->Top() + m_gridY, control->Width(),
                               control->Height());
    }
    m_renamed.clear();
    m_undo.pop_back();
    if (OnUndoChange)
        OnUndoChange(this);
}
