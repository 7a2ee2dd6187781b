#pragma once

#include <QString>

class TCustomForm;

// Where a tool window the user moves and sizes stands between runs of the program: its frame's
// place and its size, kept in the user's settings store under a key of its own. A window put
// back where the user left it is not centred again when it shows.
class WindowPlace
{
public:
    // `key`: the store's key of this window, below the program's own.
    explicit WindowPlace(const QString& key);

    // Puts the form where it was last kept (before the form is first shown); nothing when
    // nothing was kept or the kept place lies on no screen any more.
    void restore(TCustomForm& form) const;
    // Keeps the form's present place and size.
    void keep(const TCustomForm& form) const;

    // The store's key of the program's own window places.
    static QString programKey();

private:
    QString m_key;
};
