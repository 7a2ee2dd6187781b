/*
 * Shows the properties or the events of one QObject as a two-column tree of names and values, and
 * writes edits back to the object. InspectorModel builds one InspectorNode per designable
 * property, recursing into object-valued properties up to a depth limit and adding one child row
 * per member of a set property. Every row is addressed by a dotted path. InspectorDelegate chooses
 * the in-place editor from ButtonType. Every write goes through SetValue and writeValue, which let
 * OnSetValue veto the default write, then refresh all shown values and fire OnChange.
 */
#include "platform/inspector/componentinspector.h"

#include "platform/base/component.h"
#include "platform/controls/keytimedsearch.h"
#include "platform/controls/showexception.h"
#include "platform/inspector/propertytext.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaEnum>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <limits>
#include <vector>

namespace {
// Nested objects deeper than this are not expanded (a guard against objects that hold
// themselves through a property).
constexpr int kMaxNesting = 6;

// Reads the whole set, turns this member's bit on or off, and spells the result as a bracketed,
// comma-separated list in setMemberNames order. For example, with members A, B and C, where A and
// C are set, turning B on gives [A,B,C]. Bits with no member name are dropped.
QString setTextWith(const TProperty& member, bool on)
{
    qint64 set = enumValue(member.MetaProperty.read(member.Instance));
    const qint64 bit = qint64(1) << member.SetMember;
    set = on ? (set | bit) : (set & ~bit);
    QStringList names;
    for (const auto& [ordinal, name] : setMemberNames(member.MetaProperty.enumerator())) {
        if (set & (qint64(1) << ordinal))
            names << name;
    }
    return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}
}

QString TProperty::DisplayValue() const
{
    // A set member row shows True or False from its own bit of the set.
    if (IsSetMember()) {
        const qint64 set = enumValue(MetaProperty.read(Instance));
        return (set & (qint64(1) << SetMember)) ? QStringLiteral("True") : QStringLiteral("False");
    }
    return LePropriedade(Instance, MetaProperty);
}

void TPropertyEditor::SetValue(const QString& value)
{
    // Nothing is written when the text equals the current shown value or when the property has no
    // inspector.
    if (value != m_property.DisplayValue() && m_property.Inspector)
        m_property.Inspector->SetValue(m_property.Path, value);
}

// --- The rows ------------------------------------------------------------------------------------

struct InspectorNode {
    // A copy of the property description; set member rows share Instance and MetaProperty with
    // their set.
    TProperty property;
    InspectorNode* parent = nullptr;
    std::vector<std::unique_ptr<InspectorNode>> children;
    // Index within the parent's children; createIndex and parent() rely on it matching the vector
    // position.
    int row = 0;
};

class InspectorModel : public QAbstractItemModel
{
public:
    explicit InspectorModel(TComponentInspector* inspector) : QAbstractItemModel(inspector), m_inspector(inspector) {}

    // Replaces the whole tree inside a model reset. The old nodes are freed, so any TProperty
    // pointer taken from Property() becomes invalid. With no instance the tree is empty.
    void rebuild()
    {
        beginResetModel();
        m_root = std::make_unique<InspectorNode>();
        if (QObject* instance = m_inspector->Instance())
            addProperties(*m_root, instance, QString(), 0);
        endResetModel();
    }

    InspectorNode* node(const QModelIndex& index) const
    {
        // An invalid index maps to the root, so top-level calls use the same code as nested ones.
        return index.isValid() ? static_cast<InspectorNode*>(index.internalPointer()) : m_root.get();
    }

    // Walks the path one part at a time, matching each level's child by the accumulated prefix
    // without regard to letter case. For example, "font.size" matches a child with Path "Font" and
    // then that child's "Font.Size". The loop does not stop at the first match, so a later
    // duplicate wins.
    InspectorNode* find(const QString& path) const
    {
        InspectorNode* current = m_root.get();
        QString prefix;
        for (const QString& part : path.split(QLatin1Char('.'))) {
            prefix = prefix.isEmpty() ? part : prefix + QLatin1Char('.') + part;
            InspectorNode* next = nullptr;
            for (const auto& child : current->children) {
                if (child->property.Path.compare(prefix, Qt::CaseInsensitive) == 0)
                    next = child.get();
            }
            current = next;
            if (!current)
                return nullptr;
        }
        return current == m_root.get() ? nullptr : current;
    }

    QModelIndex indexOf(InspectorNode* n, int column = 0) const
    {
        // The root and null both give an invalid index, which the view treats as the top level.
        return n && n != m_root.get() ? createIndex(n->row, column, n) : QModelIndex();
    }

    const InspectorNode* top() const { return m_root.get(); }

    // Every value may change with one write (a size that follows its font), so all are shown anew.
    void valuesChanged()
    {
        // Emits nothing on an empty tree; otherwise refreshes the value column at every level.
        if (rowCount(QModelIndex()) > 0)
            emitChanged(QModelIndex());
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        InspectorNode* p = node(parent);
        // Only two columns exist: 0 for the name and 1 for the value.
        if (!p || row < 0 || row >= int(p->children.size()) || column < 0 || column > 1)
            return QModelIndex();
        return createIndex(row, column, p->children[size_t(row)].get());
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        InspectorNode* n = node(child);
        // Top-level rows report an invalid parent, as the model convention requires.
        if (!child.isValid() || !n || !n->parent || n->parent == m_root.get())
            return QModelIndex();
        return createIndex(n->parent->row, 0, n->parent);
    }

    int rowCount(const QModelIndex& parent) const override
    {
        // Only column 0 carries children.
        if (parent.column() > 0)
            return 0;
        InspectorNode* p = node(parent);
        return p ? int(p->children.size()) : 0;
    }

    int columnCount(const QModelIndex&) const override { return 2; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? m_inspector->NameTitle() : m_inspector->ValueTitle();
        return QVariant();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        InspectorNode* n = node(index);
        if (!index.isValid() || !n)
            return QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            // The name goes through the dictionary, so only the shown text changes; paths keep the
            // real name.
            if (index.column() == 0)
                return m_inspector->shownName(n->property.Name);
            return n->property.DisplayValue();
        }
        return QVariant();
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        InspectorNode* n = node(index);
        if (role != Qt::EditRole || index.column() != 1 || !n)
            return false;
        // No change notice is emitted here; writeValue refreshes the values after every attempt.
        const bool ok = m_inspector->SetValue(n->property.Path, value.toString());
        return ok;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractItemModel::flags(index);
        InspectorNode* n = node(index);
        if (index.column() == 1 && n && editable(n->property))
            f |= Qt::ItemIsEditable;
        return f;
    }

    // The order matters. A set member is always editable. A dialog on an object-valued property is
    // offered even when the property is read-only. Otherwise a read-only property is refused
    // unless it is a string list. A dialog is then enough, and any remaining property is editable
    // only with a text, integer or value-list editor.
    bool editable(TProperty& p) const
    {
        if (p.IsSetMember())
            return true;
        // An object's external editor changes the object itself (a query's SQL lines), so its
        // "..." is offered also when the property cannot be given another object.
        const TButtonType button = m_inspector->ButtonType(p);
        if (button == btDialog && p.Kind == PropertyKind::Persistent)
            return true;
        if (!p.MetaProperty.isWritable() && p.Kind != PropertyKind::StringList)
            return false;
        if (button == btDialog)
            return true;
        switch (propertyKindInfo(p.Kind).editor) {
        case PropertyEditorKind::Text:
        case PropertyEditorKind::Integer:
        case PropertyEditorKind::Values:
            return true;
        default:
            return false;
        }
    }

private:
    // Emits a change for column 1 of every row at this level, then recurses into each row's
    // children; names in column 0 are not refreshed.
    void emitChanged(const QModelIndex& parent)
    {
        const int rows = rowCount(parent);
        if (rows == 0)
            return;
        Q_EMIT dataChanged(index(0, 1, parent), index(rows - 1, 1, parent));
        for (int r = 0; r < rows; ++r)
            emitChanged(index(r, 0, parent));
    }

    // Builds the children of parent from object's designable, readable properties, starting at
    // firstStreamProperty(). They are sorted by name, ignoring letter case, and then numbered.
    void addProperties(InspectorNode& parent, QObject* object, const QString& prefix, int depth)
    {
        const QMetaObject* mo = object->metaObject();
        std::vector<std::unique_ptr<InspectorNode>> rows;
        for (int i = firstStreamProperty(); i < mo->propertyCount(); ++i) {
            const QMetaProperty mp = mo->property(i);
            if (!mp.isReadable() || !mp.isDesignable())
                continue;
            const PropertyKind kind = propertyKind(mp);
            const bool isEvent = kind == PropertyKind::Method;
            // Events mode keeps method properties and properties mode keeps the rest.
            // Object-valued properties pass in both modes so their nested rows can be examined.
            if (isEvent != (m_inspector->Mode() == imEvents) && kind != PropertyKind::Persistent)
                continue;
            auto n = std::make_unique<InspectorNode>();
            TProperty& p = n->property;
            p.Inspector = m_inspector;
            p.Instance = object;
            p.MetaProperty = mp;
            p.Kind = kind;
            p.Name = QString::fromLatin1(mp.name());
            p.Path = prefix.isEmpty() ? p.Name : prefix + QLatin1Char('.') + p.Name;
            if (kind == PropertyKind::Persistent) {
                QObject* nested = mp.read(object).value<QObject*>();
                // A null object, or one at depth kMaxNesting, drops the row itself, not just its
                // children.
                if (!nested || depth >= kMaxNesting)
                    continue;
                addProperties(*n, nested, p.Path, depth + 1);
                // In events mode a nested object shows only when it has events of its own.
                if (m_inspector->Mode() == imEvents && n->children.empty())
                    continue;
            } else if (kind == PropertyKind::Set) {
                addMembers(*n);
            }
            // The filter runs only in properties mode, after the row's children are built; a
            // hidden row takes its children with it.
            if (m_inspector->Mode() == imProperties && m_inspector->OnFilter) {
                bool visible = true;
                m_inspector->OnFilter(m_inspector, p, visible);
                if (!visible)
                    continue;
            }
            rows.push_back(std::move(n));
        }
        // A stable sort, so equal names keep the meta-object order; row numbers are given only
        // after sorting.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a->property.Name.compare(b->property.Name, Qt::CaseInsensitive) < 0;
        });
        for (auto& n : rows) {
            n->parent = &parent;
            n->row = int(parent.children.size());
            parent.children.push_back(std::move(n));
        }
    }

    // Adds one child per set member. Each child copies the set's property and sets SetMember to
    // the member's bit, with a path of the form Set.Member, so reading or writing it acts on the
    // whole set.
    static void addMembers(InspectorNode& set)
    {
        for (const auto& [bit, name] : setMemberNames(set.property.MetaProperty.enumerator())) {
            auto n = std::make_unique<InspectorNode>();
            n->property = set.property;
            n->property.Name = name;
            n->property.Path = set.property.Path + QLatin1Char('.') + name;
            n->property.SetMember = bit;
            n->parent = &set;
            n->row = int(set.children.size());
            set.children.push_back(std::move(n));
        }
    }

    TComponentInspector* m_inspector;
    std::unique_ptr<InspectorNode> m_root = std::make_unique<InspectorNode>();
};

// --- In-place editors ----------------------------------------------------------------------------

namespace {
class InspectorDelegate : public QStyledItemDelegate
{
public:
    InspectorDelegate(TComponentInspector* inspector, InspectorModel* model)
        : QStyledItemDelegate(inspector->widget()), m_inspector(inspector), m_model(model)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        InspectorNode* n = m_model->node(index);
        // Only the value column gets an editor.
        if (!n || index.column() != 1)
            return nullptr;
        TProperty& p = n->property;
        const TButtonType button = m_inspector->ButtonType(p);
        if (button == btDialog) {
            auto* box = new QWidget(parent);
            box->setAutoFillBackground(true);
            auto* layout = new QHBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            auto* line = new QLineEdit(box);
            line->setObjectName(QStringLiteral("text"));
            // The text can be typed only when the property's editor kind is Text; otherwise only
            // the "..." button changes the value.
            line->setReadOnly(propertyKindInfo(p.Kind).editor != PropertyEditorKind::Text);
            auto* dots = new QToolButton(box);
            dots->setText(QStringLiteral("..."));
            layout->addWidget(line, 1);
            layout->addWidget(dots);
            // The view gives the focus to the box it opened: typing goes into the text, not to
            // the view (whose type-ahead would jump to another row and open that one).
            box->setFocusProxy(line);
            const QString path = p.Path;
            // The external editor is modal: the view may close and free this in-place editor
            // while it runs (the focus leaves it), so the line is reached only if it survived.
            QObject::connect(dots, &QToolButton::clicked, box,
                             [inspector = m_inspector, path, line = QPointer<QLineEdit>(line)] {
                                 runGuarded([&] { inspector->EditExternally(path); });
                                 // The property is looked up again by path rather than kept from
                                 // before, since the tree may have been rebuilt while the editor
                                 // ran.
                                 if (TProperty* q = inspector->Property(path); q && line)
                                     line->setText(q->DisplayValue());
                             });
            return box;
        }
        if (button == btDropDown) {
            // Typed or chosen: the text box completes a value from its start (in any letter
            // case) and Enter writes it; the list writes a choice at once.
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            // NoInsert keeps typed text from being added to the list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(m_inspector->ValuesList(p));
            combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
            combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
            // Choosing from the list commits at once; const_cast is needed because createEditor is
            // const while commitData is a signal.
            QObject::connect(combo, &QComboBox::activated, combo, [this, combo] {
                auto* self = const_cast<InspectorDelegate*>(this);
                Q_EMIT self->commitData(combo);
            });
            return combo;
        }
        if (button == btUpDown) {
            auto* spin = new QSpinBox(parent);
            qint64 min = std::numeric_limits<int>::min();
            qint64 max = std::numeric_limits<int>::max();
            integerRange(p.MetaProperty.metaType(), min, max);
            // The type's range is clamped to int, since QSpinBox holds an int; a 64-bit range is
            // cut to the int limits.
            spin->setRange(int(std::max<qint64>(min, std::numeric_limits<int>::min())),
                           int(std::min<qint64>(max, std::numeric_limits<int>::max())));
            return spin;
        }
        // Every other property gets a plain line edit.
        return new QLineEdit(parent);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // An exact, case-sensitive match comes first. A missing non-empty value is added so
            // the current value still shows. An empty value picks an empty item when the list has
            // one, and no line otherwise.
            const int i = combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
            if (i < 0 && !text.isEmpty())
                combo->addItem(text);
            combo->setCurrentIndex(i >= 0 ? i : combo->findText(text));
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            spin->setValue(text.toInt());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
        } else if (auto* inner = editor->findChild<QLineEdit*>(QStringLiteral("text"))) {
            inner->setText(text);
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            InspectorNode* n = m_model->node(index);
            if (!n)
                return;
            // Typed text is matched against the list. With no match nothing is written and the
            // refusal is reported after the editor closes.
            const std::optional<QString> value = TComponentInspector::MatchValue(combo->currentText(), valuesOf(combo));
            if (!value) {
                refuseLater(combo->currentText(), n->property.Path);
                return;
            }
            text = *value;
        } else if (auto* spin = qobject_cast<QSpinBox*>(editor))
            text = QString::number(spin->value());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            text = line->text();
        else if (auto* inner = editor->findChild<QLineEdit*>(QStringLiteral("text")); inner && !inner->isReadOnly())
            text = inner->text();
        else
            return;
        // The write happens only when the text differs from the current value.
        if (text != index.data(Qt::EditRole).toString())
            model->setData(index, text, Qt::EditRole);
    }

private:
    static QStringList valuesOf(const QComboBox* combo)
    {
        QStringList values;
        for (int i = 0; i < combo->count(); ++i)
            values << combo->itemText(i);
        return values;
    }

    // The refusal is told once the editor has closed: a box opened while the editor commits
    // takes its focus, and the editor, losing it, would commit (and refuse) again under the box.
    void refuseLater(const QString& text, const QString& path) const
    {
        QMetaObject::invokeMethod(
            m_inspector,
            [text, path] {
                runGuarded(
                    [&] { throw EConvertError(QStringLiteral("'%1' is not a valid value for %2").arg(text, path)); });
            },
            Qt::QueuedConnection);
    }

    TComponentInspector* m_inspector;
    InspectorModel* m_model;
};
}

// --- The inspector -------------------------------------------------------------------------------

// A row is found by typing its name: timed by the keys, so a stall between two of them does not
// split the name.
TComponentInspector::TComponentInspector(TComponent* AOwner) : TWinControl(AOwner, new KeyTimedSearchView<QTreeView>)
{
    m_model = new InspectorModel(this);
    QTreeView* view = treeView();
    view->setModel(m_model);
    view->setItemDelegate(new InspectorDelegate(this, m_model));
    // CurrentChanged opens the editor as soon as a row becomes current, so moving through the rows
    // puts each value in edit at once.
    view->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    view->setAlternatingRowColors(true);
    view->setUniformRowHeights(true);
    view->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    view->header()->setStretchLastSection(true);
    view->setColumnWidth(0, 110);
    // OnSelect runs through runGuarded for each new current row, including rows chosen by
    // SelectRow.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        InspectorNode* n = m_model->node(current);
        if (current.isValid() && n && OnSelect)
            runGuarded([&] { OnSelect(this, n->property); });
    });
}

TComponentInspector::~TComponentInspector() = default;

QTreeView* TComponentInspector::treeView() const
{
    return static_cast<QTreeView*>(widget());
}

QAbstractItemModel* TComponentInspector::model() const
{
    return m_model;
}

void TComponentInspector::SetRoot(TComponent* root)
{
    m_root = root;
}

void TComponentInspector::SetInstance(QObject* instance)
{
    // Setting the same instance again does nothing.
    if (m_instance == instance)
        return;
    // Drops the destroyed link to the previous instance, so its end no longer refreshes this
    // inspector.
    QObject::disconnect(m_instanceGone);
    m_instance = instance;
    // The rows hold the instance and its nested objects: when it goes, they go with it, before
    // the next paint reads a property of an object that no longer exists.
    if (instance)
        m_instanceGone = connect(instance, &QObject::destroyed, this, [this] { Refresh(); });
    Refresh();
}

void TComponentInspector::SetMode(TInspectorMode mode)
{
    m_mode = mode;
    Refresh();
}

void TComponentInspector::SetDictionary(const QStringList& lines)
{
    m_dictionary = lines;
    Refresh();
}

void TComponentInspector::SetColumnTitles(const QString& nameTitle, const QString& valueTitle)
{
    m_nameTitle = nameTitle;
    m_valueTitle = valueTitle;
    Q_EMIT m_model->headerDataChanged(Qt::Horizontal, 0, 1);
}

// Dictionary lines have the form Name=Shown. The first line starting with the name and "=", in any
// letter case, gives the shown text; for example, "Caption=Title" shows Caption as Title. With no
// matching line the name is shown as it is.
QString TComponentInspector::shownName(const QString& name) const
{
    const QString key = name + QLatin1Char('=');
    for (const QString& line : m_dictionary) {
        if (line.startsWith(key, Qt::CaseInsensitive))
            return line.mid(key.size());
    }
    return name;
}

void TComponentInspector::Refresh()
{
    QTreeView* view = treeView();
    // The current row's path is kept across the rebuild and selected again if a row with that path
    // still exists.
    const QString current = [&] {
        InspectorNode* n = m_model->node(view->currentIndex());
        return view->currentIndex().isValid() && n ? n->property.Path : QString();
    }();
    m_model->rebuild();
    if (!current.isEmpty())
        SelectRow(current);
}

// Only top-level names, in the tree's sorted order.
QStringList TComponentInspector::Items() const
{
    QStringList names;
    for (const auto& child : m_model->top()->children)
        names << child->property.Name;
    return names;
}

TProperty* TComponentInspector::Property(const QString& path) const
{
    InspectorNode* n = m_model->find(path);
    // A pointer into the tree that becomes invalid at the next rebuild.
    return n ? &n->property : nullptr;
}

void TComponentInspector::SelectRow(const QString& path)
{
    InspectorNode* n = m_model->find(path);
    if (!n)
        return;
    const QModelIndex index = m_model->indexOf(n);
    treeView()->scrollTo(index);
    treeView()->selectionModel()->setCurrentIndex(index,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TComponentInspector::SetValue(const QString& path, const QString& value)
{
    TProperty* p = Property(path);
    if (!p)
        return false;
    // A copy: a hook may rebuild the rows.
    TProperty property = *p;
    return writeValue(property, value);
}

bool TComponentInspector::writeValue(TProperty& property, QString value)
{
    bool written = false;
    runGuarded([&] {
        QString text = value;
        // A set member takes only True or False, in any letter case; anything else throws
        // EConvertError inside runGuarded, and nothing is written. The value is then turned into
        // the whole set's text with this bit changed.
        if (property.IsSetMember()) {
            const bool on = text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            if (!on && text.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0)
                throw EConvertError(QStringLiteral("'%1' is not True or False").arg(text));
            text = setTextWith(property, on);
        }
        bool enableDefault = true;
        if (OnSetValue)
            OnSetValue(this, property, value, enableDefault);
        if (!enableDefault)
            return;
        // For other properties the text is taken from value only after the hook has run.
        if (!property.IsSetMember())
            text = value;
        GravaPropriedade(property.Instance, QString::fromLatin1(property.MetaProperty.name()), text);
        written = true;
    });
    // Values are refreshed after every attempt, including failed or cancelled ones, so the rows
    // show what the object actually holds; OnChange runs only after a write.
    m_model->valuesChanged();
    if (written && OnChange)
        runGuarded([&] { OnChange(this, property); });
    return written;
}

TButtonType TComponentInspector::ButtonType(TProperty& property)
{
    TButtonType type = btNone;
    // Set members always get a drop-down of False and True; other properties take the button from
    // their editor kind, and OnGetButtonType may override either choice.
    if (!property.IsSetMember()) {
        switch (propertyKindInfo(property.Kind).editor) {
        case PropertyEditorKind::Values:
            type = btDropDown;
            break;
        case PropertyEditorKind::Integer:
            type = btUpDown;
            break;
        case PropertyEditorKind::Dialog:
            type = btDialog;
            break;
        default:
            break;
        }
    } else {
        type = btDropDown;
    }
    if (OnGetButtonType)
        OnGetButtonType(this, property, type);
    return type;
}

std::optional<QString> TComponentInspector::MatchValue(const QString& typed, const QStringList& values)
{
    // The typed text is trimmed, then matched in order: exactly, then as a whole word in any
    // letter case, then as the start of the first value that begins with it. For example, with
    // False and True, " t" gives True and "x" gives no value. Empty text is accepted only through
    // an exact match, such as an empty item.
    const QString text = typed.trimmed();
    if (values.contains(text))
        return text;
    for (const QString& value : values) {
        if (value.compare(text, Qt::CaseInsensitive) == 0)
            return value;
    }
    if (text.isEmpty())
        return std::nullopt;
    for (const QString& value : values) {
        if (value.startsWith(text, Qt::CaseInsensitive))
            return value;
    }
    return std::nullopt;
}

QStringList TComponentInspector::ValuesList(TProperty& property)
{
    QStringList values;
    // Booleans and set members share the same two-value list.
    if (property.IsSetMember() || property.Kind == PropertyKind::Bool) {
        values = {QStringLiteral("False"), QStringLiteral("True")};
    } else if (property.Kind == PropertyKind::Enum) {
        const QMetaEnum e = property.MetaProperty.enumerator();
        for (int i = 0; i < e.keyCount(); ++i)
            values << QString::fromLatin1(e.key(i));
    } else if (property.Kind == PropertyKind::ComponentRef) {
        // The components of the form that fit the property's class; the current one, which may
        // live outside the form (the shared connection), always.
        values << QString();
        const QMetaObject* wanted = property.MetaProperty.metaType().metaObject();
        if (m_root) {
            // With no meta-object for the property's type, only the empty entry and the current
            // value are offered.
            if (wanted && m_root->metaObject()->inherits(wanted))
                values << m_root->Name();
            for (int i = 0; i < m_root->ComponentCount(); ++i) {
                TComponent* c = m_root->Components(i);
                if (c && !c->Name().isEmpty() && wanted && c->metaObject()->inherits(wanted))
                    values << c->Name();
            }
        }
        const QString current = property.DisplayValue();
        if (!current.isEmpty() && !values.contains(current))
            values << current;
        std::sort(values.begin() + 1, values.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    } else if (property.Kind == PropertyKind::Method) {
        const QString current = property.DisplayValue();
        // An event offers only the empty entry and its current handler.
        values << QString();
        if (!current.isEmpty())
            values << current;
    }
    // The hook may change the list after it has been built.
    if (OnGetValuesList)
        OnGetValuesList(this, property, values);
    return values;
}

std::unique_ptr<TPropertyEditor> TComponentInspector::ExternalEditor(TProperty& property)
{
    // Enabled by default only for dialog properties; OnGetEnableExternalEditor may turn it on or
    // off. With no editor class from OnGetEditorClass, there is no external editor.
    bool enable = ButtonType(property) == btDialog;
    if (OnGetEnableExternalEditor)
        OnGetEnableExternalEditor(this, property, enable);
    if (!enable)
        return nullptr;
    TPropertyEditorClass editorClass;
    if (OnGetEditorClass)
        OnGetEditorClass(this, property, editorClass);
    return editorClass ? editorClass(property) : nullptr;
}

bool TComponentInspector::EditExternally(const QString& path)
{
    TProperty* p = Property(path);
    if (!p)
        return false;
    // A copy, so the editor keeps a valid property even if the tree is rebuilt while it runs.
    TProperty property = *p;
    std::unique_ptr<TPropertyEditor> editor = ExternalEditor(property);
    if (!editor)
        return false;
    const bool changed = editor->Edit();
    // Values are refreshed whether or not the editor reports a change.
    m_model->valuesChanged();
    return changed;
}
