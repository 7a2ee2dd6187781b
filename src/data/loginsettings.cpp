/*
 * Keeps the fixed table of database kinds and moves the login form's kept values between the ini
 * section, the settings in memory, the form's edits and a connection. Settings::read puts one
 * GroupSettings per group into the map from keys named by the group's prefix, and write puts every
 * group back. loadEdits and storeEdits copy values between a kind's group and the edits, limited
 * by the kind row's loaded and stored masks. savedConnection reuses loadEdits to rebuild the last
 * connection from vIndex. Kinds that share a group share its keys, so a value stored through one
 * kind is what another kind of that group loads.
 */
#include "data/loginsettings.h"

#include "platform/base/errors.h"
#include "platform/base/inifile.h"

namespace Login {

namespace {
// kAllFields is 1|2|4|8|16 = 31; clearing Port (8) leaves 23, so host, database, login and schema
// are copied but the port is not.
constexpr unsigned kNoPort = kAllFields & ~Port;
// 31 with Schema (16) cleared is 15: host, database, login and port.
constexpr unsigned kNoSchema = kAllFields & ~Schema;
// 1|2|8|4 is also 15, the same mask value as kNoSchema.
constexpr unsigned kHostDatabasePortLogin = Host | Database | Port | LoginName;

// The order in which read and write visit the groups; Group::None has no prefix and so has no
// keys.
const QList<Group> kAllGroups = {Group::OrcaSql, Group::LiteSql, Group::MySql,  Group::PgSql,
                                 Group::IbSql,   Group::MsSql,   Group::ADOSql, Group::SYSql};
} // namespace

const QList<Kind>& kinds()
{
    // Built once on the first call; a kind's position here is the index that vIndex, kindAt and
    // the form's list use.
    static const QList<Kind> table = {
        {QStringLiteral("ado"), QStringLiteral("ado"), Group::ADOSql, kAllFields, kNoPort},
        {QStringLiteral("mssql"), QStringLiteral("mssql"), Group::MsSql, kAllFields, kAllFields},
        {QStringLiteral("sybase"), QStringLiteral("sybase"), Group::SYSql, kAllFields, kNoPort},
        {QStringLiteral("mysql"), QStringLiteral("mysql-4.1"), Group::MySql, kNoSchema, kNoSchema},
        // The schema is shown but not kept: it still becomes the connection's catalog.
        {QStringLiteral("postgresql"), QStringLiteral("postgresql-7"), Group::PgSql, kAllFields, kNoSchema},
        {QStringLiteral("interbase"), QStringLiteral("interbase-6"), Group::IbSql, kHostDatabasePortLogin,
         kHostDatabasePortLogin},
        {QStringLiteral("firebird"), QStringLiteral("firebird-2.1"), Group::IbSql, kHostDatabasePortLogin,
         kHostDatabasePortLogin},
        {QStringLiteral("firebirdd"), QStringLiteral("firebirdd-2.1"), Group::IbSql, kHostDatabasePortLogin,
         kHostDatabasePortLogin},
        {QStringLiteral("firebird-2.5"), QStringLiteral("firebirdd-2.5"), Group::LiteSql, kHostDatabasePortLogin,
         kHostDatabasePortLogin},
        {QStringLiteral("sqlite"), QStringLiteral("sqlite"), Group::LiteSql, kHostDatabasePortLogin,
         kHostDatabasePortLogin},
        {QStringLiteral("sqlite-3"), QStringLiteral("sqlite-3"), Group::OrcaSql, kAllFields, kAllFields},
        {QStringLiteral("oracle"), QStringLiteral("oracle"), Group::SYSql, kAllFields, kNoPort},
        {QStringLiteral("ASA7"), QStringLiteral("ASA7"), Group::None, 0, 0},
        {QStringLiteral("ASA8"), QStringLiteral("ASA8"), Group::None, 0, 0},
        {QStringLiteral("ASA9"), QStringLiteral("ASA9"), Group::None, 0, 0},
        {QStringLiteral("ASA12"), QStringLiteral("ASA12"), Group::None, 0, 0},
    };
    return table;
}

QStringList kindItems()
{
    QStringList items;
    for (const Kind& kind : kinds())
        items << kind.item;
    return items;
}

const Kind* kindAt(int index)
{
    // Guards both ends: with the 16 kinds, index 16 or -1 gives nullptr instead of reading outside
    // the list.
    if (index < 0 || index >= kinds().size())
        return nullptr;
    return &kinds()[index];
}

QString groupPrefix(Group group)
{
    switch (group) {
    case Group::OrcaSql:
        return QStringLiteral("OrcaSql");
    case Group::LiteSql:
        return QStringLiteral("LiteSql");
    case Group::MySql:
        return QStringLiteral("MySql");
    case Group::PgSql:
        return QStringLiteral("PgSql");
    case Group::IbSql:
        return QStringLiteral("IbSql");
    case Group::MsSql:
        return QStringLiteral("MsSql");
    case Group::ADOSql:
        return QStringLiteral("ADOSql");
    case Group::SYSql:
        return QStringLiteral("SYSql");
    case Group::None:
        break;
    }
    return {};
}

bool groupHasSchema(Group group)
{
    // Only these groups read and write an "Esquema" key; the others keep the schema at its default
    // "a".
    return group == Group::OrcaSql || group == Group::PgSql || group == Group::MsSql || group == Group::ADOSql
           || group == Group::SYSql;
}

// Used both as the ini default for a missing Port key and as the port of a group absent from the
// map.
int groupDefaultPort(Group group)
{
    switch (group) {
    case Group::MySql:
        return 3306;
    case Group::PgSql:
        return 5432;
    case Group::IbSql:
        return 3050;
    default:
        return 0;
    }
}

GroupSettings Settings::group(Group g) const
{
    // A Settings never read has an empty map, so group(Group::PgSql) gives "a" texts and port
    // 5432.
    GroupSettings fallback;
    fallback.port = groupDefaultPort(g);
    return groups.value(g, fallback);
}

Settings Settings::read(const TIniFile& ini)
{
    Settings s;
    // Every group is inserted, so after read the fallback in group() is no longer reached for
    // these groups.
    for (Group g : kAllGroups) {
        const QString prefix = groupPrefix(g);
        GroupSettings values;
        values.database = ini.ReadString(kSection, prefix + QStringLiteral("Database"), QStringLiteral("a"));
        values.host = ini.ReadString(kSection, prefix + QStringLiteral("Host"), QStringLiteral("a"));
        values.login = ini.ReadString(kSection, prefix + QStringLiteral("Login"), QStringLiteral("a"));
        // A missing key falls back to the group's port, e.g. 3306 for MySql.
        values.port = ini.ReadInteger(kSection, prefix + QStringLiteral("Port"), groupDefaultPort(g));
        if (groupHasSchema(g))
            values.schema = ini.ReadString(kSection, prefix + QStringLiteral("Esquema"), QStringLiteral("a"));
        s.groups.insert(g, values);
    }
    s.vUser = ini.ReadString(kSection, QStringLiteral("vUser"), QStringLiteral("a"));
    s.vIndex = ini.ReadInteger(kSection, QStringLiteral("vIndex"), 0);
    return s;
}

void Settings::write(TIniFile& ini, int idioma) const
{
    for (Group g : kAllGroups) {
        const QString prefix = groupPrefix(g);
        // Going through group() writes the defaults for any group the map lacks.
        const GroupSettings values = group(g);
        ini.WriteString(kSection, prefix + QStringLiteral("Database"), values.database);
        ini.WriteString(kSection, prefix + QStringLiteral("Host"), values.host);
        ini.WriteString(kSection, prefix + QStringLiteral("Login"), values.login);
        ini.WriteInteger(kSection, prefix + QStringLiteral("Port"), values.port);
        if (groupHasSchema(g))
            ini.WriteString(kSection, prefix + QStringLiteral("Esquema"), values.schema);
    }
    ini.WriteString(kSection, QStringLiteral("vUser"), vUser);
    // The language number comes from the caller; read does not read this key back.
    ini.WriteInteger(kSection, QStringLiteral("Idioma"), idioma);
    ini.WriteInteger(kSection, QStringLiteral("vIndex"), vIndex);
}

void loadEdits(const Settings& settings, int index, Edits& edits)
{
    const Kind* kind = kindAt(index);
    // The ASA kinds have Group::None and masks of 0, so they leave the edits untouched.
    if (!kind || kind->group == Group::None)
        return;
    const GroupSettings values = settings.group(kind->group);
    if (kind->loaded & Host)
        edits.host = values.host;
    if (kind->loaded & Database)
        edits.database = values.database;
    if (kind->loaded & LoginName)
        edits.login = values.login;
    if (kind->loaded & Port)
        edits.port = QString::number(values.port);
    if (kind->loaded & Schema)
        edits.schema = values.schema;
}

void storeEdits(Settings& settings, int index, const Edits& edits, int port)
{
    const Kind* kind = kindAt(index);
    if (!kind || kind->group == Group::None)
        return;
    // Starting from the group's current values keeps every field the kind's stored mask leaves
    // out.
    GroupSettings values = settings.group(kind->group);
    if (kind->stored & Host)
        values.host = edits.host;
    if (kind->stored & Database)
        values.database = edits.database;
    if (kind->stored & LoginName)
        values.login = edits.login;
    if (kind->stored & Port)
        values.port = port;
    if (kind->stored & Schema)
        values.schema = edits.schema;
    // insert replaces the group's entry, so other kinds of the same group load these values next.
    settings.groups.insert(kind->group, values);
}

ConnectionSettings savedConnection(const Settings& settings)
{
    const Kind* kind = kindAt(settings.vIndex);
    if (!kind)
        throw EConvertError(
            QStringLiteral("The login settings name no database kind (vIndex=%1)").arg(settings.vIndex));
    Edits edits;
    // For an ASA kind the edits stay empty, giving a connection with only the protocol set and
    // port 0.
    loadEdits(settings, settings.vIndex, edits);
    ConnectionSettings connection;
    connection.protocol = kind->protocol;
    connection.hostName = edits.host;
    connection.database = edits.database;
    connection.user = edits.login;
    // An empty port edit gives 0; "3306" gives 3306.
    connection.port = edits.port.isEmpty() ? 0 : edits.port.toInt();
    // The kind's loaded mask decides this: mysql loads no schema, so its catalog stays empty.
    connection.catalog = edits.schema;
    return connection;
}

} // namespace Login
