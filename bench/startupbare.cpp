// The baseline of startup_bench: a bare Qt MDI main window that opens the SQLite file named by its
// first argument and reads one row from it, then shows itself maximized and runs its loop until it
// is ended. Its title starts with "Bare MDI", which is how the bench finds its window.
//
// With "--report" after the file it also does what the designer's seven-argument start does: a
// maximized MDI child stands for the new report, and a tool window with a component combo box and
// two tabs of name/value grids for its property editor, both on screen before the loop rests.
// The idle probe (STARTUP_IDLE_FD, STARTUP_IDLE_EXIT) tells the bench when it has.

#include "platform/controls/idleprobe.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// A grid of a few names and values, as a property editor's page shows them.
QTableWidget* propertyGrid()
{
    const QStringList names{QStringLiteral("Caption"), QStringLiteral("Height"), QStringLiteral("Left"),
                            QStringLiteral("Name"),    QStringLiteral("Top"),    QStringLiteral("Width")};
    auto* grid = new QTableWidget(int(names.size()), 2);
    for (int row = 0; row < names.size(); ++row) {
        grid->setItem(row, 0, new QTableWidgetItem(names.at(row)));
        grid->setItem(row, 1, new QTableWidgetItem(QString::number(row * 8)));
    }
    return grid;
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    IdleProbe::installFromEnvironment();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(app.arguments().value(1));
    if (!db.open())
        return 1;
    QSqlQuery query(db);
    query.exec(QStringLiteral("SELECT name FROM sqlite_master"));
    query.next();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare MDI - ") + query.value(0).toString());
    window.menuBar()
        ->addMenu(QStringLiteral("&Arquivo"))
        ->addAction(QStringLiteral("&Sair"), &app, &QApplication::quit);
    window.addToolBar(QStringLiteral("Ferramentas"))->addAction(QStringLiteral("Novo"));
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    window.statusBar();
    window.showMaximized();

    QWidget properties(&window, Qt::Tool);
    if (app.arguments().contains(QStringLiteral("--report"))) {
        auto* report = area->addSubWindow(new QWidget);
        report->setWindowTitle(QStringLiteral("Report"));
        report->showMaximized();

        properties.setWindowTitle(QStringLiteral("Properties"));
        auto* layout = new QVBoxLayout(&properties);
        auto* components = new QComboBox;
        components->addItems({QStringLiteral("Report: TReport"), QStringLiteral("Band: TBand")});
        layout->addWidget(components);
        auto* tabs = new QTabWidget;
        tabs->addTab(propertyGrid(), QStringLiteral("Properties"));
        tabs->addTab(propertyGrid(), QStringLiteral("Events"));
        layout->addWidget(tabs);
        properties.setGeometry(0, 0, 260, 420);
        properties.show();
    }
    // For a profiler: end once the loop has run.
    if (qEnvironmentVariableIsSet("STARTUP_BARE_QUIT"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
