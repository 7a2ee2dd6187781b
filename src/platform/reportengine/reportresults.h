#pragma once

#include "platform/report/rlexpression.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class DataCursor;
class TDataSet;
class TRLCustomBand;
class TRLCustomControl;
class TRLCustomSite;
class TRLDBResult;

// The running values of a report's result controls: each TRLDBResult sums, counts, averages or
// keeps the first, last, least or largest value of its field (or formula) over the records of its
// dataset. A result inside a group or sub-detail starts afresh with every run of it, one with
// ResetAfterPrint after its band prints. Raises EReportError naming the result at fault.
class ReportResults
{
public:
    // The value of a field a formula names: `dataSet` empty means `defaultSet`.
    using FieldReader = std::function<QVariant(TDataSet* defaultSet, const QString& dataSet, const QString& field)>;
    using CursorFinder = std::function<DataCursor&(TDataSet* dataSet)>;

    ReportResults(FieldReader fields, CursorFinder cursors);
    ~ReportResults();

    // Finds the results among the controls inside `container`, at any depth.
    void collect(TRLCustomControl& container);
    // Takes the current record of `dataSet` into every result that computes over it.
    void accumulate(TDataSet* dataSet);
    void resetScope(const TRLCustomSite* site);
    void resetAfterPrint(const TRLCustomBand& band);
    // What the result prints now, formatted with its DisplayMask.
    QString text(const TRLDBResult& control) const;

private:
    // One result control's running value and the formula that feeds it.
    struct Result {
        TRLDBResult* control = nullptr;
        TDataSet* dataSet = nullptr;
        std::optional<RLExpression> formula;
        // The group or sub-detail whose every run starts the result afresh; none for the report.
        const TRLCustomSite* scope = nullptr;
        int count = 0;
        double sum = 0, min = 0, max = 0;
        QVariant first, last, current;
        QString firstText, lastText;
    };

    static void reset(Result& r);

    FieldReader m_fields;
    CursorFinder m_cursors;
    std::vector<Result> m_results;
};
