#pragma once

#include "platform/base/component.h"

// The expression evaluator results and groups use to compute formulas over fields. On a report
// form it holds an Expression the designer can edit; evaluating it is the engine's work.
class TRLExpressionParser : public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Expression READ Expression WRITE SetExpression)

public:
    Q_INVOKABLE explicit TRLExpressionParser(TComponent* AOwner = nullptr);

    QString Expression() const { return m_expression; }
    void SetExpression(const QString& expression) { m_expression = expression; }

private:
    QString m_expression;
};
