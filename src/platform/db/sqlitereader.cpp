/*
 * Reads the rows of a statement that Qt's SQLite driver has prepared and stepped, directly through
 * the SQLite C API. attach() takes the sqlite3_stmt out of the query's result handle. It keeps the
 * statement only when the database stores UTF-8 and every column of the current row, as read()
 * produces it, equals what Qt delivered. next() steps the statement, and at the end or on an error
 * it resets the statement and marks the reader finished. read() and write() decode the current
 * row's columns into a reused QVariant or a TRecordStore, trying plain ASCII first, then Latin-1,
 * then SQLite's UTF-16 conversion, with m_latin1 as their shared scratch buffer; isoDay() turns
 * "YYYY-MM-DD" text into a Julian day.
 */
#include "platform/db/sqlitereader.h"

#include "platform/db/recordstore.h"
#include "platform/db/variantslot.h"

#include <QSqlQuery>
#include <QSqlResult>

#include <sqlite3.h>

#include <cstring>

namespace {

// A row's value as Qt's driver gives it and as read() gives it must agree in kind and value.
bool sameReading(const QVariant& a, const QVariant& b)
{
    // The meta types and the nullness must match first, so a qlonglong 1 and a double 1.0 never
    // count as the same; two nulls of one type match without their values being compared.
    return a.metaType() == b.metaType() && a.isNull() == b.isNull() && (a.isNull() || a == b);
}

// The Julian day of a proleptic Gregorian date (as QDate counts), for a valid date of year 1 on.
qint64 julianDay(int year, int month, int day)
{
    // Worked example for year 2000, month 1, day 1: a = 1, y = 6799 and m = 10, so the result is 1
    // + 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545. March gives m = 0, so January and
    // February count as months 10 and 11 of the previous year.
    const int a = (14 - month) / 12;
    const qint64 y = qint64(year) + 4800 - a;
    const int m = month + 12 * a - 3;
    // For year 1 or later, y is at least 4800, so the truncating divisions act as floor divisions.
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

bool isValidDate(int year, int month, int day)
{
    // February is listed with 28 days, and the leap day is added below.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Rejecting year 0 and negative years keeps julianDay within the range it is written for. A
    // day beyond the month's length is caught by the return expression.
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    // Under the Gregorian rule, 1900 is not a leap year but 2000 is.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Whether the database keeps its text in UTF-8. Text read as UTF-8 from a UTF-16 database would
// be converted twice, and SQLite's conversions replace lone surrogates that Qt's UTF-16 reading keeps.
bool keepsUtf8(sqlite3* db)
{
    sqlite3_stmt* pragma = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &pragma, nullptr) != SQLITE_OK)
        return false;
    // A step that returns no row, or any value other than exactly "UTF-8", counts as not UTF-8.
    const bool utf8 = sqlite3_step(pragma) == SQLITE_ROW
                      && qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(pragma, 0)), "UTF-8") == 0;
    sqlite3_finalize(pragma);
    return utf8;
}

} // namespace

bool TSqliteReader::attach(const QSqlQuery& query, const QList<QVariant>& first)
{
    // All state is cleared before any check, so a failed attach leaves the reader detached, not
    // finished, and without an earlier error.
    m_statement = nullptr;
    m_finished = false;
    m_error = QSqlError();
    const QSqlResult* result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    // Qt's SQLite result exposes its statement as a QVariant whose type is named "sqlite3_stmt*".
    // Another driver, or a query with no result, fails this test, and the query stays with Qt.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return false;
    // The variant holds the pointer itself, so its data is read as a pointer to that pointer.
    sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
    // The statement must still be running (busy), its current row must have as many columns as Qt
    // delivered, and it must belong to a UTF-8 database.
    if (!statement || !sqlite3_stmt_busy(statement) || sqlite3_data_count(statement) != first.size()
        || !keepsUtf8(sqlite3_db_handle(statement)))
        return false;
    // This is set before the comparison because read() reads through m_statement.
    m_statement = statement;
    QVariant mine;
    // Each column of the current row is read again and compared with Qt's value. On the first
    // difference the reader lets go and returns false, leaving Qt to read the rest.
    for (int i = 0; i < first.size(); ++i) {
        read(i, mine);
        if (!sameReading(mine, first.at(i))) {
            m_statement = nullptr;
            return false;
        }
    }
    return true;
}

bool TSqliteReader::next()
{
    // When the reader is not attached or has already finished, it returns false without stepping,
    // since stepping a reset statement would run it again.
    if (!m_statement || m_finished)
        return false;
    const int status = sqlite3_step(m_statement);
    if (status == SQLITE_ROW)
        return true;
    // At the end, or on an error: reset gives the error's own code and ends the read.
    const int code = sqlite3_reset(m_statement);
    // SQLITE_DONE is a normal end and leaves m_error as it was. Any other status becomes a
    // connection error coded with reset's result, or with the step status when reset returned
    // SQLITE_OK.
    if (status != SQLITE_DONE) {
        m_error = QSqlError(QStringLiteral("Unable to fetch row"),
                            QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement))),
                            QSqlError::ConnectionError, QString::number(code == SQLITE_OK ? status : code));
    }
    m_finished = true;
    return false;
}

bool TSqliteReader::decodeLatin1(const unsigned char* text, int bytes)
{
    // Two-byte sequences that start with C2 or C3 are the characters 0x80 to 0xFF; any other
    // sequence is a character beyond Latin-1 (or no proper UTF-8), left to SQLite's conversion.
    // The ASCII before the first such sequence is copied as it is.
    int i = 0;
    // The leading ASCII run is found first so that it can be copied with a single memcpy.
    while (i < bytes && text[i] < 0x80)
        ++i;
    // The output never grows beyond the input, because each two-byte sequence gives one byte. So
    // the buffer is sized to the input and trimmed to n at the end: "café" is the five bytes 63 61
    // 66 C3 A9, and C3 A9 becomes (0x03 << 6) | 0x29 = 0xE9, giving four bytes.
    m_latin1.resize(bytes);
    char* out = m_latin1.data();
    std::memcpy(out, text, size_t(i));
    int n = i;
    for (; i < bytes; ++i) {
        const unsigned char c = text[i];
        if (c < 0x80) {
            out[n++] = char(c);
            continue;
        }
        // Three cases return false: a lead byte other than C2 or C3, a lead byte as the last byte,
        // or a second byte outside 10xxxxxx. m_latin1 may then be partly written, and both callers
        // ignore it on false.
        if ((c != 0xC2 && c != 0xC3) || i + 1 >= bytes || (text[i + 1] & 0xC0) != 0x80)
            return false;
        out[n++] = char(((c & 0x1F) << 6) | (text[i + 1] & 0x3F));
        // Skips the continuation byte that was just consumed.
        ++i;
    }
    m_latin1.resize(n);
    return true;
}

namespace {
// Whether text holds only ASCII (one pass the compiler vectorises).
bool isAscii(const unsigned char* text, int bytes)
{
    // The OR of all bytes has bit 7 set exactly when some byte is 0x80 or above; empty text leaves
    // it 0 and counts as ASCII.
    unsigned char high = 0;
    for (int i = 0; i < bytes; ++i)
        high |= text[i];
    return high < 0x80;
}
} // namespace

void TSqliteReader::read(int column, QVariant& slot)
{
    // The column's storage class chooses the conversion. SQLITE_TEXT is the only class that
    // reaches the code after the switch.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        setSlotValue(slot, qlonglong(sqlite3_column_int64(m_statement, column)));
        return;
    case SQLITE_FLOAT:
        setSlotValue(slot, sqlite3_column_double(m_statement, column));
        return;
    case SQLITE_NULL:
        // A NULL in any column replaces whatever the slot held with a null QString variant.
        slot = QVariant(QMetaType::fromType<QString>());
        return;
    case SQLITE_BLOB:
        // A blob always gets a fresh QByteArray copy instead of reusing the slot's storage.
        slot = QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                                   sqlite3_column_bytes(m_statement, column)));
        return;
    default:
        break;
    }
    // sqlite3_column_text is called before sqlite3_column_bytes so that the length counts the
    // UTF-8 form just produced.
    const auto* text = sqlite3_column_text(m_statement, column);
    const int bytes = sqlite3_column_bytes(m_statement, column);
    // widen returns a filler for setSlotText that turns each Latin-1 byte into the UTF-16 code
    // unit of the same value.
    const auto widen = [](const char* latin1, qsizetype n) {
        return [latin1, n](char16_t* out) {
            for (qsizetype i = 0; i < n; ++i)
                out[i] = char16_t(uchar(latin1[i]));
        };
    };
    // ASCII text has as many characters as bytes, so it is widened straight from SQLite's buffer
    // with no intermediate copy.
    if (isAscii(text, bytes)) {
        setSlotText(slot, bytes, widen(reinterpret_cast<const char*>(text), bytes));
    } else if (decodeLatin1(text, bytes)) {
        setSlotText(slot, m_latin1.size(), widen(m_latin1.constData(), m_latin1.size()));
    } else {
        // Other text is left to SQLite's own UTF-16 conversion. The byte count is halved to give
        // code units, and the UTF-8 pointer read earlier is not used after this call.
        const void* utf16 = sqlite3_column_text16(m_statement, column);
        const qsizetype n = sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(char16_t));
        setSlotText(slot, n, [utf16, n](char16_t* out) { std::memcpy(out, utf16, size_t(n) * sizeof(char16_t)); });
    }
}

qsizetype TSqliteReader::write(int column, TRecordStore& store)
{
    // This uses the same classification and text path as read(), but it appends to the store. For
    // ASCII and Latin-1 text, the length returned is the single-byte count, which equals the
    // number of UTF-16 code units.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        store.addInt64(sqlite3_column_int64(m_statement, column));
        return -1;
    case SQLITE_FLOAT:
        store.addDouble(sqlite3_column_double(m_statement, column));
        return -1;
    case SQLITE_NULL:
        // A NULL is typed as a QString, as in read().
        store.addTypedNull(QMetaType::QString);
        return -1;
    case SQLITE_BLOB:
        store.addBytes(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                       sqlite3_column_bytes(m_statement, column));
        return -1;
    default:
        break;
    }
    const auto* text = sqlite3_column_text(m_statement, column);
    const int bytes = sqlite3_column_bytes(m_statement, column);
    if (isAscii(text, bytes)) {
        store.addLatin1(reinterpret_cast<const char*>(text), bytes);
        return bytes;
    }
    if (decodeLatin1(text, bytes)) {
        store.addLatin1(m_latin1.constData(), m_latin1.size());
        // The length is taken after decoding; for example, the five-byte "café" gives 4.
        return m_latin1.size();
    }
    const auto* utf16 = static_cast<const char16_t*>(sqlite3_column_text16(m_statement, column));
    const qsizetype n = sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(char16_t));
    store.addUtf16(utf16, n);
    return n;
}

bool TSqliteReader::isoDay(int column, qint64* day) const
{
    // Only TEXT values are parsed; a date stored as a number returns false.
    if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
        return false;
    const auto* text = sqlite3_column_text(m_statement, column);
    // Fewer than ten bytes, or missing dashes at offsets 4 and 7, is not this form. Passing this
    // check also makes the reads of bytes 0 to 9 below stay in bounds.
    if (sqlite3_column_bytes(m_statement, column) < 10 || text[4] != '-' || text[7] != '-')
        return false;
    // digits returns -1 on any non-digit, and isValidDate rejects -1 as a year, month or day
    // because each must be at least 1.
    const auto digits = [text](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const int d = text[i] - '0';
            if (d < 0 || d > 9)
                return -1;
            v = v * 10 + d;
        }
        return v;
    };
    // For example, year 1900, month 2, day 29 is rejected, since 1900 divides by 100 but not by
    // 400.
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (!isValidDate(y, m, d))
        return false;
    *day = julianDay(y, m, d);
    return true;
}
