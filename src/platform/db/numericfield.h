#pragma once

#include "platform/db/field.h"

#include <optional>

// Common part of number fields: right aligned, shown with DisplayFormat and edited with
// EditFormat (patterns such as "#,##0.00"). Empty text assigned to a number field makes it null.
class TNumericField : public TField
{
    Q_OBJECT
    Q_PROPERTY(QString DisplayFormat MEMBER m_displayFormat)
    Q_PROPERTY(QString EditFormat MEMBER m_editFormat)

public:
    Q_INVOKABLE explicit TNumericField(TComponent* AOwner = nullptr);

    QString displayFormat() const { return m_displayFormat; }
    QString editFormat() const { return m_editFormat; }

protected:
    Db::TAlignment defaultAlignment() const override { return Db::taRightJustify; }
    // Turns text into a number, or raises naming the field.
    double parseNumber(const QString& text, const QString& kind) const;
    // For the integer classes: a value as a 64-bit integer (text parsed, a float rounded; nullopt
    // for empty text, which makes the field null), raising for what is no integer; `low` and
    // `high` name the field's range in the message for a float no integer can hold.
    std::optional<qint64> toInteger(const QVariant& value, qint64 low, qint64 high) const;
    // An integer value as text, with the display or edit format when one is set.
    QString integerText(const QVariant& value, bool display) const;

    QString m_displayFormat;
    QString m_editFormat;
};

// A 32-bit integer column; MinValue and MaxValue, when either is set, narrow the range.
class TIntegerField : public TNumericField
{
    Q_OBJECT
    Q_PROPERTY(qint32 MaxValue MEMBER m_maxValue)
    Q_PROPERTY(qint32 MinValue MEMBER m_minValue)

public:
    Q_INVOKABLE explicit TIntegerField(TComponent* AOwner = nullptr);

    QVariant convertValue(const QVariant& value) const override;
    QString textOf(const QVariant& value, bool display) const override;

protected:
    // The range the column type can hold.
    qint64 m_lowest = std::numeric_limits<qint32>::min();
    qint64 m_highest = std::numeric_limits<qint32>::max();
    int defaultDisplayWidth() const override { return 11; }

private:
    qint32 m_maxValue = 0;
    qint32 m_minValue = 0;
};

// A 16-bit signed integer field.
class TSmallintField : public TIntegerField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSmallintField(TComponent* AOwner = nullptr);
};

// A 16-bit unsigned integer field.
class TWordField : public TIntegerField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TWordField(TComponent* AOwner = nullptr);
};

// An integer the database numbers itself; read-only to editors unless set otherwise.
class TAutoIncField : public TIntegerField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TAutoIncField(TComponent* AOwner = nullptr);
};

// A 64-bit integer field.
class TLargeintField : public TNumericField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TLargeintField(TComponent* AOwner = nullptr);

    QVariant convertValue(const QVariant& value) const override;
    QString textOf(const QVariant& value, bool display) const override;

protected:
    int defaultDisplayWidth() const override { return 15; }
};

// A floating-point column. Currency shows money amounts with the currency symbol.
class TFloatField : public TNumericField
{
    Q_OBJECT
    Q_PROPERTY(bool Currency READ Currency WRITE SetCurrency)
    Q_PROPERTY(double MaxValue MEMBER m_maxValue)
    Q_PROPERTY(double MinValue MEMBER m_minValue)
    Q_PROPERTY(qint32 Precision MEMBER m_precision)

public:
    Q_INVOKABLE explicit TFloatField(TComponent* AOwner = nullptr);

    bool Currency() const { return m_currency; }
    void SetCurrency(bool on) { m_currency = on; }

    QVariant convertValue(const QVariant& value) const override;
    QString textOf(const QVariant& value, bool display) const override;

protected:
    bool m_currency = false;

private:
    double m_maxValue = 0;
    double m_minValue = 0;
    qint32 m_precision = 15;
};

// A floating-point field shown as money.
class TCurrencyField : public TFloatField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TCurrencyField(TComponent* AOwner = nullptr);
};

// A fixed-point column; Size is the number of decimals (default 4, at most 32).
class TBCDField : public TFloatField
{
    Q_OBJECT

public:
    static constexpr int kDefaultSize = 4;
    static constexpr int kMaxScale = 32;

    Q_INVOKABLE explicit TBCDField(TComponent* AOwner = nullptr);

protected:
    void checkSize(int size) const override;
};
