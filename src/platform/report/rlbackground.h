#pragma once

#include "platform/base/persistent.h"
#include "platform/controls/graphics.h"

// A picture printed behind a report's page (a form, a letterhead), stretched to the page when
// Stretch is set and drawn at its own size in the top left corner otherwise.
class TRLBackground : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(TPicture* Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)

public:
    Q_INVOKABLE explicit TRLBackground(QObject* parent = nullptr);

    TPicture* Picture() const { return m_picture; }
    void SetPicture(TPicture* picture) { m_picture->Assign(picture); }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);

    void Assign(const TPersistent* source) override;
    TPersistent* GetOwner() const override;

Q_SIGNALS:
    void Changed();

private:
    TPicture* m_picture;
    bool m_stretch = false;
};
