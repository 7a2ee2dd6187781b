/*
 * Tests the standalone report viewer. `ReportViewer::show` opens a file, builds a `PreviewWindow`
 * and hands it to whatever `previewRunner()` holds. It returns 0 when the window is shown, and 1
 * after reporting through the `showException` service. The first test saves three pages as a
 * prepared file and wraps the same bytes in a self-printing file. It then swaps the runner for a
 * lambda that inspects the window instead of running it. The second test feeds a text file and a
 * missing path. Both tests restore the saved runner so later tests get the usual one.
 */
#include "data/formdados.h"
#include "designer/reportviewer.h"
#include "platform/controls/userservices.h"
#include "platform/pages/graphicstorage.h"
#include "platform/pages/pagedump.h"
#include "platform/pages/selfprinting.h"
#include "platform/reportengine/previewwindow.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The viewer program's window on a prepared report and on the same pages in the self-printing
// layout: the pages, the caption, every export the designer's preview has, and the send action.
TEST(ReportViewer, ShowsPreparedAndSelfPrintingFilesWithEveryExport)
{
    QTemporaryDir dir;
    TRLGraphicStorage pages;
    pages.SetTitle(QStringLiteral("Vendas"));
    for (int p = 0; p < 3; ++p) {
        // Every page is 794 by 1123 and holds one text item reading "Página 1" to "Página 3", so
        // page index 2 must read "Página 3" below.
        Pages::Page page{QSizeF(794, 1123), {}};
        Pages::PageItem text;
        text.rect = QRectF(38, 38, 400, 20);
        text.font = pages.fontIndex({QStringLiteral("DejaVu Sans"), 13, 0, 0xFF000000});
        text.text = QStringLiteral("Página %1").arg(p + 1);
        page.items.push_back(text);
        pages.addPage(page);
    }
    const QString rpf = dir.filePath(QStringLiteral("Vendas#2026_12_13 10_00_00.rpf"));
    pages.SaveToFile(rpf);
    QFile prepared(rpf);
    ASSERT_TRUE(prepared.open(QIODevice::ReadOnly));
    // The self-printing file is these 4096 filler bytes, then the prepared file's bytes, then the
    // trailer built from the filler's length. The viewer must find the pages past the filler, not
    // at the file's start.
    const QByteArray viewer(4096, 'v');
    const QString selfPrinting = dir.filePath(QStringLiteral("Vendas.exe"));
    {
        QFile out(selfPrinting);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(viewer + prepared.readAll() + SelfPrinting::trailer(quint64(viewer.size())));
    }

    TScopedUserServices services;
    // A mail sender is installed before the window is built; `canSend` is checked true below.
    services->sendByMail = [](TRLGraphicStorage&) {};
    const PreviewRunner saved = previewRunner();
    for (const QString& file : {rpf, selfPrinting}) {
        SCOPED_TRACE(file.toStdString());
        bool shown = false;
        // The lambda replaces running the window. `shown` proves it was called once per file. The
        // checks run while the window still exists.
        previewRunner() = [&](PreviewWindow& window) {
            shown = true;
            EXPECT_EQ(window.windowTitle(), ReportViewer::caption(file));
            EXPECT_EQ(window.pageCount(), 3);
            EXPECT_EQ(pageTexts(window.pages(), 2), QStringList{QStringLiteral("Página 3")});
            const QString filters = window.saveDialogFilter();
            for (const char* kind : {"*.rpf", "*.pdf", "*.htm", "*.rtf", "*.xlsx"})
                EXPECT_TRUE(filters.contains(QLatin1String(kind))) << kind << " in " << filters.toStdString();
            EXPECT_TRUE(window.canSend());
        };
        EXPECT_EQ(ReportViewer::show(file), 0);
        EXPECT_TRUE(shown);
        // The data module the viewer creates must be gone by the time `show` returns.
        EXPECT_FALSE(FormDados()) << "the viewer's data module goes with its window";
    }
    previewRunner() = saved;
    EXPECT_EQ(ReportViewer::caption(rpf), QStringLiteral("Vendas#2026_12_13 10_00_00.rpf - Tessary Report Tool"));
}

TEST(ReportViewer, AFileThatIsNoPreparedReportGoesToTheErrorBox)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notas.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("only notes");
    }
    TScopedUserServices services;
    QStringList errors;
    services->showException = [&errors](const QString& message) { errors << message; };
    const PreviewRunner saved = previewRunner();
    bool shown = false;
    previewRunner() = [&shown](PreviewWindow&) { shown = true; };
    // Both a file that is no prepared report and a path that does not exist must fail the same
    // way: exit code 1, and exactly one error naming the path.
    for (const QString& path : {file, dir.filePath(QStringLiteral("nao-existe.rpf"))}) {
        errors.clear();
        EXPECT_EQ(ReportViewer::show(path), 1);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(path)) << errors.first().toStdString();
    }
    // Neither failing path may reach the runner.
    EXPECT_FALSE(shown);
    previewRunner() = saved;
}

} // namespace
