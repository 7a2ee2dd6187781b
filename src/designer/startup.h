#pragma once

#include <QList>
#include <QString>

#include <functional>

class TBoxEntrada;
class TIniFile;

// The program's start: registrations, the application object's title and help file, the data
// module, the splash box, then every long-lived window in a fixed order, some of them only when
// section "AGENDADOR" of "tessary.ini" asks for them; then the message loop until the main
// window closes.
namespace Startup {

// When a window of the start-up order is created.
enum class Gate {
    Always,
    FilesMode,      // "REPOSITORIO" upper-cased is "NAO" (the default): reports live in files
    SchedulerOn,    // "ATIVO" upper-cased is "SIM"
    RepositoryMode, // "REPOSITORIO" upper-cased is "SIM"
};

// One window of the start-up order: its global's name, its gate, how often the splash's
// progress bar advances after it, and how to create it.
struct Window {
    QString name;
    Gate gate = Gate::Always;
    int progressSteps = 0;
    std::function<void()> create;
};

// Whether a gate lets its window be created with the settings in `ini` (read again each time).
bool isOpen(Gate gate, const TIniFile& ini);

// The program's windows in their start-up order. Each window joins the order with one line here
// when it is built.
QList<Window> windows();

// Creates the windows of `order` whose gates are open, advancing `splash` (when given) after each
// as asked. Returns the names of the windows created.
QStringList createWindows(const QList<Window>& order, const QString& settingsFile, TBoxEntrada* splash = nullptr);

// The start's windows: the first of `order` (the main form) is made and put on screen at once,
// then the others are made in their order behind the splash, which lets no user input through;
// then the splash is freed and, last, the main form's show handler runs (it may open a report
// that uses the other windows). The user sees the main window early; every window still exists
// before the first thing a user does and before the show handler. Returns the names created.
QStringList startWindows(const QList<Window>& order, const QString& settingsFile, TBoxEntrada* splash = nullptr);

// Creates the data module into FormDados, before any window: the connection from the settings
// file, the command line or the login form.
void createDataModule();

// Makes the chart editor the designer's editor of charts, owned by the main window.
void installChartEditor();

// Runs the whole start and the message loop; returns the exit code.
int run();

// "Tessary - <web address>" and "tessary.hlp".
void initApplication();

// Once the message loop runs, clicks the main window's commands (menu items or buttons) of the
// comma-separated `names`, one per turn of the loop. The program reads them from the environment
// variable TESSARY_CLICKS: tests start the real program and close it as a user does, on a
// platform without a pointer to click with.
void scheduleClicks(const QString& names);

// Frees every window and the data module while the QApplication still exists.
void shutdown();

} // namespace Startup
