#pragma once

#include "platform/db/field.h"

class QIODevice;

// A column of bytes of any length (pictures, report streams). BlobType tells which kind of
// large value it holds (ftBlob, ftMemo, ftFmtMemo, ftOraBlob, ...). Text set on a binary blob is
// kept byte for byte (Latin-1), so text and bytes round-trip unchanged.
class TBlobField : public TField
{
    Q_OBJECT
    Q_PROPERTY(Db::TFieldType BlobType READ BlobType WRITE SetBlobType)

public:
    Q_INVOKABLE explicit TBlobField(TComponent* AOwner = nullptr);

    Db::TFieldType BlobType() const { return DataType(); }
    // Raises for a type that is not a large-value type.
    void SetBlobType(Db::TFieldType type);
    qint64 BlobSize() const;

    // File and stream transfer of the whole value; errors raise EDatabaseError naming the file.
    // A file is written through a temporary file, so a failed save leaves the old file intact.
    Q_INVOKABLE void LoadFromFile(const QString& fileName);
    Q_INVOKABLE void SaveToFile(const QString& fileName) const;
    void LoadFromStream(QIODevice* stream);
    void SaveToStream(QIODevice* stream) const;

    QVariant convertValue(const QVariant& value) const override;
    QString textOf(const QVariant& value, bool display) const override;
    QByteArray AsBytes() const override;
    // Text-holding blobs store QString; binary ones QByteArray.
    virtual bool holdsText() const;

protected:
    void checkSize(int size) const override;
};

// A long text column.
class TMemoField : public TBlobField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TMemoField(TComponent* AOwner = nullptr);
};

// A picture stored as the bytes of its file.
class TGraphicField : public TBlobField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TGraphicField(TComponent* AOwner = nullptr);
};
