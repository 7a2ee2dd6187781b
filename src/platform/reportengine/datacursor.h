#pragma once

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>

class TDataSet;
class TField;

// The narrow view of a dataset the report engine has: walk the records forward and read the
// fields of the current one. Print items and the band loop see data only through it, so they
// never depend on how the data layer keeps its records.
class DataCursor
{
public:
    virtual ~DataCursor() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Whether the dataset has a field of that name (compared without regard to case).
    virtual bool hasField(const QString& field) const = 0;
    // The text a report shows for a field of the current record: its display text, or the value
    // formatted with `mask` (number or date patterns) when one is given.
    virtual QString text(const QString& field, const QString& mask = QString()) const = 0;
    virtual QVariant value(const QString& field) const = 0;
    // The raw bytes of a field (pictures).
    virtual QByteArray bytes(const QString& field) const = 0;
    // The name the dataset is known by in error messages.
    virtual QString name() const = 0;
};

// A cursor over a TDataSet: reads its current record, and opens it when it is closed. A cursor
// that only goes forward (the records of a report's data source) opens a closed dataset in its
// forward-only mode, so only the current record is held, and closes it again when done; a
// dataset found open is read as it is. Raises EDatabaseError for a field that does not exist.
class DataSetCursor : public DataCursor
{
public:
    explicit DataSetCursor(TDataSet* dataSet, bool forwardOnly = false);
    ~DataSetCursor() override;
    DataSetCursor(const DataSetCursor&) = delete;
    DataSetCursor& operator=(const DataSetCursor&) = delete;

    // Closes a dataset this cursor opened forward-only and turns the mode off again; raises when
    // the dataset refuses to close.
    void release();

    void first() override;
    void next() override;
    bool eof() const override;
    bool hasField(const QString& field) const override;
    QString text(const QString& field, const QString& mask) const override;
    QVariant value(const QString& field) const override;
    QByteArray bytes(const QString& field) const override;
    QString name() const override;

    TDataSet* dataSet() const { return m_dataSet; }

private:
    TField* field(const QString& name) const;

    void open() const;

    QPointer<TDataSet> m_dataSet;
    mutable QHash<QString, TField*> m_fields;
    bool m_forwardOnly = false;
    // Whether this cursor opened the dataset forward-only (and so must close it).
    mutable bool m_openedForward = false;
};
