#pragma once

#include "platform/report/rlfilter.h"
#include "platform/report/rltypes.h"

// Writes prepared pages as HTML, one file per page, in the markup DocumentStyle names.
class TRLHTMLFilter : public TRLCustomFilter
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLHTMLDocumentStyle DocumentStyle READ DocumentStyle WRITE SetDocumentStyle)

public:
    Q_INVOKABLE explicit TRLHTMLFilter(TComponent* AOwner = nullptr);

    RL::TRLHTMLDocumentStyle DocumentStyle() const { return m_documentStyle; }
    void SetDocumentStyle(RL::TRLHTMLDocumentStyle style) { m_documentStyle = style; }

    QString defaultExtension() const override { return QStringLiteral(".htm"); }

private:
    RL::TRLHTMLDocumentStyle m_documentStyle = RL::dsOldStyle;
};
