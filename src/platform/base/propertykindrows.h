#pragma once

// The functions behind the rows of the property-kind table (propertykind.cpp): the stream
// columns (propertykindstream.cpp) and the text columns (propertykindtext.cpp). Private to the
// base layer; everyone else goes through propertyKindInfo().

#include "platform/base/propertykind.h"
#include "platform/base/valuetype.h"

#include <optional>

// A friend of TReader and TWriter, so the per-kind functions reach their helpers.
struct StreamKinds {
    [[noreturn]] static void wrongType(TReader& reader, const StreamProperty& property, TValueType found);
    static void readBool(TReader&, TPersistent*, const StreamProperty&);
    static void readInteger(TReader&, TPersistent*, const StreamProperty&);
    static void readFloat(TReader&, TPersistent*, const StreamProperty&);
    static void readDate(TReader&, TPersistent*, const StreamProperty&);
    static void readString(TReader&, TPersistent*, const StreamProperty&);
    static void readStringList(TReader&, TPersistent*, const StreamProperty&);
    static void readBytes(TReader&, TPersistent*, const StreamProperty&);
    static void readEnum(TReader&, TPersistent*, const StreamProperty&);
    static void readSet(TReader&, TPersistent*, const StreamProperty&);
    static void readIntegerConst(TReader&, TPersistent*, const StreamProperty&);
    static void readMethod(TReader&, TPersistent*, const StreamProperty&);
    static void readReference(TReader&, TPersistent*, const StreamProperty&);
    static void readCollection(TReader&, TPersistent*, const StreamProperty&);
    static void readPersistent(TReader&, TPersistent*, const StreamProperty&);
    static void readUnsupported(TReader&, TPersistent*, const StreamProperty&);

    static std::optional<QVariant> changedValue(TWriter& writer, TPersistent* instance,
                                                const StreamProperty& property, const TPersistent* ancestor);
    static void writeBool(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeInteger(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeFloat(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeDate(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeString(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeStringList(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeBytes(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeEnum(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeSet(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeIntegerConst(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeMethod(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeReference(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeCollection(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writePersistent(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void writeUnsupported(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
};

namespace KindText {
QString boolText(QObject*, const QMetaProperty&);
QString integerText(QObject*, const QMetaProperty&);
QString charText(QObject*, const QMetaProperty&);
QString floatText(QObject*, const QMetaProperty&);
QString dateTimeText(QObject*, const QMetaProperty&);
QString dateText(QObject*, const QMetaProperty&);
QString stringText(QObject*, const QMetaProperty&);
QString enumText(QObject*, const QMetaProperty&);
QString setText(QObject*, const QMetaProperty&);
QString referenceText(QObject*, const QMetaProperty&);
QString classText(QObject*, const QMetaProperty&);
QString stringListText(QObject*, const QMetaProperty&);
QString methodText(QObject*, const QMetaProperty&);
QString unknownText(QObject*, const QMetaProperty&);

void setBool(QObject*, const QMetaProperty&, const QString&);
void setInteger(QObject*, const QMetaProperty&, const QString&);
void setChar(QObject*, const QMetaProperty&, const QString&);
void setFloat(QObject*, const QMetaProperty&, const QString&);
void setDateTime(QObject*, const QMetaProperty&, const QString&);
void setDate(QObject*, const QMetaProperty&, const QString&);
void setString(QObject*, const QMetaProperty&, const QString&);
void setEnum(QObject*, const QMetaProperty&, const QString&);
void setSet(QObject*, const QMetaProperty&, const QString&);
void setReference(QObject*, const QMetaProperty&, const QString&);
void setNothing(QObject*, const QMetaProperty&, const QString&);
}
