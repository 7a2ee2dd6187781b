#include <QApplication>

#include <gtest/gtest.h>

// Widgets need an application object; tests run on the offscreen platform unless another one is
// asked for (QT_QPA_PLATFORM=xcb under Xvfb, for a screenshot drawn by a real window system).
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
