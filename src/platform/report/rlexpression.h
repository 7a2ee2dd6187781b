#pragma once

#include "platform/base/errors.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// A formula that cannot be parsed or evaluated; the message gives the column.
class EExpressionError : public EComponentModelError
{
    using EComponentModelError::EComponentModelError;
};

// A report formula: numbers, texts in single quotes, field names (NAME or DataSet.NAME), the
// arithmetic operators + - * / div mod, comparisons, and/or/not, parentheses and a few functions
// (Upper, Lower, Trim, Length, Copy, Round, Trunc, Abs, Str, FormatFloat, If). Parsed once into a
// tree, evaluated once per record with the field values a resolver hands out.
class RLExpression
{
public:
    // Field value by dataset name (empty for the report's own) and field name.
    using FieldResolver = std::function<QVariant(const QString& dataSet, const QString& field)>;

    // Nesting deeper than this is no formula a person writes; refused so parsing cannot exhaust
    // the stack.
    static constexpr int kMaxDepth = 200;

    // Raises EExpressionError with the column of the fault.
    explicit RLExpression(const QString& text);
    ~RLExpression();
    RLExpression(RLExpression&&) noexcept;
    RLExpression& operator=(RLExpression&&) noexcept;

    QVariant evaluate(const FieldResolver& fields) const;
    // The fields the formula reads, as "DataSet.FIELD" or "FIELD".
    QStringList fieldNames() const;
    const QString& text() const { return m_text; }

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
};

// Whether a value holds a number (of any integer or floating-point type).
bool isNumberValue(const QVariant& value);

// Text of a value as a report prints it: numbers with the fewest digits, booleans as True/False.
QString expressionValueText(const QVariant& value);
