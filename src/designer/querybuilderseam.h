#pragma once

#include <functional>

class TfrmExport;

// Plugs the SQL wizard into the designer's query-builder command: a fresh window for every use,
// shown modally on the query's SQL and freed afterwards; the SQL the user kept comes back. Each
// window's "Exportar" shows `exportWindow`.
void installQueryBuilder(TfrmExport* exportWindow = nullptr);
