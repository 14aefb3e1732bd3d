// The brokerage tab: rows from a user's saved brokerage, the entries and body its apply sends,
// and its state holder's modes, floors, checks, saves and live patches.
#include "features/user_details/data/user_brokerage_setting_repository_impl.h"
#include "features/user_details/presentation/user_brokerage_bloc.h"
#include "tests/features/users/user_settings_tabs_fakes.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;
using trade_settings::TradeSetting;

// The source type is fixed at BOTH, so a test that needs another source changes the mapped row
// afterwards. An absent value and 0 are different inputs: absent means nothing was saved on that
// side.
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

// Without a symbol id the setting names an exchange; with one it names a symbol of that exchange.
TradeSetting namedSetting(int exchangeId, const char* exchange, std::optional<int> symbolId = {},
                          const char* symbol = "") {
    TradeSetting setting;
    setting.exchangeId = exchangeId;
    setting.exchange = QString::fromUtf8(exchange);
    setting.symbolId = symbolId;
    // An empty literal leaves the symbol field untouched instead of assigning an empty string.
    if (*symbol)
        setting.symbol = QString::fromUtf8(symbol);
    return setting;
}

// QJsonObject keeps its keys sorted and the compact form adds no spaces, so bodies can be compared
// as text. Expected strings must therefore list their keys alphabetically.
QString payloadText(const QJsonObject& payload) {
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

TEST(UserBrokerageRows, SavedEntriesBecomeExchangeAndSymbolRows) {
    const QList<UserDetailsBrokerageSettingEntry> entries{
        savedExchange(7, "LOT_WISE", std::nullopt, 40,
                      {savedSymbol(101, "LOT_WISE", 0, 45), savedSymbol(102, "", {}, {})}),
        savedExchange(9, "TURNOVER_WISE", 300, std::nullopt)};
    // Exchange 7 is named twice: the blank name is passed over and " MCX " is trimmed. Exchange 9
    // and symbol 102 have no setting here, so their ids stand in as names.
    const QList<UserBrokerageSetting> rows = UserBrokerageSettingMapper::toDisplayRows(
        entries, {namedSetting(7, " "), namedSetting(7, " MCX "), namedSetting(7, "MCX", 101, " GOLD ")});
    // One line per row: id, exchange, symbol, type, then turnover/lot. The "-" in the symbol
    // column is put in by this loop for a missing name, while the "-" in the type column is the
    // mapper's own label for an empty type.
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
    // Symbol 101 has a blank title, so its name falls back to the symbol text. Symbol 103 has
    // neither, so its id is used.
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
    // With no saved entry there is nothing to inherit, and both the type and its source fall back
    // to TURNOVER_WISE.
    const QList<UserBrokerageSetting> unsaved =
        UserBrokerageSettingMapper::symbolRowsFromAdminSymbols(std::nullopt, 8, QStringLiteral("CDS"), {zinc});
    EXPECT_EQ(unsaved[0].apiBrokerageType, QStringLiteral("TURNOVER_WISE"));
    EXPECT_EQ(unsaved[0].sourceBrokerageType, QStringLiteral("TURNOVER_WISE"));
}

// Takes the row by value, so the caller's row stays as it was until the result is assigned.
UserBrokerageSetting withValues(UserBrokerageSetting row, double turnover, double lot) {
    row.turnoverWiseBrk = turnover;
    row.symbolWiseBrk = lot;
    return row;
}

TEST(UserBrokerageApply, AppliedRowsBecomeTheEntriesToSave) {
    const QList<UserDetailsBrokerageSettingEntry> saved{
        savedExchange(7, "TURNOVER_WISE", 100, std::nullopt, {savedSymbol(101, "TURNOVER_WISE", 110, {})}),
        savedExchange(9, "LOT_WISE", std::nullopt, 20)};
    // Gives ex-7 at index 0, sym-7-101 at 1 and ex-9 at 2; the edits below rely on those
    // positions.
    QList<UserBrokerageSetting> rows = UserBrokerageSettingMapper::toDisplayRows(saved, {});
    // Edited: exchange 7 to 12.5 per crore and 3 a lot; a symbol of 7 loaded from the catalogue.
    rows[0] = withValues(rows[0], 12.5, 3);
    // Copied from symbol 101 so that it keeps exchange 7 and its types. It is appended after
    // exchange 9's row, which means the mapper has to group symbols by exchange id and not by
    // position.
    UserBrokerageSetting loaded = rows[1];
    loaded.id = QStringLiteral("sym-7-102");
    loaded.symbolId = 102;
    loaded.symbolName = QStringLiteral("ALU");
    rows.append(withValues(loaded, 0, 0));
    // One apply: the chosen row ids, the mode they are applied in, whether the user is a client,
    // and the exact JSON expected.
    struct Case {
        const char* name;
        QStringList ids;
        const char* mode;
        bool client;
        const char* body;
    };
    // Rows 7 hold 12.5 per crore and 3 a lot, with symbol 101 at 110 and symbol 102 at zeros.
    // Choosing the exchange row overwrites both symbols, so 110 becomes 13. Choosing symbol 101
    // alone keeps its 110, leaves 102 out, and still sends the exchange's edited 13 in place of
    // the saved 100.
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
        // The saved entries go in beside the rows because an exchange whose own row was not chosen
        // keeps the type it was saved with.
        const QList<UserDetailsBrokerageSettingEntry> entries =
            UserBrokerageSettingMapper::applyRowUpdates(rows, saved, c.client, c.ids, QString::fromUtf8(c.mode));
        // The client flag matters twice: when the entries are built and again in the choice of
        // request body.
        const QJsonObject body = c.client ? UserBrokerageSettingMapper::toClientRequest(entries)
                                          : UserBrokerageSettingMapper::toMasterRequest(entries);
        EXPECT_EQ(payloadText(body), QString::fromUtf8(c.body));
    }
    // An id that matches no row produces no entry, so there is nothing to send.
    EXPECT_TRUE(UserBrokerageSettingMapper::applyRowUpdates(rows, saved, false, {"gone"}, "Both").isEmpty());
}

// The facts asked once per run of alike rows answer as the state does for every row: runs that
// change exchange, type or value part way, a floor on one exchange, each mode, client and master.
TEST(UserBrokerageRowFacts, AnswerAsTheStateDoesRowByRow) {
    UserBrokerageState state;
    // The floor covers exchange 1 alone, at 50 per crore and 5 a lot. Exchange 9 has none, so
    // equal values can be below the minimum on one exchange and fine on the other.
    UserDetailsBrokerageSettingConstraint floor;
    floor.exchangeId = 1;
    floor.brokerageType = QStringLiteral("BOTH");
    floor.brokeragePerCr = 50;
    floor.brokeragePerLot = 5;
    state.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("1"), floor);
    const auto row = [](const char* id, qint64 exchange, const char* api, const char* source, double turnover,
                        double lot) {
        UserBrokerageSetting r;
        r.id = QString::fromUtf8(id);
        r.exchangeId = exchange;
        r.apiBrokerageType = QString::fromUtf8(api);
        r.sourceBrokerageType = QString::fromUtf8(source);
        r.turnoverWiseBrk = turnover;
        r.symbolWiseBrk = lot;
        return r;
    };
    // Neighbours are chosen to differ in as little as possible. Rows a and b differ in id alone, c
    // drops turnover from 60 to 40 and so under 50, d adds a lot of 4, and e changes the type.
    // From f to g and from h to i only the exchange changes, which must bring the floor in or out.
    const QList<UserBrokerageSetting> rows{
        row("a", 1, "TURNOVER_WISE", "BOTH", 60, 0), row("b", 1, "TURNOVER_WISE", "BOTH", 60, 0),
        row("c", 1, "TURNOVER_WISE", "BOTH", 40, 0), row("d", 1, "TURNOVER_WISE", "BOTH", 40, 4),
        row("e", 1, "LOT_WISE", "BOTH", 40, 4),      row("f", 1, "", "LOT_WISE", 0, 6),
        row("g", 9, "", "LOT_WISE", 0, 6),           row("h", 9, "BOTH", "BOTH", 40, 4),
        row("i", 1, "BOTH", "BOTH", 40, 4),          row("j", 1, "BOTH", "BOTH", 0, 0)};
    state.allSettings = rows;
    for (const char* type : {"Master", "Client"})
        for (const char* mode : {"Turnover Wise", "Lot Wise", "Both"}) {
            state.userType = QString::fromUtf8(type);
            state.viewMode = QString::fromUtf8(mode);
            // Row a is applied and row b is not, though they are alike in everything but id. An
            // answer kept for the whole run would be wrong for one of them, so these two facts
            // have to follow the id.
            state.appliedRowIdsByViewMode = {{state.viewMode, {"a", "c", "e", "h", "i"}}};
            state.notAppliedRowIdsByViewMode = {{state.viewMode, {"b", "g"}}};
            // Built after the type and mode are set, and anew for each combination, so nothing
            // carries over from the previous mode.
            UserBrokerageRowFacts facts(state);
            // A single facts object walks the rows in order, so an answer left over from the row
            // before shows up as a mismatch. The expected values come from the state itself: this
            // proves that the two agree, not that either value is right.
            for (const UserBrokerageSetting& r : rows) {
                SCOPED_TRACE(std::string(type) + ", " + mode + ", row " + r.id.toStdString());
                EXPECT_EQ(facts.isClient(), state.isClientUserDetailsFlow());
                EXPECT_EQ(facts.typeLabel(r), state.brokerageTypeLabelForRow(r));
                EXPECT_EQ(facts.isBelowParentMin(r), state.isRowBelowParentMin(r));
                EXPECT_EQ(facts.isAppliedOnView(r), state.isRowAppliedOnView(r));
                EXPECT_EQ(facts.isNotAppliedForView(r.id), state.isNotAppliedForCurrentView(r.id));
                EXPECT_EQ(facts.appliedStatusText(r), state.appliedStatusTextForRow(r));
                EXPECT_EQ(facts.applyViewMode(r), state.applyViewModeForRow(r));
            }
        }
}

// Runs the real repository over two fakes: one for the trade settings catalogue, one for the
// user's details. Page 1 of the catalogue names exchanges 7 and 9, and later pages are empty.
struct BrokerageRepositoryFixture : ::testing::Test {
    BrokerageRepositoryFixture() {
        admin->answer = [](int page) {
            return page == 1 ? QList<TradeSetting>{namedSetting(7, "MCX"), namedSetting(9, "NSE")}
                             : QList<TradeSetting>();
        };
    }
    // Declared before the repository, whose initialiser uses both fakes. Members are built in
    // declaration order, so moving the repository up would hand it empty pointers.
    std::shared_ptr<test::FakeAdminTradeSettings> admin = std::make_shared<test::FakeAdminTradeSettings>();
    std::shared_ptr<test::FakeUsersDetailsRepository> details = std::make_shared<test::FakeUsersDetailsRepository>();
    UserBrokerageSettingRepositoryImpl repository{details, std::make_shared<trade_settings::GetTradeSettings>(admin)};
};

TEST_F(BrokerageRepositoryFixture, RowsOfTheAllowedExchangesAndEveryEntryKept) {
    UserDetailsForEdit user;
    user.details.parentUserId = 0;
    user.details.sections.brokerageSettings = {savedExchange(7, "LOT_WISE", {}, 4), savedExchange(9, "BOTH", 5, 6)};
    // Exchange 9 alone is allowed while entries are saved for 7 and 9, so one row is shown and two
    // entries are kept.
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

    // The user can still be read; it is the catalogue that fails now. That is enough to fail the
    // whole read, with the catalogue's message passed on unchanged.
    admin->answer = [](int) {
        return Result<QList<TradeSetting>>(ServerFailure(QStringLiteral("Server error occurred")));
    };
    const Result<UserBrokerageSettingsResult> failed = *runTask(repository.getUserBrokerageSettings("10", false));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure().message(), QStringLiteral("Server error occurred"));
}

TEST_F(BrokerageRepositoryFixture, OnlyMastersAndClientsAreSaved) {
    const QList<UserDetailsBrokerageSettingEntry> saved{savedExchange(9, "LOT_WISE", {}, 20)};
    // Everything but the user type is valid, so the type is the one possible reason for the
    // refusal.
    UpdateBrokerageSettingsParams params{
        "10", "Admin", saved, UserBrokerageSettingMapper::toDisplayRows(saved, {}), {"ex-9-LOT_WISE"}, "Lot Wise"};
    const Result<UserBrokerageUpdateOutcome> refused = *runTask(repository.updateBrokerageSettings(params));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(),
              QStringLiteral("Exception: Brokerage update is only supported for Master and Client users."));
    EXPECT_TRUE(details->brokeragePayloads.isEmpty()) << "nothing sent";

    // The same params with another type go through, and a saved type of LOT_WISE applied in Lot
    // Wise sends the lot value of 20 with no per-crore key.
    params.userType = QStringLiteral("Master");
    ASSERT_TRUE(runTask(repository.updateBrokerageSettings(params))->isOk());
    ASSERT_EQ(details->brokeragePayloads.size(), 1);
    EXPECT_EQ(payloadText(details->brokeragePayloads[0]),
              QStringLiteral(R"({"exchanges":[{"brokerage_per_lot":20,"brokerage_type":"LOT_WISE","exchange_id":9,)"
                             R"("source_brokerage_type":"BOTH"}]})"));
}

} // namespace
} // namespace brakenvale

namespace brakenvale {
namespace {

using test::waitUntil;

// Stands in for the repository under the bloc. A test either queues an answer beforehand, or
// queues none and replies to the pending call later, which holds the bloc in the middle of a load
// or save.
struct FakeBrokerageRepository final : UserBrokerageSettingRepository {
    test::SettingsCalls<UserBrokerageSettingsResult> reads;
    test::SettingsCalls<UserBrokerageUpdateOutcome> writes;
    QList<UpdateBrokerageSettingsParams> sent;
    QCoro::Task<Result<UserBrokerageSettingsResult>> getUserBrokerageSettings(QString, bool) override {
        return reads.next();
    }
    QCoro::Task<Result<UserBrokerageUpdateOutcome>>
    updateBrokerageSettings(UpdateBrokerageSettingsParams params) override {
        // Recorded before an answer is given, so a test can inspect a save that is still held.
        sent.append(params);
        return writes.next();
    }
};

// Builds what a load would return, with rows made by the real mapper. Here exchange 9 is MCX and
// exchange 1 is NSE, unlike the repository fixture above, where 9 is NSE.
UserBrokerageSettingsResult brokerageResult(QList<UserDetailsBrokerageSettingEntry> entries,
                                            qint64 parentTurnoverFloor = 0) {
    UserBrokerageSettingsResult result;
    result.apiEntries = entries;
    result.tradeSettings = {namedSetting(1, "NSE"), namedSetting(9, "MCX"), namedSetting(1, "NSE", 11, "INFY")};
    result.settings = UserBrokerageSettingMapper::toDisplayRows(entries, result.tradeSettings);
    // A floor of 0 means that no parent floor is stored at all. Otherwise it applies to exchange
    // 1's turnover only, with no lot minimum.
    if (parentTurnoverFloor > 0) {
        UserDetailsBrokerageSettingConstraint floor;
        floor.exchangeId = 1;
        floor.brokerageType = QStringLiteral("BOTH");
        floor.brokeragePerCr = parentTurnoverFloor;
        result.parentBrokerageSettingsByExchangeId.insert("1", floor);
    }
    return result;
}

// Drives the real bloc through its events and checks the state it shows. The bloc is declared
// after the repository, the feed and the symbol list that it works with, so it is destroyed before
// them.
class BrokerageBlocFixture : public ::testing::Test {
protected:
    BrokerageBlocFixture() {
        bloc = std::make_unique<UserBrokerageBloc>(
            std::make_shared<GetUserBrokerageSettings>(repository),
            std::make_shared<UpdateBrokerageSettings>(repository),
            [this](qint64 exchangeId, QString,
                   std::function<bool()>) -> QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>> {
                // Noting the exchange id lets a test see which exchanges had their symbols
                // fetched. The answer is the same list whichever exchange is asked for.
                symbolReads.append(exchangeId);
                co_return symbols;
            },
            feed.feed());
        // Counts state changes, so a test can prove that an event changed nothing, which the state
        // alone would not show.
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { ++changes; });
    }
    // The answer is queued before the event is added, so the load finds it waiting and no read is
    // left pending.
    void loadWith(UserBrokerageSettingsResult result, const char* userType = "Master") {
        repository->reads.queued.push_back(result);
        bloc->add(LoadUserBrokerage{QStringLiteral("10"), QString::fromUtf8(userType)});
        ASSERT_TRUE(waitUntil([&] { return bloc->loaded() != nullptr; }));
    }
    // Needs a finished load, since the state is dereferenced unchecked. Call it again after an
    // event instead of keeping the reference.
    const UserBrokerageState& shown() const { return *bloc->loaded(); }
    // The id must belong to a row of the current state, as the lookup is dereferenced directly.
    // Ids carry the saved type, as in ex-9-BOTH.
    const UserBrokerageSetting& row(const char* id) const { return *shown().rowById(QString::fromUtf8(id)); }

    std::shared_ptr<FakeBrokerageRepository> repository = std::make_shared<FakeBrokerageRepository>();
    test::FakeBrokerageFeed feed;
    Result<QList<UserSettingsCatalogSymbol>> symbols = QList<UserSettingsCatalogSymbol>{};
    QList<qint64> symbolReads;
    std::unique_ptr<UserBrokerageBloc> bloc;
    int changes = 0;
};

TEST_F(BrokerageBlocFixture, TheLoadSeedsWhatIsAppliedInWhichMode) {
    // A client: turnover only shows and is applied in "Turnover Wise"; both values in both.
    loadWith(brokerageResult({savedExchange(1, "TURNOVER_WISE", 5, 0, {savedSymbol(11, "TURNOVER_WISE", 0, 0)}),
                              savedExchange(9, "BOTH", 7, 8)}),
             "Client");
    EXPECT_EQ(shown().availableViewModes(), (QStringList{"Turnover Wise", "Lot Wise"}));
    EXPECT_EQ(shown().viewMode, QStringLiteral("Turnover Wise"));
    EXPECT_TRUE(shown().appliedRowIdsByViewMode.value("Turnover Wise").contains("ex-1-TURNOVER_WISE"));
    // A client is not offered the "Both" mode, yet the applied ids still use it as a key for a row
    // that holds both values.
    EXPECT_TRUE(shown().appliedRowIdsByViewMode.value("Both").contains("ex-9-BOTH"));
    EXPECT_FALSE(shown().appliedRowIdsByViewMode.value("Turnover Wise").contains("sym-1-11"))
        << "a saved symbol of zeros is not applied";
    EXPECT_EQ(shown().appliedStatusTextForRow(row("ex-9-BOTH")), QStringLiteral("Applied Turnover Wise / Lot Wise"));
    EXPECT_EQ(shown().selectedRowIds, (QStringList{"ex-1-TURNOVER_WISE"})) << "the rows applied in the view";
    // Exchange 1 has a lot value of 0 and a turnover type, so it leaves the list in this mode;
    // exchange 9, with a lot value of 8, stays.
    bloc->add(ToggleBrokerageViewMode{QStringLiteral("Lot Wise")});
    QStringList lotRows;
    for (const UserBrokerageSetting& r : shown().filteredSettings)
        lotRows.append(r.id);
    EXPECT_EQ(lotRows, (QStringList{"ex-9-BOTH"}));

    // A Master whose rows all narrow to lot-wise starts in the one mode offered.
    UserBrokerageSettingsResult lots = brokerageResult({savedExchange(9, "LOT_WISE", {}, 4)});
    // Set by hand because savedExchange always writes BOTH as the source, which would keep the
    // other modes on offer.
    lots.settings[0].sourceBrokerageType = QStringLiteral("LOT_WISE");
    loadWith(lots);
    EXPECT_EQ(shown().availableViewModes(), (QStringList{"Lot Wise"}));
    EXPECT_EQ(shown().viewMode, QStringLiteral("Lot Wise"));

    // A failed load still ends in a loaded state, with no rows and the failure as its action
    // error, so waiting for loaded() works here too.
    repository->reads.queued.push_back(ServerFailure(QStringLiteral("Exception: User not found")));
    bloc->add(LoadUserBrokerage{QStringLiteral("10"), QStringLiteral("Master")});
    ASSERT_TRUE(waitUntil([&] { return bloc->loaded() != nullptr; }));
    EXPECT_TRUE(shown().allSettings.isEmpty());
    EXPECT_EQ(shown().actionError, QStringLiteral("Exception: User not found"));
}

TEST_F(BrokerageBlocFixture, EditsAgainstTheParentsFloorAndTheValuesRead) {
    loadWith(
        brokerageResult({savedExchange(1, "TURNOVER_WISE", 60, {}), savedExchange(9, "TURNOVER_WISE", 0, {})}, 50));
    // Exchange 9 was read as 0, which does not count as applied, so it starts out unselected.
    ASSERT_EQ(shown().selectedRowIds, (QStringList{"ex-1-TURNOVER_WISE"}));
    // 60 to 40 crosses the floor of 50. The edit is kept in the row, but the row loses both its
    // selection and its applied mark.
    bloc->add(UpdateBrokerageRowValue{QStringLiteral("ex-1-TURNOVER_WISE"), 40, {}});
    EXPECT_TRUE(shown().selectedRowIds.isEmpty()) << "below the parent's 50";
    EXPECT_FALSE(shown().appliedRowIdsByViewMode.value("Turnover Wise").contains("ex-1-TURNOVER_WISE"));
    EXPECT_FALSE(shown().canSelectRow(row("ex-1-TURNOVER_WISE")));
    // Selecting it by hand is ignored while its value stays under the floor.
    bloc->add(ToggleBrokerageRowSelection{QStringLiteral("ex-1-TURNOVER_WISE"), true});
    EXPECT_TRUE(shown().selectedRowIds.isEmpty());

    // Exchange 9 has no floor, so 3 is acceptable, and differing from the 0 that was read is what
    // selects the row.
    bloc->add(UpdateBrokerageRowValue{QStringLiteral("ex-9-TURNOVER_WISE"), 3, {}});
    EXPECT_EQ(shown().selectedRowIds, (QStringList{"ex-9-TURNOVER_WISE"}));
    bloc->add(UpdateBrokerageRowValue{QStringLiteral("ex-9-TURNOVER_WISE"), 0, {}});
    EXPECT_TRUE(shown().selectedRowIds.isEmpty()) << "back at what was read";
    EXPECT_TRUE(shown().hasPendingEdits) << "the row below the floor still differs";
    // Cancelling goes back to the values read, so the row returns to 60 and is no longer below the
    // floor.
    bloc->add(CancelBrokerageChanges{});
    EXPECT_EQ(row("ex-1-TURNOVER_WISE").turnoverWiseBrk, 60);
    EXPECT_FALSE(shown().hasPendingEdits);
}

TEST_F(BrokerageBlocFixture, TheApplyChecksInOrder) {
    loadWith(
        brokerageResult({savedExchange(1, "TURNOVER_WISE", 60, {}), savedExchange(9, "TURNOVER_WISE", 70, {})}, 50));
    bloc->add(ToggleBrokerageRowSelection{QStringLiteral("ex-9-TURNOVER_WISE"), true});
    // The bulk text must be a whole number of 0 or more: letters, a minus sign and a decimal point
    // are each refused with the same message.
    for (const char* bad : {"12a", "-5", "1.5"}) {
        bloc->add(ApplyBrokerageSettings{QString::fromUtf8(bad), {}});
        EXPECT_EQ(shown().actionError,
                  QStringLiteral("Enter a valid brokerage amount. Only numbers 0 or greater are allowed."))
            << bad;
    }
    // Clears the bulk message first, so the error checked next can only come from the row check.
    bloc->add(ClearBrokerageActionMessage{});
    // With no bulk text, the row's own value is checked, and the message names the exchange so
    // that the user can find the row.
    bloc->add(UpdateBrokerageRowValue{QStringLiteral("ex-9-TURNOVER_WISE"), -1, {}});
    bloc->add(ApplyBrokerageSettings{});
    EXPECT_EQ(shown().actionError, QStringLiteral("Enter a valid turnover wise brokerage for MCX."));
    bloc->add(CancelBrokerageChanges{});

    // Only the floored row selected and a bulk value under the floor: nothing at all happens.
    bloc->add(ToggleAllBrokerageRows{{"ex-1-TURNOVER_WISE"}, true});
    // Taken after the selection event, so that the count covers the apply alone.
    const int before = changes;
    bloc->add(ApplyBrokerageSettings{QStringLiteral("40"), {}});
    EXPECT_EQ(changes, before);
    EXPECT_TRUE(repository->sent.isEmpty());

    // A selected row that a live patch put under the floor: refused and marked not applied.
    bloc->add(ToggleAllBrokerageRows{{"ex-1-TURNOVER_WISE"}, true});
    // The message is for user 10, the one loaded, and lowers exchange 1 from 60 to 45. Unlike a
    // typed value under the floor, a live patch leaves the selection alone, which is how a
    // selected row can end up below 50.
    feed.message(BrokerageStreamMessage{10, {BrokerageStreamExchangePatch{1, 45, std::nullopt, false, false}}});
    ASSERT_TRUE(waitUntil([&] { return row("ex-1-TURNOVER_WISE").turnoverWiseBrk == 45; }));
    ASSERT_TRUE(shown().isRowSelected("ex-1-TURNOVER_WISE"));
    // With no bulk value, the row's own 45 is compared with the floor of 50. The refusal is shown,
    // and the row is marked and deselected without anything being sent.
    bloc->add(ApplyBrokerageSettings{});
    EXPECT_EQ(shown().actionError, QStringLiteral("Brokerage cannot be less than parent value (50)"));
    EXPECT_TRUE(shown().isNotAppliedForCurrentView("ex-1-TURNOVER_WISE"));
    EXPECT_TRUE(shown().selectedRowIds.isEmpty());
    EXPECT_TRUE(repository->sent.isEmpty());
}

TEST_F(BrokerageBlocFixture, TheApplyFetchesMissingSymbolsCopiesDownAndSavesOnce) {
    loadWith(brokerageResult({savedExchange(1, "TURNOVER_WISE", 60, {}, {savedSymbol(11, "TURNOVER_WISE", 61, {})}),
                              savedExchange(9, "TURNOVER_WISE", 70, {})}));
    symbols =
        QList<UserSettingsCatalogSymbol>{{91, "GOLD", "", "", "", "", "", ""}, {92, "ALU", "", "", "", "", "", ""}};
    // The write is answered in advance but the read back is not, so the save stops at the read and
    // the bloc remains busy.
    repository->writes.queued.push_back(UserBrokerageUpdateOutcome{});
    bloc->add(ToggleAllBrokerageRows{{"ex-1-TURNOVER_WISE", "ex-9-TURNOVER_WISE"}, true});
    bloc->add(ApplyBrokerageSettings{QStringLiteral("20"), {}});
    // Added while the first apply is still in progress.
    bloc->add(ApplyBrokerageSettings{QStringLiteral("20"), {}});
    // A pending read shows that the write has finished and the read back has begun.
    ASSERT_TRUE(waitUntil([&] { return repository->reads.pending.size() == 1; }));
    EXPECT_EQ(symbolReads, (QList<qint64>{9})) << "exchange 1 already holds a symbol row";
    ASSERT_EQ(repository->sent.size(), 1) << "a second press while one saves does nothing";
    const UpdateBrokerageSettingsParams& sent = repository->sent[0];
    EXPECT_EQ(sent.viewMode, QStringLiteral("Turnover Wise"));
    QStringList values;
    // The bulk 20 replaces the exchange values 60 and 70 and the saved symbol's 61. The two
    // fetched symbols join behind their exchange's row with the same 20, so the save covers
    // symbols the user never opened.
    for (const UserBrokerageSetting& r : sent.settings)
        values.append(r.id + u'=' + QString::number(r.turnoverWiseBrk));
    EXPECT_EQ(values, (QStringList{"ex-1-TURNOVER_WISE=20", "sym-1-11=20", "ex-9-TURNOVER_WISE=20", "sym-9-91=20",
                                   "sym-9-92=20"}));

    // The rows now come from this answer. It holds both exchanges at 20 and no symbols, and both
    // count as applied, which selects them again.
    repository->reads.pending[0].reply(
        brokerageResult({savedExchange(1, "TURNOVER_WISE", 20, {}), savedExchange(9, "TURNOVER_WISE", 20, {})}));
    ASSERT_TRUE(waitUntil([&] { return !shown().isUpdating; }));
    EXPECT_EQ(shown().actionSuccessMessage, QStringLiteral("applied"));
    EXPECT_FALSE(shown().actionError);
    EXPECT_FALSE(shown().hasPendingEdits);
    EXPECT_EQ(shown().selectedRowIds, (QStringList{"ex-1-TURNOVER_WISE", "ex-9-TURNOVER_WISE"}));
}

TEST_F(BrokerageBlocFixture, AFailedSaveAgainstAFailedReadBack) {
    loadWith(brokerageResult({savedExchange(9, "TURNOVER_WISE", 70, {})}));
    bloc->add(UpdateBrokerageRowValue{QStringLiteral("ex-9-TURNOVER_WISE"), 80, {}});
    // An empty failure message makes the bloc use its own text for a failed save.
    repository->writes.queued.push_back(ServerFailure(QString()));
    bloc->add(ApplyBrokerageSettings{});
    ASSERT_TRUE(waitUntil([&] { return !shown().isUpdating; }));
    EXPECT_EQ(shown().actionError, QStringLiteral("Failed to update brokerage settings."));
    EXPECT_FALSE(shown().actionSuccessMessage);
    EXPECT_TRUE(shown().isNotAppliedForCurrentView("ex-9-TURNOVER_WISE"));
    EXPECT_TRUE(shown().selectedRowIds.isEmpty());
    EXPECT_EQ(row("ex-9-TURNOVER_WISE").turnoverWiseBrk, 80) << "the edit stays to be applied again";

    // Stored, read back failed: the save is done and the read's failure is its own message.
    bloc->add(ToggleBrokerageRowSelection{QStringLiteral("ex-9-TURNOVER_WISE"), true});
    repository->writes.queued.push_back(UserBrokerageUpdateOutcome{});
    // Also empty, but this time the fallback is the one for a failed refresh, so the two failures
    // can be told apart.
    repository->reads.queued.push_back(ServerFailure(QString()));
    bloc->add(ApplyBrokerageSettings{});
    ASSERT_TRUE(waitUntil([&] { return !shown().isUpdating; }));
    // Success and error are both set here, so a reader of the state must not treat them as
    // exclusive.
    EXPECT_EQ(shown().actionSuccessMessage, QStringLiteral("applied"));
    EXPECT_EQ(shown().actionError, QStringLiteral("Failed to refresh brokerage settings."));
    EXPECT_FALSE(shown().isNotAppliedForCurrentView("ex-9-TURNOVER_WISE")) << "the refusal mark is gone";
}

TEST_F(BrokerageBlocFixture, ValuesTypedDuringASaveStay) {
    loadWith(brokerageResult({savedExchange(1, "TURNOVER_WISE", 60, {}), savedExchange(9, "TURNOVER_WISE", 70, {})}));
    bloc->add(ToggleAllBrokerageRows{{"ex-9-TURNOVER_WISE"}, true});
    // No write is queued, so the save stays open until the test replies, leaving time for the edit
    // below.
    bloc->add(ApplyBrokerageSettings{QStringLiteral("75"), {}});
    ASSERT_TRUE(waitUntil([&] { return repository->writes.pending.size() == 1; }));
    // Exchange 1 is edited from 60 to 65 after the save has already taken its rows.
    bloc->add(UpdateBrokerageRowValue{QStringLiteral("ex-1-TURNOVER_WISE"), 65, {}});
    repository->writes.pending[0].reply(UserBrokerageUpdateOutcome{});
    ASSERT_TRUE(waitUntil([&] { return repository->reads.pending.size() == 1; }));
    // The server still reports 60 for exchange 1. The bloc takes 75 for the saved row but must lay
    // the typed 65 over the 60, or the user's input would be lost.
    repository->reads.pending[0].reply(
        brokerageResult({savedExchange(1, "TURNOVER_WISE", 60, {}), savedExchange(9, "TURNOVER_WISE", 75, {})}));
    ASSERT_TRUE(waitUntil([&] { return !shown().isUpdating; }));
    EXPECT_EQ(row("ex-9-TURNOVER_WISE").turnoverWiseBrk, 75);
    EXPECT_EQ(row("ex-1-TURNOVER_WISE").turnoverWiseBrk, 65) << "typed while the save ran";
    // Compared with the values just read, 65 against 60 is still an edit to be saved, so the row
    // stays selected as well.
    EXPECT_TRUE(shown().hasPendingEdits);
    EXPECT_TRUE(shown().isRowSelected("ex-1-TURNOVER_WISE"));
}

TEST_F(BrokerageBlocFixture, AClientsTurnoverApplyClearsTheLotSide) {
    loadWith(brokerageResult({savedExchange(9, "BOTH", 7, 8)}), "Client");
    // The row starts with 7 per crore and 8 a lot, and the client's view is Turnover Wise, so the
    // bulk 9 goes to the turnover side.
    bloc->add(ToggleAllBrokerageRows{{"ex-9-BOTH"}, true});
    repository->writes.queued.push_back(UserBrokerageUpdateOutcome{});
    bloc->add(ApplyBrokerageSettings{QStringLiteral("9"), {}});
    // The read back is still unanswered here, so the applied ids checked below were moved by the
    // finished write and not by a fresh load.
    ASSERT_TRUE(waitUntil([&] { return repository->reads.pending.size() == 1; }));
    const UserBrokerageSetting& sentRow = repository->sent[0].settings[0];
    EXPECT_EQ(sentRow.turnoverWiseBrk, 9);
    EXPECT_EQ(sentRow.symbolWiseBrk, 0) << "the other side cleared";
    EXPECT_FALSE(shown().appliedRowIdsByViewMode.value("Both").contains("ex-9-BOTH"));
    EXPECT_TRUE(shown().appliedRowIdsByViewMode.value("Turnover Wise").contains("ex-9-BOTH"));
}

TEST_F(BrokerageBlocFixture, ClosedWhileSavingItStaysSilent) {
    loadWith(brokerageResult({savedExchange(9, "TURNOVER_WISE", 70, {})}));
    bloc->add(UpdateBrokerageRowValue{QStringLiteral("ex-9-TURNOVER_WISE"), 80, {}});
    bloc->add(ApplyBrokerageSettings{});
    // Checked without waiting: adding the event carries the save as far as the write before it
    // returns.
    ASSERT_EQ(repository->writes.pending.size(), 1);
    const int before = changes;
    // Closed between the write and its answer, the point where a late reply could still change
    // state or start a read.
    bloc->close();
    repository->writes.pending[0].reply(UserBrokerageUpdateOutcome{});
    // Gives the resumed save a chance to run; without it the checks below would pass before
    // anything could go wrong.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, before);
    EXPECT_TRUE(repository->reads.pending.isEmpty()) << "no read back after the holder closed";
}

TEST_F(BrokerageBlocFixture, AStreamMessageOfThisUserPatchesItsExchangeRowsOnce) {
    loadWith(brokerageResult({savedExchange(9, "TURNOVER_WISE", 70, {}, {savedSymbol(5, "TURNOVER_WISE", 71, {})})}));
    // Changes exchange 9's turnover to 90 and gives no lot value.
    BrokerageStreamMessage message{10, {BrokerageStreamExchangePatch{9, 90, std::nullopt, false, false}}};
    // The same patch addressed to user 11, while the loaded user is 10.
    feed.message(BrokerageStreamMessage{11, message.exchanges});
    QCoreApplication::processEvents();
    EXPECT_EQ(row("ex-9-TURNOVER_WISE").turnoverWiseBrk, 70) << "another user's message";
    // Copied, because the patch replaces the state that the list belongs to.
    const QStringList selection = shown().selectedRowIds;
    feed.message(message);
    ASSERT_TRUE(waitUntil([&] { return row("ex-9-TURNOVER_WISE").turnoverWiseBrk == 90; }));
    EXPECT_EQ(row("sym-9-5").turnoverWiseBrk, 71) << "symbol rows stay";
    EXPECT_EQ(shown().selectedRowIds, selection);
    const int before = changes;
    // The row already holds 90, so the second message has nothing to change and must not announce
    // a new state.
    feed.message(message);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, before) << "heard twice, changed once";

    EXPECT_EQ(feed.receivers(), 1);
    // Closing ends the subscription itself, so the feed no longer holds a receiver for a bloc that
    // is done.
    bloc->close();
    EXPECT_EQ(feed.receivers(), 0);
    EXPECT_FALSE(bloc->isFollowingStream());
}

} // namespace
} // namespace brakenvale
