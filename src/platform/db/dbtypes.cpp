/*
 * Classifies field types and names them through the Qt meta-enum registered for TFieldType.
 */
#include "platform/db/dbtypes.h"

#include <QMetaEnum>

namespace Db {

QString fieldTypeName(TFieldType type)
{
    // valueToKey gives a null pointer for a value outside the enumeration, and fromLatin1 turns
    // that into an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<TFieldType>().valueToKey(type));
}

bool isBlobType(TFieldType type)
{
    switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

// Memo kinds are quoted as text while binary blob kinds are not.
bool isQuotedType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
        return true;
    default:
        return false;
    }
}

} // namespace Db
