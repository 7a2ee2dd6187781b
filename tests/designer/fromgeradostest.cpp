#include "designer/fromgerados.h"

#include "designer/product.h"
#include "platform/base/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/listbox.h"
#include "platform/controls/userservices.h"
#include "platform/reportengine/previewwindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr quint16 kDeleteKey = 46;

// The generated-reports folder of the fixture, copied so each test may delete from it:
//   Vendas#05_03_2024 14_07_09.rpf, Vendas2#x.rpf, Compras#a.rpf, Vendas.rpf, leia-me.txt,
//   2024.03/Vendas#x.rpf, mensal/Vendas#y.rpf, mensal/Vendas#danificado.rpf (cut in half),
//   mensal/fundo/Vendas#z.RPF.
class GeneratedReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("gerados"));
        const QString source = QStringLiteral(TESSARY_TEST_DATA "/gerados");
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString copy = folder + file.mid(source.size());
            QDir().mkpath(QFileInfo(copy).path());
            ASSERT_TRUE(QFile::copy(file, copy)) << copy.toStdString();
        }
        setFolderSetting(folder);
        TFromGerados::setSettingsFile(dir.filePath(QStringLiteral("tessary.ini")));
        gerados = std::make_unique<TFromGerados>();
    }

    void TearDown() override
    {
        gerados.reset();
        TFromGerados::setSettingsFile(QString());
        previewRunner() = nullptr;
    }

    void setFolderSetting(const QString& value)
    {
        QFile ini(dir.filePath(QStringLiteral("tessary.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[GERAR]\nCAMINHO=" + value.toUtf8() + "\nEXECUTA=/opt/agente\n");
    }

    // The list after a showing for `report`, as paths below the folder.
    QStringList listFor(const QString& report)
    {
        gerados->RelatorioSelecionado = report;
        gerados->FormShow(gerados.get());
        return lines();
    }

    QStringList lines() const
    {
        QStringList shown;
        const TStrings* items = gerados->ListBox1->Items();
        for (int i = 0; i < items->Count(); ++i)
            shown << QDir(folder).relativeFilePath(items->Strings(i));
        return shown;
    }

    int lineOf(const QString& relative) const { return lines().indexOf(relative); }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<TFromGerados> gerados;
};

const QStringList kVendas = {
    QStringLiteral("2024.03/Vendas#x.rpf"),         QStringLiteral("Vendas#05_03_2024 14_07_09.rpf"),
    QStringLiteral("mensal/Vendas#danificado.rpf"), QStringLiteral("mensal/Vendas#y.rpf"),
    QStringLiteral("mensal/fundo/Vendas#z.RPF"),
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST_F(GeneratedReports, ListsTheReportsPreparedFilesInTheFolderAndEveryFolderBelow)
{
    EXPECT_EQ(gerados->Caption(), QStringLiteral("Relatórios Gerados"));
    EXPECT_FALSE(gerados->Visible());

    const struct {
        const char* report;
        QStringList listed;
    } cases[] = {
        // Not Vendas2#x.rpf, Vendas.rpf or leia-me.txt; a folder with a dot in its name is searched.
        {"Vendas", kVendas},
        {"vendas", kVendas}, // names compare without regard to case, as the agent's files are named
        {"Compras", {QStringLiteral("Compras#a.rpf")}},
        {"Vendas2", {QStringLiteral("Vendas2#x.rpf")}},
        {"Ven?as", kVendas}, // the mask's own wildcards
        {"Ven.as", {}},      // a dot is a dot
        {"Vend[a]s", {}},    // and brackets are no character class
        {"Estoque", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sorted(listFor(QString::fromUtf8(c.report))), c.listed) << c.report;

    // Full paths, as the list box shows them.
    listFor(QStringLiteral("Compras"));
    EXPECT_EQ(gerados->ListBox1->Items()->Strings(0), folder + QStringLiteral("/Compras#a.rpf"));
}

TEST_F(GeneratedReports, AMissingOrUnsetFolderListsNothingAndLinksToFoldersAreNotFollowed)
{
    for (const QString& setting : {QString(), QStringLiteral("   "), dir.filePath(QStringLiteral("nao-existe"))}) {
        setFolderSetting(setting);
        EXPECT_TRUE(listFor(QStringLiteral("Vendas")).isEmpty()) << setting.toStdString();
        EXPECT_EQ(gerados->PastaGerados, setting.trimmed());
    }

    // Links to folders are not followed: one back up to the folder, and one to another folder of
    // reports (a link to / would have the search walk the whole disk).
    setFolderSetting(folder + QLatin1Char('/')); // a trailing separator is taken as it is
    ASSERT_TRUE(QFile::link(folder, folder + QStringLiteral("/mensal/volta")));
    const QString elsewhere = dir.filePath(QStringLiteral("outros"));
    QDir().mkpath(elsewhere);
    QFile stray(elsewhere + QStringLiteral("/Vendas#fora.rpf"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    ASSERT_TRUE(QFile::link(elsewhere, folder + QStringLiteral("/outros")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), folder + QStringLiteral("/raiz")));
    EXPECT_EQ(sorted(listFor(QStringLiteral("Vendas"))), kVendas);
}

TEST_F(GeneratedReports, ADoubleClickPreviewsTheChosenFileUnderItsCaptionAndADamagedOneIsAnError)
{
    TScopedUserServices services;
    QStringList errors;
    services->showException = [&](const QString& message) { errors << message; };
    QStringList captions;
    QList<int> pageCounts;
    previewRunner() = [&](PreviewWindow& window) {
        captions << window.windowTitle();
        pageCounts << window.pageCount();
        EXPECT_TRUE(window.isModal());
    };
    listFor(QStringLiteral("Vendas"));

    gerados->ListBox1->SetItemIndex(-1);
    gerados->ListBox1DblClick(gerados->ListBox1); // nothing chosen: nothing shown

    gerados->ListBox1->SetItemIndex(lineOf(QStringLiteral("Vendas#05_03_2024 14_07_09.rpf")));
    gerados->ListBox1DblClick(gerados->ListBox1);
    ASSERT_EQ(captions, QStringList{QStringLiteral("Previsão de Relatório Gerado # ") + Product::webAddress()});
    EXPECT_EQ(pageCounts, QList<int>{3});
    EXPECT_TRUE(errors.isEmpty());

    // A damaged file, and one deleted behind the list's back: the error names it, no window.
    const QString vanished = QStringLiteral("mensal/Vendas#y.rpf");
    ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + vanished));
    for (const QString& file : {QStringLiteral("mensal/Vendas#danificado.rpf"), vanished}) {
        errors.clear();
        gerados->ListBox1->SetItemIndex(lineOf(file));
        gerados->ListBox1DblClick(gerados->ListBox1);
        ASSERT_EQ(errors.size(), 1) << file.toStdString();
        EXPECT_TRUE(errors[0].contains(QFileInfo(file).fileName())) << errors[0].toStdString();
    }
    EXPECT_EQ(captions.size(), 1);
}

TEST_F(GeneratedReports, DelDeletesExactlyTheChosenFileAndItsLine)
{
    listFor(QStringLiteral("Vendas"));
    const QString chosen = QStringLiteral("mensal/Vendas#y.rpf");

    // Another key, or Del with no line chosen, does nothing.
    quint16 key = 'D';
    gerados->ListBox1->SetItemIndex(lineOf(chosen));
    gerados->ListBox1->KeyDown(key, {});
    gerados->ListBox1->SetItemIndex(-1);
    key = kDeleteKey;
    gerados->ListBox1->KeyDown(key, {});
    EXPECT_EQ(sorted(lines()), kVendas);

    gerados->ListBox1->SetItemIndex(lineOf(chosen));
    key = kDeleteKey;
    gerados->ListBox1->KeyDown(key, {});
    QStringList rest = kVendas;
    rest.removeOne(chosen);
    EXPECT_EQ(sorted(lines()), rest);
    // On disk: only that file is gone, its neighbours and look-alikes stay.
    EXPECT_FALSE(QFile::exists(folder + QLatin1Char('/') + chosen));
    for (const QString& kept : rest + QStringList{QStringLiteral("Vendas2#x.rpf"), QStringLiteral("Vendas.rpf")})
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + kept)) << kept.toStdString();

    // A line whose file cannot be deleted (a folder by that name here) stays, with the reason.
    TScopedUserServices services;
    QString error;
    services->errorBox = [&](const QString&, const QString& message, bool) { error = message; };
    const QString stubborn = folder + QStringLiteral("/Vendas#pasta.rpf");
    ASSERT_TRUE(QDir().mkpath(stubborn + QStringLiteral("/dentro")));
    gerados->ListBox1->Items()->Add(stubborn);
    gerados->ListBox1->SetItemIndex(gerados->ListBox1->Items()->IndexOf(stubborn));
    key = kDeleteKey;
    gerados->ListBox1->KeyDown(key, {});
    EXPECT_TRUE(error.contains(stubborn)) << error.toStdString();
    EXPECT_GE(gerados->ListBox1->Items()->IndexOf(stubborn), 0);
    EXPECT_TRUE(QFileInfo::exists(stubborn));
}

TEST_F(GeneratedReports, TheBrowsersEntryPointListsTheReportAndShowsTheListModally)
{
    bool wasModal = false;
    QTimer::singleShot(0, [&] {
        wasModal = gerados->Visible();
        gerados->SpeedButton1->Click();
    });
    gerados->showForReport(QStringLiteral("Compras"));
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(gerados->Visible());
    EXPECT_EQ(gerados->RelatorioSelecionado, QStringLiteral("Compras"));
    EXPECT_EQ(lines(), QStringList{QStringLiteral("Compras#a.rpf")});
}
