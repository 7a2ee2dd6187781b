#include "components/vxcsv.h"

#include "platform/db/dataset.h"

TVxCSV::TVxCSV(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet* TVxCSV::Dataset() const
{
    return m_dataset;
}

void TVxCSV::SetDataset(TDataSet* dataset)
{
    // A freed dataset leaves the reference empty (QPointer), never dangling.
    m_dataset = dataset;
}
