#pragma once

#include "document/reportform.h"

#include <QPointer>
#include <QRect>
#include <QString>

// The report form's window: the root of the open report (TReportForm) shown as an MDI child of the
// main window. It adds what belongs to the window, not to the report: the keys that become the
// designer's commands, the caption drag that leaves the selection, the resize that keeps it
// maximized and inspected, and the close that asks to save and tells the main window. Exactly one
// exists at a time (FormForma).
class TFormForma : public TReportForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TFormForma(TComponent* AOwner = nullptr);
    ~TFormForma() override;

    // Creates a report form owned by `owner` with the design applied and OnCreate run.
    static TFormForma* Create(TComponent* owner);

    // The main window's caption when the form was created.
    QString TituloAnterior;
    // Set by a close whose save was cancelled or failed: the report stayed open.
    bool closeSaveRefused() const { return m_closeSaveRefused; }
    // The save question asked when a modified report closes.
    QString MsgSalvarAlteracoes;
    // A drag of the form's caption bar is under way, and where the form was when it began.
    bool ArrastandoTitulo = false;
    qint32 EsquerdaAnterior = 0;
    qint32 TopoAnterior = 0;

    // The non-client hit-test result of the caption bar.
    static constexpr int kHitCaption = 2;
    // Told the hit-test result of each mouse event on the form's frame; clears the design
    // selection when a drag by the caption really moved the form.
    void MensagemNCHitTest(int hitTest);

    // The window's handlers of the events every stored report names.
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormResize(QObject* Sender) override;
    void FormKeyDown(QObject* Sender, quint16& Key, TShiftState Shift) override;
    void FormClose(QObject* Sender, TCloseAction& Action) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void DoShow() override;

private:
    // Ends a close that keeps the report open: back inside the main window, maximized.
    void stayOpenInMainWindow(TCloseAction& action);

    bool m_closeSaveRefused = false;
};

// The report form that is open, or null when none is: the form of the open report's session
// (reportSession()), for the few callers that have no session at hand, the form itself among
// them. setFormForma hands a form to that session, as an opener does.
TFormForma* FormForma();
void setFormForma(TFormForma* form);
