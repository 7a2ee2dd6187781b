#pragma once

#include <QIcon>
#include <QStyle>

// The style's standard icons, made once per process and shared: a style builds a new icon (its
// pixmaps read and scaled) on every request, and start-up asks for the same few hundreds of times
// (every navigator its seven). Asked for again when the application's style changes. Where the icon
// theme cannot hold them, the style's own built-in pictures are taken without searching the theme.
const QIcon& standardIcon(QStyle::StandardPixmap which);

// Whether the standard icons are the style's built-in pictures: the icon theme in use cannot hold
// them and the style draws its icons from those pictures.
bool standardIconsAreBuiltIn();
