#include "core/di/engine.h"
#include "core/network/request_layer.h"
#include "core/session/session_hub.h"
#include "features/binary_trading/data/binary_remote_data_source.h"
#include "features/exchange_settings/data/exchange_settings_repository_impl.h"
#include "features/operations/operations_module.h"
#include "features/operations/presentation/binary_settings_bloc.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/answer_gate.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::operations {
namespace {

BinarySettingsExchangeRecord binaryExchangeRecord(qint64 id, const QString& name, bool flagged = false,
                                                  bool active = true, bool deleted = false) {
    return {id, name, active, deleted, flagged};
}

QPair<qint64, binary::BinarySymbolSetting> binarySettingRecord(qint64 recordId, const QString& symbol,
                                                               qint64 exchangeId = 2) {
    binary::BinarySymbolSetting setting;
    setting.symbolId = recordId;
    setting.symbol = symbol;
    setting.exchangeId = exchangeId;
    setting.exchangeName = QStringLiteral("BINARY");
    return {recordId, setting};
}

class BinarySettingsBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        BinarySettingsSources sources;
        sources.priceSteers = [this]() -> QCoro::Task<Result<QList<binary::BinaryPriceSteer>>> {
            auto copy = steersAnswer;
            co_return copy;
        };
        sources.exchangePage = [this](int page, int) -> QCoro::Task<Result<BinarySettingsExchangePage>> {
            exchangePagesAsked.append(page);
            auto copy = page <= int(exchangePages.size())
                            ? exchangePages[page - 1]
                            : Result<BinarySettingsExchangePage>(BinarySettingsExchangePage{});
            co_return copy;
        };
        sources.symbolPage = [this](QString exchangeId, int page,
                                    int) -> QCoro::Task<Result<BinarySettingsSymbolPage>> {
            symbolPagesAsked.append(exchangeId + u':' + QString::number(page));
            auto passing = gate.passed();
            co_await passing;
            auto copy = symbolPages.value(exchangeId + u':' + QString::number(page),
                                          Result<BinarySettingsSymbolPage>(BinarySettingsSymbolPage{}));
            co_return copy;
        };
        gate.isOpen = true;
        bloc = std::make_unique<BinarySettingsBloc>(sources);
    }
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    static QStringList names(const QList<BinaryExchangeOption>& options) {
        QStringList out;
        for (const BinaryExchangeOption& option : options)
            out.append(QString::number(option.id) + u':' + option.name);
        return out;
    }

    Result<QList<binary::BinaryPriceSteer>> steersAnswer = QList<binary::BinaryPriceSteer>{};
    std::vector<Result<BinarySettingsExchangePage>> exchangePages;
    QList<int> exchangePagesAsked;
    QHash<QString, Result<BinarySettingsSymbolPage>> symbolPages;
    QStringList symbolPagesAsked;
    test::AnswerGate gate; // opens the symbol reads the test holds back
    std::unique_ptr<BinarySettingsBloc> bloc;
};

TEST_F(BinarySettingsBlocTest, BinaryExchangesAreFlaggedOrNamedAndOnlyNamedOnesAreReadForSymbols) {
    exchangePages = {BinarySettingsExchangePage{
        {binaryExchangeRecord(1, "NSE"), binaryExchangeRecord(2, " Bin-ary "), binaryExchangeRecord(3, "mcx", true),
         binaryExchangeRecord(4, "Old", true, true, true), binaryExchangeRecord(5, "Off", true, false),
         binaryExchangeRecord(0, "BINARY"), binaryExchangeRecord(6, "  ")},
        std::nullopt}};
    BinarySettingsSymbolPage page;
    page.records = {binarySettingRecord(7, "gold"), binarySettingRecord(8, "Aud"), binarySettingRecord(7, "GOLD"),
                    binarySettingRecord(9, " Aud ")};
    symbolPages.insert("2:1", page);
    bloc->add(LoadBinaryExchangesEvent{});
    settle();
    const BinarySettingsState& s = bloc->state();
    EXPECT_EQ(names(s.binaryExchanges), (QStringList{"2:Bin-ary", "3:mcx"}));
    EXPECT_EQ(names(s.marketExchanges), (QStringList{"1:NSE"}));
    EXPECT_EQ(symbolPagesAsked, (QStringList{"2:1"})); // fewer than 100: one page
    EXPECT_EQ(s.binarySymbolsStatus, LoadStatus::loaded);
    QStringList symbols;
    for (const binary::BinarySymbol& symbol : s.binarySymbols)
        symbols.append(symbol.symbol);
    EXPECT_EQ(symbols, (QStringList{"Aud", "Aud", "GOLD"})); // record 7 replaced, sorted ignoring case
    EXPECT_EQ(s.binarySymbolNames, (QStringList{"Aud", "GOLD"}));

    // With no exchange flagged or named, every active one is a binary exchange; the symbol
    // exchanges known already are added.
    const auto [binaryOptions, market] = BinarySettingsBloc::exchangeOptions(
        {binaryExchangeRecord(1, "NSE"), binaryExchangeRecord(3, "Mcx")}, s.binarySymbols);
    EXPECT_EQ(names(binaryOptions), (QStringList{"2:BINARY", "3:Mcx", "1:NSE"}));
    EXPECT_EQ(names(market), (QStringList{"3:Mcx", "1:NSE"}));
    EXPECT_EQ(BinarySettingsBloc::binaryExchangeIds(market), (QList<qint64>{3, 1}));
}

TEST_F(BinarySettingsBlocTest, ExchangePagesStopAtAShortPageATotalOrAFailureThatKeepsWhatWasRead) {
    BinarySettingsExchangePage full;
    for (int i = 1; i <= 100; ++i)
        full.records.append(binaryExchangeRecord(i, QStringLiteral("EX%1").arg(i)));
    full.records[0].name = QStringLiteral("BINARY");
    exchangePages = {full, Result<BinarySettingsExchangePage>(ServerFailure(QStringLiteral("second page down")))};
    bloc->add(LoadBinaryExchangesEvent{});
    settle();
    EXPECT_EQ(exchangePagesAsked, (QList<int>{1, 2}));
    EXPECT_EQ(bloc->state().binaryExchanges.size(), 1);
    EXPECT_EQ(bloc->state().marketExchanges.size(), 99);
    EXPECT_FALSE(bloc->state().errorMessage);
    EXPECT_FALSE(bloc->state().isBinaryExchangesLoading);

    exchangePagesAsked.clear();
    full.totalCount = 100;
    exchangePages = {full};
    bloc->add(LoadBinaryExchangesEvent{});
    settle();
    EXPECT_EQ(exchangePagesAsked, (QList<int>{1}));

    exchangePages = {Result<BinarySettingsExchangePage>(ServerFailure(QString()))};
    bloc->add(LoadBinaryExchangesEvent{});
    settle();
    EXPECT_EQ(bloc->state().errorMessage, u"Failed to load binary exchanges.");
    EXPECT_EQ(bloc->state().binaryExchanges.size(), 1); // the previous lists stay
    EXPECT_FALSE(bloc->state().isBinaryExchangesLoading);
}

TEST_F(BinarySettingsBlocTest, SymbolLoadsFailPlainlyAndStopOnTheirPagingFlags) {
    bloc->add(LoadBinarySymbolsEvent{});
    settle();
    EXPECT_EQ(bloc->state().binarySymbolsStatus, LoadStatus::failure);
    EXPECT_EQ(bloc->state().errorMessage, u"Binary exchange is not available. Reload exchanges and try again.");
    EXPECT_FALSE(bloc->state().isBinarySymbolsLoading);

    exchangePages = {BinarySettingsExchangePage{{binaryExchangeRecord(2, "BINARY")}, std::nullopt}};
    auto fullPage = [](int first) {
        BinarySettingsSymbolPage page;
        for (int i = first; i < first + 100; ++i)
            page.records.append(binarySettingRecord(i, QStringLiteral("S%1").arg(i)));
        return page;
    };
    struct Case {
        const char* name;
        std::optional<bool> hasNext;
        std::optional<int> total;
        QStringList asked;
    };
    const Case cases[] = {
        {"next page flag false", false, 1000, {"2:1"}},
        {"total reached", std::nullopt, 200, {"2:1", "2:2"}},
        {"nothing known: an empty page ends it", std::nullopt, std::nullopt, {"2:1", "2:2", "2:3"}},
    };
    for (const Case& c : cases) {
        symbolPages.clear();
        symbolPagesAsked.clear();
        for (int page = 1; page <= 2; ++page) {
            BinarySettingsSymbolPage read = fullPage(page * 100);
            read.hasNextPage = c.hasNext;
            read.totalCount = c.total;
            symbolPages.insert(QStringLiteral("2:%1").arg(page), read);
        }
        bloc->add(LoadBinaryExchangesEvent{});
        settle();
        EXPECT_EQ(symbolPagesAsked, c.asked) << c.name;
    }

    // Still going on at the bound: the load fails saying how many it read; the list shown stays.
    symbolPages.clear();
    for (int page = 1; page <= BinarySettingsBloc::kMaxSymbolPages; ++page) {
        BinarySettingsSymbolPage read = fullPage(page * 100);
        read.hasNextPage = true;
        symbolPages.insert(QStringLiteral("2:%1").arg(page), read);
    }
    bloc->add(LoadBinarySymbolsEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isBinarySymbolsLoading; }));
    EXPECT_EQ(bloc->state().binarySymbolsStatus, LoadStatus::failure);
    EXPECT_EQ(bloc->state().errorMessage, u"The exchange has more than 5000 symbols; only those could be read.");
    EXPECT_EQ(bloc->state().binarySymbols.size(), 200);

    symbolPages.insert("2:1", Result<BinarySettingsSymbolPage>(ServerFailure(QStringLiteral("Exception:   boom"))));
    bloc->add(LoadBinarySymbolsEvent{});
    settle();
    EXPECT_EQ(bloc->state().errorMessage, u"boom");
    EXPECT_EQ(bloc->state().binarySymbols.size(), 200); // the previous list stays
}

TEST_F(BinarySettingsBlocTest, ASecondLoadWhileOneRunsDoesNothing) {
    exchangePages = {BinarySettingsExchangePage{{binaryExchangeRecord(2, "BINARY")}, std::nullopt}};
    gate.isOpen = false;
    bloc->add(LoadBinaryExchangesEvent{});
    settle();
    ASSERT_TRUE(bloc->state().isBinarySymbolsLoading);
    bloc->add(LoadBinarySymbolsEvent{});
    bloc->add(LoadBinaryExchangesEvent{}); // goes on to a symbol load, which is ignored too
    settle();
    gate.open();
    settle();
    EXPECT_EQ(symbolPagesAsked, (QStringList{"2:1"}));
    EXPECT_EQ(exchangePagesAsked, (QList<int>{1, 1}));
    EXPECT_EQ(bloc->state().binarySymbolsStatus, LoadStatus::loaded);
}

TEST_F(BinarySettingsBlocTest, PriceSteersLoadOrFailWithTheirTextAndUnsettledEventsChangeNothing) {
    binary::BinaryPriceSteer steer;
    steer.symbol = QStringLiteral("GOLD");
    steersAnswer = QList<binary::BinaryPriceSteer>{steer};
    bloc->add(LoadBinaryPriceSteersEvent{});
    settle();
    EXPECT_EQ(bloc->state().priceSteerStatus, LoadStatus::loaded);
    EXPECT_EQ(bloc->state().priceSteers.size(), 1);

    for (const QString& message : {QStringLiteral("Not allowed"), QString()}) {
        steersAnswer = Result<QList<binary::BinaryPriceSteer>>(ServerFailure(message));
        bloc->add(LoadBinaryPriceSteersEvent{});
        settle();
        EXPECT_EQ(bloc->state().priceSteerStatus, LoadStatus::failure);
        EXPECT_EQ(bloc->state().errorMessage,
                  message.isEmpty() ? QStringLiteral("Failed to load price settles.") : message);
        EXPECT_EQ(bloc->state().priceSteers.size(), 1);
    }

    const BinarySettingsState before = bloc->state();
    bloc->add(LoadBinaryTimeframesEvent{});
    bloc->add(CreateBinaryTimeframeEvent{});
    bloc->add(UpdateBinaryTimeframeEvent{});
    bloc->add(SoftDeleteBinaryTimeframeEvent{});
    bloc->add(LoadProviderSymbolsEvent{});
    bloc->add(CreateBinaryAdminSymbolEvent{});
    bloc->add(UpdateBinaryAdminSymbolEvent{});
    bloc->add(DeleteBinaryAdminSymbolEvent{});
    bloc->add(CreateBinaryPriceSteerEvent{});
    bloc->add(UpdateBinaryPriceSteerEvent{});
    bloc->add(CancelBinaryPriceSteerEvent{});
    settle();
    EXPECT_EQ(bloc->state(), before);
}

// The administrator's symbol page as binary trading reads it for the binary settings.
TEST(AdminBinarySymbolPageReader, KeepsRecordIdsAndWhatTheServerSaidOfTheRestAndNamesItsFailures) {
    const auto read = [](const char* json, int status) {
        return binary::binary_readers::adminSymbolPage(QJsonDocument::fromJson(json).object(), status);
    };
    const Result<binary::AdminBinarySymbolPage> page =
        read(R"({"success":true,"data":{"records":[{"id":31,"symbol_id":7,"symbol":"AUD"},{"symbol_id":8,
             "symbol":"EUR"},3],"hasNextPage":false,"totalRecordCount":"2"}})",
             200);
    ASSERT_TRUE(page.isOk());
    ASSERT_EQ(page.value().records.size(), 2);
    EXPECT_EQ(page.value().records[0].first, 31);
    EXPECT_EQ(page.value().records[0].second.symbolId, 7);
    EXPECT_EQ(page.value().records[1].first, 8) << "no record id: the symbol's id";
    EXPECT_EQ(page.value().hasNextPage, std::optional<bool>(false));
    EXPECT_EQ(page.value().totalCount, std::optional<int>(2));
    const Result<binary::AdminBinarySymbolPage> bare = read(R"({"success":true,"data":{"records":[]}})", 200);
    ASSERT_TRUE(bare.isOk());
    EXPECT_FALSE(bare.value().hasNextPage);
    EXPECT_FALSE(bare.value().totalCount);

    struct Case {
        const char* json;
        int status;
        const char* message;
    };
    for (const Case c : {Case{R"({"success":false,"message":"Exchange closed"})", 200, "Exchange closed"},
                         Case{R"({"success":"true"})", 200, "Failed to fetch symbols."},
                         Case{R"({"success":true,"data":{}})", 500, "Failed to fetch symbols."}}) {
        const Result<binary::AdminBinarySymbolPage> failed = read(c.json, c.status);
        ASSERT_TRUE(failed.isFailure()) << c.json;
        EXPECT_EQ(failed.failure().message(), QLatin1String(c.message)) << c.json;
    }
}

// The registry's holder over the sandbox, with the symbol pages binary trading registers: the
// BINARY exchange is the one binary exchange, its symbols are read from the administrator's
// list, and the price steers come latest start first.
class BinarySettingsRegistryTest : public test::RequestLayerFixture {};

TEST_F(BinarySettingsRegistryTest, TheRegisteredHolderReadsTheSandboxsBinarySymbolsAndPriceSteers) {
    signIn();
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    sl.registerLazySingleton<exchange_settings::ExchangeSettingsRepository>(
        [this]() -> std::shared_ptr<exchange_settings::ExchangeSettingsRepository> {
            return std::make_shared<exchange_settings::ExchangeSettingsRepositoryImpl>(layer().apiType(),
                                                                                       layer().api());
        });
    sl.registerLazySingleton<binary::AdminBinarySymbolPages>(
        [this]() -> std::shared_ptr<binary::AdminBinarySymbolPages> {
            return std::make_shared<binary::AdminBinarySymbolPagesImpl>(layer().apiType(), layer().api());
        });
    std::unique_ptr<FeatureModule> module =
        makeOperationsModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    module->registerServices(sl);

    std::shared_ptr<BinarySettingsBloc> bloc = sl.get<BinarySettingsBloc>();
    EXPECT_NE(bloc, sl.get<BinarySettingsBloc>()) << "a fresh holder per request";
    bloc->add(LoadBinaryPriceSteersEvent{});
    bloc->add(LoadBinaryExchangesEvent{});
    ASSERT_TRUE(test::waitUntil([&] {
        return bloc->state().binarySymbolsStatus != LoadStatus::loading &&
               bloc->state().binarySymbolsStatus != LoadStatus::initial &&
               bloc->state().priceSteerStatus == LoadStatus::loaded;
    }));
    const BinarySettingsState& s = bloc->state();
    ASSERT_EQ(s.binarySymbolsStatus, LoadStatus::loaded) << s.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(s.binaryExchanges, (QList<BinaryExchangeOption>{{4, QStringLiteral("BINARY")}}));
    EXPECT_FALSE(s.marketExchanges.isEmpty());
    EXPECT_FALSE(s.marketExchanges.contains(BinaryExchangeOption{4, QStringLiteral("BINARY")}));
    ASSERT_EQ(s.binarySymbols.size(), 12);
    EXPECT_EQ(s.binarySymbols.first().symbol, u"SYM4_001");
    EXPECT_EQ(s.binarySymbolNames.size(), 12);
    ASSERT_EQ(s.priceSteers.size(), 2);
    EXPECT_EQ(s.priceSteers[0].symbol, u"SYM4_002");
    EXPECT_EQ(s.priceSteers[1].symbol, u"SYM4_001");
}

} // namespace
} // namespace brakenvale::operations
