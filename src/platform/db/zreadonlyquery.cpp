/*
 * Runs a read-only query's row-less statement, closing any open result first.
 */
#include "platform/db/zreadonlyquery.h"

TZReadOnlyQuery::TZReadOnlyQuery(TComponent* AOwner) : TZAbstractRODataset(AOwner) {}

void TZReadOnlyQuery::ExecSQL()
{
    if (Active())
        Close();
    executeStatement(selectSql());
}
