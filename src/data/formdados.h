#pragma once

#include "data/connectionarguments.h"
#include "data/datasettings.h"
#include "platform/base/component.h"
#include "platform/controls/windowslot.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class TZConnection;
class TRLDraftFilter;
class TRLRichFilter;
class TRLHTMLFilter;
class TRLPDFFilter;
class TRLPreviewSetup;
class TRLGraphicStorage;
class TRLXLSFilter;
class TImageList;

// The data module: the first object the program creates and the last it frees. It owns the one
// database connection of the whole system (VConnection), the report engine's export filters and
// preview settings, and the two folders other parts read: the reports folder (the browser's root)
// and the data folder (users and administrator password files).
//
// DataModuleCreate configures the connection from section "BANCO" of "tessary.ini" and the seven
// positional command-line arguments (database, user, password, host, reports folder, port,
// protocol), or, without arguments, through the login form. It never raises: a failing step ends it
// and its error goes to the application's exception box, the later steps not run.
class TFormDados : public TComponent
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormDados(TComponent* AOwner = nullptr);
    ~TFormDados() override;

    TZConnection* VConnection() const { return m_connection; }
    TRLDraftFilter* Matricial() const { return m_matricial; }
    TRLRichFilter* RLRichFilter1() const { return m_richFilter; }
    TRLHTMLFilter* RLHTMLFilter1() const { return m_htmlFilter; }
    TRLPDFFilter* RLPDFFilter1() const { return m_pdfFilter; }
    TRLPreviewSetup* RLPreviewSetup1() const { return m_previewSetup; }
    TImageList* ImageList1() const { return m_imageList; }
    TRLXLSFilter* RLXLSFilter1() const { return m_xlsFilter; }

    // The reports folder: "RELATORIOS", replaced by argument 5 when the arguments are applied.
    QString PastaRelatorios;
    // The data folder: "CAMINHO".
    QString CaminhoDados;
    // Set when the login form was cancelled: the program ends (with exit code 0) instead of going on
    // with its start.
    bool loginCancelled = false;

    // The OnCreate handler, on the process's own arguments and the executable's folder.
    void DataModuleCreate();
    // The same for given arguments (program name not included) and folder (ending in '/').
    void DataModuleCreate(const QStringList& arguments, const QString& exeFolder);

    // A file of the data folder: CaminhoDados + "/" + name when the data folder is set, otherwise in
    // the executable's folder.
    QString dataFile(const QString& name) const;

    // The preview's send action (OnSend of RLPreviewSetup1; the sender is the preview window):
    // hands the page storage of the report shown there to the user services' e-mail sender
    // (userServices().sendByMail, which the e-mail unit fills in; until then the user is told that
    // sending is not available). A sender that is no preview window sends nothing.
    Q_INVOKABLE void RLPreviewSetup1Send(QObject* sender);

    // The settings the connection is built from, and writing them back.
    ConnectionSettings connectionSettings() const;
    void applyConnectionSettings(const ConnectionSettings& settings);

private:
    void setUpConnection(const BancoSettings& banco);

    TRLDraftFilter* m_matricial;
    TRLRichFilter* m_richFilter;
    TRLHTMLFilter* m_htmlFilter;
    TRLPDFFilter* m_pdfFilter;
    TRLPreviewSetup* m_previewSetup;
    TImageList* m_imageList;
    TZConnection* m_connection;
    TRLXLSFilter* m_xlsFilter;
};

// The data module of the running program, created at start-up before any window.
inline TFormDados* FormDados()
{
    return windowSlot<TFormDados>();
}
inline void setFormDados(TFormDados* window)
{
    windowSlot<TFormDados>() = window;
}

// The file `name` of the data folder: the data module's data folder when one is set, otherwise the
// executable's folder.
QString dataFolderFile(const QString& name);

// The product's web address, in the preview caption and the PDF document information.
inline constexpr char16_t productAddress[] = u"www.tessary.org";
