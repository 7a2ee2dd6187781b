#pragma once

#include "platform/script/customscripter.h"

// A script engine for Pascal scripts.
class TatPascalScripter : public TatCustomScripter
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TatPascalScripter(TComponent* AOwner = nullptr);

    QString languageName() const override { return QStringLiteral("Pascal"); }
};

// The Pascal engine of a report form: its script handles the events of the form's components.
// The designer keeps the form's event handlers in the source of the last one on the form.
class TatPascalFormScripter : public TatPascalScripter
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TatPascalFormScripter(TComponent* AOwner = nullptr);
};
