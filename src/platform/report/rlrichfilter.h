#pragma once

#include "platform/report/rlfilter.h"

// Writes prepared pages as a rich-text (RTF) document that word processors open.
class TRLRichFilter : public TRLCustomFilter
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TRLRichFilter(TComponent* AOwner = nullptr);

    QString defaultExtension() const override { return QStringLiteral(".rtf"); }
};
