/*
 * Checks the splash and about form: the version text formatting, the splash's fixed size,
 * borderless style and capped progress bar, and the about dialog that MostraSobre shows modally. A
 * zero-delay timer inspects that dialog and presses OK while it is open, and afterwards the test
 * confirms no such form is left under the application.
 */
#include "designer/boxentrada.h"
#include "platform/controls/application.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(BoxEntrada, VersionPartsHaveAtLeastTwoDigits)
{
    struct Case {
        VersionParts parts;
        const char* text;
    };
    const Case cases[] = {
        {{4, 4, 0, 0}, "04.04.00.00"},
        {{4, 4, 0, 12}, "04.04.00.12"},
        {{1, 99, 100, 123}, "01.99.100.123"},
        {{65535, 0, 7, 1000}, "65535.00.07.1000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatVersion(c.parts), QString::fromLatin1(c.text));
    EXPECT_EQ(VersaoPrograma(), formatVersion(programVersionParts()));
}

TEST(BoxEntrada, SplashIsBorderlessWithProgressAndNoOkButton)
{
    TBoxEntrada box;
    EXPECT_EQ(box.Width(), 343);
    EXPECT_EQ(box.Height(), 340);
    EXPECT_EQ(box.BorderStyle(), TCustomForm::bsNone);
    EXPECT_EQ(box.Progresso()->maximum(), 10);
    EXPECT_TRUE(box.BOk()->isHidden());
    // Fourteen steps against a maximum of 10: the bar must stop at its maximum.
    for (int i = 0; i < 14; ++i)
        box.stepProgress();
    EXPECT_EQ(box.Progresso()->value(), 10) << "full well before start-up ends";
    box.Show();
    EXPECT_EQ(box.Label3()->text(), QStringLiteral("Versão ") + VersaoPrograma());
    box.Hide();
}

TEST(BoxEntrada, AboutBoxIsADialogWithOkAndIsFreedAfterwards)
{
    bool checked = false;
    // The timer only fires once MostraSobre has entered its modal loop, so the lambda sees the
    // open box; clicking OK ends the loop MostraSobre waits in.
    QTimer::singleShot(0, [&] {
        TBoxEntrada* about = Application()->findChild<TBoxEntrada*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(about);
        EXPECT_EQ(about->Width(), 560);
        EXPECT_EQ(about->Height(), 330);
        EXPECT_EQ(about->BorderStyle(), TCustomForm::bsDialog);
        EXPECT_TRUE(about->Progresso()->isHidden());
        EXPECT_TRUE(about->BOk()->isEnabled());
        EXPECT_EQ(about->Label3()->text(), QStringLiteral("Versão ") + VersaoPrograma());
        checked = true;
        about->BOk()->click();
    });
    MostraSobre();
    EXPECT_TRUE(checked);
    // Only direct children of the application are searched, so this checks that the about box was
    // deleted once it closed.
    EXPECT_TRUE(Application()->findChildren<TBoxEntrada*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
}

} // namespace
