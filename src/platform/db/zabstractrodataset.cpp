#include "platform/db/zabstractrodataset.h"

#include "platform/base/stringlist.h"
#include "platform/db/databaseerror.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"
#include "platform/db/params.h"
#include "platform/db/sqlitecolumns.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/stringfield.h"
#include "platform/db/zconnection.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Text columns whose length the driver does not know are sized to their longest value, but at
// least this, so values typed later have room.
constexpr int kUnsizedStringLength = 255;

Db::TFieldType fieldTypeOf(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Bool: return Db::ftBoolean;
    case QMetaType::Short: case QMetaType::SChar: case QMetaType::UChar: return Db::ftSmallint;
    case QMetaType::UShort: return Db::ftWord;
    case QMetaType::Int: return Db::ftInteger;
    case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong:
    case QMetaType::ULongLong: return Db::ftLargeint;
    case QMetaType::Double: case QMetaType::Float: return Db::ftFloat;
    case QMetaType::QDate: return Db::ftDate;
    case QMetaType::QTime: return Db::ftTime;
    case QMetaType::QDateTime: return Db::ftDateTime;
    case QMetaType::QByteArray: return Db::ftBlob;
    default: return Db::ftString;
    }
}
} // namespace

void TZAbstractRODataset::MasterLink::dataChanged(TField* field)
{
    if (field)
        return; // an edit in the master's buffer; the detail follows once it is posted
    m_wasActive = dataSource() && dataSource()->State() != Db::dsInactive;
    m_detail->masterMoved(m_byParams);
}

void TZAbstractRODataset::MasterLink::stateChanged()
{
    const bool active = dataSource() && dataSource()->State() != Db::dsInactive;
    if (active == m_wasActive)
        return;
    m_wasActive = active;
    m_detail->masterMoved(m_byParams);
}

TZAbstractRODataset::TZAbstractRODataset(TComponent* AOwner)
    : TDataSet(AOwner), m_sql(new TStringList(this)), m_params(new TParams(this))
{
    connect(m_sql, &TStrings::Changed, this, [this] { sqlChanged(); });
}

TZAbstractRODataset::~TZAbstractRODataset()
{
    if (m_connection)
        m_connection->unregisterDataSet(this);
}

TZConnection* TZAbstractRODataset::Connection() const
{
    return m_connection;
}

void TZAbstractRODataset::SetConnection(TZConnection* connection)
{
    if (connection == m_connection)
        return;
    if (Active())
        Close();
    if (m_connection) {
        m_connection->unregisterDataSet(this);
        RemoveFreeNotification(m_connection);
    }
    m_connection = connection;
    if (connection) {
        connection->registerDataSet(this);
        FreeNotification(connection);
    }
}

TDataSource* TZAbstractRODataset::DataSource() const
{
    return m_dataSourceLink.dataSource();
}

TDataSource* TZAbstractRODataset::MasterSource() const
{
    return m_masterSourceLink.dataSource();
}

void TZAbstractRODataset::setLink(MasterLink& link, TDataSource* source)
{
    if (source && source->DataSet() == this)
        databaseError(QStringLiteral("Circular data link is not allowed"));
    if (link.dataSource())
        RemoveFreeNotification(link.dataSource());
    link.setDataSource(source);
    if (source)
        FreeNotification(source);
}

void TZAbstractRODataset::SetDataSource(TDataSource* source)
{
    setLink(m_dataSourceLink, source);
}

void TZAbstractRODataset::SetMasterSource(TDataSource* source)
{
    setLink(m_masterSourceLink, source);
    if (Active())
        resync();
}

void TZAbstractRODataset::SetMasterFields(const QString& names)
{
    m_masterFields = names;
    if (Active())
        resync();
}

void TZAbstractRODataset::SetLinkedFields(const QString& names)
{
    m_linkedFields = names;
    if (Active())
        resync();
}

void TZAbstractRODataset::SetIndexFieldNames(const QString& names)
{
    if (names == m_indexFieldNames)
        return;
    m_indexFieldNames = names;
    if (Active())
        resync();
}

void TZAbstractRODataset::SetParamCheck(bool on)
{
    m_paramCheck = on;
    sqlChanged();
}

TParam* TZAbstractRODataset::ParamByName(const QString& name) const
{
    return m_params->ParamByName(name);
}

void TZAbstractRODataset::sqlChanged()
{
    if (Active())
        Close();
    if (m_paramCheck)
        m_params->setNames(TSqlStatement::parse(m_sql->Text()).names());
}

void TZAbstractRODataset::Notification(TComponent* component, Operation operation)
{
    TDataSet::Notification(component, operation);
    if (operation != Operation::Remove)
        return;
    if (component == m_connection)
        m_connection = nullptr;
    if (component == m_dataSourceLink.dataSource())
        m_dataSourceLink.setDataSource(nullptr);
    if (component == m_masterSourceLink.dataSource())
        m_masterSourceLink.setDataSource(nullptr);
}

TZConnection* TZAbstractRODataset::requireConnection() const
{
    if (!m_connection)
        databaseError(QStringLiteral("Database connection component is not assigned"));
    m_connection->registerDataSet(const_cast<TZAbstractRODataset*>(this));
    return m_connection;
}

QString TZAbstractRODataset::selectSql() const
{
    const QString sql = m_sql->Text();
    if (sql.trimmed().isEmpty())
        databaseError(QStringLiteral("The SQL statement is empty"));
    return sql;
}

QVariantList TZAbstractRODataset::markerValues(const QStringList& markers) const
{
    QVariantList values;
    values.reserve(markers.size());
    const TDataSource* source = m_dataSourceLink.dataSource();
    const TDataSet* master = source ? source->DataSet() : nullptr;
    for (const QString& name : markers) {
        if (master) {
            if (const TField* f = master->FindField(name)) {
                values.append(f->Value());
                continue;
            }
        }
        const TParam* p = m_params->FindParam(name);
        if (!p)
            databaseError(QStringLiteral("Parameter '%1' not found").arg(name));
        values.append(p->boundValue());
    }
    return values;
}

void TZAbstractRODataset::readDefs(const QSqlRecord& record)
{
    m_fieldDefs->BeginUpdate();
    m_fieldDefs->Clear();
    m_unsizedColumns.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        // Two columns of one name ("ID" from two tables) become ID and ID_1.
        QString name = f.name();
        for (int n = 1; m_fieldDefs->IndexOf(name) >= 0; ++n)
            name = f.name() + QLatin1Char('_') + QString::number(n);
        Db::TFieldType type = fieldTypeOf(f);
        int size = 0;
        if (type == Db::ftString) {
            if (f.length() > 0 && f.length() <= TStringField::kMaxSize) {
                size = int(f.length());
            } else {
                size = kUnsizedStringLength;
                m_unsizedColumns.append(i);
            }
        }
        TFieldDef* def = m_fieldDefs->AddFieldDef();
        def->SetName(name);
        def->SetDataType(type);
        def->SetSize(size);
        def->SetRequired(f.requiredStatus() == QSqlField::Required);
    }
    m_fieldDefs->EndUpdate();
}

void TZAbstractRODataset::openCursor()
{
    TZConnection* connection = requireConnection();
    const QString sql = selectSql();
    const TSqlStatement statement = m_paramCheck ? TSqlStatement::parse(sql) : TSqlStatement{sql, {}};
    QSqlQuery q = connection->execute(statement.text, markerValues(statement.markers), true, Name());
    if (!q.isSelect())
        databaseError(QStringLiteral("The statement returns no records"));
    const QSqlRecord record = q.record();
    readDefs(record);
    const bool sqlite = connection->driverName() == QLatin1String("QSQLITE");
    TSqliteColumns sqliteColumns;
    if (sqlite) {
        sqliteColumns.describe(connection, record, m_fieldDefs);
        m_unsizedColumns = sqliteColumns.unsized();
    }
    const int columns = record.count();
    // Text lengths nobody declared are measured while the rows are read, not in a second pass.
    QList<bool> measure(columns, false);
    for (int column : std::as_const(m_unsizedColumns))
        measure[column] = true;
    QList<qsizetype> longest(columns, 0);
    const bool convert = sqlite && sqliteColumns.hasConversions();
    while (q.next()) {
        TRecord r;
        r.values.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            QVariant v = q.value(i);
            if (convert)
                sqliteColumns.convertValue(i, v);
            if (measure.at(i) && v.metaType().id() == QMetaType::QString)
                longest[i] = std::max(longest.at(i), static_cast<const QString*>(v.constData())->size());
            r.values.append(std::move(v));
        }
        m_store.append(std::move(r));
    }
    if (q.lastError().isValid())
        databaseError(q.lastError().text().trimmed());
    m_rowsAffected = m_store.size();
    if (sqlite)
        sqliteColumns.typeUndeclared(m_fieldDefs, m_store);
    // Text columns of unknown length take the room their longest value needs.
    for (int column : std::as_const(m_unsizedColumns)) {
        TFieldDef* def = m_fieldDefs->Items(column);
        if (def->DataType() != Db::ftString)
            continue;
        if (longest.at(column) > TStringField::kMaxSize) {
            def->SetDataType(Db::ftMemo);
            def->SetSize(0);
        } else if (longest.at(column) > kUnsizedStringLength) {
            def->SetSize(int(longest.at(column)));
        }
    }
}

void TZAbstractRODataset::initFieldDefs()
{
    TZConnection* connection = requireConnection();
    const QString sql = selectSql();
    const TSqlStatement statement = m_paramCheck ? TSqlStatement::parse(sql) : TSqlStatement{sql, {}};
    QSqlQuery q = connection->execute(statement.text, markerValues(statement.markers), true, Name());
    readDefs(q.record());
    if (connection->driverName() == QLatin1String("QSQLITE"))
        TSqliteColumns().describe(connection, q.record(), m_fieldDefs);
}

void TZAbstractRODataset::executeStatement(const QString& sql)
{
    TZConnection* connection = requireConnection();
    const TSqlStatement statement = m_paramCheck ? TSqlStatement::parse(sql) : TSqlStatement{sql, {}};
    QSqlQuery q = connection->execute(statement.text, markerValues(statement.markers), true, Name());
    m_rowsAffected = q.numRowsAffected();
}

void TZAbstractRODataset::masterMoved(bool byParams)
{
    if (!Active() || isDestroying())
        return;
    if (byParams) {
        requery(false);
        return;
    }
    if (MasterFields().isEmpty())
        return;
    CheckBrowseMode();
    resync();
    First();
}

void TZAbstractRODataset::prepareAccept()
{
    m_range.clear();
    m_rangeEmpty = false;
    const TDataSource* source = m_masterSourceLink.dataSource();
    if (!source || m_masterFields.isEmpty())
        return;
    const TDataSet* master = source->DataSet();
    if (!master || !master->Active()) {
        m_rangeEmpty = true;
        return;
    }
    const QStringList masterNames = splitFieldNames(m_masterFields);
    const QStringList detailNames = m_linkedFields.isEmpty() ? masterNames : splitFieldNames(m_linkedFields);
    if (masterNames.size() != detailNames.size())
        databaseError(QStringLiteral("MasterFields and LinkedFields name different numbers of fields"));
    for (int i = 0; i < masterNames.size(); ++i) {
        const QVariant value = master->FieldByName(masterNames.at(i))->Value();
        if (value.isNull()) {
            m_rangeEmpty = true; // nothing equals a null
            return;
        }
        const TField* detail = FieldByName(detailNames.at(i));
        if (detail->FieldKind() != Db::fkData || detail->columnIndex() < 0)
            databaseError(QStringLiteral("Field '%1' cannot link to a master").arg(detail->FieldName()));
        m_range.append({detail->columnIndex(), value});
    }
}

bool TZAbstractRODataset::acceptRecord(const TRecord& record) const
{
    if (m_rangeEmpty)
        return false;
    for (const auto& [column, value] : m_range) {
        if (!sameValue(record.values.value(column), value))
            return false;
    }
    return true;
}
