#pragma once

#include "platform/script/customscripter.h"

// The Basic engine of a report form: like the Pascal form engine, for scripts in Basic.
class TatBasicFormScripter : public TatCustomScripter
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TatBasicFormScripter(TComponent* AOwner = nullptr);

    QString languageName() const override { return QStringLiteral("Basic"); }
};
