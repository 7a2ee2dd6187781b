/*
 * Wraps a QTableWidget as a grid control. Every setter stores its value in a field and calls
 * apply(), which copies all settings to the table and makes sure every cell has an item, so the
 * fields are the only source of truth for layout. While a stream is loading apply() does nothing,
 * and Loaded() runs it once at the end. The m_applying flag is raised around changes the grid
 * makes to the table itself, so the itemChanged and currentCellChanged handlers ignore them. User
 * edits reach the virtual cellEdited, and moves of the current cell go through OnSelectCell, which
 * may undo them.
 */
#include "platform/controls/grids.h"

#include "platform/controls/showexception.h"

#include <QHeaderView>
#include <QTableWidget>

using namespace Controls;

namespace {
// At most this many rows or columns: the grid keeps one widget item per cell.
constexpr qint32 kMaxGridLines = 100000;
}

// The table is built once from the field defaults before the handlers are connected, so building
// it reports no edits or cell moves.
TCustomGrid::TCustomGrid(TComponent* AOwner) : TWinControl(AOwner, new QTableWidget)
{
    SetColor(Colors::clWindow);
    SetParentColor(false);
    SetTabStop(true);
    table()->horizontalHeader()->hide();
    table()->verticalHeader()->hide();
    SetBounds(0, 0, 320, 120);
    apply();
    // Edits made while a stream is loading are not reported; the column comes first, matching the
    // grid's (col, row) order.
    connect(table(), &QTableWidget::itemChanged, this, guarded([this](QTableWidgetItem* item) {
                if (!m_applying && !isLoading())
                    cellEdited(item->column(), item->row(), item->text());
            }));
    // Qt reports -1 for row or column when no cell is current, which is not a selection to ask
    // about.
    connect(table(), &QTableWidget::currentCellChanged, this, [this](int row, int col, int oldRow, int oldCol) {
        if (m_applying || isDesigning() || row < 0 || col < 0)
            return;
        // A handler that answers "no", or fails, keeps the current cell where it was.
        bool canSelect = false;
        runGuarded([&] {
            bool allow = true;
            // The handler gets column, row and a by-reference flag that starts true.
            fire(m_onSelectCell, qint32(col), qint32(row), byRef(allow));
            canSelect = allow;
        });
        if (!canSelect) {
            // Moving back makes the table emit currentCellChanged again; m_applying keeps that
            // second signal from asking OnSelectCell a second time.
            m_applying = true;
            table()->setCurrentCell(oldRow, oldCol);
            m_applying = false;
        }
    });
}

QTableWidget* TCustomGrid::table() const
{
    // The constructor hands TWinControl a QTableWidget, so the widget is always one.
    return static_cast<QTableWidget*>(m_widget.data());
}

void TCustomGrid::apply()
{
    // During loading properties arrive one at a time; building the table once in Loaded avoids
    // rebuilding it for each of them.
    if (isLoading())
        return;
    m_applying = true;
    QTableWidget* t = table();
    // Shrinking the table drops the cells beyond the new size; the loop below only creates the
    // ones still missing.
    t->setColumnCount(m_colCount);
    t->setRowCount(m_rowCount);
    t->horizontalHeader()->setDefaultSectionSize(m_defaultColWidth);
    t->verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    // A minimum of 1 lets rows and columns be made as small as one pixel.
    t->verticalHeader()->setMinimumSectionSize(1);
    t->horizontalHeader()->setMinimumSectionSize(1);
    // The table shows grid lines in both directions or none, so either goVertLine or goHorzLine
    // alone turns on both.
    t->setShowGrid(m_gridLineWidth > 0 && (m_options & (goVertLine | goHorzLine)));
    t->setEditTriggers(m_options.testFlag(goEditing) ? QAbstractItemView::AllEditTriggers
                                                     : QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(m_options.testFlag(goRowSelect) ? QAbstractItemView::SelectRows
                                                            : QAbstractItemView::SelectItems);
    t->setSelectionMode(m_options.testFlag(goRangeSelect) ? QAbstractItemView::ContiguousSelection
                                                          : QAbstractItemView::SingleSelection);
    const bool h = m_scrollBars == ssHorizontal || m_scrollBars == ssBoth;
    const bool v = m_scrollBars == ssVertical || m_scrollBars == ssBoth;
    t->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    t->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    t->setFrameShape(m_borderStyle == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    const QColor fixed = m_fixedColor.toQColor();
    // Walks every cell, so the cost grows with rows times columns, which is why each side is
    // capped. With the default 5×5 grid and one fixed row and column, 9 cells are fixed (5 in row
    // 0, 4 more in column 0) and 16 are editable.
    for (int r = 0; r < m_rowCount; ++r) {
        for (int c = 0; c < m_colCount; ++c) {
            QTableWidgetItem* item = t->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                t->setItem(r, c, item);
            }
            const bool isFixed = r < m_fixedRows || c < m_fixedCols;
            // Fixed cells lack the selectable and editable flags; for the others editing still
            // needs goEditing in the edit triggers.
            item->setFlags(isFixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            // The empty brush removes a fixed colour left by an earlier apply when a cell is no
            // longer fixed.
            item->setBackground(isFixed ? QBrush(fixed) : QBrush());
        }
    }
    m_applying = false;
}

void TCustomGrid::Loaded()
{
    TWinControl::Loaded();
    apply();
}

void TCustomGrid::SetColCount(qint32 n)
{
    // Counts below 1 become 1. Outside loading the fixed columns shrink to leave one scrollable
    // column: ColCount 3 with FixedCols 5 gives FixedCols 2. While loading nothing is trimmed, so
    // the order in which the two counts are read does not matter.
    m_colCount = std::clamp(n, 1, kMaxGridLines);
    if (!isLoading())
        m_fixedCols = std::min(m_fixedCols, m_colCount - 1);
    apply();
}

void TCustomGrid::SetRowCount(qint32 n)
{
    m_rowCount = std::clamp(n, 1, kMaxGridLines);
    if (!isLoading())
        m_fixedRows = std::min(m_fixedRows, m_rowCount - 1);
    apply();
}

void TCustomGrid::SetFixedCols(qint32 n)
{
    // At least one column stays scrollable, as in the classic grid.
    m_fixedCols = isLoading() ? std::max(0, n) : std::clamp(n, 0, m_colCount - 1);
    apply();
}

void TCustomGrid::SetFixedRows(qint32 n)
{
    // Same rule as for columns: with RowCount 5 at most 4 rows are fixed.
    m_fixedRows = isLoading() ? std::max(0, n) : std::clamp(n, 0, m_rowCount - 1);
    apply();
}

void TCustomGrid::SetFixedColor(TColor c)
{
    m_fixedColor = c;
    apply();
}

void TCustomGrid::SetDefaultColWidth(qint32 w)
{
    m_defaultColWidth = std::max(0, w);
    apply();
}

void TCustomGrid::SetDefaultRowHeight(qint32 h)
{
    m_defaultRowHeight = std::max(0, h);
    apply();
}

void TCustomGrid::SetGridLineWidth(qint32 w)
{
    // A width of 0 turns the grid lines off in apply().
    m_gridLineWidth = std::max(0, w);
    apply();
}

void TCustomGrid::SetOptions(TGridOptions o)
{
    m_options = o;
    apply();
}

void TCustomGrid::SetScrollBars(TScrollStyle s)
{
    m_scrollBars = s;
    apply();
}

void TCustomGrid::SetBorderStyle(TBorderStyle s)
{
    m_borderStyle = s;
    apply();
}

qint32 TCustomGrid::Col() const
{
    // -1 when no cell is current.
    return table()->currentColumn();
}

void TCustomGrid::SetCol(qint32 c)
{
    // Keeps the current row but pushes it below the fixed rows: with no current row (-1) and
    // FixedRows 1 the cell goes to row 1. The move emits currentCellChanged, so OnSelectCell can
    // refuse it.
    table()->setCurrentCell(std::max(Row(), m_fixedRows), c);
}

qint32 TCustomGrid::Row() const
{
    return table()->currentRow();
}

void TCustomGrid::SetRow(qint32 r)
{
    // Mirrors SetCol: the column is kept but moved past the fixed columns.
    table()->setCurrentCell(r, std::max(Col(), m_fixedCols));
}

qint32 TCustomGrid::ColWidths(int col) const
{
    return table()->columnWidth(col);
}

void TCustomGrid::SetColWidths(int col, qint32 w)
{
    table()->setColumnWidth(col, w);
}

// The base grid reports nothing; TDrawGrid inherits this, so only TStringGrid raises an event for
// edits.
void TCustomGrid::cellEdited(int, int, const QString&) {}

TDrawGrid::TDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

TStringGrid::TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) {}

QString TStringGrid::Cells(int col, int row) const
{
    // The table indexes row first; outside the grid there is no item and the result is empty.
    QTableWidgetItem* item = table()->item(row, col);
    return item ? item->text() : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& text)
{
    // Cells are created only by apply(), so a position outside the grid is ignored.
    QTableWidgetItem* item = table()->item(row, col);
    if (!item)
        return;
    // Keeps itemChanged from reporting the program's own text as a user edit.
    m_applying = true;
    item->setText(text);
    m_applying = false;
}

void TStringGrid::cellEdited(int col, int row, const QString& text)
{
    // No event while the form is designed.
    if (!isDesigning())
        fire(m_onSetEditText, qint32(col), qint32(row), text);
}
