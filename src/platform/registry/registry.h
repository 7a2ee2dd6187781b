#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// A value that is missing or of another type than asked for, or a store that cannot be written.
class ERegistryException : public std::runtime_error
{
public:
    explicit ERegistryException(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

struct RegistryNode;

// The current user's settings store: a tree of keys, each holding named values that are either
// integers (64-bit) or strings, and subkeys. Key paths are segments joined by backslashes (a
// slash counts as one too); names compare without regard to case and keep the case they were
// created with. A path that starts with a backslash is taken from the root, any other from the
// open key. Segments "." and ".." are refused, so no path climbs above the key it starts from.
//
// The whole tree lives in one file under the user's configuration folder. An object reads it when
// it first opens a key and writes it, whole and atomically, when it closes the key or is freed
// after a change; so every write keeps the keys other objects and programs stored. A file that
// cannot be read as a store is reported, renamed aside (".damaged" and a time stamp) and replaced
// by an empty store on the next write; when it cannot be renamed, writes are refused rather than
// overwrite it.
class TRegistry
{
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Opens `key`, creating it (and the keys above it) when `canCreate`. False when it is
    // missing (and not created) or the path is not valid.
    bool OpenKey(const QString& key, bool canCreate);
    // Opens an existing key for reading; writes through it raise.
    bool OpenKeyReadOnly(const QString& key);
    // Writes pending changes; the object then has no open key. A failed write raises.
    void CloseKey();
    bool KeyExists(const QString& key);
    // Removes a key with everything below it; false when there is none.
    bool DeleteKey(const QString& key);
    // The full path of the open key, without a leading backslash; empty when none is open.
    QString CurrentPath() const { return m_currentPath; }

    // Values of the open key.
    bool ValueExists(const QString& name) const;
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;
    bool HasSubKeys() const { return !GetKeyNames().isEmpty(); }
    // Raise ERegistryException when the value is missing or holds the other type.
    qint64 ReadInteger(const QString& name) const;
    QString ReadString(const QString& name) const;
    void WriteInteger(const QString& name, qint64 value);
    void WriteString(const QString& name, const QString& value);
    bool DeleteValue(const QString& name);

    // The file of the store: "registry.json" in the program's folder of the user's
    // configuration. `setStoreFile` points every later object elsewhere (tests); empty restores it.
    static QString storeFile();
    static void setStoreFile(const QString& path);

private:
    void load();
    void save();
    RegistryNode* resolve(const QString& key, bool create, QString* fullPath);
    RegistryNode* current() const;
    RegistryNode* writable();

    std::unique_ptr<RegistryNode> m_root;
    QString m_currentPath;
    RegistryNode* m_current = nullptr;
    bool m_readOnly = false;
    bool m_loaded = false;
    bool m_dirty = false;
    bool m_keepDamaged = false;
};

// Points the store at another file for a scope (tests).
class ScopedRegistryFile
{
public:
    explicit ScopedRegistryFile(const QString& path) : m_previous(TRegistry::storeFile())
    {
        TRegistry::setStoreFile(path);
    }
    ~ScopedRegistryFile() { TRegistry::setStoreFile(m_previous); }
    ScopedRegistryFile(const ScopedRegistryFile&) = delete;
    ScopedRegistryFile& operator=(const ScopedRegistryFile&) = delete;

private:
    QString m_previous;
};
