/*
 * Runs a dataset's statement on its TZConnection and turns the result into field definitions and
 * rows. openCursor binds marker values from parameters or the DataSource master and executes.
 * readResult then either reads one row ahead for forward-only reading, with later rows coming
 * through fetchRow, or reads every row into m_store and sizes text columns nobody declared by
 * their longest value. On SQLite, rows after the first may be read through m_direct straight from
 * the statement, and m_sqliteColumns converts values and types undeclared columns. Two MasterLink
 * objects report master moves: the parameter link requeries, while the MasterSource link filters
 * records through prepareAccept and acceptRecord.
 */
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
#include "platform/db/variantslot.h"
#include "platform/db/zconnection.h"

#include <QDate>
#include <QSqlDatabase>

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Text columns whose length the driver does not know are sized to their longest value, but at
// least this, so values typed later have room.
constexpr int kUnsizedStringLength = 255;

// Maps the driver's value type of a column to a field type: 8-bit and short values become
// ftSmallint, unsigned short ftWord, int ftInteger, and unsigned int and every long kind
// ftLargeint. Any type not listed, QString included, becomes ftString.
Db::TFieldType fieldTypeOf(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Bool:
        return Db::ftBoolean;
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Db::ftSmallint;
    case QMetaType::UShort:
        return Db::ftWord;
    case QMetaType::Int:
        return Db::ftInteger;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Db::ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return Db::ftFloat;
    case QMetaType::QDate:
        return Db::ftDate;
    case QMetaType::QTime:
        return Db::ftTime;
    case QMetaType::QDateTime:
        return Db::ftDateTime;
    case QMetaType::QByteArray:
        return Db::ftBlob;
    default:
        return Db::ftString;
    }
}
} // namespace

// Records whether the master is active before telling the detail, so that stateChanged later
// reacts only to a real change between active and inactive. m_byParams chooses between a requery
// and a range resync.
void TZAbstractRODataset::MasterLink::dataChanged(TField* field)
{
    if (field)
        return; // an edit in the master's buffer; the detail follows once it is posted
    m_wasActive = dataSource() && dataSource()->State() != Db::dsInactive;
    m_detail->masterMoved(m_byParams);
}

// Ignores state changes that keep the master active, such as entering edit or insert, so editing
// the master does not move the detail.
void TZAbstractRODataset::MasterLink::stateChanged()
{
    const bool active = dataSource() && dataSource()->State() != Db::dsInactive;
    if (active == m_wasActive)
        return;
    m_wasActive = active;
    m_detail->masterMoved(m_byParams);
}

// Every change to the SQL lines goes through sqlChanged, which closes an open dataset and, with
// ParamCheck on, re-reads the parameter names.
TZAbstractRODataset::TZAbstractRODataset(TComponent* AOwner)
    : TDataSet(AOwner), m_sql(new TStringList(this)), m_params(new TParams(this))
{
    connect(m_sql, &TStrings::Changed, this, [this] { sqlChanged(); });
}

// The reader is dropped before its reader connection closes, because the query runs on that
// connection. The connection then forgets this dataset.
TZAbstractRODataset::~TZAbstractRODataset()
{
    dropReader();
    if (m_connection && !m_readerConnection.isEmpty())
        m_connection->closeReaderConnection(m_readerConnection);
    if (m_connection)
        m_connection->unregisterDataSet(this);
}

TZConnection* TZAbstractRODataset::Connection() const
{
    return m_connection;
}

// Closes first so no cursor stays on the old connection. Registration puts the dataset in the list
// the connection closes and releases readers on. FreeNotification lets Notification clear
// m_connection when the connection is destroyed.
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

// Rejects a source whose dataset is this one, which would make the dataset its own master. The
// free notification moves from the old source to the new, so Notification can drop a destroyed
// source.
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

// An active detail resyncs at once, so its visible records follow the new master; the same holds
// for the MasterFields and LinkedFields setters below.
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

// Setting the current names again does nothing, so it costs no resync.
void TZAbstractRODataset::SetIndexFieldNames(const QString& names)
{
    if (names == m_indexFieldNames)
        return;
    m_indexFieldNames = names;
    if (Active())
        resync();
}

// Goes through sqlChanged, which closes an open dataset. Turned on, it re-parses the names; turned
// off, the existing Params stay as they are.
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

// Only removals matter: a destroyed connection or data source is cleared, so it is not used later.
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

// Raises when no connection is assigned. Otherwise it registers the dataset again, which
// registerDataSet ignores when it is already listed, so the connection can close it and release
// its reader.
TZConnection* TZAbstractRODataset::requireConnection() const
{
    if (!m_connection)
        databaseError(QStringLiteral("Database connection component is not assigned"));
    m_connection->registerDataSet(const_cast<TZAbstractRODataset*>(this));
    return m_connection;
}

// Whitespace-only SQL raises here, before any connection work.
QString TZAbstractRODataset::selectSql() const
{
    const QString sql = m_sql->Text();
    if (sql.trimmed().isEmpty())
        databaseError(QStringLiteral("The SQL statement is empty"));
    return sql;
}

// Each marker is looked up first as a field of the DataSource master, then as a parameter. For
// example, markers ID and NAME with a master that has field ID give the master's ID value, then
// the NAME parameter's bound value. A name found in neither raises. Values keep the markers'
// order, because executeOn binds them by position.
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

// Rebuilds the definitions inside BeginUpdate/EndUpdate. It also lists the text columns without a
// usable driver length, so readResult can size them.
void TZAbstractRODataset::readDefs(const QSqlRecord& record)
{
    m_fieldDefs->BeginUpdate();
    m_fieldDefs->Clear();
    m_unsizedColumns.clear();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        // Two columns of one name ("ID" from two tables) become ID and ID_1.
        QString name = f.name();
        // For three columns all named ID, the second becomes ID_1; the third tries ID_1, finds it
        // taken, and becomes ID_2.
        for (int n = 1; m_fieldDefs->IndexOf(name) >= 0; ++n)
            name = f.name() + QLatin1Char('_') + QString::number(n);
        Db::TFieldType type = fieldTypeOf(f);
        int size = 0;
        if (type == Db::ftString) {
            // A length from 1 to kMaxSize is kept. Zero, negative or larger lengths take
            // kUnsizedStringLength and are listed as unsized, to be measured later.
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

// The first row always comes through the query, even when m_direct attaches for the rows after it.
// Conversions run on the values after they are read.
void TZAbstractRODataset::readFirstRow(QList<QVariant>& values, bool sqlite)
{
    const int columns = int(m_fieldDefs->Count());
    values.resize(columns);
    for (int i = 0; i < columns; ++i)
        values[i] = m_reader->value(i);
    // The rows after the first are read from SQLite itself when its statement is at this row.
    if (sqlite)
        m_direct.attach(*m_reader, values);
    if (m_convertSqlite) {
        for (int i = 0; i < columns; ++i)
            m_sqliteColumns.convertValue(i, values[i]);
    }
}

// Without m_direct every value comes through the query. With it, a column converted to a date
// whose text holds an ISO day is set straight to that Julian day and skips conversion; other
// columns are read raw and then converted when a conversion applies.
void TZAbstractRODataset::readRow(QList<QVariant>& values)
{
    const int columns = int(m_fieldDefs->Count());
    values.resize(columns);
    const bool direct = m_direct.attached();
    for (int i = 0; i < columns; ++i) {
        const Db::TFieldType convertTo = m_convertSqlite ? m_sqliteColumns.conversion(i) : Db::ftUnknown;
        qint64 day = 0;
        if (!direct) {
            values[i] = m_reader->value(i);
        } else if (convertTo == Db::ftDate && m_direct.isoDay(i, &day)) {
            setSlotValue(values[i], QDate::fromJulianDay(day));
            continue;
        } else {
            m_direct.read(i, values[i]);
        }
        if (convertTo != Db::ftUnknown)
            m_sqliteColumns.convertValue(i, values[i]);
    }
}

namespace {
// Returns -1 for anything but a QString, so taking std::max with the running length leaves the
// longest length unchanged for nulls and other types.
qsizetype textLength(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QString ? static_cast<const QString*>(v.constData())->size() : -1;
}
} // namespace

// Each value takes one of four paths: the query value, converted when needed; a direct write into
// the store when no conversion applies, which returns its text length; an ISO day stored as a
// date; or a direct read followed by conversion. Only columns marked in measure update longest.
void TZAbstractRODataset::storeRows(int columns, const QList<bool>& measure, QList<qsizetype>& longest)
{
    // Each value goes from the driver, or from SQLite itself, straight into the store.
    QVariant value;
    while (nextRow()) {
        m_store.beginRecord();
        for (int i = 0; i < columns; ++i) {
            qsizetype length = -1;
            const Db::TFieldType convertTo = m_convertSqlite ? m_sqliteColumns.conversion(i) : Db::ftUnknown;
            qint64 day = 0;
            if (!m_direct.attached()) {
                value = m_reader->value(i);
                if (convertTo != Db::ftUnknown)
                    m_sqliteColumns.convertValue(i, value);
                length = textLength(value);
                m_store.addValue(value);
            } else if (convertTo == Db::ftUnknown) {
                length = m_direct.write(i, m_store);
            } else if (convertTo == Db::ftDate && m_direct.isoDay(i, &day)) {
                m_store.addDate(day);
            } else {
                m_direct.read(i, value);
                m_sqliteColumns.convertValue(i, value);
                length = textLength(value);
                m_store.addValue(value);
            }
            if (measure.at(i))
                longest[i] = std::max(longest.at(i), length);
        }
        m_store.endRecord();
    }
}

// This and readerError follow whichever source is reading: the SQLite statement once m_direct is
// attached, otherwise the query.
bool TZAbstractRODataset::nextRow()
{
    return m_direct.attached() ? m_direct.next() : m_reader->next();
}

QSqlError TZAbstractRODataset::readerError() const
{
    return m_direct.attached() ? m_direct.error() : m_reader->lastError();
}

void TZAbstractRODataset::dropReader()
{
    // The statement SQLite is read from is the query's: the reading ends first.
    m_direct.detach();
    m_reader.reset();
}

// The error is taken before the reader is dropped, because it belongs to that reader. The reader
// connection's name is taken out of m_readerConnection, so the dataset no longer holds it.
// closeReaderConnection ignores a name already removed, so closing here does nothing when
// raiseStatementError already closed it as lost. Never returns.
void TZAbstractRODataset::readFailed()
{
    const QSqlError error = readerError();
    dropReader();
    TZConnection* connection = requireConnection();
    const QString reader = std::exchange(m_readerConnection, QString());
    try {
        connection->raiseStatementError(error, Name(), reader);
    } catch (...) {
        if (!reader.isEmpty())
            connection->closeReaderConnection(reader);
        throw;
    }
}

// Forward-only reading on a driver that needs it goes through a separate reader connection. That
// connection is opened once and reused while m_readerConnection holds its name. The read-ahead and
// lost flags reset before reading; when reading raises, the reader is dropped so no half-read
// statement stays.
void TZAbstractRODataset::openCursor()
{
    TZConnection* connection = requireConnection();
    const QString sql = selectSql();
    // With ParamCheck off the text runs unparsed, with no markers, so no values are bound.
    const TSqlStatement statement = m_paramCheck ? TSqlStatement::parse(sql) : TSqlStatement{sql, {}};
    const QVariantList values = markerValues(statement.markers);
    if (readingForward() && connection->needsReaderConnection()) {
        if (m_readerConnection.isEmpty())
            m_readerConnection = connection->openReaderConnection();
        m_reader = std::make_unique<QSqlQuery>(
            connection->executeOn(m_readerConnection, statement.text, values, true, Name()));
    } else {
        m_reader = std::make_unique<QSqlQuery>(connection->execute(statement.text, values, true, Name()));
    }
    m_direct.detach();
    m_hasReadAhead = false;
    m_readerLost = false;
    try {
        readResult(connection);
    } catch (...) {
        dropReader();
        m_hasReadAhead = false;
        throw;
    }
}

// A statement without a result set drops its reader and raises.
void TZAbstractRODataset::readResult(TZConnection* connection)
{
    if (!m_reader->isSelect()) {
        dropReader();
        databaseError(QStringLiteral("The statement returns no records"));
    }
    const QSqlRecord record = m_reader->record();
    readDefs(record);
    // SQLite is recognised by driver name. Its own column description replaces the unsized list
    // that readDefs built.
    const bool sqlite = connection->driverName() == QLatin1String("QSQLITE");
    m_sqliteColumns = TSqliteColumns();
    if (sqlite) {
        m_sqliteColumns.describe(connection, record, m_fieldDefs);
        m_unsizedColumns = m_sqliteColumns.unsized();
    }
    // Values are converted only when SQLite's description asks for some conversion.
    m_convertSqlite = sqlite && m_sqliteColumns.hasConversions();
    const int columns = record.count();
    // When no first row comes back, a valid error ends in readFailed. With a first row, SQLite's
    // undeclared column types are judged from that row alone, passed as a one-record store.
    if (readingForward()) {
        // Only the first row is read now; text lengths nobody declared keep the default size.
        if (m_reader->next()) {
            readFirstRow(m_readAhead, sqlite);
            m_hasReadAhead = true;
        } else if (m_reader->lastError().isValid()) {
            readFailed();
        }
        if (sqlite && m_hasReadAhead) {
            TRecordStore first;
            first.append(m_readAhead);
            m_sqliteColumns.typeUndeclared(m_fieldDefs, first);
        }
        return;
    }
    // Text lengths nobody declared are measured while the rows are read, not in a second pass.
    QList<bool> measure(columns, false);
    for (int column : std::as_const(m_unsizedColumns))
        measure[column] = true;
    QList<qsizetype> longest(columns, 0);
    // The first row is read apart from the rest, so m_direct can attach to the statement and the
    // first row's text lengths count too.
    if (m_reader->next()) {
        QList<QVariant> first;
        readFirstRow(first, sqlite);
        for (int i = 0; i < columns; ++i) {
            if (measure.at(i))
                longest[i] = std::max(longest.at(i), textLength(first.at(i)));
        }
        m_store.append(first);
        // A driver that holds the whole result (PostgreSQL, MySQL) knows its size.
        if (const int rows = m_reader->size(); rows > 1)
            m_store.expect(rows - 1);
        storeRows(columns, measure, longest);
    }
    // Checked after the loop because a false next() can mean an error as well as the end of the
    // rows.
    if (readerError().isValid())
        readFailed();
    dropReader();
    // For a read, RowsAffected is the number of stored records.
    m_rowsAffected = m_store.size();
    if (sqlite)
        m_sqliteColumns.typeUndeclared(m_fieldDefs, m_store);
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

// The read-ahead row is handed out once, by swapping, and reading goes on after it. A lost reader
// raises through the connection. With no reader, because the rows are finished, it returns false.
bool TZAbstractRODataset::fetchRow(QList<QVariant>& values)
{
    if (m_hasReadAhead) {
        std::swap(values, m_readAhead);
        m_hasReadAhead = false;
        return true;
    }
    if (m_readerLost)
        m_connection->raiseLost(Name());
    if (!m_reader)
        return false;
    if (nextRow()) {
        readRow(values);
        return true;
    }
    if (readerError().isValid())
        readFailed();
    // The server's cursor is released as soon as the last row is read.
    dropReader();
    return false;
}

// Only a dataset that was still reading is marked lost. One that had already read to the end keeps
// working.
void TZAbstractRODataset::releaseReader()
{
    m_readerConnection.clear(); // the connection closes it
    if (!m_reader)
        return;
    dropReader();
    m_readerLost = true;
}

// Resets the lost flag and the read-ahead row, so a reopen starts clean.
void TZAbstractRODataset::closeCursor()
{
    m_readerLost = false;
    dropReader();
    // A reader connection stays while a forward-only dataset reads again (First, a detail's
    // master moving) and goes when it closes.
    if (State() == Db::dsInactive && !m_readerConnection.isEmpty()) {
        if (m_connection)
            m_connection->closeReaderConnection(m_readerConnection);
        m_readerConnection.clear();
    }
    m_hasReadAhead = false;
    m_readAhead.clear();
}

// Runs the statement only to learn its columns; no rows are stored, and the query is discarded on
// return.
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

// Binds parameters the same way openCursor does, and records the driver's affected-row count.
void TZAbstractRODataset::executeStatement(const QString& sql)
{
    TZConnection* connection = requireConnection();
    const TSqlStatement statement = m_paramCheck ? TSqlStatement::parse(sql) : TSqlStatement{sql, {}};
    QSqlQuery q = connection->execute(statement.text, markerValues(statement.markers), true, Name());
    m_rowsAffected = q.numRowsAffected();
}

// Does nothing while inactive or being destroyed. Parameter-bound details run again with the new
// master values. Range-linked details with MasterFields leave edit state through CheckBrowseMode,
// filter again through resync and move to their first matching record.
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

// Resolves the link into (detail column, master value) pairs once, before records are filtered.
// Without a MasterSource or MasterFields there is no condition. An inactive master, or a null
// master value, empties the range and hides every record. For example, MasterFields "A;B" with
// empty LinkedFields pairs detail A and B with master A and B.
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
        // Only data fields with a column can be linked, because acceptRecord compares values by
        // column index.
        if (detail->FieldKind() != Db::fkData || detail->columnIndex() < 0)
            databaseError(QStringLiteral("Field '%1' cannot link to a master").arg(detail->FieldName()));
        m_range.append({detail->columnIndex(), value});
    }
}

// A record passes when each linked column equals its master value as sameValue judges. An empty
// m_range with m_rangeEmpty false accepts every record.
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
