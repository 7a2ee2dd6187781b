#pragma once

#include "platform/db/zabstractdataset.h"

// A stored procedure, StoredProcName, called with Params in their order. Open reads the rows it
// returns (SELECT * FROM proc(...) on Firebird and PostgreSQL, CALL elsewhere); ExecProc runs it
// for its effect (EXECUTE PROCEDURE on Firebird).
class TZStoredProc : public TZAbstractDataset
{
    Q_OBJECT
    Q_PROPERTY(QString StoredProcName READ StoredProcName WRITE SetStoredProcName)

public:
    Q_INVOKABLE explicit TZStoredProc(TComponent* AOwner = nullptr);

    QString StoredProcName() const { return m_procName; }
    void SetStoredProcName(const QString& name);
    Q_INVOKABLE void ExecProc();

protected:
    QString selectSql() const override;
    bool allowsChanges() const override { return false; }

private:
    QString callText(bool forRows) const;

    QString m_procName;
};
