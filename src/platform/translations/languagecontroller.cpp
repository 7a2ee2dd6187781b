#include "platform/translations/languagecontroller.h"

#include "platform/translations/languagefile.h"
#include "platform/translations/languagemanager.h"

#include <QRegularExpression>

#include <algorithm>

TLanguageController::TLanguageController(TComponent* owner, const QString& sectionName, const QStringList& ignored)
    : TComponent(owner)
    , m_section(sectionName)
    , m_ignored(ignored)
{
    LangManager().registerController(this);
    apply(LangManager().activeFile());
}

TLanguageController::~TLanguageController()
{
    LangManager().unregisterController(this);
}

bool TLanguageController::isIgnored(const QString& path) const
{
    for (const QString& pattern : m_ignored) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(path).hasMatch())
            return true;
    }
    return false;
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
    for (const auto& [key, text] : file->section(m_section))
        write(key, text);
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
    const QByteArray property = path.first().toLatin1();
    if (!target->property(property.constData()).isValid())
        return {};
    return {target, property};
}

QStringList TLanguageController::unresolved(const TLanguageFile& file) const
{
    QStringList keys;
    for (const auto& [key, text] : file.section(m_section)) {
        if (!key.startsWith(kCodeTextMark) && !resolve(key).first)
            keys << key;
    }
    return keys;
}

void TLanguageController::write(const QString& key, const QString& text)
{
    if (isIgnored(key))
        return;
    // A name that is no property of the window (a control since removed) is passed over.
    const auto [target, property] = resolve(key);
    if (!target)
        return;
    const bool known = std::any_of(m_originals.cbegin(), m_originals.cend(), [&](const Original& o) {
        return o.object == target && o.property == property;
    });
    if (!known)
        m_originals.append({target, property, target->property(property.constData())});
    target->setProperty(property.constData(), text);
}
