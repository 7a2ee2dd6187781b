#pragma once

#include "platform/base/component.h"
#include "platform/script/lang/host.h"

#include <QHash>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace Script {
class Interpreter;
}

// Connects a script to the component model: the report form's components are globals by name
// ("Form" is the form itself), registered classes and enumeration values are names too, and
// objects expose their published Qt properties (nested objects, string lists, enumerations by
// name or value, sets, component references) and invokable methods. Event properties are bound
// to script routines through `eventBinder`.
class ComponentBridge : public Script::Host
{
public:
    explicit ComponentBridge(TComponent* form = nullptr);
    ~ComponentBridge() override;

    TComponent* form() const { return m_form; }
    void setForm(TComponent* form) { m_form = form; }

    // Loads System and then every library registered to load by default (the unmarked entries
    // of the script-library list); with an empty list (a bare test or tool), the standard set.
    void loadDefaultLibraries(Script::Interpreter& interpreter) const;
    // The library names loadDefaultLibraries loads.
    static QStringList defaultLibraryNames();

    // Where output and errors go; by default nowhere.
    std::function<void(const QString&)> writer;
    std::function<void(const Script::ScriptError&)> errorSink;
    // Binds an event property of `object` to the script routine named `handler` (empty: unbind).
    // False when the binding cannot be made; the script then gets an error at its line.
    std::function<bool(QObject* object, const QMetaProperty& property, const QString& handler)> eventBinder;

    bool resolveGlobal(const QString& name, Script::Value& out, bool& constant) override;
    bool getMember(const Script::Value& object, const QString& name, Script::Value& out) override;
    bool setMember(const Script::Value& object, const QString& name, const Script::Value& value) override;
    bool getIndexed(const Script::Value& object, const QString& name, const Script::ArgList& index,
                    Script::Value& out) override;
    bool setIndexed(const Script::Value& object, const QString& name, const Script::ArgList& index,
                    const Script::Value& value) override;
    bool callMethod(const Script::Value& object, const QString& name, Script::ArgList& args, quint64& byRef,
                    Script::Value& result) override;
    bool hasMethod(const Script::Value& object, const QString& name) override;
    bool loadUnit(const QString& name) override;
    void write(const QString& text) override;
    void reportError(const Script::ScriptError& error) override;

    // Objects a script created without an owner (TStringList.Create) live until the script
    // frees them or the bridge goes.
    QObject* orphanage() { return &m_orphans; }

private:
    int findProperty(const QMetaObject* meta, const QString& name);

    QPointer<TComponent> m_form;
    QHash<QPair<const QMetaObject*, QString>, int> m_propertyCache;
    // The Canvas of each paint box a script drew on (it keeps the pen position and the font
    // colour between calls).
    QHash<const QObject*, std::shared_ptr<Script::ObjectData>> m_canvases;
    QObject m_orphans;
};

// Conversions between script values and Qt values of a given type.
Script::Value scriptValue(const QVariant& value);
// The value as a QVariant of type `type`; throws a conversion error when it has no such form.
QVariant qtValue(const Script::Value& value, QMetaType type);
// A property's value as a script value (enumerations as their numbers, flags as sets, string
// lists and nested objects as objects, events as the handler's name).
Script::Value readProperty(QObject* object, const QMetaProperty& property);
// Writes a script value into a property, converting by the property's kind.
void writeProperty(QObject* object, const QMetaProperty& property, const Script::Value& value);
