#include "platform/translations/languagecontroller.h"

#include "platform/translations/languagefile.h"
#include "platform/translations/languagemanager.h"

#include <QMetaProperty>

#include <algorithm>

TLanguageController::TLanguageController(TComponent* owner, const QString& sectionName, const QStringList& ignored)
    : TComponent(owner), m_section(sectionName), m_ignored(ignored)
{
    LangManager().registerController(this, [this](const TLanguageFile* file) { apply(file); });
    apply(LangManager().activeFile());
}

TLanguageController::~TLanguageController()
{
    LangManager().unregisterController(this);
}

const QList<QByteArray>& TLanguageController::textProperties()
{
    static const QList<QByteArray> names = {"Caption", "Hint", "Text", "Title", "DisplayLabel"};
    return names;
}

namespace {
// "*" stands for any run of characters, "?" for any one, and case is ignored: the forms the ignore
// patterns take ("*.FieldName"). Linear in the text for patterns of one star, as those are; no
// regular expression per line (compiling one per pattern and line made a large file take minutes).
bool wildcardMatch(QStringView pattern, QStringView text)
{
    qsizetype p = 0, t = 0, star = -1, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p].toCaseFolded() == text[t].toCaseFolded())) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}
} // namespace

bool TLanguageController::isIgnored(const QString& path) const
{
    return std::any_of(m_ignored.cbegin(), m_ignored.cend(),
                       [&](const QString& pattern) { return wildcardMatch(pattern, path); });
}

void TLanguageController::apply(const TLanguageFile* file)
{
    // The window's own texts first, so a language that leaves a text out shows the built one.
    for (const Original& original : std::as_const(m_originals)) {
        if (original.object)
            original.object->setProperty(original.property.constData(), original.value);
    }
    if (!file)
        return;
    // Each property once, with the last text the section gives it: a file that names a text many
    // times costs one layout of it, not one per line.
    struct Pending {
        QObject* target;
        QByteArray property;
        const QString* text;
    };
    const TLanguageFile::Entries entries = file->section(m_section);
    QHash<QPair<const QObject*, QByteArray>, qsizetype> slots;
    QList<Pending> writes;
    for (const auto& [key, text] : entries) {
        // A name that is no text property of the window (a control since removed) is passed over.
        if (isIgnored(key))
            continue;
        const auto [target, property] = resolve(key);
        if (!target)
            continue;
        const auto slot = qMakePair(static_cast<const QObject*>(target), property);
        const auto found = slots.constFind(slot);
        if (found != slots.constEnd()) {
            writes[found.value()].text = &text;
        } else {
            slots.insert(slot, writes.size());
            writes.append({target, property, &text});
        }
    }
    for (const Pending& w : std::as_const(writes))
        write(w.target, w.property, *w.text);
}

std::pair<QObject*, QByteArray> TLanguageController::resolve(const QString& key) const
{
    TComponent* root = Owner();
    if (!root || key.startsWith(kCodeTextMark))
        return {};
    QStringList path = key.split(QLatin1Char('.'));
    QObject* target = root;
    if (path.size() > 1) {
        if (TComponent* component = root->FindComponent(path.first())) {
            target = component;
            path.removeFirst();
        }
    }
    // Nested objects ("Font.Name") are reached through their object-valued properties.
    while (path.size() > 1 && target)
        target = target->property(path.takeFirst().toLatin1().constData()).value<QObject*>();
    if (!target)
        return {};
    // Only a text property a translation is for: a line such as "Name=" or "Visible=" would
    // rename or hide the window.
    const QByteArray property = path.first().toLatin1();
    const QMetaObject* meta = target->metaObject();
    const int index = meta->indexOfProperty(property.constData());
    // A font's name is a text of the language (some scripts need other fonts); a component's
    // name is not.
    const bool fontName = property == "Name" && !qobject_cast<TComponent*>(target);
    if (index < 0 || !(fontName || textProperties().contains(property))
        || meta->property(index).metaType() != QMetaType::fromType<QString>())
        return {};
    return {target, property};
}

QStringList TLanguageController::unresolved(const TLanguageFile& file) const
{
    QStringList keys;
    for (const auto& [key, text] : file.section(m_section)) {
        if (!key.startsWith(kCodeTextMark) && !isIgnored(key) && !resolve(key).first)
            keys << key;
    }
    return keys;
}

void TLanguageController::write(QObject* target, const QByteArray& property, const QString& text)
{
    const auto slot = qMakePair(static_cast<const QObject*>(target), property);
    const auto known = m_originalIndex.constFind(slot);
    // An entry whose object is gone belongs to an earlier object at the same address.
    if (known == m_originalIndex.constEnd() || m_originals.at(known.value()).object != target) {
        m_originalIndex.insert(slot, m_originals.size());
        m_originals.append({target, property, target->property(property.constData())});
    }
    target->setProperty(property.constData(), text);
}
