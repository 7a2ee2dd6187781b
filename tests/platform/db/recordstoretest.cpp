// The packed record store: every kind of value comes back as it went in (type included), and
// records stay right while changes leave blocks behind and the store reclaims them.
#include "platform/db/recordstore.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

TEST(RecordStore, EveryKindOfValueComesBackWithItsType)
{
    const QList<QVariant> values = {
        QVariant(),                               // null
        QVariant(QMetaType::fromType<QString>()), // a driver's typed null
        true,
        false,
        std::numeric_limits<int>::min(),
        7,
        qlonglong(std::numeric_limits<qint64>::max()),
        -0.1,
        1e300,
        QDate(2024, 2, 29),
        QDate(),
        QTime(23, 59, 58, 999),
        QDateTime(QDate(1999, 12, 31), QTime(12, 0), Qt::UTC),
        QDateTime(QDate(2001, 1, 2), QTime(3, 4, 5, 6)),
        QDateTime(QDate(2001, 1, 2), QTime(3, 4), QTimeZone(3600)), // kept through QDataStream
        QStringLiteral("Ação"),
        QStringLiteral("€ 10 — ok"),
        QString(QStringLiteral("")),
        QByteArray("\x00\xff", 2),
        QVariant(float(1.5)),
        QVariant(short(-3)),
    };
    TRecordStore store;
    store.append(values);
    store.append({});
    QList<QVariant> back;
    store.read(0, back);
    ASSERT_EQ(back.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.at(i).metaType(), values.at(i).metaType());
        EXPECT_EQ(back.at(i).isNull(), values.at(i).isNull());
        EXPECT_EQ(back.at(i), values.at(i));
        EXPECT_EQ(store.value(0, i), values.at(i));
    }
    EXPECT_EQ(store.value(0, int(values.size())), QVariant());
    EXPECT_TRUE(store.values(1).isEmpty());
}

TEST(RecordStore, ReadingIntoAnotherRecordsValuesGivesExactlyThisRecord)
{
    // A dataset reads record after record into the same list: nulls of a type, values of
    // another type and text someone still holds must not leak from one record into the next.
    const QList<QVariant> nulls = {QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<double>()),
                                   QVariant(QMetaType::fromType<QDate>()), QVariant(QMetaType::fromType<QString>()),
                                   QVariant()};
    const QList<QVariant> values = {7, 2.5, QDate(2001, 12, 1), QStringLiteral("Ação longa"), QStringLiteral("x")};
    const QList<QVariant> otherTypes = {QStringLiteral("7"), 3, QStringLiteral("d"), 1.5, QDate(2020, 1, 1)};
    TRecordStore store;
    for (const QList<QVariant>& record : {nulls, values, otherTypes, values, nulls})
        store.append(record);
    QList<QVariant> row;
    QString held;
    for (int r = 0; r < store.size(); ++r) {
        store.read(r, row);
        const QList<QVariant>& expected = r == 0 || r == 4 ? nulls : r == 2 ? otherTypes : values;
        ASSERT_EQ(row.size(), expected.size());
        for (int i = 0; i < row.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "record " << r << ", value " << i);
            EXPECT_EQ(row.at(i).metaType(), expected.at(i).metaType());
            EXPECT_EQ(row.at(i).isNull(), expected.at(i).isNull());
            EXPECT_EQ(row.at(i), expected.at(i));
        }
        if (r == 1)
            held = row.at(3).toString();
    }
    EXPECT_EQ(held, QStringLiteral("Ação longa"));
}

TEST(RecordStore, RecordsWrittenValueByValueReadBackAsAppendedOnes)
{
    // Long text moves a record half written to a chunk of its own; the records around it stay.
    // Integers that fit 32 bits and text up to 255 characters take shorter forms: the lengths
    // 254 to 256 are on both sides of it, Latin-1 and UTF-16 given.
    const QString longText(300 * 1024, QChar(0x20AC));
    const auto latin1Of = [](int r) { return QString(254 + r % 3, QChar(0xE7)); };
    TRecordStore store;
    for (int r = 0; r < 3000; ++r) {
        store.beginRecord();
        store.addInt64(qint64(r) << 33);
        store.addInt64(r % 2 ? std::numeric_limits<qint32>::min() + r : std::numeric_limits<qint32>::max() - r);
        const QByteArray latin1 = latin1Of(r).toLatin1();
        store.addLatin1(latin1.constData(), latin1.size());
        store.addUtf16(reinterpret_cast<const char16_t*>(latin1Of(r + 1).utf16()), latin1Of(r + 1).size());
        store.addDouble(r + 0.5);
        store.addDate(QDate(2024, 1, 1).toJulianDay() + r);
        store.addLatin1("Caxias do Sul", 13);
        const QString text = r % 1000 == 999 ? longText : QStringLiteral("Ação %1").arg(r);
        store.addUtf16(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
        store.addTypedNull(QMetaType::QString);
        store.addBytes("\x00\x01", r % 3);
        store.addValue(r % 2 ? QVariant(QTime(1, 2, 3)) : QVariant(QStringLiteral("€")));
        store.addDate(std::numeric_limits<qint64>::max() / 4); // beyond what four bytes hold
        store.endRecord();
    }
    ASSERT_EQ(store.size(), 3000);
    for (int r : {0, 1, 2, 998, 999, 1000, 2999}) {
        SCOPED_TRACE(r);
        const QList<QVariant> expected = {
            qlonglong(qint64(r) << 33),
            qlonglong(r % 2 ? std::numeric_limits<qint32>::min() + r : std::numeric_limits<qint32>::max() - r),
            latin1Of(r),
            latin1Of(r + 1),
            r + 0.5,
            QDate(2024, 1, 1).addDays(r),
            QStringLiteral("Caxias do Sul"),
            r % 1000 == 999 ? longText : QStringLiteral("Ação %1").arg(r),
            QVariant(QMetaType::fromType<QString>()),
            QByteArray("\x00\x01", r % 3),
            r % 2 ? QVariant(QTime(1, 2, 3)) : QVariant(QStringLiteral("€")),
            QDate::fromJulianDay(std::numeric_limits<qint64>::max() / 4)};
        TRecordStore appended;
        appended.append(expected);
        const QList<QVariant> back = store.values(r);
        ASSERT_EQ(back.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(back.at(i).metaType(), expected.at(i).metaType());
            EXPECT_EQ(back.at(i).isNull(), expected.at(i).isNull());
            EXPECT_EQ(back.at(i), expected.at(i));
            EXPECT_EQ(back.at(i), appended.value(0, i));
        }
    }
    // An empty record.
    store.beginRecord();
    store.endRecord();
    EXPECT_TRUE(store.values(3000).isEmpty());
}

TEST(RecordStore, ChangesKeepEveryRecordRightWhileLeftBlocksAreReclaimed)
{
    TRecordStore store;
    const QString padding(200, QLatin1Char('x'));
    for (int i = 0; i < 2000; ++i)
        store.append({QVariant(i), QVariant(padding + QString::number(i))});
    // Enough rewrites to pass the reclaim threshold many times over.
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 2000; ++i)
            store.modify(i, {QVariant(i), QVariant(QStringLiteral("r%1-%2").arg(round).arg(i) + padding)}, false);
    }
    // Cached changes: a modify keeps the original, a delete stays marked, an insert is new.
    store.modify(5, {5, QStringLiteral("changed")}, true);
    store.remove(6, true);
    store.insertNew(0, {-1, QStringLiteral("new")}, true);
    for (int i = 0; i < store.size(); ++i)
        store.setValues(i, store.values(i)); // more blocks left behind, pending state untouched
    EXPECT_EQ(store.size(), 2001);
    EXPECT_EQ(store.value(0, 1), QVariant(QStringLiteral("new")));
    EXPECT_EQ(store.value(6, 1), QVariant(QStringLiteral("changed")));
    EXPECT_EQ(store.original(6).value(1), QVariant(QStringLiteral("r9-5") + padding));
    EXPECT_EQ(store.status(7), Db::usDeleted);
    EXPECT_EQ(store.pendingChanges(), QList<int>({0, 6, 7}));
    EXPECT_EQ(store.value(1500, 1), QVariant(QStringLiteral("r9-1499") + padding));

    store.cancelChanges();
    EXPECT_EQ(store.size(), 2000);
    EXPECT_FALSE(store.hasPendingChanges());
    EXPECT_EQ(store.value(5, 1), QVariant(QStringLiteral("r9-5") + padding));
    EXPECT_EQ(store.value(6, 1), QVariant(QStringLiteral("r9-6") + padding));

    store.remove(6, true);
    store.modify(5, {5, QStringLiteral("kept")}, true);
    store.commitChanges();
    EXPECT_EQ(store.size(), 1999);
    EXPECT_EQ(store.value(5, 1), QVariant(QStringLiteral("kept")));
    EXPECT_EQ(store.value(6, 0), QVariant(7));
    EXPECT_EQ(store.original(5), store.values(5));
}

// The row index takes its memory from the store: a store moved into another, or cleared, goes on
// taking records, and so does the one it went into.
TEST(RecordStore, AStoreMovedAwayOrClearedTakesNewRecords)
{
    TRecordStore store;
    for (int i = 0; i < 5000; ++i)
        store.append({i});
    TRecordStore moved = std::move(store);
    store.clear();
    for (int i = 0; i < 5000; ++i) {
        store.append({-i});
        moved.insertNew(2500, {i}, false);
    }
    moved.remove(0, false);
    EXPECT_EQ(store.size(), 5000);
    EXPECT_EQ(store.value(4999, 0), QVariant(-4999));
    EXPECT_EQ(moved.size(), 9999);
    EXPECT_EQ(moved.value(0, 0), QVariant(1));
    EXPECT_EQ(moved.value(2499, 0), QVariant(4999));
    EXPECT_EQ(moved.value(9998, 0), QVariant(4999));
    moved = std::move(store);
    EXPECT_EQ(moved.value(1, 0), QVariant(-1));
}

// A store past a megabyte takes its records from large chunks (at once when told how many records
// are coming), and a record larger than any chunk gets one of its own: every record reads back as
// it went in, across all of them.
TEST(RecordStore, RecordsStayRightAcrossSmallLargeAndOversizedChunks)
{
    for (const bool told : {false, true}) {
        SCOPED_TRACE(told ? "count known" : "count unknown");
        TRecordStore store;
        const int count = 80000; // about 8 MB of records
        const auto text = [](int i) { return QStringLiteral("registro número %1 de muitos").arg(i); };
        store.append({QVariant(0), QVariant(text(0)), QVariant(0.0)});
        if (told)
            store.expect(count - 1);
        for (int i = 1; i < count; ++i)
            store.append({QVariant(i), QVariant(text(i)), QVariant(i * 0.5)});
        const QString huge(5 * 1024 * 1024, QChar(0x263A)); // UTF-16: 10 MB, past a large chunk
        store.append({QVariant(-1), QVariant(huge)});
        store.append({QVariant(count), QVariant(QStringLiteral("after"))});

        for (int i = 0; i < count; i += 997) {
            const QList<QVariant> values = store.values(i);
            ASSERT_EQ(values.size(), 3) << i;
            EXPECT_EQ(values.at(0), QVariant(i)) << i;
            EXPECT_EQ(values.at(1), QVariant(text(i))) << i;
            EXPECT_EQ(values.at(2), QVariant(i * 0.5)) << i;
        }
        EXPECT_EQ(store.value(count - 1, 1), QVariant(text(count - 1)));
        EXPECT_EQ(store.value(count, 1).toString(), huge);
        EXPECT_EQ(store.values(count + 1), QList<QVariant>({count, QStringLiteral("after")}));
    }
}

} // namespace
