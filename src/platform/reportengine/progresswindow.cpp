/*
 * Shows a modal dialog with a status label and a Cancel button while a report is prepared, and
 * provides the default factory that makes one titled after the report. Every progress call
 * rewrites the label. The window only appears, and pending events only run, once at least 100 ms
 * have passed since the last time. Cancel sets a flag that the engine reads on its next progress
 * call.
 */
#include "platform/reportengine/progresswindow.h"

#include "platform/report/rlreport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// How often the window lets the program handle input while a report is prepared.
constexpr int kEventIntervalMs = 100;
} // namespace

ProgressWindow::ProgressWindow(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setMinimumWidth(320);
    layout->addWidget(m_status);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // Cancel and closing the window both stop the preparation.
    connect(buttons, &QDialogButtonBox::rejected, this, &ProgressWindow::reject);
    // Closing the window also emits rejected, so both Cancel and closing reach cancel(), which
    // only sets the flag.
    connect(this, &QDialog::rejected, this, &ProgressWindow::cancel);
    m_sinceEvents.start();
    // The timer has only just started, so this call fills the label without showing the window.
    progress(0, 0);
}

QString ProgressWindow::statusText() const
{
    return m_status->text();
}

void ProgressWindow::progress(int pages, int records)
{
    m_status->setText(tr("Preparing: page %1, %2 records").arg(pages).arg(records));
    // The window is shown lazily here, so a preparation shorter than the interval never shows it
    // at all.
    if (m_sinceEvents.elapsed() >= kEventIntervalMs) {
        if (!isVisible())
            show();
        QApplication::processEvents();
        m_sinceEvents.restart();
    }
}

ProgressWindowFactory& progressWindowFactory()
{
    static ProgressWindowFactory factory = [](TRLReport& report) -> std::unique_ptr<ProgressSink> {
        return std::make_unique<ProgressWindow>(report.Title());
    };
    return factory;
}
