#pragma once

#include "components/inputboxform.h"

#include <QDateTime>

#include <functional>

class TDateEdit;
class TEdit;
class TLabel;
class TMaskEdit;

// The six boxes a report script asks one value with. Each accept routine empties its argument
// (the date box keeps it), shows its box modally, hands the value typed back through the argument
// on OK, and returns the modal result: 1 for OK, 2 for Cancel. The box is freed on every way out.

// A whole number of at most 10 characters that must convert to a 32-bit integer.
class TBoxAceitaNumero : public TValidatingInputBox
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxAceitaNumero(TComponent* AOwner = nullptr);
    TMaskEdit* ENumero = nullptr;

protected:
    bool isValid() const override;
};

// A name or description of at most 50 characters, not empty (blanks alone are accepted).
class TBoxAceitaNomeDescricao : public TValidatingInputBox
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxAceitaNomeDescricao(TComponent* AOwner = nullptr);
    TMaskEdit* ENomeDescricao = nullptr;
    TLabel* Label2 = nullptr;
};

// A document of any length, kept in the case typed, not empty.
class TBoxAceitaDocumento : public TValidatingInputBox
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxAceitaDocumento(TComponent* AOwner = nullptr);
    TMaskEdit* EDocumento = nullptr;
};

// A date in the short date format, with a drop-down calendar.
class TBoxAceitaData : public TValidatingInputBox
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxAceitaData(TComponent* AOwner = nullptr);
    TDateEdit* EData = nullptr;

protected:
    bool isValid() const override;
    // The date box keeps its text: showing only selects it.
    void showEdit() override;
};

// A code of at most 16 characters, not empty.
class TBoxAceitaCodigo : public TValidatingInputBox
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxAceitaCodigo(TComponent* AOwner = nullptr);
    TMaskEdit* ECodigo = nullptr;
};

// A batch number of any length, not checked: OK closes the box on an empty text too.
class TBoxAceitaNumeroLote : public TInputBoxForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxAceitaNumeroLote(TComponent* AOwner = nullptr);
    TEdit* ENumeroLote = nullptr;
};

// The longest text a script hands to the text boxes: a short string.
inline constexpr int kShortStringLength = 255;

// `maxLength` is the length of the caller's short string: the text handed back is cut to it.
quint16 AceitaNumero(qint32& Numero);
quint16 AceitaNomeDescricao(QString& Texto, int maxLength = kShortStringLength);
quint16 AceitaDocumento(QString& Texto, int maxLength = kShortStringLength);
quint16 AceitaCodigo(QString& Texto, int maxLength = kShortStringLength);
quint16 AceitaNumeroLote(QString& Texto, int maxLength = kShortStringLength);
// Shows the box only when `Data` is not after 1 January 1910 (an unset date is earlier); then
// OK stores the date typed. A later date is left as it is, with no box, and the result is 1.
quint16 AceitaData(QDateTime& Data);

// The accept routines as the script libraries reach them; they hold the routines above from
// program start, and tests replace them to answer the boxes.
using TAceitaNumeroProc = std::function<quint16(qint32& Numero)>;
using TAceitaTextoProc = std::function<quint16(QString& Texto, int maxLength)>;
using TAceitaDataProc = std::function<quint16(QDateTime& Data)>;
extern TAceitaNumeroProc AceitaNumeroProc;
extern TAceitaTextoProc AceitaNomeDescricaoProc;
extern TAceitaTextoProc AceitaDocumentoProc;
extern TAceitaDataProc AceitaDataProc;
extern TAceitaTextoProc AceitaCodigoProc;
extern TAceitaTextoProc AceitaNumeroLoteProc;

// For programs that run with nobody at the screen (the script runner, the report agent): every
// accept routine answers Cancel (2) at once, leaving a number 0 and a text empty, and a date as
// it was.
void cancelEveryInputBox();
