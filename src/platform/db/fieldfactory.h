#pragma once

#include "platform/db/dbtypes.h"

struct QMetaObject;
class TComponent;
class TField;

// The field class a dataset creates for a column of a data type (TStringField for ftString,
// TBlobField for the other large-value types, ...); nullptr for types no field class holds
// (ftUnknown, ftCursor, ftADT, ftDataSet, ...).
const QMetaObject* fieldClassForType(Db::TFieldType type);

// Creates a field of that class owned by `owner`, with FieldName, Size (where the class has one)
// and, for blobs, BlobType set. nullptr for a type without field class.
TField* createFieldForType(Db::TFieldType type, TComponent* owner, const QString& fieldName, int size);
