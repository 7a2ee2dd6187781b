#pragma once

#include "platform/controls/form.h"

#include <QPointer>

#include <functional>

class TButton;
class TImage;
class TOpenDialog;
class TPanel;
class TPicture;
class TSaveDialog;

// The picture editor ("Image"): a modal dialog that loads, saves or clears the picture of a
// picture property (an image, a report image or background, a button glyph). Pictures keep the
// bytes they were read with, so a JPEG stays the same JPEG through the editor and the report
// file. Created hidden at start-up; EditaFigura loads a component's picture into it and writes
// the result back on OK.
class TBoxImage : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TBoxImage(TComponent* AOwner = nullptr);
    ~TBoxImage() override;

    TPanel* Panel1 = nullptr;
    TImage* Imagem = nullptr;
    TButton* BAbre = nullptr;
    TButton* BSalva = nullptr;
    TButton* BLimpa = nullptr;
    TButton* BOk = nullptr;
    TButton* BCancela = nullptr;
    TOpenDialog* DAbre = nullptr;
    TSaveDialog* DSalva = nullptr;
    // The picture shown; null after "&Limpa", which tells a cleared picture from a kept one.
    TPicture* ImagemAtual = nullptr;

    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void BAbreClick(QObject* Sender);
    Q_INVOKABLE void BSalvaClick(QObject* Sender);
    Q_INVOKABLE void BLimpaClick(QObject* Sender);
};

// Edits the picture of `component` in the picture editor `box` (without one, a fresh editor for
// this use): an image's or report image's Picture, a report's background picture, a button's
// Glyph. On OK the property takes the editor's picture (a button's glyph is cleared when the
// editor's picture was cleared) and the report is marked modified; Cancel changes nothing. Other
// components: nothing happens. True when the picture was written.
bool EditaFigura(TComponent* component, TBoxImage* box = nullptr);
