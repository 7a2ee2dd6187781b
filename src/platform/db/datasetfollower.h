#pragma once

class TDataSet;
class TField;

// What a dataset tells those that follow it (TDataSource is the one there is): every change of
// its records, fields and state, and its end. The dataset holds its followers through this, so
// it needs nothing of the data sources above it. A follower is a QObject as well; the dataset
// skips one deleted while others are told.
class TDataSetFollower
{
public:
    // The current record or the whole set changed (nullptr), or one field's value did.
    virtual void notifyDataChange(TField* field) = 0;
    virtual void notifyStateChange() = 0;
    // Pending edits of controls are wanted in their fields (before a post).
    virtual void notifyUpdateData() = 0;
    // `dataSet` is being destroyed; it no longer counts the follower among its own.
    virtual void dataSetDestroyed(TDataSet* dataSet) = 0;

protected:
    ~TDataSetFollower() = default;
};
