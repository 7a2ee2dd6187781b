/*
 * Builds and runs the message list window. The constructor lays out a hidden tool window around a
 * single list. AdicionaMensagem appends numbered lines and shows the window, and the show handler
 * places it with PosicionaMensagens, using the work area that AreaTrabalho reports and the
 * property editor's right edge. A double click opens the selected line in an error box.
 */
#include "designer/formmensagens.h"

#include "components/boxerro.h"
#include "designer/designerhub.h"
#include "platform/base/stringlist.h"
#include "platform/controls/listbox.h"
#include "platform/translations/languagecontroller.h"

#include <QGuiApplication>
#include <QScreen>

bool AreaTrabalho(int& Left, int& Top, int& Right, int& Bottom)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen both rectangles are empty, so all four sides come out zero and the
    // function returns false.
    const QRect whole = screen ? screen->geometry() : QRect();
    const QRect work = screen ? screen->availableGeometry() : QRect();
    Left = work.left();
    Top = work.top();
    // Right and Bottom are one past the last pixel; for example, a work area at left 0 with width
    // 1920 gives Right 1920, not 1919.
    Right = work.left() + work.width();
    Bottom = work.top() + work.height();
    return work != whole;
}

TFormMensagens::TFormMensagens(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FormMensagens"));
    SetCaption(QStringLiteral("Mensagens"));
    SetBorderStyle(bsToolWindow);
    SetBounds(0, 0, 480, 120);

    LMensagens = new TListBox(this);
    LMensagens->SetName(QStringLiteral("LMensagens"));
    LMensagens->SetParent(this);
    LMensagens->SetAlign(alClient);
    LMensagens->SetColor(TColor(16776176));
    LMensagens->SetHint(QStringLiteral("Execute um Duplo Click,\r\nsobre a Mensagem,\r\npara mais Detalhes."));
    LMensagens->SetShowHint(true);
    LMensagens->SetOnDblClick(TMethod{this, QStringLiteral("LMensagensDblClick")});

    SetOnShow(TMethod{this, QStringLiteral("FormShow")});
    SetVisible(false);
    auto* translation = new TLanguageController(this, QStringLiteral("FrmMsgError"));
    translation->SetName(QStringLiteral("DKLanguageController1"));
}

TFormMensagens::~TFormMensagens() = default;

void TFormMensagens::AdicionaMensagem(const QString& Text)
{
    QString text = Text;
    // Taking out the breaks keeps each message on a single list line.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    Show();
    TStrings* lines = LMensagens->Items();
    // The number is the count before the add plus one, so the third message reads "3: text"; no
    // line is ever removed, so numbers stay in step with positions.
    lines->Add(QStringLiteral("%1: %2").arg(lines->Count() + 1).arg(text));
    LMensagens->SetItemIndex(lines->Count() - 1);
}

void TFormMensagens::PosicionaMensagens()
{
    int left = 0, top = 0, right = 0, bottom = 0;
    AreaTrabalho(left, top, right, bottom);
    const PropertyEditorPort* editor = designerHub()->propertyEditor();
    // Without a property editor the window starts at the work area's left edge.
    const int editorRight = editor ? editor->rightEdge() : left;
    SetLeft(editorRight);
    SetTop(bottom - Height());
    // Left() is read after SetLeft, so the width runs to the work area's right edge; for example,
    // editor edge 300 and Right 1920 give width 1620.
    SetWidth(right - Left());
}

void TFormMensagens::FormShow(QObject*)
{
    PosicionaMensagens();
}

void TFormMensagens::LMensagensDblClick(QObject*)
{
    const int index = LMensagens->ItemIndex();
    // ItemIndex is -1 when no line is selected, and then nothing opens.
    if (index >= 0)
        MsgErro(QStringLiteral("ERRO"), LMensagens->Items()->Strings(index), true);
}
