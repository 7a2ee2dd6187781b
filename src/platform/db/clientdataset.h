#pragma once

#include "platform/db/datapacket.h"
#include "platform/db/dataset.h"

#include <memory>

// An in-memory dataset kept in a data packet file. FieldDefs.Add and CreateDataSet make an empty
// one; with FileName set, Open reads the file (a missing file: "Missing data provider or data
// packet" unless the dataset already holds records) and Close writes it when the data changed or
// the file does not exist yet. LoadFromFile and SaveToFile read and write any file; files are
// written through a temporary file and renamed, so a failed write leaves the old file whole.
//
// The format is chosen by extension: ".xml" gets the XML packet. Other names would get the
// historic binary layout, which is not written: they get the XML packet too (see TDataPacket), and
// reading recognises the format by content.
class TClientDataSet : public TDataSet
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/fielddefs.h")
    Q_PROPERTY(TFieldDefs* FieldDefs READ FieldDefs)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(bool LogChanges MEMBER m_logChanges)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool StoreDefs MEMBER m_storeDefs)
    Q_PROPERTY(qint32 ChangeCount READ ChangeCount STORED false DESIGNABLE false)
    Q_PROPERTY(QString XMLData READ XMLData WRITE SetXMLData STORED false DESIGNABLE false)

public:
    Q_INVOKABLE explicit TClientDataSet(TComponent* AOwner = nullptr);
    ~TClientDataSet() override;

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    QString IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString& names);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    // Changes since the data was loaded or last saved.
    qint32 ChangeCount() const { return m_changeCount; }

    // Builds an empty dataset from FieldDefs (or from the persistent fields when there are no
    // definitions) and opens it.
    Q_INVOKABLE void CreateDataSet();
    // Reads a data packet file (FileName when `fileName` is empty) and opens the dataset on it.
    Q_INVOKABLE void LoadFromFile(const QString& fileName = QString());
    // Reads a data packet held in memory as LoadFromFile reads a file; `source` names it in errors.
    void LoadFromData(const QByteArray& packet, const QString& source);
    // Writes every record (whatever the filter shows) to `fileName` (FileName when empty); a
    // record being edited is posted first. dfXML and dfXMLUTF8 write XML; dfBinary chooses by
    // extension as the class comment says.
    Q_INVOKABLE void SaveToFile(const QString& fileName = QString(), Db::TDataPacketFormat format = Db::dfBinary);
    Q_INVOKABLE void EmptyDataSet();
    Q_INVOKABLE void MergeChangeLog() { m_changeCount = 0; }
    QString XMLData() const;
    void SetXMLData(const QString& xml);

    // FieldDefs go into the stream only with StoreDefs on.
    bool IsPropertyStored(const char* name) const override;

protected:
    void openCursor() override;
    void afterOpenCursor() override;
    void beforeCloseCursor() override;
    void closeCursor() override;
    bool writeRecord(Db::TUpdateStatus kind, const TRecord* before, QList<QVariant>& after) override;
    bool allowsChanges() const override { return !m_readOnly; }
    QString sortFieldNames() const override { return m_indexFieldNames; }
    bool rereadOnRefresh() const override { return false; }

private:
    TDataPacket currentPacket() const;
    QList<TDataPacket::Field> fieldList() const;
    static TDataPacket packetOf(const QList<TDataPacket::Field>& fields, const TRecordStore& store);
    // The fields and records a client dataset keeps while it is closed.
    struct KeptRecords {
        QList<TDataPacket::Field> fields;
        TRecordStore records;
    };
    void usePacket(const TDataPacket& packet);
    void writeFile(const QString& fileName) const;

    QString m_fileName;
    QString m_indexFieldNames;
    bool m_readOnly = false;
    bool m_logChanges = true;
    bool m_storeDefs = false;
    qint32 m_changeCount = 0;
    bool m_changed = false;
    // Records waiting for the next open (CreateDataSet, LoadFromFile, XMLData) or kept from the
    // last close of a dataset that has no file.
    std::unique_ptr<TDataPacket> m_packet;
    // The records of a dataset without a file, kept packed from its close to its next open; while
    // an open is under way they are lent to the store, and taken back if the open fails.
    std::unique_ptr<KeptRecords> m_kept;
    bool m_keptLent = false;
};
