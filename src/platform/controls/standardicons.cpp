#include "platform/controls/standardicons.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

const QIcon& standardIcon(QStyle::StandardPixmap which)
{
    static QPointer<QStyle> style;
    static QHash<int, QIcon> icons;
    QStyle* current = QApplication::style();
    if (style != current) {
        icons.clear();
        style = current;
    }
    auto it = icons.find(int(which));
    if (it == icons.end())
        it = icons.insert(int(which), current->standardIcon(which));
    return *it;
}
