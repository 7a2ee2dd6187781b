/*
 * Keeps the language list, the active language and the texts set in code. ScanForLangFiles reads
 * the files, SetDefaultLanguageID rebuilds the list from them, and SetLanguageIndex or
 * SetLanguageID pick an entry by position. Every change of the active language ends in
 * applyActive, which sets the language code follows, swaps Qt's own catalogs and calls each
 * registered controller with the active file. Across a rebuild the active language is carried by
 * its identifier, not its position.
 */
#include "platform/translations/languagemanager.h"

#include "platform/base/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {
QString builtInName(int id)
{
    switch (id) {
    case 1033:
        return QStringLiteral("English");
    case 1045:
        return QStringLiteral("Polski");
    case 1046:
        return QStringLiteral("Português (Brasil)");
    default:
        return QStringLiteral("Language %1").arg(id);
    }
}

// The locale of a language identifier, for the translations Qt ships; empty for English, which
// Qt's windows speak already, and for identifiers Qt has no catalog for.
QString qtLocaleName(int id)
{
    switch (id) {
    case 1045:
        return QStringLiteral("pl");
    case 1046:
        return QStringLiteral("pt_BR");
    default:
        return {};
    }
}

// Qt's own windows (the file, print, colour and font dialogs, the standard buttons, the code
// editor's menu) speak the interface language too: their catalogs, shipped with Qt, are installed
// for the active language and taken away again for English. Without a catalog they stay English.
void installQtCatalogs(int languageId)
{
    // The translators must outlive their installation, so they are kept here. Each call removes
    // the previous ones first, so catalogs of two languages never stack.
    static std::vector<std::unique_ptr<QTranslator>> installed;
    // Without an application object there is nothing to install into, and the call does nothing.
    if (!QCoreApplication::instance())
        return;
    for (const auto& translator : installed)
        QCoreApplication::removeTranslator(translator.get());
    installed.clear();
    const QString name = qtLocaleName(languageId);
    if (name.isEmpty())
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // A catalog that does not load or install is skipped. Only the installed ones are kept for
    // removal on the next call.
    for (const char* catalog : {"qtbase", "qscintilla"}) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QLocale(name), QString::fromLatin1(catalog), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator.get()))
            installed.push_back(std::move(translator));
    }
}
} // namespace

TLanguageManager::TLanguageManager() : m_defaultId(interfaceLanguage()) {}

TLanguageManager& LangManager()
{
    // Built on the first call, so its constructor reads interfaceLanguage() as it stands then.
    static TLanguageManager manager;
    return manager;
}

void TLanguageManager::ScanForLangFiles(const QString& folder)
{
    // Read before the list changes, because LanguageID goes through m_activeIndex, which points
    // into the old list.
    const int activeId = LanguageID();
    m_files.clear();
    m_scanErrors.clear();
    const QDir dir(folder);
    // Sorting by name gives the file-name order that makes fileOf return the first file in that
    // order.
    const QStringList names = dir.entryList({QStringLiteral("*.lng")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        QString error;
        std::optional<TLanguageFile> file = TLanguageFile::read(dir.filePath(name), &error);
        if (file)
            m_files.push_back(std::move(*file));
        else
            m_scanErrors << error;
    }
    SetDefaultLanguageID(m_defaultId);
    // Restores the language active before the scan. When it is no longer listed, -1 becomes 0, the
    // default language.
    m_activeIndex = std::max(0, IndexOfLanguageID(activeId));
    applyActive();
}

void TLanguageManager::SetDefaultLanguageID(int id)
{
    const int activeId = LanguageID();
    m_defaultId = id;
    m_listed.clear();
    // Seeding with the default identifier keeps a file in the default language out of the list.
    // Only the first file of each identifier is listed: files pl, pt_BR, pl with default pt_BR
    // give m_listed = [0].
    QList<int> seen{id};
    for (int i = 0; i < int(m_files.size()); ++i) {
        if (seen.contains(m_files[i].id()))
            continue;
        seen << m_files[i].id();
        m_listed.push_back(i);
    }
    m_activeIndex = std::max(0, IndexOfLanguageID(activeId));
}

int TLanguageManager::LanguageIDs(int index) const
{
    // Index 0 and every index outside the list give the default language; index i > 0 maps to
    // m_listed[i - 1].
    if (index <= 0 || index > int(m_listed.size()))
        return m_defaultId;
    return m_files[m_listed[index - 1]].id();
}

QString TLanguageManager::LanguageNames(int index) const
{
    const int id = LanguageIDs(index);
    for (const TLanguageFile& file : m_files) {
        if (file.id() == id && !file.name().isEmpty())
            return file.name();
    }
    return builtInName(id);
}

int TLanguageManager::IndexOfLanguageID(int id) const
{
    for (int i = 0; i < LanguageCount(); ++i) {
        if (LanguageIDs(i) == id)
            return i;
    }
    return -1;
}

void TLanguageManager::SetLanguageIndex(int index)
{
    // An index outside the list falls back to 0, the default language.
    m_activeIndex = index < 0 || index >= LanguageCount() ? 0 : index;
    applyActive();
}

void TLanguageManager::SetLanguageID(int id)
{
    SetLanguageIndex(IndexOfLanguageID(id));
}

const TLanguageFile* TLanguageManager::activeFile() const
{
    return fileOf(LanguageID());
}

const TLanguageFile* TLanguageManager::fileOf(int id) const
{
    for (const TLanguageFile& file : m_files) {
        if (file.id() == id)
            return &file;
    }
    return nullptr;
}

QString TLanguageManager::text(const QString& section, const QString& key, const QString& fallback) const
{
    return text(interfaceLanguage(), section, key, fallback);
}

QString TLanguageManager::text(int languageId, const QString& section, const QString& key,
                               const QString& fallback) const
{
    QString text = fallback;
    // The section is lowered to match how addBuiltInTexts keys it. Keys compare without case, and
    // the loop does not stop, so the last matching entry wins.
    const auto builtIn = m_builtIn.constFind({languageId, section.toLower()});
    if (builtIn != m_builtIn.constEnd()) {
        for (const auto& [name, value] : *builtIn) {
            if (name.compare(key, Qt::CaseInsensitive) == 0)
                text = value;
        }
    }
    const TLanguageFile* file = fileOf(languageId);
    // The built-in text, or the fallback, becomes the file's fallback, so a file's own line takes
    // precedence when it has one.
    return file ? file->text(section, key, text) : text;
}

void TLanguageManager::addBuiltInTexts(int languageId, const QString& section, const TLanguageFile::Entries& texts)
{
    m_builtIn[{languageId, section.toLower()}] += texts;
}

QString languageText(const char* section, const char* name, const char* builtText)
{
    // The key gets a "#" prefix, so name "Titulo" is looked up as "#Titulo".
    return LangManager().text(QLatin1String(section), QLatin1Char('#') + QLatin1String(name),
                              QString::fromUtf8(builtText));
}

void TLanguageManager::registerController(QObject* owner, ApplyLanguage apply)
{
    // No live owner equals nullptr, so this only drops entries whose owner has been destroyed.
    unregisterController(nullptr);
    m_controllers.append({owner, std::move(apply)});
}

void TLanguageManager::unregisterController(QObject* owner)
{
    m_controllers.removeIf([owner](const auto& entry) { return entry.first.isNull() || entry.first == owner; });
}

void TLanguageManager::applyActive()
{
    setInterfaceLanguage(LanguageID());
    installQtCatalogs(LanguageID());
    const TLanguageFile* file = activeFile();
    // Works on a copy, so a callback that registers or unregisters does not change the list being
    // walked.
    const auto controllers = m_controllers;
    for (const auto& [owner, apply] : controllers) {
        if (owner)
            apply(file);
    }
}
