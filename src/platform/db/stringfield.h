#pragma once

#include "platform/db/field.h"

// A text column of at most Size characters (default 20). Assigning a longer text raises an error
// naming the field instead of cutting it.
class TStringField : public TField
{
    Q_OBJECT
    Q_PROPERTY(bool FixedChar MEMBER m_fixedChar)
    Q_PROPERTY(bool Transliterate MEMBER m_transliterate)

public:
    static constexpr int kDefaultSize = 20;
    // The longest text a string field takes; longer columns are memo fields.
    static constexpr int kMaxSize = 32767;

    Q_INVOKABLE explicit TStringField(TComponent* AOwner = nullptr);

    QVariant convertValue(const QVariant& value) const override;

protected:
    void checkSize(int size) const override;
    int defaultDisplayWidth() const override { return m_size; }

private:
    bool m_fixedChar = false;
    bool m_transliterate = true;
};

// A text column of wide characters; stored and handled like TStringField.
class TWideStringField : public TStringField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TWideStringField(TComponent* AOwner = nullptr);
};
