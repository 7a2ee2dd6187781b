/*
 * Adds a calendar button to the data-aware edit box. The button opens a drop-down calendar on the
 * field's date, or on today when the field is empty. The chosen day goes through the edit box's
 * data link, which puts the dataset into edit and marks the field modified.
 */
#include "platform/dbcontrols/dbdateedit.h"
#include "platform/controls/dateedit.h"
#include "platform/controls/standardicons.h"

#include "platform/controls/showexception.h"
#include "platform/db/field.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>

TDBDateEdit::TDBDateEdit(TComponent* AOwner) : TDBEdit(AOwner)
{
    // The trailing position places the button inside the box, at its right end.
    m_calendarAction = lineEdit()->addAction(standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_calendarAction->setToolTip(QStringLiteral("Calendário"));
    QObject::connect(m_calendarAction, &QAction::triggered, this, guarded([this] { showCalendar(); }));
}

QDate TDBDateEdit::fieldDate() const
{
    TField* f = Field();
    if (!f || f->IsNull())
        return QDate();
    return f->AsDateTime().date();
}

void TDBDateEdit::chooseDate(const QDate& date)
{
    TField* f = Field();
    // An invalid date, a read-only box or a dataset that cannot be modified is ignored without a
    // message.
    if (!f || ReadOnly() || !dataLink()->canModify() || !date.isValid())
        return;
    if (!dataLink()->edit())
        return;
    // The time part is left unset; only the day comes from the calendar.
    f->SetAsDateTime(QDateTime(date, QTime()));
    dataLink()->setModified();
}

void TDBDateEdit::showCalendar()
{
    if (!Field() || ReadOnly() || !dataLink()->canModify())
        return;
    const QDate current = fieldDate();
    dropDownCalendar(lineEdit(), current.isValid() ? current : QDate::currentDate(),
                     guarded([this](QDate date) { chooseDate(date); }));
}
