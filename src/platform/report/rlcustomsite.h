#pragma once

#include "platform/report/rlcustomcontrol.h"

// A report control that stacks its bands: the report, a group and a sub-detail hold bands (and
// groups and sub-details) one below the other, full width, inside their content area, in the
// order the report prints them (by band kind: headers, records, footers) and, within one kind,
// in the order of their Top. A band's height is its own; where it sits is the site's. A group or a
// sub-detail grows when its bands need more room than it has.
class TRLCustomSite : public TRLCustomControl
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TRLCustomSite(TComponent* AOwner = nullptr);

    // The area the stacked children fill, in the site's coordinates.
    virtual QRect contentRect() const { return QRect(0, 0, Width(), Height()); }

    bool stacksChildren() const override { return true; }
    void AlignControls() override;

protected:
    TRLCustomSite(TComponent* AOwner, bool acceptsControls);

private:
    bool m_stacking = false;
};
