#pragma once

#include <QString>

class ReportSession;
class TPageControl;
class TRTDesigner;
class TTabSheet;

// The interface texts of the main window that the design room shows, in the language the window
// was last shown in (each names the main window's field it comes from).
enum class DesignText {
    AlignToGrid,       // TextoAlinhaGrade
    BringToFront,      // TextoColocaFrente
    SendToBack,        // TextoEnviaTras
    EditChart,         // TextoEditarGrafico
    EditFields,        // TextoEditarCampos
    NewPage,           // TextoNovaPagina
    Expression,        // TextoExpressao
    ConfigureDatabase, // TextoConfigurarDataBase
    Copy,              // TextoCopiar
    Paste,             // TextoColar
    Remove,            // TextoRemover
    ScripterStudio,    // TextoScripterStudio
    SqlWizard,         // TextoSqlWizard
    EditParameters,    // TextoEditarParametros
    EditSql,           // TextoEditarSql
    Properties,        // TextoPropriedades
    AlignDraw,         // TextoAlinharDraw
    NoReportOpen,      // MsgNenhumFormulario
    SelectReportFirst, // MsgSelecioneRelatorio
    FormWithoutScript, // MsgFormularioSemScript
};

// What the design room (the component palette and the design commands) needs of the window that
// holds it: the open report, the surface, the palette's pages and the window's texts. The main window implements it, so the room never includes the main window's class.
class DesignShell
{
public:
    virtual ~DesignShell() = default;

    // The open report: its form (null while none is open), its run state and the texts the design
    // commands exchange with the query tools.
    virtual ReportSession& session() const = 0;
    // The design surface the commands set up and act on.
    virtual TRTDesigner& surface() const = 0;
    // The palette's page control and its pages in palette order (0 to 8); the page control's owner
    // owns the palette's buttons.
    virtual TPageControl& palettePages() const = 0;
    virtual TTabSheet* palettePage(int tab) const = 0;
    virtual QString designText(DesignText text) const = 0;
    // A further text of the main window's section ("#<name>") in the language of its texts.
    virtual QString interfaceText(const char* name, const char* portuguese) const = 0;
    // The hourglass over the window while a double click prepares its dialog; false puts the
    // arrow back.
    virtual void showBusy(bool busy) = 0;
};
