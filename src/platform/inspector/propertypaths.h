#pragma once

#include <QMetaEnum>
#include <QMetaProperty>
#include <QString>
#include <QStringList>

#include <optional>

class QObject;

// The row model of the property editor's string grid: one dotted path per published property of
// a component and of the objects its class properties hold ("Font.Color"), the names the rows
// show, the object a path reaches and the text the status bar gives a row's kind.

// Paths go at most this deep: Font.Style is two levels, a third covers an object inside a nested
// object; deeper chains are cycles or internals, not something a report author edits.
inline constexpr int kMaxPathLevel = 3;

// Adds to `paths` the path of every published property of `object` except events, prefixed by
// `prefix`; a class property whose class is no component is also expanded into its own
// properties when it holds an object and `level` is below kMaxPathLevel. Start at level 1.
void ColetaPropriedades(QObject* object, int level, const QString& prefix, QStringList& paths);

// The object that holds the last property of `path`, starting at `component`; `path` is left
// holding that last name. A part that names no nested object is skipped; a nested object that
// does not exist (a null reference) ends the walk at `component` with the rest of the path.
QObject* ObjetoDaPropriedade(QObject* component, QString& path);

// What a row shows in its name column: the last name of the path, after three blanks for each
// level below the top ("Font.Color" shows as "   Color").
QString propertyDisplayName(const QString& path);

// The published property of that name on `object` (letter case ignored); invalid when none.
QMetaProperty findPublishedProperty(const QObject* object, const QString& name);

// True when the property's type is a class and that class is no component (a font, a string
// list, a picture): the rows such properties get are edited by a dialog or expanded.
bool isNestedClassProperty(const QMetaProperty& property);
// True when the property's type is a component class (a reference to another component).
bool isComponentProperty(const QMetaProperty& property);
// The class name of a class property ("TFont"); empty for any other property.
QString propertyClassName(const QMetaProperty& property);

// The status-bar text for a row's kind: "Integer", "LString", "Enumeration", "Set",
// "Class(TFont)" ...; nothing for a kind that has no text (binary data, unsupported types), in
// which case the bar keeps its previous text.
std::optional<QString> propertyKindStatusText(const QMetaProperty& property);

// The member names a set row's check list offers: the values of ordinals 0 to 15, stopping at
// the first name shorter than 3 characters or holding anything but the letters A-Z and a-z.
QStringList setElementNames(const QMetaEnum& setType);
