#pragma once

#include "platform/script/lang/classinfo.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

namespace Script {

// A variable of a library that scripts read and assign (DecimalSeparator): its value lives in
// the program, so reading and writing go through these.
struct NativeVariable {
    QString name;
    std::function<Value()> get;
    std::function<void(const Value&)> set;
};

// What one unit offers to scripts: routines, constants and classes. A library is declared by
// a function that fills it in; the interpreter calls that function when a script loads the
// unit (by `uses`, or by default), so every engine gets its own copy of the declarations.
class Library
{
public:
    explicit Library(const QString& name) : m_name(name) {}

    const QString& name() const { return m_name; }

    // A routine scripts call without a qualifier. maxArgs -1 takes any number of arguments;
    // byRef marks (by index) the arguments written back after the call.
    void addRoutine(const QString& name, int minArgs, int maxArgs, NativeFunction function, quint64 byRef = 0);
    void addConstant(const QString& name, const Value& value);
    void addVariable(const QString& name, std::function<Value()> get, std::function<void(const Value&)> set);
    // Makes a class visible by its name (its methods live on the class itself).
    void addClass(const ClassInfo* cls);

    const QHash<QString, NativeRoutine>& routines() const { return m_routines; }
    const QHash<QString, Value>& constants() const { return m_constants; }
    const QHash<QString, const ClassInfo*>& classes() const { return m_classes; }
    const QHash<QString, NativeVariable>& variables() const { return m_variables; }

private:
    QString m_name;
    QHash<QString, NativeRoutine> m_routines; // by lower-cased name
    QHash<QString, Value> m_constants;
    QHash<QString, const ClassInfo*> m_classes;
    QHash<QString, NativeVariable> m_variables;
};

using LibraryDeclaration = std::function<void(Library&)>;

// The libraries this process can load, by unit name (compared without regard to case). A name
// registered again replaces the earlier declaration.
void registerLibrary(const QString& name, LibraryDeclaration declare);
bool hasLibrary(const QString& name);
// Fills `library` from the registered declaration; false when none is registered.
bool declareLibrary(const QString& name, Library& library);
QStringList registeredLibraryNames();

// Registers the libraries that need nothing but the language: System, SysUtils' text and
// number routines, DateUtils, Variants, Math, StrUtils. Idempotent.
void registerCoreLibraries();
// The locale-free SysUtils routines, for a SysUtils that adds the program's own number and date
// texts on top.
void declareLanguageSysUtils(Library& library);
// StrToFloat, StrToFloatDef, TryStrToFloat and the currency forms (four decimals) over a parser
// of number texts, so a SysUtils with the program's decimal mark declares them again over its own.
void declareNumberParsing(Library& library, std::function<std::optional<double>(const QString&)> parse);

// The classic Format: %[index:][-][width][.precision]type with d, u, s, f, n, m, e, g, x; the
// separators are those of the number texts. Raises EConvertError for a bad format or argument.
QString formatText(const QString& format, const QList<Value>& args, QChar decimalSeparator = u'.',
                   QChar thousandSeparator = u',');
// FloatToStrF: format 0 general, 1 exponent, 2 fixed, 3 number (thousands grouped), 4 currency
// (as number here; the program's SysUtils adds its currency text); precision in significant
// digits, digits after the point (or of the exponent).
QString floatToStrF(double value, int format, int precision, int digits, QChar decimalSeparator = u'.',
                    QChar thousandSeparator = u',');
// The arguments of Format as a list (an array literal, or a single value).
QList<Value> formatArguments(const Value& argument);

} // namespace Script
