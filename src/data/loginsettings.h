#pragma once

#include "data/connectionarguments.h"

#include <QMap>
#include <QString>
#include <QStringList>

class TIniFile;

// What the login form keeps in section "BancoDataBase" of "tessary.ini", and the fixed tables that
// tie each database kind of its list to the protocol given to the connection and to the group of
// keys its settings are kept under.
//
// The group of a kind is fixed by the kind's index, not by its text: from index 8 on, the groups do
// not follow the kinds' names ("firebird-2.5" keeps the "LiteSql" keys, "sqlite-3" the "OrcaSql"
// ones). Settings files written by the program depend on this, so it must not be "corrected".
namespace Login {

inline const QString kSection = QStringLiteral("BancoDataBase");

// The settings groups, named by their key prefix.
enum class Group {
    None,
    OrcaSql,
    LiteSql,
    MySql,
    PgSql,
    IbSql,
    MsSql,
    ADOSql,
    SYSql
};

// Which of the form's edits a kind loads from its group or stores into it.
enum Field : unsigned {
    Host = 1,
    Database = 2,
    LoginName = 4,
    Port = 8,
    Schema = 16
};
inline constexpr unsigned kAllFields = Host | Database | LoginName | Port | Schema;

// A kind of database the login form offers and how its fields map to the connection.
struct Kind {
    QString item;     // the text in the kind list
    QString protocol; // what the connection is given
    Group group;
    unsigned loaded; // fields filled from the group when the kind is chosen
    unsigned stored; // fields taken from the edits on OK
};

// The 16 kinds in list order.
const QList<Kind>& kinds();
QStringList kindItems();
// The kind of an index; nullptr outside the list.
const Kind* kindAt(int index);

// The key prefix of a group ("PgSql"), empty for Group::None.
QString groupPrefix(Group group);
bool groupHasSchema(Group group);
int groupDefaultPort(Group group);

// One group's kept values. Texts default to "a", as the settings file has always defaulted them.
struct GroupSettings {
    QString host = QStringLiteral("a");
    QString database = QStringLiteral("a");
    QString login = QStringLiteral("a");
    int port = 0;
    QString schema = QStringLiteral("a");
};

// The form's edits as text; the port is converted only when it is stored or used.
struct Edits {
    QString host;
    QString port;
    QString database;
    QString schema;
    QString login;
};

// Every kept setting of the section.
struct Settings {
    QMap<Group, GroupSettings> groups;
    QString vUser = QStringLiteral("a");
    int vIndex = 0;

    // Every group key with its default, "vUser" and "vIndex" (LeConfiguracaoLogin).
    static Settings read(const TIniFile& ini);
    // Every group key, "vUser", "Idioma" (as given) and "vIndex" (GravaConfiguracaoLogin). Raises
    // EIniFileException when the file cannot be written.
    void write(TIniFile& ini, int idioma) const;

    GroupSettings group(Group g) const;
};

// Fills the edits from the group of the kind at `index`, as its table row says; a kind without a
// group (and an index outside the list) leaves the edits as they are.
void loadEdits(const Settings& settings, int index, Edits& edits);
// Copies the edits into the kind's group as its row says. `port` is the port edit already
// converted (the conversion's failure must stop the OK before anything is kept).
void storeEdits(Settings& settings, int index, const Edits& edits, int port);

// The connection the login form made last, rebuilt from what it kept: the kind "vIndex" names,
// with host, database, user, port and schema loaded from the kind's group as the form loads its
// edits. The password is never kept, so it stays empty; a program that connects without a person
// leaves it to the database client's own store (PostgreSQL's password file, for one). The
// connection properties ("tessary.dat") are not part of these settings. Raises EConvertError
// when "vIndex" names no kind of the list.
ConnectionSettings savedConnection(const Settings& settings);

} // namespace Login
