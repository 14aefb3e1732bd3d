// The brokerage tab's rows from a user's saved brokerage, and the entries and body its apply
// sends.
#include "features/users/data/user_brokerage_setting_repository_impl.h"
#include "tests/features/users/user_settings_tabs_fakes.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;
using trade_settings::TradeSetting;

UserDetailsBrokerageSettingEntry savedExchange(qint64 id, const char* type, std::optional<qint64> perCr,
                                               std::optional<qint64> perLot,
                                               QList<UserDetailsBrokerageSettingSymbolEntry> symbols = {}) {
    UserDetailsBrokerageSettingEntry entry;
    entry.exchangeId = id;
    entry.brokerageType = QString::fromUtf8(type);
    entry.sourceBrokerageType = QStringLiteral("BOTH");
    entry.brokeragePerCr = perCr;
    entry.brokeragePerLot = perLot;
    entry.symbols = std::move(symbols);
    return entry;
}

UserDetailsBrokerageSettingSymbolEntry savedSymbol(qint64 id, const char* type, std::optional<qint64> perCr,
                                                   std::optional<qint64> perLot) {
    return UserDetailsBrokerageSettingSymbolEntry{id, QString::fromUtf8(type), perCr, perLot, {}, {}};
}

TradeSetting namedSetting(int exchangeId, const char* exchange, std::optional<int> symbolId = {},
                          const char* symbol = "") {
    TradeSetting setting;
    setting.exchangeId = exchangeId;
    setting.exchange = QString::fromUtf8(exchange);
    setting.symbolId = symbolId;
    if (*symbol)
        setting.symbol = QString::fromUtf8(symbol);
    return setting;
}

QString payloadText(const QJsonObject& payload) {
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

TEST(UserBrokerageRows, SavedEntriesBecomeExchangeAndSymbolRows) {
    const QList<UserDetailsBrokerageSettingEntry> entries{
        savedExchange(7, "LOT_WISE", std::nullopt, 40,
                      {savedSymbol(101, "LOT_WISE", 0, 45), savedSymbol(102, "", {}, {})}),
        savedExchange(9, "TURNOVER_WISE", 300, std::nullopt)};
    const QList<UserBrokerageSetting> rows = UserBrokerageSettingMapper::toDisplayRows(
        entries, {namedSetting(7, " "), namedSetting(7, " MCX "), namedSetting(7, "MCX", 101, " GOLD ")});
    QStringList seen;
    for (const UserBrokerageSetting& row : rows)
        seen.append(row.id + u'|' + row.exchangeName + u'|' + row.symbolName.value_or("-") + u'|' + row.brokerageType +
                    u'|' + QString::number(row.turnoverWiseBrk) + u'/' + QString::number(row.symbolWiseBrk));
    EXPECT_EQ(seen, (QStringList{"ex-7-LOT_WISE|MCX|-|Lot Wise|0/40", "sym-7-101|MCX|GOLD|Lot Wise|0/45",
                                 "sym-7-102|MCX|102|-|0/0", "ex-9-TURNOVER_WISE|9|-|Turnover Wise|300/0"}));
    EXPECT_EQ(rows[2].sourceBrokerageType, QStringLiteral("BOTH")) << "a symbol takes its exchange's source";
    EXPECT_FALSE(rows[0].isSymbolRow());
    EXPECT_TRUE(rows[1].isSymbolRow());

    // The catalogue's symbols with the saved ones laid over them.
    UserSettingsCatalogSymbol gold;
    gold.symbolId = 101;
    gold.title = QStringLiteral(" ");
    gold.symbol = QStringLiteral("GOLD");
    UserSettingsCatalogSymbol zinc;
    zinc.symbolId = 103;
    const QList<UserBrokerageSetting> catalogue =
        UserBrokerageSettingMapper::symbolRowsFromAdminSymbols(entries[0], 7, QStringLiteral("MCX"), {gold, zinc});
    ASSERT_EQ(catalogue.size(), 2);
    EXPECT_EQ(catalogue[0].symbolName, QStringLiteral("GOLD"));
    EXPECT_EQ(catalogue[0].symbolWiseBrk, 45);
    EXPECT_EQ(catalogue[1].symbolName, QStringLiteral("103"));
    EXPECT_EQ(catalogue[1].symbolWiseBrk, 40) << "an unsaved symbol takes its exchange's value";
    EXPECT_EQ(catalogue[1].apiBrokerageType, QStringLiteral("LOT_WISE"));
    const QList<UserBrokerageSetting> unsaved =
        UserBrokerageSettingMapper::symbolRowsFromAdminSymbols(std::nullopt, 8, QStringLiteral("CDS"), {zinc});
    EXPECT_EQ(unsaved[0].apiBrokerageType, QStringLiteral("TURNOVER_WISE"));
    EXPECT_EQ(unsaved[0].sourceBrokerageType, QStringLiteral("TURNOVER_WISE"));
}

UserBrokerageSetting withValues(UserBrokerageSetting row, double turnover, double lot) {
    row.turnoverWiseBrk = turnover;
    row.symbolWiseBrk = lot;
    return row;
}

TEST(UserBrokerageApply, AppliedRowsBecomeTheEntriesToSave) {
    const QList<UserDetailsBrokerageSettingEntry> saved{
        savedExchange(7, "TURNOVER_WISE", 100, std::nullopt, {savedSymbol(101, "TURNOVER_WISE", 110, {})}),
        savedExchange(9, "LOT_WISE", std::nullopt, 20)};
    QList<UserBrokerageSetting> rows = UserBrokerageSettingMapper::toDisplayRows(saved, {});
    // Edited: exchange 7 to 12.5 per crore and 3 a lot; a symbol of 7 loaded from the catalogue.
    rows[0] = withValues(rows[0], 12.5, 3);
    UserBrokerageSetting loaded = rows[1];
    loaded.id = QStringLiteral("sym-7-102");
    loaded.symbolId = 102;
    loaded.symbolName = QStringLiteral("ALU");
    rows.append(withValues(loaded, 0, 0));
    struct Case {
        const char* name;
        QStringList ids;
        const char* mode;
        bool client;
        const char* body;
    };
    const Case cases[] = {
        {"an exchange row in Turnover Wise: 12.5 sends 13, copied down to every symbol",
         {"ex-7-TURNOVER_WISE"},
         "Turnover Wise",
         false,
         R"({"exchanges":[{"brokerage_per_cr":13,"brokerage_type":"TURNOVER_WISE","exchange_id":7,)"
         R"("source_brokerage_type":"BOTH","symbols":[{"brokerage_per_cr":13,"symbol_id":101},)"
         R"({"brokerage_per_cr":13,"symbol_id":102}]}]})"},
        {"the same in Lot Wise: only the lot values",
         {"ex-7-TURNOVER_WISE"},
         "Lot Wise",
         false,
         R"({"exchanges":[{"brokerage_per_lot":3,"brokerage_type":"LOT_WISE","exchange_id":7,)"
         R"("source_brokerage_type":"BOTH","symbols":[{"brokerage_per_lot":3,"symbol_id":101},)"
         R"({"brokerage_per_lot":3,"symbol_id":102}]}]})"},
        {"Both: each value, a zero sent as zero",
         {"ex-9-LOT_WISE"},
         "Both",
         false,
         R"({"exchanges":[{"brokerage_per_cr":0,"brokerage_per_lot":20,"brokerage_type":"BOTH","exchange_id":9,)"
         R"("source_brokerage_type":"BOTH"}]})"},
        {"one symbol alone: the exchange keeps its saved type and its row's values",
         {"sym-7-101"},
         "Turnover Wise",
         false,
         R"({"exchanges":[{"brokerage_per_cr":13,"brokerage_type":"TURNOVER_WISE","exchange_id":7,)"
         R"("source_brokerage_type":"BOTH","symbols":[{"brokerage_per_cr":110,"symbol_id":101}]}]})"},
        {"a client's types written in full",
         {"ex-9-LOT_WISE"},
         "Lot Wise",
         true,
         R"({"exchanges":[{"brokerage_per_lot":20,"brokerage_type":"LOT_WISE","exchange_id":9,)"
         R"("source_brokerage_type":"BOTH"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<UserDetailsBrokerageSettingEntry> entries =
            UserBrokerageSettingMapper::applyRowUpdates(rows, saved, c.client, c.ids, QString::fromUtf8(c.mode));
        const QJsonObject body = c.client ? UserBrokerageSettingMapper::toClientRequest(entries)
                                          : UserBrokerageSettingMapper::toMasterRequest(entries);
        EXPECT_EQ(payloadText(body), QString::fromUtf8(c.body));
    }
    EXPECT_TRUE(UserBrokerageSettingMapper::applyRowUpdates(rows, saved, false, {"gone"}, "Both").isEmpty());
}

struct BrokerageRepositoryFixture : ::testing::Test {
    BrokerageRepositoryFixture() {
        admin->answer = [](int page) {
            return page == 1 ? QList<TradeSetting>{namedSetting(7, "MCX"), namedSetting(9, "NSE")}
                             : QList<TradeSetting>();
        };
    }
    std::shared_ptr<test::FakeAdminTradeSettings> admin = std::make_shared<test::FakeAdminTradeSettings>();
    std::shared_ptr<test::FakeUsersDetailsRepository> details = std::make_shared<test::FakeUsersDetailsRepository>();
    UserBrokerageSettingRepositoryImpl repository{details, std::make_shared<trade_settings::GetTradeSettings>(admin)};
};

TEST_F(BrokerageRepositoryFixture, RowsOfTheAllowedExchangesAndEveryEntryKept) {
    UserDetailsForEdit user;
    user.details.parentUserId = 0;
    user.details.sections.brokerageSettings = {savedExchange(7, "LOT_WISE", {}, 4), savedExchange(9, "BOTH", 5, 6)};
    UserDetailsExchangeAllowEntry allowNse;
    allowNse.exchangeId = 9;
    user.details.sections.exchangeAllow = {allowNse};
    details->users.insert("10", user);
    const Result<UserBrokerageSettingsResult> read = *runTask(repository.getUserBrokerageSettings("10", false));
    ASSERT_TRUE(read.isOk());
    ASSERT_EQ(read.value().settings.size(), 1);
    EXPECT_EQ(read.value().settings[0].id, QStringLiteral("ex-9-BOTH"));
    EXPECT_EQ(read.value().settings[0].exchangeName, QStringLiteral("NSE"));
    EXPECT_EQ(read.value().apiEntries.size(), 2) << "a refused exchange's entry is kept for the save";
    EXPECT_EQ(details->reads, (QStringList{"10"})) << "no parent read for parent id 0";

    admin->answer = [](int) {
        return Result<QList<TradeSetting>>(ServerFailure(QStringLiteral("Server error occurred")));
    };
    const Result<UserBrokerageSettingsResult> failed = *runTask(repository.getUserBrokerageSettings("10", false));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure().message(), QStringLiteral("Server error occurred"));
}

TEST_F(BrokerageRepositoryFixture, OnlyMastersAndClientsAreSaved) {
    const QList<UserDetailsBrokerageSettingEntry> saved{savedExchange(9, "LOT_WISE", {}, 20)};
    UpdateBrokerageSettingsParams params{
        "10", "Admin", saved, UserBrokerageSettingMapper::toDisplayRows(saved, {}), {"ex-9-LOT_WISE"}, "Lot Wise"};
    const Result<UserBrokerageUpdateOutcome> refused = *runTask(repository.updateBrokerageSettings(params));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(),
              QStringLiteral("Exception: Brokerage update is only supported for Master and Client users."));
    EXPECT_TRUE(details->brokeragePayloads.isEmpty()) << "nothing sent";

    params.userType = QStringLiteral("Master");
    ASSERT_TRUE(runTask(repository.updateBrokerageSettings(params))->isOk());
    ASSERT_EQ(details->brokeragePayloads.size(), 1);
    EXPECT_EQ(payloadText(details->brokeragePayloads[0]),
              QStringLiteral(R"({"exchanges":[{"brokerage_per_lot":20,"brokerage_type":"LOT_WISE","exchange_id":9,)"
                             R"("source_brokerage_type":"BOTH"}]})"));
}

} // namespace
} // namespace brakenvale
