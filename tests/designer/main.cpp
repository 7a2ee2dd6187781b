#include "platform/registry/registry.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Widgets need an application object; tests run on the offscreen platform. The settings store
// (where windows keep their places) is a file of this run's own, never the user's.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settings;
    ScopedRegistryFile store(settings.filePath(QStringLiteral("registry.json")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
