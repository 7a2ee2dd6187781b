#pragma once

#include "platform/db/field.h"

// A true/false column. DisplayValues ("True;False", or e.g. "Sim;Não") gives the texts shown and
// accepted; "True"/"False", "T"/"F", "S"/"N" and "1"/"0" are accepted as well.
class TBooleanField : public TField
{
    Q_OBJECT
    Q_PROPERTY(QString DisplayValues READ DisplayValues WRITE SetDisplayValues)

public:
    Q_INVOKABLE explicit TBooleanField(TComponent* AOwner = nullptr);

    QString DisplayValues() const { return m_displayValues; }
    void SetDisplayValues(const QString& values);

    QVariant convertValue(const QVariant& value) const override;
    QString textOf(const QVariant& value, bool display) const override;

protected:
    int defaultDisplayWidth() const override { return 5; }

private:
    QString m_displayValues = QStringLiteral("True;False");
    QString m_trueText = QStringLiteral("True");
    QString m_falseText = QStringLiteral("False");
};
