/*
 * Gives RLExpression a component face: each Evaluate call parses its formula anew and reads fields
 * from datasets found by name among the owner's components, using each dataset's current record.
 */
#include "platform/report/rlexpressionparser.h"

#include "platform/db/databaseerror.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/report/rlexpression.h"

TRLExpressionParser::TRLExpressionParser(TComponent* AOwner) : TComponent(AOwner) {}

QVariant TRLExpressionParser::Evaluate(const QString& expression) const
{
    // An empty argument falls back to the Expression property. Nothing is cached, so the formula
    // is parsed again on every call.
    const RLExpression formula(expression.isEmpty() ? m_expression : expression);
    return formula.evaluate([this](const QString& dataSetName, const QString& field) -> QVariant {
        if (dataSetName.isEmpty())
            throw EDatabaseError(
                QStringLiteral("%1: field '%2' must be named after its dataset (DataSet.%2)").arg(Name(), field));
        // Datasets are looked up among the owner's components, or among this component's when it
        // has no owner.
        const TComponent* owner = Owner() ? Owner() : this;
        auto* dataSet = qobject_cast<TDataSet*>(owner->FindComponent(dataSetName));
        if (!dataSet)
            throw EDatabaseError(QStringLiteral("%1: dataset '%2' not found").arg(Name(), dataSetName));
        return dataSet->FieldByName(field)->Value();
    });
}
