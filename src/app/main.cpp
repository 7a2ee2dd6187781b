/*
 * Creates the Qt application, calls IdleProbe's environment setup, then returns Startup::run's
 * status.
 */
#include "designer/startup.h"
#include "platform/controls/idleprobe.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    IdleProbe::installFromEnvironment();
    return Startup::run();
}
