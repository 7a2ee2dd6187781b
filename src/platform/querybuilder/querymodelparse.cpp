// Reading back the statements TQueryModel::generate writes.
#include "platform/querybuilder/querymodel.h"

namespace Qb {

namespace {

enum class Tok { End, Word, Quoted, Number, String, Param, Symbol };

struct Token {
    Tok kind = Tok::End;
    QString text;  // a name without its quotes, a symbol, or the operand as written
    int pos = 0;
};

struct Failure {
    QString message;
    int pos;
};

QList<Token> tokenize(const QString& s)
{
    QList<Token> out;
    int i = 0;
    const int n = int(s.size());
    auto fail = [](const QString& m, int p) { throw Failure{m, p}; };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const int start = i;
        if (c.isLetter() || c == QLatin1Char('_')) {
            while (i < n && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_') || s.at(i) == QLatin1Char('$')))
                ++i;
            out << Token{Tok::Word, s.mid(start, i - start), start};
        } else if (c.isDigit()) {
            while (i < n && (s.at(i).isDigit() || s.at(i) == QLatin1Char('.')))
                ++i;
            out << Token{Tok::Number, s.mid(start, i - start), start};
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString name;
            ++i;
            for (;;) {
                if (i >= n)
                    fail(QStringLiteral("Unterminated quoted name"), start);
                if (s.at(i) == close) {
                    if (i + 1 < n && s.at(i + 1) == close) {
                        name += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += s.at(i++);
            }
            out << Token{Tok::Quoted, name, start};
        } else if (c == QLatin1Char('\'')) {
            ++i;
            for (;;) {
                if (i >= n)
                    fail(QStringLiteral("Unterminated string"), start);
                if (s.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && s.at(i + 1) == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out << Token{Tok::String, s.mid(start, i - start), start};
        } else if (c == QLatin1Char(':') && i + 1 < n && (s.at(i + 1).isLetter() || s.at(i + 1) == QLatin1Char('_'))) {
            ++i;
            while (i < n && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_')))
                ++i;
            out << Token{Tok::Param, s.mid(start, i - start), start};
        } else {
            static const QStringList two{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                         QStringLiteral("!=")};
            const QString pair = s.mid(i, 2);
            if (two.contains(pair)) {
                out << Token{Tok::Symbol, pair == QLatin1String("!=") ? QStringLiteral("<>") : pair, start};
                i += 2;
            } else if (QStringLiteral(",.()*=<>;-").contains(c)) {
                out << Token{Tok::Symbol, QString(c), start};
                ++i;
            } else {
                fail(QStringLiteral("Unexpected character \"%1\"").arg(c), start);
            }
        }
    }
    out << Token{Tok::End, QString(), n};
    return out;
}

// A column reference as written: up to three names and whether it ends in "*".
struct RawColumn {
    QStringList parts;  // [schema.]table.column or table.* (the "*" is the last part)
    int pos = 0;
};

class Parser
{
public:
    Parser(const QString& sql, const TSyntaxProvider& provider) : m_t(tokenize(sql)), m_provider(provider) {}

    TQueryModel run()
    {
        expectWord("select");
        if (acceptWord("distinct"))
            m_model.distinct = true;
        struct Item {
            RawColumn col;
            Aggregate agg;
            QString alias;
        };
        QList<Item> items;
        if (!acceptSymbol("*")) {
            do {
                Item it;
                it.agg = aggregate();
                if (it.agg != Aggregate::None) {
                    expectSymbol("(");
                    it.col = columnRef(true);
                    expectSymbol(")");
                } else {
                    it.col = columnRef(true);
                }
                if (acceptWord("as"))
                    it.alias = name();
                else if (isName() && !isKeyword())
                    it.alias = name();
                items << it;
            } while (acceptSymbol(","));
        }
        expectWord("from");
        tableRef();
        for (;;) {
            if (acceptSymbol(",")) {
                tableRef();
                continue;
            }
            JoinKind kind = JoinKind::Inner;
            bool cross = false;
            if (acceptWord("cross"))
                cross = true;
            else if (acceptWord("inner"))
                kind = JoinKind::Inner;
            else if (acceptWord("left"))
                kind = JoinKind::Left;
            else if (acceptWord("right"))
                kind = JoinKind::Right;
            else if (acceptWord("full"))
                kind = JoinKind::Full;
            else if (!peekWord("join"))
                break;
            if (!cross && kind != JoinKind::Inner)
                acceptWord("outer");
            expectWord("join");
            const QString right = tableRef();
            if (cross)
                continue;
            expectWord("on");
            do {
                const RawColumn a = columnRef(false);
                expectSymbol("=");
                const RawColumn b = columnRef(false);
                Join j;
                j.kind = kind;
                resolve(a, j.leftTable, j.leftColumn);
                resolve(b, j.rightTable, j.rightColumn);
                // The join's kind is stored from its left table's side.
                if (j.leftTable == right && j.rightTable != right)
                    j.kind = j.kind == JoinKind::Left ? JoinKind::Right
                                                      : j.kind == JoinKind::Right ? JoinKind::Left : j.kind;
                m_model.addJoin(j);
            } while (acceptWord("and"));
        }

        for (const Item& it : items) {
            Column c;
            resolve(it.col, c.table, c.column);
            c.aggregate = it.agg;
            c.alias = it.alias;
            m_model.columns << c;
        }
        if (acceptWord("where"))
            criteria(false);
        if (acceptWord("group")) {
            expectWord("by");
            do {
                const RawColumn r = columnRef(false);
                Column& c = columnFor(r, Aggregate::None);
                c.groupBy = true;
            } while (acceptSymbol(","));
        }
        if (acceptWord("having"))
            criteria(true);
        if (acceptWord("order")) {
            expectWord("by");
            do {
                const Aggregate agg = aggregate();
                if (agg != Aggregate::None)
                    expectSymbol("(");
                const RawColumn r = columnRef(true);
                if (agg != Aggregate::None)
                    expectSymbol(")");
                Column& c = columnFor(r, agg);
                c.sort = SortOrder::Asc;
                if (acceptWord("desc"))
                    c.sort = SortOrder::Desc;
                else
                    acceptWord("asc");
            } while (acceptSymbol(","));
        }
        acceptSymbol(";");
        if (cur().kind != Tok::End)
            throw Failure{QStringLiteral("Unexpected \"%1\"").arg(cur().text), cur().pos};
        return m_model;
    }

private:
    const Token& cur() const { return m_t.at(m_i); }
    bool peekWord(const char* w) const
    {
        return cur().kind == Tok::Word && cur().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool acceptWord(const char* w)
    {
        if (!peekWord(w))
            return false;
        ++m_i;
        return true;
    }
    void expectWord(const char* w)
    {
        if (!acceptWord(w))
            throw Failure{QStringLiteral("\"%1\" expected").arg(QLatin1String(w)), cur().pos};
    }
    bool acceptSymbol(const char* s)
    {
        if (cur().kind != Tok::Symbol || cur().text != QLatin1String(s))
            return false;
        ++m_i;
        return true;
    }
    void expectSymbol(const char* s)
    {
        if (!acceptSymbol(s))
            throw Failure{QStringLiteral("\"%1\" expected").arg(QLatin1String(s)), cur().pos};
    }
    bool isName() const { return cur().kind == Tok::Word || cur().kind == Tok::Quoted; }
    bool isKeyword() const
    {
        static const QStringList words{
            QStringLiteral("from"),  QStringLiteral("where"), QStringLiteral("group"), QStringLiteral("order"),
            QStringLiteral("having"), QStringLiteral("inner"), QStringLiteral("left"),  QStringLiteral("right"),
            QStringLiteral("full"),  QStringLiteral("cross"), QStringLiteral("join"),  QStringLiteral("on"),
            QStringLiteral("and"),   QStringLiteral("outer"), QStringLiteral("as"),    QStringLiteral("union"),
            QStringLiteral("except"), QStringLiteral("intersect"), QStringLiteral("limit"), QStringLiteral("offset"),
            QStringLiteral("natural"), QStringLiteral("using"), QStringLiteral("select"), QStringLiteral("into"),
            QStringLiteral("for"),   QStringLiteral("window"), QStringLiteral("fetch")};
        return cur().kind == Tok::Word && words.contains(cur().text.toLower());
    }
    QString name()
    {
        if (!isName() || isKeyword())
            throw Failure{QStringLiteral("Name expected"), cur().pos};
        const Token& t = m_t.at(m_i++);
        return t.kind == Tok::Word ? m_provider.foldUnquoted(t.text) : t.text;
    }
    Aggregate aggregate()
    {
        if (cur().kind != Tok::Word || m_i + 1 >= m_t.size() || m_t.at(m_i + 1).text != QLatin1String("("))
            return Aggregate::None;
        for (Aggregate a : {Aggregate::Count, Aggregate::Sum, Aggregate::Avg, Aggregate::Min, Aggregate::Max})
            if (cur().text.compare(aggregateText(a), Qt::CaseInsensitive) == 0) {
                ++m_i;
                return a;
            }
        throw Failure{QStringLiteral("Function \"%1\" is not supported").arg(cur().text), cur().pos};
    }
    RawColumn columnRef(bool star)
    {
        RawColumn r;
        r.pos = cur().pos;
        r.parts << name();
        while (acceptSymbol(".")) {
            if (star && acceptSymbol("*")) {
                r.parts << QStringLiteral("*");
                break;
            }
            r.parts << name();
        }
        if (r.parts.size() > 3)
            throw Failure{QStringLiteral("Too many parts in a column name"), r.pos};
        return r;
    }
    QString tableRef()
    {
        Table t;
        const int pos = cur().pos;
        t.name = name();
        if (acceptSymbol(".")) {
            t.schema = t.name;
            t.name = name();
        }
        if (acceptWord("as"))
            t.alias = name();
        else if (isName() && !isKeyword())
            t.alias = name();
        if (m_model.findTable(t.ref()))
            throw Failure{QStringLiteral("Table \"%1\" appears twice without an alias of its own").arg(t.ref()), pos};
        t.position = QPointF(20 + 220 * m_model.tables.size(), 20);
        m_model.tables << t;
        return t.ref();
    }
    void resolve(const RawColumn& r, QString& table, QString& column)
    {
        column = r.parts.last();
        if (r.parts.size() == 1) {
            if (m_model.tables.size() != 1)
                throw Failure{QStringLiteral("Column \"%1\" needs the name of its table").arg(column), r.pos};
            table = m_model.tables.first().ref();
            return;
        }
        const QString qualifier = r.parts.at(r.parts.size() - 2);
        const QString schema = r.parts.size() == 3 ? r.parts.first() : QString();
        for (const Table& t : m_model.tables) {
            const bool byAlias = !t.alias.isEmpty() && schema.isEmpty() && t.alias.compare(qualifier, Qt::CaseInsensitive) == 0;
            const bool byName = t.alias.isEmpty() && t.name.compare(qualifier, Qt::CaseInsensitive) == 0 &&
                                (schema.isEmpty() || t.schema.compare(schema, Qt::CaseInsensitive) == 0);
            if (byAlias || byName) {
                table = t.ref();
                return;
            }
        }
        throw Failure{QStringLiteral("Unknown table \"%1\"").arg(qualifier), r.pos};
    }
    Column& columnFor(const RawColumn& r, Aggregate agg)
    {
        QString table, column;
        resolve(r, table, column);
        for (Column& c : m_model.columns)
            if (c.table == table && c.column == column && c.aggregate == agg)
                return c;
        Column c;
        c.table = table;
        c.column = column;
        c.aggregate = agg;
        c.output = false;
        m_model.columns << c;
        return m_model.columns.last();
    }
    void criteria(bool aggregated)
    {
        do {
            const Aggregate agg = aggregate();
            if (aggregated != (agg != Aggregate::None))
                throw Failure{aggregated ? QStringLiteral("An aggregate expected") : QStringLiteral("An aggregate belongs in having"),
                              cur().pos};
            if (agg != Aggregate::None)
                expectSymbol("(");
            const RawColumn r = columnRef(false);
            if (agg != Aggregate::None)
                expectSymbol(")");
            Operator op = Operator::None;
            QString value;
            if (acceptWord("is")) {
                op = acceptWord("not") ? Operator::IsNotNull : Operator::IsNull;
                expectWord("null");
            } else {
                static const QList<std::pair<const char*, Operator>> ops{
                    {"=", Operator::Equal},   {"<>", Operator::NotEqual}, {"<", Operator::Less},
                    {"<=", Operator::LessEqual}, {">", Operator::Greater}, {">=", Operator::GreaterEqual}};
                for (const auto& [text, o] : ops)
                    if (acceptSymbol(text)) {
                        op = o;
                        break;
                    }
                if (op == Operator::None && acceptWord("like"))
                    op = Operator::Like;
                if (op == Operator::None)
                    throw Failure{QStringLiteral("An operator expected"), cur().pos};
                value = operand(op, r, agg);
                if (value.isEmpty())
                    continue;
            }
            Column* c = &columnFor(r, agg);
            if (c->op != Operator::None) {
                // A second criterion on the same column gets an entry of its own.
                Column extra = *c;
                extra.output = false;
                extra.alias.clear();
                extra.sort = SortOrder::None;
                extra.groupBy = false;
                m_model.columns << extra;
                c = &m_model.columns.last();
            }
            c->op = op;
            c->value = value;
        } while (acceptWord("and"));
    }
    // The right side of a criterion. A column there makes a join (empty result).
    QString operand(Operator op, const RawColumn& left, Aggregate agg)
    {
        const Token& t = cur();
        if (t.kind == Tok::Param || t.kind == Tok::String || t.kind == Tok::Number) {
            ++m_i;
            return t.text;
        }
        if (t.kind == Tok::Symbol && t.text == QLatin1String("-") && m_i + 1 < m_t.size() &&
            m_t.at(m_i + 1).kind == Tok::Number) {
            m_i += 2;
            return QLatin1Char('-') + m_t.at(m_i - 1).text;
        }
        if (isName() && op == Operator::Equal && agg == Aggregate::None) {
            const RawColumn right = columnRef(false);
            Join j;
            resolve(left, j.leftTable, j.leftColumn);
            resolve(right, j.rightTable, j.rightColumn);
            m_model.addJoin(j);
            return {};
        }
        throw Failure{QStringLiteral("A value or parameter expected"), t.pos};
    }

    QList<Token> m_t;
    TSyntaxProvider m_provider;
    int m_i = 0;
    TQueryModel m_model;
};

} // namespace

bool TQueryModel::parse(const QString& sql, TQueryModel& model, ParseError& error, const TSyntaxProvider& provider)
{
    try {
        model = Parser(sql, provider).run();
        return true;
    } catch (const Failure& f) {
        error = ParseError{f.message, f.pos};
        return false;
    }
}

} // namespace Qb
