#pragma once

#include <QFlags>
#include <QObject>

// Enumerations of the data layer as report streams store them: the identifiers are data (a stream
// holds "DataType = ftString"), and TFieldType keeps its historic order because stored ordinal values
// and type tables index it.
namespace Db {
Q_NAMESPACE

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};
Q_ENUM_NS(TFieldType)

enum TFieldKind {
    fkData,
    fkCalculated,
    fkLookup,
    fkInternalCalc,
    fkAggregate
};
Q_ENUM_NS(TFieldKind)

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};
Q_ENUM_NS(TDataSetState)

enum TParamType {
    ptUnknown,
    ptInput,
    ptOutput,
    ptInputOutput,
    ptResult
};
Q_ENUM_NS(TParamType)

enum TAlignment {
    taLeftJustify,
    taRightJustify,
    taCenter
};
Q_ENUM_NS(TAlignment)

enum TFilterOption {
    foCaseInsensitive = 0x1,
    foNoPartialCompare = 0x2
};
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_FLAG_NS(TFilterOptions)

enum TLocateOption {
    loCaseInsensitive = 0x1,
    loPartialKey = 0x2
};
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_FLAG_NS(TLocateOptions)

enum TUpdateStatus {
    usUnmodified,
    usModified,
    usInserted,
    usDeleted
};
Q_ENUM_NS(TUpdateStatus)

// Which columns identify a row in generated UPDATE and DELETE statements.
enum TZWhereMode {
    wmWhereKeyOnly,
    wmWhereAll
};
Q_ENUM_NS(TZWhereMode)

// Which columns generated UPDATE statements set: the changed ones or all.
enum TZUpdateMode {
    umUpdateChanged,
    umUpdateAll
};
Q_ENUM_NS(TZUpdateMode)

enum TZTransactIsolationLevel {
    tiNone,
    tiReadUncommitted,
    tiReadCommitted,
    tiRepeatableRead,
    tiSerializable
};
Q_ENUM_NS(TZTransactIsolationLevel)

enum TDataPacketFormat {
    dfBinary,
    dfXML,
    dfXMLUTF8
};
Q_ENUM_NS(TDataPacketFormat)

// The stored name of a field type ("ftString"); empty for a value outside the enumeration.
QString fieldTypeName(TFieldType type);
// Types whose values are byte or text streams of any length.
bool isBlobType(TFieldType type);
// Types a filter or a master/detail substitution quotes as text (strings, dates and times).
bool isQuotedType(TFieldType type);
} // namespace Db

Q_DECLARE_OPERATORS_FOR_FLAGS(Db::TFilterOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(Db::TLocateOptions)
