// The activity reports' data and views: the readers and query encoding, the choice of view and
// dialog by category, the rows each view reads, and the detail holder's local filters.
#include "core/utils/lenient_int.h"
#include "features/audit_reports/data/activity_query.h"
#include "features/audit_reports/data/activity_replies.h"
#include "features/audit_reports/data/backoffice_activity_remote_data_source.h"
#include "features/audit_reports/data/profile_activity_remote_data_source.h"
#include "features/audit_reports/domain/activity_views_table.h"
#include "features/audit_reports/presentation/activity_detail_state.h"
#include "features/audit_reports/presentation/desktop/activity_detail_columns.h"
#include "features/audit_reports/presentation/desktop/backoffice_activity_columns.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// Answers every request with an empty page and notes its address.
QCoro::Task<ApiResponse> recordedGet(QStringList* urls, QString url) {
    urls->append(url);
    ApiResponse r;
    // A successful reply with no records is enough for the readers to finish; the tests that use
    // it look only at the addresses.
    r.data = QJsonObject{{"success", true}, {"data", QJsonObject{}}};
    co_return r;
}

// The total of 250 and the next page are claimed whatever changes are passed in, so a test can
// tell the server's total from a count of the rows held. The counter goes up once for each
// request.
QCoro::Task<Result<ProfileActivityChangePage>> fixedPage(int* asked, QList<ProfileActivityChange> changes, int page) {
    ++*asked;
    ProfileActivityChangePage p;
    p.records = std::move(changes);
    p.totalRecordCount = 250;
    p.hasNextPage = true;
    p.pageNumber = page;
    co_return p;
}

QStringList labels(const QList<ViewTableColumn>& columns) {
    QStringList out;
    for (const ViewTableColumn& c : columns)
        out.append(c.label);
    return out;
}

BackOfficeActivityReport category(const char* key, const char* activity) {
    BackOfficeActivityReport r;
    r.key = QLatin1String(key);
    r.activity = QLatin1String(activity);
    return r;
}

} // namespace

// Back-office dispatch: the key first, then the activity text, exact and case-sensitive; each
// dialog's title, key, tabs and headers.
TEST(BackOfficeDialogDispatch, KeyThenActivityTextChooseTheDialogWithItsTitleTabsAndHeaders) {
    struct Case {
        const char* key;
        const char* activity;
        const char* dialog;
        const char* title;
        const char* duplicateKey;
        QStringList tabs;
        QStringList headers; // of the first tab
    };
    // The first row sets a key against a different activity text to show that the key wins; the
    // second has no key, so the text decides. In the row with key Group and text group neither
    // matches because of the letter case, so the general dialog opens with the text as its title.
    const QList<Case> cases{
        {"group",
         "Trade Setting",
         "GroupDetailDialog",
         "Group",
         "Group",
         {},
         {"GROUP", "GROUP UPDATED", "OLD VALUE", "NEW VALUE", "UPDATED ON", "UPDATED BY"}},
        {"",
         "Exchange Settings",
         "ExchangeSettingsDetailDialog",
         "Exchange Settings",
         "Exchange Settings",
         {},
         {"EXCH", "OLD BWN H.L. LIMIT PLACE", "NEW BWN H.L. LIMIT PLACE", "UPDATED ON", "UPDATED BY"}},
        {"trade_setting",
         "",
         "TradeSettingDetailDialog",
         "Trade Setting",
         "Trade Setting",
         {"Margin", "Brokerage", "Leverage", "Trade Seconds"},
         {"SYMBOL", "OLD INT %", "NEW INT %", "UPDATED ON", "UPDATED BY"}},
        {"inactivity_management",
         "x",
         "InactivityManagementDetailDialog",
         "Inactivity Management",
         "inactivity_management_detail",
         {},
         {"ROLE", "OLD DAYS", "NEW DAYS", "UPDATED ON", "UPDATED BY"}},
        {"vpn_restriction",
         "",
         "VpnRestrictionDetailDialog",
         "VPN Restrictions",
         "VPN Restrictions",
         {},
         {"OLD VALUE", "NEW VALUE", "UPDATED ON", "UPDATED BY"}},
        {"symbol", "", "SymbolDetailDialog", "Symbol", "Symbol", {}, {}},
        {"Group",
         "group",
         "BackOfficeActivityDetailDialog",
         "group",
         "group",
         {},
         {"OLD VALUE", "NEW VALUE", "UPDATED ON", "UPDATED BY"}},
        {"unknown_kind",
         "Unknown Kind",
         "BackOfficeActivityDetailDialog",
         "Unknown Kind",
         "Unknown Kind",
         {},
         {"OLD VALUE", "NEW VALUE", "UPDATED ON", "UPDATED BY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        const BackOfficeActivityReport report = category(c.key, c.activity);
        const BackOfficeDialogShape& shape = backOfficeDialogFor(report);
        EXPECT_EQ(shape.dialog, QLatin1String(c.dialog));
        EXPECT_EQ(backOfficeDialogTitle(shape, report), QLatin1String(c.title));
        EXPECT_EQ(backOfficeDialogKey(shape, report), QLatin1String(c.duplicateKey));
        // Exchange settings build their tabs through exchangeSettingsTabs, so the common function
        // is not asked and the list stays empty here.
        const QList<BackOfficeActivitySubcategory> tabs =
            shape.exchangeSettings ? QList<BackOfficeActivitySubcategory>{} : backOfficeDialogTabs(shape, report);
        // The symbol dialog has too many tabs to spell out in the table, so its empty lists above
        // are not compared; the count and one sample tab are checked instead.
        if (shape.dialog != u"SymbolDetailDialog") {
            QStringList tabLabels;
            for (const auto& t : tabs)
                tabLabels.append(t.label);
            EXPECT_EQ(tabLabels, c.tabs);
            // Columns depend on the tab. Without tabs the key is empty, except for exchange
            // settings, which need one of their own tab keys to give the expected headers.
            const QString first = tabs.isEmpty()
                                      ? (shape.exchangeSettings ? QStringLiteral("high_low_trade_limit") : QString())
                                      : tabs.first().key;
            EXPECT_EQ(labels(backOfficeChangeColumns(shape, first, false).columns()), c.headers);
        } else {
            EXPECT_EQ(tabs.size(), 15);
            EXPECT_FALSE(shape.defaultToToday);
            // Skips the first column and takes the next two, the old and new pair, whose wording
            // follows the tab.
            EXPECT_EQ(labels(backOfficeChangeColumns(shape, QStringLiteral("tick_size"), false).columns()).mid(1, 2),
                      (QStringList{"OLD SIZE", "NEW SIZE"}));
        }
    }
    // The category sent: its key, else the dialog's own key; the general dialog the activity text.
    EXPECT_EQ(backOfficeCategorySent(backOfficeDialogFor(category("", "Message")), category("", "Message")), "message");
    EXPECT_EQ(backOfficeCategorySent(backOfficeDialogFor(category("", "Odd")), category("", "Odd")), "Odd");
}

TEST(BackOfficeDialogDispatch, DateTabsComeFirstWithTheServersLabelsAndTradeMarginSendsItsFieldName) {
    BackOfficeActivityReport date = category("date_setting", "Date Setting");
    // Both entries come from the server and land after the three fixed date tabs, in the order
    // given and with their labels untouched.
    date.subcategories = {{"cut_date", "Cut-Off"}, {"rollover", "Rollover"}};
    QStringList tabs;
    for (const auto& t : backOfficeDialogTabs(backOfficeDialogFor(date), date))
        tabs.append(t.label);
    EXPECT_EQ(tabs, (QStringList{"Expiry Date", "Launch Date", "Close Date", "Cut-Off", "Rollover"}));

    // The report passed in is a temporary that is gone after this line while the shape is used
    // further down, so a shape must not refer back to the report it was chosen for.
    const BackOfficeDialogShape& trade = backOfficeDialogFor(category("trade_setting", "Trade Setting"));
    // The last argument picks amounts over percentages. It matters on the margin tab, where true
    // gives margin_amt and false margin_pct; brokerage has no field name even with true.
    EXPECT_EQ(backOfficeFieldName(trade, "margin", true), "margin_amt");
    EXPECT_EQ(backOfficeFieldName(trade, "margin", false), "margin_pct");
    EXPECT_EQ(backOfficeFieldName(trade, "brokerage", true), QString());
    EXPECT_EQ(labels(backOfficeChangeColumns(trade, "margin", true).columns()).mid(1, 2),
              (QStringList{"OLD INT AMT", "NEW INT AMT"}));
    // Both old fields are filled to show which wins: on the leverage tab the column is still
    // called oldValue, yet it shows the leverage 1:50 and not the plain value.
    BackOfficeActivityChange both;
    both.oldLeverage = "1:50";
    both.oldValue = "plain";
    const TableColumnDescriptions<BackOfficeActivityChange> leverage =
        backOfficeChangeColumns(trade, "leverage", false);
    EXPECT_EQ(leverage.cell(both, ViewTableColumn{.id = "oldValue"}).displayText(), "1:50");
    EXPECT_EQ(leverage.cell(both, ViewTableColumn{.id = "updatedBy"}).displayText(), "-") << "a blank shows a dash";

    BackOfficeActivityReport settlement = category("settlement_progress", "Settlement Progress");
    EXPECT_TRUE(backOfficeDialogTabs(backOfficeDialogFor(settlement), settlement).isEmpty());
    BackOfficeActivityReport exchange = category("exchange_settings", "Exchange Settings");
    // Unlike the date tabs, this tab does not keep the server's label: Trade Attribute is shown as
    // Allow Trade.
    exchange.subcategories = {{"trade_attribute", "Trade Attribute"}};
    EXPECT_EQ(exchangeSettingsTabLabel(exchangeSettingsTabs(exchange).first()), "Allow Trade");
}

// Activity detail views: the key chooses the view, its columns and labels (misspellings kept).
TEST(ActivityDetailViews, TheCategoryKeyChoosesTheViewAndItsHeaders) {
    struct Case {
        const char* key;
        const char* view;
        QStringList headers;
    };
    // Keys match exactly, so Leverage with a capital falls to the general view, as does an empty
    // key. Several keys share one view and differ only in their headers, so both are compared.
    const QList<Case> cases{
        {"lock_user", "SimpleToggleDetailView", {"OLD DETAILS", "NEW DETAILS", "UPDATED ON", "UPDATED BY"}},
        {"fresh_order", "SimpleToggleDetailView", {"OLD DETAILES", "NEW DETAILS", "UPDATED ON", "UPDATED BY"}},
        {"close_only", "SimpleToggleDetailView", {"OLD CLOSE ONLY", "NEW CLOSE ONLY", "UPDATED ON", "UPDATED BY"}},
        {"profit_square_off",
         "ExchangeToggleDetailView",
         {"EXCHANGE", "OLD TIME (In min.)", "NEW TIME (In min.)", "UPDATED ON", "UPDATED BY"}},
        {"brokerage",
         "BrokerageDetailView",
         {"EXCHANGE", "OLD TUNOVER/LOT WISE", "NEW TUNOVER/LOT WISE", "UPDATED ON", "UPDATED BY"}},
        {"trade_margin",
         "TradeMarginDetailView",
         {"EXCHANGE", "OLD\nINT MARGIN (A)", "NEW\nINT MARGIN (A)", "OLD\nINT MARGIN (%)", "NEW\nINT MARGIN (%)",
          "UPDATED ON", "UPDATED BY"}},
        {"exchange_group", "ExchangeGroupDetailView", {"OLD GROUP", "NEW GROUP", "UPDATED ON", "UPDATED BY"}},
        {"Leverage", "GeneralDetailView", {"OLD VALUE", "NEW VALUE", "UPDATED ON", "UPDATED BY"}},
        {"", "GeneralDetailView", {"OLD VALUE", "NEW VALUE", "UPDATED ON", "UPDATED BY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The shape carries all that the columns need: the key is not passed on a second time.
        const ActivityDetailShape shape = activityDetailViewFor(QLatin1String(c.key));
        EXPECT_EQ(shape.view, QLatin1String(c.view));
        EXPECT_EQ(labels(activityDetailColumns(shape).columns()), c.headers);
    }
    EXPECT_EQ(activityDetailDialogKey("bet"), "activity_detail_bet");
}

// The row of a change per category key: details before values, "-" when both are blank.
TEST(ActivityDetailViews, EachCategoryMapsItsChangeToTheKeysOfItsView) {
    // The fields are filled unevenly on purpose. The old side has details, a value and a leverage;
    // the new side has a value and a turnover but no details, so each expected row shows which
    // field was preferred and which was the fallback.
    ProfileActivityChange c;
    c.exchange = "NSE";
    c.oldValue = "10";
    c.newValue = "20";
    c.oldDetails = "on";
    c.oldLeverage = "1:100";
    c.newTurnoverLotWise = "500";
    c.updatedBy = "admin";
    struct Case {
        const char* key;
        QList<std::pair<QString, QString>> values;
    };
    // For brokerage the old turnover is blank, so 10 comes from the old value, while the new
    // turnover 500 beats the new value 20. For bet the old details win with on, and the new side
    // falls back to 20. The exchange_group row reads the values and ignores the details.
    // Upper-case LEVERAGE is not recognised and gets the general keys.
    const QList<Case> cases{
        {"leverage", {{"oldLeverage", "1:100"}, {"newLeverage", "20"}, {"updatedBy", "admin"}}},
        {"brokerage", {{"exchange", "NSE"}, {"oldValue", "10"}, {"newValue", "500"}, {"updatedBy", "admin"}}},
        {"exchange_group", {{"exchange", "NSE"}, {"oldGroup", "10"}, {"newGroup", "20"}, {"updatedBy", "admin"}}},
        {"high_low_limit", {{"exchange", "NSE"}, {"oldDetails", "on"}, {"newDetails", "20"}, {"updatedBy", "admin"}}},
        {"bet", {{"oldBet", "on"}, {"newBet", "20"}, {"updatedBy", "admin"}}},
        {"status", {{"old", "on"}, {"new", "20"}, {"updatedBy", "admin"}}},
        {"trade_margin", {{"oldValue", "on"}, {"newValue", "20"}, {"updatedBy", "admin"}}},
        {"LEVERAGE", {{"oldValue", "on"}, {"newValue", "20"}, {"updatedBy", "admin"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        // Compares the list of pairs as a whole, so a key too many, a key missing or a different
        // order fails as well.
        EXPECT_EQ(activityDisplayRow(QLatin1String(k.key), c).values, k.values);
    }
    ProfileActivityChange blank;
    EXPECT_EQ(activityDisplayRow("bet", blank).value("oldBet"), "-");
    // The row's time is never empty: a change without one gets the start of 1970, local time,
    // which lies before any recent change when rows are ordered.
    EXPECT_EQ(activityDisplayRow("bet", blank).updatedOn, QDateTime(QDate(1970, 1, 1), QTime(0, 0)));

    ProfileActivityChange margin;
    margin.oldIntMarginAmt = "1000";
    margin.newIntMarginAmt = "1500";
    // One margin change becomes two rows. Only the intraday amounts are filled here, so the
    // percentages of the first row and all four cells of the second are dashes.
    const auto [intraday, carry] = tradeMarginDisplayRows(margin);
    EXPECT_EQ(intraday.value("oldA"), "1000");
    EXPECT_EQ(intraday.value("oldP"), "-");
    for (const char* key : {"oldA", "newA", "oldP", "newP"})
        EXPECT_EQ(carry.value(QLatin1String(key)), "-");
}

// Readers: the rename, the exchange resolution, the change time, and the paging flag's rules.
TEST(ActivityReaders, CategoriesChangesAndPagesReadAsTheServerSendsThem) {
    // The rename works from either side: here the key alone triggers it, below the activity text
    // does so under an unrelated key.
    EXPECT_EQ(ProfileActivityCategory::fromJson(jsonObject(R"({"key":"fresh_order","activity":"x"})")).activityName,
              "Fresh Limit SL");
    EXPECT_EQ(ProfileActivityCategory::fromJson(jsonObject(R"({"key":"k","activity":"Fresh Order"})")).activityName,
              "Fresh Limit SL");
    // With an empty key the activity name, trimmed, serves as the id, so a category without a key
    // can still be told apart.
    EXPECT_EQ(ProfileActivityCategory::fromJson(jsonObject(R"({"key":"","activity":" Status "})")).id(), "Status");

    // Only the part before the symbol note is the exchange. The next check has a blank exchange,
    // so entity_key is read instead, and the note is recognised there without spaces and in lower
    // case.
    EXPECT_EQ(ProfileActivityChange::fromJson(jsonObject(R"({"exchange":"NSE / Symbol: RELIANCE"})")).exchange, "NSE");
    EXPECT_EQ(
        ProfileActivityChange::fromJson(jsonObject(R"({"exchange":"  ","entity_key":"MCX/symbol:GOLDM"})")).exchange,
        "MCX");
    // A time that cannot be read leaves the date empty but keeps its words for display. The
    // leverage sent as a number becomes text.
    const ProfileActivityChange word =
        ProfileActivityChange::fromJson(jsonObject(R"({"updated_on":"yesterday","old_leverage":500})"));
    EXPECT_FALSE(word.updatedOn.has_value());
    EXPECT_EQ(word.updatedOnText, "yesterday");
    EXPECT_EQ(word.oldLeverage, "500");

    // created_at stands in only for a missing time. Here updated_on is present but unreadable, so
    // the text stays empty; in the next reply it is null and the creation time is used.
    const BackOfficeActivityChange unreadable =
        BackOfficeActivityChange::fromJson(jsonObject(R"({"updated_on":"nope","created_at":"2026-05-01T10:00:00Z"})"));
    EXPECT_EQ(unreadable.updatedOnText, QString());
    const BackOfficeActivityChange created =
        BackOfficeActivityChange::fromJson(jsonObject(R"({"updated_on":null,"created_at":"2026-05-01T10:00:00Z"})"));
    EXPECT_FALSE(created.updatedOnText.isEmpty());

    struct PageCase {
        const char* data;
        int records;
        bool hasNext;
    };
    // With no total, a full page of 100 suggests more and 99 does not. With a total of 250, page 2
    // reaches 200 and has a next page, while page 3 reaches 300 and has none. A flag from the
    // server overrides both sums: "0" ends the list after 100 of 250, and "1" goes on after page
    // 3. Either spelling of the flag is read.
    const QList<PageCase> pages{
        {R"({})", 100, true},
        {R"({})", 99, false},
        {R"({"totalRecordCount":"250","pageNumber":2,"pageSize":100})", 100, true},
        {R"({"totalRecordCount":"250","pageNumber":3,"pageSize":100})", 50, false},
        {R"({"totalRecordCount":250,"pageNumber":1,"hasNextPage":"0"})", 100, false},
        {R"({"totalRecordCount":"250","pageNumber":3,"pageSize":100,"hasNextPage":"1"})", 50, true},
        {R"({"has_next_page":true})", 1, true},
    };
    for (const PageCase& p : pages) {
        SCOPED_TRACE(p.data);
        QJsonArray records;
        for (int i = 0; i < p.records; ++i)
            records.append(QJsonObject{{"id", i}});
        QJsonObject data = jsonObject(p.data);
        data.insert("records", records);
        const QJsonObject root{{"success", true}, {"data", data}};
        // Both readers get the same reply, so their paging rules have to stay alike: a change to
        // one alone fails here.
        EXPECT_EQ(ProfileActivityChangePage::fromApiRoot(root).hasNextPage, p.hasNext);
        EXPECT_EQ(BackOfficeActivityChangePage::fromApiRoot(root).hasNextPage, p.hasNext);
    }
    // Fractions are cut off, not rounded, and digits in a string count as a number. A boolean or a
    // null does not, so true never reads as 1.
    EXPECT_EQ(lenientInt(QJsonValue(7.9)), 7);
    EXPECT_EQ(lenientInt(QJsonValue("12")), 12);
    EXPECT_FALSE(lenientInt(QJsonValue(true)));
    EXPECT_FALSE(lenientInt(QJsonValue()));

    // A reply of the wrong JSON kind fails with the kind that came, and one marked unsuccessful
    // without a message gets a fixed text, so the user always has something to read.
    EXPECT_EQ(activity_replies::readProfileCategories(QJsonValue(QJsonArray())).failure().message(),
              "API must return a JSON object (got array).");
    EXPECT_EQ(activity_replies::readBackOfficeChanges(QJsonObject{{"success", false}}).failure().message(),
              "Failed to fetch backoffice activity.");
}

// Queries: the profile id is always sent (0 when none is known); back-office filters only when
// they are not blank.
TEST(ActivityReaders, QueriesSendTheProfileAlwaysAndTheFiltersOnlyWhenGiven) {
    QStringList urls;
    const auto get = [&urls](QString url) { return recordedGet(&urls, std::move(url)); };
    // The last argument supplies a profile id when the call has none. It knows none here, so both
    // requests below send 0.
    ProfileActivityRemoteDataSource none(
        get, [] { return QStringLiteral("http://h/api/v1"); }, [] { return std::optional<qint64>(); });
    runTask(none.getCategories(std::nullopt));
    // The category is trimmed before it is encoded, and the space inside it becomes a plus sign:
    // trade+margin.
    runTask(none.getChanges(QStringLiteral("  trade margin "), 2, std::nullopt));
    ProfileActivityRemoteDataSource shared(
        get, [] { return QStringLiteral("http://h/api/v1"); }, [] { return std::optional<qint64>(42); });
    // An id of 0 counts as not given, so the shared 42 is sent in its place; the 7 on the next
    // line is a real id and wins over the shared one.
    runTask(shared.getCategories(std::optional<qint64>(0)));
    runTask(shared.getCategories(std::optional<qint64>(7)));
    EXPECT_EQ(urls,
              (QStringList{
                  "http://h/api/v1/admin/profile-activity/categories?profile_id=0",
                  "http://h/api/v1/admin/profile-activity?profile_id=0&category=trade+margin&pageNumber=2&pageSize=100",
                  "http://h/api/v1/admin/profile-activity/categories?profile_id=42",
                  "http://h/api/v1/admin/profile-activity/categories?profile_id=7"}));
    // The subcategory is only a space and is left out, as are the dates that were not set. The
    // page number starts at 1 when the caller names none.
    EXPECT_EQ(BackOfficeActivityRemoteDataSource::changesPath({.category = " group ", .subcategory = " "}),
              "/admin/backoffice-activity?category=group&pageNumber=1&pageSize=100");
    // The paths are compared as text, so the order of the parameters is fixed too: the page comes
    // before the filters, and the dates last as year, month and day.
    EXPECT_EQ(BackOfficeActivityRemoteDataSource::changesPath({.category = "trade_setting",
                                                               .from = QDate(2026, 5, 1),
                                                               .to = QDate(2026, 5, 3),
                                                               .subcategory = "margin",
                                                               .fieldName = "margin_amt",
                                                               .pageNumber = 2}),
              "/admin/backoffice-activity?category=trade_setting&pageNumber=2&pageSize=100&subcategory=margin&"
              "field_name=margin_amt&date_from=2026-05-01&date_to=2026-05-03");
}

// Local filters: inclusive local day bounds, the exchange trimmed and upper-cased, and the total
// while a filter is on.
TEST(ActivityDetailHolderTest, LocalFiltersKeepInclusiveDaysAndCountOnlyTheMatches) {
    QList<ProfileActivityChange> changes;
    const auto change = [&changes](const char* exchange, std::optional<QDateTime> at) {
        ProfileActivityChange c;
        // The id follows the list's length, so the changes are numbered from 1 and no two share an
        // id.
        c.id = QString::number(changes.size() + 1);
        c.exchange = QLatin1String(exchange);
        c.updatedOn = at;
        changes.append(c);
    };
    change("NSE", QDateTime(QDate(2026, 5, 3), QTime(23, 59, 59)));
    change(" nse ", QDateTime(QDate(2026, 5, 1), QTime(0, 0, 0)));
    change("NSE", QDateTime(QDate(2026, 5, 4), QTime(0, 0, 0)));
    change("NSE", QDateTime(QDate(2026, 5, 3), QTime(23, 59, 59, 500)));
    change("MCX", std::nullopt);
    const DateRange may{QDate(2026, 5, 1), QDate(2026, 5, 3)};
    // Two of five pass: 23:59:59 on the last day and midnight on the first. Midnight of 4 May is
    // out, and so is 23:59:59.500 on 3 May, since the upper bound is the last whole second. A
    // change with no time drops out as soon as a range is set.
    EXPECT_EQ(activityVisibleChanges(changes, {may, std::nullopt}).size(), 2);
    // Both sides are normalised, so nse finds NSE and " nse " alike: four matches, with MCX left
    // out. A filter of spaces on the next line is no filter and keeps all five.
    EXPECT_EQ(activityVisibleChanges(changes, {std::nullopt, QStringLiteral("nse")}).size(), 4);
    EXPECT_EQ(activityVisibleChanges(changes, {std::nullopt, QStringLiteral("  ")}).size(), 5);

    // The holder: the server's total and paging without a filter; the matches, and no paging, with one.
    int asked = 0;
    // The function refers to the counter and the changes, which are declared earlier and so
    // outlive the holder.
    ActivityDetailHolder holder(
        [&](QString, int page, std::optional<qint64>) { return fixedPage(&asked, changes, page); }, {});
    // The category matters: trade_margin fills the intraday rows checked below, one for each of
    // the five changes.
    holder.fetch(QStringLiteral("trade_margin"), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return holder.state().status == LoadStatus::loaded; }));
    EXPECT_EQ(holder.state().total, 250);
    EXPECT_TRUE(holder.state().hasMore);
    EXPECT_EQ(holder.state().intradayRows->size(), 5);
    // Filtering works on the rows already held and sends no request, so the counter still reads 1
    // further down. The total becomes the two matches in place of the server's 250.
    holder.filter({may, std::nullopt});
    EXPECT_EQ(holder.state().total, 2);
    EXPECT_FALSE(holder.state().hasMore);
    // Does nothing while a filter is on, because hasMore is false then, even though the server has
    // claimed a next page.
    holder.loadMore();
    EXPECT_EQ(asked, 1);
    // Clearing the filter brings back the server's total and paging from what the holder kept,
    // without a new fetch.
    holder.filter({});
    EXPECT_EQ(holder.state().total, 250);
    holder.loadMore();
    // Checked without waiting: the request starts inside loadMore, and fixedPage counts it before
    // anything else.
    EXPECT_EQ(asked, 2);
}
