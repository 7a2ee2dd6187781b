#pragma once

#include "platform/report/rlfilter.h"
#include "platform/report/rltypes.h"

// Writes prepared pages as one HTML file (every page a positioned block, so a browser shows and
// prints them as laid out); DocumentStyle is kept for the stream.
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
