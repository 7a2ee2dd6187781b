#pragma once

#include "platform/base/method.h"

#include <QGenericArgument>

// Calls the handler of an event property. The handler is a method of TMethod::Data found by name;
// its first parameter receives `sender` whatever QObject class it is declared with (a handler may take
// the dataset, its base class or a plain QObject), and further parameters receive `extra` in order.
// An unassigned event does nothing. A handler that cannot be found or called raises EDatabaseError
// naming it, so a broken binding never passes in silence.
void callEvent(const TMethod& event, QObject* sender, QGenericArgument extra1 = QGenericArgument(),
               QGenericArgument extra2 = QGenericArgument());
