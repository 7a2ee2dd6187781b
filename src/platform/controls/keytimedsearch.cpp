/*
 * Runs the type-ahead search for KeyTimedSearch. keyPressed stores a press's window-system time,
 * and search uses that time (or the clock) to decide whether the new text extends the typed prefix
 * or starts over. It then moves the view's current row to the next enabled row whose text starts
 * with the prefix. KeyTimedSearchFilter feeds in the keys of a view it watches, calling keyPressed
 * before search so that each search sees its own press time.
 */
#include "platform/controls/keytimedsearch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>

void KeyTimedSearch::search(QAbstractItemView* view, const QString& text)
{
    QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    if (!model || model->rowCount(root) == 0 || model->columnCount(root) == 0)
        return;
    // The stored time is used once and cleared, so a later search without a key press, such as a
    // direct keyboardSearch call, falls back to the clock.
    const quint64 now = m_keyTime ? m_keyTime : quint64(QDateTime::currentMSecsSinceEpoch());
    m_keyTime = 0;
    const quint64 interval = quint64(qMax(0, QApplication::keyboardInputInterval()));
    // A clock that went back (a key without a time after one with it) starts a new search too.
    const bool joins = m_searched && !text.isEmpty() && now >= m_lastTime && now - m_lastTime <= interval;
    m_searched = true;
    m_lastTime = now;

    const QModelIndex current = view->currentIndex();
    QModelIndex start = current.isValid() ? current : model->index(0, 0, root);
    bool skipRow = false;
    if (joins) {
        m_typed += text;
    } else {
        m_typed = text;
        // A fresh search begins past the current row, so a first letter moves off the row already
        // shown.
        skipRow = current.isValid();
    }
    QString wanted = m_typed;
    // Repeating one letter ("aa", "aaa") searches for that letter alone from the next row,
    // stepping through the rows that start with it.
    if (m_typed.size() > 1 && m_typed.count(m_typed.back()) == m_typed.size()) {
        wanted = m_typed.back();
        skipRow = true;
    }
    if (skipRow) {
        const QModelIndex parent = start.parent();
        // At the last row the start wraps to row 0 under the same parent.
        const int next = start.row() + 1 < model->rowCount(parent) ? start.row() + 1 : 0;
        start = model->index(next, start.column(), parent);
    }
    // Rows that cannot be chosen are passed over; once round the list, the search gives up.
    QModelIndex from = start;
    QModelIndex firstSeen;
    for (;;) {
        const QModelIndexList found =
            model->match(from, Qt::DisplayRole, wanted, 1, Qt::MatchStartsWith | Qt::MatchWrap);
        if (found.isEmpty())
            return;
        const QModelIndex match = found.first();
        if (model->flags(match).testFlag(Qt::ItemIsEnabled)) {
            view->setCurrentIndex(match);
            return;
        }
        // firstSeen is the first disabled match; meeting it again means every match is disabled.
        if (match == firstSeen)
            return;
        if (!firstSeen.isValid())
            firstSeen = match;
        const int next = match.row() + 1 < model->rowCount(match.parent()) ? match.row() + 1 : 0;
        from = match.sibling(next, match.column());
    }
}

// Parented to the view, so the filter is deleted with it.
KeyTimedSearchFilter::KeyTimedSearchFilter(QAbstractItemView* view) : QObject(view), m_view(view)
{
    view->installEventFilter(this);
}

bool KeyTimedSearchFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Shortcuts, other keys and views that edit on any key keep theirs (an open editor has the
    // keys itself).
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || text.isEmpty()
        || !text.at(0).isLetterOrNumber() || m_view->editTriggers().testFlag(QAbstractItemView::AnyKeyPressed))
        return false;
    // The press time goes in first so that search takes it; returning true keeps the view from
    // running its own search on this key.
    m_search.keyPressed(key);
    m_search.search(m_view, text);
    key->accept();
    return true;
}
