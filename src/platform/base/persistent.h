#pragma once

#include <QObject>
#include <QString>

class TFiler;

// Base of every object whose published properties can be stored in a component stream.
// Published properties are Qt properties; a persistent that is not a component is stored as a
// nested object of the component that owns it ("Font.Name"), and may add properties of its own
// kind through DefineProperties (a string list adds "Strings", a picture adds "Data").
class TPersistent : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TPersistent(QObject* parent = nullptr);
    ~TPersistent() override;

    // Copies the state of `source` into this object. The default asks the source to assign itself
    // (AssignTo) and fails with EConvertError when neither side knows the other.
    virtual void Assign(const TPersistent* source);

    // Adds properties that are not Qt properties (binary data, lists) to the stream.
    virtual void DefineProperties(TFiler& filer);

    // The dotted path by which this object is reached from its root component ("Label1.Font").
    virtual QString GetNamePath() const;

    // Whether a published property is stored at all for this instance (a control that follows
    // its parent's font does not store Font). Qt properties only take a constant STORED flag.
    virtual bool IsPropertyStored(const char* name) const;

    // The object this one is part of, for name paths: a nested persistent's owning object.
    virtual TPersistent* GetOwner() const;

    // Class name as stored in streams.
    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }
    bool InheritsFrom(const QMetaObject* ancestor) const { return metaObject()->inherits(ancestor); }

protected:
    virtual bool AssignTo(TPersistent* dest) const;

    // Copies every stored Qt property that the two objects share (nested persistents recursively).
    // Used by Assign implementations of simple value objects such as fonts.
    void assignPublishedProperties(const TPersistent* source);
};
