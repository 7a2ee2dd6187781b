#pragma once

#include <QHashFunctions>
#include <QString>

// A name compared and hashed without regard to ASCII letter case, for indexes of component and
// class names (identifiers, so ASCII is all there is to fold). Looking a name up wraps it without
// copying, where a lower-cased copy would cost an allocation on every look-up.
struct NameKey {
    QString name;

    static char16_t fold(QChar c)
    {
        const char16_t u = c.unicode();
        return u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u;
    }
    friend bool operator==(const NameKey& a, const NameKey& b)
    {
        if (a.name.size() != b.name.size())
            return false;
        for (qsizetype i = 0; i < a.name.size(); ++i) {
            if (fold(a.name.at(i)) != fold(b.name.at(i)))
                return false;
        }
        return true;
    }
    friend size_t qHash(const NameKey& key, size_t seed = 0)
    {
        size_t h = seed;
        for (QChar c : key.name)
            h = h * 31 + fold(c);
        return h;
    }
};
