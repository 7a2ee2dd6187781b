#include "platform/db/clientdataset.h"

#include "platform/db/databaseerror.h"
#include "platform/db/datapacket.h"
#include "platform/db/field.h"
#include "platform/db/fieldfactory.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fields.h"

#include "platform/base/wholefile.h"

#include <QFileInfo>
#include <QtDebug>

namespace {

// The bytes of a data packet file, or EDatabaseError naming the dataset, the file and the reason
// (no regular file, too large, unreadable).
QByteArray readPacketFile(const QString& datasetName, const QString& fileName)
{
    QString error;
    std::optional<QByteArray> bytes = readWholeFile(fileName, &error);
    if (!bytes) {
        const QString message = QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, error);
        throw EDatabaseError(datasetName.isEmpty() ? message : datasetName + QStringLiteral(": ") + message);
    }
    return std::move(*bytes);
}

} // namespace

TClientDataSet::TClientDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TClientDataSet::~TClientDataSet()
{
    if (!Active() || m_fileName.isEmpty())
        return;
    // Freed while open: the file is written as a close would, but there is nobody left to tell
    // when that fails.
    try {
        beforeCloseCursor();
    } catch (const EComponentModelError& e) {
        qWarning("%s", qPrintable(e.message()));
    }
}

bool TClientDataSet::IsPropertyStored(const char* name) const
{
    if (qstrcmp(name, "FieldDefs") == 0)
        return m_storeDefs;
    return TDataSet::IsPropertyStored(name);
}

void TClientDataSet::SetIndexFieldNames(const QString& names)
{
    if (names == m_indexFieldNames)
        return;
    m_indexFieldNames = names;
    if (Active())
        resync();
}

void TClientDataSet::usePacket(const TDataPacket& packet)
{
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
    m_store.reserve(int(packet.rows.size()));
    for (const QList<QVariant>& row : packet.rows) {
        TRecord r;
        r.values = row;
        r.values.resize(packet.fields.size());
        m_store.append(std::move(r));
    }
}

void TClientDataSet::openCursor()
{
    // A waiting packet stays until the open succeeded, so a failed open loses no records.
    if (m_packet) {
        usePacket(*m_packet);
        return;
    }
    if (m_fileName.isEmpty() || !QFileInfo::exists(m_fileName))
        databaseError(QStringLiteral("Missing data provider or data packet"));
    usePacket(TDataPacket::read(readPacketFile(Name(), m_fileName), m_fileName));
    m_changed = false;
    m_changeCount = 0;
}

void TClientDataSet::afterOpenCursor()
{
    m_packet.reset();
}

void TClientDataSet::beforeCloseCursor()
{
    if (m_fileName.isEmpty()) {
        m_packet = std::make_unique<TDataPacket>(currentPacket());
        return;
    }
    if (m_changed || !QFileInfo::exists(m_fileName)) {
        writeFile(m_fileName);
        m_changed = false;
    }
}

bool TClientDataSet::writeRecord(Db::TUpdateStatus, const TRecord*, QList<QVariant>&)
{
    m_changed = true;
    if (m_logChanges)
        ++m_changeCount;
    return false;
}

TDataPacket TClientDataSet::currentPacket() const
{
    TDataPacket packet;
    for (int i = 0; i < m_fieldDefs->Count(); ++i) {
        const TFieldDef* def = m_fieldDefs->Items(i);
        packet.fields.append({def->Name(), def->DataType(), def->Size(), def->Required()});
    }
    packet.rows.reserve(m_store.size());
    for (int i = 0; i < m_store.size(); ++i) {
        if (m_store.at(i).status != Db::usDeleted)
            packet.rows.append(m_store.at(i).values);
    }
    return packet;
}

void TClientDataSet::writeFile(const QString& fileName) const
{
    QString error;
    if (!writeWholeFile(fileName, currentPacket().toXml(), &error))
        databaseError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, error));
}

void TClientDataSet::CreateDataSet()
{
    checkInactive();
    auto packet = std::make_unique<TDataPacket>();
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
    Open();
    m_changed = true;
    m_changeCount = 0;
}

void TClientDataSet::LoadFromFile(const QString& fileName)
{
    const QString name = fileName.isEmpty() ? m_fileName : fileName;
    auto packet = std::make_unique<TDataPacket>(TDataPacket::read(readPacketFile(Name(), name), name));
    Close();
    m_packet = std::move(packet);
    Open();
    m_changed = false;
    m_changeCount = 0;
}

void TClientDataSet::SaveToFile(const QString& fileName, Db::TDataPacketFormat)
{
    checkActive();
    CheckBrowseMode();
    const QString name = fileName.isEmpty() ? m_fileName : fileName;
    if (name.isEmpty())
        databaseError(QStringLiteral("No file name given"));
    writeFile(name);
    if (name == m_fileName)
        m_changed = false;
}

void TClientDataSet::EmptyDataSet()
{
    checkActive();
    Cancel();
    m_store.clear();
    m_changed = true;
    resync();
    First();
}

QString TClientDataSet::XMLData() const
{
    if (Active())
        return QString::fromUtf8(currentPacket().toXml());
    return m_packet ? QString::fromUtf8(m_packet->toXml()) : QString();
}

void TClientDataSet::SetXMLData(const QString& xml)
{
    auto packet = std::make_unique<TDataPacket>(TDataPacket::read(xml.toUtf8(), QStringLiteral("XMLData")));
    Close();
    m_packet = std::move(packet);
    Open();
    m_changed = true;
}
