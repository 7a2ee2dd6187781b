#pragma once

#include "platform/controls/edit.h"

#include <QDate>
#include <QPointer>

#include <functional>

class QCalendarWidget;
class QLineEdit;

// Drops a calendar down under `edit` on `date`, a popup that closes on a click elsewhere and
// deletes itself when closed. It has the keyboard: the arrow keys move from day to day. A click
// on a day, or Enter on the day reached, closes it and hands that day to `chosen`.
QCalendarWidget* dropDownCalendar(QLineEdit* edit, QDate date, std::function<void(QDate)> chosen);

// A date typed as text in the short date format, with a button at its right end that drops a
// calendar down; a day chosen there becomes the text. Nothing checks the text while it is typed:
// the caller converts it (StrToDate) when it needs the date.
class TDateEdit : public TCustomEdit
{
    Q_OBJECT
    Q_PROPERTY(TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Controls::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(qint32 MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(qint32 TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TMethod OnChange READ OnChange WRITE SetOnChange)

public:
    Q_INVOKABLE explicit TDateEdit(TComponent* AOwner = nullptr);

    // Drops the calendar down on the date of the text (today when the text is no date).
    void DropDown();
    // The calendar while it is dropped down, else null.
    QCalendarWidget* calendar() const;

private:
    QPointer<QCalendarWidget> m_calendar;
};
