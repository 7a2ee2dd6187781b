/*
 * Holds which of the designer's keys act and with which modifiers, and copies those settings
 * between objects.
 */
#include "platform/surface/keysupportobject.h"

TKeySupportObject::TKeySupportObject(QObject* parent) : TPersistent(parent) {}

void TKeySupportObject::setAll(RTD::TKeySupportOptions option)
{
    A = C = Del = Ins = N = V = X = Z = option;
}

bool TKeySupportObject::AssignTo(TPersistent* dest) const
{
    // A destination of another kind goes to TPersistent's assignment; a key support object
    // receives all eight settings.
    auto* other = qobject_cast<TKeySupportObject*>(dest);
    if (!other)
        return TPersistent::AssignTo(dest);
    other->A = A;
    other->C = C;
    other->Del = Del;
    other->Ins = Ins;
    other->N = N;
    other->V = V;
    other->X = X;
    other->Z = Z;
    return true;
}
