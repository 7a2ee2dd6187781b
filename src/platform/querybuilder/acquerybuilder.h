#pragma once

#include "platform/controls/control.h"
#include "platform/db/dbtypes.h"
#include "platform/querybuilder/metadataprovider.h"
#include "platform/querybuilder/querymodel.h"

#include <QHash>

#include <functional>

class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QListWidget;
class QSplitter;
class QTableWidget;
class QTreeWidget;
class QueryDiagram;

// A parameter of the built statement: one entry per ":name" marker and per positional "?" (which
// has no name), in order, repeats included.
// Its three descriptive texts are the criterion's operator, column and table.
struct TQueryParameter {
    QString name;
    Db::TFieldType dataType = Db::ftUnknown;
    QString operatorText;
    QString columnName;
    QString tableName;
    // The name the run binds an unnamed parameter by; empty for a named one.
    QString bindName;
};

// The visual query builder: the database's tables on the left, the diagram of the query's tables
// and joins in the middle, the grid of chosen columns (output, alias, aggregate, sort, group,
// criterion) below. Double-clicking a table adds it; clicking a column in the diagram chooses it;
// dragging a column onto a column of another table joins them; a join's line has a menu for its
// kind. Every change writes the statement again in the installed dialect and tells OnSQLUpdated;
// SQL the builder cannot read is reported to OnSQLError with its position and kept as given.
class TacQueryBuilder : public TWinControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TacQueryBuilder(TComponent* AOwner = nullptr);
    ~TacQueryBuilder() override;

    TMetadataProvider& MetadataProvider() { return m_metadata; }
    const TSyntaxProvider& SyntaxProvider() const { return m_provider; }
    // Installs a dialect and writes the statement again in it.
    void SetSyntaxProvider(const TSyntaxProvider& provider);
    // Offline, the builder reads no metadata (the table list stays empty).
    bool Offline() const { return m_offline; }
    void SetOffline(bool on) { m_offline = on; }
    // Reads the table list again and forgets the column lists read. Raises the connection's error.
    void RefreshMetadata();
    QStringList tableList() const;

    // The statement: the text given, until the diagram or the grid changes it; then the one
    // written from the model (which keeps the comments and the case of names typed).
    QString SQL() const { return m_sql; }
    // Reads a statement into the diagram and keeps its text as given; false (after OnSQLError)
    // when the text is no SELECT, which is then kept as given too.
    bool SetSQL(const QString& sql);
    void Clear();

    const Qb::TQueryModel& model() const { return m_model; }
    // Changes the model and writes the statement again. Adding a table reads its columns.
    QString AddTable(const QString& qualifiedName, QPointF position = {});
    void RemoveTable(const QString& ref);
    void AddJoin(const Qb::Join& join);
    void SetJoinKind(int index, Qb::JoinKind kind);
    void RemoveJoin(int index);
    // Chooses or drops a column for the output.
    void SetColumnOutput(const QString& table, const QString& column, bool on);
    void SetColumn(int index, const Qb::Column& column);
    void RemoveColumn(int index);
    void SetModel(const Qb::TQueryModel& model);
    QStringList columnsOf(const QString& ref);

    QList<TQueryParameter> Parameters() const;

    // The builder's own texts, each keyed by its English text ("Tables", "Remove table %1"): the
    // host gives them in its interface language; a text it does not give stays English.
    void SetTexts(const QHash<QString, QString>& texts);
    QString text(const char* english) const;

    void ShowTreePane(bool on);
    bool TreePaneVisible() const;

    std::function<void(const QString& message, int position)> OnSQLError;
    std::function<void()> OnSQLUpdated;

private:
    friend class QueryDiagram;
    // The model changed: writes the statement again and shows it.
    void changed(bool rebuildGrid = true);
    // Shows the model in the diagram, the grid and the tree, and tells OnSQLUpdated.
    void refreshViews(bool rebuildGrid);
    void rebuildGrid();
    void rebuildTree();
    // Places the tables of a statement just read in rows, those of `before` where they were.
    void layOut(const Qb::TQueryModel& before);
    void retranslate();
    void gridEdited(int row);
    // The database's columns of a table, for reading bare column names; empty when offline.
    Qb::ColumnLookup catalogue();
    Db::TFieldType columnType(const QString& ref, const QString& column);

    TMetadataProvider m_metadata;
    TSyntaxProvider m_provider;
    Qb::TQueryModel m_model;
    QString m_sql;
    bool m_offline = false;
    bool m_filling = false;
    QHash<QString, QString> m_texts; // English text -> shown text

    QSplitter* m_split = nullptr;
    QLabel* m_tablesLabel = nullptr;
    QListWidget* m_tables = nullptr;
    QTreeWidget* m_tree = nullptr;
    QueryDiagram* m_diagram = nullptr;
    QTableWidget* m_grid = nullptr;
};
