/*
 * Gives persistents their default behaviour: Assign hands the copy to the source's AssignTo and
 * throws when that declines, GetNamePath climbs the QObject parents that are persistents to build
 * a dotted path, and assignPublishedProperties copies same-named Qt properties, recursing into
 * read-only nested persistents.
 */
#include "platform/base/persistent.h"

#include "platform/base/errors.h"

#include <QMetaProperty>

TPersistent::TPersistent(QObject* parent) : QObject(parent) {}

TPersistent::~TPersistent() = default;

void TPersistent::Assign(const TPersistent* source)
{
    if (source && source->AssignTo(this))
        return;
    // A null source is named "nil", so Assign(nullptr) reports "Cannot assign a nil to a" followed
    // by this object's class name.
    const QString from = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(from, ClassName()));
}

bool TPersistent::AssignTo(TPersistent*) const
{
    return false;
}

void TPersistent::DefineProperties(TFiler&) {}

bool TPersistent::IsPropertyStored(const char*) const
{
    return true;
}

TPersistent* TPersistent::GetOwner() const
{
    // A parent that is no TPersistent, or no parent, gives null, which makes the object a root for
    // GetNamePath.
    return qobject_cast<TPersistent*>(parent());
}

QString TPersistent::GetNamePath() const
{
    // A nested persistent is reached through the property of its owner that holds it.
    TPersistent* owner = GetOwner();
    if (!owner)
        return ClassName();
    const QMetaObject* mo = owner->metaObject();
    // The first pointer property holding this object names it; when none does, the object takes
    // its owner's path unchanged.
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!(p.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        if (p.read(owner).value<QObject*>() == this)
            return owner->GetNamePath() + QLatin1Char('.') + QString::fromLatin1(p.name());
    }
    return owner->GetNamePath();
}

void TPersistent::assignPublishedProperties(const TPersistent* source)
{
    const QMetaObject* mo = metaObject();
    const QMetaObject* smo = source->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (!p.isStored() || !p.isReadable())
            continue;
        const int si = smo->indexOfProperty(p.name());
        if (si < 0)
            continue;
        const QVariant value = smo->property(si).read(source);
        if (p.metaType().flags() & QMetaType::PointerToQObject) {
            auto* mine = qobject_cast<TPersistent*>(p.read(this).value<QObject*>());
            auto* theirs = qobject_cast<const TPersistent*>(value.value<QObject*>());
            // A read-only nested persistent is copied into in place; a writable pointer property
            // is instead written with the source's pointer itself.
            if (mine && theirs && !p.isWritable()) {
                mine->Assign(theirs);
                continue;
            }
        }
        if (p.isWritable())
            p.write(this, value);
    }
}
