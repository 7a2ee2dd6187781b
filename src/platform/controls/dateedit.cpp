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
    if (!m_calendar) {
        // A popup of the edit: it closes on a click outside, and goes with the edit.
        m_calendar = new QCalendarWidget(lineEdit());
        m_calendar->setWindowFlags(Qt::Popup);
        QObject::connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate date) {
            m_calendar->hide();
            SetText(DateToStr(date));
            lineEdit()->setFocus();
            SelectAll();
        });
    }
    const std::optional<QDate> current = StrToDate(Text());
    m_calendar->setSelectedDate(current ? *current : QDate::currentDate());
    m_calendar->move(lineEdit()->mapToGlobal(QPoint(0, lineEdit()->height())));
    m_calendar->show();
}
