#pragma once

#include <QList>
#include <QObject>
#include <QString>

class TComponent;
class TField;

// The fields of a dataset in their order. It does not own them: persistent fields belong to the
// form, dynamic ones to the dataset. Names are compared without regard to case.
class TFields : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint32 Count READ Count)

public:
    // `dataSet` names the list's errors.
    explicit TFields(TComponent* dataSet);

    int Count() const { return int(m_fields.size()); }
    Q_INVOKABLE TField* Fields(int index) const;
    TField* operator[](int index) const { return Fields(index); }
    const QList<TField*>& list() const { return m_fields; }

    // nullptr when there is no field of that name.
    Q_INVOKABLE TField* FindField(const QString& name) const;
    // Raises EDatabaseError "<dataset>: Field '<name>' not found".
    Q_INVOKABLE TField* FieldByName(const QString& name) const;
    int IndexOf(const TField* field) const { return int(m_fields.indexOf(const_cast<TField*>(field))); }

    void add(TField* field);
    void remove(TField* field);
    void move(int from, int to);
    void clear()
    {
        m_fields.clear();
        m_lastFound = -1;
    }

private:
    TComponent* m_dataSet;
    QList<TField*> m_fields;
    // Where the last name was found: loops read fields in a fixed order, so the next name is
    // usually the following field.
    mutable int m_lastFound = -1;
};
