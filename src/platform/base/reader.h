#pragma once

#include "platform/base/filer.h"
#include "platform/base/valuetype.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class QMetaProperty;
class TCollection;
class TComponent;
class TPersistent;

// Reads the binary component stream ("TPF0" records) from a device.
//
// The low-level Read functions read one typed value each and work without any class being
// registered (the text converter uses them on streams of unknown classes). The component functions
// create components by class name through the class registry, apply their published properties,
// resolve component references once everything is read and then call Loaded() on every component
// read.
//
// Every error is an EReadError (EClassNotFound for an unregistered class) whose message names the
// stream offset and the component and property being read. Lengths stored in the stream are checked
// against the bytes that remain, so a corrupt length never sizes an allocation.
//
// The reader reads ahead in blocks; FlushBuffer (and the destructor) put a random-access device back
// at the first byte not consumed, so several readers can take turns on one device.
class TReader : public TFiler
{
public:
    // Consulted before a name read from the stream is given to a component the reader creates
    // (never for the root); may change it.
    using SetNameProc = std::function<void(TReader& reader, TComponent* component, QString& name)>;
    using ComponentProc = std::function<void(TComponent* component)>;
    // Finds a root other than the reader's own by name, for references such as "FormDados.Query1".
    using GlobalFinder = std::function<TComponent*(const QString& name)>;
    // Runs `read`, the reading of a stream into an existing root with every Loaded; a layer above
    // may prepare the root for a large read around it (a form on screen hides its controls
    // meanwhile). `read` may throw, and the wrapper lets it through.
    using RootReadWrapper = std::function<void(TComponent* root, const std::function<void()>& read)>;

    explicit TReader(QIODevice& device);
    ~TReader() override;
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    void DefineProperty(const QString& name, const ReaderProc& readData, const WriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const QString& name, const BinaryReadProc& readData, const BinaryWriteProc& writeData,
                              bool hasData) override;

    // --- Components -------------------------------------------------------------------------

    // Reads a signature and one object record into `root`, which keeps its class; its own
    // properties are applied and its children created, owned by Owner() (root when none was set).
    // Events and references resolve against LookupRoot() (root when none was set). The root takes
    // the stored name unless it is being designed. With a null root, the root is created from the
    // stored class name without an owner. Returns the root.
    TComponent* ReadRootComponent(TComponent* root);
    // Reads "TPF0" + object record after "TPF0" + object record until an end-of-list marker; each
    // component is owned by `owner` (also the lookup root), its parent component is `parent`, and
    // `proc` is told about each top-level component.
    void ReadComponents(TComponent* owner, TComponent* parent, const ComponentProc& proc);
    // Reads one object record (no signature). With a component given, the record is read into it;
    // otherwise a component of the stored class is created, named and parented to Parent() before
    // its properties are read. A component created here is freed again when its record fails.
    // A component that has a parent (HasParent) must report Parent() as its parent afterwards;
    // one that refuses it (a control inside a label) is an error, since no write would keep it.
    TComponent* ReadComponent(TComponent* component);
    void ReadCollection(TCollection* collection);

    // Component references are resolved and Loaded() is called when the outermost EndReferences
    // runs; the Read*Component functions open such a scope themselves. Open one around several
    // ReadComponent calls to resolve references between them.
    void BeginReferences();
    void EndReferences();

    TComponent* Root() const { return m_root; }
    void SetRoot(TComponent* root) { m_root = root; }
    TComponent* LookupRoot() const;
    void SetLookupRoot(TComponent* root) { m_lookupRoot = root; }
    TComponent* Owner() const { return m_owner; }
    void SetOwner(TComponent* owner) { m_owner = owner; }
    TComponent* Parent() const { return m_parent; }
    void SetParent(TComponent* parent) { m_parent = parent; }

    SetNameProc OnSetName;

    // When set, a reference that names no component leaves the property unset instead of failing
    // the read (pasting into a form that lacks the referenced component).
    void SetIgnoreUnresolvedReferences(bool ignore) { m_ignoreUnresolved = ignore; }
    // Added to offsets in messages, for a stream that starts inside a file (after a header).
    void SetBaseOffset(qint64 offset) { m_baseOffset = offset; }
    static void SetGlobalComponentFinder(GlobalFinder finder);
    static void SetRootReadWrapper(RootReadWrapper wrapper);
    // The top-level component of that name the finder knows; nullptr without a finder.
    static TComponent* FindGlobalComponent(const QString& name);

    // --- Values ---------------------------------------------------------------------------

    void ReadSignature();
    void ReadPrefix(TFilerFlags& flags, int& childPos);
    TValueType ReadValue();
    TValueType NextValue();
    void CheckValue(TValueType expected);
    // True (and nothing consumed) when the next byte is vaNull; fails at the end of the stream.
    bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();

    // A short string without type byte (names, class names, property names).
    QString ReadStr();
    // Any string value: vaString/vaLString as Latin-1, vaWString as UTF-16, vaUTF8String as UTF-8.
    QString ReadString();
    QString ReadIdent(); // vaIdent, and "False", "True", "nil", "Null" for those values
    qint32 ReadInteger();
    qint64 ReadInt64(); // any integer value
    bool ReadBoolean();
    Extended80 ReadExtended();
    // vaExtended, vaSingle, vaDate, vaCurrency or an integer, as a double.
    double ReadFloat();
    float ReadSingle();
    qint64 ReadCurrency(); // the stored integer: the amount times 10,000
    double ReadDate();
    QByteArray ReadBinary();
    QStringList ReadSet();
    // Skips one value of any type, however nested.
    void SkipValue();

    // Offset of the next unread byte from where the device was when the reader was created.
    qint64 Position() const { return m_bufferStart + m_bufferPos - m_deviceStart; }
    void FlushBuffer();

    // Throws EReadError with `message` and where the reader is.
    [[noreturn]] void Error(const QString& message) const;

private:
    // A reference to a component by name, resolved once the whole stream is read.
    struct Fixup {
        QPointer<QObject> instance;
        int propertyIndex;
        QString reference;
        QString where;
    };

    static GlobalFinder& globalFinder();
    static RootReadWrapper& rootReadWrapper();

    // Low level.
    quint8 readByte();
    quint8 peekByte();
    void readRaw(char* data, qint64 size);
    QByteArray readBytes(qint64 size);
    quint32 readLength();
    bool fill();
    qint64 remaining() const;

    // Component and property reading (readerproperties.cpp); the per-kind read functions
    // (propertykindstream.cpp) use the helpers below.
    friend struct StreamKinds;
    const QMetaObject* createComponentClass(const QString& className);
    void readData(TComponent* instance);
    void readProperties(TPersistent* instance);
    void readProperty(TPersistent* instance);
    // A short string into `data` (room for kMaxShortString bytes); answers its length.
    int readShortString(char* data);
    void readMethod(TPersistent* instance, const QMetaProperty& property);
    void readReference(TPersistent* instance, const QMetaProperty& property);
    void readCollectionInto(TCollection* collection);
    void assignProperty(TPersistent* instance, const QMetaProperty& property, const QVariant& value);
    void resolveFixups();
    TComponent* findReference(const QString& reference) const;
    void abortReferences();
    void setComponentName(TComponent* component, QString name);
    QString context() const;
    template <class E> [[noreturn]] void fail(const QString& message) const;
    void enterNesting();
    void leaveNesting() { --m_nesting; }

    QIODevice& m_device;
    QByteArray m_buffer;
    int m_bufferPos = 0;
    qint64 m_bufferStart = 0; // device position of m_buffer[0]
    qint64 m_deviceStart = 0;
    qint64 m_baseOffset = 0;

    TComponent* m_root = nullptr;
    TComponent* m_lookupRoot = nullptr;
    TComponent* m_owner = nullptr;
    TComponent* m_parent = nullptr;
    bool m_ignoreUnresolved = false;

    int m_referenceDepth = 0;
    QList<Fixup> m_fixups;
    QList<QPointer<TComponent>> m_loaded;
    QList<QPointer<TComponent>> m_created;

    // What is being read, for messages: component names from the root down, the class of the
    // innermost one (its stored name until it exists, then the object whose properties are read),
    // the property path ("Font.Name", "Columns[1].Title").
    QStringList m_componentPath;
    QString m_className;
    const QMetaObject* m_classMeta = nullptr;
    QByteArray m_propertyPath;
    // The property a DefineProperties call is asked about, and whether a definition took it.
    QString m_definedName;
    bool m_definedHandled = false;
    int m_nesting = 0;
};
