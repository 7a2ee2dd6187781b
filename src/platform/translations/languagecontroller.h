#pragma once

#include "platform/base/component.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class TLanguageFile;

// Translates the window that owns it: the texts of section SectionName of the active language file
// are written into the text properties they name (kTextProperties: a language file may not rename,
// hide or otherwise change a window), and the window's own texts come back when the
// default language becomes active again. Create it last in the window's constructor, when every
// control of the window exists: it translates at once into the active language, and again whenever
// the language changes.
class TLanguageController : public TComponent
{
    Q_OBJECT

public:
    // `ignored`: property paths left untranslated, with "*" matching any component name
    // ("*.FieldName", "*.Font.Name").
    TLanguageController(TComponent* owner, const QString& sectionName, const QStringList& ignored = {});
    ~TLanguageController() override;

    QString SectionName() const { return m_section; }

    // Puts the window's own texts back, then writes the texts of `file` (none: only puts back).
    void apply(const TLanguageFile* file);
    // The lines of the window's section in `file` that name no text property of the window
    // (ignored paths aside): typing mistakes in a language file, or lines that try to set what a
    // translation may not. Texts for code (keys starting with "#") are not properties.
    QStringList unresolved(const TLanguageFile& file) const;

    // Keys starting with this mark are texts the window's code reads (TLanguageManager::text),
    // not properties.
    static constexpr QLatin1Char kCodeTextMark{'#'};
    // The properties a translation line may set, when they hold text.
    static const QList<QByteArray>& textProperties();

private:
    // A property value as it was before a language replaced it, so it can be put back.
    struct Original {
        QPointer<QObject> object;
        QByteArray property;
        QVariant value;
    };
    bool isIgnored(const QString& path) const;
    // The object and property a key names; a null object when it names none.
    std::pair<QObject*, QByteArray> resolve(const QString& key) const;
    // Writes `text`, remembering the property's own text the first time.
    void write(QObject* target, const QByteArray& property, const QString& text);

    QString m_section;
    QStringList m_ignored;
    QList<Original> m_originals;
    QHash<QPair<const QObject*, QByteArray>, qsizetype> m_originalIndex; // into m_originals
};
