#pragma once

#include "platform/controls/form.h"

#include <QPointer>
#include <QString>

#include <functional>

class TButton;
class TClientDataSet;
class TEdit;
class TLabel;
class TLanguageController;

// The administrator password prompt: the main window's "&Senha Administrador" command shows it
// without blocking. A password that matches the stored one opens the users window; any other
// keeps the prompt open after telling the user. With no password stored the prompt asks for a new
// one twice, stores its salted hash and then opens the users window.
class TPasswordDlg : public TForm
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TPasswordDlg(TComponent* AOwner = nullptr);
    ~TPasswordDlg() override;

    TLabel* Label1 = nullptr;
    TEdit* Password = nullptr; // typed in capitals, shown as "*"
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TClientDataSet* Senha = nullptr; // the password file
    TLanguageController* DKLanguageController1 = nullptr;

    Q_INVOKABLE void FormShow(QObject* Sender);
    Q_INVOKABLE void OKBtnClick(QObject* Sender);
    Q_INVOKABLE void CancelBtnClick(QObject* Sender);
    Q_INVOKABLE void FormKeyDown(QObject* Sender, quint16& Key, TShiftState Shift);

    // The text of a password that does not match, in the interface language.
    static QString msgSenhaNaoConfere();

Q_SIGNALS:
    // The password matched (or a first one was stored): the users window opens next (start-up
    // shows it on this signal).
    void passwordAccepted();

private:
    void openPasswordFile();
    // OK while no password is stored: the first entry, then its confirmation.
    void setFirstPassword();

    bool m_settingFirst = false;
    QString m_firstEntry;   // the new password typed once, until it is confirmed
    QString m_enterCaption; // the label's text for entering the password (translated)
};
