// The main window's design room: the component palette and the design commands on its surface,
// and the window as the shell they work in. One class with formprojeto.cpp, kept apart so the
// window's own file needs none of the room's headers; the room's classes know the window only as
// a DesignShell.
#include "designer/formprojeto.h"

#include "designer/designcommands.h"
#include "designer/palette.h"
#include "platform/controls/buttons.h"
#include "platform/controls/menus.h"

// Builds the palette first because the design commands take it. The hub learns of both only once
// both exist, and it drops them when this window is freed.
void TFormProjeto::buildDesignRoom()
{
    Palette = new ComponentPalette(*this, this);
    Design = new DesignCommands(*this, *Palette, this);
    designerHub()->setDesignRoom(this, Palette, Design);
    // Align drawing, zoom (hidden) and properties join the edit menu.
    const auto item = [this](const char* name, const QString& caption, const char* handler) {
        // The window owns each item. Its click goes to a handler of the design commands, which is
        // looked up by name.
        auto* i = new TMenuItem(this);
        i->SetName(QString::fromLatin1(name));
        i->SetCaption(caption);
        i->SetOnClick(TMethod{Design, QString::fromLatin1(handler)});
        MEditar->Add(i);
        return i;
    };
    item("AlinharDraw1", QStringLiteral("Alinhar Draw "), "AlinharDraw1Click");
    // Still built, so the handler name exists, but the user never sees it.
    item("Zoom1", QStringLiteral("Zoom"), "Zoom1Click")->SetVisible(false);
    item("Propriedades1", QStringLiteral("&Propriedades"), "Propriedades1Click");
    // The properties button on the window runs the same design command as the menu item.
    BEditorPropriedades->SetOnClick(TMethod{Design, QStringLiteral("BEditorPropriedadesClick")});
}

bool TFormProjeto::RenomeiaIcone(const QString& oldName, const QString& newName)
{
    // Forwards the rename to the design commands, so the room must be built first.
    return Design->RenomeiaIcone(oldName, newName);
}

bool TFormProjeto::SelecaoInvisivel() const
{
    // False while the room is not built, as well as when no non-visual component is chosen.
    return Design && Design->nonVisualChosen();
}

TTabSheet* TFormProjeto::palettePage(int tab) const
{
    TTabSheet* const pages[] = {
        TelaComponentesPadrao,       TelaComponentesAdicional,     TelaComponentesWin32,
        TelaComponentesDadosAcesso,  TelaComponentesDadosControle, TelaComponentesRulmek,
        TelaComponentesFortesReport, TelaComponentesPython,        TelaComponentesDialogos,
    };
    // The pages are counted in palette order from 0 to 8. For example, tab 5 gives
    // TelaComponentesRulmek, while tab 9 or -1 gives null.
    return tab >= 0 && tab < int(std::size(pages)) ? pages[tab] : nullptr;
}

QString TFormProjeto::designText(DesignText text) const
{
    // Each text comes from the window's field of the same meaning, so it follows the language the
    // window was last shown in.
    switch (text) {
    case DesignText::AlignToGrid:
        return TextoAlinhaGrade;
    case DesignText::BringToFront:
        return TextoColocaFrente;
    case DesignText::SendToBack:
        return TextoEnviaTras;
    case DesignText::EditChart:
        return TextoEditarGrafico;
    case DesignText::EditFields:
        return TextoEditarCampos;
    case DesignText::NewPage:
        return TextoNovaPagina;
    case DesignText::Expression:
        return TextoExpressao;
    case DesignText::ConfigureDatabase:
        return TextoConfigurarDataBase;
    case DesignText::Copy:
        return TextoCopiar;
    case DesignText::Paste:
        return TextoColar;
    case DesignText::Remove:
        return TextoRemover;
    case DesignText::ScripterStudio:
        return TextoScripterStudio;
    case DesignText::SqlWizard:
        return TextoSqlWizard;
    case DesignText::EditParameters:
        return TextoEditarParametros;
    case DesignText::EditSql:
        return TextoEditarSql;
    case DesignText::Properties:
        return TextoPropriedades;
    case DesignText::AlignDraw:
        return TextoAlinharDraw;
    case DesignText::NoReportOpen:
        return MsgNenhumFormulario;
    case DesignText::SelectReportFirst:
        return MsgSelecioneRelatorio;
    case DesignText::FormWithoutScript:
        return MsgFormularioSemScript;
    }
    // Only reached for a value outside the enum; it then gives an empty text.
    return QString();
}

void TFormProjeto::showBusy(bool busy)
{
    // The hourglass covers the whole window until showBusy(false) puts the default cursor back.
    SetCursor(busy ? Cursors::crHourGlass : Cursors::crDefault);
}
