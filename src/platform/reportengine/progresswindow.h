#pragma once

#include "platform/reportengine/progress.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;

// The small window a long preparation shows: the report's title, the pages and records done so
// far, and a Cancel button. It keeps the program responsive by letting pending events run a few
// times a second, not on every record.
class ProgressWindow : public QDialog, public ProgressSink
{
    Q_OBJECT

public:
    explicit ProgressWindow(const QString& title, QWidget* parent = nullptr);

    void progress(int pages, int records) override;
    bool cancelled() override { return m_cancelled; }

    // Same as pressing Cancel.
    void cancel() { m_cancelled = true; }
    QString statusText() const;

private:
    QLabel* m_status;
    QElapsedTimer m_sinceEvents;
    bool m_cancelled = false;
};
