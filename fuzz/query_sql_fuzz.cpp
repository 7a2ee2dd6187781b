// Feeds arbitrary text to the query builder's SQL reader, in the dialect the first byte picks.
// Reading must end in a model or a refusal with a position inside the text; a model must be written
// back as SQL that reads again into the same statement. Anything else (crash, sanitizer report,
// hang, a statement that does not read back) is a finding.

#include "platform/querybuilder/querymodel.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const TSyntaxProvider provider{SqlSyntax(data[0] % (int(SqlSyntax::Sybase) + 1)), {}};
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    Qb::TQueryModel model;
    Qb::ParseError error;
    if (!Qb::TQueryModel::parse(sql, model, error, provider)) {
        if (error.position < 0 || error.position > sql.size() || error.message.isEmpty())
            std::abort();
        return 0;
    }
    const QString written = model.generate(provider);
    Qb::TQueryModel again;
    if (!Qb::TQueryModel::parse(written, again, error, provider) || again.generate(provider) != written)
        std::abort();
    return 0;
}
