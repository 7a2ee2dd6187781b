/*
 * Drives an object-inspector grid made of three parts. A two-column string grid shows property
 * names and values. A hidden sorted list box holds in item i the full property path of grid row i
 * + 1. Floating editors are laid over the value cell of the current row. PreenchePropriedades
 * fills the path list and the grid for a component, and EditaLinha picks a row's editor from the
 * property's kind, its holder's class and its name. When an editor loses focus, its exit handler
 * passes the text to commit, which writes it through designerHub()->edit and, for a changed Name,
 * renames the component in the host's lists. Events and the dialog button are bound by method name
 * through TMethod, so those names must match the methods here.
 */
#include "designer/propertygrid.h"

#include "data/formdados.h"
#include "designer/boximage.h"
#include "designer/boxstrings.h"
#include "designer/formforma.h"
#include "designer/designerhub.h"
#include "designer/reportsession.h"
#include "designer/designcommands.h"
#include "designer/waitcursor.h"
#include "platform/base/font.h"
#include "platform/base/propertykind.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/form.h"
#include "platform/controls/grids.h"
#include "platform/controls/listbox.h"
#include "platform/controls/panel.h"
#include "platform/controls/statusbar.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/zconnection.h"
#include "platform/inspector/propertypaths.h"
#include "platform/inspector/propertytext.h"
#include "platform/surface/rtdesigner.h"
#include "platform/translations/languagemanager.h"

#include <QGuiApplication>
#include <QMetaEnum>

namespace {
// Widths of the name and value columns and the grid's default row height; placeOverValue and
// EditaLinha position the editors from the same numbers.
constexpr int kNameColumnWidth = 107;
constexpr int kValueColumnWidth = 142;
constexpr int kRowHeight = 19;
// A set's check list gives each member this many pixels, plus a small border.
constexpr int kCheckItemHeight = 13;

// The dialog handler of a class property's row, by the class name of its type.
QString handlerForClass(const QString& className)
{
    // Returns the name of one of this class's dialog handlers, such as EditaFonte for TFont. Any
    // other class gets an empty string, which leaves its row without a button.
    if (className == QLatin1String("TFont"))
        return QStringLiteral("EditaFonte");
    if (className == QLatin1String("TcfFilterCollection"))
        return QStringLiteral("BBotaoParametrosClick");
    if (className == QLatin1String("TStrings") || className == QLatin1String("TIB_StringList"))
        return QStringLiteral("BBotaoDialogoStringsClick");
    if (className == QLatin1String("TPicture") || className == QLatin1String("TBitmap"))
        return QStringLiteral("EditaFigura");
    return {};
}

// Compares case-insensitively, so TZTable and tztable match; the special rows in EditaLinha are
// checked with it.
bool sameText(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Only data sets have field names; a component of another class, or none, leaves strings as it is.
void addFieldNames(TComponent* dataSet, TStrings* strings)
{
    if (auto* d = qobject_cast<TDataSet*>(dataSet))
        d->GetFieldNames(strings);
}
}

// Builds the grid and every editor owned by the form and shown inside parent, and makes this
// object a child of the form, so all of them live as long as the form.
TPropertyGrid::TPropertyGrid(TForm* form, PropertyGridHost* host, TWinControl* parent)
    : QObject(form), m_form(form), m_host(host)
{
    GPropriedades = new TStringGrid(form);
    GPropriedades->SetName(QStringLiteral("GPropriedades"));
    GPropriedades->SetParent(parent);
    GPropriedades->SetAlign(TControl::alClient);
    GPropriedades->SetColor(Colors::clBtnFace);
    // One fixed header row and one fixed name column; each fill sets the row count again.
    GPropriedades->SetColCount(2);
    GPropriedades->SetRowCount(2);
    GPropriedades->SetFixedRows(1);
    GPropriedades->SetFixedCols(1);
    GPropriedades->SetColWidths(0, kNameColumnWidth);
    GPropriedades->SetColWidths(1, kValueColumnWidth);
    GPropriedades->SetDefaultRowHeight(kRowHeight);
    GPropriedades->SetScrollBars(Controls::ssVertical);
    GPropriedades->SetOnClick(TMethod{this, QStringLiteral("GPropriedadesClick")});

    ListaPropriedades = new TListBox(form);
    ListaPropriedades->SetName(QStringLiteral("ListaPropriedades"));
    ListaPropriedades->SetParent(parent);
    // Being sorted, the list keeps its paths in sorted order whatever order they arrive in, and
    // the grid's rows follow the list.
    ListaPropriedades->SetSorted(true);
    ListaPropriedades->SetVisible(false);

    // Names, parents and hides a floating editor; each one only appears when EditaLinha places it
    // over the current value cell.
    auto place = [&](auto* control, const char* name) {
        control->SetName(QString::fromLatin1(name));
        control->SetParent(parent);
        control->SetVisible(false);
        return control;
    };
    EPropriedadeString = place(new TEdit(form), "EPropriedadeString");
    EPropriedadeString->SetOnExit(TMethod{this, QStringLiteral("EPropriedadeStringExit")});
    EPropriedadeString->SetOnEnter(TMethod{this, QStringLiteral("EPropriedadeStringEnter")});
    // The combo and the integer edit share the string edit's exit handler, which tells them apart
    // by Sender.
    CPropriedadeCombo = place(new TComboBox(form), "CPropriedadeCombo");
    CPropriedadeCombo->SetOnExit(TMethod{this, QStringLiteral("EPropriedadeStringExit")});
    EPropriedadeInteger = place(new TEdit(form), "EPropriedadeInteger");
    EPropriedadeInteger->SetOnExit(TMethod{this, QStringLiteral("EPropriedadeStringExit")});
    EPropriedadeInteger->SetOnDblClick(TMethod{this, QStringLiteral("EPropriedadeIntegerDblClick")});
    EPropriedadeLista = place(new TCheckListBox(form), "EPropriedadeLista");
    EPropriedadeLista->SetOnExit(TMethod{this, QStringLiteral("EPropriedadeListaExit")});
    PPropriedade = place(new TPanel(form), "PPropriedade");
    PPropriedade->SetCaption(QString());
    // The button fills the panel, so placing the panel places the button; setDialogHandler sets
    // its click handler for each row.
    BBotaoDialogo = new TSpeedButton(form);
    BBotaoDialogo->SetName(QStringLiteral("BBotaoDialogo"));
    BBotaoDialogo->SetParent(PPropriedade);
    BBotaoDialogo->SetAlign(TControl::alClient);
    BBotaoDialogo->SetCaption(QStringLiteral("..."));

    DFont = new TFontDialog(form);
    DFont->SetName(QStringLiteral("DFont"));
    DColor = new TColorDialog(form);
    DColor->SetName(QStringLiteral("DColor"));
    cds = new TOpenDialog(form);
    cds->SetName(QStringLiteral("cds"));
    // Runs for a TClientDataSet's FileName row and whenever a TClientDataSet value list is asked
    // for.
    cds->SetFilter(QStringLiteral("CDS Files|*.cds"));
}

TPropertyGrid::~TPropertyGrid() = default;

TComponent* TPropertyGrid::chosen() const
{
    return m_host->ComponenteSelecionado();
}

// The name column holds display names, not paths.
QString TPropertyGrid::currentName() const
{
    return GPropriedades->Cells(0, GPropriedades->Row());
}

void TPropertyGrid::setStatus(const QString& text)
{
    m_host->showStatus(text);
}

// Row 0 is the header, so row r maps to path item r - 1; rows outside 1 to the path count give an
// empty path.
QString TPropertyGrid::pathOfRow(int row) const
{
    const TStrings* paths = ListaPropriedades->Items();
    return row >= 1 && row <= paths->Count() ? paths->Strings(row - 1) : QString();
}

// A case-insensitive linear search that returns the grid row of the first matching path, or -1
// when none matches.
int TPropertyGrid::rowOfPath(const QString& path) const
{
    const TStrings* paths = ListaPropriedades->Items();
    for (int i = 0; i < paths->Count(); ++i)
        if (paths->Strings(i).compare(path, Qt::CaseInsensitive) == 0)
            return i + 1;
    return -1;
}

// The button's click handler name also records which dialog the current row offers; empty means no
// button.
QString TPropertyGrid::dialogHandler() const
{
    return BBotaoDialogo->OnClick().Name;
}

void TPropertyGrid::setDialogHandler(const QString& handler)
{
    // An empty handler clears the binding, so the button then does nothing when clicked.
    BBotaoDialogo->SetOnClick(handler.isEmpty() ? TMethod{} : TMethod{this, handler});
}

// ---- Filling -------------------------------------------------------------------------------

void TPropertyGrid::PreenchePropriedades(TComponent* component)
{
    // Remembers the selected row's display name rather than its index, because another component's
    // rows can lie in other places.
    const int current = GPropriedades->Row();
    const QString remembered = current > 0 ? GPropriedades->Cells(0, current) : QString();

    QStringList paths;
    ColetaPropriedades(component, 1, QString(), paths);
    TStrings* list = ListaPropriedades->Items();
    list->BeginUpdate();
    list->Clear();
    for (const QString& path : paths)
        list->Add(path);
    list->EndUpdate();

    // One header row plus one row per path; row i + 1 shows the display name of path i.
    GPropriedades->SetRowCount(1 + list->Count());
    for (int i = 0; i < list->Count(); ++i)
        GPropriedades->SetCells(0, i + 1, propertyDisplayName(list->Strings(i)));
    GPropriedades->SetCells(0, 0, languageText("FormPropriedades", "TituloPropriedade", "Propriedade"));
    GPropriedades->SetCells(1, 0, languageText("FormPropriedades", "TituloValor", "Valor"));
    PreencheValores(component);

    if (remembered.isEmpty())
        return;
    // Selects the first row showing the remembered name; when none does, the grid keeps the row it
    // has.
    for (int row = 0; row < GPropriedades->RowCount(); ++row)
        if (GPropriedades->Cells(0, row) == remembered) {
            GPropriedades->SetRow(row);
            break;
        }
}

// Fills the value column from the path list, so it must run after the list is filled. A property
// that cannot be found, or is a method, gets an empty cell.
void TPropertyGrid::PreencheValores(TComponent* component)
{
    const TStrings* list = ListaPropriedades->Items();
    for (int i = 0; i < list->Count(); ++i) {
        const QString fullPath = list->Strings(i);
        // path is a working copy: it goes to ObjetoDaPropriedade and is then looked up on the
        // holder that call returns, while fullPath keeps the original for the check below.
        QString path = fullPath;
        QObject* holder = ObjetoDaPropriedade(component, path);
        // A nested object that is gone since the refill shows no value, rather than the value of
        // a property of the component that happens to share the last name.
        const bool holderGone = holder == component && fullPath.contains(QLatin1Char('.'));
        const QMetaProperty property = holderGone ? QMetaProperty() : findPublishedProperty(holder, path);
        const bool shown = property.isValid() && propertyKind(property) != PropertyKind::Method;
        GPropriedades->SetCells(1, i + 1, shown ? LePropriedade(holder, property) : QString());
    }
}

// ---- Activating a row ----------------------------------------------------------------------

void TPropertyGrid::EscondeEditores()
{
    // Hides and disables every floating editor and clears the button's handler. An editor hidden
    // this way loses the focus, and its exit handler, seeing it invisible, writes nothing.
    for (TControl* editor : std::initializer_list<TControl*>{EPropriedadeString, CPropriedadeCombo, EPropriedadeInteger,
                                                             EPropriedadeLista, PPropriedade}) {
        editor->SetVisible(false);
        editor->SetEnabled(false);
    }
    setDialogHandler(QString());
}

// Places an editor over the current row's value cell from the column widths and the row index,
// counting one pixel of grid line per row. With the default sizes, row 3 lands 60 pixels below the
// grid's top and 108 right of its left. heightDelta is added to the row height.
void TPropertyGrid::placeOverValue(TWinControl* editor, int heightDelta)
{
    const int row = GPropriedades->Row();
    const int left = GPropriedades->Left() + GPropriedades->ColWidths(0) + 1;
    const int top = GPropriedades->Top() + row * (kRowHeight + 1);
    editor->SetBounds(left, top, GPropriedades->ColWidths(1) + 1, kRowHeight + heightDelta);
    editor->SetVisible(true);
    editor->SetEnabled(true);
}

void TPropertyGrid::EditaLinha(int row)
{
    // Cleared first, so a file chosen for an earlier row is never put into this row's edit.
    ArquivoCds.clear();
    EscondeEditores();
    // -1 means no row, so every editor stays hidden.
    if (row == -1)
        return;
    TComponent* component = chosen();
    const QString cellText = GPropriedades->Cells(1, row);
    QString path = pathOfRow(row);
    QObject* holder = ObjetoDaPropriedade(component, path);
    const QMetaProperty property = findPublishedProperty(holder, path);
    if (const std::optional<QString> status = propertyKindStatusText(property))
        setStatus(*status);

    // An invalid property is treated as Unsupported instead of being asked for its kind.
    const PropertyKind kind = property.isValid() ? propertyKind(property) : PropertyKind::Unsupported;
    // Fills the combo afresh, places it and shows the cell's text, so the current value appears
    // even when it is not among the choices.
    auto showCombo = [&](const QStringList& values) {
        CPropriedadeCombo->Items()->Clear();
        for (const QString& v : values)
            CPropriedadeCombo->Items()->Add(v);
        placeOverValue(CPropriedadeCombo, -3);
        CPropriedadeCombo->SetText(cellText);
    };
    auto showValueList = [&](const QString& classText) {
        TStringList values;
        ListaValores(&values, classText, component);
        QStringList names;
        for (int i = 0; i < values.Count(); ++i)
            names << values.Strings(i);
        showCombo(names);
    };

    // Booleans offer False and True; enumerations offer every key of the property's enumerator in
    // declaration order.
    if (kind == PropertyKind::Enum || kind == PropertyKind::Bool) {
        QStringList names;
        if (kind == PropertyKind::Bool) {
            names = {QStringLiteral("False"), QStringLiteral("True")};
        } else {
            const QMetaEnum e = property.enumerator();
            for (int i = 0; i < e.keyCount(); ++i)
                names << QString::fromLatin1(e.key(i));
        }
        showCombo(names);
    } else if (kind == PropertyKind::Integer || kind == PropertyKind::IntegerConst) {
        placeOverValue(EPropriedadeInteger, -7);
        // The cell text is read as a 64-bit number, so text that does not parse, such as 12abc,
        // shows as 0.
        EPropriedadeInteger->SetText(QString::number(cellText.toLongLong()));
    } else if (kind == PropertyKind::Set) {
        const QStringList names = setElementNames(property.enumerator());
        TStrings* items = EPropriedadeLista->Items();
        items->Clear();
        for (int i = 0; i < names.size(); ++i) {
            items->Add(names[i]);
            // A member is checked when its name appears anywhere in the cell text, as in
            // [akLeft,akTop] checking akLeft and akTop.
            EPropriedadeLista->SetChecked(i, cellText.contains(names[i]));
        }
        placeOverValue(EPropriedadeLista, 0);
        // Set after placing, so that the list shows every member: five members give 13 * 5 + 4 =
        // 69 pixels.
        EPropriedadeLista->SetHeight(kCheckItemHeight * int(names.size()) + 4);
    } else if (isNestedClassProperty(property)) {
        // A nested object cannot be typed in, so the edit is shown disabled and only carries the
        // button for its class's dialog.
        EPropriedadeString->SetVisible(true);
        EPropriedadeString->SetEnabled(false);
        setDialogHandler(handlerForClass(propertyClassName(property)));
    } else if (isComponentProperty(property)) {
        // A component-valued property offers the names of the form's components of its class.
        showValueList(propertyClassName(property));
    } else {
        const QString holderClass = holder ? QString::fromLatin1(holder->metaObject()->className()) : QString();
        // The special text rows are picked by holder class and property name.
        if (sameText(holderClass, "TZConnection") && sameText(path, "AliasName")) {
            showValueList(QStringLiteral("TZConnection"));
        } else if ((sameText(holderClass, "TZTable") || sameText(holderClass, "TZQuery"))
                   && sameText(path, "DataBaseName")) {
            showValueList(QStringLiteral("TZConnection"));
        } else if (sameText(holderClass, "TZTable") && sameText(path, "TableName")) {
            showValueList(QStringLiteral("TZTable"));
        } else if (sameText(holderClass, "TClientDataSet") && sameText(path, "FileName")) {
            // The open dialog runs at once and its file name is kept in ArquivoCds;
            // EPropriedadeStringEnter copies it into the edit when the edit gets the focus.
            cds->Execute();
            EPropriedadeString->SetVisible(true);
            EPropriedadeString->SetEnabled(true);
            ArquivoCds = cds->FileName();
        } else if (sameText(path, "DataField")) {
            // A DataField row of any holder offers the field names of the data set that holder
            // reads from.
            showValueList(QStringLiteral("TDataField"));
        } else {
            EPropriedadeString->SetVisible(true);
            EPropriedadeString->SetEnabled(true);
            // Matched exactly and case-sensitively, unlike the checks above.
            if (holderClass == QLatin1String("TRLExpressionParser") && path == QLatin1String("DataFormula"))
                setDialogHandler(QStringLiteral("GravaFormula"));
        }
    }

    // The placement below is only for the string edit; the other editors were placed in their
    // branches.
    if (!EPropriedadeString->Visible())
        return;
    const bool withButton = !dialogHandler().isEmpty();
    // placeOverValue enables the edit, so the state chosen above is saved first and put back after
    // it.
    const bool enabled = EPropriedadeString->Enabled();
    placeOverValue(EPropriedadeString, 2);
    EPropriedadeString->SetEnabled(enabled);
    // With a button, the edit gives up the panel's width so the two sit side by side.
    if (withButton)
        EPropriedadeString->SetWidth(EPropriedadeString->Width() - PPropriedade->Width());
    EPropriedadeString->SetText(cellText);
    if (withButton) {
        // The panel starts 13 pixels short of the value column's width from the edit's left: with
        // the default 142-pixel column it starts 129 pixels in and is 15 wide.
        PPropriedade->SetBounds(EPropriedadeString->Left() + GPropriedades->ColWidths(1) - 13,
                                EPropriedadeString->Top() + 3, 15, kRowHeight + 3);
        PPropriedade->SetVisible(true);
        PPropriedade->SetEnabled(true);
    }
}

// Fills strings with the choices for a row of class classText. TZTable lists the tables of the
// data module's connection, TDataField lists field names, and other classes list the report form's
// components of that class.
void TPropertyGrid::ListaValores(TStrings* strings, const QString& classText, TComponent* component)
{
    strings->Clear();
    QString classes = classText;
    // The extra class names are joined with semicolons, since the code below only searches them as
    // text.
    if (classText == QLatin1String("TDataSet"))
        classes += QStringLiteral(";TZTable;TZQuery;TZReadOnlyQuery;TClientDataSet");
    if (classText == QLatin1String("TZConnection"))
        return;
    if (classText == QLatin1String("TZTable")) {
        TZConnection* connection = FormDados() ? FormDados()->VConnection() : nullptr;
        if (!connection)
            return;
        // Connects first when needed, because table names come from the open connection.
        if (!connection->Connected())
            connection->Connect();
        connection->GetTableNames(QString(), strings);
        return;
    }
    if (classText == QLatin1String("TClientDataSet")) {
        cds->Execute();
        return;
    }
    // Everything after this needs an open report form; without one the list stays empty.
    const ReportSession& session = reportSession();
    if (!session.form())
        return;
    if (classText == QLatin1String("TDataField")) {
        if (!component)
            return;
        // A component whose DataSet property is set takes its fields from that data set, and
        // otherwise from the data set of its DataSource.
        const QString dataSetName = LePropriedade(component, QStringLiteral("DataSet"));
        if (!dataSetName.isEmpty()) {
            addFieldNames(session.component(dataSetName), strings);
        } else {
            auto* source =
                qobject_cast<TDataSource*>(session.component(LePropriedade(component, QStringLiteral("DataSource"))));
            addFieldNames(source ? source->DataSet() : nullptr, strings);
        }
        return;
    }
    // A component qualifies when its own class name, upper-cased, occurs in the wanted text. A
    // TZQuery therefore matches the widened TDataSet list, while a class derived from a listed one
    // under another name does not.
    const QString wanted = classes.toUpper();
    for (TComponent* c : session.form()->components()) {
        if (wanted.contains(QString::fromLatin1(c->metaObject()->className()).toUpper()))
            strings->Add(c->Name());
    }
}

// ---- Row events ----------------------------------------------------------------------------

void TPropertyGrid::GPropriedadesClick(QObject*)
{
    // Skips re-editing the row that GPropriedadesTopLeftChanged just prepared, then forgets that
    // row so the next click on it edits again.
    if (GPropriedades->Row() != LinhaAnterior)
        EditaLinha(GPropriedades->Row());
    LinhaAnterior = -1;
}

void TPropertyGrid::GPropriedadesTopLeftChanged(QObject*)
{
    // Prepares the current row again and records it so that a following click does not repeat the
    // work. The combo, integer edit and check list are then hidden, leaving only the string edit
    // and its button.
    EditaLinha(GPropriedades->Row());
    LinhaAnterior = GPropriedades->Row();
    CPropriedadeCombo->SetVisible(false);
    EPropriedadeInteger->SetVisible(false);
    EPropriedadeLista->SetVisible(false);
}

void TPropertyGrid::EPropriedadeStringEnter(QObject*)
{
    // ArquivoCds is only non-empty after a TClientDataSet's FileName row has run the file dialog.
    if (!ArquivoCds.isEmpty())
        EPropriedadeString->SetText(cds->FileName());
}

// ---- Committing ----------------------------------------------------------------------------

void TPropertyGrid::commit(const QString& value, bool rename)
{
    // Writes value to the current row's property on the selected component and shows it in the
    // cell. With rename set and the Name row edited, the host's lists, the design icon and the
    // selection follow the new name.
    TComponent* component = chosen();
    if (!component)
        return;
    const QString oldName = component->Name();
    const int row = GPropriedades->Row();
    QString path = pathOfRow(row);
    QObject* holder = ObjetoDaPropriedade(component, path);
    // The write runs inside designerHub()->edit as one property edit. A throw from it shows its
    // message and leaves the cell and the lists as they were.
    try {
        designerHub()->edit(ReportEdit::Kind::Property, [&] {
            GravaPropriedadeConfere(holder, path, value);
            return true;
        });
    } catch (const std::exception& e) {
        // Component model errors carry their own message; any other standard exception shows
        // what() read as UTF-8.
        const auto* modelError = dynamic_cast<const EComponentModelError*>(&e);
        const QString message = modelError ? modelError->message() : QString::fromUtf8(e.what());
        m_host->showMessage(message);
        return;
    }
    // The cell shows the text as entered, not the property read back.
    GPropriedades->SetCells(1, row, value);
    // Only goes on for the Name row, and only when the host has a selected component name.
    if (!rename || GPropriedades->Cells(0, row) != QLatin1String("Name") || m_host->chosenComponentName().isEmpty())
        return;
    // A name the component refused leaves the list as it was.
    const QString newName = component->Name();
    if (newName == oldName)
        return;
    // The component is removed and added again under its new name with its holder's class, its
    // icon is renamed, and it is selected again.
    m_host->RemoveComponente(oldName, false);
    m_host->AdicionaComponente(newName, QString::fromLatin1(holder->metaObject()->className()));
    if (DesignCommands* commands = designerHub()->designCommands())
        commands->RenomeiaIcone(oldName, newName);
    m_host->SelecionaComponente(newName, true);
}

namespace {
// An editor loses the focus also when EscondeEditores hides it for the next row: that is no edit
// to write (the grid's current row is the next one by then).
bool leftByHiding(QObject* sender)
{
    auto* editor = qobject_cast<TControl*>(sender);
    return editor && !editor->Visible();
}
}

void TPropertyGrid::EPropriedadeStringExit(QObject* Sender)
{
    if (leftByHiding(Sender))
        return;
    // Shows the wait cursor until the handler returns.
    WaitCursor wait;
    QString value;
    // The integer edit's text passes through a 64-bit number, so 007 is written as 7 and text that
    // does not parse as 0.
    if (Sender == EPropriedadeString)
        value = EPropriedadeString->Text();
    else if (Sender == CPropriedadeCombo)
        value = CPropriedadeCombo->Text();
    else if (Sender == EPropriedadeInteger)
        value = QString::number(EPropriedadeInteger->Text().trimmed().toLongLong());
    else
        return;
    // Rename is asked for here, and commit itself checks whether the row is Name.
    commit(value, true);
}

void TPropertyGrid::EPropriedadeListaExit(QObject* Sender)
{
    if (leftByHiding(Sender))
        return;
    QStringList checked;
    const TStrings* items = EPropriedadeLista->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (EPropriedadeLista->Checked(i))
            checked << items->Strings(i);
    // Writes the checked members as a bracketed comma list in list order, such as [a,c]; with none
    // checked it writes [].
    commit(QLatin1Char('[') + checked.join(QLatin1Char(',')) + QLatin1Char(']'), false);
    // When the focus went back to the grid, its selection moves to the name column.
    if (m_form->ActiveControl() == GPropriedades)
        GPropriedades->SetCol(0);
}

// Bound to the button of a TRLExpressionParser's DataFormula row; writes the edit's text without a
// rename and sets the same text back into the edit.
void TPropertyGrid::GravaFormula(QObject*)
{
    const QString text = EPropriedadeString->Text();
    commit(text, false);
    EPropriedadeString->SetText(text);
}

void TPropertyGrid::EPropriedadeIntegerDblClick(QObject*)
{
    // Only the Color row opens the colour dialog, and cancelling it writes nothing.
    if (currentName().trimmed() != QLatin1String("Color"))
        return;
    if (!DColor->Execute())
        return;
    // The colour is written as a signed 32-bit number, so a value with the top bit set shows
    // negative, as 0xFFFFFFFF shows -1.
    EPropriedadeInteger->SetText(QString::number(qint32(DColor->Color())));
    commit(EPropriedadeInteger->Text(), true);
}

// ---- Dialog editors ------------------------------------------------------------------------

namespace {
QObject* heldObject(QObject* holder, const QMetaProperty& property)
{
    // Gives null for a null holder, an invalid property or a value that is not an object.
    return holder && property.isValid() ? property.read(holder).value<QObject*>() : nullptr;
}
}

// True for a class with a font, strings or picture dialog. A TcfFilterCollection's button handler
// does nothing, so that class does not count.
bool TPropertyGrid::hasDialogEditor(const QMetaProperty& property)
{
    const QString handler = handlerForClass(propertyClassName(property));
    return !handler.isEmpty() && handler != QLatin1String("BBotaoParametrosClick");
}

// Opens the dialog for a class property and returns false when none applies or nothing was
// written. Pictures go to the host for the selected component rather than for the holder.
bool TPropertyGrid::editClassProperty(QObject* holder, const QMetaProperty& property)
{
    const QString handler = handlerForClass(propertyClassName(property));
    if (handler == QLatin1String("EditaFonte"))
        return editFont(qobject_cast<TFont*>(heldObject(holder, property)), holder);
    if (handler == QLatin1String("BBotaoDialogoStringsClick"))
        return editStrings(qobject_cast<TStrings*>(heldObject(holder, property)));
    if (handler == QLatin1String("EditaFigura"))
        return m_host->editPicture(chosen());
    return false;
}

bool TPropertyGrid::editFont(TFont* font, QObject* holder)
{
    if (!font)
        return false;
    // The dialog starts from the current font, and the assignment runs inside designerHub()->edit
    // as one property edit.
    DFont->SetFont(font);
    if (!DFont->Execute())
        return false;
    designerHub()->edit(ReportEdit::Kind::Property, [&] {
        font->Assign(DFont->Font());
        return true;
    });
    // When the holder is not the report form itself, the surface's grab handles are refreshed.
    if (holder != reportSession().form())
        if (TRTDesigner* surface = designerHub()->surface())
            surface->UpdateGrabHandles();
    return true;
}

bool TPropertyGrid::editStrings(TStrings* strings)
{
    // A null list gives false; otherwise the result is that of designerHub()->edit around
    // EditaStrings.
    return strings && designerHub()->edit(ReportEdit::Kind::Property, [strings] { return EditaStrings(strings); });
}

void TPropertyGrid::EditaFonte(QObject*)
{
    TComponent* component = chosen();
    // The button handlers look the property up on the selected component by the current row's
    // displayed name.
    editFont(qobject_cast<TFont*>(heldObject(component, findPublishedProperty(component, currentName()))), component);
}

void TPropertyGrid::BBotaoDialogoStringsClick(QObject*)
{
    TComponent* component = chosen();
    editStrings(qobject_cast<TStrings*>(heldObject(component, findPublishedProperty(component, currentName()))));
}

void TPropertyGrid::EditaFigura(QObject*)
{
    m_host->editPicture(chosen());
}

// The filter collection's button does nothing.
void TPropertyGrid::BBotaoParametrosClick(QObject*) {}

// Selects the value cell of path's row and opens the strings dialog as if its button were clicked;
// returns false when no row has that path.
bool TPropertyGrid::editStringsRow(const QString& path)
{
    const int row = rowOfPath(path);
    if (row < 0)
        return false;
    GPropriedades->SetRow(row);
    GPropriedades->SetCol(1);
    setDialogHandler(QStringLiteral("BBotaoDialogoStringsClick"));
    BBotaoDialogoStringsClick(BBotaoDialogo);
    return true;
}
