#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

class TDataSource;
class TRLCustomControl;
class TRLDBResult;

// What a print item may ask of the report being prepared: field texts through the engine's data
// cursors, formulas, results and the numbers of the page and record. Errors name `who`.
class PrintContext
{
public:
    virtual ~PrintContext() = default;

    // `source` may be null: the control then reads the data source of the report or sub-detail
    // it prints in.
    virtual QString fieldText(const TRLCustomControl& who, TDataSource* source, const QString& field,
                              const QString& mask) = 0;
    virtual QByteArray fieldBytes(const TRLCustomControl& who, TDataSource* source, const QString& field) = 0;
    virtual QVariant formula(const TRLCustomControl& who, const QString& formula) = 0;
    virtual QString resultText(const TRLDBResult& result) = 0;

    virtual int pageNumber() const = 0;
    virtual int recordNumber() const = 0;
    virtual int detailCount() const = 0;
    virtual int copyNumber() const = 0;
    virtual QString title() const = 0;
    virtual QDateTime now() const = 0;
};
