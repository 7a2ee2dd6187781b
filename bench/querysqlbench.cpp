// Reads a report statement of 200 lines into the query builder's model (aim: a few milliseconds)
// and writes it back, against tokenizing the same text alone, the least any reader must do.

#include "platform/querybuilder/querymodel.h"
#include "platform/querybuilder/sqllexer.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Each timed body runs this many times, and only the fastest round is kept.
constexpr int kRounds = 20;
constexpr int kLines = 200;

// Returns the shortest of kRounds runs of `body`, in milliseconds; starting at 1e300 lets the
// first round always replace it.
template <typename F> double best(F&& body)
{
    double fastest = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        fastest = std::min(fastest, t.nsecsElapsed() / 1e6);
    }
    return fastest;
}

// A statement as long reports have them: many columns with expressions and cases, joins, a
// derived table, conditions with sub-queries, grouping, having and a typed order.
QString statement()
{
    QStringList lines{QStringLiteral("select c.ID, c.NOME, c.UF,")};
    int n = 0;
    // Each pass adds three lines and four columns (T, Q, U, M); from one line the loop stops at
    // 178 lines after 59 passes, leaving room for the tail.
    while (lines.size() < kLines - 24) {
        ++n;
        lines << QStringLiteral(
                     "  sum(case when p.SITUACAO = '%1' then p.TOTAL * (1 - p.DESCONTO / 100) else 0 end) as T%1,")
                     .arg(n);
        lines << QStringLiteral("  count(distinct p.PRODUTO_%1) as Q%1, max(p.EMISSAO) as U%1,").arg(n);
        lines << QStringLiteral(
                     "  coalesce((select min(x.VALOR) from PRECOS x where x.ID = c.ID and x.TIPO = %1), 0) as M%1,")
                     .arg(n);
    }
    // The fixed tail adds 15 lines, bringing the statement to 193.
    lines << QStringLiteral("  c.CIDADE || ' - ' || c.UF as LOCAL") << QStringLiteral("from CLIENTES c")
          << QStringLiteral("  inner join PEDIDOS p on p.CLIENTE_ID = c.ID")
          << QStringLiteral("  left join VENDEDORES v on v.ID = p.VENDEDOR_ID and v.ATIVO = 'S'")
          << QStringLiteral("  left join (select r.CLIENTE_ID, count(*) as N from ROTAS r group by r.CLIENTE_ID) r on "
                            "r.CLIENTE_ID = c.ID")
          << QStringLiteral("where p.EMISSAO between :INICIO and :FIM")
          << QStringLiteral("  and c.UF in ('SP', 'RJ', 'MG', 'PR', 'SC', 'RS')") << QStringLiteral("  and p.TOTAL > 0")
          << QStringLiteral("  and not exists (select 1 from BLOQUEIOS b where b.CLIENTE_ID = c.ID)")
          << QStringLiteral("  and (c.TIPO = 'F' or c.TIPO = 'J')")
          << QStringLiteral("  and cast(p.EMISSAO as date) >= date '2024-01-01' - interval '90' day")
          << QStringLiteral("group by c.ID, c.NOME, c.UF, c.CIDADE") << QStringLiteral("having sum(p.TOTAL) > 1000")
          << QStringLiteral("  and count(*) > 2") << QStringLiteral("order by c.UF, T1 desc, c.NOME");
    // Inserting before the last line keeps "order by" last; seven condition lines fill the having
    // clause up to exactly kLines.
    while (lines.size() < kLines)
        lines.insert(lines.size() - 1, QStringLiteral("  and p.OBS not like '%%cancel%%'"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

int main()
{
    const QString sql = statement();
    const TSyntaxProvider provider{SqlSyntax::Firebird, {}};
    Qb::TQueryModel model;
    Qb::ParseError error;
    // Parsed once outside the timing, so `model` is ready for the write-back loop; a statement the
    // reader rejects ends the run with its message and position.
    if (!Qb::TQueryModel::parse(sql, model, error, provider)) {
        std::fprintf(stderr, "not read: %s at %d\n", qPrintable(error.message), error.position);
        return 1;
    }
    // The baseline; aborting on an empty token list both uses the result and stops a run that
    // measured nothing.
    const double tokens = best([&] {
        const QList<Qb::SqlToken> t = Qb::tokenizeSql(sql, provider.dialect);
        if (t.isEmpty())
            std::abort();
    });
    const double read = best([&] {
        // A fresh model each round, so no round reads into what an earlier one left.
        Qb::TQueryModel m;
        if (!Qb::TQueryModel::parse(sql, m, error, provider))
            std::abort();
    });
    const double write = best([&] {
        // Generates from the model filled before the timing, so only writing is measured.
        if (model.generate(provider).isEmpty())
            std::abort();
    });
    // Lines are counted as newlines plus one, since the join leaves no trailing newline.
    std::printf("statement: %d lines, %d characters, %d columns\n", int(sql.count(QLatin1Char('\n')) + 1),
                int(sql.size()), int(model.columns.size()));
    std::printf("%-28s %8.3f ms\n", "tokenize (baseline)", tokens);
    // The ratios are multiples of the tokenizer's time, e.g. 2.0 when reading takes twice as long
    // as tokenizing.
    std::printf("%-28s %8.3f ms   ratio %5.1f\n", "read into the model", read, read / tokens);
    std::printf("%-28s %8.3f ms   ratio %5.1f\n", "write back", write, write / tokens);
    return 0;
}
