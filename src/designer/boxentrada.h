#pragma once

#include "platform/controls/form.h"

#include <QPointer>
#include <QString>

#include <array>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// The splash box shown while the program creates its windows, with a progress bar, and the About
// box of the "Sobre" command: one form serving twice. Both show the program's version.
class TBoxEntrada : public TForm
{
    Q_OBJECT

public:
    // The progress bar's maximum: start-up advances it more often than this, so it stands full
    // before the last windows are made.
    static constexpr int kProgressMax = 10;

    Q_INVOKABLE explicit TBoxEntrada(TComponent* AOwner = nullptr);

    QProgressBar* Progresso() const { return m_progresso; }
    QPushButton* BOk() const { return m_ok; }
    QLabel* Label3() const { return m_versionLabel; }
    // Advances the progress bar by one, never past its maximum.
    void stepProgress();

    Q_INVOKABLE void FormShow(QObject* Sender);

private:
    QPointer<QProgressBar> m_progresso;
    QPointer<QPushButton> m_ok;
    QPointer<QLabel> m_versionLabel;
};

// The version of the running program as four parts: major, minor, release, build.
using VersionParts = std::array<quint32, 4>;
VersionParts programVersionParts();
// The parts joined by "." with at least two digits each: 4.4.0.12 gives "04.04.00.12"; parts of
// 100 and more keep all their digits.
QString formatVersion(const VersionParts& parts);
// The running program's version as text.
QString VersaoPrograma();

// Shows the About box modally and frees it again.
void MostraSobre();
