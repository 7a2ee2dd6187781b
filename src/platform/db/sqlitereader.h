#pragma once

#include <QList>
#include <QSqlError>
#include <QVariant>
#include <QVarLengthArray>

class QSqlQuery;
class TRecordStore;
struct sqlite3_stmt;

// Reads the rows of a statement that Qt's SQLite driver has run straight from SQLite, once Qt
// has delivered the first row. Qt's driver makes a QVariant of every value and has SQLite turn
// every text into a UTF-16 copy first, which is most of the cost of reading a large result; this
// takes integers, reals and text as SQLite holds them and writes them into the record store, or
// into a record's values reusing their storage. The values are exactly those Qt's driver gives:
// integers as qlonglong, reals as double, text as QString (SQLite's own UTF-16 conversion for any
// text that is not plain Latin-1 in UTF-8), blobs as QByteArray and NULL as a null QString.
//
// Databases that keep their text in UTF-16 are left to Qt. It relies on the driver reading the
// statement one row at a time, as Qt's does: attach()
// compares the first row Qt delivered with the statement's current row and leaves the reading to
// Qt when they differ. The statement stays the query's: the query must outlive the reading, and
// detach() comes before the query goes.
class TSqliteReader
{
public:
    // Takes over the reading of `query`, positioned on its first row, whose values as Qt read them
    // are `first`. False (and nothing taken over) when the query is no SQLite statement at that row.
    bool attach(const QSqlQuery& query, const QList<QVariant>& first);
    void detach() { m_statement = nullptr; }
    // Attached, whether or not the last row was read; next() then stays false.
    bool attached() const { return m_statement != nullptr; }

    // Moves to the next row; false at the end and on an error, which error() then describes.
    bool next();
    const QSqlError& error() const { return m_error; }

    // Column `column` of the current row into `slot`, as Qt's driver would give it.
    void read(int column, QVariant& slot);
    // The same value added to the record `store` is writing. Returns the length of a text value
    // in UTF-16 code units, -1 for any other value.
    qsizetype write(int column, TRecordStore& store);
    // The Julian day of a value in the form "YYYY-MM-DD" (what SQLite and Qt write dates as) that
    // is a valid date, else false; anything longer must be read and converted in general.
    bool isoDay(int column, qint64* julianDay) const;

private:
    // The current text of `column` decoded to Latin-1 into m_latin1, when all of it is; false for
    // text with characters beyond Latin-1 or not plain UTF-8, which SQLite then converts.
    bool decodeLatin1(const unsigned char* text, int bytes);

    sqlite3_stmt* m_statement = nullptr;
    // The last row was read (the statement is reset; stepping it again would run it again).
    bool m_finished = false;
    QSqlError m_error;
    QVarLengthArray<char, 256> m_latin1;
};
