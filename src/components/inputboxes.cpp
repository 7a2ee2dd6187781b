/*
 * Implements the script's input boxes and their accept routines. Each box builds its one edit,
 * hands it to setEditControl and calls translate last, once its controls exist. Every accept
 * routine goes through runBox. runBox creates the box without an owner and shows it modally. On
 * OK, a callback reads the entry while the box still exists, and leaving the block frees the box
 * and processes pending messages. The global function objects start out pointing at these
 * routines. cancelEveryInputBox swaps them for ones that answer Cancel without showing anything.
 */
#include "components/inputboxes.h"

#include "platform/base/formatsettings.h"
#include "platform/base/strtoint.h"
#include "platform/controls/application.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dateedit.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/shape.h"

#include <memory>

// These globals are set during static initialisation. Calls through them reach the real boxes
// until something replaces them.
TAceitaNumeroProc AceitaNumeroProc = AceitaNumero;
TAceitaTextoProc AceitaNomeDescricaoProc = AceitaNomeDescricao;
TAceitaTextoProc AceitaDocumentoProc = AceitaDocumento;
TAceitaDataProc AceitaDataProc = AceitaData;
TAceitaTextoProc AceitaCodigoProc = AceitaCodigo;
TAceitaTextoProc AceitaNumeroLoteProc = AceitaNumeroLote;

namespace {

// The name box's search hint takes five lines at the box's width.
constexpr int kHintHeight = 80;

// upperCase picks ecUpperCase, so the edit shows and returns its text in capitals. Otherwise
// ecNormal keeps the case typed.
template <class Edit> Edit* makeEdit(TComponent* owner, const char* name, int maxLength, bool upperCase)
{
    auto* edit = new Edit(owner);
    edit->SetName(QString::fromLatin1(name));
    edit->SetMaxLength(maxLength);
    edit->SetCharCase(upperCase ? Controls::ecUpperCase : Controls::ecNormal);
    return edit;
}

// Creates the box, shows it modally and frees it on every way out, then lets pending events run
// once; `onOk` reads the entry while the box still exists.
template <class Box, class OnOk> quint16 runBox(OnOk onOk)
{
    quint16 result = 0;
    {
        std::unique_ptr<Box> box;
        // The destructor of the local struct runs ProcessMessages whenever the block is left,
        // including when ShowModal or onOk throws. The unique_ptr frees the box on the same paths.
        struct ProcessAfter {
            ~ProcessAfter() { Application()->ProcessMessages(); }
        } after;
        box.reset(new Box(nullptr));
        // The modal result is narrowed to quint16. Only mrOk calls onOk, so Cancel or closing the
        // box leaves the caller's value as the routine set it beforehand.
        result = quint16(box->ShowModal());
        if (result == ModalResults::mrOk)
            onOk(*box);
    }
    return result;
}

template <class Box> quint16 acceptText(QString& text, int maxLength)
{
    // The text is cleared before the box is shown, so any answer but OK hands back an empty
    // string.
    text.clear();
    return runBox<Box>(
        [&](Box& box) { text = box.editControl()->Text().left(kShortStringLength).left(std::max(0, maxLength)); });
}

} // namespace

TBoxAceitaNumero::TBoxAceitaNumero(TComponent* AOwner)
    : TValidatingInputBox(AOwner, QStringLiteral("BoxAceitaNumero"), QStringLiteral("Número"),
                          QStringLiteral("Informe o número"), QStringLiteral("Número inválido!"))
{
    // The edit allows at most 10 characters in capitals, and isValid then requires them to convert
    // to an integer.
    ENumero = makeEdit<TMaskEdit>(this, "ENumero", 10, true);
    setEditControl(ENumero, QStringLiteral("Informe\r\no Número"));
    translate();
}

bool TBoxAceitaNumero::isValid() const
{
    // Any text that fails to convert, such as an empty entry or "12A", makes the OK click refuse
    // to close the box.
    return strToInt(ENumero->Text()).has_value();
}

TBoxAceitaNomeDescricao::TBoxAceitaNomeDescricao(TComponent* AOwner)
    : TValidatingInputBox(AOwner, QStringLiteral("BoxAceitaNomeDescricao"), QStringLiteral("Nome/Descrição"),
                          QStringLiteral("Informe o nome e/ou descrição"), QStringLiteral("Informe o nome/descrição!"))
{
    ENomeDescricao = makeEdit<TMaskEdit>(this, "ENomeDescricao", 50, true);
    setEditControl(ENomeDescricao, QStringLiteral("Informe o\r\nNome ou\r\na Descrição"));
    Label2 = new TLabel(this);
    Label2->SetName(QStringLiteral("Label2"));
    Label2->SetParent(this);
    Label2->SetAutoSize(false);
    Label2->SetWordWrap(true);
    Label2->SetAlignment(Controls::taCenter);
    // The hint sits at top 66, just under the edit (top 40 plus height 21). It is indented 16 on
    // each side like the edit.
    Label2->SetBounds(16, 66, Width() - 32, kHintHeight);
    Label2->SetCaption(QStringLiteral(
        "Se você estiver procurando, coloque ponto ponto (..) no final do nome para procurar semelhante. "
        "Ex.: 'TAURIVAN O..' neste caso será procurado todos os dados cujo nome inicia com Taurivan O"));
    // Room for the hint under the edit: the bevel and the buttons move down.
    SetHeight(Height() + kHintHeight);
    // The bevel grows from 72 to 152 and the buttons move from top 90 to 170. The hint fits inside
    // the frame and the buttons stay below it.
    Bevel1->SetHeight(Bevel1->Height() + kHintHeight);
    BOk->SetTop(BOk->Top() + kHintHeight);
    BCancela->SetTop(BCancela->Top() + kHintHeight);
    translate();
}

TBoxAceitaDocumento::TBoxAceitaDocumento(TComponent* AOwner)
    : TValidatingInputBox(AOwner, QStringLiteral("BoxAceitaDocumento"), QStringLiteral("Documento"),
                          QStringLiteral("Informe o Documento"), QStringLiteral("Informe o Documento!"))
{
    // A maximum length of 0 with normal case is what the header describes as a document of any
    // length, kept in the case typed.
    EDocumento = makeEdit<TMaskEdit>(this, "EDocumento", 0, false);
    setEditControl(EDocumento, QStringLiteral("Informe\r\no Documento"));
    translate();
}

TBoxAceitaData::TBoxAceitaData(TComponent* AOwner)
    : TValidatingInputBox(AOwner, QStringLiteral("BoxAceitaData"), QStringLiteral("Data"),
                          QStringLiteral("Informe a data"), QStringLiteral("Data Inválida!"))
{
    EData = new TDateEdit(this);
    EData->SetName(QStringLiteral("EData"));
    // Naming an edit gives it its name as text; the date box starts empty and keeps what it has.
    EData->SetText(QString());
    // The date edit gets an empty hint, unlike the other boxes.
    setEditControl(EData, QString());
    translate();
}

bool TBoxAceitaData::isValid() const
{
    // This is the same conversion AceitaData applies after OK, so any text accepted here yields
    // the stored date.
    return StrToDate(EData->Text()).has_value();
}

void TBoxAceitaData::showEdit()
{
    // Unlike the base showing, this neither clears the text nor calls focusEdit. It only selects
    // the text, and only when the edit is editable.
    if (!EData->ReadOnly())
        EData->SelectAll();
}

TBoxAceitaCodigo::TBoxAceitaCodigo(TComponent* AOwner)
    : TValidatingInputBox(AOwner, QStringLiteral("BoxAceitaCodigo"), QStringLiteral("Código"),
                          QStringLiteral("Informe o Código"), QStringLiteral("Informe o código!"))
{
    ECodigo = makeEdit<TMaskEdit>(this, "ECodigo", 16, true);
    setEditControl(ECodigo, QStringLiteral("Informe\r\no Código"));
    translate();
}

TBoxAceitaNumeroLote::TBoxAceitaNumeroLote(TComponent* AOwner)
    : TInputBoxForm(AOwner, QStringLiteral("BoxAceitaNumeroLote"), QStringLiteral("Número do Lote"),
                    QStringLiteral("Informe o Número do Lote"))
{
    // This box overrides the base's bsDialog border. It is the one box not derived from
    // TValidatingInputBox, so OK always closes it.
    SetBorderStyle(bsSingle);
    ENumeroLote = makeEdit<TEdit>(this, "ENumeroLote", 0, true);
    setEditControl(ENumeroLote, QStringLiteral("Informe o Número\r\ndo Lote"));
    translate();
}

quint16 AceitaNumero(qint32& Numero)
{
    // The number is reset first, so Cancel hands back 0.
    Numero = 0;
    return runBox<TBoxAceitaNumero>([&](TBoxAceitaNumero& box) {
        // OK closes the box only on a valid number.
        Numero = strToInt(box.ENumero->Text()).value_or(0);
    });
}

quint16 AceitaNomeDescricao(QString& Texto, int maxLength)
{
    return acceptText<TBoxAceitaNomeDescricao>(Texto, maxLength);
}

quint16 AceitaDocumento(QString& Texto, int maxLength)
{
    return acceptText<TBoxAceitaDocumento>(Texto, maxLength);
}

quint16 AceitaCodigo(QString& Texto, int maxLength)
{
    return acceptText<TBoxAceitaCodigo>(Texto, maxLength);
}

quint16 AceitaNumeroLote(QString& Texto, int maxLength)
{
    return acceptText<TBoxAceitaNumeroLote>(Texto, maxLength);
}

quint16 AceitaData(QDateTime& Data)
{
    // The limit is built once, on the first call. A default-constructed QDateTime is invalid, and
    // a date exactly at the limit is not greater, so both of these show the box.
    static const QDateTime kEarliest(QDate(1910, 1, 1), QTime(0, 0));
    // A date given already stands: nothing to ask, and the script reads it as confirmed.
    if (Data.isValid() && Data > kEarliest)
        return ModalResults::mrOk;
    return runBox<TBoxAceitaData>([&](TBoxAceitaData& box) {
        // If the text does not convert, Data is left as it was.
        if (const std::optional<QDate> date = StrToDate(box.EData->Text()))
            Data = QDateTime(*date, QTime(0, 0));
    });
}

void cancelEveryInputBox()
{
    // 2 is the Cancel value that the real routines return through ModalResults::mrCancel.
    constexpr quint16 kCancelled = 2;
    AceitaNumeroProc = [](qint32& number) {
        number = 0;
        return kCancelled;
    };
    // One lambda serves all four text routines. It ignores maxLength because it always hands back
    // an empty text.
    const auto cancelText = [](QString& text, int) {
        text.clear();
        return kCancelled;
    };
    AceitaNomeDescricaoProc = cancelText;
    AceitaDocumentoProc = cancelText;
    AceitaCodigoProc = cancelText;
    AceitaNumeroLoteProc = cancelText;
    // The date is left untouched, unlike the number and text routines.
    AceitaDataProc = [](QDateTime&) { return kCancelled; };
}
