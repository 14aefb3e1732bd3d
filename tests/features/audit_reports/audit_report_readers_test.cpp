// The readers the audit reports share and each report's own: the lenient integer in both its
// forms, the query encoding, the ban levels and tabs, the expiry months, the spread texts and
// the trade log records; a report page whose failures are not shown.
#include "features/audit_reports/data/audit_report_query.h"
#include "features/audit_reports/domain/banned_scripts_records.h"
#include "features/audit_reports/domain/expiry_report_records.h"
#include "features/audit_reports/domain/spread_report_records.h"
#include "features/audit_reports/presentation/desktop/audit_page_services.h"
#include "features/audit_reports/presentation/desktop/banned_scripts_columns.h"
#include "features/audit_reports/presentation/desktop/expiry_report_columns.h"
#include "features/audit_reports/presentation/desktop/spread_report_columns.h"

#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/run_task.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <variant>

using namespace brakenvale;

// Each value goes through both forms with 7 as the fallback. No readable value in the table is 7,
// so a 7 in a result can only mean the text or type was refused.
TEST(AuditReaders, TheLenientIntegerInBothForms) {
    struct Case {
        QJsonValue value;
        qint64 fallbackForm; // reals give the fallback (7)
        qint64 truncateForm; // reals are cut toward zero
    };
    // Text may carry outer spaces, a sign or a hex prefix, so "0x1F" gives 31. A decimal point or
    // a grouping comma makes it unreadable in both forms: the number 12.9 is cut to 12 by the
    // second form, but the text "12.5" still gives 7. The twenty-digit text is past the largest
    // qint64, which has nineteen digits, and gives the fallback too, not a clamped value.
    const Case cases[] = {
        {QJsonValue(25), 25, 25},
        {QJsonValue(QStringLiteral("25")), 25, 25},
        {QJsonValue(QStringLiteral(" -12 ")), -12, -12},
        {QJsonValue(QStringLiteral("+3")), 3, 3},
        {QJsonValue(QStringLiteral("0x1F")), 31, 31},
        {QJsonValue(12.9), 7, 12},
        {QJsonValue(-12.9), 7, -12},
        // Qt keeps no mark of "120.0" on the wire: a whole real reads as the integer 120.
        {QJsonValue(120.0), 120, 120},
        {QJsonValue(QStringLiteral("12.5")), 7, 7},
        {QJsonValue(QStringLiteral("1,000")), 7, 7},
        {QJsonValue(QStringLiteral("abc")), 7, 7},
        {QJsonValue(QStringLiteral("true")), 7, 7},
        {QJsonValue(QStringLiteral("99999999999999999999")), 7, 7},
        {QJsonValue(QStringLiteral("")), 7, 7},
        {QJsonValue(), 7, 7},
        {QJsonValue(QJsonValue::Undefined), 7, 7},
        {QJsonValue(QJsonArray{1}), 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lenientIntFromJson(c.value, 7, LenientReals::fallback), c.fallbackForm)
            << c.value.toVariant().toString().toStdString();
        EXPECT_EQ(lenientIntFromJson(c.value, 7, LenientReals::truncate), c.truncateForm)
            << c.value.toVariant().toString().toStdString();
    }
}

TEST(AuditReaders, QueryValuesAreComponentEncoded) {
    // An ampersand, a plus or a hash left as it is would end the value or change its meaning
    // inside a query string.
    EXPECT_EQ(audit_query::queryValue(QStringLiteral("A&B")), QStringLiteral("A%26B"));
    EXPECT_EQ(audit_query::queryValue(QStringLiteral("C+D")), QStringLiteral("C%2BD"));
    EXPECT_EQ(audit_query::queryValue(QStringLiteral("#")), QStringLiteral("%23"));
    // A space is written as a plus, which is why the literal plus above has to become %2B:
    // otherwise "C+D" and "C D" would be the same on the wire.
    EXPECT_EQ(audit_query::queryValue(QStringLiteral("a b")), QStringLiteral("a+b"));
    // Characters outside ASCII are escaped byte by byte from their UTF-8 form, so this single
    // letter becomes two escapes, C3 and A9.
    EXPECT_EQ(audit_query::queryValue(QStringLiteral("é")), QStringLiteral("%C3%A9"));
    EXPECT_EQ(audit_query::apiDate(QDate(2026, 3, 7)), QStringLiteral("2026-03-07"));
    // Zero and negative ids both mean that no profile is chosen. They give an empty optional and
    // not a filter on 0.
    EXPECT_EQ(audit_query::profileFilter(0), std::nullopt);
    EXPECT_EQ(audit_query::profileFilter(-4), std::nullopt);
    EXPECT_EQ(audit_query::profileFilter(15), std::optional<qint64>(15));
    // Text forms keep their shortest reading.
    EXPECT_EQ(audit_query::firstText(QJsonObject{{"a", 105.5}}, {"a"}), QStringLiteral("105.5"));
    // A null under the first key counts as missing and the next key is tried; the whole number 100
    // comes out without a decimal point.
    EXPECT_EQ(audit_query::firstText(QJsonObject{{"a", QJsonValue()}, {"b", 100}}, {"a", "b"}), QStringLiteral("100"));
}

TEST(BannedScripts, TabsLevelsAndTheExchangeFilter) {
    // The flag only adds the master tab at the end, so indexes 0 and 1 name the same tabs in both
    // lists.
    EXPECT_EQ(banned_scripts::tabsFor(false), (QStringList{"Ban by Exchange", "Ban by Admin"}));
    EXPECT_EQ(banned_scripts::tabsFor(true), (QStringList{"Ban by Exchange", "Ban by Admin", "Ban by Master"}));
    const QStringList tabs = banned_scripts::tabsFor(true);
    EXPECT_EQ(banned_scripts::levelOfTab(tabs, 1), QStringLiteral("admin"));
    EXPECT_EQ(banned_scripts::levelOfTab(tabs, 2), QStringLiteral("master"));
    // Index 9 is past the three tabs and falls back to the exchange level instead of failing.
    EXPECT_EQ(banned_scripts::levelOfTab(tabs, 9), QStringLiteral("exchange"));
    // The level is trimmed and upper-cased for the query, while "all" turns into empty text. The
    // comparison with QString() holds for null and empty strings alike, so it does not pin down
    // which of the two comes back.
    EXPECT_EQ(banned_scripts::banByQueryFor(QStringLiteral(" Admin ")), QStringLiteral("ADMIN"));
    EXPECT_EQ(banned_scripts::banByQueryFor(QStringLiteral("all")), QString());

    // The maker also serves as the symbol id, which keeps the records apart. No level is passed
    // in, so a blank maker is not filled from one.
    const auto record = [](const char* by, const char* exchange) {
        return BanScriptEntity::fromApiRecord(
            QJsonObject{{"symbol_id", by}, {"ban_by", by}, {"exchange_name", exchange}}, std::nullopt);
    };
    // All seven rows are on NSE. The lower-case "nse" checks that the exchange's own name matches
    // in any case, "MCX" names a different exchange than the row's, and the last row has no maker
    // at all.
    const QList<BanScriptEntity> rows{record("ADMIN", "NSE"),     record("MASTER", "NSE"), record("EXCHANGE", "NSE"),
                                      record("OPERATION", "NSE"), record("nse", "NSE"),    record("MCX", "NSE"),
                                      record("", "NSE")};
    EXPECT_EQ(banned_scripts::filterByBanType(rows, QStringLiteral("admin")).size(), 1);
    EXPECT_EQ(banned_scripts::filterByBanType(rows, QStringLiteral("master")).size(), 1);
    // The exchange's own bans: "EXCHANGE", "OPERATION" and the record's exchange name.
    EXPECT_EQ(banned_scripts::filterByBanType(rows, QStringLiteral("exchange")).size(), 3);
    // The three levels take 1 + 1 + 3 = 5 of the seven rows. The "MCX" row and the blank one
    // belong to none of them and are seen only under "all".
    EXPECT_EQ(banned_scripts::filterByBanType(rows, QStringLiteral("all")).size(), rows.size());
}

TEST(BannedScripts, RecordsAndPages) {
    // With neither a maker in the record nor a level passed in, the text shown has to come from
    // the argument of displayBanBy, so one record reads differently in each list.
    const BanScriptEntity unnamed = BanScriptEntity::fromApiRecord(QJsonObject{{"symbol", "GOLD"}}, std::nullopt);
    EXPECT_EQ(unnamed.displayBanBy(QStringLiteral("admin")), QStringLiteral("Admin"));
    EXPECT_EQ(unnamed.displayBanBy(QStringLiteral("master")), QStringLiteral("Master"));
    EXPECT_EQ(unnamed.displayBanBy(QStringLiteral("exchange")), QStringLiteral("Exchange"));
    EXPECT_EQ(unnamed.displayTitle(), QStringLiteral("GOLD"));
    // Read for a level, a blank level takes the level's name.
    EXPECT_EQ(BanScriptEntity::fromApiRecord(QJsonObject{}, QStringLiteral("Master")).banBy, QStringLiteral("MASTER"));
    // An updater sent as an object gives its trimmed first name; the next case has no name and
    // falls back to the id, written as text.
    EXPECT_EQ(
        BanScriptEntity::fromApiRecord(QJsonObject{{"updated_by", QJsonObject{{"first_name", " Asha "}}}}, std::nullopt)
            .updatedBy,
        std::optional<QString>("Asha"));
    EXPECT_EQ(
        BanScriptEntity::fromApiRecord(QJsonObject{{"updated_by", QJsonObject{{"id", 17}}}}, std::nullopt).updatedBy,
        std::optional<QString>("17"));
    // A null under the snake-case key does not hide the camel-case one. Stopping at the first key
    // present would lose "ops".
    EXPECT_EQ(
        BanScriptEntity::fromApiRecord(QJsonObject{{"updated_by", QJsonValue()}, {"updatedBy", "ops"}}, std::nullopt)
            .updatedBy,
        std::optional<QString>("ops"));
    // The text "true" is not a JSON boolean and leaves the record not banned.
    EXPECT_FALSE(BanScriptEntity::fromApiRecord(QJsonObject{{"banned", "true"}}, std::nullopt).banned);

    // Wraps the fields in the "data" envelope the reader expects. The result can be empty, as the
    // last check of this test shows, so each use of the arrow relies on "data" being an object.
    const auto page = [](QJsonObject data) {
        return BanScriptPage::fromApiRoot(QJsonObject{{"data", data}}, std::nullopt);
    };
    // The flag counts only as a JSON boolean. As text it is ignored, and with no page numbers to
    // go by the page is the last.
    EXPECT_FALSE(page({{"hasNextPage", "true"}})->hasNextPage);
    // Without a flag the page numbers decide: 2 of 3 has a further page, 3 of 3 has none.
    EXPECT_TRUE(page({{"pageNumber", 2}, {"totalPageCount", 3}})->hasNextPage);
    EXPECT_FALSE(page({{"pageNumber", 3}, {"totalPageCount", 3}})->hasNextPage);
    EXPECT_EQ(page({{"totalRecordCount", "120"}})->totalRecordCount, 120);
    // A fractional count is refused, not cut to 120.
    EXPECT_EQ(page({{"totalRecordCount", 120.5}})->totalRecordCount, 0); // the records kept
    // An array under "data" gives no page at all, which a caller can tell apart from a page
    // without records.
    EXPECT_FALSE(BanScriptPage::fromApiRoot(QJsonObject{{"data", QJsonArray{}}}, std::nullopt));
}

// The banned scripts' columns: a ban without its maker reads as the level of the list shown, and
// the export writes what the cells show.
TEST(BannedScripts, TheColumnsReadTheLevelShown) {
    const BanScriptEntity unnamed = BanScriptEntity::fromApiRecord(QJsonObject{{"symbol", "GOLD"}}, std::nullopt);
    QString level = QStringLiteral("admin");
    // The columns take a function and not a level, and ask it whenever a cell is read. The lambda
    // holds the variable by reference, so the assignment further down changes the text without
    // building the columns again; the variable has to outlive them.
    const TableColumnDescriptions<BanScriptEntity> columns = bannedScriptsColumns([&level] { return level; });
    EXPECT_EQ(columns.exportTable({unnamed}, "Ban Script").rows[0].last(), "Admin");
    level = QStringLiteral("master");
    EXPECT_EQ(columns.exportText(unnamed, columns.find("banBy")->column), "Master");
    // Columns built without a level function read an unnamed ban as the exchange's.
    EXPECT_EQ(bannedScriptsColumns().exportText(unnamed, columns.find("banBy")->column), "Exchange");
    EXPECT_EQ(columns.exportText(unnamed, columns.find("symbol")->column), "GOLD");
    test::expectExportShowsTheCells(columns, std::vector<BanScriptEntity>{unnamed});
}

TEST(ExpiryReport, MonthsOnAFixedDay) {
    // The labels run from the given month to December and do not wrap into the next year: November
    // leaves two, January all twelve.
    EXPECT_EQ(expiry_report::selectableMonthLabels(QDate(2026, 11, 3)), (QStringList{"November", "December"}));
    EXPECT_EQ(expiry_report::selectableMonthLabels(QDate(2026, 1, 3)).size(), 12);
    EXPECT_EQ(expiry_report::currentMonthLabel(QDate(2026, 5, 30)), QStringLiteral("May"));
    const QDate today(2027, 6, 1);
    // A month name takes the year of the given day even when that month is over: March asked for
    // in June 2027 is 2027-03, not 2028-03. Spaces and case do not matter.
    EXPECT_EQ(expiry_report::monthLabelToApiValue(QStringLiteral("  march "), today), QStringLiteral("2027-03"));
    EXPECT_EQ(expiry_report::monthLabelToApiValue(QStringLiteral("December"), today), QStringLiteral("2027-12"));
    // Text already in year-month form is only trimmed, so its own year 2026 stays although the
    // given day is in 2027.
    EXPECT_EQ(expiry_report::monthLabelToApiValue(QStringLiteral(" 2026-02 "), today), QStringLiteral("2026-02"));
    EXPECT_EQ(expiry_report::normalizeExchange(QStringLiteral(" nse/fo ")), QStringLiteral("NSE-FO"));
    const ExpiryReportModel noTitle =
        ExpiryReportModel::fromApiRecord(QJsonObject{{"symbol", " GOLD "}, {"title", ""}, {"cut_date", "2026-03-05"}});
    EXPECT_EQ(noTitle.displaySymbol(), QStringLiteral("GOLD"));
    // A missing date stays empty in the model; the 1970 day is used only for sorting.
    EXPECT_FALSE(noTitle.expiryDate);
    EXPECT_EQ(noTitle.cutDate, std::optional<QDate>(QDate(2026, 3, 5)));
    EXPECT_FALSE(
        ExpiryReportPage::fromApiRoot(QJsonObject{{"data", QJsonObject{{"hasNextPage", "true"}}}})->hasNextPage);
}

// The expiry report's columns as its table reads them: names by text, dates by day with a
// missing one as 1 January 1970, each exported as its cell shows it.
TEST(ExpiryReport, TheColumnsSortByValueAndExportTheirCells) {
    // The remainders give many equal keys in each column, and two rows in three have no title. The
    // same data therefore covers ties, rows named by their symbol alone and missing dates.
    std::vector<ExpiryReportModel> rows;
    for (int i = 0; i < 24; ++i) {
        ExpiryReportModel r;
        r.exchangeName = i % 2 ? "MCX" : "NSE";
        r.symbol = QStringLiteral("S%1").arg((i * 7) % 5);
        r.title = i % 3 ? QString() : QStringLiteral("T%1").arg(i % 4);
        // Every fourth row has no expiry. The month stays within 1 to 12 and the day within 1 to
        // 3, so each date built is valid; row 1 gets month 1 + 5 = 6 and day 2.
        if (i % 4)
            r.expiryDate = QDate(2026, 1 + (i * 5) % 12, 1 + i % 3);
        // The set cut dates are 30 and 31 December 1969, just before the day a missing one sorts
        // as. A missing date therefore belongs after every set cut date but before every set
        // expiry, which catches a sort that always puts missing dates at one end.
        if (i % 5)
            r.cutDate = QDate(1969, 12, 31 - i % 2);
        rows.push_back(r);
    }
    const TableColumnDescriptions<ExpiryReportModel> columns = expiryReportColumns();
    using Key = std::variant<double, QString>;
    // The default day is put in before the conversion, so set and missing dates go through the
    // same local midnight. Days before 1970 give negative numbers, and millisecond counts of this
    // size fit a double exactly.
    const auto day = [](const std::optional<QDate>& d) {
        return Key(double(QDateTime(d.value_or(QDate(1970, 1, 1)), QTime(0, 0)).toMSecsSinceEpoch()));
    };
    // The expected keys are worked out here, apart from the columns under test. The symbol column
    // is held to the name it displays, not to the raw symbol field.
    const std::vector<std::pair<QString, std::function<Key(const ExpiryReportModel&)>>> sorts{
        {"exchange", [](const ExpiryReportModel& r) { return Key(r.exchangeName); }},
        {"symbol", [](const ExpiryReportModel& r) { return Key(r.displaySymbol()); }},
        {"expiry", [day](const ExpiryReportModel& r) { return day(r.expiryDate); }},
        {"cutDate", [day](const ExpiryReportModel& r) { return day(r.cutDate); }},
    };
    for (const auto& [column, keyOf] : sorts)
        test::expectTableOrderByColumn<ExpiryReportModel, Key>(columns, rows, column, keyOf);
    test::expectExportShowsTheCells(columns, rows);
    // Row 0 has no expiry: it exports a dash, so the 1970 sort day does not leak into the text.
    EXPECT_EQ(columns.exportText(rows[0], columns.find("expiry")->column), "-");
    // Row 1 expires on 2 June 2026, which shows that the day comes before the month.
    EXPECT_EQ(columns.exportText(rows[1], columns.find("expiry")->column), "02/06/2026");
}

TEST(SpreadReport, TextsFlagsAndPaging) {
    // Numbers get two decimals, text keeps the digits it came with, and a null reads as a plain
    // "0" without decimals.
    EXPECT_EQ(spread_report::formatSpread(QJsonValue(3)), QStringLiteral("3.00"));
    EXPECT_EQ(spread_report::formatSpread(QJsonValue(3.25)), QStringLiteral("3.25"));
    EXPECT_EQ(spread_report::formatSpread(QJsonValue(QStringLiteral("3.250"))), QStringLiteral("3.250"));
    EXPECT_EQ(spread_report::formatSpread(QJsonValue()), QStringLiteral("0"));
    EXPECT_TRUE(spread_report::asBool(QJsonValue(QStringLiteral(" Yes "))));
    // A number need not be 1 to count as true.
    EXPECT_TRUE(spread_report::asBool(QJsonValue(2)));
    for (const QJsonValue& no : {QJsonValue(QStringLiteral("0")), QJsonValue(QStringLiteral("false")),
                                 QJsonValue(QStringLiteral("no")), QJsonValue(0)})
        EXPECT_FALSE(spread_report::asBool(no));
    EXPECT_TRUE(
        SpraedReportEntity::fromApiRecord(QJsonObject{{"use_floor_ceiling", QJsonValue()}, {"useFloorCeiling", true}})
            .useFloorCeiling);
    // The identifier joins the record's id and the symbol's id, so rows sharing one of the two
    // still differ.
    EXPECT_EQ(SpraedReportEntity::fromApiRecord(QJsonObject{{"id", 41}, {"symbol_id", 7}}).identifier,
              QStringLiteral("41__7"));
    // A title of spaces only counts as missing and gives way to the symbol.
    EXPECT_EQ(SpraedReportEntity::fromApiRecord(QJsonObject{{"symbol_title", "  "}, {"symbol", "GOLD"}}).symbol,
              QStringLiteral("GOLD"));
    EXPECT_EQ(spread_report::spreadNumber(QStringLiteral("abc")), 0.0);

    QJsonArray hundred;
    for (int i = 0; i < 100; ++i)
        hundred.append(QJsonObject{{"id", i}});
    // Two pages of 100 rows cover 200 of the 250 records, so a third page is due.
    EXPECT_TRUE(SpraedReportPage::fromApiData({{"pageNumber", 2}, {"totalRecordCount", 250}, {"records", hundred}})
                    .hasNextPage);
    QJsonArray fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append(QJsonObject{{"id", i}});
    // The third page brings the last 50 records: 2 × 100 + 50 = 250. Multiplying the page number
    // by this page's own row count would give 150 and wrongly promise more.
    EXPECT_FALSE(
        SpraedReportPage::fromApiData({{"pageNumber", 3}, {"totalRecordCount", 250}, {"records", fifty}}).hasNextPage);
    // A full page without a total does not promise another one.
    EXPECT_FALSE(SpraedReportPage::fromApiData({{"records", hundred}}).hasNextPage);
    // The page size is cut toward zero, unlike the ban page's record count, where a fraction is
    // refused.
    EXPECT_EQ(SpraedReportPage::fromApiData({{"pageSize", 50.9}, {"pageNumber", "3"}}).pageSize, 50);
    // Records of the wrong type read as an empty list, not as an error.
    EXPECT_EQ(SpraedReportPage::fromApiData({{"records", QJsonObject{}}}).rows.size(), 0);
}

// The spread report's exchange names from the trade settings: pages read until a short one, a
// failed one or one that adds nothing; named rows with an id only; ids cached by upper-cased
// name; the names sorted without regard to case.
// The spread report's columns: nothing sorts, the flag reads "True" or "False", and the export
// writes what the cells show.
TEST(SpreadReport, TheColumnsShowAndExportTheirTexts) {
    SpraedReportEntity a;
    a.exchangeName = "MCX";
    a.symbol = "GOLD";
    a.spread = "2.5";
    a.useFloorCeiling = true;
    // The copy differs in its flag alone, so the last cell is the only one that can tell the two
    // exported rows apart.
    SpraedReportEntity b = a;
    b.useFloorCeiling = false;
    const TableColumnDescriptions<SpraedReportEntity> columns = spreadReportColumns();
    const ExportTable exported = columns.exportTable({a, b}, "Spread Report");
    // The entity holds the spread as the text "2.5"; the column pads it to two decimals.
    EXPECT_EQ(exported.rows[0], (QStringList{"MCX", "GOLD", "2.50", "True"}));
    EXPECT_EQ(exported.rows[1].last(), "False");
    for (const ViewTableColumn& c : columns.columns())
        EXPECT_FALSE(c.sortable) << c.id.toStdString();
    test::expectExportShowsTheCells(columns, std::vector<SpraedReportEntity>{a, b});
}

TEST(SpreadReportTradeSettingExchanges, PagesAreWalkedUntilAShortFailedOrRepeatedPage) {
    using Rows = QList<QPair<QString, qint64>>;
    // Builds exactly 100 rows, since a smaller page would end the walk as a short one. The first
    // three are special: a name with spaces in lower case, a blank name and an id of 0. The last
    // two are dropped, which leaves 97 + 1 = 98 names.
    const auto fullPage = [](const QString& prefix, qint64 firstId) {
        Rows rows{{QStringLiteral(" mcx "), 2}, {QString(), 9}, {QStringLiteral("ZERO"), 0}};
        for (int i = int(rows.size()); i < 100; ++i)
            rows.append({prefix + QString::number(i), firstId + i});
        return rows;
    };
    struct Case {
        const char* name;
        QList<std::optional<Rows>> pages; // none: the page fails
        int asked;
        qsizetype names;
    };
    // The short page adds NSE to the 98 names, hence 99. In the third case the second page repeats
    // the first, so the walk stops after two requests and the "B" page is not asked for.
    const Case cases[] = {
        {"a short page ends the walk", {fullPage("A", 100), Rows{{"NSE", 1}}}, 2, 99},
        {"a failed page keeps the names so far", {fullPage("A", 100), std::nullopt}, 2, 98},
        {"a page that adds nothing ends the walk", {fullPage("A", 100), fullPage("A", 100), fullPage("B", 300)}, 2, 98},
        {"nothing read", {std::nullopt}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        // The walk fills this map while the test keeps its own hold on it. A new one for each case
        // keeps ids from an earlier case out of the checks.
        auto ids = std::make_shared<QHash<QString, qint64>>();
        // The coroutine reads its captures through this closure, so the closure and the locals it
        // refers to must live until the walk has finished.
        const spread_report::TradeSettingExchangePage page =
            [&](int number) -> QCoro::Task<Result<QList<QPair<QString, qint64>>>> {
            ++asked;
            // Page numbers start at 1 and list indexes at 0. A page past the end of the list
            // answers with no rows, which is not the same as a failed page.
            const std::optional<Rows> rows = number <= c.pages.size() ? c.pages.at(number - 1) : Rows{};
            if (!rows)
                co_return Result<QList<QPair<QString, qint64>>>(ServerFailure(QStringLiteral("down")));
            co_return Result<QList<QPair<QString, qint64>>>(*rows);
        };
        const std::optional<QStringList> names = test::runTask(spread_report::exchangesFromTradeSettings(page, ids));
        ASSERT_TRUE(names);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(names->size(), c.names);
        // With nothing read there is no MCX entry to look up, so the checks below do not apply.
        if (c.names == 0)
            continue;
        // The name arrived as " mcx " and is found under its trimmed, upper-cased form.
        EXPECT_EQ(ids->value(QStringLiteral("MCX")), 2);
        EXPECT_FALSE(ids->contains(QStringLiteral("ZERO")));
        EXPECT_FALSE(names->contains(QString()));
        // No two names here are equal when case is ignored, so only one order is right and the
        // lists can be compared as a whole.
        QStringList sorted = *names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
        EXPECT_EQ(*names, sorted);
    }
}

TEST(AuditReaders, AQuietReportPageShowsAFailureAsTheLastEmptyPage) {
    ExpiryReportPage read;
    read.records = {ExpiryReportModel{}, ExpiryReportModel{}};
    read.totalRecordCount = 7;
    read.hasNextPage = true;
    // A page that was read passes its rows, flag and count through, and the count is kept although
    // this is page 2.
    const ListPage<ExpiryReportModel> shown = quietReportPage<ExpiryReportModel>(Result<ExpiryReportPage>(read), 2);
    EXPECT_EQ(shown.rows.size(), 2u);
    EXPECT_EQ(shown.hasNextPage, std::optional<bool>(true));
    EXPECT_EQ(shown.totalCount, std::optional<int>(7));

    struct Case {
        int page;
        std::optional<int> total; // a further page leaves the count shown as it is
    };
    // A failed first page sets the count to 0, since nothing is shown yet. On page 2 the count
    // stays empty, because a 0 there would wipe the total of the rows already listed. Both report
    // no next page, so paging stops.
    for (const Case& c : {Case{1, 0}, Case{2, std::nullopt}}) {
        SCOPED_TRACE(c.page);
        const ListPage<ExpiryReportModel> failed =
            quietReportPage<ExpiryReportModel>(Result<ExpiryReportPage>(ServerFailure(QStringLiteral("down"))), c.page);
        EXPECT_TRUE(failed.rows.empty());
        EXPECT_EQ(failed.hasNextPage, std::optional<bool>(false));
        EXPECT_EQ(failed.totalCount, c.total);
    }
}
