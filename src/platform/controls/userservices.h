#pragma once

#include <QString>

#include <functional>
#include <utility>

class QObject;
class QPoint;
class QUrl;
class TCommonDialog;
class TCustomForm;
class TPopupMenu;
class TRLGraphicStorage;

// Every place where the program speaks to the user or reaches the desktop: boxes, the beep, the
// questions of the data controls, the login, mail and save dialogs, the user's name. Code calls
// these services instead of opening a window itself, so a test answers them (TScopedUserServices)
// and a lower layer reaches a box that an upper layer draws.
//
// The controls layer fills each service it can serve with plain Qt dialogs (the menus put in the
// popup menu's own popup); a layer that draws the real thing installs it when the program starts
// (installService): the components layer its message boxes and the amount in words. The procedure
// variables the program has always used (MsgErroProc, ShowExceptionProc, ExtensoValorProc, ...)
// are references to these members, so assigning one of them replaces the service.
struct TUserServices {
    // The error box of an error no handler caught (HandleException).
    std::function<void(const QString& message)> showException;
    // The plain box of ShowMessage.
    std::function<void(const QString& message)> showMessage;
    // The program's own boxes: caption, message, beep first when asked.
    std::function<void(const QString& caption, const QString& message, bool beep)> errorBox;
    std::function<void(const QString& caption, const QString& message, bool beep)> informationBox;
    // The yes/no question: 6 for yes, 7 for every other answer.
    std::function<quint16(const QString& caption, const QString& message, bool beep)> questionBox;
    // The sound before a box (0: the usual one).
    std::function<void(unsigned type)> beep;
    // The desktop's plain message box with an OK button: its text, caption and icon in the
    // kinds of messageDialog (0 warning, 1 error, 2 information).
    std::function<void(const QString& text, const QString& caption, int kind)> messageBox;
    // Opens a local file or a web address with the desktop's default action (never through a
    // shell); false when the desktop could not.
    std::function<bool(const QUrl& url)> openUrl;
    // The message dialog of scripts (MessageDlg): its text, its kind (0 warning, 1 error,
    // 2 information, 3 confirmation, 4 custom) and its buttons as bits (bit 0 Yes, 1 No, 2 OK,
    // 3 Cancel, 4 Abort, 5 Retry, 6 Ignore, 7 All, 8 NoToAll, 9 YesToAll, 10 Help). Answers the
    // modal result of the button chosen (mrYes = 6, ...), mrCancel (2) when closed.
    std::function<int(const QString& message, int kind, quint32 buttons)> messageDialog;
    // Asks for a line of text (InputQuery); false when cancelled, `value` unchanged then.
    std::function<bool(const QString& caption, const QString& prompt, QString& value)> inputQuery;
    // Shows a popup menu at a screen point (the design surface's context menu).
    std::function<void(TPopupMenu* menu, const QPoint& screenPos)> popupMenu;
    // The data navigator's question before it deletes a record; true to delete.
    std::function<bool(const QString& question)> confirmDelete;
    // The login window the data module shows when it starts without connection arguments.
    std::function<void()> login;
    // Sends prepared pages by e-mail (the preview's send action). Until the e-mail sender is
    // installed, it tells the user that sending is not available.
    std::function<void(TRLGraphicStorage& pages)> sendByMail;
    // Shows a window of the program modally (TCustomForm::ShowModal) and answers its modal result.
    // Empty: the window's own modal loop. A test acts as the user here for every window
    // (answerModal in form.h picks the windows of one class); a program with nobody at the screen
    // answers Cancel at once.
    std::function<int(TCustomForm& form)> runModal;
    // A window that follows a long step with a Cancel button, opened with its caption and its text,
    // where "%1" stands for the steps done and "%2" for all of them. The function answered is told
    // each step (done, total) and answers false once the user cancelled; the window closes when
    // the last copy of that function goes. Empty: no window is shown.
    using TProgressStep = std::function<bool(int done, int total)>;
    std::function<TProgressStep(const QString& caption, const QString& text)> progressWindow;
    // Runs a common dialog (open, save, font, colour, print ...) modally; true when accepted.
    // Empty: the dialog's own Qt window (TCommonDialog::runModal).
    std::function<bool(TCommonDialog& dialog)> commonDialog;
    // The name of the user running the program.
    std::function<QString()> userName;
    // An amount in words, with its currency.
    std::function<QString(double value)> amountInWords;
};

// The services of the process, made on first use.
TUserServices& userServices();

// Puts `value` into the service `slot` and answers the slot. Procedure variables of the upper
// layers are defined with it, so the real service is in place from program start:
//     TMsgErroProc& MsgErroProc = installService(userServices().errorBox, ShowBoxErro);
template <class Slot, class Value> Slot& installService(Slot& slot, Value&& value)
{
    slot = std::forward<Value>(value);
    return slot;
}

// Replaces services for the life of a scope (a test) and puts every service back on leaving it:
//     TScopedUserServices services;
//     services->questionBox = [](auto&...) -> quint16 { return 6; };
class TScopedUserServices
{
public:
    TScopedUserServices() : m_saved(userServices()) {}
    ~TScopedUserServices() { userServices() = m_saved; }
    TScopedUserServices(const TScopedUserServices&) = delete;
    TScopedUserServices& operator=(const TScopedUserServices&) = delete;

    TUserServices* operator->() const { return &userServices(); }
    TUserServices& operator*() const { return userServices(); }

private:
    TUserServices m_saved;
};
