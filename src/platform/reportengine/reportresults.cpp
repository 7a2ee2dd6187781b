/*
 * Keeps the running values of a report's result controls while the report prints. collect walks
 * the control tree once, fixing each result's dataset, resetting scope and parsed formula.
 * accumulate then takes each record of a dataset into the results that compute over it. resetScope
 * and resetAfterPrint clear them at group, sub-detail or band boundaries, and text formats what
 * one result prints at that moment. Plain fields are read through the caller's CursorFinder and
 * formula fields through its FieldReader; a failure while reading becomes an EReportError prefixed
 * with the result's name.
 */
#include "platform/reportengine/reportresults.h"

#include "platform/db/datasource.h"
#include "platform/db/formatsettings.h"
#include "platform/report/rlband.h"
#include "platform/report/rldbtext.h"
#include "platform/report/rlgroup.h"
#include "platform/report/rlreport.h"
#include "platform/report/rlsubdetail.h"
#include "platform/reportengine/datacursor.h"
#include "platform/reportengine/reporterror.h"

namespace {

QString nameOf(const TComponent* c)
{
    // A control without a name is named by its class, so error messages still point at something.
    return c->Name().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->Name();
}

// The data source a result computes over: its own, else that of the sub-detail or report it
// prints in.
TDataSource* sourceOf(const TRLDBResult& result)
{
    if (result.DataSource())
        return result.DataSource();
    // The nearest sub-detail or report up the parents decides, even one without a data source: the
    // search stops there and may return null.
    for (TWinControl* p = result.Parent(); p; p = p->Parent()) {
        if (auto* sub = qobject_cast<TRLSubDetail*>(p))
            return sub->DataSource();
        if (auto* report = qobject_cast<TRLReport*>(p))
            return report->DataSource();
    }
    return nullptr;
}

const TRLCustomSite* scopeOf(const TRLDBResult& result)
{
    // A result with no group or sub-detail above it gets a null scope, which resetScope matches
    // only when passed null.
    for (TWinControl* p = result.Parent(); p; p = p->Parent())
        if (qobject_cast<TRLGroup*>(p) || qobject_cast<TRLSubDetail*>(p))
            return static_cast<const TRLCustomSite*>(p);
    return nullptr;
}

bool isInside(const TRLCustomControl* control, const TRLCustomControl* container)
{
    // The walk starts at the parent, so no control counts as inside itself.
    for (auto* p = control->Parent(); p; p = p->Parent())
        if (p == container)
            return true;
    return false;
}

} // namespace

ReportResults::ReportResults(FieldReader fields, CursorFinder cursors)
    : m_fields(std::move(fields)), m_cursors(std::move(cursors))
{
}

ReportResults::~ReportResults() = default;

void ReportResults::collect(TRLCustomControl& container)
{
    // The search is depth-first, with each child checked and then searched, so results are kept in
    // tree order.
    for (int i = 0; i < container.ControlCount(); ++i) {
        auto* child = qobject_cast<TRLCustomControl*>(container.Controls(i));
        if (!child)
            continue;
        if (auto* result = qobject_cast<TRLDBResult*>(child)) {
            Result r;
            r.control = result;
            r.scope = scopeOf(*result);
            TDataSource* source = sourceOf(*result);
            r.dataSet = source ? source->DataSet() : nullptr;
            // A result without a dataset fails here, before anything prints, rather than at its
            // first record.
            if (!r.dataSet)
                throw EReportError(QStringLiteral("%1: no data source to compute over").arg(nameOf(result)));
            // A formula wins over DataField when both are set; it is parsed once here, and a parse
            // error names the result.
            if (!result->DataFormula().isEmpty()) {
                try {
                    r.formula.emplace(result->DataFormula());
                } catch (const EExpressionError& e) {
                    throw EReportError(QStringLiteral("%1: the formula \"%2\" is wrong: %3")
                                           .arg(nameOf(result), result->DataFormula(), e.message()));
                }
            } else if (result->DataField().isEmpty()) {
                throw EReportError(QStringLiteral("%1: neither a field nor a formula to compute").arg(nameOf(result)));
            }
            m_results.push_back(std::move(r));
        }
        collect(*child);
    }
}

void ReportResults::reset(Result& r)
{
    r.count = 0;
    // A count of zero marks the result as empty. text then prints nothing for average, min and
    // max, and the next accumulated value becomes first, min and max.
    r.sum = r.min = r.max = 0;
    r.first = r.last = QVariant();
    r.firstText.clear();
    r.lastText.clear();
}

void ReportResults::accumulate(TDataSet* dataSet)
{
    for (Result& r : m_results) {
        // Results bound to other datasets keep their values untouched.
        if (r.dataSet != dataSet)
            continue;
        QVariant value;
        QString text;
        try {
            if (r.formula) {
                value = r.formula->evaluate(
                    [&](const QString& set, const QString& field) { return m_fields(dataSet, set, field); });
                text = expressionValueText(value);
            } else {
                DataCursor& cursor = m_cursors(dataSet);
                value = cursor.value(r.control->DataField());
                text = cursor.text(r.control->DataField(), QString());
            }
        } catch (const EComponentModelError& e) {
            throw EReportError(QStringLiteral("%1: %2").arg(nameOf(r.control), e.message()));
        }
        // current is set even for a null that is then skipped, so riSimple always shows the latest
        // value.
        r.current = value;
        if (value.isNull() && !r.control->ComputeNulls())
            continue;
        if (r.count == 0) {
            r.first = value;
            r.firstText = text;
        }
        r.last = value;
        r.lastText = text;
        bool ok = false;
        // A null counted under ComputeNulls adds 0 and can become the min. A non-numeric value
        // counts and sets first and last but leaves sum, min and max alone. Values 5, null and "x"
        // with ComputeNulls give count 3, sum 5, min 0, max 5.
        const double number = value.isNull() ? 0 : value.toDouble(&ok);
        if (ok || value.isNull()) {
            r.sum += number;
            r.min = r.count == 0 ? number : std::min(r.min, number);
            r.max = r.count == 0 ? number : std::max(r.max, number);
        }
        ++r.count;
    }
}

void ReportResults::resetScope(const TRLCustomSite* site)
{
    for (Result& r : m_results)
        if (r.scope == site)
            reset(r);
}

void ReportResults::resetAfterPrint(const TRLCustomBand& band)
{
    for (Result& r : m_results)
        if (r.control->ResetAfterPrint() && isInside(r.control, &band))
            reset(r);
}

QString ReportResults::text(const TRLDBResult& control) const
{
    for (const Result& r : m_results) {
        if (r.control != &control)
            continue;
        const QString mask = control.DisplayMask();
        // The mask applies through FormatFloat; without one, expressionValueText formats. First,
        // last and simple values take the mask only when they are numbers.
        auto number = [&](double v) { return mask.isEmpty() ? expressionValueText(v) : FormatFloat(mask, v); };
        auto value = [&](const QVariant& v) {
            return isNumberValue(v) && !mask.isEmpty() ? number(v.toDouble()) : expressionValueText(v);
        };
        switch (control.Info()) {
        case RL::riSum:
            return number(r.sum);
        case RL::riCount:
            return QString::number(r.count);
        case RL::riAverage:
            // The divisor is the whole count, including nulls and non-numeric values: for 5, null
            // and "x" the average is 5 / 3.
            return r.count ? number(r.sum / r.count) : QString();
        case RL::riMin:
            return r.count ? number(r.min) : QString();
        case RL::riMax:
            return r.count ? number(r.max) : QString();
        case RL::riFirst:
            return value(r.first);
        case RL::riLast:
            return value(r.last);
        case RL::riFirstText:
            return r.firstText;
        case RL::riLastText:
            return r.lastText;
        case RL::riSimple:
            return value(r.current);
        }
    }
    // A control that collect never found prints empty.
    return QString();
}
