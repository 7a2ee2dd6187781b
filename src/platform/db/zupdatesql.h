#pragma once

#include "platform/base/component.h"

class TParams;
class TStrings;

// The statements a dataset with cached updates runs to write its changes: InsertSQL, ModifySQL and
// DeleteSQL. ":FIELD" stands for the record's new value of FIELD, ":OLD_FIELD" for the value it had
// when read. Values are bound, never pasted into the text. A statement left empty makes the dataset
// write that kind of change with the statement it generates itself.
class TZUpdateSQL : public TComponent
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/base/stringlist.h")
    Q_MOC_INCLUDE("platform/db/params.h")
    Q_PROPERTY(TStrings* DeleteSQL READ DeleteSQL)
    Q_PROPERTY(TStrings* InsertSQL READ InsertSQL)
    Q_PROPERTY(TStrings* ModifySQL READ ModifySQL)
    Q_PROPERTY(TStrings* RefreshSQL READ RefreshSQL)
    Q_PROPERTY(TParams* Params READ Params)

public:
    Q_INVOKABLE explicit TZUpdateSQL(TComponent* AOwner = nullptr);

    TStrings* DeleteSQL() const { return m_deleteSql; }
    TStrings* InsertSQL() const { return m_insertSql; }
    TStrings* ModifySQL() const { return m_modifySql; }
    TStrings* RefreshSQL() const { return m_refreshSql; }
    // Extra values the statements may name besides the fields.
    TParams* Params() const { return m_params; }

private:
    TStrings* m_deleteSql;
    TStrings* m_insertSql;
    TStrings* m_modifySql;
    TStrings* m_refreshSql;
    TParams* m_params;
};
