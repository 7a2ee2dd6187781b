#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

// The value of an event property: the handler's name and the object that carries it. A handler
// bound to the root of a stream (a report form's "FormShow") is stored by name; a handler carried
// by any other object (a form script's routine) is bound at run time and never stored.
struct TMethod {
    QPointer<QObject> Data;
    QString Name;

    bool isAssigned() const { return Data && !Name.isEmpty(); }
    friend bool operator==(const TMethod& a, const TMethod& b) { return a.Data == b.Data && a.Name == b.Name; }
};
Q_DECLARE_METATYPE(TMethod)
