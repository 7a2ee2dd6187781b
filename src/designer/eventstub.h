#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What a double click on an event of the property editor does to the report's form script: an
// empty handler procedure at the top of the script and the line that binds the event to it at the
// end, unless a handler with that heading is there already. A pure function of its inputs, so the
// window that shows the result and the tests share it.
struct EventStub {
    // The script after the change (unchanged when the handler existed).
    QStringList lines;
    // "Procedure Button1Click(Sender);": the source window looks for it and puts the caret there.
    QString heading;
    bool existed = false;
};

// The name scripts use for a component: the report form itself ("FormForma", "FormForma_1") is
// "Form" in its own script.
QString scriptObjectName(const QString& componentName);

// The handler of `eventName` on `objectName`: the object name and the event name without any "On"
// (OnClick of Button1 gives Button1Click).
QString eventHandlerName(const QString& objectName, const QString& eventName);

// Writes the handler of `eventName` (OnClick) of `objectName` (already a script name) into
// `script`. A new script also gets the header block, whose creation time is `now`.
EventStub writeEventStub(const QStringList& script, const QString& objectName, const QString& eventName,
                         const QDateTime& now);
