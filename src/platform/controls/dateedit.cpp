/*
 * Gives the date edit its drop-down calendar. The button at the line edit's trailing end calls
 * DropDown, which opens a popup through dropDownCalendar on the text's date. When a day is taken,
 * DropDown writes it back with DateToStr, refocuses the line edit and selects all of it.
 */
#include "platform/controls/dateedit.h"
#include "platform/controls/standardicons.h"

#include "platform/base/formatsettings.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QStyle>

TDateEdit::TDateEdit(TComponent* AOwner) : TCustomEdit(AOwner, new QLineEdit)
{
    QAction* drop = lineEdit()->addAction(standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    drop->setToolTip(QStringLiteral("Calendário"));
    QObject::connect(drop, &QAction::triggered, this, [this] { DropDown(); });
}

QCalendarWidget* TDateEdit::calendar() const
{
    return m_calendar && m_calendar->isVisible() ? m_calendar : nullptr;
}

void TDateEdit::DropDown()
{
    const std::optional<QDate> current = StrToDate(Text());
    // m_calendar is a QPointer, so calendar() returns null once the closed popup has deleted
    // itself. Each DropDown call opens a new popup.
    m_calendar = dropDownCalendar(lineEdit(), current ? *current : QDate::currentDate(), [this](QDate date) {
        SetText(DateToStr(date));
        lineEdit()->setFocus();
        SelectAll();
    });
}

QCalendarWidget* dropDownCalendar(QLineEdit* edit, QDate date, std::function<void(QDate)> chosen)
{
    auto* calendar = new QCalendarWidget(edit);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setSelectedDate(date);
    const auto take = [calendar, chosen = std::move(chosen)](QDate day) {
        // A double click is a click and then Enter: the day is taken once.
        if (!calendar->isVisible())
            return;
        calendar->close();
        chosen(day);
    };
    QObject::connect(calendar, &QCalendarWidget::clicked, calendar, take);
    QObject::connect(calendar, &QCalendarWidget::activated, calendar, take);
    // A popup is a top-level window, so it is placed at the edit's bottom-left corner in screen
    // coordinates.
    calendar->move(edit->mapToGlobal(QPoint(0, edit->height())));
    calendar->show();
    // The keys go to the days, not to the popup window around them.
    calendar->setFocus();
    return calendar;
}
