// What a saved setting changes: each row saves one section through the screen's own state holder
// or writer against the sandbox, then places the next order as the user and checks what the
// ledger did with it (the charge, the margin held, the refusal), against a figure worked out by
// hand in exact decimals from the fill. Each row places the same order before the save too, so a
// setting that changes nothing fails its row.
#include "core/utils/decimal_amount.h"
#include "features/exchange_settings/data/exchange_settings_repository_impl.h"
#include "features/order_entry/data/trade_wallet_remote_data_source.h"
#include "features/pnl_reports/data/pnl_report_remote_data_source.h"
#include "features/pnl_reports/domain/pnl_live_figures.h"
#include "features/settings_views/data/brokerage_margin_remote_data_source.h"
#include "features/symbol_settings/data/symbol_settings_datasource_impl.h"
#include "features/symbol_settings/domain/symbol_settings_types.h"
#include "features/symbol_settings/domain/symbol_write_bodies.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"
#include "features/trade_settings/data/trade_settings_repository_impl.h"
#include "features/user_details/data/user_brokerage_setting_repository_impl.h"
#include "features/user_details/data/user_exchange_position_limit_repository_impl.h"
#include "features/user_details/data/user_intraday_square_off_repository_impl.h"
#include "features/user_details/data/user_quantity_settings_repository_impl.h"
#include "features/user_details/data/user_settings_exchange_symbols.h"
#include "features/user_details/data/user_trade_margin_repository_impl.h"
#include "features/user_details/presentation/user_brokerage_bloc.h"
#include "features/user_details/presentation/user_trade_margin_bloc.h"
#include "features/users/data/user_create_draft_remote_data_source.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/data/user_details_repository_impl.h"
#include "features/users/domain/user_create_draft_sections.h"
#include "sandbox/effective_settings.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/ledger.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/settings_views_routes.h"
#include "sandbox/trade_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "sandbox/wallet_routes.h"
#include "tests/core/request/request_test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

// The client whose settings the rows save (MCX and NSE both open to it) and its master.
const QString kClient = QStringLiteral("otpclient");
constexpr int kClientId = 6;
constexpr int kPasswordClientId = 5; // "client", which signs in with its password alone
const QString kMaster = QStringLiteral("master");

DecimalAmount exact(const QString& text) {
    return DecimalAmount::fromText(text).value_or(DecimalAmount());
}

DecimalAmount exact(double value) {
    return DecimalAmount::fromReal(value).value_or(DecimalAmount());
}

// What the server made of an order: its status, message and record.
struct Placed {
    int status = 0;
    QString message;
    QJsonObject order;
    bool filled() const { return status == 200 && order.value("status").toString() == u"FILLED"; }
    qint64 id() const { return order.value("id").toInteger(); }
    DecimalAmount price() const { return exact(order.value("execution_price").toString()); }
    DecimalAmount brokerage() const { return exact(order.value("brokerage_total").toString()); }
};

class SettingEffectTest;

struct EffectRow {
    const char* name;
    // Saves the section through the client's own writer (signed in as whoever the screen is for).
    std::function<void(SettingEffectTest&)> save;
    // Places the order the setting bears on and checks the ledger's answer: `saved` false before
    // the save (the figure must differ), true after (the figure computed by hand).
    std::function<void(SettingEffectTest&, bool saved)> check;
};

class SettingEffectTest : public test::RequestLayerFixture, public ::testing::WithParamInterface<EffectRow> {
public:
    using RequestLayerFixture::api;
    using RequestLayerFixture::layer;
    using RequestLayerFixture::url;
    using SandboxFixture::server;

    void SetUp() override {
        RequestLayerFixture::SetUp();
        sandbox::TradingEngine::of(server())->setPriceSource(
            [](const QString& symbol) -> std::optional<sandbox::EngineQuote> {
                if (symbol == u"GOLD")
                    return sandbox::EngineQuote{1000, 1001};
                if (symbol == u"SILVER")
                    return sandbox::EngineQuote{500, 501};
                // NIFTY has seeded brokerage of its own; TCS is charged by its exchange's.
                if (symbol == u"NIFTY" || symbol == u"TCS")
                    return sandbox::EngineQuote{200, 200.5};
                return std::nullopt;
            });
        adminSettings = std::make_shared<trade_settings::GetTradeSettings>(tradeSettingsRepository());
    }

    // The session's calls from now on are `user`'s.
    void as(const QString& user) {
        const auto account = sandbox::SandboxAccounts::byUserName(user);
        ASSERT_TRUE(account.has_value()) << user.toStdString();
        signIn(user);
        store.set(SessionKeys::userId, QString::number(account->id));
        store.set(SessionKeys::profileId, QString::number(account->id));
        store.set(SessionKeys::userName, account->userName);
        store.set(SessionKeys::roleName, account->role);
        store.set(SessionKeys::userRole, account->role);
        // A fresh details reader: what one user read is never another's.
        details = std::make_shared<UserDetailsRepositoryImpl>(
            std::make_shared<UserDetailsRemoteDataSource>(layer().apiType(), layer().api()));
    }

    Placed place(const QString& user, const char* symbol, double lots, const char* side = "BUY") {
        as(user);
        const ApiResponse reply = *runTask(api().postApi(
            url(QStringLiteral("/api/v1/orders")),
            QJsonValue(QJsonObject{{"symbol", symbol}, {"side", side}, {"order_type", "MARKET"}, {"lots", lots}})));
        const QJsonObject body = reply.data.toObject();
        const Placed placed{reply.status(), body.value("message").toString(), body.value("data").toObject()};
        if (placed.filled())
            charged[user] += placed.brokerage();
        return placed;
    }

    // The brokerage the positions book reports for the user's open positions this period.
    DecimalAmount reportedBrokerage(const QString& user) {
        as(user);
        const ApiResponse reply = *runTask(api().getApi(url(QStringLiteral("/api/v1/positions?pageSize=100"))));
        return exact(reply.data.toObject().value("data").toObject().value("total_brokerage").toDouble());
    }

    // The used margin of the user's wallet, as the margin summary gives it.
    DecimalAmount usedMargin(const QString& user) {
        as(user);
        const ApiResponse reply = *runTask(api().getApi(url(QStringLiteral("/api/v1/wallet/margin-summary"))));
        return exact(reply.data.toObject().value("data").toObject().value("used_margin").toDouble());
    }

    // What the order ticket asks as margin for `lots` of a symbol at `price`, from the symbol's
    // trade context as the client reads it for `user`.
    DecimalAmount ticketMargin(const QString& user, qint64 symbolId, double lots, double price) {
        as(user);
        TradeWalletRepositoryImpl wallet(layer().apiType(), layer().api());
        const Result<SymbolTradeContext> context = *runTask(wallet.getSymbolTradeContext(symbolId));
        EXPECT_TRUE(context.isOk());
        if (!context.isOk())
            return {};
        const qint64 quantity = qint64(lots * context.value().lotSize);
        return exact(calculateRequiredMargin(quantity, context.value().marginSettings, lots, price)).rounded(2);
    }

    std::optional<SymbolTradeContext> ticket(const QString& user, qint64 symbolId) {
        as(user);
        TradeWalletRepositoryImpl wallet(layer().apiType(), layer().api());
        const Result<SymbolTradeContext> context = *runTask(wallet.getSymbolTradeContext(symbolId));
        return context.isOk() ? std::optional<SymbolTradeContext>(context.value()) : std::nullopt;
    }

    std::shared_ptr<trade_settings::TradeSettingsRepositoryImpl> tradeSettingsRepository() {
        return std::make_shared<trade_settings::TradeSettingsRepositoryImpl>(
            std::make_shared<trade_settings::TradeSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api()));
    }
    UserBrokerageExchangeSymbols catalogue() {
        return [this](qint64 exchangeId, QString, std::function<bool()> stillWanted) {
            return fetchUserSettingsExchangeSymbols(layer().apiType(), layer().api(), exchangeId,
                                                    std::move(stillWanted));
        };
    }

    // The brokerage tab of a user (the client, as its master opens it, unless named): the
    // exchange's row applied in `mode` with the bulk values.
    void saveBrokerage(qint64 exchangeId, const QString& mode, std::optional<QString> turnover,
                       std::optional<QString> lot, int userId = kClientId,
                       const QString& userType = QStringLiteral("Client"), const QString& by = kMaster) {
        const std::optional<std::optional<QString>> refused =
            applyBrokerage(exchangeId, mode, std::move(turnover), std::move(lot), userId, userType, by);
        ASSERT_TRUE(refused) << "the tab ended neither applied nor refused";
        ASSERT_FALSE(*refused) << refused->value_or("").toStdString();
    }
    // The same apply, answering the tab's error when it ends refused (none when applied; nothing
    // when it did not end).
    std::optional<std::optional<QString>> applyBrokerage(qint64 exchangeId, const QString& mode,
                                                         std::optional<QString> turnover, std::optional<QString> lot,
                                                         int userId, const QString& userType, const QString& by) {
        as(by);
        auto repository = std::make_shared<UserBrokerageSettingRepositoryImpl>(details, adminSettings);
        UserBrokerageBloc tab(std::make_shared<GetUserBrokerageSettings>(repository),
                              std::make_shared<UpdateBrokerageSettings>(repository), catalogue(),
                              BrokerageMessageFeed());
        tab.add(LoadUserBrokerage{QString::number(userId), userType});
        if (!waitUntil([&] { return tab.loaded() != nullptr; }))
            return std::nullopt;
        QString rowId;
        for (const UserBrokerageSetting& row : tab.loaded()->allSettings)
            if (row.exchangeId == exchangeId && !row.isSymbolRow())
                rowId = row.id;
        EXPECT_FALSE(rowId.isEmpty());
        tab.add(ToggleBrokerageViewMode{mode});
        EXPECT_EQ(tab.loaded()->viewMode, mode);
        tab.add(ToggleAllBrokerageRows{{rowId}, true});
        tab.add(ApplyBrokerageSettings{std::move(turnover), std::move(lot)});
        if (!waitUntil([&] {
                return tab.loaded() && !tab.loaded()->isUpdating &&
                       (tab.loaded()->actionSuccessMessage || tab.loaded()->actionError);
            }))
            return std::nullopt;
        EXPECT_NE(bool(tab.loaded()->actionSuccessMessage), bool(tab.loaded()->actionError));
        return tab.loaded()->actionError;
    }

    // What the Brk tab of a user, as `by` opens it, shows a symbol charged: its own row, else its
    // exchange's, in its type's kinds (a lot's rate per lot, a crore's per crore of the value), to
    // the paisa. The profit and loss reports open a user that is no master as a client.
    std::optional<DecimalAmount> brokerageShown(int userId, const QString& userType, const QString& by,
                                                qint64 exchangeId, qint64 symbolId, double lots, qint64 quantity,
                                                DecimalAmount price) {
        as(by);
        auto repository = std::make_shared<UserBrokerageSettingRepositoryImpl>(details, adminSettings);
        UserBrokerageBloc tab(std::make_shared<GetUserBrokerageSettings>(repository),
                              std::make_shared<UpdateBrokerageSettings>(repository), catalogue(),
                              BrokerageMessageFeed());
        tab.add(LoadUserBrokerage{QString::number(userId), userType});
        EXPECT_TRUE(waitUntil([&] { return tab.loaded() != nullptr; }));
        if (!tab.loaded())
            return std::nullopt;
        std::optional<UserBrokerageSetting> shown;
        for (const UserBrokerageSetting& row : tab.loaded()->allSettings)
            if (row.exchangeId == exchangeId && (row.isSymbolRow() ? row.symbolId == symbolId : !shown))
                shown = row;
        if (!shown)
            return std::nullopt;
        const QString type = tab.loaded()->brokerageTypeLabelForRow(*shown);
        DecimalAmount charge;
        if (type == u"Lot Wise" || type == u"Both")
            charge += exact(shown->symbolWiseBrk).times(exact(lots)).value_or(DecimalAmount());
        if (type == u"Turnover Wise" || type == u"Both")
            charge += price.times(quantity)
                          .value_or(DecimalAmount())
                          .times(exact(shown->turnoverWiseBrk))
                          .value_or(DecimalAmount())
                          .dividedBy(qint64(10'000'000))
                          .value_or(DecimalAmount());
        return charge.rounded(2);
    }

    // The trade margin tab of the client, as its master opens it: the exchange's row saved in `mode`.
    void saveTradeMargin(qint64 exchangeId, const QString& mode, std::optional<double> pct,
                         std::optional<double> amount) {
        as(kMaster);
        const auto symbols = [this](qint64 id, QString, std::function<bool()>) {
            return fetchUserSettingsExchangeSymbols(layer().apiType(), layer().api(), id);
        };
        auto repository = std::make_shared<UserTradeMarginRepositoryImpl>(details, adminSettings, symbols);
        UserTradeMarginBloc tab(std::make_shared<GetUserTradeMargin>(repository),
                                std::make_shared<GetUserTradeMarginMetadata>(repository),
                                std::make_shared<UpdateUserTradeMargin>(repository));
        tab.add(LoadUserTradeMargin{QString::number(kClientId), QStringLiteral("Client")});
        ASSERT_TRUE(waitUntil([&] { return tab.loaded() != nullptr; }));
        const QString rowId = QStringLiteral("exchange_%1").arg(exchangeId);
        tab.add(ToggleUserTradeMarginViewMode{mode});
        tab.add(UpdateUserTradeMarginRowValue{rowId, pct, amount, {}, {}});
        tab.add(UpdateUserTradeMargins{{rowId}, mode, {}, {}, {}, {}});
        ASSERT_TRUE(waitUntil([&] { return tab.loaded()->successMessage || tab.loaded()->errorMessage; }));
        ASSERT_FALSE(tab.loaded()->errorMessage) << tab.loaded()->errorMessage.value_or("").toStdString();
    }

    // The signed-in user's own brokerage and trade margin views' reader: an administrator's over
    // the trade settings, or, `fromRoutes`, over its own settings replies as any other user's.
    std::unique_ptr<settings_views::BrokerageMarginRemoteDataSourceImpl> ownViews(bool fromRoutes) {
        std::shared_ptr<trade_settings::TradeSettingsRepositoryImpl> settings = tradeSettingsRepository();
        settings_views::BrokerageMarginSources sources;
        sources.isAdmin = [fromRoutes] { return !fromRoutes; };
        const auto body = [this](const char* path) {
            return [this, path](std::optional<qint64> exchangeId, std::optional<qint64>) -> QCoro::Task<QJsonValue> {
                const QString address =
                    url(QLatin1String(path)) + QStringLiteral("?exchange_id=%1").arg(exchangeId.value_or(0));
                auto request = api().getApi(address);
                const ApiResponse reply = co_await request;
                co_return QJsonValue(reply.data);
            };
        };
        sources.brokerageBody = body("/api/v1/users/me/brokerage-settings");
        sources.marginBody = body("/api/v1/users/me/margin-settings");
        sources.exchangeSettingsPage = [settings](int page) {
            return settings->getTradeSettings(page, 100, QString());
        };
        sources.symbolSettingsPage = [settings](int exchange, int page) {
            return settings->getTradeSettingsSymbols(exchange, page, 100, QString());
        };
        return std::make_unique<settings_views::BrokerageMarginRemoteDataSourceImpl>(std::move(sources));
    }
    // The intraday margin percentages that the signed-in user's own Trade Margin view shows of an
    // exchange and of one of its symbols.
    std::optional<std::pair<double, double>> ownMarginPctShown(qint64 exchangeId, qint64 symbolId,
                                                               bool fromRoutes = false) {
        const Result<settings_views::MarginSettings> read =
            *runTask(ownViews(fromRoutes)->getMarginSettings(exchangeId));
        EXPECT_TRUE(read.isOk()) << read.failure().message().toStdString();
        if (read.isOk())
            for (const settings_views::MarginSettingsExchange& exchange : read.value().exchanges)
                for (const settings_views::MarginSettingsSymbol& symbol : exchange.symbols)
                    if (exchange.exchangeId == exchangeId && symbol.symbolId == symbolId)
                        return std::pair{exchange.marginPct, symbol.marginPct};
        return std::nullopt;
    }
    // The rates of a symbol that the signed-in user's own Brokerage view shows: per lot and per
    // crore, 0 for a kind it does not charge.
    std::optional<std::pair<double, double>> ownBrokerageShown(qint64 exchangeId, qint64 symbolId,
                                                               bool fromRoutes = false) {
        const Result<settings_views::BrokerageSettings> read =
            *runTask(ownViews(fromRoutes)->getBrokerageSettings(exchangeId));
        EXPECT_TRUE(read.isOk()) << read.failure().message().toStdString();
        if (read.isOk())
            for (const settings_views::BrokerageSettingsExchange& exchange : read.value().exchanges)
                for (const settings_views::BrokerageSettingsSymbol& symbol : exchange.symbols)
                    if (symbol.symbolId == symbolId)
                        return std::pair{symbol.brokerageLot.value_or(0), symbol.brokerageTurnover.value_or(0)};
        return std::nullopt;
    }
    // The intraday margin percentage of an exchange that a user's Trade Margin tab shows, as `by`
    // opens it (a user of a report that is no master opens as a client).
    std::optional<double> tabMarginPctShown(int userId, const QString& userType, const QString& by, qint64 exchangeId) {
        as(by);
        const auto symbols = [this](qint64 id, QString, std::function<bool()>) {
            return fetchUserSettingsExchangeSymbols(layer().apiType(), layer().api(), id);
        };
        auto repository = std::make_shared<UserTradeMarginRepositoryImpl>(details, adminSettings, symbols);
        UserTradeMarginBloc tab(std::make_shared<GetUserTradeMargin>(repository),
                                std::make_shared<GetUserTradeMarginMetadata>(repository),
                                std::make_shared<UpdateUserTradeMargin>(repository));
        tab.add(LoadUserTradeMargin{QString::number(userId), userType});
        EXPECT_TRUE(waitUntil([&] { return tab.loaded() != nullptr; }));
        if (tab.loaded())
            for (const UserTradeMargin& row : tab.loaded()->exchangeMargins)
                if (row.exchangeId == exchangeId && row.isExchangeRow)
                    return row.intradayMarginPercentage;
        return std::nullopt;
    }

    // The administrator's trade settings page: the margin group of an exchange.
    void saveAdminMargin(int exchangeId, const QString& type, std::optional<double> pct, std::optional<double> amount) {
        as(QStringLiteral("superadmin"));
        trade_settings::TradeSettingsUpdatePayload payload;
        payload.marginType = type;
        payload.marginPct = pct;
        payload.marginAmt = amount;
        const auto saved = *runTask(tradeSettingsRepository()->updateTradeSettings(payload, {exchangeId}, {}));
        ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
    }

    Result<symbol_settings::SymbolBulkUpdateResult> ban(const QString& by, qint64 symbolId, const QString& kind,
                                                        std::optional<qint64> master) {
        as(by);
        symbol_settings::SymbolSettingsDatasourceImpl source(layer().apiType(), layer().api(),
                                                             std::make_shared<symbol_settings::SymbolLookupCache>());
        return *runTask(source.bulkUpdateScriptBans(
            master, QJsonArray{symbol_settings::SymbolWriteBodies::banRow(symbolId, kind, true)}));
    }

    // The password client's sign-in, as the sign-in page sends it.
    ApiResponse signInWithPassword() {
        return *runTask(api().postApi(
            url(QStringLiteral("/api/v1/auth/login")),
            QJsonValue(QJsonObject{
                {"username", "client"}, {"password", "client123"}, {"server_id", 1}, {"device_id", "effect-table"}})));
    }

    // A section of a user saved through the details writer, by the super administrator (whose
    // tree holds both users the key rows run on).
    void saveSection(int userId, const QString& key, const QJsonObject& payload) {
        as(QStringLiteral("superadmin"));
        UserDetailsRemoteDataSource source(layer().apiType(), layer().api());
        const Result<Unit> saved = *runTask(source.updateSection(
            QString::number(userId),
            UserSectionUpdate{key, payload,
                              key == u"trigger_settings" ? UserSectionCheck::trigger : UserSectionCheck::plain}));
        ASSERT_TRUE(saved.isOk()) << key.toStdString() << ": " << saved.failure().message().toStdString();
    }
    // One trigger switched, as the triggers step saves it.
    void saveTrigger(int userId, const char* key, bool value) {
        saveSection(userId, QStringLiteral("trigger_settings"),
                    AdminTriggerSettingsSectionRequest{{{301, QLatin1String(key), QJsonValue(value)}}}
                        .toJson()
                        .value("payload")
                        .toObject());
    }
    // A user of the broker's book whose seeded permissions keep MCX off, below a master seeded with
    // MCX so that it may be granted (a sub-master trading for itself: the book's clients of that
    // parity are all below masters without MCX).
    static int restrictedUser() {
        for (const sandbox::DirectoryUser& user : sandbox::UserDirectory::standard().users())
            if (user.role == u"MASTER" && user.active && !user.locked && user.id > 9 && user.id % 2 == 1 &&
                (user.parentId <= 9 || user.parentId % 2 == 0) && sandbox::SandboxAccounts::byId(user.id))
                return user.id;
        return 0;
    }
    static QString nameOf(int userId) {
        const auto account = sandbox::SandboxAccounts::byId(userId);
        return account ? account->userName : QString();
    }
    // The users the trigger rows run on: the open client and the restricted user.
    static QList<int> bothUsers() { return {kClientId, restrictedUser()}; }
    // An order of any type as the user places it.
    // The trigger section a user's own session is told (its details), which its screens read.
    QJsonObject ownTriggers(const QString& user) {
        as(user);
        const ApiResponse own = *runTask(api().getApi(url(QStringLiteral("/api/v1/users/me/details"))));
        return own.data.toObject()
            .value("data")
            .toObject()
            .value("sections")
            .toObject()
            .value("trigger_settings")
            .toObject();
    }

    // The administrator's trade settings of an exchange as the Trade Settings screen reads them.
    std::optional<trade_settings::TradeSetting> adminTradeSetting(int exchangeId) {
        as(QStringLiteral("superadmin"));
        const auto read = *runTask(tradeSettingsRepository()->getTradeSettings(1, 100, QString()));
        EXPECT_TRUE(read.isOk()) << read.failure().message().toStdString();
        if (read.isOk())
            for (const trade_settings::TradeSetting& row : read.value())
                if (row.exchangeId == exchangeId && !row.isSymbolRow())
                    return row;
        return std::nullopt;
    }

    // One switch of an exchange saved as the exchange settings tabs save it, through their writer.
    void saveExchangeSwitch(qint64 exchangeId, const char* key, const QJsonValue& value) {
        as(QStringLiteral("superadmin"));
        exchange_settings::ExchangeSettingsRepositoryImpl exchanges(layer().apiType(), layer().api());
        const auto switched = *runTask(exchanges.batchUpdateExchangeSettings(
            {QJsonObject{{"exchange_id", exchangeId}, {QLatin1String(key), value}}}));
        ASSERT_EQ(switched.statusType, ApiResponseType::success) << switched.message.value_or("").toStdString();
    }
    // The Allow Trade tab's save of MCX's attribute.
    void saveAllowTrade(const char* attribute) { saveExchangeSwitch(2, "market_price_type", QLatin1String(attribute)); }
    // A Gold lot bought fills under "Full" and is refused in `refusal`'s words once saved; the
    // lot held is sold either way. The order ticket's trade attribute is the one the order met:
    // "Full" before the save, `shown` after.
    void checkAllowTrade(bool saved, const QString& refusal, const QString& shown = QStringLiteral("Full")) {
        const std::optional<SymbolTradeContext> context = ticket(kClient, 1);
        ASSERT_TRUE(context.has_value());
        EXPECT_EQ(context->tradeAttribute, saved ? shown : QStringLiteral("Full"));
        const Placed opened = place(kClient, "GOLD", 1);
        EXPECT_EQ(opened.filled(), !saved) << opened.message.toStdString();
        if (saved) {
            EXPECT_EQ(opened.message, refusal);
            EXPECT_TRUE(place(kClient, "GOLD", 1, "SELL").filled()) << "the lot held is closed";
        }
    }

    Placed placeTyped(const QString& user, const char* symbol, const char* side, const char* type, double price) {
        as(user);
        QJsonObject body{{"symbol", symbol}, {"side", side}, {"order_type", type}, {"lots", 1}};
        if (price > 0)
            body.insert("price", price);
        const ApiResponse reply = *runTask(api().postApi(url(QStringLiteral("/api/v1/orders")), QJsonValue(body)));
        const QJsonObject answer = reply.data.toObject();
        return Placed{reply.status(), answer.value("message").toString(), answer.value("data").toObject()};
    }

    // A DELETE or PATCH of an order as `user`.
    ApiResponse act(const QString& user, const char* method, qint64 orderId, const QJsonObject& body = {}) {
        as(user);
        const QString path = url(QStringLiteral("/api/v1/orders/%1").arg(orderId));
        return QLatin1String(method) == QLatin1String("DELETE")
                   ? *runTask(api().deleteApi(path))
                   : *runTask(api().updateSpecificApi(path, QJsonValue(body)));
    }

    std::shared_ptr<UserDetailsRepositoryImpl> details;
    std::shared_ptr<trade_settings::GetTradeSettings> adminSettings;
    // What each user's fills were charged, as the orders' replies said.
    QHash<QString, DecimalAmount> charged;
};

QString replyMessage(const ApiResponse& reply) {
    return reply.data.toObject().value("message").toString();
}

// A client of another master's tree: a master's ban does not reach it.
// With `mcxMargin`, one MCX is open to that could pay that margin, so that only a ban refuses it.
int clientOutside(sandbox::SandboxServer& server, int masterId, double mcxMargin = 0) {
    const sandbox::UserDirectory* directory = sandbox::userDirectory(server);
    const sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server);
    const auto tradesMcx = [&server](int id) {
        for (const QJsonValue& e :
             sandbox::effectiveSection(server, id, QStringLiteral("exchange_allow")).value("exchanges").toArray())
            if (e.toObject().value("exchange_id").toInt() == 2)
                return e.toObject().value("is_allowed").toBool();
        return false;
    };
    for (const sandbox::DirectoryUser& user : directory->users())
        if (user.role == u"CLIENT" && user.active && !directory->isWithin(masterId, user.id) &&
            sandbox::SandboxAccounts::byId(user.id) &&
            (mcxMargin <= 0 || (tradesMcx(user.id) && engine && engine->wallet(user.id).freeMargin() >= mcxMargin)))
            return user.id;
    return 0;
}

// A master outside `masterId`'s tree.
int masterOutside(sandbox::SandboxServer& server, int masterId) {
    const sandbox::UserDirectory* directory = sandbox::userDirectory(server);
    for (const sandbox::DirectoryUser& user : directory->users())
        if (user.role == u"MASTER" && user.id != masterId && !directory->isWithin(masterId, user.id))
            return user.id;
    return 0;
}

const DecimalAmount kCrore = DecimalAmount::fromInteger(10'000'000);

DecimalAmount perCrore(DecimalAmount price, qint64 quantity, qint64 rate) {
    return price.times(quantity)
        .value_or(DecimalAmount())
        .times(rate)
        .value_or(DecimalAmount())
        .dividedBy(10'000'000)
        .value_or(DecimalAmount())
        .rounded(2);
}

// A lot of NIFTY (NSE, 50 units) bought on a Monday morning (India time) and carried by a
// settlement run on the Friday at 210; the lot is sold after the run and that settled too, so the
// next check starts flat. The client's bill of the run that carried it, and the fill's charge.
struct CarriedLot {
    sandbox::LedgerBill bill;
    DecimalAmount bought; // the fill's brokerage
};
CarriedLot carryALot(SettingEffectTest& t, qint64 periodId) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(t.server());
    auto now = std::make_shared<QDateTime>(QDate(2026, 12, 14), QTime(5, 0), Qt::UTC); // 10:30 in India
    engine->setClock([now] { return *now; });
    const Placed buy = t.place(kClient, "NIFTY", 1);
    EXPECT_TRUE(buy.filled()) << buy.message.toStdString();
    *now = now->addDays(4); // Friday: the fifth day held
    const QHash<QString, DecimalAmount> at{{QStringLiteral("NIFTY"), exact(QStringLiteral("210"))}};
    CarriedLot out{{}, buy.brokerage()};
    for (const sandbox::LedgerBill& bill : sandbox::ledgerSettle(t.server(), periodId, {QStringLiteral("NSE")}, at))
        if (bill.profileId == kClientId)
            out.bill = bill;
    *now = now->addSecs(1800);
    EXPECT_TRUE(t.place(kClient, "NIFTY", 1, "SELL").filled());
    sandbox::ledgerSettle(t.server(), periodId + 1, {QStringLiteral("NSE")}, at);
    return out;
}

// A broker of the book and the first client it introduced.
std::pair<const sandbox::DirectoryUser*, int> brokerAndClient(sandbox::SandboxServer& server) {
    const sandbox::UserDirectory* directory = sandbox::userDirectory(server);
    for (const sandbox::DirectoryUser& broker : directory->users())
        if (broker.role == u"BROKER")
            for (const sandbox::DirectoryUser* client : sandbox::sandboxBrokerClients(*directory, broker))
                return {&broker, client->id};
    return {nullptr, 0};
}

const EffectRow kRows[] = {
    // The broker fee of a client, as its Broker Settings save it: 400 a crore of the turnover of
    // its NSE fills (turnover-wise brokerage there) for its broker, in place of the broker's share
    // of their brokerage. Six lots of TCS (900 units) bought at 200.5: 1,80,450 x 400 /
    // 1,00,00,000 = 7.22 a fill; the open period's fills are reckoned by the fees as saved.
    {"BrokerFee",
     [](SettingEffectTest& t) {
         const auto [broker, client] = brokerAndClient(t.server());
         ASSERT_NE(broker, nullptr);
         t.saveSection(client, QStringLiteral("client_broker_fees"),
                       QJsonObject{{"broker_user_id", broker->id},
                                   {"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"broker_per_cr", 400}}}}});
     },
     [](SettingEffectTest& t, bool saved) {
         const auto [broker, client] = brokerAndClient(t.server());
         ASSERT_NE(broker, nullptr);
         sandbox::walletLedger(t.server())
             ->book(2, client, 5'000'000, QStringLiteral("FUTURES"), QStringLiteral("Credit"),
                    QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("admin"));
         sandbox::EngineOrderRequest order;
         order.profileId = client;
         order.symbol = QStringLiteral("TCS");
         order.lots = 6;
         const sandbox::EngineResult placed = sandbox::TradingEngine::of(t.server())->place(order);
         ASSERT_TRUE(placed.ok()) << placed.message.toStdString();
         DecimalAmount fee;
         for (const sandbox::BrokerFeeLine& line : sandbox::sandboxBrokerFeeLines(t.server(), *broker, client, 0))
             if (line.symbol == u"TCS")
                 fee += line.fee;
         EXPECT_EQ(fee == exact(QStringLiteral("14.44")), saved) << fee.toText().toStdString();
     }},

    // Carry-forward brokerage, as the client's Equity tab saves it: 600 a crore of the carried
    // value (50 units at 210 = 10,500), charged into the bill of the run that carries the lot.
    {"CarryForwardBrokerage",
     [](SettingEffectTest& t) {
         t.saveSection(kClientId, QStringLiteral("brokerage_settings"),
                       QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1},
                                                                        {"brokerage_type", "TURNOVER"},
                                                                        {"brokerage_per_cr", 500},
                                                                        {"intraday_per_cr", 500},
                                                                        {"carry_forward_per_cr", 600}}}}});
     },
     [](SettingEffectTest& t, bool saved) {
         const CarriedLot lot = carryALot(t, saved ? 9102 : 9100);
         // 10,500 x 600 / 1,00,00,000 = 0.63 on top of the fill's own charge.
         EXPECT_EQ(lot.bill.brokerage - lot.bought == exact(QStringLiteral("0.63")), saved)
             << lot.bill.brokerage.toText().toStdString();
         EXPECT_TRUE(lot.bill.interest.isZero());
         if (saved) {
             EXPECT_EQ(sandbox::ledgerSettledNet(t.server(), kClientId),
                       exact(sandbox::TradingEngine::of(t.server())->wallet(kClientId).bookedCredit()) -
                           exact(sandbox::TradingEngine::of(t.server())->wallet(kClientId).creditBalance))
                 << "the wallet books what the bills charged";
         }
     }},
    // Interest, as the Equity tab saves it: 2 % a month from the third day held. The lot is held
    // five days to the run, so days 3, 4 and 5 are charged: 10,500 x 2 % x 3 / 30 = 21.00.
    {"InterestOnTheCarriedValue",
     [](SettingEffectTest& t) {
         t.saveSection(kClientId, QStringLiteral("trade_settings"),
                       QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1},
                                                                        {"margin_type", "PERCENTAGE"},
                                                                        {"margin_pct", 10},
                                                                        {"interest_pct_per_annum", 2},
                                                                        {"interest_start_day", 3}}}}});
     },
     [](SettingEffectTest& t, bool saved) {
         const CarriedLot lot = carryALot(t, saved ? 9202 : 9200);
         EXPECT_EQ(lot.bill.interest == exact(QStringLiteral("21")), saved) << lot.bill.interest.toText().toStdString();
         EXPECT_EQ(lot.bill.brokerage, lot.bought) << "interest is no brokerage";
     }},

    // Brokerage, each type the brokerage tab writes. GOLD: 100 a lot; NIFTY: 50 a lot.
    {"BrokerageLotWise", [](SettingEffectTest& t) { t.saveBrokerage(2, QStringLiteral("Lot Wise"), {}, "40"); },
     [](SettingEffectTest& t, bool saved) {
         const Placed buy = t.place(kClient, "GOLD", 2);
         ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
         // 2 lots at 40 a lot (the seed's 30 a lot before).
         EXPECT_EQ(buy.brokerage() == exact(QStringLiteral("80")), saved) << buy.brokerage().toText().toStdString();
         EXPECT_EQ(t.reportedBrokerage(kClient), t.charged[kClient]) << "the book reports what the fills were charged";
     }},
    {"BrokerageTurnoverWise",
     [](SettingEffectTest& t) { t.saveBrokerage(1, QStringLiteral("Turnover Wise"), "600", {}); },
     [](SettingEffectTest& t, bool saved) {
         const Placed buy = t.place(kClient, "TCS", 1);
         ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
         // 600 a crore of the 150 units' value (the seed's 500 before).
         EXPECT_EQ(buy.brokerage() == perCrore(buy.price(), 150, 600), saved) << buy.brokerage().toText().toStdString();
         EXPECT_EQ(t.reportedBrokerage(kClient), t.charged[kClient]) << "the book reports what the fills were charged";
     }},
    // A client's tab offers one side at a time: both sides are a master's, as its administrator
    // saves them (the master trading for itself, on a credit of its own).
    {"BrokerageBoth",
     [](SettingEffectTest& t) {
         // The master and its upline may charge both sides on NSE: the type the master's entry
         // came with, and its administrator's NSE trade settings saved so.
         sandbox::UserDirectory* directory = sandbox::userDirectory(t.server());
         sandbox::DirectoryUser* user = directory->byId(3);
         if (user->sections.isEmpty())
             user->sections = sandbox::directoryDefaultSections(*user, directory->byId(user->parentId));
         QJsonObject brokerage = user->sections.value("brokerage_settings").toObject();
         QJsonArray exchanges = brokerage.value("exchanges").toArray();
         QJsonObject nse = exchanges.at(0).toObject();
         nse.insert("brokerage_type", "BOTH");
         nse.insert("source_brokerage_type", "BOTH");
         exchanges.replace(0, nse);
         brokerage.insert("exchanges", exchanges);
         user->sections.insert("brokerage_settings", brokerage);
         t.as(QStringLiteral("superadmin"));
         trade_settings::TradeSettingsUpdatePayload both;
         both.brokerageType = QStringLiteral("BOTH");
         both.brokerageTurnover = 100;
         both.brokerageLot = 20;
         const auto upline = *runTask(t.tradeSettingsRepository()->updateTradeSettings(both, {1}, {}));
         ASSERT_TRUE(upline.isOk()) << upline.failure().message().toStdString();
         t.saveBrokerage(1, QStringLiteral("Both"), "600", "40", 3, QStringLiteral("Master"), QStringLiteral("admin"));
     },
     [](SettingEffectTest& t, bool saved) {
         sandbox::userDirectory(t.server())->byId(3)->credit = 1'000'000;
         const Placed buy = t.place(kMaster, "TCS", 1);
         ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
         // 40 a lot for the lot and 600 a crore of the 150 units' value, added.
         const DecimalAmount expected = exact(QStringLiteral("40")) + perCrore(buy.price(), 150, 600);
         EXPECT_EQ(buy.brokerage() == expected, saved) << buy.brokerage().toText().toStdString();
         EXPECT_EQ(t.reportedBrokerage(kMaster), t.charged[kMaster]) << "the book reports what the fills were charged";
     }},

    // Trade margin, each type the client's trade margin tab writes, as the ticket asks it and as
    // the wallet holds it.
    {"TradeMarginAmountWise",
     [](SettingEffectTest& t) { t.saveTradeMargin(2, QStringLiteral("Amount Wise"), {}, 6000); },
     [](SettingEffectTest& t, bool saved) {
         const Placed buy = t.place(kClient, "GOLD", 2);
         ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
         const DecimalAmount held = t.usedMargin(kClient);
         const DecimalAmount asked = t.ticketMargin(kClient, 1, 2, buy.price().toDouble());
         ASSERT_TRUE(t.place(kClient, "GOLD", 2, "SELL").filled());
         EXPECT_EQ(held, asked) << "the ticket asks what the ledger holds";
         // 6000 a lot for 2 lots, whatever the price.
         EXPECT_EQ(held == exact(QStringLiteral("12000")), saved) << held.toText().toStdString();
     }},
    {"TradeMarginPercentageWise",
     [](SettingEffectTest& t) { t.saveTradeMargin(1, QStringLiteral("Percentage Wise"), 12, {}); },
     [](SettingEffectTest& t, bool saved) {
         const Placed buy = t.place(kClient, "NIFTY", 1);
         ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
         const DecimalAmount held = t.usedMargin(kClient);
         const DecimalAmount asked = t.ticketMargin(kClient, 4, 1, buy.price().toDouble());
         ASSERT_TRUE(t.place(kClient, "NIFTY", 1, "SELL").filled());
         EXPECT_EQ(held, asked) << "the ticket asks what the ledger holds";
         // 12 % of the 50 units' value (the seed's 10 % before).
         const DecimalAmount expected = buy.price()
                                            .times(50)
                                            .value_or(DecimalAmount())
                                            .times(12)
                                            .value_or(DecimalAmount())
                                            .dividedBy(100)
                                            .value_or(DecimalAmount());
         EXPECT_EQ(held == expected.rounded(2), saved) << held.toText().toStdString();
     }},

    // An administrator's brokerage as its user details' Brk tab shows it when the super
    // administrator opens it from a report: what its next fills are charged, a lot of GOLD and a
    // lot of TCS, as seeded and once GOLD's trade settings are saved at 45 a lot.
    {"AdministratorsBrokerageAsItsDetailsShowIt",
     [](SettingEffectTest& t) {
         t.as(QStringLiteral("superadmin"));
         trade_settings::TradeSettingsUpdatePayload payload;
         payload.brokerageType = QStringLiteral("LOT");
         payload.brokerageLot = 45;
         const auto saved = *runTask(t.tradeSettingsRepository()->updateTradeSettings(payload, {}, {1}));
         ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         for (const auto& [symbol, exchangeId, symbolId, lotSize] :
              {std::tuple{"GOLD", 2, 1, 100}, std::tuple{"TCS", 1, 6, 150}}) {
             SCOPED_TRACE(symbol);
             const Placed buy = t.place(QStringLiteral("admin"), symbol, 1);
             ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
             const std::optional<DecimalAmount> shown =
                 t.brokerageShown(2, QStringLiteral("Client"), QStringLiteral("superadmin"), exchangeId, symbolId, 1,
                                  lotSize, buy.price());
             ASSERT_TRUE(shown) << "no row of the symbol's exchange";
             // Its own Brokerage view, and its own brokerage settings reply, tell the same rates.
             t.as(QStringLiteral("admin"));
             const auto view = t.ownBrokerageShown(exchangeId, symbolId);
             ASSERT_TRUE(view);
             EXPECT_EQ(t.ownBrokerageShown(exchangeId, symbolId, true), view);
             const DecimalAmount viewed =
                 symbolId == 1 ? exact(view->first) : perCrore(buy.price(), lotSize, qint64(view->second));
             EXPECT_EQ(viewed, buy.brokerage()) << viewed.toText().toStdString() << " by its own view";
             EXPECT_EQ(*shown, buy.brokerage())
                 << shown->toText().toStdString() << " shown, " << buy.brokerage().toText().toStdString() << " charged";
             if (symbolId == 1) {
                 EXPECT_EQ(buy.brokerage() == exact(QStringLiteral("45")), saved)
                     << buy.brokerage().toText().toStdString();
             }
         }
     }},

    // The administrator's trade settings, for a user without margins of its own on the exchange.
    // MCX is seeded at 5,000 a lot, which applies before any save; the save makes it 7,000.
    {"TradeSettingsAmountWise", [](SettingEffectTest& t) { t.saveAdminMargin(2, QStringLiteral("AMOUNT"), {}, 7000); },
     [](SettingEffectTest& t, bool saved) {
         const Placed buy = t.place(kClient, "GOLD", 1);
         ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
         const DecimalAmount held = t.usedMargin(kClient);
         const DecimalAmount asked = t.ticketMargin(kClient, 1, 1, buy.price().toDouble());
         ASSERT_TRUE(t.place(kClient, "GOLD", 1, "SELL").filled());
         EXPECT_EQ(held, asked) << "the ticket asks what the ledger holds";
         EXPECT_EQ(held, exact(saved ? QStringLiteral("7000") : QStringLiteral("5000")));
     }},
    // An administrator's margins as its own Trade Margin view and its user details' Trade Margin
    // tab show them: what its next NIFTY lot (50 units) holds and its ticket asks, the NSE trade
    // settings' 10 % as seeded and 15 % once saved.
    {"AdministratorsMarginsAsItsViewsShowThem",
     [](SettingEffectTest& t) { t.saveAdminMargin(1, QStringLiteral("PERCENTAGE"), 15, {}); },
     [](SettingEffectTest& t, bool saved) {
         const QString admin = QStringLiteral("admin");
         const Placed buy = t.place(admin, "NIFTY", 1);
         ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
         const DecimalAmount held = t.usedMargin(admin);
         const DecimalAmount asked = t.ticketMargin(admin, 4, 1, buy.price().toDouble());
         const std::optional<std::pair<double, double>> view = t.ownMarginPctShown(1, 4);
         const std::optional<std::pair<double, double>> routed = t.ownMarginPctShown(1, 4, true);
         const std::optional<double> tab =
             t.tabMarginPctShown(2, QStringLiteral("Client"), QStringLiteral("superadmin"), 1);
         ASSERT_TRUE(t.place(admin, "NIFTY", 1, "SELL").filled());
         ASSERT_TRUE(view && routed && tab);
         const std::optional<double> own = view->second;
         EXPECT_EQ(view->first, *own);
         EXPECT_EQ(*routed, *view) << "its own margin settings reply tells the same";
         EXPECT_EQ(held, asked) << "the ticket asks what the ledger holds";
         const auto pctOf = [&buy](double pct) {
             return buy.price()
                 .times(50)
                 .value_or(DecimalAmount())
                 .times(exact(pct))
                 .value_or(DecimalAmount())
                 .dividedBy(100)
                 .value_or(DecimalAmount())
                 .rounded(2);
         };
         EXPECT_EQ(held, pctOf(*own)) << held.toText().toStdString() << " held, " << *own << " % shown";
         EXPECT_EQ(*tab, *own) << "the user details show what its own view shows";
         EXPECT_EQ(*own, saved ? 15 : 10);
     }},
    {"TradeSettingsBoth", [](SettingEffectTest& t) { t.saveAdminMargin(2, QStringLiteral("BOTH"), 12, 4000); },
     [](SettingEffectTest& t, bool saved) {
         const Placed buy = t.place(kClient, "GOLD", 1);
         ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
         const DecimalAmount held = t.usedMargin(kClient);
         const DecimalAmount asked = t.ticketMargin(kClient, 1, 1, buy.price().toDouble());
         ASSERT_TRUE(t.place(kClient, "GOLD", 1, "SELL").filled());
         EXPECT_EQ(held, asked) << "the ticket asks what the ledger holds";
         // Both set: the amount a lot holds.
         EXPECT_EQ(held == exact(QStringLiteral("4000")), saved) << held.toText().toStdString();
     }},

    // Exchange allow: MCX turned off for the client; NSE still trades.
    {"ExchangeAllow",
     [](SettingEffectTest& t) {
         t.as(kMaster);
         UserDetailsRemoteDataSource source(t.layer().apiType(), t.layer().api());
         const ExchangeAllowSectionRequest allow{{{QStringLiteral("1"), true, {}}, {QStringLiteral("2"), false, {}}}};
         const Result<Unit> saved = *runTask(source.updateSection(
             QString::number(kClientId),
             UserSectionUpdate{QStringLiteral("exchange_allow"), allow.toJson().value("payload").toObject(),
                               UserSectionCheck::plain}));
         ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         const Placed gold = t.place(kClient, "GOLD", 1);
         EXPECT_EQ(gold.filled(), !saved) << gold.message.toStdString();
         if (saved) {
             EXPECT_EQ(gold.status, 422);
             EXPECT_EQ(gold.message, QStringLiteral("MCX is not allowed for this account."));
         }
         EXPECT_TRUE(t.place(kClient, "NIFTY", 1).filled());
     }},

    // Bans: the administrator's binds everyone; a master's only its own tree, and only a master
    // it may name.
    {"BanByTheAdministrator",
     [](SettingEffectTest& t) {
         const auto banned = t.ban(QStringLiteral("superadmin"), 2, QStringLiteral("ADMIN"), std::nullopt);
         ASSERT_TRUE(banned.isOk() && banned.value().failures.isEmpty());
     },
     [](SettingEffectTest& t, bool saved) {
         const Placed silver = t.place(kClient, "SILVER", 1);
         EXPECT_EQ(silver.filled(), !saved) << silver.message.toStdString();
         if (saved) {
             EXPECT_EQ(silver.message, QStringLiteral("SILVER is banned by the administrator."));
         }
     }},
    {"BanByAMaster",
     [](SettingEffectTest& t) {
         const int other = masterOutside(t.server(), 3);
         ASSERT_GT(other, 0);
         const auto foreign = t.ban(kMaster, 2, QStringLiteral("MASTER"), other);
         ASSERT_TRUE(foreign.isOk());
         EXPECT_FALSE(foreign.value().success) << "a master names only itself or a master of its tree";
         EXPECT_EQ(foreign.value().message, QStringLiteral("This master is outside your hierarchy."));
         const auto own = t.ban(kMaster, 2, QStringLiteral("MASTER"), 3);
         ASSERT_TRUE(own.isOk() && own.value().success && own.value().failures.isEmpty());
     },
     [](SettingEffectTest& t, bool saved) {
         const Placed silver = t.place(kClient, "SILVER", 1);
         EXPECT_EQ(silver.filled(), !saved) << silver.message.toStdString();
         if (saved) {
             EXPECT_EQ(silver.message, QStringLiteral("SILVER is banned by your master."));
         }
         const int outside = clientOutside(t.server(), 3, 5000); // a lot's margin on MCX as seeded
         ASSERT_GT(outside, 0);
         const auto account = sandbox::SandboxAccounts::byId(outside);
         EXPECT_TRUE(t.place(account->userName, "SILVER", 1).filled()) << "another tree trades on";
     }},

    // Script quantity: at most 3 lots of GOLD an order, and the ticket says so.
    {"ScriptQuantity",
     [](SettingEffectTest& t) {
         t.as(kMaster);
         UserQuantitySettingsRepositoryImpl quantity(t.layer().apiType(), t.layer().api(), t.details);
         const auto saved = *runTask(quantity.updateUserQuantitySettings(
             GetUserQuantitySettingsParams{QString::number(kClientId), 2, 21, QStringLiteral("MCX")},
             UpdateUserQuantitySettingsParams{QString::number(kClientId),
                                              {{2, 21, 1, QStringLiteral("LOT"), 300, 3, 100, 1}}}));
         ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         const std::optional<SymbolTradeContext> ticket = t.ticket(kClient, 1);
         ASSERT_TRUE(ticket);
         EXPECT_EQ(ticket->groupSymbol.lotMax == 3, saved);
         const Placed four = t.place(kClient, "GOLD", 4);
         EXPECT_EQ(four.filled(), !saved) << four.message.toStdString();
         if (saved) {
             EXPECT_EQ(four.message, QStringLiteral("Lots 4 are above the limit of 3 for GOLD."));
         }
         EXPECT_TRUE(t.place(kClient, "GOLD", 3, "SELL").filled());
     }},

    // Position limits: at most 3 open lots on MCX; an order that reduces the position trades.
    {"PositionLimits",
     [](SettingEffectTest& t) {
         t.as(kMaster);
         UserExchangeWisePositionLimitDataSource limits(t.layer().apiType(), t.layer().api());
         const auto saved = *runTask(limits.updateUserExchangeWisePositionLimit(
             UpdateUserExchangeWisePositionLimitParams{QString::number(kClientId), {{2, 3.0}}}));
         ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         ASSERT_TRUE(t.place(kClient, "GOLD", 2).filled());
         const Placed silver = t.place(kClient, "SILVER", 2);
         EXPECT_EQ(silver.filled(), !saved) << silver.message.toStdString();
         if (saved) {
             EXPECT_EQ(silver.message, QStringLiteral("Position limit of 3 lots on MCX reached."));
         }
         EXPECT_TRUE(t.place(kClient, "GOLD", 2, "SELL").filled()) << "closing is never limited";
         if (!saved)
             t.place(kClient, "SILVER", 2, "SELL");
     }},

    // Intraday square-off: MCX trading 10:00 to 17:00 (India time), a GOLD lot bought at 16:00
    // closes at the bid once the market moves after 17:00.
    {"IntradaySquareOff",
     [](SettingEffectTest& t) {
         t.as(kMaster);
         UserIntradaySquareOffDataSource switches(t.layer().apiType(), t.layer().api());
         const auto saved = *runTask(switches.updateUserIntradaySquareOff(
             UpdateUserIntradaySquareOffParams{QString::number(kClientId), 2, true}));
         ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         for (sandbox::ExchangeAdminDesk::Slot& slot : sandbox::exchangeAdminDesk(t.server())->slots)
             if (slot.exchangeId == 2) {
                 slot.startTime = QStringLiteral("10:00");
                 slot.endTime = QStringLiteral("17:00");
             }
         sandbox::TradingEngine* engine = sandbox::TradingEngine::of(t.server());
         auto now = std::make_shared<QDateTime>(QDate(2026, 12, 16), QTime(10, 30), Qt::UTC); // 16:00 in India
         engine->setClock([now] { return *now; });
         ASSERT_TRUE(t.place(kClient, "GOLD", 1).filled());
         const qint64 held = engine->position(kClientId, 1)->netQuantity;
         *now = now->addSecs(5400); // 17:30: the day is over
         sandbox::MarketStream::of(t.server())->step();
         const qint64 after = engine->position(kClientId, 1)->netQuantity;
         EXPECT_EQ(after == 0, saved) << after;
         if (saved) {
             const sandbox::EngineOrder close = engine->orders(kClientId).last();
             EXPECT_EQ(close.remark, QStringLiteral("Intraday square-off"));
             EXPECT_EQ(close.quantity, held);
             EXPECT_EQ(exact(close.executionPrice), exact(QStringLiteral("1000"))) << "a long closes at the bid";
         }
     }},

    // Exchange allow as seeded: a book user seeded without MCX is refused it until MCX is saved on
    // for it, as its details show.
    {"ExchangeAllowSeededOff",
     [](SettingEffectTest& t) {
         const ExchangeAllowSectionRequest allow{{{QStringLiteral("1"), true, {}}, {QStringLiteral("2"), true, {}}}};
         t.saveSection(SettingEffectTest::restrictedUser(), QStringLiteral("exchange_allow"),
                       allow.toJson().value("payload").toObject());
     },
     [](SettingEffectTest& t, bool saved) {
         const int restricted = SettingEffectTest::restrictedUser();
         ASSERT_GT(restricted, 0);
         const Placed gold = t.place(SettingEffectTest::nameOf(restricted), "GOLD", 1);
         EXPECT_EQ(gold.filled(), saved) << gold.message.toStdString();
         if (!saved) {
             EXPECT_EQ(gold.message, QStringLiteral("MCX is not allowed for this account."));
         }
     }},

    // Triggers, on the open client and on the restricted user alike (NSE, open to both): each
    // refuses what it names and lets the held lot be sold.
    {"ViewOnly",
     [](SettingEffectTest& t) {
         for (int id : SettingEffectTest::bothUsers())
             t.saveTrigger(id, "view_only", true);
     },
     [](SettingEffectTest& t, bool saved) {
         for (int id : SettingEffectTest::bothUsers()) {
             const QString user = SettingEffectTest::nameOf(id);
             if (saved) {
                 const Placed buy = t.place(user, "NIFTY", 1);
                 EXPECT_EQ(buy.status, 422) << user.toStdString();
                 EXPECT_EQ(buy.message, QStringLiteral("This account is view only: it may only close its positions."));
                 EXPECT_TRUE(t.place(user, "NIFTY", 1, "SELL").filled()) << "the held lot is sold";
             } else {
                 EXPECT_TRUE(t.place(user, "NIFTY", 1).filled()) << user.toStdString();
             }
         }
     }},
    {"CloseOnly",
     [](SettingEffectTest& t) {
         for (int id : SettingEffectTest::bothUsers())
             t.saveTrigger(id, "close_only", true);
     },
     [](SettingEffectTest& t, bool saved) {
         for (int id : SettingEffectTest::bothUsers()) {
             const QString user = SettingEffectTest::nameOf(id);
             if (saved) {
                 const Placed buy = t.place(user, "NIFTY", 1);
                 EXPECT_EQ(buy.status, 422) << user.toStdString();
                 EXPECT_EQ(buy.message, QStringLiteral("This account is close only: it may only close its positions."));
                 EXPECT_TRUE(t.place(user, "NIFTY", 1, "SELL").filled()) << "the held lot is sold";
             } else {
                 EXPECT_TRUE(t.place(user, "NIFTY", 1).filled()) << user.toStdString();
             }
         }
     }},
    {"FreshLimitStopLossOff",
     [](SettingEffectTest& t) {
         for (int id : SettingEffectTest::bothUsers())
             t.saveTrigger(id, "fresh_limit_sl", false);
     },
     [](SettingEffectTest& t, bool saved) {
         for (int id : SettingEffectTest::bothUsers()) {
             const QString user = SettingEffectTest::nameOf(id);
             const Placed limit = t.placeTyped(user, "NIFTY", "BUY", "LIMIT", 150);
             EXPECT_EQ(limit.status == 200, !saved) << user.toStdString() << ": " << limit.message.toStdString();
             if (saved) {
                 EXPECT_EQ(limit.message,
                           QStringLiteral("Limit and stop-loss orders are not allowed for this account."));
             }
             EXPECT_TRUE(t.place(user, "NIFTY", 1).filled()) << "a market order trades";
         }
     }},
    {"MarketTradeOff",
     [](SettingEffectTest& t) {
         for (int id : SettingEffectTest::bothUsers())
             t.saveTrigger(id, "market_trade", false);
     },
     [](SettingEffectTest& t, bool saved) {
         for (int id : SettingEffectTest::bothUsers()) {
             const QString user = SettingEffectTest::nameOf(id);
             const Placed buy = t.place(user, "NIFTY", 1);
             EXPECT_EQ(buy.filled(), !saved) << user.toStdString() << ": " << buy.message.toStdString();
             if (saved) {
                 EXPECT_EQ(buy.message, QStringLiteral("Market orders are not allowed for this account."));
                 EXPECT_EQ(t.placeTyped(user, "NIFTY", "BUY", "LIMIT", 150).status, 200) << "a limit order rests";
             }
         }
     }},

    // The high-low trade limit: MCX's own switch turned on by the administrator's exchange settings
    // and MCX ticked on the client's (seeded off). GOLD trades at 1000 / 1001 all day, so a limit
    // buy at 900 is outside the day's low and high; a limit sell of the lot held reduces it and
    // rests whatever its price.
    {"HighLowTradeLimit",
     [](SettingEffectTest& t) {
         t.saveExchangeSwitch(2, "high_low_trade_limit", true);
         t.saveSection(kClientId, QStringLiteral("high_low_trade_limit"),
                       QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"is_enabled", true}},
                                                            QJsonObject{{"exchange_id", 2}, {"is_enabled", true}}}}});
     },
     [](SettingEffectTest& t, bool saved) {
         ASSERT_TRUE(t.place(kClient, "GOLD", 1).filled());
         const Placed below = t.placeTyped(kClient, "GOLD", "BUY", "LIMIT", 900);
         EXPECT_EQ(below.status, saved ? 422 : 200) << below.message.toStdString();
         if (saved) {
             EXPECT_EQ(below.message,
                       QStringLiteral("The limit price 900.00 is outside the day's low and high of GOLD (1000.00 to "
                                      "1001.00)."));
         }
         EXPECT_EQ(t.placeTyped(kClient, "GOLD", "BUY", "LIMIT", 1000.5).status, 200) << "inside the band";
         const Placed closing = t.placeTyped(kClient, "GOLD", "SELL", "LIMIT", 1100);
         EXPECT_EQ(closing.status, 200) << "a reducing order goes through: " << closing.message.toStdString();
     }},

    // A spread file imported for the client: 5 % on GOLD's ask (1001 here) in place of the
    // catalogue's, in whole rupees as GOLD trades.
    {"SpreadImported",
     [](SettingEffectTest& t) {
         t.as(kMaster);
         QTemporaryDir folder;
         const QString file = folder.filePath(QStringLiteral("spreads.csv"));
         QFile out(file);
         ASSERT_TRUE(out.open(QIODevice::WriteOnly));
         out.write("symbol_id,spread_pct\n1,5\n");
         out.close();
         const auto imported =
             *runTask(t.details->importSpreadSettingsCsv(QStringLiteral("MCX"), file, QString::number(kClientId)));
         ASSERT_TRUE(imported.isOk()) << imported.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         const Placed buy = t.place(kClient, "GOLD", 1);
         ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
         EXPECT_EQ(buy.price() == exact(QStringLiteral("1051")), saved) << buy.price().toText().toStdString();
         ASSERT_TRUE(t.place(kClient, "GOLD", 1, "SELL").filled());
     }},

    // The exchange's Odd Lot switch: NSE is seeded on (10 units of NIFTY's 50 fill), then turned
    // off by the administrator's exchange settings.
    {"ExchangeOddLotOff", [](SettingEffectTest& t) { t.saveExchangeSwitch(1, "odd_lot", false); },
     [](SettingEffectTest& t, bool saved) {
         const Placed part = t.place(kClient, "NIFTY", 0.2);
         EXPECT_EQ(part.filled(), !saved) << part.message.toStdString();
         if (saved) {
             EXPECT_EQ(part.message,
                       QStringLiteral("NIFTY trades in whole lots only: 10 is not a multiple of its lot size 50."));
         } else {
             ASSERT_TRUE(t.place(kClient, "NIFTY", 0.2, "SELL").filled());
         }
     }},
    // The exchange's Order Type switch: MCX is seeded with every type, then saved "Market" only.
    {"ExchangeOrderTypes", [](SettingEffectTest& t) { t.saveExchangeSwitch(2, "order_types", "Market"); },
     [](SettingEffectTest& t, bool saved) {
         const Placed limit = t.placeTyped(kClient, "GOLD", "BUY", "LIMIT", 900);
         EXPECT_EQ(limit.status, saved ? 422 : 200) << limit.message.toStdString();
         if (saved) {
             EXPECT_EQ(limit.message, QStringLiteral("LIMIT orders are not allowed on MCX."));
         }
         EXPECT_TRUE(t.place(kClient, "GOLD", 1).filled()) << "a market order trades";
     }},

    // The exchange's Allow Trade attribute (its market price type): MCX seeded "Full", saved
    // "Close" or "Block". Either refuses a lot that opens a position; the lot bought before is
    // still sold, as a position can always be closed.
    {"ExchangeAllowTradeClose", [](SettingEffectTest& t) { t.saveAllowTrade("Close"); },
     [](SettingEffectTest& t, bool saved) {
         t.checkAllowTrade(saved, QStringLiteral("MCX is close only: only an order that reduces a position is taken."),
                           QStringLiteral("Close"));
     }},
    {"ExchangeAllowTradeBlock", [](SettingEffectTest& t) { t.saveAllowTrade("Block"); },
     [](SettingEffectTest& t, bool saved) {
         t.checkAllowTrade(saved,
                           QStringLiteral("Trading in MCX is blocked: only an order that reduces a position is taken."),
                           QStringLiteral("Block"));
     }},
    // A symbol's own attribute, as the Allow Trade tab's symbol detail saves it, over its
    // exchange's: GOLD saved "Close" while MCX stays "Full"; SILVER trades on.
    {"SymbolAllowTradeClose",
     [](SettingEffectTest& t) {
         t.as(QStringLiteral("superadmin"));
         symbol_settings::SymbolSettingsDatasourceImpl source(t.layer().apiType(), t.layer().api(),
                                                              std::make_shared<symbol_settings::SymbolLookupCache>());
         symbol_settings::SymbolBulkFields fields;
         fields.tradeAttribute = QStringLiteral("CLOSE");
         const auto saved = *runTask(source.bulkUpdateSymbols(
             QJsonArray{symbol_settings::SymbolWriteBodies::bulkItem(1, fields)}, QStringLiteral("MCX"), 2));
         ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         t.checkAllowTrade(saved, QStringLiteral("GOLD is close only: only an order that reduces a position is taken."),
                           QStringLiteral("Close"));
         if (saved) {
             EXPECT_EQ(t.ticket(kClient, 2)->tradeAttribute, QStringLiteral("Full"));
             EXPECT_TRUE(t.place(kClient, "SILVER", 1).filled()) << "the exchange's other symbols trade on";
         }
     }},

    // A symbol's Allow Trade flag in the symbol master, as its bulk update saves it: GOLD seeded
    // Yes, saved No. A lot that opens a position is refused; the lot bought before is still sold.
    {"SymbolAllowTradeNo",
     [](SettingEffectTest& t) {
         t.as(QStringLiteral("superadmin"));
         symbol_settings::SymbolSettingsDatasourceImpl source(t.layer().apiType(), t.layer().api(),
                                                              std::make_shared<symbol_settings::SymbolLookupCache>());
         symbol_settings::SymbolBulkFields fields;
         fields.allowTrade = false;
         const auto saved = *runTask(source.bulkUpdateSymbols(
             QJsonArray{symbol_settings::SymbolWriteBodies::bulkItem(1, fields)}, QStringLiteral("MCX"), 2));
         ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         t.checkAllowTrade(
             saved, QStringLiteral("Trading in GOLD is not allowed: only an order that reduces a position is taken."));
         if (saved) {
             EXPECT_TRUE(t.place(kClient, "SILVER", 1).filled()) << "the exchange's other symbols trade on";
         }
     }},

    // The administrator's MCX margins as the floors of a client under a master without MCX
    // margins of its own: seeded 5,000 a lot (10,000 carried forward), saved 7,000 (14,000).
    {"AdministratorsMarginFloors",
     [](SettingEffectTest& t) {
         t.as(QStringLiteral("superadmin"));
         trade_settings::TradeSettingsUpdatePayload payload;
         payload.marginType = QStringLiteral("AMOUNT");
         payload.marginAmt = 7000;
         payload.cfMarginAmt = 14000;
         const auto saved = *runTask(t.tradeSettingsRepository()->updateTradeSettings(payload, {2}, {}));
         ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         t.as(kMaster);
         const auto save = [&t](double intraday, double carried) {
             const QJsonObject section{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2},
                                                                            {"margin_type", "AMOUNT"},
                                                                            {"margin_amt", intraday},
                                                                            {"cf_margin_amt", carried}}}}};
             return *runTask(t.api().updateSpecificApi(
                 t.url(QStringLiteral("/api/v1/users/%1/sections/trade_settings").arg(kClientId)),
                 QJsonValue(QJsonObject{{"payload", section}})));
         };
         const ApiResponse intraday = save(6000, 20000);
         EXPECT_EQ(intraday.status(), saved ? 422 : 200);
         const ApiResponse carried = save(8000, 12000);
         EXPECT_EQ(carried.status(), saved ? 422 : 200);
         if (saved) {
             EXPECT_EQ(replyMessage(intraday),
                       QStringLiteral("Margin for MCX cannot be less than parent value (7000)."));
             EXPECT_EQ(replyMessage(carried),
                       QStringLiteral("Margin for MCX cannot be less than parent value (14000)."));
         }
         EXPECT_EQ(save(1, 20000).status(), 422) << "never 1 a lot";
     }},

    // The administrator's MCX percentages as the floors of that client: none seeded (MCX margins
    // by amount), saved 6 % intraday and 12 % carried forward.
    {"AdministratorsPercentFloors",
     [](SettingEffectTest& t) {
         t.as(QStringLiteral("superadmin"));
         trade_settings::TradeSettingsUpdatePayload payload;
         payload.marginType = QStringLiteral("PERCENTAGE");
         payload.marginPct = 6;
         payload.cfMarginPct = 12;
         const auto saved = *runTask(t.tradeSettingsRepository()->updateTradeSettings(payload, {2}, {}));
         ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         t.as(kMaster);
         const auto save = [&t](double intraday, double carried) {
             const QJsonObject section{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2},
                                                                            {"margin_type", "PERCENTAGE"},
                                                                            {"margin_pct", intraday},
                                                                            {"cf_margin_pct", carried}}}}};
             return *runTask(t.api().updateSpecificApi(
                 t.url(QStringLiteral("/api/v1/users/%1/sections/trade_settings").arg(kClientId)),
                 QJsonValue(QJsonObject{{"payload", section}})));
         };
         const ApiResponse intraday = save(5, 20);
         EXPECT_EQ(intraday.status(), saved ? 422 : 200);
         const ApiResponse carried = save(8, 10);
         EXPECT_EQ(carried.status(), saved ? 422 : 200);
         if (saved) {
             EXPECT_EQ(replyMessage(intraday), QStringLiteral("Margin for MCX cannot be less than parent value (6)."));
             EXPECT_EQ(replyMessage(carried), QStringLiteral("Margin for MCX cannot be less than parent value (12)."));
         }
     }},
    // The administrator's COMEX brokerage as the floors of a client whose master has no COMEX
    // brokerage of its own: seeded 150 a crore and 25 a lot, saved 200 and 40.
    {"AdministratorsBrokerageFloors",
     [](SettingEffectTest& t) {
         t.as(QStringLiteral("superadmin"));
         trade_settings::TradeSettingsUpdatePayload payload;
         payload.brokerageType = QStringLiteral("BOTH");
         payload.brokerageTurnover = 200;
         payload.brokerageLot = 40;
         const auto saved = *runTask(t.tradeSettingsRepository()->updateTradeSettings(payload, {3}, {}));
         ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         t.as(kMaster);
         const auto save = [&t](double perCrore, double perLot) {
             const QJsonObject section{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 3},
                                                                            {"brokerage_type", "BOTH"},
                                                                            {"brokerage_per_cr", perCrore},
                                                                            {"brokerage_per_lot", perLot}}}}};
             return *runTask(t.api().updateSpecificApi(
                 t.url(QStringLiteral("/api/v1/users/%1/sections/brokerage_settings").arg(kClientId)),
                 QJsonValue(QJsonObject{{"payload", section}})));
         };
         const ApiResponse turnover = save(180, 45);
         EXPECT_EQ(turnover.status(), saved ? 422 : 200);
         const ApiResponse lot = save(250, 30);
         EXPECT_EQ(lot.status(), saved ? 422 : 200);
         if (saved) {
             EXPECT_EQ(replyMessage(turnover), QStringLiteral("Brokerage cannot be less than parent value (200)"));
             EXPECT_EQ(replyMessage(lot), QStringLiteral("Brokerage cannot be less than parent value (40)"));
         }
     }},
    // The administrator's leverage, trade seconds and carry-forward time of MCX govern no order,
    // fill or charge; what they change is what the Trade Settings screen reads back (the
    // screen's own reader over the reply): seeded "01:20", 30 and 10:00:00, saved "01:50", 45
    // and 11:30:00.
    {"AdministratorsTradeTermsReadBack",
     [](SettingEffectTest& t) {
         t.as(QStringLiteral("superadmin"));
         trade_settings::TradeSettingsUpdatePayload leverage;
         leverage.leverage = QStringLiteral("01:50");
         trade_settings::TradeSettingsUpdatePayload seconds;
         seconds.tradeSeconds = 45;
         trade_settings::TradeSettingsUpdatePayload margin;
         margin.marginType = QStringLiteral("AMOUNT");
         margin.marginAmt = 5000;
         margin.cfMarginAmt = 10000;
         margin.cfExecutedAt = QStringLiteral("11:30:00");
         for (const trade_settings::TradeSettingsUpdatePayload& payload : {leverage, seconds, margin}) {
             const auto saved = *runTask(t.tradeSettingsRepository()->updateTradeSettings(payload, {2}, {}));
             ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
         }
     },
     [](SettingEffectTest& t, bool saved) {
         t.as(QStringLiteral("superadmin"));
         const auto read = *runTask(t.tradeSettingsRepository()->getTradeSettings(1, 100, QString()));
         ASSERT_TRUE(read.isOk()) << read.failure().message().toStdString();
         std::optional<trade_settings::TradeSetting> mcx;
         for (const trade_settings::TradeSetting& row : read.value())
             if (row.exchangeId == 2 && !row.isSymbolRow())
                 mcx = row;
         ASSERT_TRUE(mcx);
         EXPECT_EQ(mcx->leverageMultiplier, saved ? "01:50" : "01:20");
         EXPECT_EQ(mcx->tradeSecondsLimit, std::optional<QString>(saved ? "45" : "30"));
         EXPECT_EQ(mcx->cfExecutedAtUtc, std::optional<QString>(saved ? "11:30:00" : "10:00:00"));
     }},

    // The credit of a client's personal details, as its details dialog saves it: the credit its
    // positions summary (the footer's figure) reads, and so its free margin for the next order.
    {"PersonalDetailsCredit",
     [](SettingEffectTest& t) {
         t.saveSection(kClientId, QStringLiteral("personal_details"),
                       QJsonObject{{"name", "OTP Client"}, {"mobile_no", "9876543210"}, {"credit", 87654}});
     },
     [](SettingEffectTest& t, bool saved) {
         t.as(kClient);
         const ApiResponse summary = *runTask(t.api().getApi(t.url(QStringLiteral("/api/v1/positions/summary"))));
         ASSERT_EQ(summary.status(), 200);
         const QJsonValue credit = summary.data.toObject().value("data").toObject().value("credit_balance");
         EXPECT_EQ(credit.toString() == u"87654.00", saved) << credit.toString().toStdString();
     }},
    // The master's sharing, as its details dialog saves it: seeded 40 % of a client's P&L and none
    // of its brokerage, saved 30 % and 25 %. A Gold lot the client buys and sells back loses the
    // spread and pays brokerage; the master's P&L report keeps its shares of both (the house
    // takes the other side of the client's P&L).
    {"ProfitLossSharing",
     [](SettingEffectTest& t) {
         t.saveSection(3, QStringLiteral("profit_loss_sharing"),
                       ProfitLossSharingSectionRequest{2, QStringLiteral("30"), QStringLiteral("25")}
                           .toJson()
                           .value("payload")
                           .toObject());
     },
     [](SettingEffectTest& t, bool saved) {
         ASSERT_TRUE(t.place(kClient, "GOLD", 1).filled());
         ASSERT_TRUE(t.place(kClient, "GOLD", 1, "SELL").filled());
         t.as(kMaster);
         const ApiResponse report = *runTask(t.api().getApi(t.url(QStringLiteral("/api/v1/reports/children/pnl"))));
         QJsonObject row;
         for (const QJsonValue& record : report.data.toObject().value("data").toObject().value("records").toArray())
             if (record.toObject().value("username").toString() == kClient)
                 row = record.toObject();
         ASSERT_FALSE(row.isEmpty()) << "no row of the client";
         const auto amountOf = [&row](const char* key) {
             const QJsonValue v = row.value(QLatin1String(key));
             return v.isString() ? exact(v.toString()) : exact(v.toDouble());
         };
         const DecimalAmount realised = amountOf("realised_pnl");
         const DecimalAmount brokerage = amountOf("brk");
         ASSERT_TRUE(realised.isNegative() && brokerage > DecimalAmount());
         const auto share = [](const DecimalAmount& amount, int pct) {
             return amount.times(pct).value_or(DecimalAmount()).dividedBy(100).value_or(DecimalAmount()).toFixed(2);
         };
         EXPECT_EQ(amountOf("our_pnl").toFixed(2), share(-realised, saved ? 30 : 40));
         EXPECT_EQ(amountOf("our_brk").toFixed(2), share(brokerage, saved ? 25 : 0));
     }},
    // A master's exchange minutes are its clients' floors: NSE seeded 60 (profit square-off) and
    // 5 (stop-loss and limit time restriction), saved 40 and 30. A client's 50 and 10 is refused
    // for the first before and for the second after.
    {"ExchangeSettingsMinuteFloors",
     [](SettingEffectTest& t) {
         t.saveSection(3, QStringLiteral("exchange_settings"),
                       QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1},
                                                                        {"profit_square_off", 40},
                                                                        {"sl_limit_time_restriction", 30}}}}});
     },
     [](SettingEffectTest& t, bool saved) {
         t.as(kMaster);
         const QJsonObject section{
             {"exchanges", QJsonArray{QJsonObject{
                               {"exchange_id", 1}, {"profit_square_off", 50}, {"sl_limit_time_restriction", 10}}}}};
         const ApiResponse client = *runTask(t.api().updateSpecificApi(
             t.url(QStringLiteral("/api/v1/users/%1/sections/exchange_settings").arg(kClientId)),
             QJsonValue(QJsonObject{{"payload", section}})));
         EXPECT_EQ(client.status(), 422);
         EXPECT_EQ(replyMessage(client), saved
                                             ? QStringLiteral("Time restriction for NSE must be >= parent (30 min).")
                                             : QStringLiteral("Profit square off for NSE must be >= parent (60 min)."));
     }},
    // MCX's Auto Tick Size switch governs no order the sandbox takes: what it changes is what the
    // exchange settings screen reads back (its own reader over the list). Seeded off, saved on.
    {"ExchangeAutoTickSize", [](SettingEffectTest& t) { t.saveExchangeSwitch(2, "auto_tick_size", true); },
     [](SettingEffectTest& t, bool saved) {
         t.as(QStringLiteral("superadmin"));
         exchange_settings::ExchangeSettingsRepositoryImpl exchanges(t.layer().apiType(), t.layer().api());
         const auto listed = *runTask(exchanges.getExchangeSettings(1, 100, QString()));
         ASSERT_TRUE(listed.data) << listed.message.value_or("").toStdString();
         bool found = false;
         for (const exchange_settings::ExchangeSettingApiRecord& record : listed.data->data.records)
             if (record.id == 2) {
                 found = true;
                 EXPECT_EQ(record.settings.autoTickSize, saved);
             }
         EXPECT_TRUE(found);
     }},
    // A user's symbol settings govern no order of their own (a symbol's lot limits are its
    // script quantity's): what they change is the section staff read back in the user's details.
    {"SymbolSettingsReadBack",
     [](SettingEffectTest& t) {
         t.saveSection(kClientId, QStringLiteral("symbol_settings"),
                       QJsonObject{{"symbols", QJsonArray{QJsonObject{{"symbol_id", 1}, {"max_lots", 7}}}}});
     },
     [](SettingEffectTest& t, bool saved) {
         t.as(kMaster);
         UserDetailsRemoteDataSource source(t.layer().apiType(), t.layer().api());
         const auto details = *runTask(source.getUserDetailsForEdit(QString::number(kClientId), true));
         ASSERT_TRUE(details.isOk() && details.value())
             << (details.isOk() ? "no details" : details.failure().message().toStdString());
         bool listed = false;
         for (const QJsonObject& symbol : details.value()->details.sections.symbolSettings)
             listed = listed || (symbol.value("symbol_id").toInt() == 1 && symbol.value("max_lots").toInt() == 7);
         EXPECT_EQ(listed, saved);
     }},
    // The administrator's equity terms of NSE (its intraday and carried turnover brokerage and its
    // interest) are the floors and defaults the Equity tab offers a user, and apply to no order of
    // their own: what they change is what the Trade Settings screen reads back. Seeded 30, 60,
    // 12 % from day 3; saved 35, 70, 14 % from day 5.
    {"AdministratorsEquityTermsReadBack",
     [](SettingEffectTest& t) {
         const std::optional<trade_settings::TradeSetting> nse = t.adminTradeSetting(1);
         ASSERT_TRUE(nse);
         const QJsonObject body = trade_settings::EquityExchangeTradeSettingsPayload::build(
             *nse, trade_settings::EquityExchangeTradeSettingsChanges{
                       .intradayTurnover = 35, .cfTurnover = 70, .interestPctPerAnnum = 14, .interestStartDay = 5});
         const auto saved = *runTask(t.tradeSettingsRepository()->saveEquityExchanges({{1, body}}));
         ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
     },
     [](SettingEffectTest& t, bool saved) {
         const std::optional<trade_settings::TradeSetting> nse = t.adminTradeSetting(1);
         ASSERT_TRUE(nse);
         EXPECT_EQ(nse->intradayBrokerageTurnover, std::optional<QString>(saved ? "35" : "30"));
         EXPECT_EQ(nse->cfBrokerageTurnover, std::optional<QString>(saved ? "70" : "60"));
         EXPECT_EQ(nse->interestPctPerAnnum, std::optional<QString>(saved ? "14" : "12"));
         EXPECT_EQ(nse->interestStartDay, std::optional<QString>(saved ? "5" : "3"));
     }},
    // Bet lock and auto square-off govern no order the sandbox takes; what they change is what the
    // user's own session is told (its details' switches, which its screens read).
    {"LockAndSquareOffSwitchesReachTheSession",
     [](SettingEffectTest& t) {
         // One save of the section, as the triggers step sends every switch together.
         t.saveSection(kClientId, QStringLiteral("trigger_settings"),
                       AdminTriggerSettingsSectionRequest{{{305, QStringLiteral("bet_lock"), QJsonValue(true)},
                                                           {303, QStringLiteral("auto_square_off"), QJsonValue(true)}}}
                           .toJson()
                           .value("payload")
                           .toObject());
     },
     [](SettingEffectTest& t, bool saved) {
         const QJsonObject triggers = t.ownTriggers(kClient);
         for (const char* key : {"bet_lock", "auto_square_off"})
             EXPECT_EQ(sandbox::effectiveTrigger(triggers, QLatin1String(key)).value_or(false), saved) << key;
     }},

    // The staff permissions, each switched off in the user's trigger settings: the request it
    // governs, taken before, is refused after in the server's words.
    {"CancelOrderOff", [](SettingEffectTest& t) { t.saveTrigger(kClientId, "cancel_order", false); },
     [](SettingEffectTest& t, bool saved) {
         const Placed resting = t.placeTyped(kClient, "GOLD", "BUY", "LIMIT", 900);
         ASSERT_EQ(resting.status, 200) << resting.message.toStdString();
         const ApiResponse cancelled = t.act(kClient, "DELETE", resting.id());
         EXPECT_EQ(cancelled.status(), saved ? 403 : 200);
         if (saved) {
             EXPECT_EQ(replyMessage(cancelled), QStringLiteral("You are not allowed to cancel orders."));
         }
     }},
    {"ModifyPendingOrderOff", [](SettingEffectTest& t) { t.saveTrigger(kClientId, "modify_pending_order", false); },
     [](SettingEffectTest& t, bool saved) {
         const Placed resting = t.placeTyped(kClient, "GOLD", "BUY", "LIMIT", 900);
         ASSERT_EQ(resting.status, 200) << resting.message.toStdString();
         const ApiResponse changed = t.act(kClient, "PATCH", resting.id(), QJsonObject{{"price", "905"}});
         EXPECT_EQ(changed.status(), saved ? 403 : 200);
         if (saved) {
             EXPECT_EQ(replyMessage(changed), QStringLiteral("You are not allowed to modify pending orders."));
         }
     }},
    {"DeleteTradeOff", [](SettingEffectTest& t) { t.saveTrigger(2, "delete_trade", false); },
     [](SettingEffectTest& t, bool saved) {
         const Placed fill = t.place(kClient, "GOLD", 1);
         ASSERT_TRUE(fill.filled()) << fill.message.toStdString();
         const ApiResponse removed = t.act(QStringLiteral("admin"), "DELETE", fill.id());
         EXPECT_EQ(removed.status(), saved ? 403 : 200);
         if (saved) {
             EXPECT_EQ(replyMessage(removed), QStringLiteral("You are not allowed to delete trades."));
         }
     }},
    {"AddMasterOff", [](SettingEffectTest& t) { t.saveTrigger(3, "add_master", false); },
     [](SettingEffectTest& t, bool saved) {
         t.as(kMaster);
         const ApiResponse draft = *runTask(t.api().postApi(t.url(QStringLiteral("/api/v1/user-create-drafts")),
                                                            QJsonValue(QJsonObject{{"role", "MASTER"}})));
         EXPECT_EQ(draft.status(), saved ? 403 : 201);
         if (saved) {
             EXPECT_EQ(replyMessage(draft), QStringLiteral("You are not allowed to create masters."));
         }
     }},
    {"CanDoSettlementOff", [](SettingEffectTest& t) { t.saveTrigger(2, "can_do_settlement", false); },
     [](SettingEffectTest& t, bool saved) {
         t.as(QStringLiteral("admin"));
         // No period 0: refused as not found while the switch is on, before any run is queued.
         const ApiResponse run = *runTask(t.api().postApi(t.url(QStringLiteral("/api/v1/admin/settlement/run-async")),
                                                          QJsonValue(QJsonObject{{"settlement_period_id", 0}})));
         EXPECT_EQ(run.status(), saved ? 403 : 404);
         if (saved) {
             EXPECT_EQ(replyMessage(run), QStringLiteral("You are not allowed to run settlements."));
         }
     }},
    // What the user's own session is told: its details' switch, which its screens read.
    {"ShowPlOff", [](SettingEffectTest& t) { t.saveTrigger(3, "show_p_l", false); },
     [](SettingEffectTest& t, bool saved) {
         const QJsonObject triggers = t.ownTriggers(kMaster);
         EXPECT_EQ(sandbox::effectiveTrigger(triggers, QStringLiteral("show_p_l")), std::optional<bool>(!saved));
     }},
    // The account's "status" switch and the first sign-in's password switch, met by the user's next
    // sign-in (the client signing in with its password).
    {"StatusOff", [](SettingEffectTest& t) { t.saveTrigger(kPasswordClientId, "status", false); },
     [](SettingEffectTest& t, bool saved) {
         const ApiResponse signIn = t.signInWithPassword();
         EXPECT_EQ(signIn.status(), saved ? 403 : 200);
         if (saved) {
             EXPECT_EQ(replyMessage(signIn), QStringLiteral("Your account is inactive. Contact your administrator."));
         }
     }},
    {"ChangePasswordFirstTimeOn",
     [](SettingEffectTest& t) { t.saveTrigger(kPasswordClientId, "change_password_first_time", true); },
     [](SettingEffectTest& t, bool saved) {
         const ApiResponse signIn = t.signInWithPassword();
         ASSERT_EQ(signIn.status(), 200);
         EXPECT_EQ(signIn.data.toObject().value("data").toObject().value("must_change_password"), QJsonValue(saved));
     }},

    // Sharing (what each level keeps and passes up) is checked by the reports' own rows.
};

TEST_P(SettingEffectTest, TheSavedSettingChangesTheNextOrder) {
    const EffectRow& row = GetParam();
    row.check(*this, false);
    if (HasFatalFailure())
        return;
    row.save(*this);
    if (HasFatalFailure())
        return;
    row.check(*this, true);
}

void PrintTo(const EffectRow& row, std::ostream* out) {
    *out << row.name;
}

INSTANTIATE_TEST_SUITE_P(EverySavedSection, SettingEffectTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<EffectRow>& info) { return std::string(info.param.name); });

// Every key of every desk the sandbox takes (a user's sections and triggers, the administrator's
// trade settings and exchange switches, a user's spreads), with the rows above that show what it
// changes from its seeded value: the next order, fill, charge or report, or, for a key no order,
// fill or charge depends on, what a screen or the user's session reads back. A key the sandbox
// takes with no row here fails, so a new setting comes with a row proving its effect.
struct KeyEffect {
    const char* key;
    std::vector<const char*> rows; // of kRows, at least one
};

const KeyEffect kKeyEffects[] = {
    // Sections.
    {"personal_details", {"PersonalDetailsCredit"}},
    {"profit_loss_sharing", {"ProfitLossSharing"}},
    {"trigger_settings", {"ViewOnly", "CloseOnly", "FreshLimitStopLossOff", "MarketTradeOff"}},
    {"exchange_allow", {"ExchangeAllow", "ExchangeAllowSeededOff"}},
    {"exchange_settings", {"ExchangeSettingsMinuteFloors"}},
    {"high_low_trade_limit", {"HighLowTradeLimit"}},
    {"brokerage_settings", {"BrokerageLotWise", "BrokerageTurnoverWise", "BrokerageBoth", "CarryForwardBrokerage"}},
    {"trade_settings", {"TradeMarginAmountWise", "TradeMarginPercentageWise", "InterestOnTheCarriedValue"}},
    {"spread_settings", {"SpreadImported"}},
    {"client_broker_fees", {"BrokerFee"}},
    {"exchange_position_limits", {"PositionLimits"}},
    {"group_symbols", {"ScriptQuantity"}},
    {"symbol_settings", {"SymbolSettingsReadBack"}},
    {"exchange_intraday_square_off", {"IntradaySquareOff"}},
    // Triggers.
    {"status", {"StatusOff"}},
    {"view_only", {"ViewOnly"}},
    {"close_only", {"CloseOnly"}},
    {"fresh_limit_sl", {"FreshLimitStopLossOff"}},
    {"market_trade", {"MarketTradeOff"}},
    {"auto_square_off", {"LockAndSquareOffSwitchesReachTheSession"}},
    {"add_master", {"AddMasterOff"}},
    {"cancel_order", {"CancelOrderOff"}},
    {"modify_pending_order", {"ModifyPendingOrderOff"}},
    {"delete_trade", {"DeleteTradeOff"}},
    {"show_p_l", {"ShowPlOff"}},
    {"can_do_settlement", {"CanDoSettlementOff"}},
    {"bet_lock", {"LockAndSquareOffSwitchesReachTheSession"}},
    {"change_password_first_time", {"ChangePasswordFirstTimeOn"}},
    // The administrator's trade settings of an exchange.
    {"margin_type", {"TradeSettingsAmountWise", "TradeSettingsBoth"}},
    {"margin_pct", {"TradeSettingsBoth", "AdministratorsPercentFloors", "AdministratorsMarginsAsItsViewsShowThem"}},
    {"margin_amt", {"TradeSettingsAmountWise", "TradeSettingsBoth", "AdministratorsMarginFloors"}},
    {"cf_margin_pct", {"AdministratorsPercentFloors"}},
    {"cf_margin_amt", {"AdministratorsMarginFloors"}},
    {"brokerage_type", {"AdministratorsBrokerageFloors"}},
    {"brokerage_turnover", {"AdministratorsBrokerageFloors"}},
    {"brokerage_lot", {"AdministratorsBrokerageFloors", "AdministratorsBrokerageAsItsDetailsShowIt"}},
    {"intra_day_brokerage_turnover", {"AdministratorsEquityTermsReadBack"}},
    {"cf_brokerage_turnover", {"AdministratorsEquityTermsReadBack"}},
    {"interest_pct_per_annum", {"AdministratorsEquityTermsReadBack", "InterestOnTheCarriedValue"}},
    {"interest_start_day", {"AdministratorsEquityTermsReadBack", "InterestOnTheCarriedValue"}},
    {"leverage", {"AdministratorsTradeTermsReadBack"}},
    {"trade_seconds", {"AdministratorsTradeTermsReadBack"}},
    {"cf_executed_at", {"AdministratorsTradeTermsReadBack"}},
    // The administrator's exchange switches.
    {"order_types", {"ExchangeOrderTypes"}},
    {"odd_lot", {"ExchangeOddLotOff"}},
    {"auto_tick_size", {"ExchangeAutoTickSize"}},
    {"market_price_type", {"ExchangeAllowTradeClose", "ExchangeAllowTradeBlock"}},
    // A user's own spread of a symbol.
    {"spread_pct", {"SpreadImported"}},
};

QString effectKeyForm(QString key) {
    key = key.toLower();
    key.remove(QRegularExpression(QStringLiteral("[\\s_-]")));
    return key;
}

TEST_F(SettingEffectTest, EveryKeyTheSandboxTakesHasAnEffectRow) {
    // The keys as the sandbox's own code names them: the sections a details save takes and the
    // settings tabs keep, every role's trigger definitions and the triggers users are seeded with.
    QStringList keys = sandbox::effectiveSectionKeys();
    keys.append(sandbox::effectiveTabSectionKeys());
    as(QStringLiteral("superadmin"));
    for (const char* role : {"ADMIN", "MASTER", "CLIENT"}) {
        const ApiResponse reply = *runTask(api().getApi(
            url(QStringLiteral("/api/v1/users/trigger-setting-definitions?role=%1").arg(QLatin1String(role)))));
        const QJsonArray records = reply.data.toObject().value("data").toObject().value("records").toArray();
        ASSERT_FALSE(records.isEmpty()) << role;
        for (const QJsonValue& definition : records)
            keys.append(definition.toObject().value("key").toString());
    }
    const sandbox::UserDirectory& directory = sandbox::UserDirectory::standard();
    for (const int id : {3, kClientId, restrictedUser()}) {
        const sandbox::DirectoryUser* user = directory.byId(id);
        ASSERT_NE(user, nullptr) << id;
        for (const QJsonValue& setting : sandbox::directoryDefaultSections(*user, nullptr)
                                             .value("trigger_settings")
                                             .toObject()
                                             .value("settings")
                                             .toArray())
            keys.append(setting.toObject().value("key").toString());
    }

    // The administrator's trade settings and exchange switches as they apply (every listed
    // exchange's, seeded), and a user's spread entries; who and when a record names is no setting.
    const QSet<QString> record{
        QStringLiteral("id"),          QStringLiteral("exchange_id"), QStringLiteral("exchange_name"),
        QStringLiteral("market_kind"), QStringLiteral("updated_at"),  QStringLiteral("updated_by"),
        QStringLiteral("symbol_id")};
    for (const sandbox::CatalogueExchange& exchange : sandbox::catalogueListedExchanges(server())) {
        for (const QString& key : sandbox::tradeSettingsExchangeRecord(server(), exchange.id).keys())
            if (!record.contains(key))
                keys.append(key);
        for (const QString& key : sandbox::exchangeAdminSettings(server(), exchange.id).keys())
            if (!record.contains(key))
                keys.append(key);
    }
    for (const QJsonValue& spread :
         sandbox::effectiveSection(server(), kClientId, QStringLiteral("spread_settings")).value("symbols").toArray())
        for (const QString& key : spread.toObject().keys())
            if (!record.contains(key))
                keys.append(key);

    QHash<QString, const KeyEffect*> entries;
    for (const KeyEffect& entry : kKeyEffects)
        entries.insert(effectKeyForm(QLatin1String(entry.key)), &entry);
    QSet<QString> rows;
    for (const EffectRow& row : kRows)
        rows.insert(QLatin1String(row.name));
    for (const QString& key : std::as_const(keys)) {
        const KeyEffect* entry = entries.value(effectKeyForm(key));
        ASSERT_NE(entry, nullptr) << "no effect row for " << key.toStdString();
        EXPECT_FALSE(entry->rows.empty()) << key.toStdString() << ": no row proves its effect";
        for (const char* name : entry->rows)
            EXPECT_TRUE(rows.contains(QLatin1String(name))) << key.toStdString() << ": no row " << name;
    }
}

// The maximum the order ticket is told is the one an order is held to: with no script quantity
// setting of its own the user trades GOLD under the default of 50 lots an order, once saved under
// its own 3. An order that opens or adds above the maximum is refused; one that only reduces the
// position held passes at any size.
TEST_F(SettingEffectTest, AnOrderIsHeldToTheMaximumLotsItsTicketShows) {
    struct Step {
        const char* side;
        double lots;
        const char* refusal; // none: it fills
    };
    struct Phase {
        bool saved;
        double told;
        std::vector<Step> steps;
    };
    const Phase phases[] = {
        {false,
         50,
         {{"BUY", 50, nullptr},
          {"BUY", 50, nullptr},
          {"BUY", 51, "Lots 51 are above the limit of 50 for GOLD."},
          {"SELL", 100, nullptr},
          {"SELL", 60, "Lots 60 are above the limit of 50 for GOLD."},
          {"BUY", 20, nullptr}}},
        {true,
         3,
         {{"BUY", 4, "Lots 4 are above the limit of 3 for GOLD."},
          {"SELL", 20, nullptr},
          {"SELL", 4, "Lots 4 are above the limit of 3 for GOLD."},
          {"SELL", 3, nullptr},
          {"BUY", 3, nullptr}}},
    };
    // Credit enough for a hundred lots' margin, so that only the maximum refuses an order.
    as(QStringLiteral("admin"));
    const ApiResponse credited = *runTask(api().postApi(
        url(QStringLiteral("/api/v1/wallet/transfer-credit")),
        QJsonValue(QJsonObject{{"to_profile_id", kClientId}, {"amount", "1000000"}, {"idempotency_key", "max-lots"}})));
    ASSERT_EQ(credited.status(), 200) << replyMessage(credited).toStdString();
    for (const Phase& phase : phases) {
        if (phase.saved) {
            as(kMaster);
            UserQuantitySettingsRepositoryImpl quantity(layer().apiType(), layer().api(), details);
            const auto saved = *runTask(quantity.updateUserQuantitySettings(
                GetUserQuantitySettingsParams{QString::number(kClientId), 2, 21, QStringLiteral("MCX")},
                UpdateUserQuantitySettingsParams{QString::number(kClientId),
                                                 {{2, 21, 1, QStringLiteral("LOT"), 300, 3, 100, 1}}}));
            ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
        }
        const std::optional<SymbolTradeContext> context = ticket(kClient, 1);
        ASSERT_TRUE(context);
        EXPECT_TRUE(context->groupSymbol.isLotType());
        EXPECT_EQ(context->groupSymbol.displayMax(), phase.told) << "saved " << phase.saved;
        for (const Step& step : phase.steps) {
            const Placed placed = place(kClient, "GOLD", step.lots, step.side);
            const std::string what = std::string(phase.saved ? "saved: " : "seeded: ") + step.side + " " +
                                     std::to_string(int(step.lots)) + " lots";
            EXPECT_EQ(placed.filled(), step.refusal == nullptr) << what << ": " << placed.message.toStdString();
            if (step.refusal) {
                EXPECT_EQ(placed.message.toStdString(), step.refusal) << what;
            }
        }
    }
}

// A user's orders are held to the quantity limits of its group (the client's NSE group, NSE_X,
// where NIFTY is limited to 1,001 units an order), as the group's symbols and the ticket show them,
// seeded and as the administrator writes them; a sale that reduces the position is not held.
TEST_F(SettingEffectTest, AnOrderIsHeldToTheQuantityLimitOfItsGroup) {
    struct Phase {
        const char* name;
        std::optional<qint64> written; // the group's maximum the administrator writes first
        double told;
        std::vector<std::pair<double, const char*>> buys; // lots, and the refusal (none: it fills)
    };
    const Phase phases[] = {
        {"seeded", {}, 1001, {{21, "Quantity 1050 is above the limit of 1001 for NIFTY."}, {20, nullptr}}},
        {"written", 600, 600, {{13, "Quantity 650 is above the limit of 600 for NIFTY."}, {12, nullptr}}},
    };
    as(QStringLiteral("admin"));
    const ApiResponse credited = *runTask(
        api().postApi(url(QStringLiteral("/api/v1/wallet/transfer-credit")),
                      QJsonValue(QJsonObject{
                          {"to_profile_id", kClientId}, {"amount", "1000000"}, {"idempotency_key", "group-qty"}})));
    ASSERT_EQ(credited.status(), 200) << replyMessage(credited).toStdString();
    const auto groupMax = [this] {
        as(QStringLiteral("admin"));
        const ApiResponse read =
            *runTask(api().getApi(url(QStringLiteral("/api/v1/admin/groups/1/groups/11/symbols?pageSize=500"))));
        for (const QJsonValue& record : read.data.toObject().value("data").toObject().value("records").toArray())
            if (record.toObject().value("id").toInteger() == 4)
                return record.toObject().value("quantity_max").toDouble();
        return -1.0;
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        if (phase.written) {
            as(QStringLiteral("superadmin"));
            const ApiResponse written = *runTask(api().putApi(
                url(QStringLiteral("/api/v1/admin/groups/1/groups/11/symbols/4")),
                QJsonValue(QJsonObject{
                    {"quantity_max", *phase.written}, {"lot_max", 50}, {"break_quantity", 100}, {"break_up_lot", 5}})));
            ASSERT_EQ(written.status(), 200) << replyMessage(written).toStdString();
        }
        EXPECT_EQ(groupMax(), phase.told);
        // The client's Quantity Settings tab, as its master opens it on the group: catalogue
        // symbols, NIFTY's row the limit its orders are held to.
        as(kMaster);
        UserQuantitySettingsRepositoryImpl tab(layer().apiType(), layer().api(), details);
        const auto rows = *runTask(tab.getUserQuantitySettings({QString::number(kClientId), 1, 11, QString()}));
        ASSERT_TRUE(rows.isOk()) << rows.failure().message().toStdString();
        std::optional<UserQuantitySetting> nifty;
        for (const UserQuantitySetting& row : rows.value()) {
            EXPECT_NE(sandbox::catalogueSymbolById(row.symbolId), nullptr) << row.symbol.toStdString();
            if (row.symbolId == 4)
                nifty = row;
        }
        ASSERT_TRUE(nifty) << rows.value().size() << " rows";
        EXPECT_TRUE(nifty->isQuantityRow());
        EXPECT_EQ(nifty->quantityMax, qint64(phase.told));
        const std::optional<SymbolTradeContext> context = ticket(kClient, 4);
        ASSERT_TRUE(context);
        EXPECT_FALSE(context->groupSymbol.isLotType());
        EXPECT_EQ(context->groupSymbol.displayMax(), phase.told);
        for (const auto& [lots, refusal] : phase.buys) {
            const Placed placed = place(kClient, "NIFTY", lots);
            EXPECT_EQ(placed.filled(), refusal == nullptr) << lots << " lots: " << placed.message.toStdString();
            if (refusal) {
                EXPECT_EQ(placed.message.toStdString(), refusal);
            }
        }
    }
    const Placed closed = place(kClient, "NIFTY", 32, "SELL");
    EXPECT_TRUE(closed.filled()) << closed.message.toStdString();
}

// A client's NIFTY limit saved in its group NSE_X (at most 100 units an order) is what its
// Quantity Settings tab and its ticket show and what its next order of 150 units is refused by,
// beside the seeded entry that names the symbol and its group without a limit. Moved to NSE_2X,
// it is that group's 1001 units that are shown and bind.
TEST_F(SettingEffectTest, AQuantityLimitSavedInAGroupBindsThatGroupsUser) {
    as(QStringLiteral("admin"));
    const ApiResponse credited = *runTask(
        api().postApi(url(QStringLiteral("/api/v1/wallet/transfer-credit")),
                      QJsonValue(QJsonObject{
                          {"to_profile_id", kClientId}, {"amount", "1000000"}, {"idempotency_key", "moved-group"}})));
    ASSERT_EQ(credited.status(), 200) << replyMessage(credited).toStdString();
    as(kMaster);
    UserQuantitySettingsRepositoryImpl quantity(layer().apiType(), layer().api(), details);
    const auto saved = *runTask(quantity.updateUserQuantitySettings(
        GetUserQuantitySettingsParams{QString::number(kClientId), 1, 11, QString()},
        UpdateUserQuantitySettingsParams{QString::number(kClientId),
                                         {{1, 11, 4, QStringLiteral("QUANTITY"), 100, 2, 50, 1}}}));
    ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();

    const auto moveTo = [this](int userId, qint64 groupId) {
        QJsonArray exchanges;
        for (const QJsonValue& item : sandbox::effectiveSection(server(), userId, QStringLiteral("exchange_allow"))
                                          .value("exchanges")
                                          .toArray()) {
            QJsonObject entry = item.toObject();
            if (entry.value("exchange_id").toInt() == 1)
                entry.insert("groups", QJsonArray{QJsonObject{{"group_id", 11}, {"is_allowed", groupId == 11}},
                                                  QJsonObject{{"group_id", 12}, {"is_allowed", true}}});
            exchanges.append(entry);
        }
        saveSection(userId, QStringLiteral("exchange_allow"), QJsonObject{{"exchanges", exchanges}});
    };
    struct Phase {
        const char* name;
        qint64 group;
        qint64 max;
        const char* refusal; // of 3 lots (150 units); none: it fills
    };
    const Phase phases[] = {
        {"in NSE_X", 11, 100, "Quantity 150 is above the limit of 100 for NIFTY."},
        {"moved to NSE_2X", 12, 1001, nullptr},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        if (phase.group != 11) {
            moveTo(sandbox::SandboxAccounts::byUserName(kMaster)->id, 11); // its master may give NSE_2X
            moveTo(kClientId, phase.group);
        }
        as(kMaster);
        UserQuantitySettingsRepositoryImpl tab(layer().apiType(), layer().api(), details);
        const auto rows =
            *runTask(tab.getUserQuantitySettings({QString::number(kClientId), 1, phase.group, QString()}));
        ASSERT_TRUE(rows.isOk()) << rows.failure().message().toStdString();
        std::optional<qint64> shown;
        for (const UserQuantitySetting& row : rows.value())
            if (row.symbolId == 4)
                shown = row.quantityMax;
        EXPECT_EQ(shown, std::optional<qint64>(phase.max)) << "its Quantity Settings tab";
        const std::optional<SymbolTradeContext> context = ticket(kClient, 4);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->groupSymbol.displayMax(), double(phase.max)) << "its ticket";
        const Placed three = place(kClient, "NIFTY", 3);
        EXPECT_EQ(three.filled(), phase.refusal == nullptr) << three.message.toStdString();
        if (phase.refusal) {
            EXPECT_EQ(three.message, QLatin1String(phase.refusal));
        }
    }
}

// A lot carried over two runs a week apart pays interest once for each day held: the first run
// the days from the start day to its own (3 to 5), the second the seven days since (6 to 12), on
// the value at each run's price; a lot squared off by a run pays none.
TEST_F(SettingEffectTest, InterestIsChargedOnceForEachDayHeld) {
    saveSection(kClientId, QStringLiteral("trade_settings"),
                QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1},
                                                                 {"margin_type", "PERCENTAGE"},
                                                                 {"margin_pct", 10},
                                                                 {"interest_pct_per_annum", 2},
                                                                 {"interest_start_day", 3}}}}});
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    auto now = std::make_shared<QDateTime>(QDate(2026, 12, 14), QTime(5, 0), Qt::UTC);
    engine->setClock([now] { return *now; });
    ASSERT_TRUE(place(kClient, "NIFTY", 1).filled());
    const auto interestOf = [](const QList<sandbox::LedgerBill>& bills) {
        for (const sandbox::LedgerBill& bill : bills)
            if (bill.profileId == kClientId)
                return bill.interest;
        return DecimalAmount();
    };
    *now = now->addDays(4);
    // 50 x 210 = 10,500 x 2 % x 3 / 30.
    EXPECT_EQ(interestOf(sandbox::ledgerSettle(server(), 9300, {QStringLiteral("NSE")},
                                               {{QStringLiteral("NIFTY"), exact(QStringLiteral("210"))}})),
              exact(QStringLiteral("21")));
    *now = now->addDays(7);
    // 50 x 240 = 12,000 x 2 % x 7 / 30 = 56.00.
    EXPECT_EQ(interestOf(sandbox::ledgerSettle(server(), 9301, {QStringLiteral("NSE")},
                                               {{QStringLiteral("NIFTY"), exact(QStringLiteral("240"))}})),
              exact(QStringLiteral("56")));
    *now = now->addDays(7);
    EXPECT_TRUE(interestOf(sandbox::ledgerSettle(server(), 9302, {QStringLiteral("NSE")},
                                                 {{QStringLiteral("NIFTY"), exact(QStringLiteral("240"))}}, false))
                    .isZero())
        << "a square-off carries nothing";
}

// A figure of a reply to the paisa, as text (the amount's own text when it is one).
std::string money(const QJsonValue& value) {
    const QString text = value.isString() ? value.toString() : QString::number(value.toDouble(), 'f', 2);
    const std::optional<DecimalAmount> amount = DecimalAmount::fromText(text);
    return amount ? amount->toFixed(2).toStdString() : "not an amount: " + text.toStdString();
}

// The credit a user is created with, held by its effect: a master made through the wizard's own
// draft writer with a credit of 5,00,000 signs in and finds that credit in its positions summary
// (the footer's figure) and wallet; a credit moved to or from it later moves that figure by the
// amount moved, and an edit of its personal details' credit sets the credit given.
// An administrator has no brokerage of its own: its fills are charged what its brokerage view
// shows, the administrator's trade settings of the symbol (GOLD by the lot on MCX, TCS by the
// turnover on NSE), as they are seeded and as they are saved.
TEST_F(SettingEffectTest, AnAdministratorIsChargedTheTradeSettingsItsBrokerageViewShows) {
    const auto symbolSetting = [this](int exchangeId, const QString& symbol) {
        as(QStringLiteral("admin"));
        const auto page = *runTask(tradeSettingsRepository()->getTradeSettingsSymbols(exchangeId, 1, 100, symbol));
        std::optional<trade_settings::TradeSetting> out;
        if (page.isOk())
            for (const trade_settings::TradeSetting& setting : page.value().items)
                if (setting.symbol == symbol)
                    out = setting;
        return out;
    };
    const auto number = [](const std::optional<QString>& text) { return exact(text.value_or(QStringLiteral("0"))); };
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "saved" : "seeded");
        if (saved) {
            const auto put = [this](const char* path, const QJsonObject& body) {
                as(QStringLiteral("superadmin"));
                return runTask(api().putApi(url(QLatin1String(path)), QJsonValue(body)))->status();
            };
            ASSERT_EQ(
                put("/api/v1/admin/trade-settings/exchanges/bulk",
                    {{"exchange_ids", QJsonArray{1}}, {"brokerage_type", "TURNOVER"}, {"brokerage_turnover", 700}}),
                200);
            const auto gold = symbolSetting(2, QStringLiteral("GOLD"));
            ASSERT_TRUE(gold && gold->symbolId);
            ASSERT_EQ(
                put("/api/v1/admin/trade-settings/symbols/bulk",
                    {{"symbol_ids", QJsonArray{*gold->symbolId}}, {"brokerage_type", "LOT"}, {"brokerage_lot", 45}}),
                200);
        }
        const auto gold = symbolSetting(2, QStringLiteral("GOLD"));
        const auto tcs = symbolSetting(1, QStringLiteral("TCS"));
        ASSERT_TRUE(gold && tcs);
        ASSERT_GT(number(gold->brokerageLot), DecimalAmount());
        ASSERT_GT(number(tcs->brokerageTurnover), DecimalAmount());
        const Placed lots = place(QStringLiteral("admin"), "GOLD", 2);
        ASSERT_TRUE(lots.filled()) << lots.message.toStdString();
        EXPECT_EQ(lots.brokerage(), number(gold->brokerageLot).times(2).value_or(DecimalAmount()))
            << lots.brokerage().toText().toStdString();
        const Placed turnover = place(QStringLiteral("admin"), "TCS", 1);
        ASSERT_TRUE(turnover.filled()) << turnover.message.toStdString();
        const DecimalAmount value = turnover.price()
                                        .times(exact(turnover.order.value("quantity").toVariant().toString()))
                                        .value_or(DecimalAmount());
        EXPECT_EQ(turnover.brokerage(), value.times(number(tcs->brokerageTurnover))
                                            .value_or(DecimalAmount())
                                            .dividedBy(qint64(10'000'000))
                                            .value_or(DecimalAmount())
                                            .rounded(2))
            << turnover.brokerage().toText().toStdString();
    }
}

// The Brk tab of an administrator, as the super administrator opens it from a report, keeps no
// brokerage that would not be charged: its apply is refused in the server's words, and the next
// fill is charged what the tab shows, as before.
TEST_F(SettingEffectTest, AnAdministratorsBrkTabSavesNoBrokerageItIsNotCharged) {
    const std::optional<std::optional<QString>> refused =
        applyBrokerage(2, QStringLiteral("Lot Wise"), {}, QStringLiteral("40"), 2, QStringLiteral("Client"),
                       QStringLiteral("superadmin"));
    ASSERT_TRUE(refused) << "the tab ended neither applied nor refused";
    EXPECT_EQ(refused->value_or(QString()),
              QStringLiteral("Exception: An administrator's brokerage is set in its trade settings."));
    const Placed buy = place(QStringLiteral("admin"), "GOLD", 1);
    ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
    EXPECT_NE(buy.brokerage(), exact(QStringLiteral("40")));
    const std::optional<DecimalAmount> shown =
        brokerageShown(2, QStringLiteral("Client"), QStringLiteral("superadmin"), 2, 1, 1, 100, buy.price());
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, buy.brokerage()) << shown->toText().toStdString() << " shown, "
                                       << buy.brokerage().toText().toStdString() << " charged";
}

// The Trade Margin tab of an administrator, as the super administrator opens it from a report,
// keeps no margins its orders would not be held to: its save is refused in the server's words,
// and the next NIFTY lot holds the margin the tab shows, as before.
TEST_F(SettingEffectTest, AnAdministratorsTradeMarginTabSavesNoMarginsItIsNotHeldTo) {
    as(QStringLiteral("superadmin"));
    const auto symbols = [this](qint64 id, QString, std::function<bool()>) {
        return fetchUserSettingsExchangeSymbols(layer().apiType(), layer().api(), id);
    };
    auto repository = std::make_shared<UserTradeMarginRepositoryImpl>(details, adminSettings, symbols);
    UserTradeMarginBloc tab(std::make_shared<GetUserTradeMargin>(repository),
                            std::make_shared<GetUserTradeMarginMetadata>(repository),
                            std::make_shared<UpdateUserTradeMargin>(repository));
    tab.add(LoadUserTradeMargin{QStringLiteral("2"), QStringLiteral("Client")});
    ASSERT_TRUE(waitUntil([&] { return tab.loaded() != nullptr; }));
    const QString rowId = QStringLiteral("exchange_1");
    tab.add(ToggleUserTradeMarginViewMode{QStringLiteral("Percentage Wise")});
    tab.add(UpdateUserTradeMarginRowValue{rowId, 12, {}, {}, {}});
    tab.add(UpdateUserTradeMargins{{rowId}, QStringLiteral("Percentage Wise"), {}, {}, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return tab.loaded()->successMessage || tab.loaded()->errorMessage; }));
    EXPECT_FALSE(tab.loaded()->successMessage);
    EXPECT_EQ(tab.loaded()->errorMessage.value_or(QString()),
              QStringLiteral("Exception: An administrator's margins are set in its trade settings."));

    const Placed buy = place(QStringLiteral("admin"), "NIFTY", 1);
    ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
    const DecimalAmount held = usedMargin(QStringLiteral("admin"));
    const std::optional<double> shown = tabMarginPctShown(2, QStringLiteral("Client"), QStringLiteral("superadmin"), 1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, 10);
    EXPECT_EQ(held, buy.price()
                        .times(50)
                        .value_or(DecimalAmount())
                        .times(exact(*shown))
                        .value_or(DecimalAmount())
                        .dividedBy(100)
                        .value_or(DecimalAmount())
                        .rounded(2))
        << held.toText().toStdString();
}

// An administrator is given no exchange permissions: it trades every exchange its exchange list
// holds, as its exchange lists, market watch and ticket offer them, while a client stays held to
// the exchanges its permissions allow.
TEST_F(SettingEffectTest, AnAdministratorTradesTheExchangesItsExchangeListOffers) {
    sandbox::TradingEngine::of(server())->setPriceSource(
        [](const QString& symbol) -> std::optional<sandbox::EngineQuote> {
            if (symbol == u"SYM3_001")
                return sandbox::EngineQuote{300, 300.5};
            return std::nullopt;
        });
    as(QStringLiteral("admin"));
    const ApiResponse listed = *runTask(api().getApi(url(QStringLiteral("/api/v1/admin/exchanges?pageSize=100"))));
    QStringList names;
    for (const QJsonValue& record : listed.data.toObject().value("data").toObject().value("records").toArray())
        names.append(record.toObject().value("name").toString());
    ASSERT_TRUE(names.contains(QStringLiteral("COMEX"))) << names.join(u',').toStdString();

    const Placed admin = place(QStringLiteral("admin"), "SYM3_001", 1);
    EXPECT_TRUE(admin.filled()) << admin.message.toStdString();
    const Placed client = place(kClient, "SYM3_001", 1);
    EXPECT_FALSE(client.filled());
    EXPECT_EQ(client.message, QStringLiteral("COMEX is not allowed for this account."));
}

// Every view of a user's exchanges offers COMEX exactly when the user's next COMEX order is taken:
// an administrator's show every active exchange of its exchange list, a client's its permissions.
TEST_F(SettingEffectTest, EveryViewOfAUsersExchangesOffersWhatItsNextOrderIsTaken) {
    sandbox::TradingEngine::of(server())->setPriceSource(
        [](const QString& symbol) -> std::optional<sandbox::EngineQuote> {
            if (symbol == u"SYM3_001")
                return sandbox::EngineQuote{300, 300.5};
            return std::nullopt;
        });
    // Whether an exchanges list holds COMEX (allowed, where the entry says).
    const auto offersComex = [](const QJsonArray& exchanges) {
        for (const QJsonValue& item : exchanges)
            if (item.toObject().value("exchange_name").toString() == u"COMEX")
                return item.toObject().value("is_allowed").toBool(true);
        return false;
    };
    struct View {
        const char* name;
        const char* path; // %1: the user's id
        std::function<QJsonArray(const QJsonObject& body)> exchanges;
    };
    const View views[] = {
        {"user details, exchange permissions", "/api/v1/users/%1/details",
         [](const QJsonObject& body) {
             return body.value("data")
                 .toObject()
                 .value("sections")
                 .toObject()
                 .value("exchange_allow")
                 .toObject()
                 .value("exchanges")
                 .toArray();
         }},
        {"quantity settings", "/api/v1/users/me/script-quantity-settings?profile_id=%1",
         [](const QJsonObject& body) { return body.value("data").toObject().value("exchanges").toArray(); }},
        {"exchange position limits", "/api/v1/users/%1/exchange-position-limits",
         [](const QJsonObject& body) { return body.value("data").toObject().value("records").toArray(); }},
        {"intraday square off", "/api/v1/users/%1/exchange-intraday-square-off",
         [](const QJsonObject& body) { return body.value("data").toObject().value("records").toArray(); }},
    };
    const std::pair<QString, int> users[] = {{QStringLiteral("admin"), 2}, {kClient, kClientId}};
    for (const auto& [user, id] : users) {
        const bool filled = place(user, "SYM3_001", 1).filled();
        EXPECT_EQ(filled, user == u"admin") << user.toStdString();
        for (const View& view : views) {
            as(QStringLiteral("admin"));
            const ApiResponse read = *runTask(api().getApi(url(QString::fromLatin1(view.path).arg(id))));
            ASSERT_EQ(read.status(), 200) << view.name;
            EXPECT_EQ(offersComex(view.exchanges(read.data.toObject())), filled)
                << user.toStdString() << ": " << view.name;
        }
    }
}

// An administrator's carried lots pay the carry-forward brokerage and the interest of its trade
// settings, as its details show them: ten lots of NIFTY (500 units) bought on a Monday and carried
// by the Friday's run at 210 carry 1,05,000; 60 a crore of it is 0.63, and 12 % a month from the
// third day held is 1,05,000 x 12 % x 3 / 30 = 1,260.00.
TEST_F(SettingEffectTest, AnAdministratorsCarryPaysWhatItsTradeSettingsShow) {
    as(QStringLiteral("admin"));
    const ApiResponse read = *runTask(api().getApi(url(QStringLiteral("/api/v1/users/2/details"))));
    const QJsonObject sections = read.data.toObject().value("data").toObject().value("sections").toObject();
    const auto nse = [&sections](const char* section) {
        for (const QJsonValue& item : sections.value(QLatin1String(section)).toObject().value("exchanges").toArray())
            if (item.toObject().value("exchange_id").toInt() == 1)
                return item.toObject();
        return QJsonObject();
    };
    EXPECT_EQ(nse("brokerage_settings").value("carry_forward_per_cr").toDouble(), 60);
    EXPECT_EQ(nse("trade_settings").value("interest_pct_per_annum").toDouble(), 12);
    EXPECT_EQ(nse("trade_settings").value("interest_start_day").toDouble(), 3);

    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    auto now = std::make_shared<QDateTime>(QDate(2026, 12, 14), QTime(5, 0), Qt::UTC); // 10:30 in India
    engine->setClock([now] { return *now; });
    const Placed buy = place(QStringLiteral("admin"), "NIFTY", 10);
    ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
    *now = now->addDays(4);
    std::optional<sandbox::LedgerBill> carried;
    for (const sandbox::LedgerBill& bill : sandbox::ledgerSettle(
             server(), 9400, {QStringLiteral("NSE")}, {{QStringLiteral("NIFTY"), exact(QStringLiteral("210"))}}))
        if (bill.profileId == 2)
            carried = bill;
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->brokerage - buy.brokerage(), exact(QStringLiteral("0.63")))
        << carried->brokerage.toText().toStdString();
    EXPECT_EQ(carried->interest, exact(QStringLiteral("1260"))) << carried->interest.toText().toStdString();
}

class CreatedCreditTest : public SettingEffectTest {
protected:
    // A master under the administrator, every section saved as the wizard saves it and the draft
    // submitted; its profile id (0 when a step failed).
    // `equity`: the trade settings its Equity step writes (none: the step is not reached);
    // `symbols`: the symbol rows its Brokerage step saves under NSE's lot-wise 30 (or under
    // `nse`'s type and amounts when given).
    int createMaster(const QString& userName, const QString& credit,
                     const std::optional<UpdateUserTradeSettingsSectionRequest>& equity = std::nullopt,
                     const QList<BrokerageSettingsSymbolPayload>& symbols = {},
                     const std::optional<BrokerageSettingsExchangePayload>& nse = std::nullopt) {
        as(QStringLiteral("admin"));
        UserCreateDraftRemoteDataSourceImpl drafts(layer().apiType(), layer().api());
        const Result<UserCreateDraft> made =
            *runTask(drafts.createDraft(QStringLiteral("personal_details"), QStringLiteral("MASTER")));
        EXPECT_TRUE(made.isOk());
        if (!made.isOk())
            return 0;
        const QString id = made.value().id;
        PersonalDetailsSectionRequest personal;
        personal.serverId = 1;
        personal.parentUserId = 2;
        personal.parentRole = QStringLiteral("ADMIN");
        personal.username = userName;
        personal.password = QStringLiteral("Master#999");
        personal.name = QStringLiteral("Credit Master");
        personal.mobileNo = QStringLiteral("9876543210");
        personal.credit = credit;
        personal.leverage = QStringLiteral("1:10");
        personal.creditLimitPerClient = QStringLiteral("100000");
        personal.maxLoginDevices = 2;
        ExchangeSettingsExchangePayload minutes;
        minutes.exchangeId = 1;
        minutes.profitSquareOff = 30;
        minutes.slLimitTimeRestriction = 5;
        minutes.isAllowed = true;
        BrokerageSettingsExchangePayload brokerage;
        brokerage.exchangeId = 1;
        brokerage.brokerageType = QStringLiteral("LOT_WISE");
        brokerage.brokeragePerLot = 30;
        if (nse)
            brokerage = *nse;
        brokerage.symbols = symbols;
        const QList<Result<UserCreateDraft>> saved{
            *runTask(drafts.savePersonalDetailsSection(personal.toJson(), id)),
            *runTask(drafts.saveProfitLossSharingSection(
                ProfitLossSharingSectionRequest{2, QStringLiteral("30"), QStringLiteral("20")}.toJson(), id)),
            *runTask(drafts.saveExchangeAllowSection(
                ExchangeAllowSectionRequest{{{QStringLiteral("1"), true, {{QStringLiteral("7")}}}}}.toJson(), id)),
            *runTask(drafts.saveExchangeSettingsSection(ExchangeSettingsSectionRequest{{minutes}}.toJson(), id)),
            *runTask(drafts.saveHighLowTradeLimitSection(
                HighLowTradeLimitSectionRequest{{{QStringLiteral("1"), true}}}.toJson(), id)),
            *runTask(drafts.saveBrokerageSettingsSection(BrokerageSettingsSectionRequest{{brokerage}}.toJson(), id)),
            *runTask(drafts.saveTriggerSettingsSection(
                AdminTriggerSettingsSectionRequest{{{1, QStringLiteral("add_master"), QJsonValue(true)}}}.toJson(),
                id)),
            equity ? *runTask(drafts.saveTradeSettingsSection(equity->toJson(), id)) : Result<UserCreateDraft>(made),
            *runTask(drafts.submitDraft(id))};
        for (const Result<UserCreateDraft>& step : saved) {
            EXPECT_TRUE(step.isOk()) << step.failure().message().toStdString();
            if (!step.isOk())
                return 0;
        }
        const auto account = sandbox::SandboxAccounts::byUserName(userName);
        return account ? account->id : 0;
    }

    QJsonObject read(const QString& user, const QString& path) {
        as(user);
        const ApiResponse reply = *runTask(api().getApi(url(path)));
        EXPECT_EQ(reply.status(), 200) << path.toStdString();
        return reply.data.toObject().value("data").toObject();
    }

    // The credit the user's positions summary (the footer's figure) and wallet report.
    std::string summaryCredit(const QString& user) {
        return money(read(user, QStringLiteral("/api/v1/positions/summary")).value("credit_balance"));
    }
    std::string walletCredit(const QString& user) {
        return money(read(user, QStringLiteral("/api/v1/wallet/margin-summary")).value("credit_balance"));
    }

    // A credit the administrator moves to (`transfer`) or from a profile.
    int move(bool transfer, int profileId, const char* amount, const char* key) {
        as(QStringLiteral("admin"));
        const ApiResponse reply =
            *runTask(api().postApi(url(transfer ? QStringLiteral("/api/v1/wallet/transfer-credit")
                                                : QStringLiteral("/api/v1/wallet/withdraw-client-credit")),
                                   QJsonValue(QJsonObject{{transfer ? "to_profile_id" : "from_profile_id", profileId},
                                                          {"amount", amount},
                                                          {"idempotency_key", key}})));
        return reply.status();
    }
};

TEST_F(CreatedCreditTest, AMastersCreditIsWhatItWasCreatedWithMovedByItsCredits) {
    const QString master = QStringLiteral("credit5lmaster");
    const int id = createMaster(master, QStringLiteral("500000"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(summaryCredit(master), "500000.00") << "the footer's credit is the credit it was created with";
    EXPECT_EQ(walletCredit(master), "500000.00");

    // The administrator credits it 10,000 more: the credit moves by what was moved, and is not
    // replaced by it.
    ASSERT_EQ(move(true, id, "10000", "created-credit-in"), 200);
    EXPECT_EQ(summaryCredit(master), "510000.00");
    EXPECT_EQ(walletCredit(master), "510000.00");
    ASSERT_EQ(move(false, id, "25000", "created-credit-out"), 200);
    // What can be taken back is that credit too.
    EXPECT_EQ(summaryCredit(master), "485000.00");

    // Its personal details edited to a credit of 6,00,000, as the details dialog saves them: the
    // credit given is the edited one, the movements since still counted.
    as(QStringLiteral("admin"));
    UserDetailsRemoteDataSource source(layer().apiType(), layer().api());
    const Result<Unit> edited = *runTask(
        source.updateSection(QString::number(id), UserSectionUpdate{QStringLiteral("personal_details"),
                                                                    QJsonObject{{"name", "Credit Master"},
                                                                                {"mobile_no", "9876543210"},
                                                                                {"credit", 600000},
                                                                                {"leverage", 10},
                                                                                {"credit_limit_per_client", 100000},
                                                                                {"max_login_devices", 2}},
                                                                    UserSectionCheck::plain}));
    ASSERT_TRUE(edited.isOk()) << edited.failure().message().toStdString();
    EXPECT_EQ(summaryCredit(master), "585000.00");
    EXPECT_EQ(walletCredit(master), "585000.00");
}

// A user made through the wizard's own draft writer has its exchange permissions saved by id
// alone: its details and the tabs that list its exchanges name each of them as the exchange list
// does, so the client shows the NSE its orders are taken on (the INT. Square off tab lists no row
// it cannot name, the Equity tab labels its rows by the details' names).
TEST_F(CreatedCreditTest, ANewUsersExchangeTabsNameTheExchangesItsOrdersAreTakenOn) {
    const QString master = QStringLiteral("tabsmaster");
    const int id = createMaster(master, QStringLiteral("500000"));
    ASSERT_GT(id, 0);
    const QString user = QString::number(id);
    struct View {
        const char* name;
        std::function<QList<std::pair<qint64, QString>>(CreatedCreditTest&)> exchanges;
    };
    const View views[] = {
        {"user details, exchange permissions",
         [&user](CreatedCreditTest& t) {
             const auto read = *runTask(t.details->getUserDetailsForEdit(user, true));
             EXPECT_TRUE(read.isOk() && read.value());
             QList<std::pair<qint64, QString>> out;
             if (read.isOk() && read.value())
                 for (const UserDetailsExchangeAllowEntry& entry : read.value()->details.sections.exchangeAllow)
                     out.append({entry.exchangeId, entry.exchangeName.value_or(QString())});
             return out;
         }},
        {"INT. Square off",
         [&user](CreatedCreditTest& t) {
             UserIntradaySquareOffDataSource tab(t.layer().apiType(), t.layer().api());
             const auto read = *runTask(tab.getUserIntradaySquareOff(user));
             EXPECT_TRUE(read.isOk());
             QList<std::pair<qint64, QString>> out;
             for (const UserIntradaySquareOff& row : read.isOk() ? read.value() : QList<UserIntradaySquareOff>())
                 out.append({row.exchangeId, row.exchangeName});
             return out;
         }},
        {"Ex. Wise Position Lmt",
         [&user](CreatedCreditTest& t) {
             UserExchangeWisePositionLimitDataSource tab(t.layer().apiType(), t.layer().api());
             const auto read = *runTask(tab.getUserExchangeWisePositionLimit(user));
             EXPECT_TRUE(read.isOk());
             QList<std::pair<qint64, QString>> out;
             for (const UserExchangeWisePositionLimit& row :
                  read.isOk() ? read.value() : QList<UserExchangeWisePositionLimit>())
                 out.append({row.exchangeId, row.exchangeName});
             return out;
         }},
    };
    for (const View& view : views) {
        as(QStringLiteral("admin"));
        EXPECT_EQ(view.exchanges(*this), (QList<std::pair<qint64, QString>>{{1, QStringLiteral("NSE")}})) << view.name;
    }
    const Placed nifty = place(master, "NIFTY", 1);
    EXPECT_TRUE(nifty.filled()) << nifty.message.toStdString();
}

// A master made through the wizard's draft writer has no NSE margins of its own (the wizard has
// no margin step; its Equity step writes NSE's interest alone): each view of its margins shows the
// administrator's NSE margin as it applies, the rate its next NIFTY lot (50 units) is held at and
// its ticket asks, seeded (10 %) or saved first (15 %).
TEST_F(CreatedCreditTest, ANewMastersMarginsAreShownAsItsOrdersAreHeldToThem) {
    UpdateUserTradeSettingsExchangePayload interest;
    interest.exchangeId = 1;
    interest.interestPctPerAnnum = 12;
    interest.interestStartDay = 3;
    struct Case {
        const char* name;
        const char* master;
        std::optional<UpdateUserTradeSettingsSectionRequest> equity;
        std::optional<double> adminSaved; // the administrator's NSE margin saved before
        double pct;
    };
    const Case cases[] = {
        {"its Equity step wrote NSE's interest alone", "equitymaster",
         UpdateUserTradeSettingsSectionRequest{{interest}}, std::nullopt, 10},
        {"the administrator's NSE margin saved first", "afteradminmaster", std::nullopt, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.adminSaved)
            saveAdminMargin(1, QStringLiteral("PERCENTAGE"), *c.adminSaved, {});
        const QString master = QLatin1String(c.master);
        const int id = createMaster(master, QStringLiteral("500000"), c.equity);
        ASSERT_GT(id, 0);
        const Placed buy = place(master, "NIFTY", 1);
        ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
        const DecimalAmount held = usedMargin(master);
        EXPECT_EQ(held, buy.price()
                            .times(50)
                            .value_or(DecimalAmount())
                            .times(exact(c.pct))
                            .value_or(DecimalAmount())
                            .dividedBy(100)
                            .value_or(DecimalAmount())
                            .rounded(2))
            << held.toText().toStdString();
        EXPECT_EQ(ticketMargin(master, 4, 1, buy.price().toDouble()), held) << "the ticket asks what the ledger holds";
        struct View {
            const char* name;
            std::function<std::optional<double>(CreatedCreditTest&)> pct;
        };
        const View views[] = {
            {"its own Trade Margin view, NSE",
             [&master](CreatedCreditTest& t) -> std::optional<double> {
                 t.as(master);
                 const auto shown = t.ownMarginPctShown(1, 4, true);
                 return shown ? std::optional<double>(shown->first) : std::nullopt;
             }},
            {"its own Trade Margin view, NIFTY",
             [&master](CreatedCreditTest& t) -> std::optional<double> {
                 t.as(master);
                 const auto shown = t.ownMarginPctShown(1, 4, true);
                 return shown ? std::optional<double>(shown->second) : std::nullopt;
             }},
            {"its Trade Margin tab, NSE",
             [id](CreatedCreditTest& t) {
                 return t.tabMarginPctShown(id, QStringLiteral("Master"), QStringLiteral("admin"), 1);
             }},
        };
        for (const View& view : views)
            EXPECT_EQ(view.pct(*this), std::optional<double>(c.pct)) << view.name;
    }
}

// A master whose Equity step wrote NSE's interest alone gives its clients no NSE margin floor of
// its own: theirs is the administrator's 10 %, the margin the master's own orders are held to. A
// client's Trade Margin tab shows that floor, and its save of 1 % is refused by it.
TEST_F(CreatedCreditTest, AMasterWithoutMarginsOfItsOwnLeavesItsClientsTheAdministratorsFloor) {
    UpdateUserTradeSettingsExchangePayload interest;
    interest.exchangeId = 1;
    interest.interestPctPerAnnum = 12;
    interest.interestStartDay = 3;
    const int master = createMaster(QStringLiteral("floormaster"), QStringLiteral("500000"),
                                    UpdateUserTradeSettingsSectionRequest{{interest}});
    ASSERT_GT(master, 0);
    as(QStringLiteral("admin"));
    const ApiResponse seeded = *runTask(
        api().postApi(url(QStringLiteral("/api/v1/test/users/seed")),
                      QJsonValue(QJsonObject{{"parent_id", master}, {"count", 1}, {"prefix", "floorclient"}})));
    const QJsonArray ids = seeded.data.toObject().value("data").toObject().value("ids").toArray();
    ASSERT_EQ(ids.size(), 1);
    const int client = ids[0].toInt();

    const auto symbols = [this](qint64 id, QString, std::function<bool()>) {
        return fetchUserSettingsExchangeSymbols(layer().apiType(), layer().api(), id);
    };
    auto repository = std::make_shared<UserTradeMarginRepositoryImpl>(details, adminSettings, symbols);
    UserTradeMarginBloc tab(std::make_shared<GetUserTradeMargin>(repository),
                            std::make_shared<GetUserTradeMarginMetadata>(repository),
                            std::make_shared<UpdateUserTradeMargin>(repository));
    tab.add(LoadUserTradeMargin{QString::number(client), QStringLiteral("Client")});
    ASSERT_TRUE(waitUntil([&] { return tab.loaded() != nullptr; }));
    std::optional<double> floor;
    for (const UserTradeMargin& row : tab.loaded()->exchangeMargins)
        if (row.exchangeId == 1 && row.isExchangeRow)
            floor = row.parentMarginPct;
    EXPECT_EQ(floor, std::optional<double>(10)) << "the floor the tab shows";

    const QString rowId = QStringLiteral("exchange_1");
    tab.add(ToggleUserTradeMarginViewMode{QStringLiteral("Percentage Wise")});
    tab.add(UpdateUserTradeMarginRowValue{rowId, 1, {}, {}, {}});
    tab.add(UpdateUserTradeMargins{{rowId}, QStringLiteral("Percentage Wise"), {}, {}, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return tab.loaded()->successMessage || tab.loaded()->errorMessage; }));
    EXPECT_EQ(tab.loaded()->errorMessage, std::optional<QString>(QStringLiteral(
                                              "Exception: Margin for NSE cannot be less than parent value (10).")));
}

// A broker made on its own broker page chooses no margins: like a user the wizard makes, its next
// NIFTY lot (50 units) is held to the administrator's NSE margin as it applies, seeded (10 %) or
// saved first (15 %), and its own Trade Margin view shows that rate.
TEST_F(CreatedCreditTest, ANewBrokersMarginsAreTheAdministratorsAsItsOrdersAreHeldToThem) {
    struct Case {
        const char* name;
        const char* broker;
        std::optional<double> adminSaved;
        double pct;
    };
    const Case cases[] = {
        {"the administrator's NSE margin as seeded", "seededbroker", std::nullopt, 10},
        {"the administrator's NSE margin saved first", "savedbroker", 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.adminSaved)
            saveAdminMargin(1, QStringLiteral("PERCENTAGE"), *c.adminSaved, {});
        as(QStringLiteral("admin"));
        const QString broker = QLatin1String(c.broker);
        const ApiResponse made = *runTask(api().postApi(
            url(QStringLiteral("/api/v1/brokers")),
            QJsonValue(QJsonObject{{"username", broker}, {"password", "Broker#999"}, {"name", "Page Broker"}})));
        ASSERT_EQ(made.status(), 201);
        const int id = made.data.toObject().value("data").toObject().value("id").toInt();
        ASSERT_EQ(move(true, id, "100000", c.broker), 200);
        const Placed buy = place(broker, "NIFTY", 1);
        ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
        const DecimalAmount held = usedMargin(broker);
        EXPECT_EQ(held, buy.price()
                            .times(50)
                            .value_or(DecimalAmount())
                            .times(exact(c.pct))
                            .value_or(DecimalAmount())
                            .dividedBy(100)
                            .value_or(DecimalAmount())
                            .rounded(2))
            << held.toText().toStdString();
        EXPECT_EQ(ticketMargin(broker, 4, 1, buy.price().toDouble()), held) << "the ticket asks what the ledger holds";
        as(broker);
        const auto shown = ownMarginPctShown(1, 4, true);
        EXPECT_EQ(shown, std::optional(std::pair<double, double>(c.pct, c.pct))) << "its own Trade Margin view";
    }
}

// A master whose Brokerage step saved NIFTY at 20 a lot under NSE's lot-wise 30 saved no type for
// the symbol row (the step sends none): NIFTY is charged by its exchange's type, and its Brk tab
// shows that type and rate, as its next lot is charged.
TEST_F(CreatedCreditTest, ASymbolRowSavedWithoutATypeIsShownByTheTypeItIsCharged) {
    BrokerageSettingsSymbolPayload nifty;
    nifty.symbolId = 4;
    nifty.brokerageType = QStringLiteral("LOT_WISE");
    nifty.brokeragePerLot = 20;
    const QString master = QStringLiteral("symbolrowmaster");
    const int id = createMaster(master, QStringLiteral("500000"), std::nullopt, {nifty});
    ASSERT_GT(id, 0);
    const Placed buy = place(master, "NIFTY", 1);
    ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
    EXPECT_EQ(buy.brokerage(), exact(20)) << buy.brokerage().toText().toStdString();

    as(QStringLiteral("admin"));
    auto repository = std::make_shared<UserBrokerageSettingRepositoryImpl>(details, adminSettings);
    UserBrokerageBloc tab(std::make_shared<GetUserBrokerageSettings>(repository),
                          std::make_shared<UpdateBrokerageSettings>(repository), catalogue(), BrokerageMessageFeed());
    tab.add(LoadUserBrokerage{QString::number(id), QStringLiteral("Master")});
    ASSERT_TRUE(waitUntil([&] { return tab.loaded() != nullptr; }));
    std::optional<UserBrokerageSetting> shown;
    for (const UserBrokerageSetting& row : tab.loaded()->allSettings)
        if (row.exchangeId == 1 && row.symbolId == std::optional<qint64>(4))
            shown = row;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->brokerageType, QStringLiteral("Lot Wise"));
    EXPECT_EQ(tab.loaded()->brokerageTypeLabelForRow(*shown), QStringLiteral("Lot Wise"));
    EXPECT_EQ(brokerageShown(id, QStringLiteral("Master"), QStringLiteral("admin"), 1, 4, 1, 50, buy.price()),
              std::optional(buy.brokerage()));
}

// A symbol row of NSE saved as "Both" at 100 a crore and 30 a lot that gives no amount, or 0, of
// one kind is charged its exchange's amount of that kind, as the Brk tab's rows and the opened
// exchange's symbol rows show it: one lot of NIFTY (50 units) costs the same in all three.
TEST_F(CreatedCreditTest, ASymbolRowWithoutAnAmountIsChargedItsExchangesAsEveryViewShows) {
    struct Case {
        const char* name;
        const char* type; // the symbol row's own type; empty: none saved
        std::optional<qint64> perCrore;
        std::optional<qint64> perLot;
        qint64 chargedPerCrore;
        qint64 chargedPerLot;
    };
    const Case cases[] = {
        {"no per-crore amount", "BOTH", std::nullopt, 20, 100, 20},
        {"a per-crore amount of 0", "BOTH", 0, 20, 100, 20},
        {"no per-lot amount", "BOTH", 50, std::nullopt, 50, 30},
        {"a type and no amounts", "BOTH", std::nullopt, std::nullopt, 100, 30},
        {"a per-lot amount of 0", "BOTH", 50, 0, 50, 30},
        {"no type and no amounts", "", std::nullopt, std::nullopt, 100, 30},
    };
    BrokerageSettingsExchangePayload nse;
    nse.exchangeId = 1;
    nse.brokerageType = QStringLiteral("BOTH");
    nse.brokeragePerCr = 100;
    nse.brokeragePerLot = 30;
    const auto chargeOf = [](const UserBrokerageSetting& row, const QString& type, const DecimalAmount& price) {
        DecimalAmount charge;
        if (type == u"Lot Wise" || type == u"Both")
            charge += exact(row.symbolWiseBrk);
        if (type == u"Turnover Wise" || type == u"Both")
            charge += price.times(50)
                          .value_or(DecimalAmount())
                          .times(exact(row.turnoverWiseBrk))
                          .value_or(DecimalAmount())
                          .dividedBy(qint64(10'000'000))
                          .value_or(DecimalAmount());
        return charge.rounded(2);
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrokerageSettingsSymbolPayload nifty;
        nifty.symbolId = 4;
        nifty.brokerageType = QString::fromLatin1(c.type);
        nifty.brokeragePerCr = c.perCrore;
        nifty.brokeragePerLot = c.perLot;
        const QString master = QStringLiteral("amountrowmaster%1").arg(++n);
        const int id = createMaster(master, QStringLiteral("500000"), std::nullopt, {nifty}, nse);
        ASSERT_GT(id, 0);
        const Placed buy = place(master, "NIFTY", 1);
        ASSERT_TRUE(buy.filled()) << buy.message.toStdString();
        const DecimalAmount expected = (exact(c.chargedPerLot) + buy.price()
                                                                     .times(50)
                                                                     .value_or(DecimalAmount())
                                                                     .times(c.chargedPerCrore)
                                                                     .value_or(DecimalAmount())
                                                                     .dividedBy(qint64(10'000'000))
                                                                     .value_or(DecimalAmount()))
                                           .rounded(2);
        EXPECT_EQ(buy.brokerage(), expected) << buy.brokerage().toText().toStdString();

        as(QStringLiteral("admin"));
        auto repository = std::make_shared<UserBrokerageSettingRepositoryImpl>(details, adminSettings);
        UserBrokerageBloc tab(std::make_shared<GetUserBrokerageSettings>(repository),
                              std::make_shared<UpdateBrokerageSettings>(repository), catalogue(),
                              BrokerageMessageFeed());
        tab.add(LoadUserBrokerage{QString::number(id), QStringLiteral("Master")});
        ASSERT_TRUE(waitUntil([&] { return tab.loaded() != nullptr; }));
        const auto niftyRow = [&tab]() -> std::optional<UserBrokerageSetting> {
            for (const UserBrokerageSetting& row : tab.loaded()->allSettings)
                if (row.exchangeId == 1 && row.symbolId == std::optional<qint64>(4) && row.isSymbolRow())
                    return row;
            return std::nullopt;
        };
        const std::optional<UserBrokerageSetting> listed = niftyRow();
        ASSERT_TRUE(listed);
        EXPECT_EQ(chargeOf(*listed, tab.loaded()->brokerageTypeLabelForRow(*listed), buy.price()), buy.brokerage())
            << "the tab's rows, charged " << buy.brokerage().toText().toStdString();

        tab.add(SelectBrokerageExchangeDetail{QStringLiteral("NSE"), 1});
        ASSERT_TRUE(waitUntil(
            [&] { return tab.loaded() && tab.loaded()->selectedExchangeId == 1 && !tab.loaded()->isLoadingDetail; }));
        const std::optional<UserBrokerageSetting> opened = niftyRow();
        ASSERT_TRUE(opened);
        EXPECT_EQ(chargeOf(*opened, tab.loaded()->brokerageTypeLabelForRow(*opened), buy.price()), buy.brokerage())
            << "the opened exchange's symbol rows, charged " << buy.brokerage().toText().toStdString();
    }
}

// Staff's Profit & Loss report prices each open position live at what its own user closes it
// at: a short at the feed's ask under that user's sell spread (the catalogue's, seeded or saved on
// the user), a long at the bid, in whole rupees where the spread is. The report's live M2M, from
// the viewer's own watch quote, is the M2M the server gives the position and what its user's
// close would book, to the paisa, for the administrator and for the user's master alike.
struct OpenSpreadCase {
    const char* name;
    const char* user;
    const char* symbol;
    const char* side;
    double bid;                     // the stream's bid, held
    std::optional<double> savedPct; // a spread saved on the user for the symbol; none: as seeded
};

TEST_F(SettingEffectTest, StaffsReportPricesAnOpenPositionAtItsUsersClose) {
    const OpenSpreadCase cases[] = {
        {"a short under the catalogue's 0.25 % in whole rupees", "otpclient", "GOLD", "SELL", 71'000.76, std::nullopt},
        {"a long under the catalogue's spread, at the bid in whole rupees", "client", "GOLD", "BUY", 71'000.76,
         std::nullopt},
        {"a short under the seeded own 0.05 %", "otpclient", "NIFTY", "SELL", 205.35, std::nullopt},
        {"a short under an own 1.5 % saved on the user", "otpclient", "SILVER", "SELL", 500.4, 1.5},
        {"a short under an own 0 % saved on the user: no spread, to the paisa", "demo", "GOLD", "SELL", 71'000.76, 0},
    };
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    // The stream's own quotes, held still: the catalogue's spreads apply to them as they come.
    engine->setPriceSource({});
    sandbox::MarketStream* stream = sandbox::MarketStream::of(server());
    ASSERT_TRUE(stream);
    stream->setTicking(false);
    for (const OpenSpreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QLatin1String(c.symbol);
        const sandbox::CatalogueSymbol* symbol = sandbox::catalogueSymbolByName(name);
        ASSERT_TRUE(symbol);
        const int userId = sandbox::SandboxAccounts::byUserName(QLatin1String(c.user))->id;
        stream->hold(name, c.bid);
        if (c.savedPct)
            saveSection(userId, QStringLiteral("spread_settings"),
                        QJsonObject{{"symbols", QJsonArray{QJsonObject{{"exchange_id", symbol->exchangeId},
                                                                       {"symbol_id", symbol->id},
                                                                       {"spread_pct", *c.savedPct}}}}});
        const Placed opened = place(QLatin1String(c.user), c.symbol, 1, c.side);
        ASSERT_TRUE(opened.filled()) << opened.message.toStdString();
        const std::optional<sandbox::EnginePosition> held = engine->position(userId, symbol->id);
        ASSERT_TRUE(held && held->isOpen());
        // What the user's close would book now: its own quote, on the side that closes.
        const std::optional<sandbox::EngineQuote> close = engine->quoteFor(userId, name);
        ASSERT_TRUE(close);
        const bool isShort = held->netQuantity < 0;
        const qint64 units = std::llabs(held->netQuantity);
        const DecimalAmount value = exact(isShort ? close->ask : close->bid).times(units).value_or(DecimalAmount());
        const DecimalAmount cost = opened.price().times(units).value_or(DecimalAmount());
        const DecimalAmount expected = (isShort ? cost - value : value - cost).rounded(2);

        // Each viewer's report, priced from its own watch quote (the feed under its own spread):
        // the administrator's, which prices its open positions by their spreads, and the master's.
        for (const auto& [viewer, spreadAware] : {std::pair{"admin", true}, std::pair{"master", false}}) {
            SCOPED_TRACE(viewer);
            const int viewerId = sandbox::SandboxAccounts::byUserName(QLatin1String(viewer))->id;
            const sandbox::EngineSpread own = engine->spreadOf(viewerId, symbol->id);
            const std::optional<sandbox::EngineQuote> watched = engine->quoteFor(viewerId, name);
            ASSERT_TRUE(watched);
            PositionQuoteBook book;
            book.quotes.insert(PositionQuoteBook::normalizeSymbol(name),
                               PositionQuote{.bid = watched->bid,
                                             .ask = watched->ask,
                                             .last = watched->bid,
                                             .spreadPct = own.active ? own.pct : 0,
                                             .spreadActive = own.active,
                                             .useFloorCeiling = own.wholeRupees,
                                             .spreadIncluded = own.active,
                                             .feedAsk = sandbox::MarketStream::askOf(c.bid)});

            as(QLatin1String(viewer));
            ProfitAndLossReportRemoteDataSource source(layer().apiType(), layer().api());
            const Result<ProfitAndLossReportResult> report = *runTask(source.getProfitAndLossReport(std::nullopt));
            ASSERT_TRUE(report.isOk()) << report.failure().message().toStdString();
            // The report's row of the position alone, as the report prices its legs.
            std::optional<ProfitAndLossReport> row;
            for (const ProfitAndLossReport& r : report.value().records)
                for (const ProfitAndLossOpenPosition& leg : r.openPositions)
                    if (leg.symbol == name && leg.profileId == std::optional<qint64>(userId)) {
                        row = r;
                        row->openPositions = {leg};
                    }
            ASSERT_TRUE(row) << "the report lists the position";
            EXPECT_EQ(exact(row->openPositions.first().unrealizedPnl), expected) << "the server's M2M of the position";
            const ProfitAndLossFigures live = ProfitAndLossLivePnl::figures(*row, book, spreadAware);
            EXPECT_EQ(exact(live.m2m), expected)
                << "the report's live M2M " << live.m2m << ", the close books " << expected.toText().toStdString();
        }
    }
}

} // namespace
} // namespace brakenvale
