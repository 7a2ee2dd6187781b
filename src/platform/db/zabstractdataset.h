#pragma once

#include "platform/db/zabstractrodataset.h"

#include <QSqlIndex>

#include <memory>

class TZUpdateSQL;

// A statement dataset whose records can be changed. A posted change is written at once with a
// statement generated for the table the dataset reads (its key columns in the WHERE clause, or
// every column when the table has no key or WhereMode says so), or with the statements of
// UpdateObject. With CachedUpdates the changes are kept until ApplyUpdates writes them all in one
// transaction; a failure rolls that transaction back and leaves every change pending.
//
// An UPDATE or DELETE that finds no row raises: the record was changed or deleted meanwhile, and
// the change is not lost silently.
class TZAbstractDataset : public TZAbstractRODataset
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/zupdatesql.h")
    Q_PROPERTY(bool CachedUpdates READ CachedUpdates WRITE SetCachedUpdates)
    Q_PROPERTY(TZUpdateSQL* UpdateObject READ UpdateObject WRITE SetUpdateObject)
    Q_PROPERTY(Db::TZUpdateMode UpdateMode MEMBER m_updateMode)
    Q_PROPERTY(Db::TZWhereMode WhereMode MEMBER m_whereMode)

public:
    Q_INVOKABLE explicit TZAbstractDataset(TComponent* AOwner = nullptr);

    bool CachedUpdates() const { return m_cachedUpdates; }
    // Turning cached updates off with changes pending raises: apply or cancel them first.
    void SetCachedUpdates(bool on);
    TZUpdateSQL* UpdateObject() const;
    void SetUpdateObject(TZUpdateSQL* updateObject);

    Q_INVOKABLE void ApplyUpdates();
    // Forgets the pending changes as if they were written.
    Q_INVOKABLE void CommitUpdates();
    // Undoes every pending change.
    Q_INVOKABLE void CancelUpdates();

protected:
    void openCursor() override;
    bool writeRecord(Db::TUpdateStatus kind, const TRecord* before, QList<QVariant>& after) override;
    void Notification(TComponent* component, Operation operation) override;
    // The table generated statements write to; "" when the records come from no single table.
    virtual QString updateTableName() const { return QString(); }

private:
    // A column of the table generated statements write, as the statements name it.
    struct Column {
        int index;
        QString name;
        bool isKey;
        bool isBlob;
    };
    // What generated statements need to know of the table; read from the catalogue at the first
    // write after an open, so adding records costs no catalogue queries each.
    struct WriteTarget {
        QString table;
        QString quotedName;
        QSqlIndex key;
        QList<Column> columns;
    };
    const WriteTarget& writeTarget(TZConnection* connection);
    void applyChange(Db::TUpdateStatus kind, const QList<QVariant>& before, QList<QVariant>& after);
    void runUpdateObject(const QString& sql, Db::TUpdateStatus kind, const QList<QVariant>& before,
                         const QList<QVariant>& after);
    void runGenerated(Db::TUpdateStatus kind, const QList<QVariant>& before, QList<QVariant>& after);

    bool m_cachedUpdates = false;
    QPointer<TZUpdateSQL> m_updateObject;
    Db::TZUpdateMode m_updateMode = Db::umUpdateChanged;
    Db::TZWhereMode m_whereMode = Db::wmWhereKeyOnly;
    std::unique_ptr<WriteTarget> m_target;
};
