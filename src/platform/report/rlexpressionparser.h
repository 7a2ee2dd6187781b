#pragma once

#include "platform/base/component.h"

#include <QVariant>

// The expression evaluator results and groups use to compute formulas over fields (RLExpression).
// On a report form it holds an Expression the designer can edit, and scripts evaluate formulas
// with it.
class TRLExpressionParser : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)

public:
    Q_INVOKABLE explicit TRLExpressionParser(TComponent* AOwner = nullptr);

    QString Expression() const { return m_expression; }
    void SetExpression(const QString& expression) { m_expression = expression; }

    // The value of `expression` (of Expression when empty) for the current records: fields are
    // named after a dataset of the form ("Vendas.VALOR"). Raises EExpressionError with the
    // column for a formula that does not parse, EDatabaseError for a dataset or field that does
    // not exist.
    Q_INVOKABLE QVariant Evaluate(const QString& expression = QString()) const;

private:
    QString m_expression;
};
