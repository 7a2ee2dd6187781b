#include "platform/dbcontrols/dbgrid.h"

#include "platform/controls/showexception.h"
#include "platform/db/blobfield.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fields.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QMetaProperty>
#include <QAction>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMouseEvent>
#include <QHeaderView>
#include <QScreen>
#include <QScopedValueRollback>
#include <QTableView>

#include <algorithm>

using namespace Controls;

namespace {
// A field's display width is counted in characters of about this many pixels.
constexpr int kCharWidth = 7;
constexpr int kMinColumnWidth = 40;
// A column declared this wide or less keeps its declared width (room to type into); a wider one
// is cut to what its data needs, but never below this.
constexpr int kShortColumnWidth = 200;
// The rows measured for a column's width: enough to see its data, few enough for a large result.
constexpr int kWidthSampleRows = 200;
// Room beside a cell's text (its margins and the grid line).
constexpr int kCellPadding = 16;
// A column takes at most this part of the screen's width (a third), so the next ones stay in sight.
constexpr int kScreenShare = 3;
constexpr int kFallbackMaxWidth = 400;
}

// ---- Columns -----------------------------------------------------------------------------

TColumnTitle::TColumnTitle(QObject* parent) : TPersistent(parent) {}

void TColumnTitle::SetAlignment(TAlignment a)
{
    m_alignment = a;
    Q_EMIT Changed();
}

void TColumnTitle::SetCaption(const QString& c)
{
    m_caption = c;
    Q_EMIT Changed();
}

void TColumnTitle::Assign(const TPersistent* source)
{
    if (auto* t = qobject_cast<const TColumnTitle*>(source)) {
        m_alignment = t->m_alignment;
        SetCaption(t->m_caption);
        return;
    }
    TPersistent::Assign(source);
}

TColumn::TColumn(TCollection* collection) : TCollectionItem(nullptr)
{
    m_title = new TColumnTitle(this);
    // Joins the collection once complete: the grid reads the new column at once.
    SetCollection(collection);
    connect(m_title, &TColumnTitle::Changed, this, [this] { Changed(); });
}

void TColumn::SetAlignment(TAlignment a)
{
    m_alignment = a;
    Changed();
}

void TColumn::SetColor(TColor c)
{
    m_color = c;
    Changed();
}

void TColumn::SetFieldName(const QString& name)
{
    m_fieldName = name;
    Changed();
}

void TColumn::SetReadOnly(bool on)
{
    m_readOnly = on;
    Changed();
}

void TColumn::SetVisible(bool on)
{
    m_visible = on;
    Changed();
}

void TColumn::SetWidth(qint32 w)
{
    m_width = std::max(0, w);
    Changed();
}

TDBGridColumns::TDBGridColumns(QObject* owner) : TCollection(&TColumn::staticMetaObject, owner) {}

// ---- The model ---------------------------------------------------------------------------

// The records of the grid's dataset as a Qt table; cells are read without moving the dataset.
namespace {
bool isBinaryBlob(const TField* field)
{
    const auto* blob = qobject_cast<const TBlobField*>(field);
    return blob && !blob->holdsText();
}
}

class DBGridModel : public QAbstractTableModel
{
public:
    explicit DBGridModel(TDBGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    struct ColumnInfo {
        TColumn* column = nullptr; // nullptr for a field shown without a Columns entry
        QString fieldName;
    };
    QList<ColumnInfo> columns;

    void reset()
    {
        beginResetModel();
        columns.clear();
        if (m_grid->m_columns->Count() > 0) {
            for (int i = 0; i < m_grid->m_columns->Count(); ++i) {
                TColumn* c = m_grid->m_columns->Items(i);
                if (c->Visible())
                    columns.append({c, c->FieldName()});
            }
        } else if (TDataSet* ds = dataSet(); ds && ds->Active()) {
            for (int i = 0; i < ds->Fields()->Count(); ++i) {
                TField* f = ds->Fields()->Fields(i);
                if (f->Visible())
                    columns.append({nullptr, f->FieldName()});
            }
        }
        endResetModel();
    }

    TDataSet* dataSet() const
    {
        TDataSource* source = m_grid->m_dataSource;
        return source && source->Enabled() ? source->DataSet() : nullptr;
    }

    TField* field(int column) const
    {
        TDataSet* ds = dataSet();
        if (!ds || !ds->Active() || column < 0 || column >= columns.size())
            return nullptr;
        return ds->FindField(columns.at(column).fieldName);
    }

    int rowCount(const QModelIndex& parent) const override
    {
        TDataSet* ds = dataSet();
        if (parent.isValid() || !ds || !ds->Active())
            return 0;
        // A record being inserted stands in a row of its own until it is posted.
        return ds->RecordCount() + (ds->State() == Db::dsInsert ? 1 : 0);
    }

    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(columns.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        TField* f = field(index.column());
        if (!f)
            return {};
        TColumn* c = columns.at(index.column()).column;
        switch (role) {
        case Qt::DisplayRole:
            // Bytes (a picture, a report stream) mean nothing as text: the cell names the kind.
            if (isBinaryBlob(f))
                return dataSet()->textAt(index.row(), f, false).isEmpty() ? QStringLiteral("(blob)")
                                                                          : QStringLiteral("(BLOB)");
            return dataSet()->textAt(index.row(), f, true);
        case Qt::EditRole:
            return dataSet()->textAt(index.row(), f, false);
        case Qt::TextAlignmentRole: {
            const auto a = c ? c->Alignment() : TAlignment(int(f->Alignment()));
            return int(toQtAlignment(a));
        }
        case Qt::BackgroundRole:
            if (c && c->Color().value != Colors::clWindow)
                return c->Color().toQColor();
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Vertical) {
            // The indicator column marks the current record.
            TDataSet* ds = dataSet();
            if (role == Qt::DisplayRole && ds && ds->RecNo() == section + 1)
                return ds->State() == Db::dsEdit || ds->State() == Db::dsInsert ? QStringLiteral("I")
                                                                                : QStringLiteral("\u25B6");
            return {};
        }
        if (section < 0 || section >= columns.size())
            return {};
        const ColumnInfo& info = columns.at(section);
        // A title stands at its column's left unless the column's title says otherwise, so the
        // caption of a wide column is where the eye starts reading it.
        if (role == Qt::TextAlignmentRole)
            return int(toQtAlignment(info.column ? info.column->Title()->Alignment() : taLeftJustify));
        if (role != Qt::DisplayRole)
            return {};
        if (info.column && !info.column->Title()->Caption().isEmpty())
            return info.column->Title()->Caption();
        if (TField* f = field(section))
            return f->DisplayLabel();
        return info.fieldName;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        TField* f = field(index.column());
        TColumn* c = index.column() < columns.size() ? columns.at(index.column()).column : nullptr;
        // Typing into a cell of bytes would replace them with the text typed.
        if (f && !isBinaryBlob(f) && m_grid->m_options.testFlag(TDBGrid::dgEditing) && !m_grid->m_readOnly
            && !f->ReadOnly() && !(c && c->ReadOnly()) && dataSet()->CanModify())
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        TField* f = field(index.column());
        if (role != Qt::EditRole || !f)
            return false;
        bool done = false;
        // The cell's editor is the one writing: the post must not close it under the view.
        const QScopedValueRollback<bool> writing(m_grid->m_writingCell, true);
        runGuarded([&] {
            TDataSet* ds = dataSet();
            if (ds->RecNo() != index.row() + 1)
                ds->SetRecNo(index.row() + 1);
            // A record being inserted is written once it is whole: when the row is left or the
            // navigator posts it. Posting it cell by cell would check a record half typed.
            const bool inserting = ds->State() == Db::dsInsert;
            ds->Edit();
            f->SetAsString(value.toString());
            if (!inserting)
                ds->Post();
            done = true;
        });
        return done;
    }

    void refreshAll()
    {
        const int rows = rowCount({});
        if (rows > 0)
            Q_EMIT dataChanged(index(0, 0), index(rows - 1, std::max(0, columnCount({}) - 1)));
        Q_EMIT headerDataChanged(Qt::Vertical, 0, std::max(0, rows - 1));
    }

    void refreshRow(int row)
    {
        if (row >= 0 && row < rowCount({}))
            Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount({}) - 1)));
        Q_EMIT headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount({}) - 1));
    }

private:
    TDBGrid* m_grid;
};

// ---- TDBGrid -----------------------------------------------------------------------------

namespace {
// The mouse reaches the table's viewport, never the widget the control filters. A double click on
// a row moves to that record and runs OnDblClick when the grid has one, in place of opening the
// cell's editor (F2 or typing still edits).
class GridDoubleClickFilter : public QObject
{
public:
    GridDoubleClickFilter(QTableView* view, std::function<bool()> handler)
        : QObject(view), m_view(view), m_handler(std::move(handler))
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick || watched != m_view->viewport())
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        if (index.isValid())
            m_view->setCurrentIndex(index);
        return m_handler();
    }

private:
    QTableView* m_view;
    std::function<bool()> m_handler;
};
}

TDBGrid::TDBGrid(TComponent* AOwner) : TWinControl(AOwner, new QTableView)
{
    m_columns = new TDBGridColumns(this);
    m_titleFont = new TFont(this);
    m_model = new DBGridModel(this);
    tableView()->setModel(m_model);
    tableView()->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView()->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView()->verticalHeader()->setDefaultSectionSize(18);
    tableView()->verticalHeader()->setFixedWidth(12);
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetColor(Colors::clWindow);
    SetParentColor(false);
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
    SetOptions(m_options);
    connect(m_columns, &TCollection::Changed, this, [this] { rebuild(); });
    connect(m_titleFont, &TFont::Changed, this,
            [this] { tableView()->horizontalHeader()->setFont(m_titleFont->toQFont()); });
    connect(tableView()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !current.isValid() || isDesigning())
                    return;
                TDataSet* ds = m_model->dataSet();
                if (ds && ds->Active() && ds->RecNo() != current.row() + 1)
                    runGuarded([ds, &current] { ds->SetRecNo(current.row() + 1); });
            });
    connect(tableView(), &QTableView::clicked, this, guarded([this] {
                if (!isDesigning())
                    fire(m_onCellClick);
            }));
    connect(tableView()->horizontalHeader(), &QHeaderView::sectionClicked, this, guarded([this] {
                if (!isDesigning())
                    fire(m_onTitleClick);
            }));
    new GridDoubleClickFilter(tableView(), [this] {
        if (isDesigning() || !OnDblClick().isAssigned())
            return false;
        runGuarded([this] { DblClick(); });
        return true;
    });
    // Ctrl+Enter presses the current cell's edit button, also from the cell's editor.
    auto* editButton = new QAction(tableView());
    editButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    editButton->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    tableView()->addAction(editButton);
    connect(editButton, &QAction::triggered, this, guarded([this] {
                if (!isDesigning())
                    EditButtonClick();
            }));
    rebuild();
}

TDBGrid::~TDBGrid()
{
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
}

QTableView* TDBGrid::tableView() const
{
    return static_cast<QTableView*>(m_widget.data());
}

TDataSource* TDBGrid::DataSource() const
{
    return m_dataSource;
}

void TDBGrid::SetDataSource(TDataSource* source)
{
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSource = source;
    if (source) {
        m_connections.append(connect(source, &TDataSource::StateChange, this, [this] { stateChanged(); }));
        m_connections.append(connect(source, &TDataSource::DataChange, this, [this](TField* field) {
            TDataSet* ds = m_model->dataSet();
            if (ds != m_shownDataSet) {
                rebuild();
                return;
            }
            if (field && ds) {
                m_model->refreshRow(ds->RecNo() - 1);
                return;
            }
            // A scroll keeps the rows; anything else (open, post, refresh) may change them.
            if (ds && m_model->rowCount({}) == ds->RecordCount()) {
                m_model->refreshRow(ds->RecNo() - 1);
                showCurrentRow();
            } else {
                rebuild();
            }
        }));
        m_connections.append(connect(source, &QObject::destroyed, this, [this] { rebuild(); }));
        m_connections.append(connect(source, &TDataSource::UpdateData, this, [this] { updateData(); }));
    }
    rebuild();
}

void TDBGrid::updateData()
{
    // A cell being typed into whose record is posted by other means (the navigator's Post, a
    // command) gives its text to the field first, as leaving the cell would; the record is not
    // posted from here, the post under way does that.
    TDataSet* ds = m_model->dataSet();
    const QModelIndex current = tableView()->currentIndex();
    if (m_writingCell || !ds || !current.isValid() || ds->RecNo() != current.row() + 1)
        return;
    QWidget* editor = nullptr;
    for (QWidget* child : tableView()->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && child->metaObject()->userProperty().isValid())
            editor = child;
    }
    TField* field = m_model->field(current.column());
    if (!editor || !field)
        return;
    const QString text = editor->metaObject()->userProperty().read(editor).toString();
    if (text != field->AsString())
        field->SetAsString(text);
    // The editor is closed without writing its text again.
    QMetaObject::invokeMethod(tableView(), "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void TDBGrid::stateChanged()
{
    // Editing and posting a record keep the rows and the columns: the cells are only drawn
    // again, so the view keeps the editor it is closing and moves on to the next cell (Tab).
    TDataSet* ds = m_model->dataSet();
    if (ds && ds == m_shownDataSet && ds->Active() && m_shownActive && m_model->rowCount({}) == m_shownRows) {
        m_model->refreshAll();
        return;
    }
    rebuild();
}

void TDBGrid::rebuild()
{
    if (isLoading())
        return;
    m_syncing = true;
    // The current column survives the reset, so typing goes on in the column the user was in.
    const int column = tableView()->currentIndex().column();
    m_shownDataSet = m_model->dataSet();
    m_model->reset();
    m_shownActive = m_shownDataSet && m_shownDataSet->Active();
    m_shownRows = m_model->rowCount({});
    for (int i = 0; i < m_model->columns.size(); ++i) {
        TColumn* c = m_model->columns.at(i).column;
        TField* f = m_model->field(i);
        int width = c ? c->Width() : (f ? fittedWidth(i, f) : 64);
        tableView()->setColumnWidth(i, width);
    }
    m_syncing = false;
    showCurrentRow(column);
}

int TDBGrid::fittedWidth(int column, TField* field) const
{
    const int declared = std::max(kMinColumnWidth, field->DisplayWidth() * kCharWidth);
    if (declared <= kShortColumnWidth)
        return declared;
    const QFontMetrics metrics(tableView()->font());
    int needed = metrics.horizontalAdvance(m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    const int rows = std::min(m_model->rowCount({}), kWidthSampleRows);
    for (int r = 0; r < rows; ++r) {
        const QString text = m_model->data(m_model->index(r, column), Qt::DisplayRole).toString();
        for (QStringView line : QStringView(text).split(QLatin1Char('\n')))
            needed = std::max(needed, metrics.horizontalAdvance(line.toString()));
    }
    needed = std::max(needed + kCellPadding, kShortColumnWidth);
    const QScreen* screen = tableView()->screen();
    const int screenShare = screen ? screen->availableGeometry().width() / kScreenShare : kFallbackMaxWidth;
    return std::clamp(std::min(declared, needed), kMinColumnWidth, std::max(kShortColumnWidth, screenShare));
}

void TDBGrid::showCurrentRow(int column)
{
    TDataSet* ds = m_model->dataSet();
    if (!ds || !ds->Active() || ds->RecNo() < 1)
        return;
    m_syncing = true;
    if (column < 0)
        column = tableView()->currentIndex().column();
    column = std::clamp(column, 0, std::max(0, m_model->columnCount({}) - 1));
    tableView()->setCurrentIndex(m_model->index(ds->RecNo() - 1, column));
    m_syncing = false;
}

TField* TDBGrid::fieldOfColumn(int column) const
{
    return m_model->field(column);
}

TField* TDBGrid::SelectedField() const
{
    return m_model->field(tableView()->currentIndex().column());
}

void TDBGrid::EditButtonClick()
{
    fire(m_onEditButtonClick);
}

QStringList TDBGrid::columnTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_model->columnCount({}); ++i)
        titles.append(m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
    return titles;
}

QList<int> TDBGrid::SelectedRecords() const
{
    QList<int> records;
    for (const QModelIndex& index : tableView()->selectionModel()->selectedIndexes())
        records.append(index.row() + 1);
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

void TDBGrid::SetOptions(TDBGridOptions o)
{
    m_options = o;
    QTableView* t = tableView();
    t->horizontalHeader()->setVisible(o.testFlag(dgTitles));
    t->verticalHeader()->setVisible(o.testFlag(dgIndicator));
    t->horizontalHeader()->setSectionResizeMode(o.testFlag(dgColumnResize) ? QHeaderView::Interactive
                                                                           : QHeaderView::Fixed);
    t->setShowGrid(o.testFlag(dgColLines) || o.testFlag(dgRowLines));
    t->setSelectionBehavior(o.testFlag(dgRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    t->setSelectionMode(o.testFlag(dgMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                  : QAbstractItemView::SingleSelection);
    t->setEditTriggers(o.testFlag(dgEditing) ? (o.testFlag(dgAlwaysShowEditor) ? QAbstractItemView::AllEditTriggers
                                                                               : QAbstractItemView::DoubleClicked
                                                                                     | QAbstractItemView::EditKeyPressed
                                                                                     | QAbstractItemView::AnyKeyPressed)
                                             : QAbstractItemView::NoEditTriggers);
    t->setTabKeyNavigation(o.testFlag(dgTabs));
}

void TDBGrid::SetFixedColor(TColor c)
{
    m_fixedColor = c;
    const QString color = c.toQColor().name();
    tableView()->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(color));
    tableView()->verticalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(color));
}

void TDBGrid::SetBorderStyle(TBorderStyle s)
{
    m_borderStyle = s;
    tableView()->setFrameShape(s == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TDBGrid::Loaded()
{
    TWinControl::Loaded();
    rebuild();
}
