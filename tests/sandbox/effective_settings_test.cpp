// A user's settings as they apply: the seeded permissions are what the details show and what the
// ledger applies, a save of the details as read changes neither, and no control of a user's
// settings keeps a position from being closed, by its user or by the staff, while its market is
// open.
#include "core/utils/decimal_amount.h"
#include "sandbox/account_stream.h"
#include "sandbox/effective_settings.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/ledger.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/section_rules.h"
#include "sandbox/settings_views_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_details_routes.h"
#include "sandbox/user_directory.h"
#include "tests/sandbox/sandbox_json_call.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale::test {
namespace {

class EffectiveSettingsTest : public SandboxFixture {
public:
    void SetUp() override {
        SandboxFixture::SetUp();
        sandbox::TradingEngine::of(server())->setPriceSource([](const QString&) {
            return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{1000, 1001});
        });
    }
    void TearDown() override {
        finishRequestsInFlight(nam);
        SandboxFixture::TearDown();
    }
    SandboxJsonAnswer call(const char* method, const QString& path, const QString& user, const QJsonObject& body = {}) {
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return runTask(
                   sandboxJsonSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
            .value_or(SandboxJsonAnswer{});
    }
    // A section saved as the details screens save it (trigger settings as text).
    int saveSection(int userId, const QString& key, const QJsonObject& payload, const QString& by) {
        QNetworkRequest request(
            QUrl(baseUrl().toString() + QStringLiteral("/api/v1/users/%1/sections/%2").arg(userId).arg(key)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, key == u"trigger_settings"
                                                                  ? QStringLiteral("text/plain")
                                                                  : QStringLiteral("application/json"));
        const auto account = sandbox::SandboxAccounts::byUserName(by);
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*account).toUtf8());
        std::unique_ptr<QNetworkReply> reply(nam.sendCustomRequest(
            request, "PATCH", QJsonDocument(QJsonObject{{"payload", payload}}).toJson(QJsonDocument::Compact)));
        runTask([](QNetworkReply* r) -> QCoro::Task<void> { co_await r; }(reply.get()));
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    SandboxJsonAnswer order(const QString& user, const char* symbol, const char* side, double lots,
                            const char* type = "MARKET", double price = 0) {
        QJsonObject body{{"symbol", symbol}, {"side", side}, {"order_type", type}, {"lots", lots}};
        if (price > 0)
            body.insert("price", price);
        return call("POST", "/api/v1/orders", user, body);
    }
    // Whether the user's details, as its staff read them, allow MCX.
    bool showsMcxAllowed(int userId, const QString& by) {
        const QJsonArray exchanges = call("GET", QStringLiteral("/api/v1/users/%1/details").arg(userId), by)
                                         .data()
                                         .value("sections")
                                         .toObject()
                                         .value("exchange_allow")
                                         .toObject()
                                         .value("exchanges")
                                         .toArray();
        for (const QJsonValue& e : exchanges)
            if (e.toObject().value("exchange_id").toInt() == 2)
                return e.toObject().value("is_allowed").toBool();
        return false;
    }
    // A test control's switch of the demo client's trigger, which its own details then give.
    void overrideTrigger(const char* key, bool value) {
        sandbox::setTriggerSettingOverride(server(), 5, QLatin1String(key), value);
        const QJsonObject own = call("GET", "/api/v1/users/me/details", "client")
                                    .data()
                                    .value("sections")
                                    .toObject()
                                    .value("trigger_settings")
                                    .toObject();
        ASSERT_EQ(sandbox::effectiveTrigger(own, QLatin1String(key)), std::optional<bool>(value));
    }
    // A client of the book whose seeded permissions keep MCX off, who signs in.
    int restrictedClient() {
        for (const sandbox::DirectoryUser& user : sandbox::userDirectory(server())->users())
            if (user.role == u"CLIENT" && user.active && !user.locked && user.id > 9 && user.id % 2 == 1 &&
                sandbox::SandboxAccounts::byId(user.id))
                return user.id;
        return 0;
    }
    void exchangeSwitch(const char* key, const char* value) {
        const QJsonArray items{QJsonObject{{"exchange_id", 2}, {QLatin1String(key), value}}};
        ASSERT_EQ(call("PUT", "/api/v1/admin/exchanges/settings/bulk", "superadmin", {{"items", items}}).status, 200);
    }
    QList<qint64> openPositionIds(int profileId) {
        QList<qint64> out;
        for (const sandbox::EnginePosition& p : sandbox::TradingEngine::of(server())->positions(profileId))
            if (p.isOpen())
                out.append(p.id);
        return out;
    }
    SandboxJsonAnswer squareOff(const QString& by, const QList<qint64>& ids) {
        QJsonArray list;
        for (qint64 id : ids)
            list.append(id);
        return call("POST", "/api/v1/positions/close", by, {{"position_ids", list}});
    }

    QNetworkAccessManager nam;
};

// What the details show is what the orders meet, for the demo client (MCX open, as every journey
// trades it) and for a book client seeded without MCX.
TEST_F(EffectiveSettingsTest, TheSeededPermissionsShownAreThePermissionsApplied) {
    EXPECT_TRUE(showsMcxAllowed(5, QStringLiteral("master")));
    EXPECT_EQ(order(QStringLiteral("client"), "GOLD", "BUY", 1).status, 200);

    const int restricted = restrictedClient();
    ASSERT_GT(restricted, 0);
    const QString name = sandbox::SandboxAccounts::byId(restricted)->userName;
    EXPECT_FALSE(showsMcxAllowed(restricted, QStringLiteral("superadmin")));
    const SandboxJsonAnswer refused = order(name, "GOLD", "BUY", 1);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.message(), QStringLiteral("MCX is not allowed for this account."));
    EXPECT_EQ(order(name, "NIFTY", "BUY", 1).status, 200) << "NSE is allowed to it";
}

// The seeded permissions keep within the upline's: a user below a master seeded without MCX is
// seeded without it too, so every seeded user's permissions save back as read, and a client
// deep in such a chain is shown MCX off and refused on it.
TEST_F(EffectiveSettingsTest, NoSeededUserIsAllowedAnExchangeItsMasterIsNot) {
    const sandbox::UserDirectory& directory = *sandbox::userDirectory(server());
    QList<int> ids;
    for (const sandbox::DirectoryUser& user : directory.users())
        if (user.role != u"SUPER_ADMIN")
            ids.append(user.id);
    for (int id : ids) {
        const QJsonObject allow = call("GET", QStringLiteral("/api/v1/users/%1/details").arg(id), "superadmin")
                                      .data()
                                      .value("sections")
                                      .toObject()
                                      .value("exchange_allow")
                                      .toObject();
        ASSERT_FALSE(allow.isEmpty()) << id;
        const SandboxJsonAnswer saved =
            call("PATCH", QStringLiteral("/api/v1/users/%1/sections/exchange_allow").arg(id), "superadmin",
                 {{"payload", allow}});
        EXPECT_EQ(saved.status, 200) << "user " << id << ": " << saved.message().toStdString();
    }

    // A client of an even id (MCX by its own id) whose master is held off MCX by the master above.
    int deep = 0;
    for (const sandbox::DirectoryUser& user : directory.users()) {
        const sandbox::DirectoryUser* master = directory.byId(user.parentId);
        const sandbox::DirectoryUser* upper = master ? directory.byId(master->parentId) : nullptr;
        if (user.role == u"CLIENT" && user.id > 9 && user.id % 2 == 0 && user.active && !user.locked && master &&
            master->id % 2 == 0 && upper && upper->role == u"MASTER" && upper->id % 2 == 1 &&
            sandbox::SandboxAccounts::byId(user.id) && deep == 0)
            deep = user.id;
    }
    ASSERT_GT(deep, 0);
    EXPECT_FALSE(showsMcxAllowed(deep, QStringLiteral("superadmin")));
    const SandboxJsonAnswer refused = order(sandbox::SandboxAccounts::byId(deep)->userName, "GOLD", "BUY", 1);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.message(), QStringLiteral("MCX is not allowed for this account."));
}

// A master's save of every section as the details read them changes nothing the ledger applies:
// the client's three MCX positions are closed, one by the client and two by the staff.
TEST_F(EffectiveSettingsTest, ASaveOfTheDetailsAsReadLeavesEveryPositionClosable) {
    for (const auto& [symbol, side] : {std::pair{"GOLD", "BUY"}, {"SILVER", "BUY"}, {"CRUDEOIL", "SELL"}})
        ASSERT_EQ(order(QStringLiteral("client"), symbol, side, 1).status, 200) << symbol;
    const QJsonObject sections = call("GET", "/api/v1/users/5/details", "master").data().value("sections").toObject();
    for (const QString& key : sandbox::effectiveSectionKeys())
        ASSERT_EQ(saveSection(5, key, sections.value(key).toObject(), QStringLiteral("master")), 200)
            << key.toStdString();
    EXPECT_TRUE(showsMcxAllowed(5, QStringLiteral("master")));

    const QList<qint64> open = openPositionIds(5);
    ASSERT_EQ(open.size(), 3);
    const SandboxJsonAnswer own = squareOff(QStringLiteral("client"), {open.first()});
    EXPECT_EQ(own.message(), QStringLiteral("1 of 1 positions closed"));
    const SandboxJsonAnswer staff = squareOff(QStringLiteral("master"), open.mid(1));
    EXPECT_EQ(staff.message(), QStringLiteral("2 of 2 positions closed"));
    EXPECT_TRUE(openPositionIds(5).isEmpty());
    EXPECT_EQ(order(QStringLiteral("client"), "GOLD", "BUY", 1).status, 200) << "MCX still trades";
}

// A master's MCX permission, as its details are saved, reads one way for everyone: its client may
// be allowed MCX exactly when the master's own MCX orders are taken. An entry without a flag allows,
// as the details screens read it; any flag but true does not.
struct MasterMcxCase {
    const char* name;
    QJsonValue flag; // undefined: the entry carries none
    bool allowed;
};

const MasterMcxCase kMasterMcx[] = {
    {"NoFlag", QJsonValue(QJsonValue::Undefined), true},
    {"True", true, true},
    {"False", false, false},
    {"TrueAsText", "true", false},
};

void PrintTo(const MasterMcxCase& c, std::ostream* out) {
    *out << c.name;
}

class MasterMcxTest : public EffectiveSettingsTest, public ::testing::WithParamInterface<MasterMcxCase> {};

TEST_P(MasterMcxTest, AMastersMcxPermissionBindsItsOrdersAsItBindsItsClients) {
    const MasterMcxCase& c = GetParam();
    QJsonObject mcx{{"exchange_id", 2}, {"exchange_name", "MCX"}, {"groups", QJsonArray{}}};
    if (!c.flag.isUndefined())
        mcx.insert("is_allowed", c.flag);
    const QJsonObject master{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"is_allowed", true}}, mcx}}};
    ASSERT_EQ(saveSection(3, "exchange_allow", master, "superadmin"), 200);

    const QJsonObject client{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"is_allowed", true}},
                                                      QJsonObject{{"exchange_id", 2}, {"is_allowed", true}}}}};
    const SandboxJsonAnswer clientSave =
        call("PATCH", "/api/v1/users/5/sections/exchange_allow", "master", {{"payload", client}});
    EXPECT_EQ(clientSave.status, c.allowed ? 200 : 422) << clientSave.message().toStdString();
    if (!c.allowed) {
        EXPECT_EQ(clientSave.message(), QStringLiteral("MCX is not allowed to the upline."));
    }

    const SandboxJsonAnswer own = order(QStringLiteral("master"), "GOLD", "BUY", 1);
    EXPECT_EQ(own.status, c.allowed ? 200 : 422) << own.message().toStdString();
    if (!c.allowed) {
        EXPECT_EQ(own.message(), QStringLiteral("MCX is not allowed for this account."));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFlag, MasterMcxTest, ::testing::ValuesIn(kMasterMcx),
                         [](const ::testing::TestParamInfo<MasterMcxCase>& info) {
                             return std::string(info.param.name);
                         });

// Each control of a user's settings, switched on over a short CRUDEOIL lot: an order that adds to
// the position is refused in the control's words, the client's buy back and the staff's square-off
// both close it; a closed market refuses the close all the same.
struct ControlCase {
    const char* name;
    std::function<void(EffectiveSettingsTest&)> apply;
    const char* refusal;
};

QJsonObject triggers(const char* key, bool value) {
    return QJsonObject{{"settings", QJsonArray{QJsonObject{{"definition_id", 301}, {"key", key}, {"value", value}}}}};
}

const ControlCase kControls[] = {
    {"AnAdministratorsBan",
     [](EffectiveSettingsTest& t) {
         const QJsonObject ban{
             {"rows", QJsonArray{QJsonObject{{"symbol_id", 3}, {"ban_by", "ADMIN"}, {"isBan", true}}}}};
         ASSERT_EQ(t.call("PUT", "/api/v1/admin/script-settings/bans/bulk", "superadmin", ban).status, 200);
     },
     "CRUDEOIL is banned by the administrator."},
    {"ExchangeAllowOff",
     [](EffectiveSettingsTest& t) {
         const QJsonObject allow{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"is_allowed", true}},
                                                          QJsonObject{{"exchange_id", 2}, {"is_allowed", false}}}}};
         ASSERT_EQ(t.saveSection(5, "exchange_allow", allow, "master"), 200);
     },
     "MCX is not allowed for this account."},
    {"ScriptQuantity",
     [](EffectiveSettingsTest& t) {
         const QJsonObject quantity{
             {"symbols",
              QJsonArray{QJsonObject{{"symbol_id", 3}, {"type", "QUANTITY"}, {"quantity_max", 50}, {"lot_max", 0}}}}};
         ASSERT_EQ(t.saveSection(5, "group_symbols", quantity, "master"), 200);
     },
     "Quantity 100 is above the limit of 50 for CRUDEOIL."},
    {"PositionLimit",
     [](EffectiveSettingsTest& t) {
         const QJsonObject limits{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2}, {"max_lots", 1}}}}};
         ASSERT_EQ(t.saveSection(5, "exchange_position_limits", limits, "master"), 200);
     },
     "Position limit of 1 lots on MCX reached."},
    {"ViewOnly",
     [](EffectiveSettingsTest& t) {
         ASSERT_EQ(t.saveSection(5, "trigger_settings", triggers("view_only", true), "master"), 200);
     },
     "This account is view only: it may only close its positions."},
    {"CloseOnly",
     [](EffectiveSettingsTest& t) {
         ASSERT_EQ(t.saveSection(5, "trigger_settings", triggers("Close Only", true), "master"), 200);
     },
     "This account is close only: it may only close its positions."},
    {"MarketTradeOff",
     [](EffectiveSettingsTest& t) {
         ASSERT_EQ(t.saveSection(5, "trigger_settings", triggers("market_trade", false), "master"), 200);
     },
     "Market orders are not allowed for this account."},
    {"AMastersBan",
     [](EffectiveSettingsTest& t) {
         const QJsonObject ban{
             {"rows", QJsonArray{QJsonObject{{"symbol_id", 3}, {"ban_by", "MASTER"}, {"isBan", true}}}},
             {"master_profile_id", 3}};
         ASSERT_EQ(t.call("PUT", "/api/v1/admin/script-settings/bans/bulk", "master", ban).status, 200);
     },
     "CRUDEOIL is banned by your master."},
    {"ExchangeBlocked", [](EffectiveSettingsTest& t) { t.exchangeSwitch("market_price_type", "Block"); },
     "Trading in MCX is blocked: only an order that reduces a position is taken."},
    {"ExchangeCloseOnly", [](EffectiveSettingsTest& t) { t.exchangeSwitch("market_price_type", "Close"); },
     "MCX is close only: only an order that reduces a position is taken."},
    {"ExchangeTakesLimitOrdersOnly", [](EffectiveSettingsTest& t) { t.exchangeSwitch("order_types", "Limit"); },
     "MARKET orders are not allowed on MCX."},
    {"SymbolAllowTradeOff",
     [](EffectiveSettingsTest& t) {
         ASSERT_EQ(
             t.call("PUT", "/api/v1/admin/symbol/3", "superadmin", {{"lot_size", 100}, {"allow_trade", false}}).status,
             200);
     },
     "Trading in CRUDEOIL is not allowed: only an order that reduces a position is taken."},
    {"AMarginNoFreeMarginHolds",
     [](EffectiveSettingsTest& t) {
         ASSERT_EQ(t.call("PUT", "/api/v1/admin/trade-settings/symbols/3", "superadmin",
                          {{"margin_type", "AMOUNT"}, {"margin_amt", 1e12}})
                       .status,
                   200);
     },
     "Insufficient margin"},
    // The same switches as the test controls set them for the account, over its section: what the
    // user's own session is told is what its orders meet.
    {"ViewOnlyAsTheSessionIsTold", [](EffectiveSettingsTest& t) { t.overrideTrigger("view_only", true); },
     "This account is view only: it may only close its positions."},
    {"CloseOnlyAsTheSessionIsTold", [](EffectiveSettingsTest& t) { t.overrideTrigger("close_only", true); },
     "This account is close only: it may only close its positions."},
    {"MarketTradeOffAsTheSessionIsTold", [](EffectiveSettingsTest& t) { t.overrideTrigger("market_trade", false); },
     "Market orders are not allowed for this account."},
};

void PrintTo(const ControlCase& control, std::ostream* out) {
    *out << control.name;
}

class ControlsTest : public EffectiveSettingsTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlsTest, NoControlKeepsAPositionFromBeingClosedWhileItsMarketIsOpen) {
    const ControlCase& control = GetParam();
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    const QString client = QStringLiteral("client");
    ASSERT_EQ(order(client, "CRUDEOIL", "SELL", 2).status, 200);
    control.apply(*this);
    if (HasFatalFailure())
        return;
    const SandboxJsonAnswer adding = order(client, "CRUDEOIL", "SELL", 1);
    EXPECT_EQ(adding.status, 422);
    EXPECT_EQ(adding.message(), QString::fromLatin1(control.refusal));

    // The client buys back one lot; a market on holiday refuses the next as it refuses every
    // order; the market open again, the staff square off the rest.
    const SandboxJsonAnswer back = order(client, "CRUDEOIL", "BUY", 1);
    EXPECT_EQ(back.status, 200) << back.message().toStdString();
    EXPECT_EQ(engine->position(5, 3)->netQuantity, -100);
    QList<sandbox::ExchangeAdminDesk::Holiday>& holidays = sandbox::exchangeAdminDesk(server())->holidays;
    holidays.append(sandbox::ExchangeAdminDesk::Holiday{
        9001, 2, QStringLiteral("Holi"), engine->currentTime().addDays(-1), engine->currentTime().addDays(1)});
    const SandboxJsonAnswer closed = order(client, "CRUDEOIL", "BUY", 1);
    EXPECT_EQ(closed.status, 422);
    EXPECT_EQ(closed.message(), QStringLiteral("MCX is closed for Holi."));
    holidays.clear();
    const SandboxJsonAnswer staff = squareOff(QStringLiteral("master"), openPositionIds(5));
    EXPECT_EQ(staff.message(), QStringLiteral("1 of 1 positions closed"));
    EXPECT_TRUE(openPositionIds(5).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryControl, ControlsTest, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                             return std::string(info.param.name);
                         });

// Triggers other than status: a limit or stop order needs "fresh_limit_sl", except one that
// reduces the position; a limit order resting before the switch went off still fills.
TEST_F(EffectiveSettingsTest, FreshLimitStopLossOffRefusesANewLimitOrStopOrderThatDoesNotReduce) {
    const QString client = QStringLiteral("client");
    ASSERT_EQ(order(client, "GOLD", "BUY", 2).status, 200);
    const SandboxJsonAnswer resting = order(client, "GOLD", "BUY", 1, "LIMIT", 900);
    ASSERT_EQ(resting.status, 200);
    EXPECT_EQ(resting.data().value("status").toString(), QStringLiteral("PENDING"));
    ASSERT_EQ(saveSection(5, "trigger_settings", triggers("fresh_limit_sl", false), "master"), 200);

    for (const char* type : {"LIMIT", "STOP"}) {
        const SandboxJsonAnswer fresh = order(client, "GOLD", "BUY", 1, type, type[0] == 'L' ? 900 : 1100);
        EXPECT_EQ(fresh.status, 422) << type;
        EXPECT_EQ(fresh.message(), QStringLiteral("Limit and stop-loss orders are not allowed for this account."));
    }
    const SandboxJsonAnswer stopLoss = order(client, "GOLD", "SELL", 2, "STOP", 900);
    EXPECT_EQ(stopLoss.status, 200) << "a stop-loss on the open position: " << stopLoss.message().toStdString();
    EXPECT_EQ(order(client, "GOLD", "BUY", 1).status, 200) << "a market order trades";

    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    engine->setPriceSource([](const QString&) {
        return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{895, 896});
    });
    engine->matchPending();
    EXPECT_EQ(engine->order(resting.data().value("id").toInteger())->status, sandbox::EngineOrderStatus::filled)
        << "the order resting before the switch fills";
}

// The exchange switches the Exchange Settings pages show, seeded or saved, are what orders meet:
// Odd Lot (NSE on, MCX off as seeded) and Order Type (every type as seeded); an order that
// reduces a position goes through whatever the types.
TEST_F(EffectiveSettingsTest, TheExchangeSwitchesShownAreTheSwitchesApplied) {
    const auto shown = [this](int exchangeId) {
        for (const QJsonValue& record :
             call("GET", "/api/v1/admin/exchanges?pageSize=100", "superadmin").data().value("records").toArray())
            if (record.toObject().value("id").toInt() == exchangeId)
                return record.toObject().value("settings").toObject();
        return QJsonObject();
    };
    const QString client = QStringLiteral("client");
    EXPECT_TRUE(shown(1).value("odd_lot").toBool());
    EXPECT_FALSE(shown(2).value("odd_lot").toBool());
    EXPECT_EQ(order(client, "NIFTY", "BUY", 0.2).status, 200) << "10 units of a 50-unit lot, as NSE shows";
    EXPECT_EQ(order(client, "GOLD", "BUY", 0.5).status, 422) << "half a lot, as MCX shows";
    EXPECT_EQ(order(client, "GOLD", "BUY", 1, "LIMIT", 900).status, 200);

    const QJsonArray items{QJsonObject{{"exchange_id", 1}, {"odd_lot", false}},
                           QJsonObject{{"exchange_id", 2}, {"order_types", "Market"}}};
    ASSERT_EQ(call("PUT", "/api/v1/admin/exchanges/settings/bulk", "superadmin", {{"items", items}}).status, 200);
    EXPECT_FALSE(shown(1).value("odd_lot").toBool());
    const SandboxJsonAnswer part = order(client, "NIFTY", "BUY", 0.2);
    EXPECT_EQ(part.status, 422);
    EXPECT_EQ(part.message(),
              QStringLiteral("NIFTY trades in whole lots only: 10 is not a multiple of its lot size 50."));
    const SandboxJsonAnswer limit = order(client, "GOLD", "BUY", 1, "LIMIT", 900);
    EXPECT_EQ(limit.status, 422);
    EXPECT_EQ(limit.message(), QStringLiteral("LIMIT orders are not allowed on MCX."));
    EXPECT_EQ(order(client, "GOLD", "BUY", 1, "STOP", 1100).message(),
              QStringLiteral("SL orders are not allowed on MCX."));
    ASSERT_EQ(order(client, "GOLD", "BUY", 1).status, 200);
    EXPECT_EQ(order(client, "GOLD", "SELL", 1, "LIMIT", 1100).status, 200) << "a reducing order goes through";
}

// An exchange switched off is shown so and takes no order, not even one that closes a position (a
// market that is not open refuses every order), while the other exchanges trade on: the market
// status control ends its session as its session edge would (the list says it is closed until the
// control opens it again), and an administrator's deletion takes it off the list for good.
struct ExchangeOffCase {
    const char* name;
    std::function<void(EffectiveSettingsTest&)> switchOff;
    const char* shown; // MCX's status in the exchange list; empty: not listed
    std::function<void(EffectiveSettingsTest&)> switchOn;
};

void mcxMarketStatus(EffectiveSettingsTest& t, bool open) {
    ASSERT_EQ(t.call("POST",
                     QStringLiteral("/api/v1/test/market-status?exchange=MCX&open=%1").arg(open ? u"true" : u"false"),
                     "superadmin")
                  .status,
              200);
}

const ExchangeOffCase kExchangesOff[] = {
    {"TheMarketStatusControlsSessionEnd", [](EffectiveSettingsTest& t) { mcxMarketStatus(t, false); }, "CLOSED",
     [](EffectiveSettingsTest& t) { mcxMarketStatus(t, true); }},
    {"TheAdministratorsDeletion",
     [](EffectiveSettingsTest& t) {
         ASSERT_EQ(t.call("DELETE", "/api/v1/admin/exchanges/2", "superadmin", {{"remark", "Merged"}}).status, 200);
     },
     "",
     {}},
};

void PrintTo(const ExchangeOffCase& c, std::ostream* out) {
    *out << c.name;
}

class ExchangeOffTest : public EffectiveSettingsTest, public ::testing::WithParamInterface<ExchangeOffCase> {
public:
    // OPEN when the exchanges open now list it, CLOSED when only the full list does.
    QString shownStatus(const char* name) {
        const auto listed = [this, name](const char* query) {
            for (const QJsonValue& record :
                 call("GET", QStringLiteral("/api/v1/admin/exchanges?pageSize=100%1").arg(QLatin1String(query)),
                      "superadmin")
                     .data()
                     .value("records")
                     .toArray())
                if (record.toObject().value("name").toString() == QLatin1String(name))
                    return true;
            return false;
        };
        if (!listed(""))
            return QString();
        return listed("&open_only=true") ? QStringLiteral("OPEN") : QStringLiteral("CLOSED");
    }
};

TEST_P(ExchangeOffTest, AnExchangeSwitchedOffIsShownSoAndTakesNoOrder) {
    const ExchangeOffCase& c = GetParam();
    const QString client = QStringLiteral("client");
    ASSERT_EQ(order(client, "GOLD", "BUY", 1).status, 200);
    c.switchOff(*this);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(shownStatus("MCX"), QLatin1String(c.shown));
    EXPECT_EQ(shownStatus("NSE"), QStringLiteral("OPEN"));
    for (const char* side : {"BUY", "SELL"}) {
        const SandboxJsonAnswer refused = order(client, "GOLD", side, 1);
        EXPECT_EQ(refused.status, 422) << side;
        EXPECT_EQ(refused.message(), QStringLiteral("MCX is closed.")) << side;
    }
    EXPECT_EQ(order(client, "NIFTY", "BUY", 1).status, 200) << "NSE trades on";
    EXPECT_EQ(sandbox::TradingEngine::of(server())->position(5, 1)->netQuantity, 100);

    if (!c.switchOn)
        return;
    c.switchOn(*this);
    EXPECT_EQ(shownStatus("MCX"), QStringLiteral("OPEN"));
    EXPECT_EQ(order(client, "GOLD", "SELL", 1).status, 200);
    EXPECT_EQ(sandbox::TradingEngine::of(server())->position(5, 1)->netQuantity, 0);
}

INSTANTIATE_TEST_SUITE_P(EverySwitch, ExchangeOffTest, ::testing::ValuesIn(kExchangesOff),
                         [](const ::testing::TestParamInfo<ExchangeOffCase>& info) {
                             return std::string(info.param.name);
                         });

// The floor of a user's margins under a master is the nearest master of the chain with a setting
// for the exchange, else the administrator's trade settings as they apply: a master without MCX
// margins of its own gives neither a client's edit nor a new client's draft 1 a lot.
QJsonObject mcxMargin(double amount) {
    return QJsonObject{
        {"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2}, {"margin_type", "AMOUNT"}, {"margin_amt", amount}}}}};
}

TEST_F(EffectiveSettingsTest, AMarginsFloorIsTheNearestAncestorsSettingElseTheAdministrators) {
    const QString floor = QStringLiteral("Margin for MCX cannot be less than parent value (5000).");
    const SandboxJsonAnswer edit =
        call("PATCH", "/api/v1/users/5/sections/trade_settings", "master", {{"payload", mcxMargin(1)}});
    EXPECT_EQ(edit.status, 422);
    EXPECT_EQ(edit.message(), floor) << "the administrator's seeded 5,000 a lot";
    EXPECT_EQ(saveSection(5, "trade_settings", mcxMargin(6000), "master"), 200);

    const SandboxJsonAnswer draft = call("POST", "/api/v1/user-create-drafts", "master", {{"role", "CLIENT"}});
    ASSERT_EQ(draft.status, 201);
    const qint64 id = draft.data().value("draft").toObject().value("id").toInteger();
    const SandboxJsonAnswer drafted =
        call("PATCH", QStringLiteral("/api/v1/user-create-drafts/%1/sections/trade_settings").arg(id), "master",
             {{"payload", mcxMargin(1)}});
    EXPECT_EQ(drafted.status, 422);
    EXPECT_EQ(drafted.message(), floor);

    // A chain of book masters (the second under the first): the first's own MCX margin is the
    // floor under the second, whatever the administrator's; a master's own replaces both.
    sandbox::UserDirectory& directory = *sandbox::userDirectory(server());
    sandbox::DirectoryUser* upper = directory.byId(200);
    ASSERT_TRUE(upper && directory.byId(201) && directory.byId(201)->parentId == 200 && upper->role == u"MASTER");
    upper->sections = sandbox::directoryDefaultSections(*upper, directory.byId(upper->parentId));
    upper->sections.insert("trade_settings", mcxMargin(3000));
    const auto refusal = [&directory](int uplineId, double amount) {
        return sandbox::sectionPayloadRefusal(QStringLiteral("trade_settings"), mcxMargin(amount),
                                              sandbox::sectionUplineOf(directory, uplineId), QStringLiteral("CLIENT"))
            .value_or(QString());
    };
    EXPECT_EQ(refusal(201, 2999), QStringLiteral("Margin for MCX cannot be less than parent value (3000)."));
    EXPECT_EQ(refusal(201, 4000), QString()) << "the nearest ancestor's 3,000, not the administrator's 5,000";
    EXPECT_EQ(refusal(202, 2999), QStringLiteral("Margin for MCX cannot be less than parent value (3000)."));
}

// A staff permission switched off for a user reaches the user's own session (its details say it
// is off) and the routes it governs refuse in the server's words; before the save, the same
// request goes through. Each act makes what it acts on afresh.
struct PermissionCase {
    const char* name;
    int userId;
    const char* user;
    const char* key;
    std::function<SandboxJsonAnswer(EffectiveSettingsTest&, const QString&)> act;
    const char* refusal;
};

SandboxJsonAnswer restingThen(EffectiveSettingsTest& t, const QString& by, const char* method,
                              const QJsonObject& body = {}) {
    const SandboxJsonAnswer resting = t.order(QStringLiteral("client"), "GOLD", "BUY", 1, "LIMIT", 900);
    EXPECT_EQ(resting.data().value("status").toString(), QStringLiteral("PENDING"));
    return t.call(method, QStringLiteral("/api/v1/orders/%1").arg(resting.data().value("id").toInteger()), by, body);
}

const PermissionCase kPermissions[] = {
    {"MasterWithoutAddMaster", 3, "master", "add_master",
     [](EffectiveSettingsTest& t, const QString& by) {
         return t.call("POST", "/api/v1/user-create-drafts", by, {{"role", "MASTER"}});
     },
     "You are not allowed to create masters."},
    {"MasterWithoutCancelOrder", 3, "master", "cancel_order",
     [](EffectiveSettingsTest& t, const QString& by) { return restingThen(t, by, "DELETE"); },
     "You are not allowed to cancel orders."},
    {"ClientWithoutCancelOrder", 5, "client", "cancel_order",
     [](EffectiveSettingsTest& t, const QString& by) { return restingThen(t, by, "DELETE"); },
     "You are not allowed to cancel orders."},
    {"ClientWithoutModifyPendingOrder", 5, "client", "modify_pending_order",
     [](EffectiveSettingsTest& t, const QString& by) {
         return restingThen(t, by, "PATCH", {{"price", "905"}});
     },
     "You are not allowed to modify pending orders."},
    {"MasterWithoutModifyPendingOrder", 3, "master", "modify_pending_order",
     [](EffectiveSettingsTest& t, const QString& by) {
         return restingThen(t, by, "PATCH", {{"order_type", "MARKET"}});
     },
     "You are not allowed to modify pending orders."},
    {"AdminWithoutDeleteTrade", 2, "admin", "delete_trade",
     [](EffectiveSettingsTest& t, const QString& by) {
         const SandboxJsonAnswer filled = t.order(QStringLiteral("client"), "GOLD", "BUY", 1);
         return t.call("DELETE", QStringLiteral("/api/v1/orders/%1").arg(filled.data().value("id").toInteger()), by);
     },
     "You are not allowed to delete trades."},
    {"AdminWithoutSettlement", 2, "admin", "can_do_settlement",
     [](EffectiveSettingsTest& t, const QString& by) {
         return t.call("POST", "/api/v1/admin/settlement/run-async", by, {{"settlement_period_id", 0}});
     },
     "You are not allowed to run settlements."},
};

void PrintTo(const PermissionCase& permission, std::ostream* out) {
    *out << permission.name;
}

class StaffPermissionsTest : public EffectiveSettingsTest, public ::testing::WithParamInterface<PermissionCase> {
public:
    std::optional<bool> ownTrigger(const QString& user, const QString& key) {
        const QJsonObject section = call("GET", "/api/v1/users/me/details", user)
                                        .data()
                                        .value("sections")
                                        .toObject()
                                        .value("trigger_settings")
                                        .toObject();
        return sandbox::effectiveTrigger(section, key);
    }
};

TEST_P(StaffPermissionsTest, APermissionSwitchedOffIsOffInTheUsersOwnSessionAndRefused) {
    const PermissionCase& permission = GetParam();
    const QString user = QString::fromLatin1(permission.user);
    const QString key = QString::fromLatin1(permission.key);
    EXPECT_EQ(ownTrigger(user, key), std::optional<bool>(true));
    const SandboxJsonAnswer before = permission.act(*this, user);
    EXPECT_NE(before.status, 403) << before.message().toStdString();

    ASSERT_EQ(saveSection(permission.userId, "trigger_settings", triggers(permission.key, false), "superadmin"), 200);
    EXPECT_EQ(ownTrigger(user, key), std::optional<bool>(false)) << "the user's own details";
    const SandboxJsonAnswer after = permission.act(*this, user);
    EXPECT_EQ(after.status, 403);
    EXPECT_EQ(after.message(), QString::fromLatin1(permission.refusal));
    EXPECT_EQ(permission.act(*this, QStringLiteral("superadmin")).status == 403, false)
        << "another user's switch binds nobody else";
}

INSTANTIATE_TEST_SUITE_P(EveryStaffPermission, StaffPermissionsTest, ::testing::ValuesIn(kPermissions),
                         [](const ::testing::TestParamInfo<PermissionCase>& info) {
                             return std::string(info.param.name);
                         });

// The user's own session reads its seeded section too, not its role's list alone: the switches a
// master is seeded with beyond its role's ("modify_pending_order", "market_trade") are there.
TEST_F(EffectiveSettingsTest, TheUsersOwnSessionReadsItsSeededTriggers) {
    const QJsonObject own = call("GET", "/api/v1/users/me/details", "master")
                                .data()
                                .value("sections")
                                .toObject()
                                .value("trigger_settings")
                                .toObject();
    for (const char* key : {"modify_pending_order", "market_trade", "add_master", "show_p_l"})
        EXPECT_EQ(sandbox::effectiveTrigger(own, QLatin1String(key)), std::optional<bool>(true)) << key;
}

// Sign-in asks for a new password by the "change password first time" switch as it applies to the
// user, the one its own details tell: a test control's switch over its section, either way.
TEST_F(EffectiveSettingsTest, SignInAsksForANewPasswordAsTheAppliedSwitchSays) {
    const auto signIn = [this] {
        return call("POST", "/api/v1/auth/login", QString(),
                    {{"username", "client"}, {"password", "client123"}, {"server_id", 1}})
            .data()
            .value("must_change_password");
    };
    ASSERT_EQ(signIn(), QJsonValue(false));
    overrideTrigger("change_password_first_time", true);
    EXPECT_EQ(signIn(), QJsonValue(true));

    ASSERT_EQ(saveSection(5, "trigger_settings", triggers("change_password_first_time", true), "master"), 200);
    overrideTrigger("change_password_first_time", false);
    EXPECT_EQ(signIn(), QJsonValue(false));
}

// The details' Status switch is the account's active flag, however it was last switched (the
// trigger section's save or the In-Active User page's), so a save of the triggers as read leaves
// the account as it is.
TEST_F(EffectiveSettingsTest, TheStatusShownIsTheAccountsActiveFlag) {
    const auto shownStatus = [this] {
        const QJsonObject details = call("GET", "/api/v1/users/5/details", "master").data();
        return std::pair{
            sandbox::effectiveTrigger(details.value("sections").toObject().value("trigger_settings").toObject(),
                                      QStringLiteral("status")),
            details.value("is_active").toBool()};
    };
    const auto statusSwitch = [this](bool active) {
        ASSERT_EQ(call("PUT", "/api/v1/admin/users/5/status", "master", {{"is_active", active}}).status, 200);
    };
    const auto saveAsRead = [this] {
        const QJsonObject shown = call("GET", "/api/v1/users/5/details", "master")
                                      .data()
                                      .value("sections")
                                      .toObject()
                                      .value("trigger_settings")
                                      .toObject();
        ASSERT_EQ(saveSection(5, "trigger_settings", shown, "master"), 200);
    };
    EXPECT_EQ(shownStatus(), std::pair(std::optional<bool>(true), true));

    ASSERT_EQ(saveSection(5, "trigger_settings", triggers("status", false), "master"), 200);
    EXPECT_EQ(shownStatus(), std::pair(std::optional<bool>(false), false));
    statusSwitch(true);
    EXPECT_EQ(shownStatus(), std::pair(std::optional<bool>(true), true));
    saveAsRead();
    EXPECT_EQ(shownStatus(), std::pair(std::optional<bool>(true), true)) << "the save as read leaves it active";
    EXPECT_EQ(order(QStringLiteral("client"), "GOLD", "BUY", 1).status, 200);

    statusSwitch(false);
    EXPECT_EQ(shownStatus(), std::pair(std::optional<bool>(false), false));
    saveAsRead();
    EXPECT_EQ(shownStatus(), std::pair(std::optional<bool>(false), false)) << "the save as read leaves it inactive";
}

// A profile's spread report gives each symbol the sell spread the profile trades it under, seeded
// or saved: its own where its spread settings give one (NIFTY's seeded 0.05 %), else the symbol's
// (Gold's 0.25 % in whole rupees); a save replaces the seeded entries. The master's next buy of the
// symbol fills at the ask marked up by that spread, to the paisa: the price source's 1,001 (the
// catalogue's spread is in it already) times 1 + the spread, rounded once.
struct SpreadReportCase {
    const char* name;
    QJsonArray saved; // the master's spread settings saved; none: as seeded
    const char* symbol;
    int exchangeId;
    double pct;
    bool wholeRupees;
    double fill;
};

QJsonObject ownSpread(int exchangeId, int symbolId, double pct) {
    return QJsonObject{{"exchange_id", exchangeId}, {"symbol_id", symbolId}, {"spread_pct", pct}};
}

const SpreadReportCase kSpreadReports[] = {
    {"SeededOwn", {}, "NIFTY", 1, 0.05, false, 1001.50},                           // 1,001.5005
    {"SeededSymbols", {}, "GOLD", 2, 0.25, true, 1001},                            // the source's ask as it comes
    {"SavedOwn", {ownSpread(1, 4, 0.2)}, "NIFTY", 1, 0.2, false, 1003},            // 1,003.002
    {"SavedOwnInWholeRupees", {ownSpread(2, 1, 0.5)}, "GOLD", 2, 0.5, true, 1006}, // 1,006.005
    {"SavedElsewhere", {ownSpread(2, 1, 0.5)}, "NIFTY", 1, 0, false, 1001},
};

void PrintTo(const SpreadReportCase& c, std::ostream* out) {
    *out << c.name;
}

class SpreadReportTest : public EffectiveSettingsTest, public ::testing::WithParamInterface<SpreadReportCase> {};

TEST_P(SpreadReportTest, TheSpreadReportGivesTheSpreadTheProfileTradesUnder) {
    const SpreadReportCase& c = GetParam();
    if (!c.saved.isEmpty()) {
        ASSERT_EQ(saveSection(3, "spread_settings", QJsonObject{{"symbols", c.saved}}, "superadmin"), 200);
    }
    QJsonObject row;
    for (const QJsonValue& record :
         call("GET",
              QStringLiteral("/api/v1/admin/spread-report?exchange_id=%1&pageNumber=1&pageSize=100&profile_id=3")
                  .arg(c.exchangeId),
              "master")
             .data()
             .value("records")
             .toArray())
        if (record.toObject().value("symbol").toString() == QLatin1String(c.symbol))
            row = record.toObject();
    ASSERT_FALSE(row.isEmpty());
    EXPECT_DOUBLE_EQ(row.value("spread_pct").toDouble(), c.pct);
    EXPECT_EQ(row.value("use_floor_ceiling").toBool(), c.wholeRupees);

    const SandboxJsonAnswer bought = order(QStringLiteral("master"), c.symbol, "BUY", 1);
    ASSERT_EQ(bought.status, 200) << bought.message().toStdString();
    EXPECT_DOUBLE_EQ(sandbox::TradingEngine::of(server())->order(bought.data().value("id").toInteger())->executionPrice,
                     c.fill);
}

INSTANTIATE_TEST_SUITE_P(SeededAndSaved, SpreadReportTest, ::testing::ValuesIn(kSpreadReports),
                         [](const ::testing::TestParamInfo<SpreadReportCase>& info) {
                             return std::string(info.param.name);
                         });

// A user's margin view gives each symbol of an exchange the margin the ticket shows and the ledger
// holds, seeded or saved: the administrator's (MCX seeded at 5,000 a lot, a symbol's own or its
// exchange's saved since) for a user without its own, else the user's own (a symbol's entry over
// its exchange's). One lot bought at 1,001 holds that margin: an amount a lot, or the percentage
// of the lot's value (Silver's 30 units: 6,006 at 20 %).
struct MarginViewCase {
    const char* name;
    std::function<void(EffectiveSettingsTest&)> save;
    int symbolId;
    const char* symbol;
    bool byAmount;
    double rate;
    double used;
};

void saveClientsOwnMcxMargins(EffectiveSettingsTest& t) {
    const QJsonObject margins{
        {"exchanges",
         QJsonArray{QJsonObject{{"exchange_id", 2},
                                {"margin_type", "AMOUNT"},
                                {"margin_amt", 5500},
                                {"symbols", QJsonArray{QJsonObject{{"symbol_id", 1}, {"margin_amt", 6000}}}}}}}};
    ASSERT_EQ(t.saveSection(5, "trade_settings", margins, "master"), 200);
}

const MarginViewCase kMarginViews[] = {
    {"SeededAdministrators", [](EffectiveSettingsTest&) {}, 1, "GOLD", true, 5000, 5000},
    {"SavedAdministratorsSymbol",
     [](EffectiveSettingsTest& t) {
         ASSERT_EQ(t.call("PUT", "/api/v1/admin/trade-settings/symbols/2", "superadmin",
                          {{"margin_type", "PERCENTAGE"}, {"margin_pct", 20}})
                       .status,
                   200);
     },
     2, "SILVER", false, 20, 6006},
    {"SavedAdministratorsExchange",
     [](EffectiveSettingsTest& t) {
         ASSERT_EQ(t.call("PUT", "/api/v1/admin/trade-settings/exchanges/bulk", "superadmin",
                          {{"exchange_ids", QJsonArray{2}}, {"margin_amt", 7000}})
                       .status,
                   200);
     },
     3, "CRUDEOIL", true, 7000, 7000},
    {"SavedOwnSymbol", saveClientsOwnMcxMargins, 1, "GOLD", true, 6000, 6000},
    {"SavedOwnExchange", saveClientsOwnMcxMargins, 3, "CRUDEOIL", true, 5500, 5500},
};

void PrintTo(const MarginViewCase& c, std::ostream* out) {
    *out << c.name;
}

class MarginViewTest : public EffectiveSettingsTest, public ::testing::WithParamInterface<MarginViewCase> {};

TEST_P(MarginViewTest, EachSymbolOfTheMarginViewIsHeldAtTheMarginShown) {
    const MarginViewCase& c = GetParam();
    c.save(*this);
    if (HasFatalFailure())
        return;
    const QString client = QStringLiteral("client");
    QJsonObject row;
    for (const QJsonValue& exchange :
         call("GET", "/api/v1/users/me/margin-settings?exchange_id=2", client).data().value("exchanges").toArray())
        for (const QJsonValue& symbol : exchange.toObject().value("symbols").toArray())
            if (symbol.toObject().value("symbol_id").toInt() == c.symbolId)
                row = symbol.toObject();
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.value("margin_amt_enabled").toBool(), c.byAmount);
    EXPECT_EQ(row.value("margin_pct_enabled").toBool(), !c.byAmount);
    EXPECT_DOUBLE_EQ(row.value(c.byAmount ? "margin_amt" : "margin_pct").toDouble(), c.rate);

    const QJsonObject ticket = call("GET", QStringLiteral("/api/v1/admin/symbol/%1").arg(c.symbolId), client).data();
    EXPECT_EQ(ticket.value("margin_type").toString(),
              c.byAmount ? QStringLiteral("AMOUNT") : QStringLiteral("PERCENTAGE"));
    EXPECT_DOUBLE_EQ(ticket.value(c.byAmount ? "margin_amt" : "margin_pct").toDouble(), c.rate);

    ASSERT_EQ(order(client, c.symbol, "BUY", 1).status, 200);
    EXPECT_DOUBLE_EQ(call("GET", "/api/v1/wallet/margin-summary", client).data().value("used_margin").toDouble(),
                     c.used);
}

INSTANTIATE_TEST_SUITE_P(SeededAndSaved, MarginViewTest, ::testing::ValuesIn(kMarginViews),
                         [](const ::testing::TestParamInfo<MarginViewCase>& info) {
                             return std::string(info.param.name);
                         });

// A user's brokerage view gives each symbol of an exchange the rates its fills are charged by,
// seeded or saved: a symbol's own rate under its own type (NIFTY seeded at 20 a lot under NSE's
// 500 a crore), else its exchange's; a kind the symbol's type does not charge reads 0, where the
// view would otherwise fall back to the exchange's rate, and the exchange's columns include the
// kinds its symbols' own rates charge. One lot bought is charged, to the paisa: NIFTY 50 units at
// 1,001.50 (the ask under the client's seeded 0.05 % spread), TCS 150 at 1,001 (150,150 at 500 a
// crore is 7.5075).
struct BrokerageViewCase {
    const char* name;
    bool saved; // NSE saved turnover-wise at 600 a crore, NIFTY's own at 700 a crore
    const char* symbol;
    int symbolId;
    bool perLotShown;
    double perLot;
    double perCrore;
    double charged;
};

const BrokerageViewCase kBrokerageViews[] = {
    {"SeededSymbolPerLot", false, "NIFTY", 4, true, 20, 0, 20},
    {"SeededExchangePerCrore", false, "TCS", 6, true, 0, 500, 7.51},
    {"SavedSymbolPerCrore", true, "NIFTY", 4, false, 0, 700, 3.51}, // 3.50525
    {"SavedExchangePerCrore", true, "TCS", 6, false, 0, 600, 9.01}, // 9.009
};

void PrintTo(const BrokerageViewCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokerageViewTest : public EffectiveSettingsTest, public ::testing::WithParamInterface<BrokerageViewCase> {};

TEST_P(BrokerageViewTest, EachSymbolOfTheBrokerageViewIsChargedAtTheRatesShown) {
    const BrokerageViewCase& c = GetParam();
    if (c.saved) {
        const QJsonObject nse{
            {"exchange_id", 1},
            {"brokerage_type", "TURNOVER_WISE"},
            {"brokerage_per_cr", 600},
            {"symbols", QJsonArray{QJsonObject{
                            {"symbol_id", 4}, {"brokerage_type", "TURNOVER_WISE"}, {"brokerage_per_cr", 700}}}}};
        ASSERT_EQ(saveSection(5, "brokerage_settings", QJsonObject{{"exchanges", QJsonArray{nse}}}, "master"), 200);
    }
    const QString client = QStringLiteral("client");
    const QJsonObject exchange = call("GET", "/api/v1/users/me/brokerage-settings?exchange_id=1", client)
                                     .data()
                                     .value("exchanges")
                                     .toArray()
                                     .at(0)
                                     .toObject();
    QJsonObject row;
    for (const QJsonValue& symbol : exchange.value("symbols").toArray())
        if (symbol.toObject().value("symbol_id").toInt() == c.symbolId)
            row = symbol.toObject();
    ASSERT_FALSE(row.isEmpty());
    // A symbol's figure where it gives one, else its exchange's, as the view's rows read them.
    const auto shown = [&](const char* key) {
        return (row.contains(QLatin1String(key)) ? row : exchange).value(QLatin1String(key)).toDouble();
    };
    EXPECT_EQ(exchange.value("brokerage_amt_enabled").toBool(), c.perLotShown);
    EXPECT_TRUE(exchange.value("brokerage_pct_enabled").toBool());
    EXPECT_DOUBLE_EQ(shown("brokerage_lot"), c.perLot);
    EXPECT_DOUBLE_EQ(shown("brokerage_turnover"), c.perCrore);

    const SandboxJsonAnswer bought = order(client, c.symbol, "BUY", 1);
    ASSERT_EQ(bought.status, 200) << bought.message().toStdString();
    EXPECT_DOUBLE_EQ(sandbox::TradingEngine::of(server())->order(bought.data().value("id").toInteger())->brokerage,
                     c.charged);
}

INSTANTIATE_TEST_SUITE_P(SeededAndSaved, BrokerageViewTest, ::testing::ValuesIn(kBrokerageViews),
                         [](const ::testing::TestParamInfo<BrokerageViewCase>& info) {
                             return std::string(info.param.name);
                         });

// A saved brokerage section is announced with each exchange it names as the user's brokerage view
// now gives it, the kinds charged included (a view told neither kind shows no rate), and the next
// fill is charged by it: NSE saved at 600 a crore keeps NIFTY's seeded 20 a lot (TCS, 150,150,
// charged 9.009), MCX saved at 40 a lot.
struct BrokerageMessageCase {
    const char* name;
    QJsonObject saved; // the exchange's entry as the brokerage tab saves it
    const char* symbol;
    double charged;
};

const BrokerageMessageCase kBrokerageMessages[] = {
    {"TurnoverWise", QJsonObject{{"exchange_id", 1}, {"brokerage_type", "TURNOVER_WISE"}, {"brokerage_per_cr", 600}},
     "TCS", 9.01},
    {"LotWise", QJsonObject{{"exchange_id", 2}, {"brokerage_type", "LOT_WISE"}, {"brokerage_per_lot", 40}}, "GOLD", 40},
};

void PrintTo(const BrokerageMessageCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokerageMessageTest : public EffectiveSettingsTest,
                             public ::testing::WithParamInterface<BrokerageMessageCase> {};

TEST_P(BrokerageMessageTest, ASavedBrokerageIsAnnouncedAsTheViewGivesIt) {
    const BrokerageMessageCase& c = GetParam();
    QList<QJsonObject> announced;
    QObject::connect(sandbox::AccountStream::of(server()), &sandbox::AccountStream::published,
                     [&announced](const QString&, const QJsonObject& message) {
                         if (message.value("event").toString() == u"brokerage.updated")
                             announced.append(message.value("data").toObject());
                     });
    ASSERT_EQ(saveSection(5, "brokerage_settings", QJsonObject{{"exchanges", QJsonArray{c.saved}}}, "master"), 200);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.first().value("profile_id").toInt(), 5);
    const int exchangeId = c.saved.value("exchange_id").toInt();
    QJsonObject view = call("GET", QStringLiteral("/api/v1/users/me/brokerage-settings?exchange_id=%1").arg(exchangeId),
                            QStringLiteral("client"))
                           .data()
                           .value("exchanges")
                           .toArray()
                           .at(0)
                           .toObject();
    view.remove("symbols");
    EXPECT_EQ(announced.first().value("exchanges").toArray(), QJsonArray{view});

    const SandboxJsonAnswer bought = order(QStringLiteral("client"), c.symbol, "BUY", 1);
    ASSERT_EQ(bought.status, 200) << bought.message().toStdString();
    EXPECT_DOUBLE_EQ(sandbox::TradingEngine::of(server())->order(bought.data().value("id").toInteger())->brokerage,
                     c.charged);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BrokerageMessageTest, ::testing::ValuesIn(kBrokerageMessages),
                         [](const ::testing::TestParamInfo<BrokerageMessageCase>& info) {
                             return std::string(info.param.name);
                         });

// A broker's fee report names for each line the kind of rate its fills are charged by, seeded or
// saved, and the fee is reckoned by that kind: NIFTY by its own seeded rate a lot under NSE's
// turnover-wise one, TCS by NSE's turnover, Gold by MCX's lot (the seed's "LOT", or "LOT_WISE" as
// the brokerage tab saves it). The client's fees for the broker: 400 a crore and 3 a lot on NSE, 4
// a lot on MCX; one lot of each (TCS: 150,150, 6.006 at 400 a crore).
struct BrokerFeeTypeCase {
    const char* name;
    bool savedLotWise;
    const char* symbol;
    const char* line; // the section row's symbol or exchange
    const char* type;
    double fee;
};

const BrokerFeeTypeCase kBrokerFeeTypes[] = {
    {"SeededSymbolPerLot", false, "NIFTY", "NIFTY", "PER_LOT", 3},
    {"SeededExchangeTurnover", false, "TCS", "TCS", "TURNOVER_WISE", 6.01},
    {"SeededExchangePerLot", false, "GOLD", "MCX", "PER_LOT", 4},
    {"SavedLotWise", true, "GOLD", "MCX", "PER_LOT", 4},
};

void PrintTo(const BrokerFeeTypeCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokerFeeTypeTest : public EffectiveSettingsTest, public ::testing::WithParamInterface<BrokerFeeTypeCase> {};

TEST_P(BrokerFeeTypeTest, AFeeLineNamesTheKindItsFillsAreChargedBy) {
    const BrokerFeeTypeCase& c = GetParam();
    sandbox::UserDirectory& directory = *sandbox::userDirectory(server());
    const sandbox::DirectoryUser* broker = nullptr;
    for (const sandbox::DirectoryUser& user : directory.users())
        if (!broker && user.role == u"BROKER")
            broker = &user;
    ASSERT_NE(broker, nullptr);
    const QList<const sandbox::DirectoryUser*> introduced = sandbox::sandboxBrokerClients(directory, *broker);
    ASSERT_FALSE(introduced.isEmpty());
    const int clientId = introduced.first()->id;
    const int brokerId = broker->id;
    const QString client = sandbox::SandboxAccounts::byId(clientId)->userName;
    const QJsonObject fees{
        {"broker_user_id", brokerId},
        {"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"broker_per_cr", 400}, {"broker_per_lot", 3}},
                                 QJsonObject{{"exchange_id", 2}, {"broker_per_lot", 4}}}}};
    ASSERT_EQ(saveSection(clientId, "client_broker_fees", fees, "superadmin"), 200);
    if (c.savedLotWise) {
        const QJsonObject mcx{{"exchange_id", 2}, {"brokerage_type", "LOT_WISE"}, {"brokerage_per_lot", 40}};
        ASSERT_EQ(
            saveSection(clientId, "brokerage_settings", QJsonObject{{"exchanges", QJsonArray{mcx}}}, "superadmin"),
            200);
    }
    const SandboxJsonAnswer bought = order(client, c.symbol, "BUY", 1);
    ASSERT_EQ(bought.status, 200) << bought.message().toStdString();

    QJsonObject row;
    for (const QJsonValue& section :
         call("GET",
              QStringLiteral("/api/v1/reports/broker-fees?broker_profile_id=%1&client_profile_id=%2")
                  .arg(brokerId)
                  .arg(clientId),
              "superadmin")
             .data()
             .value("client_detail")
             .toObject()
             .value("sections")
             .toArray())
        for (const QJsonValue& line : section.toObject().value("rows").toArray())
            if (line.toObject().value("symbol").toString() == QLatin1String(c.line) ||
                line.toObject().value("exchange").toString() == QLatin1String(c.line))
                row = line.toObject();
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.value("brokerage_type").toString(), QLatin1String(c.type));
    EXPECT_DOUBLE_EQ(row.value("introducer_fee").toDouble(), c.fee);
}

INSTANTIATE_TEST_SUITE_P(SeededAndSaved, BrokerFeeTypeTest, ::testing::ValuesIn(kBrokerFeeTypes),
                         [](const ::testing::TestParamInfo<BrokerFeeTypeCase>& info) {
                             return std::string(info.param.name);
                         });

// An administrator's carried position pays the interest its trade settings show for the symbol,
// seeded or saved: the symbol's own where one was written, else its exchange's (NSE seeded at 12
// from the third day, so nothing on the first). The trade settings page's symbol row, the
// administrator's details and the carry agree. A lot of NIFTY (50 units) carried at 1,200 is worth
// 60,000; a day at 2 % is 40, at 3 % 60.
struct AdminInterestCase {
    const char* name;
    const char* path; // the trade settings write; none: as seeded
    double pct;
    int startDay;
    double interest;
};

const AdminInterestCase kAdminInterests[] = {
    {"SeededExchange", nullptr, 12, 3, 0},
    {"SavedExchange", "/api/v1/admin/trade-settings/exchanges/1", 2, 1, 40},
    {"SavedSymbol", "/api/v1/admin/trade-settings/symbols/4", 3, 1, 60},
};

void PrintTo(const AdminInterestCase& c, std::ostream* out) {
    *out << c.name;
}

class AdminInterestTest : public EffectiveSettingsTest, public ::testing::WithParamInterface<AdminInterestCase> {};

TEST_P(AdminInterestTest, AnAdministratorsCarryPaysTheInterestItsTradeSettingsShow) {
    const AdminInterestCase& c = GetParam();
    if (c.path) {
        ASSERT_EQ(call("PUT", QLatin1String(c.path), "superadmin",
                       {{"interest_pct_per_annum", c.pct}, {"interest_start_day", c.startDay}})
                      .status,
                  200);
    }
    // The page's symbol row gives the symbol's own figure, else its exchange's.
    QJsonObject exchange;
    for (const QJsonValue& record : call("GET", "/api/v1/admin/trade-settings/exchanges?pageSize=100", "superadmin")
                                        .data()
                                        .value("records")
                                        .toArray())
        if (record.toObject().value("exchange_id").toInt() == 1)
            exchange = record.toObject();
    QJsonObject row;
    for (const QJsonValue& record :
         call("GET", "/api/v1/admin/trade-settings/exchanges/1/symbols?pageSize=100", "superadmin")
             .data()
             .value("records")
             .toArray())
        if (record.toObject().value("symbol").toString() == u"NIFTY")
            row = record.toObject();
    ASSERT_FALSE(row.isEmpty());
    const auto shown = [&](const char* key) {
        return (row.contains(QLatin1String(key)) ? row : exchange).value(QLatin1String(key)).toDouble();
    };
    EXPECT_DOUBLE_EQ(shown("interest_pct_per_annum"), c.pct);
    EXPECT_DOUBLE_EQ(shown("interest_start_day"), c.startDay);
    // The administrator's details give the same figures for the symbol.
    const QJsonObject details = call("GET", "/api/v1/users/2/details", "superadmin").data();
    QJsonObject nse;
    for (const QJsonValue& entry :
         details.value("sections").toObject().value("trade_settings").toObject().value("exchanges").toArray())
        if (entry.toObject().value("exchange_id").toInt() == 1)
            nse = entry.toObject();
    QJsonObject nifty;
    for (const QJsonValue& entry : nse.value("symbols").toArray())
        if (entry.toObject().value("symbol_id").toInt() == 4)
            nifty = entry.toObject();
    const auto applied = [&](const char* key) {
        return (nifty.contains(QLatin1String(key)) ? nifty : nse).value(QLatin1String(key)).toDouble();
    };
    EXPECT_DOUBLE_EQ(applied("interest_pct_per_annum"), c.pct);
    EXPECT_DOUBLE_EQ(applied("interest_start_day"), c.startDay);

    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    const QDateTime noon(QDateTime::currentDateTimeUtc().toOffsetFromUtc(19'800).date(), QTime(6, 30),
                         Qt::UTC); // noon in India
    engine->setClock([noon] { return noon; });
    const SandboxJsonAnswer bought = order(QStringLiteral("admin"), "NIFTY", "BUY", 1);
    ASSERT_EQ(bought.status, 200) << bought.message().toStdString();
    const qint64 period = call("GET", "/api/v1/admin/settlement/period/current", "admin")
                              .data()
                              .value("settlement_period_id")
                              .toInteger();
    QList<sandbox::LedgerBill> bills = sandbox::ledgerSettle(
        server(), period, {QStringLiteral("NSE")}, {{QStringLiteral("NIFTY"), DecimalAmount::fromInteger(1200)}});
    bills.removeIf([](const sandbox::LedgerBill& bill) { return bill.profileId != 2; });
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills.first().interest.toFixed(2), QString::number(c.interest, 'f', 2));
}

INSTANTIATE_TEST_SUITE_P(SeededAndSaved, AdminInterestTest, ::testing::ValuesIn(kAdminInterests),
                         [](const ::testing::TestParamInfo<AdminInterestCase>& info) {
                             return std::string(info.param.name);
                         });

// A trigger saved under another spelling of its key is the same trigger.
TEST(EffectiveTriggers, AKeyMatchesWhateverItsCaseBlanksAndDashes) {
    const QJsonObject section{
        {"settings", QJsonArray{QJsonObject{{"key", "Close-Only"}, {"value", true}},
                                QJsonObject{{"key", "fresh_limit_sl"}, {"value", QJsonValue::Null}}}}};
    EXPECT_EQ(sandbox::effectiveTrigger(section, QStringLiteral("close_only")), std::optional<bool>(true));
    EXPECT_EQ(sandbox::effectiveTrigger(section, QStringLiteral("fresh_limit_sl")), std::nullopt) << "no boolean";
    EXPECT_EQ(sandbox::effectiveTrigger(section, QStringLiteral("view_only")), std::nullopt);
}

// The one rule of a reducing order: the opposite side, for no more than is held.
TEST(EffectiveReducing, AnOrderReducesWhenItIsTheOppositeSideForNoMoreThanIsHeld) {
    struct Case {
        qint64 held;
        sandbox::EngineOrderSide side;
        qint64 quantity;
        bool reduces;
    };
    const Case cases[] = {
        {100, sandbox::EngineOrderSide::sell, 100, true}, {100, sandbox::EngineOrderSide::sell, 50, true},
        {-100, sandbox::EngineOrderSide::buy, 100, true}, {100, sandbox::EngineOrderSide::sell, 150, false},
        {100, sandbox::EngineOrderSide::buy, 10, false},  {0, sandbox::EngineOrderSide::sell, 10, false},
    };
    for (const Case& c : cases) {
        sandbox::EngineOrder order;
        order.side = c.side;
        order.quantity = c.quantity;
        EXPECT_EQ(sandbox::effectiveOrderReduces(order, c.held), c.reduces) << c.held << " " << c.quantity;
    }
}

} // namespace
} // namespace brakenvale::test
