/*
 * Connects the script interpreter to the Qt objects of a report form. Global names resolve, in
 * order, to the form, its components, registered classes, enumeration names, and colour or cursor
 * identifiers. Member and indexed access goes through the meta-object system, with hand-written
 * cases for owners, parents, grid cells, string lists, collections and dataset fields. Calls go to
 * public invokable methods or slots, and arguments passed by reference are written back. A paint
 * box gets a script-only Canvas whose Pen, Brush and Font draw on the painter of the paint under
 * way. Property lookups are cached per class and name, and script-created objects without an owner
 * are parented to a holder in the bridge.
 */
#include "platform/script/componentbridge.h"

#include "platform/base/classregistry.h"
#include "platform/base/collection.h"
#include "platform/base/color.h"
#include "platform/base/component.h"
#include "platform/base/cursor.h"
#include "platform/base/integerconsts.h"
#include "platform/base/method.h"
#include "platform/base/propertykind.h"
#include "platform/base/stringlist.h"
#include "platform/controls/control.h"
#include "platform/controls/grids.h"
#include "platform/controls/systemcontrols.h"
#include "platform/script/lang/classinfo.h"
#include "platform/script/lang/interpreter.h"
#include "platform/script/scriptlibraries.h"
#include "platform/script/standardlibraries.h"

#include <QFontMetrics>
#include <QMetaEnum>
#include <QPainter>
#include <QMetaMethod>
#include <QSet>

using Script::ArgList;
using Script::objectValue;
using Script::Value;
using Script::ValueType;

namespace {
// Enumeration values by name, for scripts that name them (alClient, fsBold, taCenter): those of
// every registered class and of the classes and enumerations its properties use (TFont of
// Font). Flags values are bit positions, the members of a set.
void addEnumeration(QHash<QString, qint64>& table, const QMetaEnum& e)
{
    // Each key is stored lower-cased, so scripts look names up case-insensitively; a later key
    // with the same name replaces the earlier value.
    for (int k = 0; k < e.keyCount(); ++k) {
        qint64 v = e.value(k);
        if (e.isFlag()) {
            int bit = -1;
            // A flag key counts only when its value is exactly one bit: fsItalic = 2 is stored as
            // 1, while a combined mask such as 6 or a zero value leaves bit at -1 and is skipped.
            for (int b = 0; b < 63; ++b) {
                if (v == (qint64(1) << b))
                    bit = b;
            }
            if (bit < 0)
                continue;
            v = bit;
        }
        table.insert(QString::fromLatin1(e.key(k)).toLower(), v);
    }
}

// Walks a class, the classes its QObject-pointer properties point to, and its base classes. The
// seen set stops a class from being walked twice, and also stops the recursion when property types
// refer back to each other.
void addClassEnumerations(QHash<QString, qint64>& table, QSet<const QMetaObject*>& seen, const QMetaObject* meta)
{
    if (!meta || seen.contains(meta))
        return;
    seen.insert(meta);
    for (int i = 0; i < meta->enumeratorCount(); ++i)
        addEnumeration(table, meta->enumerator(i));
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isEnumType())
            addEnumeration(table, p.enumerator());
        // A property holding a QObject pointer (Font of type TFont*) adds the pointed class's
        // enumerations too, through that type's own meta-object.
        if (p.metaType().flags() & QMetaType::PointerToQObject)
            addClassEnumerations(table, seen, p.metaType().metaObject());
    }
    addClassEnumerations(table, seen, meta->superClass());
}

// The table is filled the first time (classCount starts at -1) and again whenever the number of
// registered classes differs. Because seen persists, a refill only walks classes not visited
// before.
const QHash<QString, qint64>& enumerationNames()
{
    static QHash<QString, qint64> table;
    static QSet<const QMetaObject*> seen;
    static int classCount = -1;
    const QList<const QMetaObject*> classes = RegisteredClasses();
    if (classCount == classes.size())
        return table;
    classCount = int(classes.size());
    for (const QMetaObject* meta : classes)
        addClassEnumerations(table, seen, meta);
    return table;
}

// Scans from the last method down, so a method declared in a derived class, which has a higher
// index, wins over a base-class method of the same name and count. Matches are public methods or
// slots with exactly argCount parameters, names compared case-insensitively; signals and
// constructors never match. An invalid QMetaMethod means none was found.
QMetaMethod findMethod(const QMetaObject* meta, const QString& name, int argCount)
{
    const QByteArray wanted = name.toLatin1();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot)
            continue;
        if (m.access() != QMetaMethod::Public)
            continue;
        if (m.parameterCount() == argCount && m.name().compare(wanted, Qt::CaseInsensitive) == 0)
            return m;
    }
    return QMetaMethod();
}

// Holds the argument and return storage of one meta-method call.
Value invoke(QObject* target, const QMetaMethod& method, ArgList& args, quint64& byRef)
{
    constexpr int kMaxArgs = 9; // what QMetaMethod::invoke takes
    if (method.parameterCount() > kMaxArgs)
        throw Script::ConversionError{
            QStringLiteral("Method '%1' takes too many arguments").arg(QLatin1String(method.name()))};
    // The QVariants must stay alive until invoke returns, since each QGenericArgument only points
    // into its storage entry. Entries past the parameter count stay empty and are passed as unused
    // arguments.
    QVariant storage[kMaxArgs];
    QGenericArgument generic[kMaxArgs];
    const QList<QByteArray> typeNames = method.parameterTypes();
    for (int i = 0; i < method.parameterCount(); ++i) {
        QMetaType type = method.parameterMetaType(i);
        // Qt knows no type for a reference parameter ("bool&"): the value is converted to the
        // referred type and handed on under the method's own type name, unconverted.
        const bool reference = typeNames.at(i).endsWith('&');
        if (reference && !type.isValid())
            type = QMetaType::fromName(typeNames.at(i).chopped(1));
        storage[i] = qtValue(args[i], type);
        generic[i] = QGenericArgument(reference ? typeNames.at(i).constData() : type.name(), storage[i].data());
    }
    const QMetaType returnType = method.returnMetaType();
    QVariant ret;
    QGenericReturnArgument retArg;
    if (returnType.isValid() && returnType.id() != QMetaType::Void) {
        // A default-constructed value of the return type gives invoke a correctly typed buffer to
        // write into. For void methods retArg stays empty and ret stays invalid, so the script
        // gets an empty Value.
        ret = QVariant(returnType);
        retArg = QGenericReturnArgument(returnType.name(), ret.data());
    }
    const bool ok = method.invoke(target, Qt::DirectConnection, retArg, generic[0], generic[1], generic[2], generic[3],
                                  generic[4], generic[5], generic[6], generic[7], generic[8]);
    // QMetaMethod::invoke returns false when the argument types it is handed do not fit the
    // method's signature.
    if (!ok)
        throw Script::ConversionError{QStringLiteral("Method '%1' cannot be called").arg(QLatin1String(method.name()))};
    // Reference parameters (Type&) hand their new value back.
    for (int i = 0; i < method.parameterCount(); ++i) {
        if (method.parameterTypes().at(i).endsWith('&')) {
            args[i] = scriptValue(storage[i]);
            // Bit i marks argument i as changed, so the caller can copy it back into the script
            // variable. For Method(int, QString&), byRef gets bit 1, value 2.
            byRef |= quint64(1) << i;
        }
    }
    return ret.isValid() ? scriptValue(ret) : Value();
}

// An indexed property that a class offers as an invokable method taking the indexes
// (TFields::Fields(int)), read through that method.
bool readThroughMethod(QObject* target, const QString& name, const ArgList& index, Value& out)
{
    // The number of indexes picks the overload. A void method cannot yield a value, so it is
    // refused and the caller can try something else. The index list is copied because invoke may
    // write reference results back into it.
    const QMetaMethod method = findMethod(target->metaObject(), name, int(index.size()));
    if (!method.isValid() || method.returnMetaType().id() == QMetaType::Void)
        return false;
    ArgList args = index;
    quint64 byRef = 0;
    out = invoke(target, method, args, byRef);
    return true;
}

// The field a dataset's FieldValues['NAME'] names, through its FieldByName.
QObject* fieldOf(QObject* dataSet, const ArgList& index)
{
    Value field;
    // Only a single index is a field name; a dataset without FieldByName, or a result that is not
    // an object, gives null.
    if (index.size() != 1 || !readThroughMethod(dataSet, QStringLiteral("FieldByName"), index, field))
        return nullptr;
    return field.toQObject();
}

// ---- The Canvas of a paint box: drawing in its OnPaint, on the painter of that paint.

struct CanvasData : Script::ObjectData {
    // QPointer turns a destroyed paint box into null, so painterOf raises instead of touching
    // freed memory.
    QPointer<TPaintBox> box;
    // QPainter keeps no current position, so MoveTo/LineTo keep theirs here; it lives as long as
    // this canvas data.
    QPoint penPos;
    // Text colour is kept apart because the painter has one pen for both lines and text; TextOut
    // swaps it in only while drawing.
    QColor fontColor = Qt::black;
    explicit CanvasData(TPaintBox* b) : box(b) {}
    const Script::ClassInfo* classInfo() const override;
};

// The canvas's Pen, Brush or Font.
struct CanvasPartData : Script::ObjectData {
    enum Part {
        Pen,
        Brush,
        Font
    };
    // Holding the canvas keeps its data alive for as long as a script keeps a Pen, Brush or Font
    // value.
    std::shared_ptr<CanvasData> canvas;
    Part part;
    CanvasPartData(std::shared_ptr<CanvasData> c, Part p) : canvas(std::move(c)), part(p) {}
    const Script::ClassInfo* classInfo() const override;
};

CanvasData& canvasOf(Script::CallContext& c)
{
    // The cast holds because the callers are methods of the TCanvas class, which
    // CanvasData::classInfo reports for its objects.
    return *static_cast<CanvasData*>(const_cast<Script::ObjectData*>(c.self.objectData()));
}

QPainter& painterOf(CanvasData& canvas)
{
    // There is no painter when the box is gone or currentPainter returns null; every drawing call
    // and part property then raises.
    QPainter* p = canvas.box ? canvas.box->currentPainter() : nullptr;
    if (!p)
        throw Script::ConversionError{QStringLiteral("A paint box's Canvas is drawn on only in its OnPaint")};
    return *p;
}

int intArg(Script::CallContext& c, int i)
{
    // Clamped before narrowing to int, so a huge script number cannot wrap: 5000000000 becomes
    // 1000000.
    return int(qBound<qint64>(qint64(-1000000), c.arg(i).toInteger(), qint64(1000000)));
}

QRect rectArgs(Script::CallContext& c)
{
    // Scripts pass left, top, right, bottom with right and bottom exclusive, while QRect's corner
    // form is inclusive. Hence the -1: (0, 0, 10, 5) becomes a 10 by 5 rectangle.
    return QRect(QPoint(intArg(c, 0), intArg(c, 1)), QPoint(intArg(c, 2) - 1, intArg(c, 3) - 1));
}

void addCanvasMethod(Script::ClassInfo* cls, const char* name, int args,
                     std::function<Value(CanvasData&, QPainter&, Script::CallContext&)> body)
{
    Script::NativeRoutine r;
    r.name = QString::fromLatin1(name);
    r.minArgs = r.maxArgs = args;
    // painterOf runs before the body for every method, so even MoveTo or TextWidth raises outside
    // a paint.
    r.function = [body](Script::CallContext& c) {
        CanvasData& canvas = canvasOf(c);
        return body(canvas, painterOf(canvas), c);
    };
    cls->addMethod(r);
}

const Script::ClassInfo* canvasPartClass(CanvasPartData::Part part)
{
    // Each part's class is defined once, on first use, and cached. The Part value indexes both
    // this array and names: Pen 0, Brush 1, Font 2.
    static Script::ClassInfo* classes[3] = {};
    if (classes[part])
        return classes[part];
    static const char* const names[] = {"TPen", "TBrush", "TFont"};
    Script::ClassInfo* cls = Script::defineClass(QString::fromLatin1(names[part]), nullptr);
    auto partOf = [](Script::CallContext& c) -> CanvasPartData& {
        return *static_cast<CanvasPartData*>(const_cast<Script::ObjectData*>(c.self.objectData()));
    };
    cls->addProperty(
        QStringLiteral("Color"),
        [partOf](Script::CallContext& c) {
            CanvasPartData& d = partOf(c);
            QPainter& p = painterOf(*d.canvas);
            // The font's colour comes from the canvas, not the painter, whose pen colour belongs
            // to lines.
            const QColor color = d.part == CanvasPartData::Pen     ? p.pen().color()
                                 : d.part == CanvasPartData::Brush ? p.brush().color()
                                                                   : d.canvas->fontColor;
            return Value(qint64(TColor::fromQColor(color).value));
        },
        [partOf](Script::CallContext& c) {
            CanvasPartData& d = partOf(c);
            QPainter& p = painterOf(*d.canvas);
            // A TColor is built from the low 32 bits of the script integer.
            const QColor color = TColor(qint32(c.arg(0).toInteger())).toQColor();
            if (d.part == CanvasPartData::Pen) {
                QPen pen = p.pen();
                pen.setColor(color);
                p.setPen(pen);
            } else if (d.part == CanvasPartData::Brush) {
                // A colour passed to setBrush makes a solid brush, replacing any pattern.
                p.setBrush(color);
            } else {
                d.canvas->fontColor = color;
            }
            return Value();
        });
    if (part == CanvasPartData::Pen) {
        cls->addProperty(
            QStringLiteral("Width"),
            [partOf](Script::CallContext& c) { return Value(qint64(painterOf(*partOf(c).canvas).pen().width())); },
            [partOf](Script::CallContext& c) {
                QPainter& p = painterOf(*partOf(c).canvas);
                QPen pen = p.pen();
                // Widths are bounded to 0..1000; in Qt, width 0 is a one-pixel cosmetic pen.
                pen.setWidth(int(qBound<qint64>(qint64(0), c.arg(0).toInteger(), qint64(1000))));
                p.setPen(pen);
                return Value();
            });
    }
    if (part == CanvasPartData::Font) {
        cls->addProperty(
            QStringLiteral("Size"),
            [partOf](Script::CallContext& c) { return Value(qint64(painterOf(*partOf(c).canvas).font().pointSize())); },
            [partOf](Script::CallContext& c) {
                QPainter& p = painterOf(*partOf(c).canvas);
                QFont font = p.font();
                // Qt needs a positive point size, so values below 1 become 1.
                font.setPointSize(int(qBound<qint64>(qint64(1), c.arg(0).toInteger(), qint64(1000))));
                p.setFont(font);
                return Value();
            });
        cls->addProperty(
            QStringLiteral("Name"),
            [partOf](Script::CallContext& c) { return Value(painterOf(*partOf(c).canvas).font().family()); },
            [partOf](Script::CallContext& c) {
                QPainter& p = painterOf(*partOf(c).canvas);
                QFont font = p.font();
                font.setFamily(c.arg(0).toString());
                p.setFont(font);
                return Value();
            });
    }
    // Cached only once all properties are added; Brush ends up with Color alone, Pen adds Width,
    // Font adds Size and Name.
    classes[part] = cls;
    return cls;
}

const Script::ClassInfo* canvasClass()
{
    // TCanvas is defined once, on first use, and every paint box's canvas data shares it.
    static Script::ClassInfo* cls = nullptr;
    if (cls)
        return cls;
    cls = Script::defineClass(QStringLiteral("TCanvas"), nullptr);
    addCanvasMethod(cls, "MoveTo", 2, [](CanvasData& d, QPainter&, Script::CallContext& c) {
        d.penPos = QPoint(intArg(c, 0), intArg(c, 1));
        return Value();
    });
    addCanvasMethod(cls, "LineTo", 2, [](CanvasData& d, QPainter& p, Script::CallContext& c) {
        const QPoint to(intArg(c, 0), intArg(c, 1));
        // Drawing from the stored position and then moving it there chains lines: MoveTo(0,0),
        // LineTo(10,0), LineTo(10,10) draws two sides of a square.
        p.drawLine(d.penPos, to);
        d.penPos = to;
        return Value();
    });
    addCanvasMethod(cls, "Rectangle", 4, [](CanvasData&, QPainter& p, Script::CallContext& c) {
        p.drawRect(rectArgs(c));
        return Value();
    });
    addCanvasMethod(cls, "Ellipse", 4, [](CanvasData&, QPainter& p, Script::CallContext& c) {
        p.drawEllipse(rectArgs(c));
        return Value();
    });
    addCanvasMethod(cls, "TextOut", 3, [](CanvasData& d, QPainter& p, Script::CallContext& c) {
        const QPen saved = p.pen();
        p.setPen(d.fontColor); // text takes the font's colour, lines the pen's
        const QFontMetrics metrics(p.font());
        // The script's y is the top of the text, but drawText takes the baseline, so the font's
        // ascent is added.
        p.drawText(QPoint(intArg(c, 0), intArg(c, 1) + metrics.ascent()), c.arg(2).toString());
        // Restoring the pen keeps later lines in the pen colour rather than the font colour.
        p.setPen(saved);
        return Value();
    });
    addCanvasMethod(cls, "TextWidth", 1, [](CanvasData&, QPainter& p, Script::CallContext& c) {
        return Value(qint64(QFontMetrics(p.font()).horizontalAdvance(c.arg(0).toString())));
    });
    addCanvasMethod(cls, "TextHeight", 1, [](CanvasData&, QPainter& p, Script::CallContext&) {
        return Value(qint64(QFontMetrics(p.font()).height()));
    });
    for (auto part : {CanvasPartData::Pen, CanvasPartData::Brush, CanvasPartData::Font}) {
        static const char* const names[] = {"Pen", "Brush", "Font"};
        // Each read makes a fresh part object, but all of them share this canvas. Their settings
        // go to the painter or to fontColor, so any Pen value a script holds sees the same state.
        cls->addReadOnlyProperty(QString::fromLatin1(names[part]), [part](Script::CallContext& c) {
            auto canvas = std::static_pointer_cast<CanvasData>(
                std::const_pointer_cast<Script::ObjectData>(c.self.sharedObjectData()));
            return Value::object(std::make_shared<CanvasPartData>(canvas, part));
        });
    }
    return cls;
}

const Script::ClassInfo* CanvasData::classInfo() const
{
    return canvasClass();
}

const Script::ClassInfo* CanvasPartData::classInfo() const
{
    return canvasPartClass(part);
}

// The properties a class reads by default when indexed without a name (List[i], Fields[i]).
const char* const kDefaultIndexed[] = {"Items", "Strings", "Fields", "Params", "Lines"};
}

ComponentBridge::ComponentBridge(TComponent* form) : m_form(form) {}

ComponentBridge::~ComponentBridge() = default;

QStringList ComponentBridge::defaultLibraryNames()
{
    // System always comes first. With no registered library entries, a fixed list follows.
    // Otherwise each entry whose isDefault flag is false is appended once, names compared
    // case-insensitively.
    QStringList names{QStringLiteral("System")};
    const QList<ScriptLibraryEntry> entries = scriptLibraries();
    if (entries.isEmpty()) {
        names << QStringLiteral("SysUtils") << QStringLiteral("DateUtils") << QStringLiteral("Variants")
              << QStringLiteral("Classes") << QStringLiteral("Dialogs") << QStringLiteral("Forms")
              << QStringLiteral("Controls") << QStringLiteral("Graphics") << QStringLiteral("DB")
              << QStringLiteral("DBClient") << QStringLiteral("IniFiles");
        return names;
    }
    for (const ScriptLibraryEntry& e : entries) {
        if (!e.isDefault && !names.contains(e.libraryName, Qt::CaseInsensitive))
            names.append(e.libraryName);
    }
    return names;
}

void ComponentBridge::loadDefaultLibraries(Script::Interpreter& interpreter) const
{
    // The standard libraries are registered first so the names loaded below can be found.
    registerStandardScriptLibraries();
    for (const QString& name : defaultLibraryNames())
        interpreter.loadLibrary(name);
}

bool ComponentBridge::loadUnit(const QString& name)
{
    // A unit on the library list that nothing implements (a unit that means nothing here, such
    // as "Windows") loads as an empty library.
    return hasScriptLibrary(name);
}

void ComponentBridge::write(const QString& text)
{
    // With no writer or errorSink set, output and errors are dropped.
    if (writer)
        writer(text);
}

void ComponentBridge::reportError(const Script::ScriptError& error)
{
    if (errorSink)
        errorSink(error);
}

int ComponentBridge::findProperty(const QMetaObject* meta, const QString& name)
{
    // The key is the class plus the lower-cased name, so lookups are case-insensitive and per
    // class. Whatever findStreamProperty returns, a negative not-found index included, is cached,
    // so each failing name is searched only once per class.
    const QPair<const QMetaObject*, QString> key(meta, name.toLower());
    const auto it = m_propertyCache.constFind(key);
    if (it != m_propertyCache.constEnd())
        return it.value();
    int index = findStreamProperty(meta, name);
    m_propertyCache.insert(key, index);
    return index;
}

bool ComponentBridge::resolveGlobal(const QString& name, Value& out, bool& constant)
{
    const QString lower = name.toLower();
    // "Form" and "Self" name the form itself, in any case. They are checked before components, so
    // a component with either name is never reached this way.
    if (m_form && (lower == QLatin1String("form") || lower == QLatin1String("self"))) {
        out = objectValue(m_form.data());
        constant = false;
        return true;
    }
    if (m_form) {
        // A component of the form shadows a registered class or enumeration of the same name.
        // Objects are reported as not constant, while classes and enumeration values below are
        // constant.
        if (TComponent* c = m_form->FindComponent(name)) {
            out = objectValue(c);
            constant = false;
            return true;
        }
    }
    if (const QMetaObject* meta = GetClass(name)) {
        out = Value::classRef(Script::classOf(meta));
        constant = true;
        return true;
    }
    const auto& enums = enumerationNames();
    const auto e = enums.constFind(lower);
    if (e != enums.constEnd()) {
        out = Value(e.value());
        constant = true;
        return true;
    }
    // Identifiers are tried against TColor and then TCursor; the first type that knows the name
    // gives its integer value.
    for (QMetaType type : {QMetaType::fromType<TColor>(), QMetaType::fromType<TCursor>()}) {
        if (const auto n = identToInteger(type, name)) {
            out = Value(qint64(*n));
            constant = true;
            return true;
        }
    }
    return false;
}

bool ComponentBridge::getMember(const Value& object, const QString& name, Value& out)
{
    QObject* target = object.type() == ValueType::Object ? object.toQObject() : nullptr;
    if (!target)
        return false;
    // A published property wins over every name handled below, including an owned component of the
    // same name.
    const int index = findProperty(target->metaObject(), name);
    if (index >= 0) {
        out = readProperty(target, target->metaObject()->property(index));
        return true;
    }
    // A component owned by this one, by name (Form.Button1).
    if (auto* component = qobject_cast<TComponent*>(target)) {
        if (TComponent* c = component->FindComponent(name)) {
            out = objectValue(c);
            return true;
        }
        if (name.compare(QLatin1String("ComponentCount"), Qt::CaseInsensitive) == 0) {
            out = Value(qint64(component->ComponentCount()));
            return true;
        }
        if (name.compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0) {
            out = objectValue(component->Owner());
            return true;
        }
    }
    // Public members of controls that scripts building forms use.
    if (auto* control = qobject_cast<TControl*>(target)) {
        if (name.compare(QLatin1String("Parent"), Qt::CaseInsensitive) == 0) {
            out = objectValue(control->Parent());
            return true;
        }
    }
    if (auto* box = qobject_cast<TPaintBox*>(target);
        box && name.compare(QLatin1String("Canvas"), Qt::CaseInsensitive) == 0) {
        // The canvas data is kept per paint box, so separate reads of Canvas (MoveTo, then LineTo)
        // share one pen position and font colour. An entry is made on first read.
        std::shared_ptr<Script::ObjectData>& canvas = m_canvases[box];
        if (!canvas)
            canvas = std::make_shared<CanvasData>(box);
        out = Value::object(canvas);
        return true;
    }
    if (auto* container = qobject_cast<TWinControl*>(target);
        container && name.compare(QLatin1String("ControlCount"), Qt::CaseInsensitive) == 0) {
        out = Value(qint64(container->ControlCount()));
        return true;
    }
    if (auto* collection = qobject_cast<TCollection*>(target)) {
        if (name.compare(QLatin1String("Count"), Qt::CaseInsensitive) == 0) {
            out = Value(qint64(collection->Count()));
            return true;
        }
    }
    return false;
}

bool ComponentBridge::setMember(const Value& object, const QString& name, const Value& value)
{
    QObject* target = object.type() == ValueType::Object ? object.toQObject() : nullptr;
    if (!target)
        return false;
    const int index = findProperty(target->metaObject(), name);
    // Parent is handled only when the class has no Parent property. Nil or unassigned clears the
    // parent, a target that is not a TWinControl raises, and so does a control being made its own
    // parent.
    if (index < 0) {
        if (auto* control = qobject_cast<TControl*>(target);
            control && name.compare(QLatin1String("Parent"), Qt::CaseInsensitive) == 0) {
            QObject* parent = value.isNil() || value.isUnassigned() ? nullptr : value.toQObject();
            auto* container = qobject_cast<TWinControl*>(parent);
            if (parent && !container)
                throw Script::ConversionError{QStringLiteral("%1 cannot hold controls")
                                                  .arg(QString::fromLatin1(parent->metaObject()->className()))};
            if (container == control)
                throw Script::ConversionError{QStringLiteral("A control cannot be its own parent")};
            control->SetParent(container);
            return true;
        }
        return false;
    }
    const QMetaProperty property = target->metaObject()->property(index);
    // An event property takes a handler name, not a value. Nil or unassigned passes a null string
    // to the binder, and a false answer from the binder means no routine had that name.
    if (property.metaType() == QMetaType::fromType<TMethod>()) {
        const QString handler = value.isNil() || value.isUnassigned() ? QString() : value.toString();
        if (!eventBinder)
            throw Script::ConversionError{QStringLiteral("Events cannot be bound outside a form script")};
        if (!eventBinder(target, property, handler))
            throw Script::ConversionError{QStringLiteral("Routine not found: '%1'").arg(handler)};
        return true;
    }
    writeProperty(target, property, value);
    return true;
}

bool ComponentBridge::getIndexed(const Value& object, const QString& name, const ArgList& index, Value& out)
{
    QObject* target = object.type() == ValueType::Object ? object.toQObject() : nullptr;
    if (!target || index.isEmpty())
        return false;
    auto is = [&name](const char* wanted) { return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0; };
    // Cells needs exactly two indexes (column, then row); any other count falls through to the
    // generic cases.
    if (auto* grid = qobject_cast<TStringGrid*>(target); grid && is("Cells") && index.size() == 2) {
        out = Value(grid->Cells(int(index[0].toInteger()), int(index[1].toInteger())));
        return true;
    }
    // Other indexes of two or more count only as a named method taking that many arguments; an
    // unnamed multi-index access fails.
    if (index.size() != 1) {
        // Another indexed property of two or more indexes, offered as a method.
        return !name.isEmpty() && readThroughMethod(target, name, index, out);
    }
    // Strings and Items both mean the default list for string lists and collections alike;
    // Components and Controls need their own names.
    const bool isDefault = name.isEmpty() || is("Strings") || is("Items");
    if (auto* list = qobject_cast<TStrings*>(target); list && isDefault) {
        out = Value(list->Strings(int(index[0].toInteger())));
        return true;
    }
    if (auto* collection = qobject_cast<TCollection*>(target); collection && isDefault) {
        out = objectValue(collection->Items(int(index[0].toInteger())));
        return true;
    }
    if (auto* component = qobject_cast<TComponent*>(target); component && is("Components")) {
        out = objectValue(component->Components(int(index[0].toInteger())));
        return true;
    }
    if (auto* container = qobject_cast<TWinControl*>(target); container && is("Controls")) {
        out = objectValue(container->Controls(int(index[0].toInteger())));
        return true;
    }
    // A dataset's FieldValues['NAME'] (also its default: Query['NAME']).
    if (is("FieldValues") || (name.isEmpty() && index[0].isString())) {
        if (QObject* field = fieldOf(target, index)) {
            out = readProperty(field, field->metaObject()->property(field->metaObject()->indexOfProperty("Value")));
            return true;
        }
        if (is("FieldValues"))
            return false;
    }
    // A named index that matched nothing above is read through a method of that name taking one
    // argument.
    if (!name.isEmpty())
        return readThroughMethod(target, name, index, out);
    for (const char* candidate : kDefaultIndexed) {
        if (readThroughMethod(target, QString::fromLatin1(candidate), index, out))
            return true;
    }
    return false;
}

// Writing covers less than reading: grid Cells, Strings or unnamed on string lists, and dataset
// fields. Collections, Items and methods are never written here, so they return false.
bool ComponentBridge::setIndexed(const Value& object, const QString& name, const ArgList& index, const Value& value)
{
    QObject* target = object.type() == ValueType::Object ? object.toQObject() : nullptr;
    if (!target || index.isEmpty())
        return false;
    auto is = [&name](const char* wanted) { return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0; };
    if (auto* grid = qobject_cast<TStringGrid*>(target); grid && is("Cells") && index.size() == 2) {
        grid->SetCells(int(index[0].toInteger()), int(index[1].toInteger()), value.toString());
        return true;
    }
    if (index.size() != 1)
        return false;
    const bool isDefault = name.isEmpty() || is("Strings");
    if (auto* list = qobject_cast<TStrings*>(target); list && isDefault) {
        list->SetStrings(int(index[0].toInteger()), value.toString());
        return true;
    }
    if (is("FieldValues") || (name.isEmpty() && index[0].isString())) {
        if (QObject* field = fieldOf(target, index)) {
            writeProperty(field, field->metaObject()->property(field->metaObject()->indexOfProperty("Value")), value);
            return true;
        }
    }
    return false;
}

bool ComponentBridge::hasMethod(const Value& object, const QString& name)
{
    QObject* target = object.type() == ValueType::Object ? object.toQObject() : nullptr;
    // On a class value, only Create counts as a method.
    if (!target)
        return object.type() == ValueType::Class && name.compare(QLatin1String("Create"), Qt::CaseInsensitive) == 0;
    // These four names count for every object, whatever its type; callMethod handles each for its
    // own kinds of object.
    for (const char* own : {"Free", "Destroy", "FindComponent", "SetBounds"}) {
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    }
    const QByteArray wanted = name.toLatin1();
    const QMetaObject* meta = target->metaObject();
    // Unlike findMethod, any public method or slot with the name counts, whatever its parameter
    // count.
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if ((m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot)
            && m.access() == QMetaMethod::Public && m.name().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ComponentBridge::callMethod(const Value& object, const QString& name, ArgList& args, quint64& byRef, Value& result)
{
    if (object.type() == ValueType::Class) {
        const Script::ClassInfo* cls = object.classInfo();
        const QMetaObject* meta = cls ? cls->metaObject() : nullptr;
        if (!meta || name.compare(QLatin1String("Create"), Qt::CaseInsensitive) != 0)
            return false;
        // Components are made through CreateComponent, with the first argument as owner when it is
        // a component. Without an owner, the object is parented to the bridge's holder, so Qt
        // deletes it with the bridge.
        if (meta->inherits(&TComponent::staticMetaObject)) {
            auto* owner = args.isEmpty() ? nullptr : qobject_cast<TComponent*>(args[0].toQObject());
            TComponent* made = CreateComponent(meta, owner);
            if (!owner)
                made->setParent(&m_orphans);
            result = objectValue(made);
            return true;
        }
        // newInstance needs an invokable constructor taking a QObject* parent; any other class
        // yields null and raises.
        QObject* made = meta->newInstance(Q_ARG(QObject*, &m_orphans));
        if (!made)
            throw Script::ConversionError{QStringLiteral("%1 cannot be created by a script").arg(cls->name())};
        result = objectValue(made);
        return true;
    }
    QObject* target = object.type() == ValueType::Object ? object.toQObject() : nullptr;
    if (!target)
        return false;
    if (name.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Destroy"), Qt::CaseInsensitive) == 0) {
        // Freeing the form would destroy the script's own host, so it is refused.
        if (target == m_form)
            throw Script::ConversionError{QStringLiteral("The report form cannot be freed by its script")};
        // The object may be running the very event that frees it: it goes when control returns
        // to the event loop, and leaves its owner at once so its name is free again.
        if (auto* component = qobject_cast<TComponent*>(target); component && component->Owner())
            component->Owner()->RemoveComponent(component);
        target->deleteLater();
        result = Value();
        return true;
    }
    if (auto* component = qobject_cast<TComponent*>(target);
        component && name.compare(QLatin1String("FindComponent"), Qt::CaseInsensitive) == 0 && args.size() == 1) {
        result = objectValue(component->FindComponent(args[0].toString()));
        return true;
    }
    if (auto* control = qobject_cast<TControl*>(target);
        control && args.size() == 4 && name.compare(QLatin1String("SetBounds"), Qt::CaseInsensitive) == 0) {
        control->SetBounds(int(args[0].toInteger()), int(args[1].toInteger()), int(args[2].toInteger()),
                           int(args[3].toInteger()));
        result = Value();
        return true;
    }
    // Any other method must be public, match in name case-insensitively and take exactly as many
    // parameters as given. invoke fills byRef for reference parameters.
    const QMetaMethod method = findMethod(target->metaObject(), name, int(args.size()));
    if (!method.isValid())
        return false;
    result = invoke(target, method, args, byRef);
    return true;
}
