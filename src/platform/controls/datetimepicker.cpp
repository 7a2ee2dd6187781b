#include "platform/controls/datetimepicker.h"

#include "platform/controls/showexception.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>

#include <cmath>

using namespace Controls;

namespace {
// A time box shows the locale's long time, seconds included (a time it holds is the time it
// shows), without the time zone that format may end with.
QString timeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    return format.trimmed();
}

// Typing into a date or time box as into the desktop's own: a click chooses the whole field under
// the pointer, so digits typed next replace it (Qt's box would place a cursor in the full field
// and refuse every digit); digits that fill a field move on to the next, which they then replace
// whole; and a separator typed just after them does not skip a field, so "06:18:51" and
// "061851" both give 06:18:51.
class TypeIntoFields : public QObject
{
public:
    explicit TypeIntoFields(QDateTimeEdit* edit) : QObject(edit), m_edit(edit), m_line(edit->findChild<QLineEdit*>())
    {
        m_edit->installEventFilter(this);
        if (m_line)
            m_line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_line && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !m_line->hasSelectedText()) {
            m_edit->setSelectedSection(m_edit->currentSection());
            m_digitField = -1;
        } else if (watched == m_edit && event->type() == QEvent::KeyPress
                   && !isModifier(static_cast<QKeyEvent*>(event)->key())) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            const QChar c = text.size() == 1 ? text.at(0) : QChar();
            // The field the box moved on to by itself is typed over whole too.
            const bool movedOn = m_digitField >= 0 && m_edit->currentSectionIndex() != m_digitField;
            if (movedOn && (c.isDigit() || c.isPunct()))
                m_edit->setSelectedSection(m_edit->currentSection());
            m_digitField = c.isDigit() ? m_edit->currentSectionIndex() : -1;
            if (movedOn && c.isPunct())
                return true;
        }
        return false;
    }

private:
    // A key held with another (the Shift of a ":") is no key of its own.
    static bool isModifier(int key)
    {
        return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr
               || key == Qt::Key_Meta;
    }

    QDateTimeEdit* m_edit;
    QLineEdit* m_line; // where the clicks land
    // The field the last key, a digit, was typed into; -1 when the last key was no digit.
    int m_digitField = -1;
};

double today()
{
    return std::trunc(toDateTimeValue(QDateTime(QDate::currentDate(), QTime(0, 0))));
}
}

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner, new QDateTimeEdit)
{
    m_dateTime = toDateTimeValue(QDateTime::currentDateTime());
    SetColor(Colors::clWindow);
    SetParentColor(false);
    SetTabStop(true);
    dateTimeEdit()->setCalendarPopup(true);
    new TypeIntoFields(dateTimeEdit()); // owned by the box
    SetBounds(0, 0, 186, 21);
    apply();
    connect(dateTimeEdit(), &QDateTimeEdit::dateTimeChanged, this, guarded([this](const QDateTime& value) {
                if (m_pushing)
                    return;
                m_dateTime = toDateTimeValue(value);
                if (!isLoading() && !isDesigning())
                    fire(m_onChange);
            }));
}

QDateTimeEdit* TDateTimePicker::dateTimeEdit() const
{
    return static_cast<QDateTimeEdit*>(m_widget.data());
}

void TDateTimePicker::apply()
{
    m_pushing = true;
    QDateTimeEdit* e = dateTimeEdit();
    const QLocale locale;
    if (m_kind == dtkTime)
        e->setDisplayFormat(timeFormat(locale));
    else
        e->setDisplayFormat(locale.dateFormat(m_dateFormat == dfLong ? QLocale::LongFormat : QLocale::ShortFormat));
    e->setCalendarPopup(m_kind == dtkDate && m_dateMode == dmComboBox);
    e->setMinimumDateTime(m_minDate != 0 ? fromDateTimeValue(m_minDate) : QDateTime(QDate(100, 1, 1), QTime(0, 0)));
    e->setMaximumDateTime(m_maxDate != 0 ? fromDateTimeValue(m_maxDate)
                                         : QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
    e->setDateTime(fromDateTimeValue(m_dateTime));
    m_pushing = false;
}

void TDateTimePicker::SetDateTime(double value)
{
    if (!isLoading()) {
        if (m_minDate != 0 && value < m_minDate)
            value = m_minDate;
        if (m_maxDate != 0 && value > m_maxDate)
            value = m_maxDate;
    }
    m_dateTime = value;
    apply();
}

void TDateTimePicker::SetDate(double value)
{
    // The day of `value` with the time of day already held.
    const double fraction = std::fabs(m_dateTime - std::trunc(m_dateTime));
    const double day = std::trunc(value);
    SetDateTime(day >= 0 ? day + fraction : day - fraction);
}

void TDateTimePicker::SetTime(double value)
{
    const double fraction = std::fabs(value - std::trunc(value));
    const double day = std::trunc(m_dateTime);
    SetDateTime(day >= 0 ? day + fraction : day - fraction);
}

void TDateTimePicker::SetMinDate(double value)
{
    m_minDate = value;
    apply();
}

void TDateTimePicker::SetMaxDate(double value)
{
    m_maxDate = value;
    apply();
}

void TDateTimePicker::SetKind(TDateTimeKind kind)
{
    m_kind = kind;
    apply();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat f)
{
    m_dateFormat = f;
    apply();
}

void TDateTimePicker::SetDateMode(TDTDateMode m)
{
    m_dateMode = m;
    apply();
}

// ---- TMonthCalendar ----------------------------------------------------------------------

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TWinControl(AOwner, new QCalendarWidget)
{
    m_date = today();
    SetControlStyle(ControlStyle() & ~csClickEvents);
    SetTabStop(true);
    calendar()->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar()->setSelectedDate(fromDateTimeValue(m_date).date());
    SetBounds(0, 0, 225, 160);
    connect(calendar(), &QCalendarWidget::clicked, this, guarded([this](QDate date) {
                if (m_pushing || isDesigning())
                    return;
                m_date = std::trunc(toDateTimeValue(QDateTime(date, QTime(0, 0))));
                Click();
            }));
}

QCalendarWidget* TMonthCalendar::calendar() const
{
    return static_cast<QCalendarWidget*>(m_widget.data());
}

void TMonthCalendar::SetDate(double value)
{
    m_date = std::trunc(value);
    m_pushing = true;
    calendar()->setSelectedDate(fromDateTimeValue(m_date).date());
    m_pushing = false;
}

void TMonthCalendar::applyRange()
{
    calendar()->setMinimumDate(m_minDate != 0 ? fromDateTimeValue(m_minDate).date() : QDate(100, 1, 1));
    calendar()->setMaximumDate(m_maxDate != 0 ? fromDateTimeValue(m_maxDate).date() : QDate(9999, 12, 31));
}

void TMonthCalendar::SetMinDate(double value)
{
    m_minDate = value;
    applyRange();
}

void TMonthCalendar::SetMaxDate(double value)
{
    m_maxDate = value;
    applyRange();
}

void TMonthCalendar::SetFirstDayOfWeek(TCalDayOfWeek d)
{
    m_firstDayOfWeek = d;
    calendar()->setFirstDayOfWeek(d == dowLocaleDefault ? QLocale().firstDayOfWeek() : Qt::DayOfWeek(int(d) + 1));
}

void TMonthCalendar::SetWeekNumbers(bool on)
{
    m_weekNumbers = on;
    calendar()->setVerticalHeaderFormat(on ? QCalendarWidget::ISOWeekNumbers : QCalendarWidget::NoVerticalHeader);
}
