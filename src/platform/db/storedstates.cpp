/*
 * Walks the component tree under owner depth first. Each connection marked to connect on run is
 * connected, and each dataset marked to open on run is opened. The walk then descends into that
 * component's own components.
 */
#include "platform/db/storedstates.h"

#include "platform/db/dataset.h"
#include "platform/db/zconnection.h"

#include <QPointer>

void applyStoredStates(TComponent* owner)
{
    if (!owner)
        return;
    // Guarded copies: an open fires events whose handlers may add or free components.
    QList<QPointer<TComponent>> owned;
    for (TComponent* c : owner->components())
        owned << c;
    for (const QPointer<TComponent>& c : owned) {
        // A component freed by the handlers of an earlier open is skipped.
        if (!c)
            continue;
        if (auto* connection = qobject_cast<TZConnection*>(c.data()); connection && connection->connectsOnRun())
            connection->Connect();
        else if (auto* dataSet = qobject_cast<TDataSet*>(c.data()); dataSet && dataSet->opensOnRun())
            dataSet->Open();
        applyStoredStates(c.data());
    }
}
