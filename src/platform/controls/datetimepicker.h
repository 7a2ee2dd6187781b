/*
 * Declares two date controls, each keeping its value as a TDateTime double and pushing it into a
 * Qt widget it owns. TDateTimePicker holds the value in m_dateTime; every setter stores its field
 * and calls apply, which rewrites the whole QDateTimeEdit with m_pushing set so the widget's own
 * change signal is ignored. Only edits made in the box update m_dateTime and run OnChange, and not
 * while loading or designing. TMonthCalendar keeps a whole day in m_date, and a click on a day
 * runs Click. Limits of 0 fall back to the range 1 January 100 to 31 December 9999.
 */
#pragma once

#include "platform/controls/controltypes.h"
#include "platform/controls/control.h"

class QCalendarWidget;
class QDateTimeEdit;

// A date or time box with a drop-down calendar. Date and Time are TDateTime values (days since
// 30 December 1899 with the time of day as the fraction): setting Date keeps the time of day,
// setting Time keeps the day, and both read the whole value. A change by the user runs OnChange.
class TDateTimePicker : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(double Date READ Date WRITE SetDate)
    Q_PROPERTY(double Time READ Time WRITE SetTime)
    Q_PROPERTY(Controls::TDTDateFormat DateFormat READ DateFormat WRITE SetDateFormat)
    Q_PROPERTY(Controls::TDTDateMode DateMode READ DateMode WRITE SetDateMode)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(Controls::TDateTimeKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(double MaxDate READ MaxDate WRITE SetMaxDate)
    Q_PROPERTY(double MinDate READ MinDate WRITE SetMinDate)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowCheckbox READ ShowCheckbox WRITE SetShowCheckbox)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnEnter READ OnEnter WRITE SetOnEnter)
    Q_PROPERTY(TMethod OnExit READ OnExit WRITE SetOnExit)
    Q_PROPERTY(TMethod OnKeyDown READ OnKeyDown WRITE SetOnKeyDown)

public:
    // Starts at the current date and time, 186 by 21, with a typing filter so digits replace the
    // field under the pointer.
    Q_INVOKABLE explicit TDateTimePicker(TComponent* AOwner = nullptr);

    double DateTime() const { return m_dateTime; }
    // Clamps to MinDate and MaxDate, skipping each limit that is 0, but never while loading, so
    // stored values keep their order-independent form.
    void SetDateTime(double value);
    double Date() const { return m_dateTime; }
    // The held fraction is added away from zero, so on negative days the time of day stays the
    // same: day -2 with fraction 0.25 gives -2.25.
    void SetDate(double value);
    double Time() const { return m_dateTime; }
    // Takes only the fraction of `value` and puts it on the held day, signed as in SetDate.
    void SetTime(double value);
    // 0 means no limit.
    double MinDate() const { return m_minDate; }
    // The held value is left as it is; only the box's range changes.
    void SetMinDate(double value);
    double MaxDate() const { return m_maxDate; }
    void SetMaxDate(double value);
    Controls::TDateTimeKind Kind() const { return m_kind; }
    // dtkTime shows the locale's long time without its zone letters. The calendar pops up only for
    // dtkDate with dmComboBox.
    void SetKind(Controls::TDateTimeKind kind);
    Controls::TDTDateFormat DateFormat() const { return m_dateFormat; }
    void SetDateFormat(Controls::TDTDateFormat f);
    Controls::TDTDateMode DateMode() const { return m_dateMode; }
    void SetDateMode(Controls::TDTDateMode m);
    bool ShowCheckbox() const { return m_showCheckbox; }
    void SetShowCheckbox(bool on) { m_showCheckbox = on; }
    bool Checked() const { return m_checked; }
    void SetChecked(bool on) { m_checked = on; }

    TMethod OnChange() const { return m_onChange; }
    void SetOnChange(const TMethod& m) { m_onChange = m; }

    QDateTimeEdit* dateTimeEdit() const;

private:
    // Writes format, popup, range and value to the box, in that order, so the value is set after
    // the range that may limit it.
    void apply();

    double m_dateTime;
    double m_minDate = 0;
    double m_maxDate = 0;
    Controls::TDateTimeKind m_kind = Controls::dtkDate;
    Controls::TDTDateFormat m_dateFormat = Controls::dfShort;
    Controls::TDTDateMode m_dateMode = Controls::dmComboBox;
    bool m_showCheckbox = false;
    bool m_checked = true;
    // True only inside apply, so the widget's dateTimeChanged is not taken as a user edit.
    bool m_pushing = false;
    TMethod m_onChange;
};

// A month calendar; Date is the chosen day (a TDateTime without time). Choosing a day runs
// OnClick.
class TMonthCalendar : public TWinControl
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(double Date READ Date WRITE SetDate)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(Controls::TCalDayOfWeek FirstDayOfWeek READ FirstDayOfWeek WRITE SetFirstDayOfWeek)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(double MaxDate READ MaxDate WRITE SetMaxDate)
    Q_PROPERTY(double MinDate READ MinDate WRITE SetMinDate)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool ShowToday READ ShowToday WRITE SetShowToday)
    Q_PROPERTY(bool ShowTodayCircle READ ShowTodayCircle WRITE SetShowTodayCircle)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool WeekNumbers READ WeekNumbers WRITE SetWeekNumbers)
    Q_PROPERTY(TMethod OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TMethod OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    // Starts at today, with csClickEvents removed so that Click runs only from a chosen day.
    Q_INVOKABLE explicit TMonthCalendar(TComponent* AOwner = nullptr);

    double Date() const { return m_date; }
    // Truncates to a whole day and selects it without running Click.
    void SetDate(double value);
    double MinDate() const { return m_minDate; }
    void SetMinDate(double value);
    double MaxDate() const { return m_maxDate; }
    void SetMaxDate(double value);
    Controls::TCalDayOfWeek FirstDayOfWeek() const { return m_firstDayOfWeek; }
    // Any value but dowLocaleDefault maps by int(d) + 1, so 0 gives Qt::Monday and 6 gives
    // Qt::Sunday.
    void SetFirstDayOfWeek(Controls::TCalDayOfWeek d);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on) { m_multiSelect = on; }
    bool ShowToday() const { return m_showToday; }
    void SetShowToday(bool on) { m_showToday = on; }
    bool ShowTodayCircle() const { return m_showTodayCircle; }
    void SetShowTodayCircle(bool on) { m_showTodayCircle = on; }
    bool WeekNumbers() const { return m_weekNumbers; }
    // On shows ISO week numbers down the side; off hides that column.
    void SetWeekNumbers(bool on);

    QCalendarWidget* calendar() const;

private:
    void applyRange();

    double m_date;
    double m_minDate = 0;
    double m_maxDate = 0;
    Controls::TCalDayOfWeek m_firstDayOfWeek = Controls::dowLocaleDefault;
    bool m_multiSelect = false;
    bool m_showToday = true;
    bool m_showTodayCircle = true;
    bool m_weekNumbers = false;
    // Set while SetDate selects a day, so that no click is handled then.
    bool m_pushing = false;
};
