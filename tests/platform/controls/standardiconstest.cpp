// The shared standard icons: made once, and, where the icon theme cannot hold them, taken from the
// style's built-in pictures without a theme search; they must draw exactly what the style's own
// icon draws, at every size a control asks for.

#include "platform/controls/standardicons.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(StandardIcons, DrawExactlyWhatTheStyleDrawsAtEverySize)
{
    const QString theme = QIcon::themeName();
    // The fallback theme is the one a desktop without a theme of its own uses.
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QStyle::StandardPixmap table[] = {
        QStyle::SP_FileIcon,
        QStyle::SP_FileDialogDetailedView,
        QStyle::SP_DialogOkButton,
        QStyle::SP_DialogCancelButton,
        QStyle::SP_DialogApplyButton,
        QStyle::SP_DialogSaveButton,
        QStyle::SP_DialogCloseButton,
        QStyle::SP_DialogHelpButton,
        QStyle::SP_DialogYesButton,
        QStyle::SP_DialogNoButton,
        QStyle::SP_ArrowUp,
        QStyle::SP_ArrowDown,
        QStyle::SP_BrowserReload,
        QStyle::SP_BrowserStop,
        QStyle::SP_MediaPlay,
        QStyle::SP_MediaPause,
        QStyle::SP_MediaStop,
        QStyle::SP_MediaSkipForward,
        QStyle::SP_MediaSkipBackward,
        QStyle::SP_MediaSeekForward,
        QStyle::SP_MediaSeekBackward,
        QStyle::SP_DialogYesToAllButton,
        QStyle::SP_DialogIgnoreButton,
        QStyle::SP_MessageBoxWarning,
    };
    for (QStyle::StandardPixmap which : table) {
        SCOPED_TRACE(int(which));
        const QIcon& shared = standardIcon(which);
        const QIcon fromStyle = QApplication::style()->standardIcon(which);
        EXPECT_EQ(shared.availableSizes(), fromStyle.availableSizes());
        for (int size : {12, 16, 20, 24, 28, 32, 48, 64, 128}) {
            SCOPED_TRACE(size);
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                const QImage a = shared.pixmap(size, size, mode).toImage();
                const QImage b = fromStyle.pixmap(size, size, mode).toImage();
                EXPECT_EQ(a.size(), b.size());
                EXPECT_TRUE(a == b);
            }
        }
        // Made once: the same icon again.
        EXPECT_EQ(&standardIcon(which), &shared);
    }
    QIcon::setThemeName(theme);
}

} // namespace
