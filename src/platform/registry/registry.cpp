/*
 * Keeps the user's settings as a tree of RegistryNode objects that a TRegistry reads from one JSON
 * file on first use, navigates by key path and writes back whole when it changed. resolve turns a
 * path into a node, creating missing keys when asked, and OpenKey stores that node as the open key
 * that the value calls read and write through. Every change sets m_dirty, and CloseKey or the
 * destructor then calls save. load runs at most once per object, and a file that fails to parse is
 * renamed aside and replaced by an empty tree. The override path returned by storeOverride is a
 * process-wide static, so it affects every TRegistry created afterwards.
 */
#include "platform/registry/registry.h"

#include "platform/base/errorsink.h"
#include "platform/base/wholefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <vector>

// isInteger picks which of integer and text holds the value; the write calls reset the other one.
struct RegistryValue {
    QString name;
    bool isInteger = false;
    qint64 integer = 0;
    QString text;
};

struct RegistryNode {
    QString name;
    std::vector<RegistryValue> values;
    std::vector<std::unique_ptr<RegistryNode>> keys;

    // Linear search by name, ignoring case, returning the first match; fromJson refuses
    // duplicates, so there is only one.
    RegistryNode* child(const QString& n) const
    {
        for (const auto& k : keys)
            if (k->name.compare(n, Qt::CaseInsensitive) == 0)
                return k.get();
        return nullptr;
    }
    const RegistryValue* value(const QString& n) const
    {
        for (const auto& v : values)
            if (v.name.compare(n, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
    // A missing name is appended as an empty string value, keeping the case of n; the caller then
    // sets the type and contents.
    RegistryValue& valueForWrite(const QString& n)
    {
        for (auto& v : values)
            if (v.name.compare(n, Qt::CaseInsensitive) == 0)
                return v;
        values.push_back(RegistryValue{n, false, 0, {}});
        return values.back();
    }
};

namespace {

const QString kFormat = QStringLiteral("tessary-registry");
// A function-local static, created on first use and shared by every TRegistry; empty means the
// default location.
QString& storeOverride()
{
    static QString path;
    return path;
}

// Integers are written as decimal text: a JSON number is a double and would round values past 2^53.
QJsonObject toJson(const RegistryNode& node)
{
    QJsonArray values;
    for (const RegistryValue& v : node.values) {
        QJsonObject o{{QStringLiteral("name"), v.name}};
        if (v.isInteger)
            o.insert(QStringLiteral("integer"), QString::number(v.integer));
        else
            o.insert(QStringLiteral("string"), v.text);
        values.append(o);
    }
    QJsonArray keys;
    for (const auto& k : node.keys) {
        // A node's own name is written by its parent after the recursive call, so the root object
        // carries none.
        QJsonObject o = toJson(*k);
        o.insert(QStringLiteral("name"), k->name);
        keys.append(o);
    }
    return QJsonObject{{QStringLiteral("values"), values}, {QStringLiteral("keys"), keys}};
}

// A name containing a separator could not be reached again, because segments would split it into
// several keys.
bool validName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('/'));
}

// False when the object is not a node as written by toJson.
bool fromJson(const QJsonObject& o, RegistryNode& node, int depth)
{
    // The depth cap bounds recursion on nested input; at most 257 levels are accepted below the
    // root.
    if (depth > 256 || !o.value(QStringLiteral("values")).isArray() || !o.value(QStringLiteral("keys")).isArray())
        return false;
    for (const QJsonValue& jv : o.value(QStringLiteral("values")).toArray()) {
        const QJsonObject vo = jv.toObject();
        RegistryValue v{vo.value(QStringLiteral("name")).toString(), false, 0, {}};
        // A second value with the same name, in any case, is refused because value() would only
        // ever find the first.
        if (!vo.value(QStringLiteral("name")).isString() || node.value(v.name))
            return false;
        if (vo.value(QStringLiteral("integer")).isString()) {
            bool ok = false;
            // Text that is not a whole decimal qint64, such as "12x" or a number out of range,
            // leaves ok false and rejects the whole file.
            v.integer = vo.value(QStringLiteral("integer")).toString().toLongLong(&ok);
            v.isInteger = true;
            if (!ok)
                return false;
        } else if (vo.value(QStringLiteral("string")).isString()) {
            v.text = vo.value(QStringLiteral("string")).toString();
        } else {
            return false;
        }
        node.values.push_back(v);
    }
    for (const QJsonValue& jk : o.value(QStringLiteral("keys")).toArray()) {
        const QJsonObject ko = jk.toObject();
        auto child = std::make_unique<RegistryNode>();
        child->name = ko.value(QStringLiteral("name")).toString();
        // On any failure the node may already hold some values and keys; load discards it and
        // starts again from a fresh root.
        if (!validName(child->name) || node.child(child->name) || !fromJson(ko, *child, depth + 1))
            return false;
        node.keys.push_back(std::move(child));
    }
    return true;
}

// The segments of a key path; nullopt when one of them is "." or "..".
std::optional<QStringList> segments(const QString& key)
{
    QString path = key;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Slashes count as backslashes and empty parts are dropped, so "/A//B\\" gives ["A","B"]; an
    // empty key gives an empty list, which resolve treats as its starting node.
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& p : parts)
        if (p == QLatin1String(".") || p == QLatin1String(".."))
            return std::nullopt;
    return parts;
}

// Compares by address, so the search is true only when target is node itself or lies somewhere
// below it.
bool contains(const RegistryNode& node, const RegistryNode* target)
{
    if (&node == target)
        return true;
    for (const auto& k : node.keys)
        if (contains(*k, target))
            return true;
    return false;
}

} // namespace

TRegistry::TRegistry() = default;

// A destructor must not throw, so a failed save is reported instead of propagated.
TRegistry::~TRegistry()
{
    if (!m_dirty)
        return;
    try {
        save();
    } catch (const ERegistryException& e) {
        reportError(e.message());
    }
}

QString TRegistry::storeFile()
{
    if (!storeOverride().isEmpty())
        return storeOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tessary/registry.json");
}

void TRegistry::setStoreFile(const QString& path)
{
    storeOverride() = path;
}

// m_loaded is set before reading, so a damaged or missing file is handled only once per object.
void TRegistry::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_root = std::make_unique<RegistryNode>();
    const QString path = storeFile();
    // A missing file is not an error: the object works on an empty tree and creates the file on
    // its first save.
    if (!QFileInfo::exists(path))
        return;
    QString error;
    const std::optional<QByteArray> bytes = readWholeFile(path, &error, kMaxSettingsFileSize);
    QJsonParseError parse{};
    const QJsonDocument doc = bytes ? QJsonDocument::fromJson(*bytes, &parse) : QJsonDocument();
    // Each condition is needed: bytes read, valid JSON, an object, the matching "format" tag and a
    // root that fromJson accepts.
    if (bytes && parse.error == QJsonParseError::NoError && doc.isObject()
        && doc.object().value(QStringLiteral("format")).toString() == kFormat
        && fromJson(doc.object().value(QStringLiteral("root")).toObject(), *m_root, 0))
        return;
    // Not a store: keep the file for the user to look at, and go on with an empty one. A name
    // already taken (two damaged files in one second) gets a number.
    m_root = std::make_unique<RegistryNode>();
    const QString stamp =
        path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = stamp;
    // The first free name is used: for example "…-20240101-120000", then "-1" through "-999";
    // after that the last candidate is tried anyway.
    for (int n = 1; QFileInfo::exists(aside) && n < 1000; ++n)
        aside = stamp + QLatin1Char('-') + QString::number(n);
    const bool moved = QFile::rename(path, aside);
    // A file that stays where it is must not be overwritten by the next write.
    m_keepDamaged = !moved;
    // The middle part is the JSON parser's message, "not a settings store" when the JSON parsed
    // but had the wrong shape, or the read error when the file could not be read.
    reportError(QStringLiteral("The settings store %1 is damaged (%2); %3")
                    .arg(path,
                         bytes ? (parse.error != QJsonParseError::NoError ? parse.errorString()
                                                                          : QStringLiteral("not a settings store"))
                               : error,
                         moved ? QStringLiteral("it was moved to %1 and a new store is started").arg(aside)
                               : QStringLiteral("it could not be moved aside")));
}

void TRegistry::save()
{
    // Cleared before writing, so a write that throws in CloseKey is not retried by the destructor.
    m_dirty = false;
    const QString path = storeFile();
    if (m_keepDamaged)
        throw ERegistryException(
            QStringLiteral("The settings store %1 is damaged and could not be set aside; it is left as it is")
                .arg(path));
    // Creates the folder of the file first, since the file does not exist before the first save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QJsonObject doc{{QStringLiteral("format"), kFormat}, {QStringLiteral("root"), toJson(*m_root)}};
    QString error;
    if (!writeWholeFile(path, QJsonDocument(doc).toJson(QJsonDocument::Indented), &error))
        throw ERegistryException(QStringLiteral("Cannot write the settings store %1: %2").arg(path, error));
}

RegistryNode* TRegistry::resolve(const QString& key, bool create, QString* fullPath)
{
    load();
    const std::optional<QStringList> parts = segments(key);
    if (!parts)
        return nullptr;
    // A path without a leading separator is taken from the open key, or from the root when no key
    // is open.
    const bool fromRoot = key.startsWith(QLatin1Char('\\')) || key.startsWith(QLatin1Char('/')) || !m_current;
    RegistryNode* node = fromRoot ? m_root.get() : m_current;
    // The open key's full path is the starting prefix, so OpenKey("Sub") with "Software\\App" open
    // records "Software\\App\\Sub".
    QStringList path = fromRoot ? QStringList() : m_currentPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (const QString& part : *parts) {
        RegistryNode* next = node->child(part);
        if (!next) {
            if (!create)
                return nullptr;
            auto child = std::make_unique<RegistryNode>();
            child->name = part;
            next = child.get();
            // Keys above the target are created too, one per missing segment, each marking the
            // tree as changed.
            node->keys.push_back(std::move(child));
            m_dirty = true;
        }
        node = next;
        // The stored name is appended, not the segment typed, so the recorded path keeps the case
        // the key was created with.
        path.append(node->name);
    }
    if (fullPath)
        *fullPath = path.join(QLatin1Char('\\'));
    return node;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    QString path;
    RegistryNode* node = resolve(key, canCreate, &path);
    if (!node)
        return false;
    m_current = node;
    m_currentPath = path;
    // Reopening always resets the mode; OpenKeyReadOnly sets it again afterwards.
    m_readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    // Passes false for canCreate, so a missing key is never created for reading.
    if (!OpenKey(key, false))
        return false;
    m_readOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    m_current = nullptr;
    m_currentPath.clear();
    m_readOnly = false;
    // The key is already closed when save runs, so the object has no open key even if the write
    // throws.
    if (m_dirty)
        save();
}

bool TRegistry::KeyExists(const QString& key)
{
    return resolve(key, false, nullptr) != nullptr;
}

bool TRegistry::DeleteKey(const QString& key)
{
    load();
    const std::optional<QStringList> parts = segments(key);
    if (!parts || parts->isEmpty())
        return false;
    // All segments but the last name the parent: "\\A\\B" gives "A", and the prefix makes it "\\A"
    // so it resolves from the root; "\\B" gives "\\", which resolves to the root itself.
    QString parentPath = parts->mid(0, parts->size() - 1).join(QLatin1Char('\\'));
    if (key.startsWith(QLatin1Char('\\')) || key.startsWith(QLatin1Char('/')))
        parentPath.prepend(QLatin1Char('\\'));
    RegistryNode* parent =
        parentPath.isEmpty() ? (m_current ? m_current : m_root.get()) : resolve(parentPath, false, nullptr);
    if (!parent)
        return false;
    for (auto it = parent->keys.begin(); it != parent->keys.end(); ++it) {
        if ((*it)->name.compare(parts->last(), Qt::CaseInsensitive) != 0)
            continue;
        // The open key goes with the key that holds it.
        if (contains(**it, m_current)) {
            m_current = nullptr;
            m_currentPath.clear();
        }
        parent->keys.erase(it);
        m_dirty = true;
        return true;
    }
    return false;
}

RegistryNode* TRegistry::current() const
{
    // The read and write calls go through here; the list and exists calls check m_current
    // themselves and answer empty or false instead.
    if (!m_current)
        throw ERegistryException(QStringLiteral("No settings key is open"));
    return m_current;
}

RegistryNode* TRegistry::writable()
{
    RegistryNode* node = current();
    // Checked after current(), so with no key open the "No settings key is open" error wins.
    if (m_readOnly)
        throw ERegistryException(QStringLiteral("The settings key %1 is open for reading only").arg(m_currentPath));
    return node;
}

bool TRegistry::ValueExists(const QString& name) const
{
    return m_current && m_current->value(name);
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names;
    if (m_current)
        for (const RegistryValue& v : m_current->values)
            names.append(v.name);
    return names;
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList names;
    if (m_current)
        for (const auto& k : m_current->keys)
            names.append(k->name);
    return names;
}

qint64 TRegistry::ReadInteger(const QString& name) const
{
    const RegistryValue* v = current()->value(name);
    // A string value read as an integer throws just as a missing value does; no conversion is
    // attempted.
    if (!v || !v->isInteger)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->integer;
}

QString TRegistry::ReadString(const QString& name) const
{
    const RegistryValue* v = current()->value(name);
    if (!v || v->isInteger)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v->text;
}

void TRegistry::WriteInteger(const QString& name, qint64 value)
{
    RegistryValue& v = writable()->valueForWrite(name);
    v.isInteger = true;
    v.integer = value;
    // Clears the text so a value that switched from string to integer keeps only one meaning.
    v.text.clear();
    m_dirty = true;
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    RegistryValue& v = writable()->valueForWrite(name);
    v.isInteger = false;
    v.integer = 0;
    v.text = value;
    m_dirty = true;
}

bool TRegistry::DeleteValue(const QString& name)
{
    // Deleting needs write access: it throws when no key is open or the key was opened read-only.
    RegistryNode* node = writable();
    for (auto it = node->values.begin(); it != node->values.end(); ++it) {
        if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
            node->values.erase(it);
            m_dirty = true;
            return true;
        }
    }
    return false;
}
