#pragma once

class QVariant;
class TComponent;
class TDataSet;
class TField;

// The dataset as its fields and field definitions see it (TDataSet is the one there is): the
// value a field shows in the current state, the list the fields stand in, and the checks a change
// of layout needs. Fields talk to their dataset only through it, so the field classes sit below
// the dataset that creates and reads them.
class TFieldHost
{
public:
    // The host itself, as the type the fields' users know and as a component (for ownership and
    // free notification). Valid while the host lives.
    virtual TDataSet* asDataSet() = 0;
    virtual TComponent* asComponent() = 0;

    // Raises "Cannot perform this operation on an open dataset" naming the dataset.
    virtual void checkInactive() const = 0;

    // The value `field` shows in the current state (a null QVariant when there is none), valid
    // until the current record changes; and storing one, which raises when it cannot be written.
    virtual const QVariant& fieldValueRef(const TField* field) const = 0;
    virtual void setFieldValue(TField* field, const QVariant& value) = 0;

    // The host's list of fields.
    virtual void attachField(TField* field) = 0;
    virtual void detachField(TField* field) = 0;
    virtual int fieldIndex(const TField* field) const = 0;
    virtual void moveField(TField* field, int index) = 0;

    // Reads the field definitions from the source of a closed dataset.
    virtual void updateFieldDefs() = 0;

protected:
    ~TFieldHost() = default;
};
