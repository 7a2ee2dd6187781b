/*
 * Asks the user for the values of a query's parameters in a modal dialog and writes them into the
 * dataset's parameters. ValoresParametrosConsulta builds a TfmAQBParams and adds one row per
 * distinct parameter name, plus one row for every unnamed entry. It shows the dialog and checks
 * that the query's parameter list matches those names. It then finds each entry's row again (by
 * Tag when unnamed, by Hint when named) and copies the value out of the row's editor. addRow picks
 * the editor from the data type (a spin box for integers, a check box for booleans, a text edit
 * otherwise), and placing the header labels fixes every row's columns.
 */
#include "data/fmaqbparams.h"

#include "platform/base/font.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/panel.h"
#include "platform/controls/shape.h"
#include "platform/db/databaseerror.h"
#include "platform/db/params.h"
#include "platform/db/zabstractrodataset.h"

#include <QDate>
#include <QLocale>
#include <QScrollArea>
#include <QSpinBox>

#include <limits>
#include <memory>
#include "platform/translations/languagecontroller.h"
#include "platform/translations/languagemanager.h"

namespace {

// An integer editor with up and down arrows.
class TSpinEdit : public TWinControl
{
public:
    // The full int range is set because QSpinBox's default range is only 0 to 99, which would clip
    // most integer parameter values.
    explicit TSpinEdit(TComponent* AOwner) : TWinControl(AOwner, new QSpinBox)
    {
        spin()->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    QSpinBox* spin() const { return static_cast<QSpinBox*>(widget()); }
    int Value() const { return spin()->value(); }
    void SetValue(int v) { spin()->setValue(v); }
};

// These are the types that get a spin editor. The list must stay the same as the "(Integer)" group
// in parameterTypeTag, or a row's tag and its editor would disagree.
bool isInteger(Db::TFieldType t)
{
    return t == Db::ftSmallint || t == Db::ftInteger || t == Db::ftWord || t == Db::ftAutoInc || t == Db::ftLargeint;
}

// A value typed as text, in the type the parameter compares with when it reads as one, so a
// date or a decimal reaches the server as that and not as text.
QVariant typedValue(const QString& text, Db::TFieldType type)
{
    const QString t = text.trimmed();
    switch (type) {
    case Db::ftFloat:
    case Db::ftCurrency:
    case Db::ftBCD: {
        bool ok = false;
        // A comma counts as the decimal point, so "1,5" reads as 1.5. Text that still does not
        // parse, such as "1.234,5" (which becomes "1.234.5"), falls through and is sent as text.
        double v = QLocale::c().toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (ok)
            return v;
        break;
    }
    case Db::ftDate: {
        // The formats are tried in order and the first valid date wins: "25/12/2024" matches the
        // first, "2024-12-25" the second.
        for (const char* f : {"dd/MM/yyyy", "yyyy-MM-dd"}) {
            const QDate d = QDate::fromString(t, QLatin1String(f));
            if (d.isValid())
                return d;
        }
        break;
    }
    case Db::ftDateTime: {
        // The last format accepts a bare date, so "25/12/2024" becomes midnight of that day.
        for (const char* f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "yyyy-MM-dd HH:mm:ss", "dd/MM/yyyy"}) {
            const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
            if (d.isValid())
                return d;
        }
        break;
    }
    default:
        break;
    }
    // The untrimmed text is returned for every type not handled above and for any text no format
    // accepted.
    return text;
}
}

// The default case covers ftUnknown, whose rows show "(Unknown)" with no table or column in front
// of it.
QString parameterTypeTag(Db::TFieldType type)
{
    using namespace Db;
    switch (type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftOraClob:
        return QStringLiteral("(String)");
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return QStringLiteral("(Integer)");
    case ftBoolean:
        return QStringLiteral("(Boolean)");
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QStringLiteral("(Float)");
    case ftDate:
        return QStringLiteral("(Date)");
    case ftTime:
        return QStringLiteral("(Time)");
    case ftDateTime:
        return QStringLiteral("(Date/Time)");
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftCursor:
    case ftOraBlob:
        return QStringLiteral("(BLOB)");
    default:
        return QStringLiteral("(Unknown)");
    }
}

TfmAQBParams::TfmAQBParams(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fmAQBParams"));
    SetCaption(QStringLiteral("Query Parameter Values"));
    SetBorderStyle(bsSingle);
    SetPosition(poDesktopCenter);
    SetBounds(0, 0, 520, 300);

    // The bottom panel is aligned before ParamBox, so the client-aligned scroll box fills only
    // what the button bar leaves.
    auto* bottom = new TPanel(this);
    bottom->SetParent(this);
    bottom->SetAlign(alBottom);
    bottom->SetHeight(40);
    bottom->SetCaption(QString());
    bOK = new TBitBtn(this);
    bOK->SetName(QStringLiteral("bOK"));
    bOK->SetParent(bottom);
    bOK->SetKind(Controls::bkOK);
    bOK->SetBounds(330, 8, 85, 25);
    bCancel = new TBitBtn(this);
    bCancel->SetName(QStringLiteral("bCancel"));
    bCancel->SetParent(bottom);
    bCancel->SetKind(Controls::bkCancel);
    bCancel->SetBounds(425, 8, 85, 25);

    ParamBox = new TScrollBox(this);
    ParamBox->SetName(QStringLiteral("ParamBox"));
    ParamBox->SetParent(this);
    ParamBox->SetAlign(alClient);
    // With no horizontal scroll bar, rows are laid out in the box's width and only scroll
    // vertically.
    if (auto* area = qobject_cast<QScrollArea*>(ParamBox->widget()))
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    pnlHeader = new TPanel(this);
    pnlHeader->SetName(QStringLiteral("pnlHeader"));
    pnlHeader->SetParent(ParamBox);
    pnlHeader->SetAlign(alTop);
    pnlHeader->SetHeight(22);
    pnlHeader->SetCaption(QString());
    // The Tag of -1 is never a row's Tag, because row Tags are parameter indexes from 0 up.
    pnlHeader->SetTag(-1);
    auto label = [&](const char* name, const char* text, int left, int width) {
        auto* l = new TLabel(this);
        l->SetName(QLatin1String(name));
        l->SetParent(pnlHeader);
        // The rows' editors take a column's place and width from its title: a title that
        // shrank to its text ("Valor") would leave the value editor too narrow for a date.
        l->SetAutoSize(false);
        l->SetCaption(QLatin1String(text));
        l->SetBounds(left, 4, width, 15);
        return l;
    };
    // The rows copy these labels' left and width into their own name, info and value controls, so
    // moving a title moves its column in every row.
    lbName = label("lbName", "Name", 6, 110);
    lbField = label("lbField", "Extended information", 126, 220);
    lbValue = label("lbValue", "Value", 356, 140);
    // Only the left edge of each header bevel is reused, as each row's separators.
    Bevel1 = new TBevel(this);
    Bevel1->SetParent(pnlHeader);
    Bevel1->SetBounds(120, 2, 2, 18);
    Bevel3 = new TBevel(this);
    Bevel3->SetParent(pnlHeader);
    Bevel3->SetBounds(350, 2, 2, 18);
    auto* translation = new TLanguageController(this, QStringLiteral("AQBParams"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TPanel* TfmAQBParams::addRow(const TQueryParameter& parameter, int index)
{
    auto* row = new TPanel(this);
    row->SetParent(ParamBox);
    // A top far past the existing rows makes top alignment put the new row below the ones already
    // added, so rows keep the order addRow was called in.
    row->SetTop(1000);
    row->SetAlign(alTop);
    row->SetHeight(23);
    row->SetCaption(QStringLiteral(" "));
    row->SetColor(Colors::clWindow);
    row->SetBevelOuter(Controls::bvLowered);
    // Tag (the list index) and Hint (the upper-cased name) are the two keys
    // ValoresParametrosConsulta uses to find this row after the dialog closes.
    row->SetTag(index);
    row->SetHint(parameter.name.toUpper());
    for (TBevel* b : {Bevel1, Bevel3}) {
        auto* bevel = new TBevel(this);
        bevel->SetParent(row);
        bevel->SetBounds(b->Left(), 2, 2, row->Height() - 4);
    }
    auto* name = new TLabel(this);
    name->SetParent(row);
    name->SetBounds(lbName->Left(), lbName->Top() + 1, lbName->Width(), lbName->Height());
    name->Font()->SetStyle(TFont::fsBold);
    name->SetCaption(parameter.name);
    auto* info = new TLabel(this);
    info->SetParent(row);
    info->SetBounds(lbField->Left(), lbField->Top() + 1, lbField->Width(), lbField->Height());
    QString text;
    // A typed parameter shows its origin before the tag, as in "CLIENTES.CODIGO = (Integer)". An
    // ftUnknown one shows the tag alone.
    if (parameter.dataType != Db::ftUnknown)
        text = parameter.tableName + QLatin1Char('.') + parameter.columnName + QLatin1Char(' ') + parameter.operatorText
               + QLatin1Char(' ');
    info->SetCaption(text + parameterTypeTag(parameter.dataType));

    // The editor is 5 pixels narrower than its column title, so it stays clear of the row's right
    // edge.
    const int left = lbValue->Left(), width = lbValue->Width() - 5;
    if (isInteger(parameter.dataType)) {
        auto* spin = new TSpinEdit(this);
        spin->SetParent(row);
        spin->SetBounds(left, 1, width, 21);
        // Only the spin editor resizes the row, to its own height plus 2. Other rows keep the
        // fixed 23.
        row->SetHeight(spin->Height() + 2);
    } else if (parameter.dataType == Db::ftBoolean) {
        auto* check = new TCheckBox(this);
        check->SetParent(row);
        check->SetCaption(QString());
        check->SetBounds(left, 3, width, 17);
    } else {
        auto* edit = new TEdit(this);
        edit->SetParent(row);
        edit->SetBounds(left, 1, width, 21);
    }
    // m_rows keeps insertion order; it is the list rows() returns and DoShow focuses the first of.
    m_rows << row;
    return row;
}

void TfmAQBParams::DoShow()
{
    TForm::DoShow();
    // The first value takes the keys, so a value typed at once is not lost on the buttons.
    if (TWinControl* first = m_rows.isEmpty() ? nullptr : editorOf(m_rows.first()))
        first->SetFocus();
}

TWinControl* TfmAQBParams::editorOf(TPanel* row)
{
    // The first windowed child is taken, so each row must hold a single editor. The result is null
    // when the row has none.
    for (TControl* c : row->controls())
        if (auto* w = qobject_cast<TWinControl*>(c))
            return w;
    return nullptr;
}

bool ValoresParametrosConsulta(const QList<TQueryParameter>& parameters, TZAbstractRODataset* query)
{
    // An empty list returns true with no dialog shown and the query left untouched.
    if (parameters.isEmpty())
        return true;
    // The unique_ptr deletes the dialog on every way out, including the mismatch exception.
    std::unique_ptr<TfmAQBParams> dialog(new TfmAQBParams(nullptr));
    QStringList seen;
    for (int i = 0; i < parameters.size(); ++i) {
        // Duplicates are found case-insensitively: ":id" and ":ID" share the row of the first one.
        // Unnamed entries are never merged, since each stands for its own marker.
        const QString upper = parameters.at(i).name.toUpper();
        if (!upper.isEmpty() && seen.contains(upper))
            continue;
        if (!upper.isEmpty())
            seen << upper;
        dialog->addRow(parameters.at(i), i);
    }
    if (dialog->ShowModal() != ModalResults::mrOk)
        return false;
    // The query holds one parameter per distinct name and per unnamed entry (bound by the name
    // the run gave it), which the list must match.
    auto bindName = [](const TQueryParameter& p) { return p.name.isEmpty() ? p.bindName : p.name; };
    TParams* params = query->Params();
    // For example, entries named A and a plus one unnamed entry bound as Param1 give expected [A,
    // PARAM1]. The query must then hold exactly 2 parameters, and both must be found.
    QStringList expected = seen;
    for (const TQueryParameter& p : parameters)
        if (p.name.isEmpty())
            expected << p.bindName.toUpper();
    bool match = params->Count() == expected.size();
    for (const QString& name : expected)
        match = match && !name.isEmpty() && params->FindParam(name);
    if (!match)
        throw EDatabaseError(QStringLiteral("Parameter lists mismatch"));

    bool written = false;
    for (int i = 0; i < parameters.size(); ++i) {
        const TQueryParameter& p = parameters.at(i);
        TPanel* row = nullptr;
        // Entries that repeat a name all find the same row through its Hint, so the shared
        // parameter receives the same value once per repeat.
        for (TPanel* r : dialog->rows())
            if (p.name.isEmpty() ? r->Tag() == i : r->Hint() == p.name.toUpper()) {
                row = r;
                break;
            }
        TWinControl* editor = row ? TfmAQBParams::editorOf(row) : nullptr;
        TParam* param = params->FindParam(bindName(p));
        if (!editor || !param)
            continue;
        // dynamic_cast is used because TSpinEdit has no Q_OBJECT, which qobject_cast requires.
        if (auto* spin = dynamic_cast<TSpinEdit*>(editor)) {
            param->SetAsInteger(spin->Value());
        } else if (auto* check = qobject_cast<TCheckBox*>(editor)) {
            param->SetAsBoolean(check->Checked());
        } else if (auto* edit = qobject_cast<TCustomEdit*>(editor)) {
            param->SetValue(typedValue(edit->Text(), p.dataType));
        } else {
            continue;
        }
        written = true;
    }
    // This is also false when the dialog was accepted but no entry had both an editor and a
    // matching query parameter.
    return written;
}
