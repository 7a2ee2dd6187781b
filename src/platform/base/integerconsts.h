#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>
#include <span>

// Integer property types whose common values have names in streams ("clSilver", "crHandPoint").
// A writer stores such a value as an identifier when it has a name and as an integer otherwise; a
// reader accepts both.
struct IntegerIdent {
    qint32 value;
    const char* name;
};

void registerIntegerConsts(QMetaType type, std::span<const IntegerIdent> table);
bool hasIntegerConsts(QMetaType type);
std::optional<QString> integerToIdent(QMetaType type, qint32 value);
std::optional<qint32> identToInteger(QMetaType type, const QString& ident);
// The integer held by a QVariant of a registered integer-constant type.
std::optional<qint32> integerConstValue(const QVariant& value);
QVariant makeIntegerConst(QMetaType type, qint32 value);
