#pragma once

#include "platform/report/rlfilter.h"
#include "platform/report/rltypes.h"

// Prints pages as plain text on a dot-matrix printer: how pages are ejected, the form width, and
// the device the text goes to.
class TRLDraftFilter : public TRLCustomPrintFilter
{
    Q_OBJECT
    Q_PROPERTY(QString DevicePath READ DevicePath WRITE SetDevicePath)
    Q_PROPERTY(RL::TRLEjectMethod EjectMethod READ EjectMethod WRITE SetEjectMethod)
    Q_PROPERTY(RL::TRLFormSelection FormSelection READ FormSelection WRITE SetFormSelection)

public:
    Q_INVOKABLE explicit TRLDraftFilter(TComponent* AOwner = nullptr);

    QString DevicePath() const { return m_devicePath; }
    void SetDevicePath(const QString& path) { m_devicePath = path; }
    RL::TRLEjectMethod EjectMethod() const { return m_ejectMethod; }
    void SetEjectMethod(RL::TRLEjectMethod method) { m_ejectMethod = method; }
    RL::TRLFormSelection FormSelection() const { return m_formSelection; }
    void SetFormSelection(RL::TRLFormSelection selection) { m_formSelection = selection; }

private:
    QString m_devicePath;
    RL::TRLEjectMethod m_ejectMethod = RL::ejCompleteWithLFs;
    RL::TRLFormSelection m_formSelection = RL::fsNone;
};
