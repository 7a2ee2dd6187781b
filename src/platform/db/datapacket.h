#pragma once

#include "platform/db/dbtypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// The records of a client dataset as a file holds them: the XML data packet
//   <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname=".." fieldtype=".." WIDTH=".."/>..
//   </FIELDS><PARAMS/></METADATA><ROWDATA><ROW NAME="value" .../>..</ROWDATA></DATAPACKET>
// with one ROW per record and one attribute per non-null value (dates as yyyymmdd, times as
// hh:mm:sszzz, binary values as hexadecimal digits).
//
// The historic binary packet layout is not written: files of either name get the XML packet, and
// reading goes by content, so ".cds" files written here read back anywhere this layer runs. A file
// in the historic binary layout is refused with a clear error.
struct TDataPacket {
    // A field definition as the packet's metadata lists it.
    struct Field {
        QString name;
        Db::TFieldType type = Db::ftString;
        int size = 0;
        bool required = false;
    };
    QList<Field> fields;
    QList<QList<QVariant>> rows;

    // Raises EDataPacketError naming `source`, the line and the field at fault for a packet that is
    // corrupt, truncated, of an unknown field type or in the historic binary layout.
    static TDataPacket read(const QByteArray& bytes, const QString& source);
    // Raises EDataPacketError for a field type the packet cannot hold.
    QByteArray toXml() const;
};
