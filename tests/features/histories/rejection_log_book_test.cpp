/*
 * Drives a RejectionLogBook directly, with no server or widget. resetTo gives the book its rows,
 * the server's total, the days and profile they were fetched for and the filters in view;
 * servesLocally, accepts and upsertLive are then judged against that state. logs() is what the
 * book holds, shown() the part the filters let through, and totalRecords() may run ahead of both.
 * Two small builders make the rows and filters, so a case spells out only what matters to it.
 */
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/histories/domain/rejection_log_book.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// A fixed day keeps the ranges and row times independent of the date of the run.
const QDate kBookToday(2026, 3, 4);

// All rows of one day share the time 10:00, so only the id tells them apart.
RejectionLogModel bookRow(int id, QDate day = kBookToday, const char* user = "ann") {
    RejectionLogModel row;
    row.id = QString::number(id);
    row.time = QDateTime(day, QTime(10, 0));
    row.userName = QString::fromLatin1(user);
    row.exchange = QStringLiteral("MCX");
    row.symbol = QStringLiteral("GOLD");
    return row;
}

RejectionLogFilters bookFilters(DateRange days, std::optional<QString> client = {}) {
    RejectionLogFilters filters;
    filters.days = days;
    filters.client = std::move(client);
    return filters;
}

TEST(RejectionLogBook, ViewFiltersLocallyOnlyInsideTheDaysAndProfileTheRowsWereFetchedFor) {
    const DateRange today{kBookToday, kBookToday};
    const DateRange week{kBookToday.addDays(-3), kBookToday};
    RejectionLogBook book;
    // Before the first resetTo nothing has been fetched, so even today has to be asked for.
    EXPECT_FALSE(book.servesLocally(today, {}));
    book.resetTo({bookRow(1)}, 1, {week, std::nullopt}, bookFilters(week));
    struct Case {
        DateRange days;
        std::optional<qint64> profile;
        bool local;
    };
    // The held rows cover 1 to 4 March with no profile. A range inside those days is a matter of
    // filtering; one starting on 28 February is not, and neither is profile 5, whose rows were not
    // asked for.
    const Case cases[] = {
        {today, std::nullopt, true},
        {week, 0, true},                                             // a profile below 1 is none
        {{kBookToday.addDays(-4), kBookToday}, std::nullopt, false}, // a day never fetched
        {{kBookToday.addDays(-1), kBookToday.addDays(-1)}, std::nullopt, true},
        {today, 5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(book.servesLocally(c.days, c.profile), c.local)
            << c.days.start.toString(Qt::ISODate).toStdString() << " profile " << c.profile.value_or(-1);
    }
    // Today's rows held: choosing yesterday is fetched, not answered with an empty filter.
    book.resetTo({bookRow(1)}, 1, {today, 5}, bookFilters(today));
    EXPECT_FALSE(book.servesLocally({kBookToday.addDays(-1), kBookToday.addDays(-1)}, 5));
    EXPECT_TRUE(book.servesLocally(today, 5));
    // An empty book is never a local answer here: today lies inside the week, yet with no rows
    // held it is fetched again.
    book.resetTo({}, 0, {week, std::nullopt}, bookFilters(week));
    EXPECT_FALSE(book.servesLocally(today, {}));
}

TEST(RejectionLogBook, LiveRejectionsOfAnotherProfileAreDroppedAndUnknownProfilesMatchTheClient) {
    const DateRange today{kBookToday, kBookToday};
    struct Case {
        std::optional<qint64> inForce;
        std::optional<QString> client;
        qint64 messageProfile;
        const char* user;
        bool accepted;
    };
    // With no profile in force everything passes, even a client of bob against user ann. With 5 in
    // force a message for 9 is dropped, while 0 names no profile and falls back to comparing the
    // user with the client, ignoring case and outer spaces; with no client to compare, it passes.
    const Case cases[] = {
        {std::nullopt, QStringLiteral("bob"), 9, "ann", true},
        {5, std::nullopt, 5, "ann", true},
        {5, std::nullopt, 9, "ann", false},
        {5, std::nullopt, 0, "ann", true},
        {5, QStringLiteral(" ANN "), 0, "ann", true},
        {5, QStringLiteral("bob"), 0, "ann", false},
    };
    for (const Case& c : cases) {
        RejectionLogBook book;
        book.resetTo({}, 0, {today, c.inForce}, bookFilters(today, c.client));
        RejectionLogStreamMessage message;
        message.profileId = c.messageProfile;
        message.userName = QString::fromLatin1(c.user);
        EXPECT_EQ(book.accepts(message), c.accepted)
            << "in force " << c.inForce.value_or(-1) << " message profile " << c.messageProfile;
    }
}

TEST(RejectionLogBook, AnInsertedRowCountsOneAReplacementNothingAndABurstDeliveredTwiceShowsEachOnce) {
    const DateRange today{kBookToday, kBookToday};
    RejectionLogBook book;
    QList<RejectionLogModel> held;
    for (int id = 1; id <= 100; ++id)
        held.append(bookRow(id));
    // Only 100 of the server's 900 records are held, as after a first page, so the total and the
    // held count must grow separately.
    book.resetTo(held, 900, {today, std::nullopt}, bookFilters(today));
    for (int id = 1001; id <= 2000; ++id) {
        // Registry slot first, then the broadcast stream: the same rejection twice.
        EXPECT_TRUE(book.upsertLive(bookRow(id)));
        // The return value tells an insert from a replacement, and only an insert may raise the
        // total: 900 + 1000 gives 1900, not 2900.
        EXPECT_FALSE(book.upsertLive(bookRow(id)));
    }
    EXPECT_EQ(book.totalRecords(), 1900);
    EXPECT_EQ(book.logs().size(), 1100);
    EXPECT_EQ(book.shown().size(), 1100);
    EXPECT_EQ(book.shown().first().id, QStringLiteral("2000"));
    // The size alone would not notice one id standing twice in place of another; the set does.
    QSet<QString> ids;
    for (const RejectionLogModel& row : book.shown())
        ids.insert(row.id);
    EXPECT_EQ(ids.size(), 1100);

    // A replacement stays where it stands; one moved out of the days leaves the shown rows only.
    RejectionLogModel changed = bookRow(50);
    changed.comment = QStringLiteral("again");
    EXPECT_FALSE(book.upsertLive(changed));
    // The 1000 live rows stand in front of the first hundred, where row 50 had index 49, hence
    // 1049.
    EXPECT_EQ(book.logs().at(1000 + 49).comment, QStringLiteral("again"));
    EXPECT_FALSE(book.upsertLive(bookRow(50, kBookToday.addDays(-2))));
    EXPECT_EQ(book.logs().size(), 1100);
    EXPECT_EQ(book.shown().size(), 1099);
    EXPECT_EQ(book.totalRecords(), 1900);
    // A new rejection outside the days is held and counted, not shown.
    EXPECT_TRUE(book.upsertLive(bookRow(3000, kBookToday.addDays(-2))));
    EXPECT_EQ(book.shown().size(), 1099);
    EXPECT_EQ(book.totalRecords(), 1901);
}

TEST(RejectionLogBook, TheClientFiltersOnlyWhileNoProfileIsInForce) {
    const DateRange today{kBookToday, kBookToday};
    RejectionLogBook book;
    const QList<RejectionLogModel> rows{bookRow(1, kBookToday, "ann"), bookRow(2, kBookToday, "bob")};
    // The client matches without regard to case: BOB finds bob.
    book.resetTo(rows, 2, {today, std::nullopt}, bookFilters(today, QStringLiteral("BOB")));
    ASSERT_EQ(book.shown().size(), 1);
    EXPECT_EQ(book.shown().first().id, QStringLiteral("2"));
    // With profile 7 in force the same client is ignored and both rows show.
    book.resetTo(rows, 2, {today, 7}, bookFilters(today, QStringLiteral("BOB")));
    EXPECT_EQ(book.shown().size(), 2);
}

} // namespace
} // namespace brakenvale
