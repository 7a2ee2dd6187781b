/*
 * Sets up library options with the current and application directory markers on the search path
 * and default extensions, and copies options between TatLibOptions instances through their
 * published properties.
 */
#include "platform/script/liboptions.h"

TatLibOptions::TatLibOptions(QObject* parent)
    : TPersistent(parent), m_searchPath(new TStringList(this)), m_sourceFileExt(QStringLiteral(".psc")),
      m_compiledFileExt(QStringLiteral(".pcu")), m_formFileExt(QStringLiteral(".sfm"))
{
    m_searchPath->Add(QStringLiteral("$(CURDIR)"));
    m_searchPath->Add(QStringLiteral("$(APPDIR)"));
}

void TatLibOptions::Assign(const TPersistent* source)
{
    if (qobject_cast<const TatLibOptions*>(source)) {
        assignPublishedProperties(source);
        return;
    }
    // Any other source goes to the base Assign.
    TPersistent::Assign(source);
}

TPersistent* TatLibOptions::GetOwner() const
{
    return qobject_cast<TPersistent*>(parent());
}
