#include "platform/dbcontrols/dbdateedit.h"
#include "platform/controls/standardicons.h"

#include "platform/controls/showexception.h"
#include "platform/db/field.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QStyle>

TDBDateEdit::TDBDateEdit(TComponent* AOwner) : TDBEdit(AOwner)
{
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
    if (!f || ReadOnly() || !dataLink()->canModify() || !date.isValid())
        return;
    if (!dataLink()->edit())
        return;
    f->SetAsDateTime(QDateTime(date, QTime()));
    dataLink()->setModified();
}

void TDBDateEdit::showCalendar()
{
    if (!Field() || ReadOnly() || !dataLink()->canModify())
        return;
    // A popup closes by itself when the user clicks elsewhere; it deletes itself when closed.
    auto* calendar = new QCalendarWidget(lineEdit());
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    const QDate current = fieldDate();
    calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar, guarded([this, calendar](QDate date) {
                         calendar->close();
                         chooseDate(date);
                     }));
    calendar->move(lineEdit()->mapToGlobal(QPoint(0, lineEdit()->height())));
    calendar->show();
}
