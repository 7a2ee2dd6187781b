#pragma once

#include <functional>

class TfmAQBuilder;

// Plugs the SQL wizard into the designer's query-builder command: a fresh window for every use,
// shown modally on the query's SQL and freed afterwards; the SQL the user kept comes back.
void installQueryBuilder();
