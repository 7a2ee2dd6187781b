// The baseline of startup_bench: a bare Qt MDI main window that opens the SQLite file named by its
// first argument and reads one row from it, then shows itself maximized and runs its loop until it
// is ended. Its title starts with "Bare MDI", which is how the bench finds its window.

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
    window.setCentralWidget(new QMdiArea);
    window.statusBar();
    window.showMaximized();
    // For a profiler: end once the loop has run.
    if (qEnvironmentVariableIsSet("STARTUP_BARE_QUIT"))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
