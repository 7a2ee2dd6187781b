#pragma once

#include "platform/db/dbtypes.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// A record filter: a boolean expression over the fields of a record, evaluated by this layer and
// never handed to a database. It knows comparisons (= <> < > <= >=), AND, OR, NOT, parentheses,
// LIKE with % and _ wildcards, IS [NOT] NULL, IN (...), + - * /, quoted text ('...' or "..."),
// numbers, TRUE/FALSE/NULL, the functions UPPER, LOWER, TRIM, SUBSTRING, YEAR, MONTH and DAY,
// and field names, plain or in [brackets]. A quoted text ending in '*' compared with = matches
// as a prefix unless foNoPartialCompare is set. A comparison with a null is false.
class TFilterExpression
{
public:
    // Gives the handle of a field name, or -1 when the record has no such field.
    using Resolver = std::function<int(const QString& name)>;
    // Gives the value of the field with that handle in the record being tested.
    using ValueSource = std::function<QVariant(int handle)>;

    ~TFilterExpression();

    // Raises EFilterError naming the position and what was expected, or the unknown field.
    static std::unique_ptr<TFilterExpression> parse(const QString& text, const Resolver& resolve,
                                                    Db::TFilterOptions options = {});

    // True when the record passes; raises EFilterError for an operation the values do not allow
    // (a text divided by a number).
    bool matches(const ValueSource& values) const;

    struct Node;

private:
    TFilterExpression() = default;
    std::unique_ptr<Node> m_root;
    Db::TFilterOptions m_options;
};
