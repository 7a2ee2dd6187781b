#pragma once

class TComponent;

// Reading a report opens nothing: a connection stored connected and a dataset stored open are
// only marked (TZConnection::connectsOnRun, TDataSet::opensOnRun). A run applies the marks here,
// before it opens anything else, so it finds what the stored report asked for. Connects and opens
// every marked component `owner` owns, at any depth, in the order they were read; the first that
// fails raises its error (EDatabaseError) and the rest stay as they are.
void applyStoredStates(TComponent* owner);
