#pragma once

#include <QList>

struct QMetaObject;

// Every report class a report form may hold, and the classes the tests put beside them.
QList<const QMetaObject*> reportClasses();
// Registers them for reading (idempotent).
void registerReportTestClasses();
