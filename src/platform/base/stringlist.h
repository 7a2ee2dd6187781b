#pragma once

#include "platform/base/persistent.h"

#include <QList>
#include <QStringList>

// An ordered list of text lines, each with an optional object. Stored in streams as the list
// property "Strings". Controls that show lines (memo, list box) keep one and follow its changes.
class TStrings : public TPersistent
{
    Q_OBJECT
    // Scripts read and write the lines as one text; the inspector shows none of it (a list is
    // edited line by line in the strings editor, not in a one-line cell).
    Q_PROPERTY(QString Text READ Text WRITE SetText STORED false DESIGNABLE false)

public:
    Q_INVOKABLE explicit TStrings(QObject* parent = nullptr);

    int Count() const { return int(m_lines.size()); }
    QString Strings(int index) const;
    void SetStrings(int index, const QString& value);
    QString operator[](int index) const { return Strings(index); }
    QObject* Objects(int index) const;
    void SetObjects(int index, QObject* object);

    virtual int Add(const QString& line);
    int AddObject(const QString& line, QObject* object);
    void AddStrings(const TStrings* other);
    virtual void Insert(int index, const QString& line);
    void InsertObject(int index, const QString& line, QObject* object);
    virtual void Delete(int index);
    virtual void Clear();
    void Move(int from, int to);
    void Exchange(int a, int b);
    virtual int IndexOf(const QString& line) const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(const QObject* object) const;

    // Lines joined by line breaks, each line followed by one; setting splits at CR, LF or CR LF.
    QString Text() const;
    void SetText(const QString& text);
    // Lines joined by commas, lines with blanks, commas or quotes in double quotes.
    QString CommaText() const;
    void SetCommaText(const QString& text);

    // "name=value" lines.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString& name) const;
    void SetValues(const QString& name, const QString& value);

    QStringList toStringList() const { return m_lines; }
    void setStringList(const QStringList& lines);

    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool on) { m_caseSensitive = on; }

    // Changes between BeginUpdate and EndUpdate raise one Changed at the end.
    void BeginUpdate();
    void EndUpdate();

    // Reading and writing whole files as UTF-8 text; failures raise EFilerError naming the file.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;

    void Assign(const TPersistent* source) override;
    void DefineProperties(TFiler& filer) override;

    bool operator==(const TStrings& other) const { return m_lines == other.m_lines; }

Q_SIGNALS:
    void Changed();

protected:
    // Emits Changed, or remembers to once the outermost EndUpdate comes.
    void notifyChanged();
    Qt::CaseSensitivity sensitivity() const { return m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive; }
    void checkIndex(int index, int size) const;

    QStringList m_lines;
    QList<QObject*> m_objects;

private:
    bool m_caseSensitive = false;
    int m_updateCount = 0;
    bool m_changedWhileUpdating = false;
};

// A string list that can keep itself sorted and reject duplicates.
class TStringList : public TStrings
{
    Q_OBJECT

public:
    enum class Duplicates {
        Ignore,
        Accept,
        Error
    };

    Q_INVOKABLE explicit TStringList(QObject* parent = nullptr);

    bool Sorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    Duplicates duplicates() const { return m_duplicates; }
    void SetDuplicates(Duplicates d) { m_duplicates = d; }
    void Sort();

    int Add(const QString& line) override;
    void Insert(int index, const QString& line) override;
    int IndexOf(const QString& line) const override;
    // Binary search in a sorted list: true and the index when found, else the insertion index.
    bool Find(const QString& line, int& index) const;

private:
    bool m_sorted = false;
    Duplicates m_duplicates = Duplicates::Ignore;
};
