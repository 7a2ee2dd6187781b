#pragma once

#include "platform/db/field.h"

// A date-and-time column, shown with DisplayFormat ("dd/mm/yyyy hh:nn") or the short date and long
// time of the format settings. AsFloat gives the day count since 30 December 1899 (the fraction is
// the time of day), as scripts and stored values expect.
class TDateTimeField : public TField
{
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat MEMBER m_displayFormat)

public:
    Q_INVOKABLE explicit TDateTimeField(TComponent* AOwner = nullptr);

    QVariant convertValue(const QVariant& value) const override;
    QString textOf(const QVariant& value, bool display) const override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;

    QString displayFormat() const { return m_displayFormat; }

protected:
    int defaultDisplayWidth() const override { return 19; }
    // The stored value of a date field's or a time field's date and time: its date or its time.
    virtual QVariant store(const QDate& date, const QTime& time) const { return QDateTime(date, time); }
    virtual QString plainText(const QDate& date, const QTime& time) const;

    QString m_displayFormat;
};

// A field that holds a date without a time.
class TDateField : public TDateTimeField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDateField(TComponent* AOwner = nullptr);

protected:
    QVariant store(const QDate& date, const QTime&) const override { return date; }
    QString plainText(const QDate& date, const QTime& time) const override;
    int defaultDisplayWidth() const override { return 10; }
};

// A field that holds a time of day without a date.
class TTimeField : public TDateTimeField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TTimeField(TComponent* AOwner = nullptr);

protected:
    QVariant store(const QDate&, const QTime& time) const override { return time; }
    QString plainText(const QDate& date, const QTime& time) const override;
    int defaultDisplayWidth() const override { return 8; }
};

// Day count since 30 December 1899 and back, the numeric form of dates in scripts.
double dateTimeToSerial(const QDateTime& value);
QDateTime serialToDateTime(double serial);
