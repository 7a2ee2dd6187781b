/*
 * Adds writing to the read-only dataset. Each change is either written at once or, with cached
 * updates on, kept in the record store until ApplyUpdates() writes every pending change in one
 * transaction. applyChange() uses the update object's SQL for the change kind when that SQL is not
 * blank, and otherwise uses statements generated from the table's catalogue. runGenerated() builds
 * its INSERT, UPDATE or DELETE from a WriteTarget that writeTarget() caches per table and
 * openCursor() discards. Both paths raise an error when an update or delete affects no row.
 */
#include "platform/db/zabstractdataset.h"

#include "platform/base/stringlist.h"
#include "platform/db/databaseerror.h"
#include "platform/db/fielddefs.h"
#include "platform/db/params.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/zconnection.h"
#include "platform/db/zupdatesql.h"

#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

TZAbstractDataset::TZAbstractDataset(TComponent* AOwner) : TZAbstractRODataset(AOwner) {}

TZUpdateSQL* TZAbstractDataset::UpdateObject() const
{
    return m_updateObject;
}

void TZAbstractDataset::SetUpdateObject(TZUpdateSQL* updateObject)
{
    // Setting the same object again does nothing, so its notification is not removed and added
    // again.
    if (updateObject == m_updateObject)
        return;
    // The old object's free notification is dropped and the new one's is registered, so
    // Notification() can clear the pointer when the object is freed.
    if (m_updateObject)
        RemoveFreeNotification(m_updateObject);
    m_updateObject = updateObject;
    if (updateObject)
        FreeNotification(updateObject);
}

void TZAbstractDataset::Notification(TComponent* component, Operation operation)
{
    TZAbstractRODataset::Notification(component, operation);
    if (operation == Operation::Remove && component == m_updateObject)
        m_updateObject = nullptr;
}

void TZAbstractDataset::SetCachedUpdates(bool on)
{
    if (on == m_cachedUpdates)
        return;
    // Turning cached updates off while the dataset is open with pending changes is reported
    // through databaseError.
    if (!on && Active() && m_store.hasPendingChanges())
        databaseError(QStringLiteral("Cached updates are pending; apply or cancel them first"));
    m_cachedUpdates = on;
}

bool TZAbstractDataset::writeRecord(Db::TUpdateStatus kind, const TRecord* before, QList<QVariant>& after)
{
    // Returns true when the change is only kept (cached updates), and false after it has been sent
    // to the database.
    if (m_cachedUpdates)
        return true;
    // With no before record, as for an insert, the old values are empty.
    const QList<QVariant> old = before ? before->values : QList<QVariant>();
    applyChange(kind, old, after);
    return false;
}

void TZAbstractDataset::ApplyUpdates()
{
    checkActive();
    CheckBrowseMode();
    if (!m_store.hasPendingChanges())
        return;
    TZConnection* connection = requireConnection();
    // When the caller already has a transaction open, the changes join it and the caller ends it;
    // otherwise all pending changes run in a transaction begun and committed here.
    const bool ownTransaction = !connection->InTransaction();
    if (ownTransaction)
        connection->StartTransaction();
    // Values are written back to the store only after the commit, because applyChange may fill in
    // generated keys. If any change fails, the store is left unchanged and the error is rethrown.
    QList<QPair<int, QList<QVariant>>> written;
    try {
        for (int index : m_store.pendingChanges()) {
            const Db::TUpdateStatus status = m_store.status(index);
            QList<QVariant> values = m_store.values(index);
            // An inserted row has no original values to match against.
            const QList<QVariant> old = status == Db::usInserted ? QList<QVariant>() : m_store.original(index);
            applyChange(status, old, values);
            written.append({index, values});
        }
        if (ownTransaction)
            connection->Commit();
    } catch (...) {
        if (ownTransaction) {
            try {
                connection->Rollback();
            } catch (const EComponentModelError&) {
                // The original failure is the one to report.
            }
        }
        throw;
    }
    for (const auto& [index, values] : written)
        m_store.setValues(index, values);
    m_store.commitChanges();
    resync();
}

void TZAbstractDataset::CommitUpdates()
{
    checkActive();
    // No SQL runs here; only the store's changes are committed and the view resynced.
    m_store.commitChanges();
    resync();
}

void TZAbstractDataset::CancelUpdates()
{
    checkActive();
    // A record still being edited or inserted is cancelled before the store's changes are dropped.
    if (State() == Db::dsEdit || State() == Db::dsInsert)
        Cancel();
    m_store.cancelChanges();
    resync();
}

void TZAbstractDataset::applyChange(Db::TUpdateStatus kind, const QList<QVariant>& before, QList<QVariant>& after)
{
    if (m_updateObject) {
        // Any kind other than inserted or modified uses DeleteSQL.
        const TStrings* lines = kind == Db::usInserted   ? m_updateObject->InsertSQL()
                                : kind == Db::usModified ? m_updateObject->ModifySQL()
                                                         : m_updateObject->DeleteSQL();
        const QString sql = lines->Text();
        // Blank or whitespace-only SQL falls back to the generated statement.
        if (!sql.trimmed().isEmpty()) {
            // For a delete, the old values are also passed as the current ones, so plain field
            // markers bind the deleted row's values.
            runUpdateObject(sql, kind, before, kind == Db::usDeleted ? before : after);
            return;
        }
    }
    runGenerated(kind, before, after);
}

void TZAbstractDataset::runUpdateObject(const QString& sql, Db::TUpdateStatus kind, const QList<QVariant>& before,
                                        const QList<QVariant>& after)
{
    const TSqlStatement statement = TSqlStatement::parse(sql);
    QVariantList values;
    for (const QString& name : statement.markers) {
        // An OLD_X marker binds field X's before value only when no field is itself named OLD_X.
        // Otherwise a field name binds the after value, then an update-object parameter is tried,
        // and anything else raises an error. For example, with fields ID and NAME, :OLD_ID binds
        // the before ID and :NAME binds the after NAME.
        const bool isOld = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        const int oldColumn = isOld ? m_fieldDefs->IndexOf(name.mid(4)) : -1;
        const int column = m_fieldDefs->IndexOf(name);
        if (oldColumn >= 0 && column < 0) {
            values.append(before.value(oldColumn));
        } else if (column >= 0) {
            values.append(after.value(column));
        } else if (const TParam* p = m_updateObject->Params()->FindParam(name)) {
            values.append(p->boundValue());
        } else {
            databaseError(
                QStringLiteral("The update statement names '%1', which is no field of the dataset").arg(name));
        }
    }
    QSqlQuery q = requireConnection()->execute(statement.text, values, true, Name());
    // Inserts are not checked. An update or delete that affects zero rows is reported as a record
    // changed or deleted by another user.
    if (kind != Db::usInserted && q.numRowsAffected() == 0)
        databaseError(QStringLiteral("The record to %1 was not found; it was changed or deleted by another user")
                          .arg(kind == Db::usDeleted ? QStringLiteral("delete") : QStringLiteral("update")));
}

void TZAbstractDataset::openCursor()
{
    m_target.reset(); // the table or its columns may have changed since the last open
    TZAbstractRODataset::openCursor();
}

const TZAbstractDataset::WriteTarget& TZAbstractDataset::writeTarget(TZConnection* connection)
{
    const QString table = updateTableName();
    if (table.isEmpty())
        databaseError(QStringLiteral("Cannot write the change: the statement does not read one table; "
                                     "give the dataset an update object"));
    // The cached target is reused as long as the table name is unchanged.
    if (m_target && m_target->table == table)
        return *m_target;
    // Servers fold unquoted names to one case; the catalogue holds that spelling.
    QSqlRecord tableRecord;
    QString catalogName;
    // The name is tried as written, then in lower case, then in upper case, and the first
    // non-empty record wins; for example, "Orders" may be found as "orders".
    for (const QString& candidate : {table, table.toLower(), table.toUpper()}) {
        tableRecord = connection->connectedDatabase().record(candidate);
        if (!tableRecord.isEmpty()) {
            catalogName = candidate;
            break;
        }
    }
    if (tableRecord.isEmpty()) {
        // A catalogue that answers nothing may be a server that went away.
        connection->checkAnswers(Name());
        databaseError(QStringLiteral("Cannot write the change: table '%1' not found").arg(table));
    }
    QSqlDatabase db = connection->connectedDatabase();
    auto target = std::make_unique<WriteTarget>();
    target->table = table;
    // The primary key is looked up with the spelling the catalogue answered to.
    target->key = db.primaryIndex(catalogName);
    QSqlDriver* driver = db.driver();
    // The dataset's columns that are columns of the table, with the table's own spelling.
    for (int i = 0; i < m_fieldDefs->Count(); ++i) {
        const QString name = m_fieldDefs->Items(i)->Name();
        // Dataset fields are matched to table columns without regard to case, and fields with no
        // matching column are not written.
        for (int t = 0; t < tableRecord.count(); ++t) {
            if (tableRecord.fieldName(t).compare(name, Qt::CaseInsensitive) == 0) {
                const QString real = tableRecord.fieldName(t);
                bool isKey = false;
                // A column is a key column when its name appears in the primary index.
                for (int k = 0; k < target->key.count(); ++k)
                    isKey = isKey || target->key.fieldName(k).compare(real, Qt::CaseInsensitive) == 0;
                // Each entry holds the field's index, its escaped name as the table spells it, the
                // key flag and the blob flag.
                target->columns.append({i, driver->escapeIdentifier(real, QSqlDriver::FieldName), isKey,
                                        Db::isBlobType(m_fieldDefs->Items(i)->DataType())});
                break;
            }
        }
    }
    if (target->columns.isEmpty())
        databaseError(QStringLiteral("Cannot write the change: no field is a column of table '%1'").arg(table));
    target->quotedName = connection->quoteName(table);
    m_target = std::move(target);
    return *m_target;
}

void TZAbstractDataset::runGenerated(Db::TUpdateStatus kind, const QList<QVariant>& before, QList<QVariant>& after)
{
    TZConnection* connection = requireConnection();
    const WriteTarget& target = writeTarget(connection);
    const QList<Column>& columns = target.columns;
    const QSqlIndex& key = target.key;
    const QString& tableName = target.quotedName;
    QString sql;
    QVariantList values;
    auto whereClause = [&]() -> QString {
        // WHERE uses the key alone only when every key column is among the written columns.
        // Otherwise all non-blob columns identify the row; for example, a key (A, B) with only A
        // in the dataset falls back to all columns.
        bool useKey = m_whereMode == Db::wmWhereKeyOnly && key.count() > 0;
        if (useKey) {
            int found = 0;
            for (const Column& c : columns)
                found += c.isKey ? 1 : 0;
            useKey = found == key.count();
        }
        QStringList parts;
        for (const Column& c : columns) {
            if (useKey ? !c.isKey : c.isBlob)
                continue;
            const QVariant old = before.value(c.index);
            // A NULL is matched with IS NULL, because "= ?" bound to NULL matches no row in SQL.
            if (old.isNull()) {
                parts.append(c.name + QStringLiteral(" IS NULL"));
            } else {
                parts.append(c.name + QStringLiteral(" = ?"));
                values.append(old);
            }
        }
        return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    };

    switch (kind) {
    case Db::usInserted: {
        QStringList names, marks;
        for (const Column& c : columns) {
            // Null columns are left out, and a record with every value null becomes INSERT ...
            // DEFAULT VALUES.
            if (after.value(c.index).isNull())
                continue; // the table's default or generator fills it
            names.append(c.name);
            marks.append(QStringLiteral("?"));
            values.append(after.value(c.index));
        }
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tableName)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(tableName, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        break;
    }
    case Db::usModified: {
        QStringList sets;
        for (const Column& c : columns) {
            const QVariant& now = after.value(c.index);
            const QVariant& old = before.value(c.index);
            // A column counts as changed when its nullness differs, or when both values are
            // non-null and neither == nor sameValue finds them equal.
            const bool changed =
                now.isNull() != old.isNull() || (!now.isNull() && !(now == old) && !sameValue(now, old));
            // With umUpdateChanged only the changed columns are set; otherwise every column is
            // set.
            if (m_updateMode == Db::umUpdateChanged && !changed)
                continue;
            sets.append(c.name + QStringLiteral(" = ?"));
            values.append(now);
        }
        // With nothing to set, no statement runs and no row check is made.
        if (sets.isEmpty())
            return;
        sql = QStringLiteral("UPDATE %1 SET %2").arg(tableName, sets.join(QStringLiteral(", ")));
        // The SET values were appended first, and whereClause appends its values after them, which
        // matches the order of the '?' marks.
        sql += whereClause();
        break;
    }
    default:
        // Deletes, and any kind other than the two above, go here.
        sql = QStringLiteral("DELETE FROM %1").arg(tableName) + whereClause();
        break;
    }

    QSqlQuery q = connection->execute(sql, values, true, Name());
    if (kind != Db::usInserted && q.numRowsAffected() == 0)
        databaseError(QStringLiteral("The record to %1 was not found; it was changed or deleted by another user")
                          .arg(kind == Db::usDeleted ? QStringLiteral("delete") : QStringLiteral("update")));
    // lastInsertId is used only for a single-column key, and only when the driver gives a valid
    // id. It goes only into a key column that is still null.
    if (kind == Db::usInserted && key.count() == 1) {
        // A key the database generated goes into the record, so later changes find the row.
        const QVariant id = q.lastInsertId();
        for (const Column& c : columns) {
            if (c.isKey && after.value(c.index).isNull() && id.isValid())
                after[c.index] = id;
        }
    }
}
