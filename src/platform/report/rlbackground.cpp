/*
 * Stores a picture and a stretch flag for a report page background, re-emits the picture's Changed
 * signal and copies both fields from another background in Assign.
 */
#include "platform/report/rlbackground.h"

TRLBackground::TRLBackground(QObject* parent) : TPersistent(parent), m_picture(new TPicture(this))
{
    connect(m_picture, &TPicture::Changed, this, &TRLBackground::Changed);
}

void TRLBackground::SetStretch(bool on)
{
    m_stretch = on;
    Q_EMIT Changed();
}

void TRLBackground::Assign(const TPersistent* source)
{
    if (auto* other = qobject_cast<const TRLBackground*>(source)) {
        m_picture->Assign(other->m_picture);
        SetStretch(other->m_stretch);
        return;
    }
    TPersistent::Assign(source);
}

TPersistent* TRLBackground::GetOwner() const
{
    return qobject_cast<TPersistent*>(parent());
}
