/*
 * Registers the data layer's classes with the class registry by handing RegisterClasses one list
 * of their static meta-objects: connection, datasets, update object, data source, the field
 * classes, field definitions and parameters.
 */
#include "platform/db/registerdb.h"

#include "platform/base/classregistry.h"
#include "platform/db/blobfield.h"
#include "platform/db/booleanfield.h"
#include "platform/db/bytesfield.h"
#include "platform/db/clientdataset.h"
#include "platform/db/datasource.h"
#include "platform/db/datetimefield.h"
#include "platform/db/fielddefs.h"
#include "platform/db/numericfield.h"
#include "platform/db/params.h"
#include "platform/db/stringfield.h"
#include "platform/db/zconnection.h"
#include "platform/db/zquery.h"
#include "platform/db/zreadonlyquery.h"
#include "platform/db/zstoredproc.h"
#include "platform/db/ztable.h"
#include "platform/db/zupdatesql.h"

void registerDbClasses()
{
    // Classes are named by their staticMetaObject, so nothing is constructed here; the list holds
    // 32 meta-objects, and a new streamable class of the data layer is known to the registry only
    // once it is added to this list.
    RegisterClasses({
        &TZConnection::staticMetaObject,      &TZUpdateSQL::staticMetaObject,     &TZAbstractTable::staticMetaObject,
        &TZAbstractDataset::staticMetaObject, &TZTable::staticMetaObject,         &TDataSource::staticMetaObject,
        &TZQuery::staticMetaObject,           &TZReadOnlyQuery::staticMetaObject, &TZStoredProc::staticMetaObject,
        &TClientDataSet::staticMetaObject,    &TStringField::staticMetaObject,    &TWideStringField::staticMetaObject,
        &TSmallintField::staticMetaObject,    &TIntegerField::staticMetaObject,   &TWordField::staticMetaObject,
        &TAutoIncField::staticMetaObject,     &TLargeintField::staticMetaObject,  &TBooleanField::staticMetaObject,
        &TFloatField::staticMetaObject,       &TCurrencyField::staticMetaObject,  &TBCDField::staticMetaObject,
        &TDateField::staticMetaObject,        &TTimeField::staticMetaObject,      &TDateTimeField::staticMetaObject,
        &TBytesField::staticMetaObject,       &TVarBytesField::staticMetaObject,  &TBlobField::staticMetaObject,
        &TMemoField::staticMetaObject,        &TGraphicField::staticMetaObject,   &TArrayField::staticMetaObject,
        &TFieldDef::staticMetaObject,         &TParam::staticMetaObject,
    });
}
