#pragma once

#include "platform/controls/form.h"

#include <QPointer>
#include <QRect>
#include <QString>

class TListBox;

// The message list ("Mensagens"): a tool window that collects the property editor's errors,
// numbered in order of arrival, along the bottom of the screen to the right of the property
// editor. Created hidden at start-up; it keeps its lines for the whole run.
class TFormMensagens : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormMensagens(TComponent* AOwner = nullptr);
    ~TFormMensagens() override;

    TListBox* LMensagens = nullptr;

    // Adds one message (line breaks taken out) as "n: text", shows the window and selects the
    // new line.
    void AdicionaMensagem(const QString& Text);
    // Places the window: right of the property editor, its bottom on the work area's bottom,
    // reaching the work area's right edge.
    void PosicionaMensagens();

    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void LMensagensDblClick(QObject* Sender);
};

// The desktop's work area (the screen less the panels the desktop reserves). True when the
// desktop reserves some of the screen; otherwise the work area is the whole screen.
bool AreaTrabalho(int& Left, int& Top, int& Right, int& Bottom);
