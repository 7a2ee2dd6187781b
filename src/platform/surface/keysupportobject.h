#pragma once

#include "platform/base/persistent.h"
#include "platform/surface/designtypes.h"

// Which of the designer's own keys act, and with which modifiers: Del and Ins act alone by
// default, the six letters with Ctrl. The arrow keys and Esc are not gated.
class TKeySupportObject : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(RTD::TKeySupportOptions A MEMBER A)
    Q_PROPERTY(RTD::TKeySupportOptions C MEMBER C)
    Q_PROPERTY(RTD::TKeySupportOptions Del MEMBER Del)
    Q_PROPERTY(RTD::TKeySupportOptions Ins MEMBER Ins)
    Q_PROPERTY(RTD::TKeySupportOptions N MEMBER N)
    Q_PROPERTY(RTD::TKeySupportOptions V MEMBER V)
    Q_PROPERTY(RTD::TKeySupportOptions X MEMBER X)
    Q_PROPERTY(RTD::TKeySupportOptions Z MEMBER Z)

public:
    Q_INVOKABLE explicit TKeySupportObject(QObject* parent = nullptr);

    // Every key of the set to one setting (the main window turns them all off).
    void setAll(RTD::TKeySupportOptions option);

    RTD::TKeySupportOptions A = RTD::ksoCtrl;
    RTD::TKeySupportOptions C = RTD::ksoCtrl;
    RTD::TKeySupportOptions Del = RTD::ksoActive;
    RTD::TKeySupportOptions Ins = RTD::ksoActive;
    RTD::TKeySupportOptions N = RTD::ksoCtrl;
    RTD::TKeySupportOptions V = RTD::ksoCtrl;
    RTD::TKeySupportOptions X = RTD::ksoCtrl;
    RTD::TKeySupportOptions Z = RTD::ksoCtrl;

protected:
    bool AssignTo(TPersistent* dest) const override;
};
