/*
 * Builds a visual query editor around one Qb::TQueryModel: a table list, an optional tree pane, a
 * diagram of table boxes and join lines, and a grid with one row per model column. Every edit from
 * the diagram, grid or public setters changes m_model and then calls changed(), which regenerates
 * m_sql from the model and refreshes the views through refreshViews(). SetSQL goes the other way:
 * it parses text into a new model, keeps the typed text as m_sql and only rebuilds the views. Grid
 * signals feed back through gridEdited(), and m_filling stops the grid's own rebuilds from being
 * read back as user edits.
 */
#include "platform/querybuilder/acquerybuilder.h"

#include "platform/controls/showexception.h"
#include "platform/db/sqlstatement.h"
#include "platform/db/zconnection.h"
#include "platform/querybuilder/joinroute.h"
#include "platform/querybuilder/sqllexer.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Keys of QGraphicsItem::data: the table ref every item of a box carries, the column name on rows
// and their texts, and the join index on join line segments.
constexpr int kRef = 0;
constexpr int kColumn = 1;
constexpr int kJoin = 2;
// A box is one header row plus one row per column plus 4 pixels, so a table of 3 columns is 18 * 4
// + 4 = 76 pixels high.
constexpr int kRowHeight = 18;
constexpr int kBoxWidth = 190;
constexpr int kBoxGap = 40;     // between two boxes of a row
constexpr int kRowGap = 50;     // between the tallest box of a row and the next row
// Shared by layOut() and AddTable(), so parsed and added tables fill the same columns of the
// diagram.
constexpr int kBoxesPerRow = 4; // boxes laid out in rows of this many
constexpr int kDiagramMargin = 20;
// Join lines keep at least kLineMargin from the boxes they pass; each next line of a diagram
// keeps kLineSpacing more, over kLineLanes lanes, so lines that run side by side stay apart.
constexpr double kLineMargin = 8;
constexpr double kLineSpacing = 5;
constexpr int kLineLanes = 3;
const QColor kJoinColour(0x20, 0x20, 0x80);

// Grid column order; it must match the header labels in retranslate(), and gCount (8) sizes the
// grid.
enum GridColumn {
    gOutput,
    gColumn,
    gAlias,
    gAggregate,
    gSort,
    gGroup,
    gOperator,
    gValue,
    gCount
};

// The list index is converted to and from Qb::Aggregate by rebuildGrid() and gridEdited(), so the
// entries must follow the enum's order; the empty first entry is index 0.
QStringList aggregateNames()
{
    return {QString(),
            QStringLiteral("count"),
            QStringLiteral("sum"),
            QStringLiteral("avg"),
            QStringLiteral("min"),
            QStringLiteral("max")};
}

// Index 0 (empty) is Qb::SortOrder::None, as gridEdited() relies on when it reads the combo back.
QStringList sortNames()
{
    return {QString(), QStringLiteral("asc"), QStringLiteral("desc")};
}

// Entry i is the text of operator i, from 0 up to IsNotNull, so the combo index equals the enum
// value both ways.
QStringList operatorNames()
{
    QStringList names;
    for (int i = 0; i <= int(Qb::Operator::IsNotNull); ++i)
        names << Qb::operatorText(Qb::Operator(i));
    return names;
}

// The text used for a join line's tooltip, its context menu actions and its tree entry; a kind
// outside the switch gives an empty string.
QString joinName(Qb::JoinKind kind)
{
    switch (kind) {
    case Qb::JoinKind::Inner:
        return QStringLiteral("inner join");
    case Qb::JoinKind::Left:
        return QStringLiteral("left outer join");
    case Qb::JoinKind::Right:
        return QStringLiteral("right outer join");
    case Qb::JoinKind::Full:
        return QStringLiteral("full outer join");
    }
    return {};
}
}

// The diagram: one box per table with its columns (a chosen column is marked), one line per join.
class QueryDiagram : public QGraphicsView
{
public:
    // The scene is parented to the view, which deletes it.
    explicit QueryDiagram(TacQueryBuilder* owner) : m_owner(owner)
    {
        setScene(new QGraphicsScene(this));
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setRenderHint(QPainter::Antialiasing);
        setBackgroundBrush(QColor(0xF4, 0xF4, 0xF4));
    }

    // Recreates every box and join line from the owner's model; column rows are remembered in
    // m_rows under "ref\ncolumn" so drawJoins() can find the row at each end of a join.
    void rebuild()
    {
        scene()->clear(); // the join lines go with it
        // scene()->clear() has already deleted these lines; emptying the list keeps drawJoins()
        // from deleting them a second time.
        m_lines.clear();
        m_rows.clear();
        const Qb::TQueryModel& model = m_owner->m_model;
        for (const Qb::Table& t : model.tables) {
            const QStringList cols = m_owner->columnsOf(t.ref());
            // Height as kRowHeight * (columns + 1) + 4; for a table with no known columns only the
            // header shows.
            auto* box = new QGraphicsRectItem(0, 0, kBoxWidth, kRowHeight * (cols.size() + 1) + 4);
            box->setPos(t.position);
            box->setBrush(Qt::white);
            // Moves are written back to the model's table position in mouseReleaseEvent().
            box->setFlag(QGraphicsItem::ItemIsMovable);
            box->setData(kRef, t.ref());
            scene()->addItem(box);
            auto* head = new QGraphicsRectItem(0, 0, kBoxWidth, kRowHeight, box);
            head->setBrush(QColor(0x3A, 0x6E, 0xA5));
            head->setData(kRef, t.ref());
            QString title = t.schema.isEmpty() ? t.name : t.schema + QLatin1Char('.') + t.name;
            if (!t.alias.isEmpty())
                title += QStringLiteral(" (") + t.alias + QLatin1Char(')');
            auto* titleText = new QGraphicsSimpleTextItem(title, head);
            titleText->setBrush(Qt::white);
            titleText->setPos(4, 1);
            titleText->setData(kRef, t.ref());
            for (int i = 0; i < cols.size(); ++i) {
                const QString& c = cols.at(i);
                // Row i starts 2 pixels below the header, at y = 18 * (i + 1) + 2.
                auto* row = new QGraphicsRectItem(0, kRowHeight * (i + 1) + 2, kBoxWidth, kRowHeight, box);
                row->setPen(Qt::NoPen);
                row->setData(kRef, t.ref());
                // Only rows and their texts carry kColumn, which is how rowAt() tells a column hit
                // from a hit on the header or frame.
                row->setData(kColumn, c);
                const int found = model.findColumn(t.ref(), c);
                // A column the model holds only for a criterion, sort or grouping shows unchecked.
                const bool chosen = found >= 0 && model.columns.at(found).output;
                auto* text = new QGraphicsSimpleTextItem(
                    (chosen ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ")) + c, row);
                text->setPos(4, kRowHeight * (i + 1) + 3);
                text->setData(kRef, t.ref());
                text->setData(kColumn, c);
                m_rows.insert(t.ref() + QLatin1Char('\n') + c, row);
            }
        }
        drawJoins();
    }

    // Replaces only the join lines, so it can run after a box was dragged without rebuilding the
    // boxes.
    void drawJoins()
    {
        for (QGraphicsItem* line : std::as_const(m_lines))
            delete line;
        m_lines.clear();
        // The boxes' places, in one list the router walks around.
        QList<QRectF> boxes;
        QHash<const QGraphicsItem*, int> boxIndex;
        // Boxes are the top-level rect items with a table ref; heads and rows have a parent, and
        // join lines are not rect items.
        for (QGraphicsItem* item : scene()->items()) {
            auto* box = qgraphicsitem_cast<QGraphicsRectItem*>(item);
            if (box && !box->parentItem() && !box->data(kRef).toString().isEmpty()) {
                // The index a box gets here is what Qb::routeJoin() receives for each end of a
                // join.
                boxIndex.insert(box, int(boxes.size()));
                boxes << box->mapRectToScene(box->rect());
            }
        }
        const QList<Qb::Join>& joins = m_owner->m_model.joins;
        for (int i = 0; i < joins.size(); ++i) {
            const Qb::Join& j = joins.at(i);
            // A missing key gives nullptr, so a join to a column the diagram does not show (no
            // metadata, offline, unknown table) is not drawn.
            QGraphicsRectItem* a = m_rows.value(j.leftTable + QLatin1Char('\n') + j.leftColumn);
            QGraphicsRectItem* b = m_rows.value(j.rightTable + QLatin1Char('\n') + j.rightColumn);
            if (!a || !b)
                continue;
            // Lines side by side keep apart: each keeps a distance of its own from the boxes.
            const double margin = kLineMargin + kLineSpacing * (i % kLineLanes);
            // The route is a polyline from the middle of the left row to the middle of the right
            // row; each of its segments becomes one line item.
            const QPolygonF route =
                Qb::routeJoin(boxes, boxIndex.value(a->parentItem()), a->sceneBoundingRect().center().y(),
                              boxIndex.value(b->parentItem()), b->sceneBoundingRect().center().y(), margin);
            QPen pen(kJoinColour, 2);
            pen.setCapStyle(Qt::SquareCap);
            for (int k = 0; k + 1 < route.size(); ++k) {
                auto* line = scene()->addLine(QLineF(route.at(k), route.at(k + 1)), pen);
                // The join index lets the context menu act on this join; it stays valid because
                // any change to the joins rebuilds the diagram.
                line->setData(kJoin, i);
                line->setToolTip(joinName(j.kind));
                // Lines lie below the boxes, so where a route crosses a box the box stays
                // readable.
                line->setZValue(-1);
                m_lines << line;
            }
        }
    }

protected:
    // A left press on a column row is taken here and not passed on, so dragging from a row draws a
    // join instead of moving the box; m_pressPos tells a click from a drag.
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = rowAt(event->pos());
        m_pressPos = event->pos();
        if (!m_pressed.first.isEmpty() && event->button() == Qt::LeftButton) {
            event->accept();
            return;
        }
        QGraphicsView::mousePressEvent(event);
    }

    // A left release after a press on a row either toggles that column's output (same row, moved
    // less than 4 pixels) or, when dropped on a row of another table, adds an inner join from the
    // pressed row to the row under the cursor; a drop on another row of the same table does
    // nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const auto from = m_pressed;
        m_pressed = {};
        if (!from.first.isEmpty() && event->button() == Qt::LeftButton) {
            const auto to = rowAt(event->pos());
            runGuarded([&] {
                if (to == from && (event->pos() - m_pressPos).manhattanLength() < 4) {
                    const int found = m_owner->m_model.findColumn(from.first, from.second);
                    const bool chosen = found >= 0 && m_owner->m_model.columns.at(found).output;
                    m_owner->SetColumnOutput(from.first, from.second, !chosen);
                } else if (!to.first.isEmpty() && to.first != from.first) {
                    m_owner->AddJoin(Qb::Join{from.first, from.second, to.first, to.second, Qb::JoinKind::Inner});
                }
            });
            return;
        }
        // Not a row gesture: the base view ends any box drag, then the model's positions are
        // compared with the boxes.
        QGraphicsView::mouseReleaseEvent(event);
        // A table box moved: keep its place.
        bool moved = false;
        // Only top-level items with a table ref are boxes; each is matched to its table by ref.
        for (QGraphicsItem* item : scene()->items()) {
            if (item->parentItem() || item->data(kRef).toString().isEmpty())
                continue;
            for (Qb::Table& t : m_owner->m_model.tables)
                if (t.ref() == item->data(kRef).toString() && t.position != item->pos()) {
                    t.position = item->pos();
                    moved = true;
                }
        }
        // Boxes are already where they were dragged, so only the lines need new routes.
        if (moved)
            drawJoins();
    }

    // A join segment offers its four join kinds and removal; any other item with a table ref
    // offers removing that table; empty background shows no menu.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QGraphicsItem* item = itemAt(event->pos());
        if (!item)
            return;
        QMenu menu;
        if (item->data(kJoin).isValid()) {
            const int index = item->data(kJoin).toInt();
            for (Qb::JoinKind kind : {Qb::JoinKind::Inner, Qb::JoinKind::Left, Qb::JoinKind::Right, Qb::JoinKind::Full})
                menu.addAction(joinName(kind),
                               [this, index, kind] { runGuarded([&] { m_owner->SetJoinKind(index, kind); }); });
            menu.addSeparator();
            menu.addAction(m_owner->text("Remove join"),
                           [this, index] { runGuarded([&] { m_owner->RemoveJoin(index); }); });
        } else if (!item->data(kRef).toString().isEmpty()) {
            const QString ref = item->data(kRef).toString();
            menu.addAction(m_owner->text("Remove table %1").arg(ref),
                           [this, ref] { runGuarded([&] { m_owner->RemoveTable(ref); }); });
        }
        if (!menu.isEmpty())
            menu.exec(event->globalPos());
    }

private:
    // Scans the items under the cursor from the top down and returns the first (table ref, column)
    // pair; an empty pair means no column row is there.
    std::pair<QString, QString> rowAt(const QPoint& pos) const
    {
        for (QGraphicsItem* item : items(pos)) {
            const QString column = item->data(kColumn).toString();
            if (!column.isEmpty())
                return {item->data(kRef).toString(), column};
        }
        return {};
    }

    TacQueryBuilder* m_owner;
    // Row items of the current scene by "ref\ncolumn"; the scene owns them and rebuild() replaces
    // the whole hash.
    QHash<QString, QGraphicsRectItem*> m_rows;
    QList<QGraphicsItem*> m_lines;
    // The row a press started on, empty when the press was not on a row.
    std::pair<QString, QString> m_pressed;
    QPoint m_pressPos;
};

// Lays out a vertical splitter: above, a horizontal splitter of table list, hidden tree pane and
// diagram; below, the grid.
TacQueryBuilder::TacQueryBuilder(TComponent* AOwner) : TWinControl(AOwner, new QWidget)
{
    auto* layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* vertical = new QSplitter(Qt::Vertical);
    layout->addWidget(vertical);
    m_split = new QSplitter(Qt::Horizontal);
    vertical->addWidget(m_split);

    auto* listPane = new QWidget;
    auto* listLayout = new QVBoxLayout(listPane);
    listLayout->setContentsMargins(0, 0, 0, 0);
    m_tablesLabel = new QLabel;
    listLayout->addWidget(m_tablesLabel);
    m_tables = new QListWidget;
    m_tables->setObjectName(QStringLiteral("tableList"));
    listLayout->addWidget(m_tables);
    m_split->addWidget(listPane);

    m_tree = new QTreeWidget;
    m_tree->hide();
    m_split->addWidget(m_tree);

    m_diagram = new QueryDiagram(this);
    m_split->addWidget(m_diagram);
    // Index 2 is the diagram, so it takes the extra width when the splitter grows.
    m_split->setStretchFactor(2, 1);
    m_split->setSizes({180, 160, 800});

    m_grid = new QTableWidget(0, gCount);
    // Called after the grid exists because it sets the grid's header labels.
    retranslate();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    vertical->addWidget(m_grid);
    vertical->setSizes({420, 180});

    QObject::connect(m_tables, &QListWidget::itemDoubleClicked, this,
                     guarded([this](QListWidgetItem* item) { AddTable(item->text()); }));
    // itemChanged also fires while rebuildGrid() fills cells; m_filling keeps those from being
    // read back.
    QObject::connect(m_grid, &QTableWidget::itemChanged, this, guarded([this](QTableWidgetItem* item) {
                         if (!m_filling)
                             gridEdited(item->row());
                     }));
    auto* remove = new QAction(m_grid);
    remove->setShortcut(QKeySequence::Delete);
    // The Delete key acts only while the grid has focus, and removes the model column of the
    // current row.
    remove->setShortcutContext(Qt::WidgetShortcut);
    m_grid->addAction(remove);
    QObject::connect(remove, &QAction::triggered, this, guarded([this] {
                         if (m_grid->currentRow() >= 0)
                             RemoveColumn(m_grid->currentRow());
                     }));
}

TacQueryBuilder::~TacQueryBuilder() = default;

// A different dialect regenerates the SQL from the model; an empty model keeps m_sql as it is.
void TacQueryBuilder::SetSyntaxProvider(const TSyntaxProvider& provider)
{
    // The same dialect again leaves a statement read as it was typed.
    if (provider == m_provider)
        return;
    m_provider = provider;
    // false leaves the grid's rows in place; only the SQL, diagram and tree are redone.
    if (!m_model.isEmpty())
        changed(false);
}

// Reloads metadata, then refills the table list and redraws the boxes with the fresh columns;
// offline the list stays empty and the diagram is left as it was.
void TacQueryBuilder::RefreshMetadata()
{
    m_metadata.refresh();
    m_tables->clear();
    if (m_offline)
        return;
    m_tables->addItems(m_metadata.tableNames());
    m_diagram->rebuild();
}

QStringList TacQueryBuilder::tableList() const
{
    QStringList names;
    for (int i = 0; i < m_tables->count(); ++i)
        names << m_tables->item(i)->text();
    return names;
}

// Gives the parser a way to learn a table's column names; offline or without an open connection it
// returns an empty lookup.
Qb::ColumnLookup TacQueryBuilder::catalogue()
{
    TZConnection* c = m_metadata.connection();
    if (m_offline || !c || !c->Connected())
        return {};
    // The lookup captures this, so it must not be kept past the builder's life.
    return [this](const QString& schema, const QString& table) {
        QStringList names;
        try {
            for (const TMetadataProvider::ColumnInfo& info : m_metadata.columns(schema, table))
                names << info.name;
        } catch (const std::exception&) {
            // Not a table of the database (a name from a with list): nothing known of it.
        }
        return names;
    };
}

// Blank text clears everything and succeeds. Text that does not parse empties the model but keeps
// the text as m_sql, redraws the empty views and reports the message and position through
// OnSQLError. Parsed text replaces the model, and layOut() gives its tables places.
bool TacQueryBuilder::SetSQL(const QString& sql)
{
    Qb::TQueryModel parsed;
    Qb::ParseError error;
    if (sql.trimmed().isEmpty()) {
        Clear();
        return true;
    }
    if (!Qb::TQueryModel::parse(sql, parsed, error, m_provider, catalogue())) {
        m_model.clear();
        m_sql = sql;
        m_diagram->rebuild();
        rebuildGrid();
        rebuildTree();
        if (OnSQLError)
            OnSQLError(error.message, error.position);
        return false;
    }
    const Qb::TQueryModel before = m_model;
    m_model = parsed;
    layOut(before);
    // The statement stays as its writer gave it (comments, case, layout) until the diagram or
    // the grid changes it.
    m_sql = sql;
    // refreshViews() and not changed(): changed() would regenerate m_sql and lose the typed text.
    refreshViews(true);
    return true;
}

// With 5 new tables, the first four stand at top 20 and x = 20, 250, 480, 710; if the tallest of
// them has 4 columns (18 * 5 + 4 = 94), the fifth starts a row at top 20 + 94 + 50 = 164, x = 20.
void TacQueryBuilder::layOut(const Qb::TQueryModel& before)
{
    // Rows of kBoxesPerRow boxes, each row below the tallest box of the row above; tables the
    // diagram showed before keep their place.
    double top = kDiagramMargin, rowHeight = 0;
    for (int i = 0; i < m_model.tables.size(); ++i) {
        if (i > 0 && i % kBoxesPerRow == 0) {
            top += rowHeight + kRowGap;
            rowHeight = 0;
        }
        Qb::Table& t = m_model.tables[i];
        const double height = kRowHeight * (columnsOf(t.ref()).size() + 1) + 4;
        // The row height counts tables that keep an old place too, so new tables of the next row
        // still go below them.
        rowHeight = std::max(rowHeight, height);
        if (const Qb::Table* old = before.findTable(t.ref()))
            t.position = old->position;
        else
            t.position = QPointF(kDiagramMargin + (i % kBoxesPerRow) * (kBoxWidth + kBoxGap), top);
    }
}

// Unlike changed(), this fires no OnSQLUpdated.
void TacQueryBuilder::Clear()
{
    m_model.clear();
    m_sql.clear();
    m_diagram->rebuild();
    rebuildGrid();
    rebuildTree();
}

// Splits "schema.table" at the first dot only on the QPSQL driver; other drivers get the whole
// text as the table name.
QString TacQueryBuilder::AddTable(const QString& qualifiedName, QPointF position)
{
    QString schema, name = qualifiedName;
    const qsizetype dot = qualifiedName.indexOf(QLatin1Char('.'));
    // PostgreSQL lists a table outside the search path as "schema.table".
    if (dot > 0 && m_metadata.connection() && m_metadata.connection()->driverName() == QLatin1String("QPSQL")) {
        schema = qualifiedName.left(dot);
        name = qualifiedName.mid(dot + 1);
    }
    // A null point asks for an automatic place: with 5 tables already, the new one goes to x = 20
    // + 1 * 230 = 250, y = 20 + 1 * 260 = 280; passing (0, 0) explicitly is treated the same way.
    if (position.isNull()) {
        const int n = int(m_model.tables.size());
        position = QPointF(kDiagramMargin + (n % kBoxesPerRow) * (kBoxWidth + kBoxGap),
                           kDiagramMargin + (n / kBoxesPerRow) * 260);
    }
    // If reading the columns throws, the exception leaves before the model is touched.
    m_metadata.columns(schema, name); // a table that cannot be read is refused here
    const QString ref = m_model.addTable(schema, name, position);
    changed();
    return ref;
}

void TacQueryBuilder::RemoveTable(const QString& ref)
{
    m_model.removeTable(ref);
    changed();
}

void TacQueryBuilder::AddJoin(const Qb::Join& join)
{
    m_model.addJoin(join);
    changed();
}

// The index is a position in m_model.joins, as stored on the join lines; an index out of range is
// ignored.
void TacQueryBuilder::SetJoinKind(int index, Qb::JoinKind kind)
{
    if (index < 0 || index >= m_model.joins.size())
        return;
    m_model.joins[index].kind = kind;
    changed();
}

void TacQueryBuilder::RemoveJoin(int index)
{
    if (index < 0 || index >= m_model.joins.size())
        return;
    m_model.joins.removeAt(index);
    changed();
}

// Turning a column off removes its model entry unless an operator, sort or grouping still uses it
// (its alias and aggregate go with it); turning on a column the model lacks appends a new entry
// with default settings.
void TacQueryBuilder::SetColumnOutput(const QString& table, const QString& column, bool on)
{
    const int found = m_model.findColumn(table, column);
    if (found >= 0) {
        Qb::Column& c = m_model.columns[found];
        c.output = on;
        const bool used = c.output || c.op != Qb::Operator::None || c.sort != Qb::SortOrder::None || c.groupBy;
        if (!used)
            m_model.columns.removeAt(found);
    } else if (on) {
        Qb::Column c;
        c.table = table;
        c.column = column;
        m_model.columns << c;
    }
    changed();
}

void TacQueryBuilder::SetColumn(int index, const Qb::Column& column)
{
    if (index < 0 || index >= m_model.columns.size())
        return;
    m_model.columns[index] = column;
    changed();
}

void TacQueryBuilder::RemoveColumn(int index)
{
    if (index < 0 || index >= m_model.columns.size())
        return;
    m_model.columns.removeAt(index);
    changed();
}

// The model's table positions are used as they are; no layOut() runs.
void TacQueryBuilder::SetModel(const Qb::TQueryModel& model)
{
    m_model = model;
    changed();
}

// A derived table's names come from parsing its text without the outer brackets: output columns
// with no criterion that are plain columns or aliased, each under its alias if it has one. A
// sub-query that does not parse, or any table while offline, shows no columns.
QStringList TacQueryBuilder::columnsOf(const QString& ref)
{
    QStringList names;
    const Qb::Table* t = m_model.findTable(ref);
    if (!t)
        return names;
    if (!t->derived.isEmpty()) {
        // A sub-query shows the names of its result's columns.
        Qb::TQueryModel inner;
        Qb::ParseError error;
        if (t->derived.startsWith(QLatin1Char('('))
            && Qb::TQueryModel::parse(t->derived.mid(1, t->derived.size() - 2), inner, error, m_provider))
            for (const Qb::Column& c : inner.columns)
                if (c.output && c.criterion.isEmpty() && (!c.alias.isEmpty() || c.expression.isEmpty()))
                    names << (c.alias.isEmpty() ? c.column : c.alias);
        return names;
    }
    if (m_offline)
        return names;
    try {
        for (const TMetadataProvider::ColumnInfo& c : m_metadata.columns(t->schema, t->name))
            names << c.name;
    } catch (const std::exception&) {
        // A table of a statement read from text that the database lacks shows without columns.
    }
    return names;
}

// Matches the column name case-insensitively; offline, unknown tables, unknown columns and
// metadata errors all give ftUnknown.
Db::TFieldType TacQueryBuilder::columnType(const QString& ref, const QString& column)
{
    const Qb::Table* t = m_model.findTable(ref);
    if (!t || m_offline)
        return Db::ftUnknown;
    try {
        for (const TMetadataProvider::ColumnInfo& c : m_metadata.columns(t->schema, t->name))
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return c.type;
    } catch (const std::exception&) {
    }
    return Db::ftUnknown;
}

// Lists the statement's parameters in order of appearance, one entry per occurrence, so a name
// used twice appears twice; columnType() is not const, hence the cast.
QList<TQueryParameter> TacQueryBuilder::Parameters() const
{
    QList<TQueryParameter> result;
    auto* self = const_cast<TacQueryBuilder*>(this);
    QList<Qb::SqlToken> tokens;
    try {
        tokens = Qb::tokenizeSql(m_sql, m_provider.dialect);
    } catch (const Qb::SqlLexError&) {
        // Text that is no SQL: its ":name" markers as the run will find them.
        for (const QString& name : TSqlStatement::parse(m_sql).markers)
            tokens << Qb::SqlToken{Qb::TokenKind::Param, QLatin1Char(':') + name, 0, 0};
    }
    for (const Qb::SqlToken& token : std::as_const(tokens)) {
        // ":name" and a positional "?", which has no name.
        if (token.kind != Qb::TokenKind::Param
            || !(token.text == QLatin1String("?")
                 || (token.text.startsWith(QLatin1Char(':')) && !token.text.at(1).isDigit())))
            continue;
        const QString name = token.text.mid(1);
        TQueryParameter p;
        p.name = name;
        // A positional "?" has an empty name and is listed without column details.
        if (name.isEmpty()) {
            result << p;
            continue;
        }
        // The first column whose criterion value is this marker (case-insensitive) describes it;
        // the table name is the table's real name, not its ref.
        for (const Qb::Column& c : m_model.columns) {
            if (c.op == Qb::Operator::None || c.value.compare(QLatin1Char(':') + name, Qt::CaseInsensitive) != 0)
                continue;
            p.operatorText = Qb::operatorText(c.op);
            p.columnName = c.column;
            const Qb::Table* t = m_model.findTable(c.table);
            p.tableName = t ? t->name : c.table;
            // A counted column's value is an integer whatever the column's own type.
            p.dataType = c.aggregate == Qb::Aggregate::Count ? Db::ftInteger : self->columnType(c.table, c.column);
            break;
        }
        result << p;
    }
    return result;
}

// A text not found in m_texts is shown in English as given.
QString TacQueryBuilder::text(const char* english) const
{
    const QString key = QString::fromUtf8(english);
    return m_texts.value(key, key);
}

// Relabels the fixed captions and the tree's group titles; menus pick up the texts the next time
// they are built.
void TacQueryBuilder::SetTexts(const QHash<QString, QString>& texts)
{
    m_texts = texts;
    retranslate();
    rebuildTree();
}

void TacQueryBuilder::retranslate()
{
    m_tablesLabel->setText(text("Tables"));
    m_tables->setToolTip(text("Double-click a table to add it to the query"));
    m_tree->setHeaderLabel(text("Query"));
    m_grid->setHorizontalHeaderLabels({text("Output"), text("Column"), text("Alias"), text("Aggregate"), text("Sort"),
                                       text("Group"), text("Criterion"), text("Value")});
}

void TacQueryBuilder::ShowTreePane(bool on)
{
    m_tree->setVisible(on);
}

// isHidden() reports the pane's own flag, so this is true even while the builder itself is not on
// screen.
bool TacQueryBuilder::TreePaneVisible() const
{
    return !m_tree->isHidden();
}

// The one path every edit takes: the SQL is regenerated from the model, dropping the typed layout
// and comments. An edit made in the grid passes false, so the cell and combo box whose signal is
// running are not destroyed under it.
void TacQueryBuilder::changed(bool grid)
{
    m_sql = m_model.generate(m_provider);
    refreshViews(grid);
}

void TacQueryBuilder::refreshViews(bool grid)
{
    m_diagram->rebuild();
    if (grid)
        rebuildGrid();
    rebuildTree();
    if (OnSQLUpdated)
        OnSQLUpdated();
}

// Row r shows model column r, the index gridEdited() and RemoveColumn() rely on; m_filling is set
// throughout so filling cells and combos is not read as edits.
void TacQueryBuilder::rebuildGrid()
{
    m_filling = true;
    m_grid->clearContents();
    m_grid->setRowCount(int(m_model.columns.size()));
    for (int r = 0; r < m_model.columns.size(); ++r) {
        const Qb::Column& c = m_model.columns.at(r);
        auto* output = new QTableWidgetItem;
        output->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        output->setCheckState(c.output ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(r, gOutput, output);
        // The column cell shows a kept criterion first, then an expression, then table.column or
        // the bare column.
        const QString shown = !c.criterion.isEmpty()    ? c.criterion
                              : !c.expression.isEmpty() ? c.expression
                              : c.table.isEmpty()       ? c.column
                                                        : c.table + QLatin1Char('.') + c.column;
        auto* name = new QTableWidgetItem(shown);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_grid->setItem(r, gColumn, name);
        m_grid->setItem(r, gAlias, new QTableWidgetItem(c.alias));
        auto* group = new QTableWidgetItem;
        group->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        group->setCheckState(c.groupBy ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(r, gGroup, group);
        m_grid->setItem(r, gValue, new QTableWidgetItem(c.value));
        // Each combo starts at its enum value and reports changes for its own row r, captured by
        // value.
        auto combo = [&](int col, const QStringList& items, int index) {
            auto* box = new QComboBox;
            box->addItems(items);
            box->setCurrentIndex(index);
            QObject::connect(box, &QComboBox::currentIndexChanged, this, guarded([this, r](int) {
                                 if (!m_filling)
                                     gridEdited(r);
                             }));
            m_grid->setCellWidget(r, col, box);
        };
        combo(gAggregate, aggregateNames(), int(c.aggregate));
        combo(gSort, sortNames(), int(c.sort));
        combo(gOperator, operatorNames(), int(c.op));
        if (!c.criterion.isEmpty()) {
            // A condition kept as typed is edited in the SQL text: its row only shows it.
            for (int col = 0; col < gCount; ++col) {
                if (QWidget* w = m_grid->cellWidget(r, col))
                    w->setEnabled(false);
                if (QTableWidgetItem* item = m_grid->item(r, col))
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
        }
    }
    m_filling = false;
}

// Reads a whole grid row back into a copy of its model column, normalises it, writes the result
// back and regenerates the SQL.
void TacQueryBuilder::gridEdited(int row)
{
    if (row < 0 || row >= m_model.columns.size())
        return;
    Qb::Column c = m_model.columns.at(row);
    auto comboIndex = [&](int col) {
        auto* box = qobject_cast<QComboBox*>(m_grid->cellWidget(row, col));
        return box ? box->currentIndex() : 0;
    };
    c.output = m_grid->item(row, gOutput)->checkState() == Qt::Checked;
    c.alias = m_grid->item(row, gAlias)->text().trimmed();
    c.groupBy = m_grid->item(row, gGroup)->checkState() == Qt::Checked;
    c.aggregate = Qb::Aggregate(comboIndex(gAggregate));
    const Qb::SortOrder sort = Qb::SortOrder(comboIndex(gSort));
    // Sorting switched off clears the position; switched on from none, the column goes after the
    // highest existing position (positions 1 and 3 give 4); asc to desc keeps its place.
    if (sort == Qb::SortOrder::None) {
        c.sortPosition = 0;
    } else if (c.sort == Qb::SortOrder::None) {
        // A new sort key goes after those already in the order by list.
        int last = 0;
        for (const Qb::Column& other : m_model.columns)
            if (other.sort != Qb::SortOrder::None)
                last = std::max(last, other.sortPosition);
        c.sortPosition = last + 1;
    }
    c.sort = sort;
    c.op = Qb::Operator(comboIndex(gOperator));
    const QString typed = m_grid->item(row, gValue)->text();
    // Typed values are put into the dialect's literal form; blank input gives no value.
    c.value = typed.trimmed().isEmpty() ? QString() : TSyntaxProvider::criterionValue(typed, m_provider.dialect);
    // An operator other than is null / is not null needs a value, so an empty one becomes an empty
    // string literal.
    if (c.op != Qb::Operator::None && c.op != Qb::Operator::IsNull && c.op != Qb::Operator::IsNotNull
        && c.value.isEmpty())
        c.value = QStringLiteral("''");
    m_model.columns[row] = c;
    // The normalised value is shown back in the cell; m_filling keeps that from calling
    // gridEdited() again.
    if (c.value != typed) {
        m_filling = true;
        m_grid->item(row, gValue)->setText(c.value);
        m_filling = false;
    }
    changed(false);
}

// Rebuilds the tree's three groups from the model: tables with their aliases, joins as
// "left.column = right.column (kind)", and each column as its table and column joined by a dot.
void TacQueryBuilder::rebuildTree()
{
    m_tree->clear();
    auto* tables = new QTreeWidgetItem(m_tree, {text("Tables")});
    for (const Qb::Table& t : m_model.tables)
        new QTreeWidgetItem(tables, {t.alias.isEmpty() ? t.name : t.name + QStringLiteral(" ") + t.alias});
    auto* joins = new QTreeWidgetItem(m_tree, {text("Joins")});
    for (const Qb::Join& j : m_model.joins)
        new QTreeWidgetItem(joins,
                            {QStringLiteral("%1.%2 = %3.%4 (%5)")
                                 .arg(j.leftTable, j.leftColumn, j.rightTable, j.rightColumn, joinName(j.kind))});
    auto* columns = new QTreeWidgetItem(m_tree, {text("Columns")});
    for (const Qb::Column& c : m_model.columns)
        new QTreeWidgetItem(columns, {c.table + QLatin1Char('.') + c.column});
    m_tree->expandAll();
}
