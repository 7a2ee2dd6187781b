/*
 * Declares a query on the read-only dataset base whose allowsChanges answers false, so records
 * stay unedited; ExecSQL runs row-less statements.
 */
#pragma once

#include "platform/db/zabstractrodataset.h"

// A query whose records cannot be changed.
class TZReadOnlyQuery : public TZAbstractRODataset
{
    Q_OBJECT
    Q_PROPERTY(TStrings* SQL READ SQL)

public:
    Q_INVOKABLE explicit TZReadOnlyQuery(TComponent* AOwner = nullptr);

    TStrings* SQL() const { return m_sql; }
    Q_INVOKABLE void ExecSQL();

protected:
    bool allowsChanges() const override { return false; }
};
