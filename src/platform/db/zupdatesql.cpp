/*
 * Builds the update component, creating its four statement lists and its parameter list with the
 * component as their owner.
 */
#include "platform/db/zupdatesql.h"

#include "platform/base/stringlist.h"
#include "platform/db/params.h"

TZUpdateSQL::TZUpdateSQL(TComponent* AOwner)
    : TComponent(AOwner), m_deleteSql(new TStringList(this)), m_insertSql(new TStringList(this)),
      m_modifySql(new TStringList(this)), m_refreshSql(new TStringList(this)), m_params(new TParams(this))
{
}
