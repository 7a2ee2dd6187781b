#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QString>

class QAbstractItemView;

// Type-ahead search in an item view, timed by the keys themselves. Qt joins typed letters into
// one search while it handles them less than QApplication::keyboardInputInterval() apart, so a
// program that stalls between two keys (a repaint, a loaded machine) splits a name typed in one go
// and lands on another row ("Cap" + "tion" finds "Tag"). Here the window system's times of the
// key presses decide, as the user typed them; a key without a time falls back to the time it is
// handled. The rest is the item views' usual search: a prefix, case-insensitive, from the current
// row on and round again; the same letter again goes on to the next row starting with it.
class KeyTimedSearch
{
public:
    // The press that the next search comes from.
    void keyPressed(const QKeyEvent* event) { m_keyTime = event->timestamp(); }
    void search(QAbstractItemView* view, const QString& text);

private:
    quint64 m_keyTime = 0;
    quint64 m_lastTime = 0;
    bool m_searched = false;
    QString m_typed;
};

// An item view whose type-ahead search is a KeyTimedSearch.
template <class View> class KeyTimedSearchView : public View
{
public:
    using View::View;

    void keyboardSearch(const QString& search) override { m_search.search(this, search); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        m_search.keyPressed(event);
        View::keyPressEvent(event);
    }

private:
    KeyTimedSearch m_search;
};

// The same search for a view of a class that is not ours (a combo box's drop-down list):
// installed on the view, it takes the letters and digits that the view would search for.
class KeyTimedSearchFilter : public QObject
{
public:
    explicit KeyTimedSearchFilter(QAbstractItemView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_view;
    KeyTimedSearch m_search;
};
