/*
 * Checks how surveillance alerts are named and read from JSON. Codes are turned into labels,
 * routes, live titles and icons through one table of cases; then JSON objects pass through the
 * stored alert reader, the page reader and the live reader, and the resulting fields are compared.
 * The readers are lenient: the wrong or missing fields tried here end in a default and do not
 * reject the record. The tests share no state, and the time of receipt is passed in, so nothing
 * hangs on the clock.
 */
#include "features/surveillance/domain/live_surveillance_alert.h"
#include "features/surveillance/domain/surveillance_alert.h"
#include "features/surveillance/domain/surveillance_alert_kinds.h"
#include "tests/support/json_text.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::surveillance {
namespace {

// The label and route lookups trim and upper-case the code, while the live title and the icon take
// it as it stands. So " same_ip " finds its label and route, but keeps itself as title and gets
// the plain warning icon.
TEST(SurveillanceKinds, LabelsRoutesTitlesAndIconsByCode) {
    struct Case {
        const char* code;
        const char* label;
        const char* route; // empty: none
        const char* liveTitle;
        const char* icon;
    };
    // A code outside the list still needs a text: wash_trade becomes "wash trade" as a label but
    // stays unchanged as a live title, with no route and the warning icon.
    const Case cases[] = {
        {" same_ip ", "Same IP Address", "/surveillance/same-ip-address", " same_ip ", "warning"},
        {"SAME_IP", "Same IP Address", "/surveillance/same-ip-address", "Same IP Address", "lan"},
        {"SAME_TIME_TRADING", "Group Trading", "/surveillance/same-time-trading", "Group Trading", "clock"},
        {"GROUP_TRADING", "Bulk Trade", "/surveillance/group-trading-detection", "Bulk Trade", "groups"},
        {"BULK_ORDER", "Bulk Order", "/surveillance/bulk-order-tracker", "Bulk Order", "inventory"},
        {"wash_trade", "wash trade", "", "wash_trade", "warning"},
        {"   ", "Surveillance Alert", "", "   ", "warning"},
        {"", "Surveillance Alert", "", "Surveillance Alert", "warning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(surveillanceAlertTypeLabel(code), QString::fromUtf8(c.label));
        // A missing route comes back as an empty optional; folding it to an empty string lets one
        // column of the table cover both outcomes.
        EXPECT_EQ(surveillanceRouteForAlertType(code).value_or(QString()), QString::fromLatin1(c.route));
        EXPECT_EQ(surveillanceLiveAlertTitle(code), QString::fromUtf8(c.liveTitle));
        EXPECT_EQ(surveillanceAlertIconName(code), QString::fromLatin1(c.icon));
    }
    ASSERT_EQ(surveillanceModules().size(), 11);
    EXPECT_EQ(surveillanceModule(SurveillanceModuleKind::timeBasedSurveillance).code, u"BTST_STBT");
    EXPECT_EQ(surveillanceModule(SurveillanceModuleKind::highFrequency).olderRoutes,
              QList<QString>{QStringLiteral("/surveillance/jobber-tracker")});
    EXPECT_TRUE(isSurveillanceRoute(QStringLiteral("/surveillance")));
    EXPECT_TRUE(isSurveillanceRoute(QStringLiteral("/surveillance/setting")));
    // A shared prefix is not enough: the hyphen makes this a different path, where a slash would
    // make it a page below /surveillance.
    EXPECT_FALSE(isSurveillanceRoute(QStringLiteral("/surveillance-x")));
}

TEST(SurveillanceAlertReader, LenientFieldsAndDefaults) {
    // The id is a number sent as text and is still read, but isRead sent as the text "true" is not
    // taken for a boolean. The null among the clients is skipped, which leaves three.
    const SurveillanceAlert bare = SurveillanceAlert::fromJson(jsonObject(
        R"({"id":"17","clients":[{"username":"a","parentUsername":"p"},null,{"username":"b","parentUsername":"p"},
                  {"username":"c","parentUsername":"q"}],"details":"x","isRead":"true"})"));
    EXPECT_EQ(bare.id, 17);
    EXPECT_EQ(bare.clientCount, 3); // no readable count: the clients read
    EXPECT_EQ(bare.investigateStatus, u"NEW");
    EXPECT_FALSE(bare.investigateComment.has_value());
    EXPECT_FALSE(bare.isRead);
    EXPECT_FALSE(bare.pnlMedian.has_value());
    EXPECT_EQ(bare.usernames(), u"a, b, c");
    // Two clients share the parent p, which is listed once.
    EXPECT_EQ(bare.parentUsernames(), u"p, q");
    EXPECT_EQ(bare.scriptLabel(), u"-");

    const SurveillanceAlert full = SurveillanceAlert::fromJson(jsonObject(
        R"({"id":17.0,"alertType":"SAME_IP","investigateStatus":"","investigateComment":"","ipAddress":"top-level",
            "details":{"clientCount":5,"ipAddress":"10.0.0.7","timeFrameSeconds":30,"matchKind":"buy_sell",
                       "entryPrice":2450.5,"profitPercentThreshold":5.25,"pnlMedian":null,"lookbackSec":"x",
                       "tradeFrequencyLimit":3.5,"usagePct":"81.456"},
            "symbolTitle":"  ","script":" TCS ","createdAt":"2026-12-16T10:00:00Z","updatedAt":"not a date"})"));
    // Qt keeps 17.0 as the integer 17, so it reads as 17; a real with a fraction reads 0.
    EXPECT_EQ(full.id, 17);
    EXPECT_EQ(full.tradeFrequencyLimit, 0);
    EXPECT_EQ(full.clientCount, 5);
    // An empty status that was sent is kept; NEW only stands in for a missing one. The comment
    // likewise keeps empty apart from absent.
    EXPECT_EQ(full.investigateStatus, QString());
    EXPECT_EQ(full.investigateComment, std::optional<QString>(QString()));
    EXPECT_EQ(full.ipAddress, u"10.0.0.7"); // detail keys only from "details"
    EXPECT_EQ(full.entryPrice, u"2450.5");
    EXPECT_EQ(full.timeFrameLabel(), QStringLiteral("±30s"));
    // The lookback was sent as "x", which is no number, so there is no value to label.
    EXPECT_EQ(full.lookbackLabel(), u"-");
    EXPECT_EQ(full.matchKindLabel(), u"BUY+SELL");
    EXPECT_EQ(full.profitPercentThresholdLabel(), u"5.25%");
    // The percentage arrives as the text 81.456, is read as a number and is rounded to two
    // decimals.
    EXPECT_EQ(full.usagePctLabel(), u"81.46%");
    // symbolTitle holds only blanks, so the label falls through to script and trims it.
    EXPECT_EQ(full.scriptLabel(), u"TCS");
    ASSERT_TRUE(full.createdAt.has_value());
    EXPECT_EQ(full.createdAt->timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(full.updatedAt.has_value());

    SurveillanceAlert threshold;
    // A whole number loses its decimals, 5.0 giving 5%, where 5.25 above keeps them.
    threshold.profitPercentThreshold = 5.0;
    EXPECT_EQ(threshold.profitPercentThresholdLabel(), u"5%");
}

TEST(SurveillanceAlertReader, PagesSkipWhatIsNoRecord) {
    // An object where the list belongs costs only the records: pageNumber is still read, and the
    // page size that was not sent takes its default of 100.
    const SurveillanceAlertPage notAList =
        SurveillanceAlertPage::fromJson(jsonObject(R"({"records":{},"pageNumber":3})"));
    EXPECT_EQ(notAList.pageNumber, 3);
    EXPECT_EQ(notAList.pageSize, 100);
    EXPECT_TRUE(notAList.records.isEmpty());
    // The null entry is dropped without leaving a gap, so id 2 moves up to index 1. The total is
    // read from its own field and need not match the number of records.
    const SurveillanceAlertPage page =
        SurveillanceAlertPage::fromJson(jsonObject(R"({"records":[{"id":1},null,{"id":2}],"totalRecordCount":"9"})"));
    ASSERT_EQ(page.records.size(), 2);
    EXPECT_EQ(page.records.at(1).id, 2);
    EXPECT_EQ(page.totalRecordCount, 9);
}

TEST(LiveSurveillanceAlertReader, IdsFromTheKeyAndTheTimeOfReceipt) {
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-16T09:00:00"), Qt::ISODate);
    // An id of 0 counts as none, so the id is derived from dedupKey. No createdAt is sent either,
    // and the time of receipt takes its place.
    const LiveSurveillanceAlert keyed =
        LiveSurveillanceAlert::fromWsData(jsonObject(R"({"dedupKey":"k-1","alertType":"SAME_IP","id":0})"), now);
    EXPECT_GT(keyed.id, 0);
    // A fixed hash: the same key gives the same id in every run.
    EXPECT_EQ(keyed.id, surveillanceDedupId(QStringLiteral("k-1")));
    EXPECT_EQ(keyed.createdAt, now);
    // Here a fraction is cut off, 12.9 giving 12, whereas the stored alert's reader turned a limit
    // of 3.5 into 0. The number 1 is not taken for true.
    const LiveSurveillanceAlert bare = LiveSurveillanceAlert::fromWsData(jsonObject(R"({"id":12.9,"isRead":1})"), now);
    EXPECT_EQ(bare.id, 12);
    EXPECT_FALSE(bare.isRead);
    EXPECT_EQ(bare.displayTitle(), u"Surveillance Alert");
    EXPECT_EQ(LiveSurveillanceAlert::fromWsData(jsonObject(R"({})"), now).id, 0);
}

TEST(LiveSurveillanceAlertReader, FnvOneAIsTheFixedHash) {
    // FNV-1a 64 of "a" is 0xaf63dc4c8601ec8c, negative as a signed value: its absolute value.
    EXPECT_EQ(surveillanceDedupId(QStringLiteral("a")), -qint64(0xaf63dc4c8601ec8cULL));
    // With no bytes to mix in, the hash stays at its 64-bit starting value. Its leading hex digit
    // c sets the sign bit, so the negating branch is the one taken.
    EXPECT_EQ(surveillanceDedupId(QString()),
              qint64(0xcbf29ce484222325ULL) < 0 ? -qint64(0xcbf29ce484222325ULL) : qint64(0xcbf29ce484222325ULL));
}

} // namespace
} // namespace brakenvale::surveillance
