#pragma once

#include "platform/base/errors.h"

#include <QMetaProperty>
#include <QString>

class QObject;

// A property that could not be set from text; the message names the property, value and object.
class EPropertyTextError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};

// Published properties of the report form's components as text, for the property editor's grid.
// Every property kind has one text form that is both read and accepted on writing (the text
// columns of the property-kind table, propertykind.h): integers, colours and cursors in decimal,
// characters as "#65", enumerations and Booleans by name, sets as "[a,b]", floats and dates in the
// application's format settings, component references by name among the form's components.
// Kinds without a written form (nested objects, events, unsupported types) are left as they are.

// The text of `property` on `instance`. Never throws: any failure, an invalid property included,
// gives the empty text.
QString LePropriedade(QObject* instance, const QMetaProperty& property);
// The same by name, letter case ignored; a dotted name ("Font.Name") reaches a nested object.
QString LePropriedade(QObject* instance, const QString& propertyName);

// Sets the property named `propertyName` (letter case ignored, dotted names reach nested objects)
// from `value`. Throws EPropertyTextError with the five-line message the property grid shows when
// the property is unknown or the value cannot be converted or assigned.
void GravaPropriedade(QObject* instance, const QString& propertyName, const QString& value);

// GravaPropriedade, keeping the new value only when the property reads back exactly as `value`;
// otherwise the previous text is written back. Does nothing for no instance or an empty name.
void GravaPropriedadeConfere(QObject* instance, const QString& propertyName, const QString& value);
