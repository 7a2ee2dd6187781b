#include "platform/controls/standardicons.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace {

// The pictures a style falls back to for a standard icon: the images the toolkit compiles in,
// one file per size, added smallest first as the style adds them.
struct BuiltInIcon {
    QStyle::StandardPixmap which;
    const char* stem;
    int sizes[3];
};

constexpr BuiltInIcon kBuiltInIcons[] = {
    {QStyle::SP_FileIcon, "file", {16, 32, 128}},
    {QStyle::SP_DirIcon, "dirclosed", {16, 32, 128}},
    {QStyle::SP_FileDialogDetailedView, "viewdetailed", {16, 32, 128}},
    {QStyle::SP_DialogOkButton, "standardbutton-ok", {16, 32, 128}},
    {QStyle::SP_DialogCancelButton, "standardbutton-cancel", {16, 32, 128}},
    {QStyle::SP_DialogApplyButton, "standardbutton-apply", {16, 32, 128}},
    {QStyle::SP_DialogSaveButton, "standardbutton-save", {16, 32, 128}},
    {QStyle::SP_DialogCloseButton, "standardbutton-close", {16, 32, 128}},
    {QStyle::SP_DialogHelpButton, "standardbutton-help", {16, 32, 128}},
    {QStyle::SP_DialogYesButton, "standardbutton-yes", {16, 32, 128}},
    {QStyle::SP_DialogNoButton, "standardbutton-no", {16, 32, 128}},
    {QStyle::SP_ArrowUp, "up", {16, 32, 128}},
    {QStyle::SP_ArrowDown, "down", {16, 32, 128}},
    {QStyle::SP_BrowserReload, "refresh", {24, 32}},
    {QStyle::SP_BrowserStop, "stop", {24, 32}},
    {QStyle::SP_MediaPlay, "media-play", {16, 32}},
    {QStyle::SP_MediaPause, "media-pause", {16, 32}},
    {QStyle::SP_MediaStop, "media-stop", {16, 32}},
    {QStyle::SP_MediaSkipForward, "media-skip-forward", {16, 32}},
    {QStyle::SP_MediaSkipBackward, "media-skip-backward", {16, 32}},
    {QStyle::SP_MediaSeekForward, "media-seek-forward", {16, 32}},
    {QStyle::SP_MediaSeekBackward, "media-seek-backward", {16, 32}},
};

// Whether the icon theme in use can hold none of the named action icons a style asks for: none
// at all, or the freedesktop fallback theme, where programs install their own application icons.
// Asking such a theme costs a parse of its index and a search of all its folders, the largest
// part of the start-up's icon work, and always ends in the built-in pictures.
bool themeHasNoActionIcons()
{
    const QString theme = QIcon::themeName();
    return theme.isEmpty() || theme == QLatin1String("hicolor");
}

bool isFusion(const QStyle* style)
{
    return style && style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

QIcon builtInIcon(QStyle::StandardPixmap which)
{
    for (const BuiltInIcon& b : kBuiltInIcons) {
        if (b.which != which)
            continue;
        QIcon icon;
        for (int size : b.sizes) {
            if (size > 0)
                icon.addFile(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                 .arg(QLatin1String(b.stem))
                                 .arg(size),
                             QSize(size, size));
        }
        return icon;
    }
    return QIcon();
}

} // namespace

bool standardIconsAreBuiltIn()
{
    // The built-in pictures only stand in for the style known to draw its icons from them.
    return themeHasNoActionIcons() && isFusion(QApplication::style());
}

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
    if (it == icons.end()) {
        const QIcon icon = standardIconsAreBuiltIn() ? builtInIcon(which) : QIcon();
        it = icons.insert(int(which), icon.isNull() ? current->standardIcon(which) : icon);
    }
    return *it;
}
