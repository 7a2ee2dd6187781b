#pragma once

#include "platform/dbcontrols/dbedit.h"

#include <QDate>

class QAction;

// An edit box for a date field with a calendar button at its right end: the button opens a
// month calendar on the field's date (today when it is empty), and the day chosen there is
// written into the field as if typed. Typing works as in TDBEdit; the field refuses text that is
// no date.
class TDBDateEdit : public TDBEdit
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TDBDateEdit(TComponent* AOwner = nullptr);

    // The button's action; tests trigger it.
    QAction* calendarAction() const { return m_calendarAction; }
    // Writes `date` into the field as the calendar does (puts the dataset into edit state).
    void chooseDate(const QDate& date);
    // The date the field holds, or an invalid date when it is empty or no date.
    QDate fieldDate() const;

private:
    void showCalendar();

    QAction* m_calendarAction;
};
