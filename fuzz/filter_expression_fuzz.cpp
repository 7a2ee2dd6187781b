// Feeds arbitrary text to the filter language: parsing and evaluating over two records of six
// fields (one of each kind, and nulls). Every input must end in a match result or EFilterError;
// anything else (crash, sanitizer report, stack overflow, hang) is a finding. The first byte picks
// the filter options.

#include "platform/db/databaseerror.h"
#include "platform/db/filterexpression.h"

#include <QDate>
#include <QStringList>

#include <cstdint>

namespace {

const QStringList kFields = {QStringLiteral("CODIGO"), QStringLiteral("NOME"),  QStringLiteral("SALDO"),
                             QStringLiteral("DESDE"),  QStringLiteral("ATIVO"), QStringLiteral("VAZIO")};

const QList<QVariantList> kRecords = {
    {qlonglong(7), QStringLiteral("Ana Souza"), 150.25, QDate(2020, 1, 15), true, QVariant()},
    {qlonglong(-9223372036854775807LL - 1), QStringLiteral("O'Hara*%_"), -0.0, QDate(), false, QVariant()},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Db::TFilterOptions options;
    if (data[0] & 1)
        options |= Db::foCaseInsensitive;
    if (data[0] & 2)
        options |= Db::foNoPartialCompare;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const auto resolve = [](const QString& name) { return int(kFields.indexOf(name.toUpper())); };
    try {
        const std::unique_ptr<TFilterExpression> filter = TFilterExpression::parse(text, resolve, options);
        for (const QVariantList& record : kRecords) {
            try {
                filter->matches([&record](int handle) { return record.value(handle); });
            } catch (const EFilterError&) {
            }
        }
    } catch (const EFilterError&) {
    }
    return 0;
}
