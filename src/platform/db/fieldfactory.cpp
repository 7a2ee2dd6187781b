/*
 * Turns a column's data type into a field object. fieldClassForType maps each type to the
 * meta-object of the field class that holds it. createFieldForType builds that class through Qt's
 * meta-object system, passing the owner to the constructor, then sets the field name, the blob
 * type and the size. If a setter throws, the half-built field is deleted and the exception passed
 * on, so the caller gets either a complete field or nothing.
 */
#include "platform/db/fieldfactory.h"

#include "platform/db/blobfield.h"
#include "platform/db/booleanfield.h"
#include "platform/db/bytesfield.h"
#include "platform/db/datetimefield.h"
#include "platform/db/numericfield.h"
#include "platform/db/stringfield.h"

const QMetaObject* fieldClassForType(Db::TFieldType type)
{
    using namespace Db;
    // Several types share one class, so the exact type is lost in this mapping; createFieldForType
    // keeps it only for blob classes, through SetBlobType.
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftGuid:
        return &TStringField::staticMetaObject;
    case ftWideString:
    case ftFixedWideChar:
        return &TWideStringField::staticMetaObject;
    case ftSmallint:
    case ftShortint:
    case ftByte:
        return &TSmallintField::staticMetaObject;
    case ftInteger:
        return &TIntegerField::staticMetaObject;
    case ftWord:
        return &TWordField::staticMetaObject;
    case ftAutoInc:
        return &TAutoIncField::staticMetaObject;
    case ftLargeint:
    case ftLongWord:
        return &TLargeintField::staticMetaObject;
    case ftBoolean:
        return &TBooleanField::staticMetaObject;
    case ftFloat:
    case ftExtended:
    case ftSingle:
        return &TFloatField::staticMetaObject;
    case ftCurrency:
        return &TCurrencyField::staticMetaObject;
    case ftBCD:
    case ftFMTBcd:
        return &TBCDField::staticMetaObject;
    case ftDate:
        return &TDateField::staticMetaObject;
    case ftTime:
        return &TTimeField::staticMetaObject;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        return &TDateTimeField::staticMetaObject;
    case ftBytes:
        return &TBytesField::staticMetaObject;
    case ftVarBytes:
        return &TVarBytesField::staticMetaObject;
    case ftMemo:
    case ftWideMemo:
        return &TMemoField::staticMetaObject;
    case ftGraphic:
        return &TGraphicField::staticMetaObject;
    case ftBlob:
    case ftFmtMemo:
    case ftOraBlob:
    case ftOraClob:
    case ftTypedBinary:
        return &TBlobField::staticMetaObject;
    case ftArray:
        return &TArrayField::staticMetaObject;
    default:
        return nullptr;
    }
}

TField* createFieldForType(Db::TFieldType type, TComponent* owner, const QString& fieldName, int size)
{
    const QMetaObject* mo = fieldClassForType(type);
    if (!mo)
        return nullptr;
    // newInstance needs a Q_INVOKABLE constructor taking a TComponent*; a class without one yields
    // nullptr, which qobject_cast passes on and the check below turns into a nullptr result.
    auto* field = qobject_cast<TField*>(mo->newInstance(Q_ARG(TComponent*, owner)));
    if (!field)
        return nullptr;
    try {
        field->SetFieldName(fieldName);
        // Only classes that are TBlobField record which of the large-value types they were made
        // for, so a memo, graphic or plain blob keeps its exact type.
        if (auto* blob = qobject_cast<TBlobField*>(field))
            blob->SetBlobType(type);
        // Text and byte types keep their class's default size unless a positive size is given. BCD
        // types always take the given size, zero included. Types Db::isBlobType accepts take it
        // only when positive, and every other type ignores it.
        switch (type) {
        case Db::ftString:
        case Db::ftFixedChar:
        case Db::ftGuid:
        case Db::ftWideString:
        case Db::ftFixedWideChar:
        case Db::ftBytes:
        case Db::ftVarBytes:
            if (size > 0)
                field->SetSize(size);
            break;
        case Db::ftBCD:
        case Db::ftFMTBcd:
            field->SetSize(size);
            break;
        default:
            if (Db::isBlobType(type) && size > 0)
                field->SetSize(size);
            break;
        }
    } catch (...) {
        delete field;
        throw;
    }
    return field;
}
