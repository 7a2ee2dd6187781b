/*
 * An in-memory dataset: its records live in m_store while it is open. openCursor fills the store
 * from the first source it finds: a waiting packet (m_packet, set by CreateDataSet, LoadFromFile,
 * LoadFromData or SetXMLData), then records kept from the last close (m_kept), then the file named
 * FileName. afterOpenCursor discards the waiting packet and the kept records. beforeCloseCursor
 * either writes the file or packs the records into m_kept, and closeCursor gives lent records
 * back. m_changed records whether the store differs from the file, and m_changeCount counts the
 * writes made while LogChanges is on.
 */
#include "platform/db/clientdataset.h"

#include "platform/base/errorsink.h"
#include "platform/db/databaseerror.h"
#include "platform/db/field.h"
#include "platform/db/fieldfactory.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"

#include "platform/base/wholefile.h"

#include <QFileInfo>

namespace {

// The bytes of a data packet file, or EDatabaseError naming the dataset, the file and the reason
// (no regular file, too large, unreadable).
QByteArray readPacketFile(const QString& datasetName, const QString& fileName)
{
    // All packet files are read through readWholeFile, so the error text it fills in ends up in
    // the message.
    QString error;
    std::optional<QByteArray> bytes = readWholeFile(fileName, &error);
    if (!bytes) {
        const QString message = QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, error);
        // The dataset name is put in front only when there is one, so an unnamed dataset does not
        // get a bare ": " prefix.
        throw EDatabaseError(datasetName.isEmpty() ? message : datasetName + QStringLiteral(": ") + message);
    }
    return std::move(*bytes);
}

} // namespace

TClientDataSet::TClientDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TClientDataSet::~TClientDataSet()
{
    // A dataset that is closed or has no file has nothing to write at destruction.
    if (!Active() || m_fileName.isEmpty())
        return;
    // Freed while open: the file is written as a close would; a failure cannot reach a caller, so
    // it goes to the error sink rather than passing unseen.
    try {
        beforeCloseCursor();
    } catch (const std::exception& e) {
        reportError(QStringLiteral("%1: the changes could not be saved: %2").arg(Name(), QString::fromUtf8(e.what())));
    }
}

bool TClientDataSet::IsPropertyStored(const char* name) const
{
    // FieldDefs is stored only when StoreDefs is on; every other property follows TDataSet.
    if (qstrcmp(name, "FieldDefs") == 0)
        return m_storeDefs;
    return TDataSet::IsPropertyStored(name);
}

void TClientDataSet::SetIndexFieldNames(const QString& names)
{
    // Setting the same names again does nothing.
    if (names == m_indexFieldNames)
        return;
    m_indexFieldNames = names;
    // While open, resync applies the new order, since sortFieldNames returns these names.
    if (Active())
        resync();
}

void TClientDataSet::usePacket(const TDataPacket& packet)
{
    // The whole definition list is rebuilt between BeginUpdate and EndUpdate.
    m_fieldDefs->BeginUpdate();
    m_fieldDefs->Clear();
    for (const TDataPacket::Field& f : packet.fields) {
        TFieldDef* def = m_fieldDefs->AddFieldDef();
        def->SetName(f.name);
        def->SetDataType(f.type);
        def->SetSize(f.size);
        def->SetRequired(f.required);
    }
    m_fieldDefs->EndUpdate();
    m_store.clear();
    for (const QList<QVariant>& row : packet.rows) {
        // Rows are fitted to the field count: with 3 fields, a row of 2 values gets a null third
        // value, and a row of 4 loses its last value.
        if (row.size() == packet.fields.size()) {
            m_store.append(row);
        } else {
            QList<QVariant> values = row;
            values.resize(packet.fields.size());
            m_store.append(values);
        }
    }
}

void TClientDataSet::openCursor()
{
    // A waiting packet stays until the open succeeded, so a failed open loses no records.
    if (m_packet) {
        usePacket(*m_packet);
        return;
    }
    // The field list is rebuilt from a definitions-only packet, then the kept records are moved
    // into the store. m_keptLent marks that they must go back to m_kept if the dataset closes
    // before afterOpenCursor runs.
    if (m_kept) {
        TDataPacket definitions;
        definitions.fields = m_kept->fields;
        usePacket(definitions);
        m_store = std::move(m_kept->records);
        m_keptLent = true;
        return;
    }
    // Without a waiting packet, kept records or an existing file there is nothing to open, and
    // databaseError is called.
    if (m_fileName.isEmpty() || !QFileInfo::exists(m_fileName))
        databaseError(QStringLiteral("Missing data provider or data packet"));
    usePacket(TDataPacket::read(readPacketFile(Name(), m_fileName), m_fileName));
    // The store now matches the file, so the change state starts clean.
    m_changed = false;
    m_changeCount = 0;
}

void TClientDataSet::afterOpenCursor()
{
    m_packet.reset();
    m_kept.reset();
    m_keptLent = false;
}

void TClientDataSet::closeCursor()
{
    if (m_keptLent) {
        m_kept->records = std::move(m_store);
        m_keptLent = false;
    }
}

void TClientDataSet::beforeCloseCursor()
{
    // Without a file, the records are kept in memory until the next open instead of being lost.
    if (m_fileName.isEmpty()) {
        // Kept packed as they are, not unpacked into a packet.
        m_kept = std::make_unique<KeptRecords>(KeptRecords{fieldList(), std::move(m_store)});
        return;
    }
    // A dataset whose file does not exist yet gets it written on close even when nothing changed.
    if (m_changed || !QFileInfo::exists(m_fileName)) {
        writeFile(m_fileName);
        m_changed = false;
    }
}

bool TClientDataSet::writeRecord(Db::TUpdateStatus, const TRecord*, QList<QVariant>&)
{
    // Every posted change marks the file for writing; the count grows only while LogChanges is on.
    m_changed = true;
    if (m_logChanges)
        ++m_changeCount;
    return false;
}

QList<TDataPacket::Field> TClientDataSet::fieldList() const
{
    QList<TDataPacket::Field> fields;
    // The packet's field list comes from FieldDefs, not from the field objects.
    for (int i = 0; i < m_fieldDefs->Count(); ++i) {
        const TFieldDef* def = m_fieldDefs->Items(i);
        fields.append({def->Name(), def->DataType(), def->Size(), def->Required()});
    }
    return fields;
}

TDataPacket TClientDataSet::packetOf(const QList<TDataPacket::Field>& fields, const TRecordStore& store)
{
    TDataPacket packet;
    packet.fields = fields;
    packet.rows.reserve(store.size());
    for (int i = 0; i < store.size(); ++i) {
        // Records marked deleted are left out, so they never reach a file or XMLData.
        if (store.status(i) != Db::usDeleted)
            packet.rows.append(store.values(i));
    }
    return packet;
}

TDataPacket TClientDataSet::currentPacket() const
{
    return packetOf(fieldList(), m_store);
}

void TClientDataSet::writeFile(const QString& fileName) const
{
    QString error;
    // The whole current store is written as XML in one call; a failure is passed to databaseError
    // with the file name and reason.
    if (!writeWholeFile(fileName, currentPacket().toXml(), &error))
        databaseError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, error));
}

void TClientDataSet::CreateDataSet()
{
    checkInactive();
    auto packet = std::make_unique<TDataPacket>();
    // FieldDefs take precedence; persistent fields are used only when there are no definitions,
    // and only data fields count (fields of other kinds are skipped).
    if (m_fieldDefs->Count() > 0) {
        for (int i = 0; i < m_fieldDefs->Count(); ++i) {
            const TFieldDef* def = m_fieldDefs->Items(i);
            packet->fields.append({def->Name(), def->DataType(), def->Size(), def->Required()});
        }
    } else {
        for (const TField* f : Fields()->list()) {
            if (f->FieldKind() == Db::fkData)
                packet->fields.append({f->FieldName(), f->DataType(), f->Size(), f->Required()});
        }
    }
    if (packet->fields.isEmpty())
        databaseError(QStringLiteral("Cannot create a dataset without field definitions"));
    QStringList seen;
    // Each field name must be non-blank and unique ignoring case ("Id" and "ID" clash), and its
    // type must have a field class; otherwise databaseError is called before anything opens.
    for (const TDataPacket::Field& f : packet->fields) {
        if (f.name.trimmed().isEmpty())
            databaseError(QStringLiteral("Field name missing"));
        if (seen.contains(f.name, Qt::CaseInsensitive))
            databaseError(QStringLiteral("Duplicate field name '%1'").arg(f.name));
        seen.append(f.name);
        if (!fieldClassForType(f.type))
            databaseError(QStringLiteral("Field '%1' has the type %2, which a dataset cannot hold")
                              .arg(f.name, Db::fieldTypeName(f.type)));
    }
    m_packet = std::move(packet);
    // Open picks up the waiting packet through openCursor; m_changed is set afterwards so that
    // close writes the new dataset to FileName.
    Open();
    m_changed = true;
    m_changeCount = 0;
}

void TClientDataSet::LoadFromFile(const QString& fileName)
{
    const QString name = fileName.isEmpty() ? m_fileName : fileName;
    // The file is read and parsed before Close, so a bad file leaves an open dataset as it was.
    auto packet = std::make_unique<TDataPacket>(TDataPacket::read(readPacketFile(Name(), name), name));
    Close();
    m_packet = std::move(packet);
    Open();
    // Fresh from a file, the data counts as unchanged.
    m_changed = false;
    m_changeCount = 0;
}

void TClientDataSet::LoadFromData(const QByteArray& packet, const QString& source)
{
    // As in LoadFromFile, the packet is parsed before the open dataset is closed.
    auto read = std::make_unique<TDataPacket>(TDataPacket::read(packet, source));
    Close();
    m_packet = std::move(read);
    Open();
    m_changed = false;
    m_changeCount = 0;
}

void TClientDataSet::SaveToFile(const QString& fileName, Db::TDataPacketFormat)
{
    // The dataset must be open, and CheckBrowseMode runs first so that a record being edited is
    // included in the file.
    checkActive();
    CheckBrowseMode();
    const QString name = fileName.isEmpty() ? m_fileName : fileName;
    if (name.isEmpty())
        databaseError(QStringLiteral("No file name given"));
    writeFile(name);
    // Saving under another name leaves m_changed set, so closing still writes FileName.
    if (name == m_fileName)
        m_changed = false;
}

void TClientDataSet::EmptyDataSet()
{
    checkActive();
    // A pending insert or edit is dropped first, then every record goes, and resync and First
    // reposition on the empty store.
    Cancel();
    m_store.clear();
    m_changed = true;
    resync();
    First();
}

QString TClientDataSet::XMLData() const
{
    // The source depends on state: the open store, then a waiting packet, then records kept from
    // the last close, and otherwise an empty text.
    if (Active())
        return QString::fromUtf8(currentPacket().toXml());
    if (m_packet)
        return QString::fromUtf8(m_packet->toXml());
    return m_kept ? QString::fromUtf8(packetOf(m_kept->fields, m_kept->records).toXml()) : QString();
}

void TClientDataSet::SetXMLData(const QString& xml)
{
    // The XML is parsed before Close; "XMLData" names the source in error messages.
    auto packet = std::make_unique<TDataPacket>(TDataPacket::read(xml.toUtf8(), QStringLiteral("XMLData")));
    Close();
    m_packet = std::move(packet);
    Open();
    // Unlike a file load, XML set here is not in the file yet, so the dataset counts as changed
    // and close writes it.
    m_changed = true;
}
