#pragma once

#include "platform/report/rlcustomcontrol.h"

// A value the report engine knows by itself: the page number, the page count, the date, the
// time, the report's title, the record number. Printed after the prefix Text.
class TRLSystemInfo : public TRLCustomControl
{
    Q_OBJECT
    Q_PROPERTY(RL::TRLControlAlign Align READ ControlAlign WRITE SetControlAlign)
    Q_PROPERTY(RL::TRLTextAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(RL::TRLInfoType Info READ Info WRITE SetInfo)
    Q_PROPERTY(RL::TRLTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    Q_INVOKABLE explicit TRLSystemInfo(TComponent* AOwner = nullptr);

    RL::TRLInfoType Info() const { return m_info; }
    void SetInfo(RL::TRLInfoType info);

    // The prefix and the kind of value in brackets: "Page: [PageNumber]".
    QString designText() const override;

protected:
    void adjustSize() override;

private:
    RL::TRLInfoType m_info = RL::itDate;
};
