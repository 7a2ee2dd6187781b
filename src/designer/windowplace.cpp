/*
 * Keeps a tool window's frame as four integers under its own settings key. keep writes them;
 * restore applies them only when all four exist, both sides reach kSmallestSide and the frame
 * touches a screen. A registry error either way is reported and not passed on.
 */
#include "designer/windowplace.h"

#include "platform/base/errorsink.h"
#include "platform/controls/form.h"
#include "platform/registry/registry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace {
// Value names in the order of the v arrays in restore and keep: index 0 is Left and index 3 is
// Height.
const char* const kValues[] = {"Left", "Top", "Width", "Height"};
// A kept size below this is no window the user made: the place is not used.
constexpr int kSmallestSide = 40;

// True when the place overlaps any screen's available area, even only partly; with no screens at
// all it is false.
bool onAScreen(const QRect& place)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(place))
            return true;
    return false;
}
} // namespace

WindowPlace::WindowPlace(const QString& key) : m_key(programKey() + QLatin1Char('\\') + key) {}

QString WindowPlace::programKey()
{
    return QStringLiteral("\\Software\\Montavel\\Tessary\\Windows");
}

void WindowPlace::restore(TCustomForm& form) const
{
    try {
        TRegistry store;
        // A missing key means nothing was ever kept for this window.
        if (!store.OpenKeyReadOnly(m_key))
            return;
        qint64 v[4];
        for (int i = 0; i < 4; ++i) {
            const QString name = QLatin1String(kValues[i]);
            if (!store.ValueExists(name))
                return;
            v[i] = store.ReadInteger(name);
        }
        const QRect place{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
        // Example: a kept 30 × 500 place fails the width test, so the form keeps the place it
        // would have anyway.
        if (place.width() < kSmallestSide || place.height() < kSmallestSide || !onAScreen(place))
            return;
        form.SetPosition(TCustomForm::poDesigned);
        form.SetBounds(place.x(), place.y(), place.width(), place.height());
    } catch (const ERegistryException& e) {
        // A place that cannot be read leaves the window where it would be anyway.
        reportError(e.message());
    }
}

void WindowPlace::keep(const TCustomForm& form) const
{
    try {
        TRegistry store;
        // The true argument creates the key on the first keep.
        if (!store.OpenKey(m_key, true))
            return;
        const qint64 v[4] = {form.Left(), form.Top(), form.Width(), form.Height()};
        for (int i = 0; i < 4; ++i)
            store.WriteInteger(QLatin1String(kValues[i]), v[i]);
        store.CloseKey();
    } catch (const ERegistryException& e) {
        reportError(e.message());
    }
}
