/*
 * Large-value fields keep one of two value forms: a QString for the text kinds (memo, formatted
 * memo, Oracle CLOB, wide memo) and a QByteArray for every other kind. convertValue brings
 * incoming values into that form, and textOf and AsBytes convert back, using UTF-8 for text and
 * Latin-1 for binary. The file and stream transfers rely on the same conversions: loads go through
 * LoadFromStream, and saves take their bytes from AsBytes.
 */
#include "platform/db/blobfield.h"

#include "platform/db/databaseerror.h"

#include "platform/base/wholefile.h"

#include <QBuffer>

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner)
{
    // The default kind is binary, so values are kept as QByteArray until SetBlobType or a subclass
    // picks a text kind.
    setDataType(Db::ftBlob);
}

void TBlobField::SetBlobType(Db::TFieldType type)
{
    if (!Db::isBlobType(type))
        throw EDatabaseError(
            QStringLiteral("%1 is not a blob type for field '%2'").arg(Db::fieldTypeName(type), FieldName()));
    setDataType(type);
}

// Only negative sizes are refused; a size of 0 is accepted.
void TBlobField::checkSize(int size) const
{
    if (size < 0)
        throw EDatabaseError(QStringLiteral("Invalid field size"));
}

// Every conversion in this class branches on this test, so a new text-holding type has to be added
// here for its values to be stored as QString.
bool TBlobField::holdsText() const
{
    switch (DataType()) {
    case Db::ftMemo:
    case Db::ftFmtMemo:
    case Db::ftOraClob:
    case Db::ftWideMemo:
        return true;
    default:
        return false;
    }
}

QVariant TBlobField::convertValue(const QVariant& value) const
{
    if (holdsText()) {
        // Bytes arriving at a text blob are taken as UTF-8, the same encoding AsBytes writes back
        // out.
        if (value.metaType().id() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        return value.toString();
    }
    // Binary blobs store text one byte per character: "é" becomes the single byte 0xE9.
    if (value.metaType().id() == QMetaType::QString)
        return value.toString().toLatin1();
    return value.toByteArray();
}

QString TBlobField::textOf(const QVariant& value, bool) const
{
    if (value.isNull())
        return QString();
    if (value.metaType().id() == QMetaType::QByteArray)
        return holdsText() ? QString::fromUtf8(value.toByteArray()) : QString::fromLatin1(value.toByteArray());
    return value.toString();
}

QByteArray TBlobField::AsBytes() const
{
    const QVariant v = Value();
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    // BlobSize depends on this encoding: for "é", a memo counts 2 bytes (UTF-8) while a binary
    // blob counts 1.
    return holdsText() ? v.toString().toUtf8() : v.toString().toLatin1();
}

qint64 TBlobField::BlobSize() const
{
    return AsBytes().size();
}

void TBlobField::LoadFromFile(const QString& fileName)
{
    QString error;
    const std::optional<QByteArray> bytes = readWholeFile(fileName, &error);
    if (!bytes)
        throw EDatabaseError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, error));
    // The file's bytes are wrapped in a buffer so that a file load uses exactly the text-or-bytes
    // conversion of a stream load.
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(&buffer);
}

void TBlobField::SaveToFile(const QString& fileName) const
{
    QString error;
    if (!writeWholeFile(fileName, AsBytes(), &error))
        throw EDatabaseError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, error));
}

void TBlobField::LoadFromStream(QIODevice* stream)
{
    const QByteArray bytes = stream->readAll();
    if (holdsText())
        SetValue(QString::fromUtf8(bytes));
    else
        SetValue(bytes);
}

void TBlobField::SaveToStream(QIODevice* stream) const
{
    const QByteArray bytes = AsBytes();
    // A short write is reported with the device's own error text.
    if (stream->write(bytes) != bytes.size())
        throw EDatabaseError(
            QStringLiteral("Cannot write the value of field '%1': %2").arg(FieldName(), stream->errorString()));
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner)
{
    setDataType(Db::ftMemo);
}

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner)
{
    setDataType(Db::ftGraphic);
}
