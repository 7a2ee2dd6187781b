/*
 * Declares the grid controls. TCustomGrid keeps every setting in a field and mirrors it onto a
 * QTableWidget through apply(). TDrawGrid publishes those settings as streamed properties, and
 * TStringGrid adds a text per cell and an edit event. Col, Row and ColWidths have no field of
 * their own: they read and write the table directly and are not published.
 */
#pragma once

#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

class QTableWidget;

// A grid of cells with fixed (title) rows and columns on its top and left: the behaviour shared
// by TDrawGrid and TStringGrid. The fixed cells are grey and cannot be chosen or edited; with
// goEditing the other cells are edited in place.
class TCustomGrid : public TWinControl
{
    Q_OBJECT

public:
    // Builds the QTableWidget and a default 5×5 grid.
    Q_INVOKABLE explicit TCustomGrid(TComponent* AOwner = nullptr);

    // Kept between 1 and 100000 by the setter.
    qint32 ColCount() const { return m_colCount; }
    void SetColCount(qint32 n);
    qint32 RowCount() const { return m_rowCount; }
    void SetRowCount(qint32 n);
    // Outside loading kept between 0 and ColCount - 1, so at least one column scrolls.
    qint32 FixedCols() const { return m_fixedCols; }
    void SetFixedCols(qint32 n);
    qint32 FixedRows() const { return m_fixedRows; }
    void SetFixedRows(qint32 n);
    // The background of the fixed cells.
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor c);
    qint32 DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(qint32 w);
    qint32 DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(qint32 h);
    // 0 hides the grid lines; any positive width only switches them on.
    qint32 GridLineWidth() const { return m_gridLineWidth; }
    void SetGridLineWidth(qint32 w);
    Controls::TGridOptions Options() const { return m_options; }
    void SetOptions(Controls::TGridOptions o);
    Controls::TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(Controls::TScrollStyle s);
    Controls::TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(Controls::TBorderStyle s);
    // The table's current column, -1 when none is current.
    qint32 Col() const;
    void SetCol(qint32 c);
    qint32 Row() const;
    void SetRow(qint32 r);
    // Pixel width of one column, read from and written to the table.
    qint32 ColWidths(int col) const;
    void SetColWidths(int col, qint32 w);

    // The handler gets (col, row, allow by reference); leaving allow false, or failing, keeps the
    // current cell where it was.
    TMethod OnSelectCell() const { return m_onSelectCell; }
    void SetOnSelectCell(const TMethod& m) { m_onSelectCell = m; }

    // Builds the table once after all streamed properties are set.
    void Loaded() override;
    QTableWidget* table() const;

protected:
    // Copies every field to the table and creates missing cell items; every setter calls it, and
    // it does nothing while loading.
    void apply();
    // Told after the user edited a cell.
    virtual void cellEdited(int col, int row, const QString& text);
    // True while the grid changes the table itself; the signal handlers ignore what happens then.
    // Protected so TStringGrid::SetCells can raise it too.
    bool m_applying = false;

private:
    // Together with one fixed row and column the defaults leave a 4×4 area of normal cells.
    qint32 m_colCount = 5;
    qint32 m_rowCount = 5;
    qint32 m_fixedCols = 1;
    qint32 m_fixedRows = 1;
    TColor m_fixedColor = Colors::clBtnFace;
    qint32 m_defaultColWidth = 64;
    qint32 m_defaultRowHeight = 24;
    qint32 m_gridLineWidth = 1;
    // goEditing is not in the defaults, so cells cannot be typed into unless the options add it.
    Controls::TGridOptions m_options =
        Controls::TGridOptions(Controls::goFixedVertLine | Controls::goFixedHorzLine | Controls::goVertLine
                               | Controls::goHorzLine | Controls::goRangeSelect);
    // Each scroll bar appears only when needed; ssBoth allows both.
    Controls::TScrollStyle m_scrollBars = Controls::ssBoth;
    Controls::TBorderStyle m_borderStyle = Controls::bsSingle;
    TMethod m_onSelectCell;
};

// A grid whose cells the program paints.
class TDrawGrid : public TCustomGrid
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(qint32 ColCount READ ColCount WRITE SetColCount)
    Q_PROPERTY(qint32 DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
    Q_PROPERTY(qint32 DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TColor FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(qint32 FixedCols READ FixedCols WRITE SetFixedCols)
    Q_PROPERTY(qint32 RowCount READ RowCount WRITE SetRowCount)
    Q_PROPERTY(qint32 FixedRows READ FixedRows WRITE SetFixedRows)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 GridLineWidth READ GridLineWidth WRITE SetGridLineWidth)
    Q_PROPERTY(Controls::TGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(Controls::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)
    Q_PROPERTY(TMethod OnSelectCell READ OnSelectCell WRITE SetOnSelectCell)

public:
    // Adds no behaviour to TCustomGrid; what it adds is the property list above, which is what
    // gets streamed.
    Q_INVOKABLE explicit TDrawGrid(TComponent* AOwner = nullptr);
};

// A grid of texts: a drawn grid that keeps a text per cell. Cells are set by the program
// (Cells(col, row)) or typed in with goEditing; they are not stored in the report.
class TStringGrid : public TDrawGrid
{
    Q_OBJECT
    Q_PROPERTY(TMethod OnSetEditText READ OnSetEditText WRITE SetOnSetEditText)

public:
    // Cell texts live in the table's items, not in a field.
    Q_INVOKABLE explicit TStringGrid(TComponent* AOwner = nullptr);

    // Empty outside the grid.
    QString Cells(int col, int row) const;
    // Only existing cells are set, and setting one does not raise OnSetEditText.
    void SetCells(int col, int row, const QString& text);

    // The handler gets (col, row, text) after the user edited a cell, never while the form is
    // designed.
    TMethod OnSetEditText() const { return m_onSetEditText; }
    void SetOnSetEditText(const TMethod& m) { m_onSetEditText = m; }

protected:
    void cellEdited(int col, int row, const QString& text) override;

private:
    TMethod m_onSetEditText;
};
