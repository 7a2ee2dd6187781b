#pragma once

#include "platform/base/filer.h"
#include "platform/base/valuetype.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <unordered_map>
#include <vector>

class QIODevice;
class QMetaProperty;
class TCollection;
class TComponent;
class TPersistent;
struct StreamProperty;

// Writes the binary component stream ("TPF0" records) to a device.
//
// WriteRootComponent writes a component with its published properties and the children its
// GetChildren lists, recursively. A property is written only when its value differs from the
// same property of the class's prototype (prototypes.h); TFiler::Ancestor() is that prototype (or
// the prototype's nested object) while an object's properties are written. Integers take the
// smallest type that holds them, strings a short string where they fit. Event properties are
// written only when bound to the lookup root (a report form's own "FormShow"); handlers bound to
// any other object are bound again at run time and never stored.
//
// Output is buffered. WriteRootComponent flushes when it is done; after the low-level Write
// functions (the text converter, DefineProperties procedures, clipboard and undo records) the
// caller flushes with FlushBuffer, which raises EWriteError when the device refuses data. Bytes
// not flushed when the writer is destroyed are dropped, never written behind the caller's back:
// a destructor could not report the failure.
class TWriter : public TFiler
{
public:
    explicit TWriter(QIODevice& device);
    ~TWriter() override;
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    void DefineProperty(const QString& name, const ReaderProc& readData, const WriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const QString& name, const BinaryReadProc& readData, const BinaryWriteProc& writeData,
                              bool hasData) override;
    const TPersistent* Ancestor() const override { return m_ancestor; }

    // --- Components -------------------------------------------------------------------------

    // "TPF0" and the root's record. The root becomes Root(), and LookupRoot() unless one was set
    // with SetLookupRoot (an undo record writes a control as its own root, with the designed
    // form as lookup root so that its events and references keep their names).
    void WriteRootComponent(TComponent* root);
    // One object record: prefix-free header, properties, then the children that
    // component->GetChildren(proc, Root()) lists.
    void WriteComponent(TComponent* component);
    // vaCollection and every item's properties.
    void WriteCollection(TCollection* collection);
    // The published properties of `instance` that differ from its class's prototype, then those
    // its DefineProperties adds; ends with no list marker.
    void WriteProperties(TPersistent* instance);

    TComponent* Root() const { return m_root; }
    void SetRoot(TComponent* root) { m_root = root; }
    TComponent* LookupRoot() const { return m_lookupRoot ? m_lookupRoot : m_root; }
    void SetLookupRoot(TComponent* root);

    // What the root's record stores in place of some of the root's own properties, by property
    // name: a value to compare and store as if the root held it, or an invalid QVariant to leave
    // the property out. A live window keeps state that is not the document's (its style while it
    // is shown, the handlers of its window events); a writer given these values stores the
    // document without the window being changed and put back around the write.
    void SetRootValues(QHash<QByteArray, QVariant> values) { m_rootValues = std::move(values); }

    // --- Values ---------------------------------------------------------------------------

    void WriteSignature();
    void WritePrefix(TFilerFlags flags, int childPos);
    void WriteValue(TValueType type);
    void WriteListBegin();
    void WriteListEnd();
    // A short string without type byte; EWriteError beyond 255 characters or beyond Latin-1.
    void WriteStr(const QString& text);
    // vaString when every character is at most U+00FF and there are at most 255 of them,
    // vaLString when longer, vaWString when any character is beyond U+00FF.
    void WriteString(const QString& text);
    void WriteWideString(const QString& text);
    void WriteUTF8String(const QString& text);
    // The smallest of vaInt8, vaInt16, vaInt32, vaInt64 that holds the value.
    void WriteInteger(qint64 value);
    void WriteBoolean(bool value);
    void WriteExtended(const Extended80& value);
    void WriteFloat(double value); // as vaExtended
    void WriteSingle(float value);
    void WriteCurrency(qint64 value); // the amount times 10,000
    void WriteDate(double value);
    // vaFalse, vaTrue, vaNil, vaNull for "False", "True", "nil", "Null" (any case), else vaIdent.
    void WriteIdent(const QString& ident);
    void WriteBinary(const QByteArray& data);
    void WriteSet(const QStringList& elements);
    // The bytes as they are (a nested stream copied into this one).
    void WriteRaw(const QByteArray& data);

    // Bytes written so far.
    qint64 Position() const { return m_flushed + m_used; }
    void FlushBuffer();

private:
    // The per-kind write functions (propertykindstream.cpp) use the helpers below.
    friend struct StreamKinds;

    // Writes the stored properties of `instance` against `ancestor`; `path` ("Font.") goes in
    // front of every name.
    void storeProperties(TPersistent* instance, const TPersistent* ancestor, const QByteArray& path);
    // The value of `property` (of the instance's class) on `ancestor`, read once per writer;
    // invalid without an ancestor.
    const QVariant& ancestorValue(const TPersistent* ancestor, const TPersistent* instance,
                                  const StreamProperty& property);
    void writePropName(const StreamProperty& property);
    void writePropName(const QString& name);
    void writeShortBytes(const char* data, int size);
    void writeBytes(const char* data, qint64 size);
    void writeLength(quint32 length);
    bool collectionsEqual(TCollection* a, TCollection* b);
    QString referenceName(TComponent* target) const;
    [[noreturn]] void nameTooLong(const QString& name) const;

    static constexpr int kBufferSize = 16384;

    QIODevice& m_device;
    std::unique_ptr<char[]> m_buffer;
    int m_used = 0;
    qint64 m_flushed = 0;
    TComponent* m_root = nullptr;
    TComponent* m_lookupRoot = nullptr;
    const TPersistent* m_ancestor = nullptr;
    QByteArray m_propPath; // "Font." while a nested object's properties are written
    std::unordered_map<const TPersistent*, std::vector<QVariant>> m_ancestorValues;
    QHash<QByteArray, QVariant> m_rootValues;
    // The value stored in place of the instance's while one of the root values is written.
    const QVariant* m_standIn = nullptr;
    // The values of the ancestor whose properties are being compared, found once per object.
    const TPersistent* m_valuesOf = nullptr;
    std::vector<QVariant>* m_values = nullptr;
    int m_uncaught = 0;
};
