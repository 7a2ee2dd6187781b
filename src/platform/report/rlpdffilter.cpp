/*
 * Implements the PDF filter, which owns one document-information object parented to itself, and
 * that object's Assign, which copies published properties from another instance and leaves other
 * sources to the base.
 */
#include "platform/report/rlpdffilter.h"

TRLPDFFilterDocumentInfo::TRLPDFFilterDocumentInfo(QObject* parent) : TPersistent(parent) {}

void TRLPDFFilterDocumentInfo::Assign(const TPersistent* source)
{
    if (qobject_cast<const TRLPDFFilterDocumentInfo*>(source)) {
        assignPublishedProperties(source);
        return;
    }
    TPersistent::Assign(source);
}

TPersistent* TRLPDFFilterDocumentInfo::GetOwner() const
{
    return qobject_cast<TPersistent*>(parent());
}

TRLPDFFilter::TRLPDFFilter(TComponent* AOwner)
    : TRLCustomFilter(AOwner, QStringLiteral("PDF Document")), m_documentInfo(new TRLPDFFilterDocumentInfo(this))
{
}
