#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

// Acts as the user on the modal form a routine shows: each step runs in its own turn of the event
// loop, once a modal window is up, on the form of that window. Steps left when the object goes
// are dropped.
class ModalAnswer
{
public:
    using Step = std::function<void(TCustomForm& form)>;

    void start(QList<Step> steps)
    {
        m_steps = std::move(steps);
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(5);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* form = modal ? qobject_cast<TCustomForm*>(TControl::controlOf(modal)) : nullptr;
            if (!form)
                return;
            if (m_steps.isEmpty()) {
                m_timer->stop();
                return;
            }
            const Step step = m_steps.takeFirst();
            step(*form);
        });
        m_timer->start();
    }

    bool finished() const { return m_steps.isEmpty(); }

private:
    QList<Step> m_steps;
    std::unique_ptr<QTimer> m_timer;
};
