// TDataSet: forward-only reading, where the dataset holds only the current record and reads the
// next one from its source on demand. The rest of the class is in dataset.cpp and
// datasetediting.cpp.
#include "platform/db/dataset.h"

#include "platform/db/field.h"

void TDataSet::checkBidirectional(const char* operation) const
{
    if (m_readingForward)
        databaseError(QStringLiteral("Cannot %1 on a forward-only dataset").arg(QLatin1String(operation)));
}

bool TDataSet::fetchPassing(TRecord& into)
{
    while (fetchRow(into.values)) {
        into.calcValid = false;
        if (passes(into)) {
            ++m_fetched;
            return true;
        }
    }
    return false;
}

void TDataSet::fetchFirst()
{
    m_store.clear();
    m_view.clear();
    m_fetched = 0;
    if (!sortFields().isEmpty()) {
        // An order needs every record: this open reads them all, as a cached dataset does.
        m_readingForward = false;
        QList<QVariant> values;
        while (fetchRow(values))
            m_store.append(values);
        closeCursor();
        rebuildView(-1);
        return;
    }
    prepareAccept();
    if (fetchPassing(m_forwardRecord))
        m_view.append(0);
    m_cursor = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void TDataSet::restartForward()
{
    closeCursor();
    openCursor();
    rebindColumns();
    if (!sortFields().isEmpty())
        databaseError(QStringLiteral("Cannot order a forward-only dataset while it is open; close it first"));
    fetchFirst();
}
