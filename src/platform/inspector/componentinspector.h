#pragma once

#include "platform/base/propertykind.h"
#include "platform/controls/control.h"

#include <QMetaProperty>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QTreeView;
class TComponentInspector;
class InspectorModel;

enum TInspectorMode {
    imProperties,
    imEvents
};
// The button a row shows while it is edited: none, a drop-down list of values, a spin box's
// arrows, or the "..." of an external editor.
enum TButtonType {
    btNone,
    btDropDown,
    btUpDown,
    btDialog
};

// One row of an inspector: a published property of the instance or of an object nested in it,
// or one member of a set property.
class TProperty
{
public:
    TComponentInspector* Inspector = nullptr;
    QObject* Instance = nullptr; // the object the property belongs to (the nested one for "Font.Name")
    QMetaProperty MetaProperty;
    PropertyKind Kind = PropertyKind::Unsupported;
    QString Name;       // the property's own name ("Name"), or the member's for a set member
    QString Path;       // the dotted name from the inspector's instance ("Font.Style.fsBold")
    int SetMember = -1; // the member's bit for a set-member row, -1 otherwise

    bool IsSetMember() const { return SetMember >= 0; }
    // True for the short, long and wide string kinds.
    bool IsStringKind() const { return Kind == PropertyKind::String && SetMember < 0; }
    // The text the row shows: the property text, or True/False for a set member.
    QString DisplayValue() const;
};

// An editor behind a row's "..." button. Edit returns true when the value changed.
class TPropertyEditor
{
public:
    explicit TPropertyEditor(TProperty& property) : m_property(property) {}
    virtual ~TPropertyEditor() = default;
    virtual bool Edit() { return false; }
    TProperty& Property() const { return m_property; }
    QString Value() const { return m_property.DisplayValue(); }
    // Assigns through the inspector, as a typed value would be, when the text differs.
    void SetValue(const QString& value);

private:
    TProperty& m_property;
};
using TPropertyEditorClass = std::function<std::unique_ptr<TPropertyEditor>(TProperty& property)>;

// The object inspector: the published properties (or, in events mode, the events) of one object
// as an expandable tree of name and value, edited in place. Every value typed or chosen is
// written at once with the property text routines; a refused value leaves the property as it was
// and its error is shown in a message box (HandleException). Nested objects and sets expand into
// their properties and members; enumerations, Booleans and component references get a list of
// their values, integers a spin box.
class TComponentInspector : public TWinControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TComponentInspector(TComponent* AOwner = nullptr);
    ~TComponentInspector() override;

    // The component whose owned components a reference may name (the report form).
    TComponent* Root() const { return m_root; }
    void SetRoot(TComponent* root);
    QObject* Instance() const { return m_instance; }
    // Shows the instance's rows; null shows none.
    void SetInstance(QObject* instance);
    TInspectorMode Mode() const { return m_mode; }
    void SetMode(TInspectorMode mode);
    // "Name=Shown name" lines: the names the rows show.
    QStringList Dictionary() const { return m_dictionary; }
    void SetDictionary(const QStringList& lines);
    // The titles of the name and value columns; the owner gives them in the interface language.
    QString NameTitle() const { return m_nameTitle; }
    QString ValueTitle() const { return m_valueTitle; }
    void SetColumnTitles(const QString& nameTitle, const QString& valueTitle);

    // Rebuilds the rows for the instance, keeping the current row where it still exists.
    void Refresh();
    // The names of the top-level rows, in their order.
    QStringList Items() const;
    // The row of that dotted path ("Font.Style.fsBold"); null when there is none.
    TProperty* Property(const QString& path) const;
    // Edits a row as the user does: the hooks run, then the value is written; false when it
    // was refused (its error is then shown) or a hook took the assignment over.
    bool SetValue(const QString& path, const QString& value);
    // Presses the row's "..." button; false when the row has no external editor or it changed nothing.
    bool EditExternally(const QString& path);
    // Makes the row of that path the current one.
    void SelectRow(const QString& path);

    // The values a row's drop-down list offers, after OnGetValuesList.
    QStringList ValuesList(TProperty& property);
    // The value of `values` that a text typed into a drop-down row stands for: the value itself,
    // the value in another letter case, else the first value that begins with it; nothing when
    // none does (an empty text stands only for an empty value).
    static std::optional<QString> MatchValue(const QString& typed, const QStringList& values);
    TButtonType ButtonType(TProperty& property);
    // The external editor of a row, or null.
    std::unique_ptr<TPropertyEditor> ExternalEditor(TProperty& property);

    QTreeView* treeView() const;
    QAbstractItemModel* model() const;

    // --- Hooks ---------------------------------------------------------------------------------
    std::function<void(TComponentInspector* sender, TProperty& property)> OnSelect;
    // Before a value is written; clearing enableDefault leaves the writing to the hook.
    std::function<void(TComponentInspector* sender, TProperty& property, QString& value, bool& enableDefault)>
        OnSetValue;
    // Whether a row is shown (properties mode only).
    std::function<void(TComponentInspector* sender, TProperty& property, bool& visible)> OnFilter;
    std::function<void(TComponentInspector* sender, TProperty& property, TButtonType& type)> OnGetButtonType;
    std::function<void(TComponentInspector* sender, TProperty& property, bool& enable)> OnGetEnableExternalEditor;
    std::function<void(TComponentInspector* sender, TProperty& property, QStringList& values)> OnGetValuesList;
    std::function<void(TComponentInspector* sender, TProperty& property, TPropertyEditorClass& editorClass)>
        OnGetEditorClass;
    // After a value was written.
    std::function<void(TComponentInspector* sender, TProperty& property)> OnChange;

private:
    friend class InspectorModel;
    QString shownName(const QString& name) const;
    bool writeValue(TProperty& property, QString value);

    QPointer<TComponent> m_root;
    QPointer<QObject> m_instance;
    QMetaObject::Connection m_instanceGone;
    TInspectorMode m_mode = imProperties;
    QStringList m_dictionary;
    QString m_nameTitle = QStringLiteral("Propriedade");
    QString m_valueTitle = QStringLiteral("Valor");
    InspectorModel* m_model = nullptr;
};
