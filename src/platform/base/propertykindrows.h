/*
 * Holds the functions that fill the read, write, toText and fromText columns of the property-kind
 * table. The stream ones are static members of StreamKinds, so that befriending that one struct in
 * TReader and TWriter gives all of them access; the text ones sit in the KindText namespace.
 * Several kinds share one function, so there are fewer functions here than rows in the table, and
 * a new kind may reuse existing ones.
 */
#pragma once

// The functions behind the rows of the property-kind table (propertykind.cpp): the stream
// columns (propertykindstream.cpp) and the text columns (propertykindtext.cpp). Private to the
// base layer; everyone else goes through propertyKindInfo().

#include "platform/base/valuetype.h"

#include <QMetaProperty>
#include <QString>
#include <QVariant>

#include <optional>

// Only the names: the table in propertykind.cpp includes this header, so this one stays free of it.
class QObject;
class TPersistent;
class TReader;
class TWriter;
struct StreamProperty;

// A friend of TReader and TWriter, so the per-kind functions reach their helpers.
struct StreamKinds {
    // Marked noreturn, so a loader can call it when the stream holds a value type the property
    // cannot take, with no path that continues afterwards.
    [[noreturn]] static void wrongType(TReader& reader, const StreamProperty& property, TValueType found);
    // Each loader has the signature of the read column; the table gives loadString to both Char
    // and String, and loadDate to both DateTime and Date.
    static void loadBool(TReader&, TPersistent*, const StreamProperty&);
    static void loadInteger(TReader&, TPersistent*, const StreamProperty&);
    static void loadFloat(TReader&, TPersistent*, const StreamProperty&);
    static void loadDate(TReader&, TPersistent*, const StreamProperty&);
    static void loadString(TReader&, TPersistent*, const StreamProperty&);
    static void loadStringList(TReader&, TPersistent*, const StreamProperty&);
    static void loadBytes(TReader&, TPersistent*, const StreamProperty&);
    static void loadEnum(TReader&, TPersistent*, const StreamProperty&);
    static void loadSet(TReader&, TPersistent*, const StreamProperty&);
    static void loadIntegerConst(TReader&, TPersistent*, const StreamProperty&);
    static void loadMethod(TReader&, TPersistent*, const StreamProperty&);
    static void loadReference(TReader&, TPersistent*, const StreamProperty&);
    static void loadCollection(TReader&, TPersistent*, const StreamProperty&);
    static void loadPersistent(TReader&, TPersistent*, const StreamProperty&);
    // Unsupported has a loader and saver of its own, so every kind, even one the stream cannot
    // hold, has a complete row.
    static void loadUnsupported(TReader&, TPersistent*, const StreamProperty&);

    // Takes the arguments of the write column and returns an optional; changedTyped does the same
    // with the result as a T instead of a QVariant.
    static std::optional<QVariant> changedValue(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                                                const TPersistent* ancestor);
    template <class T>
    static std::optional<T> changedTyped(TWriter& writer, TPersistent* instance, const StreamProperty& property,
                                         const TPersistent* ancestor);
    // Each saver has the signature of the write column and sits in the same row as the loader of
    // the same name; saveString and saveDate each serve two kinds, like their loaders.
    static void saveBool(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveInteger(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveFloat(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveDate(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveString(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveStringList(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveBytes(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveEnum(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveSet(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveIntegerConst(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveMethod(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveReference(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveCollection(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void savePersistent(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
    static void saveUnsupported(TWriter&, TPersistent*, const StreamProperty&, const TPersistent*);
};

namespace KindText {
QString boolText(QObject*, const QMetaProperty&);
// integerText and setInteger serve both the Integer and IntegerConst rows, classText serves
// Collection and Persistent, and unknownText serves Unsupported and Bytes.
QString integerText(QObject*, const QMetaProperty&);
QString charText(QObject*, const QMetaProperty&);
QString floatText(QObject*, const QMetaProperty&);
QString dateTimeText(QObject*, const QMetaProperty&);
QString dateText(QObject*, const QMetaProperty&);
QString stringText(QObject*, const QMetaProperty&);
QString enumText(QObject*, const QMetaProperty&);
QString membersText(QObject*, const QMetaProperty&);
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
void setMembers(QObject*, const QMetaProperty&, const QString&);
void setReference(QObject*, const QMetaProperty&, const QString&);
// setNothing fills the fromText column of each kind whose text is not assigned back: Unsupported,
// StringList, Bytes, Method, Collection and Persistent.
void setNothing(QObject*, const QMetaProperty&, const QString&);
}
