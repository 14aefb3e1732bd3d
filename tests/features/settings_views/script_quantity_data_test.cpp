#include "features/settings_views/data/script_quantity_remote_data_source.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <limits>

namespace brakenvale::settings_views {
namespace {

// The lot flag is the opposite of qty, so a row is one kind or the other, never both. The title is
// left empty so that a test can see the symbol used in its place.
QJsonObject sqSymbolJson(int id, const char* symbol, bool qty, double maxQty = 100, double maxLot = 5) {
    return QJsonObject{{"symbol_id", id},        {"symbol", symbol},    {"title", ""},
                       {"qty_enabled", qty},     {"lot_enabled", !qty}, {"break_quantity", 10},
                       {"quantity_max", maxQty}, {"break_up_lot", 1},   {"lot_max", maxLot},
                       {"lot_size", 25}};
}

// The engine around the data source: counts its reads and answers from tables the test fills.
struct SqWorld {
    // The client's reply, with one awkward entry for each rule. NSE has a padded name and id 0, so
    // its id has to be found by name. MCX has no groups and so is not offered. BINARY has a group
    // without symbols and is missing from the visible list. The last entry is a string, not an
    // object, and must add no exchange.
    QJsonValue settings = QJsonObject{
        {"success", true},
        {"data",
         QJsonObject{
             {"profile_id", 9},
             {"exchanges",
              QJsonArray{QJsonObject{
                             {"exchange_id", 0},
                             {"exchange_name", " NSE "},
                             {"groups", QJsonArray{QJsonObject{{"group_id", 4},
                                                               {"group_name", "G1"},
                                                               {"symbols", QJsonArray{sqSymbolJson(1, "B", true),
                                                                                      sqSymbolJson(2, "A", false)}}}}}},
                         QJsonObject{{"exchange_id", 5}, {"exchange_name", "MCX"}, {"groups", QJsonArray{}}},
                         QJsonObject{{"exchange_id", 6},
                                     {"exchange_name", "BINARY"},
                                     {"groups", QJsonArray{QJsonObject{{"group_id", 8}, {"group_name", "B1"}}}}},
                         "not an exchange"}}}}};
    // Each read in call order as (exchange, profile). An empty first half means the settings were
    // asked for without naming an exchange.
    QList<std::pair<std::optional<qint64>, std::optional<qint64>>> settingsReads;
    std::optional<qint64> selectedProfile;
    // BINARY is left out on purpose: it occurs in the settings and in the master's allow list, so
    // a test sees it disappear once names are narrowed to these.
    QStringList visible{QStringLiteral("NSE"), QStringLiteral("MCX")};
    // Keys must be upper case, because the exchangeId callback upper-cases the name before looking
    // it up.
    QHash<QString, qint64> ids{{QStringLiteral("NSE"), 1}, {QStringLiteral("MCX"), 5}};
    Result<QList<ExchangeAllowItem>> allow = QList<ExchangeAllowItem>{};
    int allowReads = 0;
    // Holds a Result and not a bare list, so a test can assign a failure and follow its wording
    // outward.
    Result<QList<trade_settings::Group>> groups = QList<trade_settings::Group>{};
    QStringList groupSymbolReads;

    // The callbacks capture this, so the world must outlive the data source built from it; tests
    // declare the world first. They read the fields when called, not when built, which lets a test
    // change an answer after the source exists.
    ScriptQuantitySources sources() {
        ScriptQuantitySources s;
        s.settingsBody = [this](std::optional<qint64> exchange,
                                std::optional<qint64> profile) -> QCoro::Task<QJsonValue> {
            settingsReads.append({exchange, profile});
            QJsonValue copy = settings;
            co_return copy;
        };
        s.selectedProfileId = [this] { return selectedProfile; };
        s.visibleExchanges = [this]() -> QCoro::Task<Result<QStringList>> {
            QStringList copy = visible;
            co_return copy;
        };
        s.exchangeId = [this](QString name) -> QCoro::Task<Result<std::optional<qint64>>> {
            // " nse " finds the entry "NSE". An unknown name gives a successful but empty
            // optional, not a failure, and it is the data source that turns this into "Exchange
            // not found".
            const QString key = name.trimmed().toUpper();
            co_return ids.contains(key) ? std::optional<qint64>(ids.value(key)) : std::nullopt;
        };
        s.exchangeAllow = [this](QString) -> QCoro::Task<Result<QList<ExchangeAllowItem>>> {
            ++allowReads;
            Result<QList<ExchangeAllowItem>> copy = allow;
            co_return copy;
        };
        s.groups = [this](QString, QString, int) -> QCoro::Task<Result<QList<trade_settings::Group>>> {
            Result<QList<trade_settings::Group>> copy = groups;
            co_return copy;
        };
        s.groupSymbols = [this](QString exchange,
                                QString group) -> QCoro::Task<Result<QList<trade_settings::GroupSymbol>>> {
            // Logs the ids the data source passed, such as "1/40", which proves that names were
            // turned into ids before the read.
            groupSymbolReads.append(exchange + QStringLiteral("/") + group);
            // The lot row has a padded lower-case type and no title, and the quantity row has a
            // padded title and no type set, so the mapping has to tidy both.
            trade_settings::GroupSymbol lot;
            lot.id = QStringLiteral("31");
            lot.symbolName = QStringLiteral("GOLD");
            lot.type = QStringLiteral(" lot ");
            lot.lotMax = 7;
            trade_settings::GroupSymbol qty;
            qty.id = QStringLiteral("32");
            qty.symbolName = QStringLiteral("SILVER");
            qty.symbolTitle = QStringLiteral(" Silver Mini ");
            qty.quantityMax = 500;
            co_return QList<trade_settings::GroupSymbol>{lot, qty};
        };
        return s;
    }
};

trade_settings::Group sqGroup(const char* id, const char* name, bool isDefault = false) {
    trade_settings::Group group;
    group.id = QString::fromLatin1(id);
    group.groupName = QString::fromLatin1(name);
    group.isDefault = isDefault;
    return group;
}

// The task's result; a task that never finished throws.
template <class T>
T sqRun(QCoro::Task<T> task) {
    // value() refers into the temporary that runTask returns, so the result is moved out into the
    // return value before that temporary is destroyed.
    return std::move(test::runTask(std::move(task)).value());
}

// The two flags swap places between kClient and kMaster, and that alone sends the same calls down
// different paths. Profile "9" is the profile_id in SqWorld's settings. kOpen keeps the defaults
// and gets the unrestricted path.
const ScriptQuantityFilterContext kClient{QStringLiteral("9"), false, true};
const ScriptQuantityFilterContext kMaster{QStringLiteral("9"), true, false};
const ScriptQuantityFilterContext kOpen{};

TEST(ScriptQuantitySettingsReply, readsLenientlyAndRefusesWhatIsNotASuccess) {
    // Numbers and flags arrive as text or as the wrong JSON type: "12" reads as 12, "1" as true, 0
    // as false and "2.5" as 2.5. A boolean where a number belongs, as in lot_max, reads as 0.
    const QJsonObject symbol{{"symbol_id", "12"}, {"qty_enabled", "1"},   {"lot_enabled", 0}, {"quantity_max", "2.5"},
                             {"lot_size", 50.0},  {"type", " quantity "}, {"lot_max", true}};
    const Result<ScriptQuantitySettings> read = readScriptQuantitySettingsReply(QJsonObject{
        {"success", true},
        {"data",
         QJsonObject{{"profile_id", 3.9},
                     {"exchanges",
                      QJsonArray{QJsonObject{
                          {"exchange_name", "NSE"},
                          {"groups", QJsonArray{QJsonObject{{"group_name", 7},
                                                            {"symbols", QJsonArray{symbol, QJsonObject{}}}}}}}}}}}});
    ASSERT_FALSE(read.isFailure());
    // A fractional id is cut, not rounded: 3.9 gives 3.
    EXPECT_EQ(read.value().profileId, 3);
    const ScriptQuantitySettingsGroup& group = read.value().exchanges.at(0).groups.at(0);
    EXPECT_EQ(group.groupName, u"7");
    const ScriptQuantitySettingsSymbol& first = group.symbols.at(0);
    EXPECT_EQ(first.symbolId, 12);
    EXPECT_TRUE(first.qtyEnabled);
    EXPECT_FALSE(first.lotEnabled);
    EXPECT_DOUBLE_EQ(first.quantityMax, 2.5);
    EXPECT_DOUBLE_EQ(first.lotSize, 50);
    EXPECT_EQ(first.type, u"QUANTITY");
    EXPECT_DOUBLE_EQ(first.lotMax, 0);
    // The empty symbol object is kept as a row and not skipped, and with neither a type nor flags
    // it reads as LOT.
    EXPECT_EQ(group.symbols.at(1).type, u"LOT");

    // Ids beyond any whole number of ours read as none (0), never as a cast's undefined value.
    for (const double hostile :
         {1e21, -1e21, 1.7e308, std::numeric_limits<double>::infinity(), 9223372036854775808.0}) {
        // The last value is 2^63, one above the largest qint64. That maximum itself rounds up to
        // 2^63 as a double, so a range check that accepts values equal to the converted maximum
        // would let it through to the cast.
        const ScriptQuantitySettings huge = readScriptQuantitySettingsData(QJsonObject{
            {"profile_id", hostile},
            {"exchanges", QJsonArray{QJsonObject{{"exchange_id", hostile},
                                                 {"groups", QJsonArray{QJsonObject{{"group_id", hostile}}}}}}}});
        EXPECT_EQ(huge.profileId, 0) << hostile;
        // A bad id costs only the id: the exchange and its group stay in the list with id 0.
        ASSERT_EQ(huge.exchanges.size(), 1);
        EXPECT_EQ(huge.exchanges.at(0).exchangeId, 0) << hostile;
        ASSERT_EQ(huge.exchanges.at(0).groups.size(), 1);
        EXPECT_EQ(huge.exchanges.at(0).groups.at(0).groupId, 0) << hostile;
    }

    struct Case {
        QJsonValue body;
        const char* message;
    };
    // Success must be the JSON boolean true, so the text "true" is refused, and data must be an
    // object even when success is true. The wording comes from the reply's own trimmed message or
    // from error.message, with a fixed sentence when it has neither.
    const Case refusals[] = {
        {QJsonObject{{"success", true}, {"data", QJsonArray{}}},
         "Script quantity settings response is missing payload."},
        {QJsonObject{{"success", "true"}, {"data", QJsonObject{}}}, "Failed to fetch script quantity settings."},
        {QJsonObject{{"success", false}, {"message", " Nope "}}, "Nope"},
        {QJsonObject{{"error", QJsonObject{{"message", "Inner"}}}}, "Inner"},
    };
    for (const Case& c : refusals) {
        const Result<ScriptQuantitySettings> refused = readScriptQuantitySettingsReply(c.body);
        ASSERT_TRUE(refused.isFailure()) << c.message;
        EXPECT_EQ(refused.failure().message(), QString::fromUtf8(c.message));
    }
}

TEST(ScriptQuantityDataSource, clientFlowOffersItsOwnExchangesAndOneGroupAndReadsOnce) {
    SqWorld world;
    ScriptQuantityRemoteDataSourceImpl source(world.sources());
    // The padded id must reach the same cache entry as the "9" in kClient. If it were not trimmed,
    // the later calls would read again and the count of one below would fail.
    const auto data = sqRun(source.getClientFilterData(QStringLiteral(" 9 ")));
    ASSERT_FALSE(data.isFailure());
    // MCX has no groups; the binary exchange is still in the client's own data.
    EXPECT_EQ(data.value().exchanges, (QStringList{QStringLiteral("BINARY"), QStringLiteral("NSE")}));
    // The reply's name is " NSE " and the lookup asks for "nse", so padding and case are both
    // ignored.
    EXPECT_EQ(data.value().groupForExchange(QStringLiteral("nse")), std::optional<QString>(QStringLiteral("G1")));
    // The offered exchanges are narrowed to the visible ones.
    const auto exchanges = sqRun(source.getExchanges(kClient));
    EXPECT_EQ(exchanges.value(), QStringList{QStringLiteral("NSE")});
    EXPECT_EQ(sqRun(source.getGroups(QStringLiteral("NSE"), kClient)).value(), QStringList{QStringLiteral("G1")});
    // This call is not a coroutine, so it can only answer from what earlier calls have stored.
    EXPECT_EQ(source.getDefaultGroupName(QStringLiteral("NSE"), kClient), std::optional<QString>(QStringLiteral("G1")));
    EXPECT_EQ(world.settingsReads.size(), 1);

    // Clearing drops the stored default as well as the settings: the default is empty straight
    // away, and the next filter call reads the settings a second time.
    source.clearSessionCache();
    EXPECT_EQ(source.getDefaultGroupName(QStringLiteral("NSE"), kClient), std::nullopt);
    (void)sqRun(source.getClientFilterData(QStringLiteral("9")));
    EXPECT_EQ(world.settingsReads.size(), 2);
}

TEST(ScriptQuantityDataSource, clientRowsComeFromItsSettingsWithTheExchangeIdResolvedByName) {
    SqWorld world;
    world.selectedProfile = 9;
    ScriptQuantityRemoteDataSourceImpl source(world.sources());
    // G2 is not among NSE's groups in the settings. The refusal is worded twice over, the inner
    // reason wrapped in the fetch failure, and the test pins the whole text.
    const auto refused = sqRun(source.getScriptQuantities(QStringLiteral("NSE"), QStringLiteral("G2"), kClient));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(), u"Exception: Failed to fetch script quantities: Exception: Selected "
                                           u"exchange or group is not allowed.");
    // Lower-case names pass the check here. The rows come back with B before A, as in the reply,
    // so they are not sorted by name.
    const auto rows = sqRun(source.getScriptQuantities(QStringLiteral("nse"), QStringLiteral("g1"), kClient));
    ASSERT_FALSE(rows.isFailure()) << rows.failure().message().toStdString();
    ASSERT_EQ(rows.value().size(), 2);
    EXPECT_EQ(rows.value().at(0).id, u"1");
    // The JSON title is empty, so the symbol takes its place.
    EXPECT_EQ(rows.value().at(0).title, u"B");
    EXPECT_TRUE(rows.value().at(0).isQuantity);
    EXPECT_EQ(rows.value().at(1).type, u"LOT");
    // The cached read without an exchange, then one with the id found by name ("exchange_id" 0).
    ASSERT_EQ(world.settingsReads.size(), 2);
    EXPECT_EQ(world.settingsReads.at(0), std::make_pair(std::optional<qint64>(), std::optional<qint64>(9)));
    EXPECT_EQ(world.settingsReads.at(1), std::make_pair(std::optional<qint64>(1), std::optional<qint64>(9)));
    // A blank exchange is an empty success, not a failure, and it causes no further settings read.
    EXPECT_TRUE(
        sqRun(source.getScriptQuantities(QStringLiteral(" "), QStringLiteral("G1"), kClient)).value().isEmpty());
    EXPECT_EQ(world.settingsReads.size(), 2);
}

TEST(ScriptQuantityDataSource, masterFlowChecksTheExchangeAllowIgnoringCaseAndReadsGroupSymbols) {
    SqWorld world;
    // The groups are listed as Zeta, then alpha, with only alpha flagged as default, so neither
    // the sorted names nor the default can come out right by accident.
    ExchangeAllowItem nse{
        QStringLiteral("1"),
        QStringLiteral("NSE"),
        {{QStringLiteral("40"), QStringLiteral("Zeta")}, {QStringLiteral("41"), QStringLiteral("alpha"), true}}};
    ExchangeAllowItem binary{
        QStringLiteral("6"), QStringLiteral("BINARY"), {{QStringLiteral("60"), QStringLiteral("B1")}}};
    world.allow = QList<ExchangeAllowItem>{nse, binary};
    ScriptQuantityRemoteDataSourceImpl source(world.sources());
    // BINARY is in the allow list but not among the visible exchanges, so only NSE is offered.
    EXPECT_EQ(sqRun(source.getExchanges(kMaster)).value(), QStringList{QStringLiteral("NSE")});
    // The sort ignores case. A plain comparison would put "Zeta" first, since capitals sort before
    // small letters.
    EXPECT_EQ(sqRun(source.getGroups(QStringLiteral("nse"), kMaster)).value(),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("Zeta")}));
    EXPECT_EQ(source.getDefaultGroupName(QStringLiteral("NSE"), kMaster),
              std::optional<QString>(QStringLiteral("alpha")));
    const auto refused = sqRun(source.getScriptQuantities(QStringLiteral("NSE"), QStringLiteral("Other"), kMaster));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_TRUE(refused.failure().message().endsWith(u"Selected exchange or group is not allowed."));
    // "ZETA" passes the allow check, but the group id is kept under the group's own case.
    const auto wrongCase = sqRun(source.getScriptQuantities(QStringLiteral("NSE"), QStringLiteral("ZETA"), kMaster));
    ASSERT_TRUE(wrongCase.isFailure());
    EXPECT_TRUE(wrongCase.failure().message().endsWith(u"Group not found: ZETA"));
    const auto rows = sqRun(source.getScriptQuantities(QStringLiteral("NSE"), QStringLiteral("Zeta"), kMaster));
    ASSERT_FALSE(rows.isFailure()) << rows.failure().message().toStdString();
    // Exchange id 1 and group id 40, the id listed beside Zeta in the allow list.
    EXPECT_EQ(world.groupSymbolReads.last(), u"1/40");
    ASSERT_EQ(rows.value().size(), 2);
    EXPECT_EQ(rows.value().at(0).type, u"LOT");
    // displayMax follows the row's kind: the lot row shows its lotMax of 7, the quantity row its
    // quantityMax of 500.
    EXPECT_DOUBLE_EQ(rows.value().at(0).displayMax(), 7);
    EXPECT_EQ(rows.value().at(1).title, u"Silver Mini");
    EXPECT_DOUBLE_EQ(rows.value().at(1).displayMax(), 500);
    // One allow read served the exchanges, the groups, the default and all three row requests,
    // refused ones included.
    EXPECT_EQ(world.allowReads, 1);
}

TEST(ScriptQuantityDataSource, unrestrictedGroupsRecordTheLastFlaggedDefaultElseTheFirstInReplyOrder) {
    struct Case {
        const char* name;
        QList<trade_settings::Group> groups;
        std::optional<QString> expectedDefault;
    };
    // The second case tells reply order from sorted order: sorted, beta would come first, yet the
    // default is Gamma, the first one received. In the first case Gamma and Alpha are both
    // flagged, and Alpha wins by coming later.
    const Case cases[] = {
        {"two flagged: the later",
         {sqGroup("1", "Gamma", true), sqGroup("2", "beta"), sqGroup("3", "Alpha", true)},
         QStringLiteral("Alpha")},
        {"none flagged: the first in reply order",
         {sqGroup("1", "Gamma"), sqGroup("2", "beta")},
         QStringLiteral("Gamma")},
        {"no groups", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // A new world and source for each case keep a default recorded by one case from answering
        // for the next.
        SqWorld world;
        world.groups = c.groups;
        ScriptQuantityRemoteDataSourceImpl source(world.sources());
        const auto names = sqRun(source.getGroups(QStringLiteral("NSE"), kOpen));
        ASSERT_FALSE(names.isFailure()) << c.name;
        EXPECT_EQ(names.value(), scriptQuantitySortedNames(names.value())) << c.name;
        // The groups were loaded under "NSE" and the default is asked for under "nse", so the
        // record must be kept without regard to case.
        EXPECT_EQ(source.getDefaultGroupName(QStringLiteral("nse"), kOpen), c.expectedDefault) << c.name;
    }
    SqWorld world;
    ScriptQuantityRemoteDataSourceImpl source(world.sources());
    const auto unknown = sqRun(source.getGroups(QStringLiteral("NOPE"), kOpen));
    ASSERT_TRUE(unknown.isFailure());
    EXPECT_EQ(unknown.failure().message(), u"Exception: Failed to fetch groups: Exception: Exchange not found: NOPE");
    // NSE's groups have not been loaded by this source yet, so nothing stored can hide the
    // failure. Asking for rows loads the groups first, which is why the message carries both
    // wrappings.
    world.groups = ServerFailure(QStringLiteral("Server error occurred"));
    const auto failed = sqRun(source.getScriptQuantities(QStringLiteral("NSE"), QStringLiteral("G"), kOpen));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure().message(), u"Exception: Failed to fetch script quantities: Exception: Failed to fetch "
                                          u"groups: Server error occurred");
}

TEST(ScriptQuantityStreamPatch, replacesPatchedRowsAndKeepsTheListWhenNothingMatches) {
    ScriptQuantity lot{QStringLiteral("7"),
                       QStringLiteral("GOLD"),
                       QStringLiteral("Gold"),
                       QStringLiteral("LOT"),
                       false,
                       0,
                       0,
                       1,
                       5,
                       100};
    ScriptQuantity other{QStringLiteral("8"),
                         QStringLiteral("SILVER"),
                         QStringLiteral("Silver"),
                         QStringLiteral("LOT"),
                         false,
                         0,
                         0,
                         1,
                         5,
                         30};
    const QList<ScriptQuantity> rows{lot, other};
    // Two patches for the same symbol id in one batch: the later one must win, so the row ends as
    // GOLDM and never shows OLD.
    ScriptQuantityStreamSymbolPatch stale;
    stale.symbolId = 7;
    stale.symbol = QStringLiteral("OLD");
    ScriptQuantityStreamSymbolPatch patch;
    patch.symbolId = 7;
    patch.symbol = QStringLiteral("GOLDM");
    // The type alone, once trimmed and upper-cased, makes the row a quantity row, even though
    // qtyEnabled is false.
    patch.type = QStringLiteral(" quantity ");
    patch.qtyEnabled = false;
    patch.quantityMax = 900;
    patch.breakQuantity = 50;
    const QList<ScriptQuantity> patched = ScriptQuantityStreamPatch::patchQuantities({stale, patch}, rows);
    // QList shares its storage until a copy is changed. A match must give a list of its own,
    // leaving the caller's rows as they were.
    ASSERT_FALSE(patched.isSharedWith(rows));
    EXPECT_EQ(patched.at(0).symbol, u"GOLDM");
    EXPECT_TRUE(patched.at(0).isQuantity);
    EXPECT_EQ(patched.at(0).type, u"QUANTITY");
    EXPECT_DOUBLE_EQ(patched.at(0).displayMax(), 900);
    // The patch sets neither title nor lot size, so the row keeps its own "Gold" and 100.
    EXPECT_EQ(patched.at(0).title, u"Gold");
    EXPECT_DOUBLE_EQ(patched.at(0).lotSize, 100);
    EXPECT_EQ(patched.at(1), other);

    // Either sign is enough for a quantity row: the flag wins over a LOT type, and the row becomes
    // a lot only when the flag is off and the type says LOT.
    ScriptQuantityStreamSymbolPatch lotPatch = patch;
    lotPatch.type = QStringLiteral("LOT");
    lotPatch.qtyEnabled = true;
    EXPECT_TRUE(ScriptQuantityStreamPatch::patchQuantities({lotPatch}, rows).at(0).isQuantity);
    lotPatch.qtyEnabled = false;
    EXPECT_FALSE(ScriptQuantityStreamPatch::patchQuantities({lotPatch}, rows).at(0).isQuantity);

    ScriptQuantityStreamSymbolPatch elsewhere = patch;
    elsewhere.symbolId = 99;
    // With no matching id the same shared list comes back, so a caller can tell cheaply that
    // nothing changed.
    EXPECT_TRUE(ScriptQuantityStreamPatch::patchQuantities({elsewhere}, rows).isSharedWith(rows));

    // The profile is compared as trimmed text, not as a number: " 9 " matches 9 but "09" does not.
    // A missing profile matches nothing.
    EXPECT_TRUE(ScriptQuantityStreamPatch::profileMatches(QStringLiteral(" 9 "), 9));
    EXPECT_FALSE(ScriptQuantityStreamPatch::profileMatches(QStringLiteral("9"), 0));
    EXPECT_FALSE(ScriptQuantityStreamPatch::profileMatches(std::nullopt, 9));
    EXPECT_FALSE(ScriptQuantityStreamPatch::profileMatches(QStringLiteral("09"), 9));
}

} // namespace
} // namespace brakenvale::settings_views
