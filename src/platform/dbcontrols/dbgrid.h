#pragma once

#include "platform/base/collection.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

#include <QPointer>

class QTableView;
class TDataSet;
class TDataSource;
class TDBGrid;
class DBGridModel;
class TField;

// The heading of a grid column.
class TColumnTitle : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(Controls::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    Q_INVOKABLE explicit TColumnTitle(QObject* parent = nullptr);

    Controls::TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(Controls::TAlignment a);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& c);
    void Assign(const TPersistent* source) override;

Q_SIGNALS:
    void Changed();

private:
    Controls::TAlignment m_alignment = Controls::taLeftJustify;
    QString m_caption;
};

// One column of a data grid: the field it shows, its heading and width.
class TColumn : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(Controls::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(TColumnTitle* Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(qint32 Width READ Width WRITE SetWidth)

public:
    Q_INVOKABLE explicit TColumn(TCollection* collection = nullptr);

    Controls::TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(Controls::TAlignment a);
    TColor Color() const { return m_color; }
    void SetColor(TColor c);
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    TColumnTitle* Title() const { return m_title; }
    void SetTitle(TColumnTitle* t) { m_title->Assign(t); }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    qint32 Width() const { return m_width; }
    void SetWidth(qint32 w);

    QString DisplayName() const override { return m_fieldName.isEmpty() ? ClassName() : m_fieldName; }

private:
    Controls::TAlignment m_alignment = Controls::taLeftJustify;
    TColor m_color = Colors::clWindow;
    QString m_fieldName;
    bool m_readOnly = false;
    TColumnTitle* m_title;
    bool m_visible = true;
    qint32 m_width = 64;
};

// The columns of a data grid.
class TDBGridColumns : public TCollection
{
    Q_OBJECT

public:
    explicit TDBGridColumns(QObject* owner);
    TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
    TColumn* Items(int index) const { return static_cast<TColumn*>(TCollection::Items(index)); }
};

// A grid showing the records of a data source, one row per record and one column per entry of
// Columns (every visible field when Columns is empty). Choosing a row moves the dataset to that
// record; with dgEditing a cell is edited in place and posted when the edit ends.
class TDBGrid : public TWinControl
{
    Q_OBJECT
    Q_MOC_INCLUDE("platform/db/datasource.h")
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TDBGridColumns* Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TColor FixedColor READ FixedColor WRITE SetFixedColor)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(TDBGridOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(TFont* TitleFont READ TitleFont WRITE SetTitleFont)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnCellClick READ OnCellClick WRITE SetOnCellClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TMethod OnEditButtonClick READ OnEditButtonClick WRITE SetOnEditButtonClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)
    Q_PROPERTY(TMethod OnTitleClick READ OnTitleClick WRITE SetOnTitleClick)

public:
    enum TDBGridOption {
        dgEditing = 0x1,
        dgAlwaysShowEditor = 0x2,
        dgTitles = 0x4,
        dgIndicator = 0x8,
        dgColumnResize = 0x10,
        dgColLines = 0x20,
        dgRowLines = 0x40,
        dgTabs = 0x80,
        dgRowSelect = 0x100,
        dgAlwaysShowSelection = 0x200,
        dgConfirmDelete = 0x400,
        dgCancelOnExit = 0x800,
        dgMultiSelect = 0x1000
    };
    Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
    Q_FLAG(TDBGridOptions)

    Q_INVOKABLE explicit TDBGrid(TComponent* AOwner = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDBGridColumns* Columns() const { return m_columns; }
    void SetColumns(TDBGridColumns* columns) { m_columns->Assign(columns); }
    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions o);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor c);
    Controls::TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(Controls::TBorderStyle s);
    TFont* TitleFont() const { return m_titleFont; }
    void SetTitleFont(TFont* f) { m_titleFont->Assign(f); }
    TMethod OnCellClick() const { return m_onCellClick; }
    void SetOnCellClick(const TMethod& m) { m_onCellClick = m; }
    TMethod OnTitleClick() const { return m_onTitleClick; }
    void SetOnTitleClick(const TMethod& m) { m_onTitleClick = m; }
    // The cell's edit button, pressed with Ctrl+Enter in the grid (or in a cell being edited).
    TMethod OnEditButtonClick() const { return m_onEditButtonClick; }
    void SetOnEditButtonClick(const TMethod& m) { m_onEditButtonClick = m; }
    // Runs OnEditButtonClick as pressing the edit button does; errors reach the caller.
    void EditButtonClick();

    // The field of the current column; nullptr when the grid shows no field there.
    TField* SelectedField() const;

    // The field shown in a column of the grid (after hidden columns are left out); nullptr when none.
    TField* fieldOfColumn(int column) const;
    // The headings shown, in column order.
    QStringList columnTitles() const;
    // The record numbers of the rows selected (several with dgMultiSelect), in ascending order.
    QList<int> SelectedRecords() const;
    QTableView* tableView() const;

    void Loaded() override;

private:
    friend class DBGridModel;
    void rebuild();
    // A state change of the dataset: the grid is rebuilt only when its rows or columns changed.
    void stateChanged();
    // The width of a column that has none of its own: its field's display width; a long one
    // capped to what its title and its first rows need and to a share of the screen.
    int fittedWidth(int column, TField* field) const;
    // Makes the dataset's record the current row, in `column` (the current one when -1).
    void showCurrentRow(int column = -1);
    // Puts the text of a cell editor still open into its field, as the record is posted.
    void updateData();

    TDBGridColumns* m_columns;
    DBGridModel* m_model;
    QPointer<TDataSource> m_dataSource;
    // The dataset the columns were built for: a source switched to another open dataset sends
    // only a data change, which must rebuild them.
    QPointer<TDataSet> m_shownDataSet;
    // Whether that dataset was open and how many rows the view was given at the last rebuild.
    bool m_shownActive = false;
    int m_shownRows = 0;
    QList<QMetaObject::Connection> m_connections;
    TDBGridOptions m_options = TDBGridOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines
                                              | dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit);
    bool m_readOnly = false;
    bool m_syncing = false;
    // A cell's editor is writing its text (the view commits it): nothing else may close it.
    bool m_writingCell = false;
    TColor m_fixedColor = Colors::clBtnFace;
    Controls::TBorderStyle m_borderStyle = Controls::bsSingle;
    TFont* m_titleFont;
    TMethod m_onCellClick;
    TMethod m_onTitleClick;
    TMethod m_onEditButtonClick;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGrid::TDBGridOptions)
