#include <QApplication>

#include <gtest/gtest.h>

// The data module changes the screen cursor and shows error boxes: it needs an application object.
// Tests run on the offscreen platform.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
