#pragma once

#include "platform/db/field.h"

// A column of at most Size bytes (default 16).
class TBytesField : public TField
{
    Q_OBJECT

public:
    static constexpr int kDefaultSize = 16;

    Q_INVOKABLE explicit TBytesField(TComponent* AOwner = nullptr);

    QVariant convertValue(const QVariant& value) const override;
    QString textOf(const QVariant& value, bool display) const override;

protected:
    void checkSize(int size) const override;
};

// Bytes of varying length up to Size.
class TVarBytesField : public TBytesField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TVarBytesField(TComponent* AOwner = nullptr);
};

// A column holding a list of values; Size is the number of elements.
class TArrayField : public TField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TArrayField(TComponent* AOwner = nullptr);

    QString textOf(const QVariant& value, bool display) const override;

protected:
    void checkSize(int size) const override;
};
