// Every request the client sends that acts, with its answer and the look-up of its outcome both
// lost (dropped, or answered by a gateway's own page in the server's place): the call that sent it tells the request
// layer's words for an outcome not known (no failure words of its own), the same call made again from the same form, as
// a second press makes it, goes under the same idempotency key, and the same call from a new form is a new action under
// a new key. The rows are the client's own call sites, found in its sources, so a new one without a row fails; so are
// the pending order's dialogs, pressed in the window. A call that waits before it sends keeps the form it was pressed
// in, and a press elsewhere meanwhile is its own.
#include "brakenvale_source_dir.h"
#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/network/device_identity.h"
#include "core/network/session_value_store.h"
#include "core/themes/theme_controller.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/env_file.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/auth/data/auth_remote_data_source.h"
#include "features/auth/data/change_password_remote_data_source.h"
#include "features/auth/data/mfa_totp_remote_data_source.h"
#include "features/binary_trading/data/binary_remote_data_source.h"
#include "features/exchange_settings/data/exchange_settings_repository_impl.h"
#include "features/histories/data/login_history_data_source.h"
#include "features/market_watch/data/watchlist_remote_data_source.h"
#include "features/operations/data/external_setting_remote_data_source.h"
#include "features/operations/data/inactivity_policies_remote_data_source.h"
#include "features/operations/data/message_settings_remote_data_source.h"
#include "features/operations/data/rules_remote_data_source.h"
#include "features/operations/data/server_remote_data_source.h"
#include "features/operations/presentation/inactivity_management_model.h"
#include "features/operations/presentation/server_bloc.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/pending_order_dialogs.h"
#include "features/order_entry/data/trade_order_remote_data_source.h"
#include "features/orders/data/orders_remote_data_source.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/settlement/data/bhav_copy_repository_impl.h"
#include "features/settlement/data/master_sharing_repository_impl.h"
#include "features/settlement/data/settlement_progress_repository_impl.h"
#include "features/settlement/data/settlement_root_summary_remote_data_source.h"
#include "features/support_chat/data/support_repository_impl.h"
#include "features/surveillance/data/surveillance_alert_remote_data_source.h"
#include "features/surveillance/data/surveillance_setting_remote_data_source.h"
#include "features/symbol_settings/data/date_settings_repository_impl.h"
#include "features/symbol_settings/data/indian_market_session_remote_data_source.h"
#include "features/symbol_settings/data/symbol_lookup_cache.h"
#include "features/symbol_settings/data/symbol_settings_datasource_impl.h"
#include "features/symbol_settings/domain/script_settings_use_cases.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"
#include "features/trade_settings/data/trade_settings_repository_impl.h"
#include "features/trades/data/manual_trade_remote_data_source.h"
#include "features/user_activity/data/user_accounting_remote_data_source.h"
#include "features/user_activity/data/user_credit_data_source.h"
#include "features/user_activity/data/user_position_data_source.h"
#include "features/user_activity/data/wallet_transaction_record.h"
#include "features/user_details/data/user_exchange_position_limit_repository_impl.h"
#include "features/user_details/data/user_intraday_square_off_repository_impl.h"
#include "features/user_details/data/user_quantity_settings_repository_impl.h"
#include "features/users/data/create_broker_remote_data_source.h"
#include "features/users/data/user_create_draft_remote_data_source.h"
#include "features/users/data/user_create_draft_repository_impl.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/data/user_details_repository_impl.h"
#include "features/users/data/user_remote_data_source.h"
#include "features/users/data/user_repository_impl.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/source_sites.h"

#include "sandbox/trading_engine.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace brakenvale::test {
namespace {

// What a call's result tells a person: its failure's words, or that it went through.
const QString kDone = QStringLiteral("(done)");

// A failure is looked at first, so `value()` is read from a result that holds one. The `requires`
// test is settled at compile time: a value type with both `success` and `message` gets the extra
// check, another type skips it. So a result that is ok but holds `success == false` and the
// message "Limit too high" tells "Limit too high" and not `kDone`, which keeps a refusal inside an
// ok result from passing as done.
template <class T>
QString told(const Result<T>& result) {
    if (result.isFailure())
        return result.failure().message();
    // A result that carries its own refusal (a bulk update the server turned down) says it so.
    if constexpr (requires {
                      result.value().success;
                      result.value().message;
                  })
        if (!result.value().success)
            return result.value().message;
    // Reached by an ok result whose type carries no refusal of its own and by one whose `success`
    // is true. The comparisons in the tests are made on the exact text, so a call wrongly taken as
    // done shows up as "(done)" in the failure's output.
    return kDone;
}

// The same telling for the calls that hand back an `ApiParser` instead of a `Result`. The overload
// lets `toldOf` wrap either kind without the row saying which one its call returns.
template <class T>
QString told(const ApiParser<T>& parsed) {
    if (parsed.statusType == ApiResponseType::success)
        return kDone;
    // The message wins over the exception, and with neither the text is empty. An empty text is
    // not `kDone`, so a failure that says nothing still cannot be taken for a call that went
    // through.
    return parsed.message.value_or(parsed.exception.value_or(QString()));
}

// Turns a call's own task into a task of its words, so that rows with different result types share
// one signature. The task is taken by value and lives in this coroutine's frame until it ends. A
// `QCoro::Task` starts running when it is made, so in `toldOf(s.lockMe())` the call has already
// run to its first wait before `toldOf` is entered, which matters because that is the part that
// runs inside the press's form scope.
template <class T>
QCoro::Task<QString> toldOf(QCoro::Task<T> task) {
    co_return told(co_await task);
}

// Puts a proxy between the client's request layer and the sandbox server, so a test can let the
// server act and still lose its answer. The `using` lines make `api` and `store` public because
// the rows are free functions and lambdas outside the class that build their sources from the
// fixture they are handed. What the server received is read from the server itself, so it is seen
// even when the reply is lost.
class UnknownOutcomeTest : public RequestLayerFixture {
public:
    using RequestLayerFixture::api;
    using RequestLayerFixture::store;

protected:
    // The order counts: the base sets up the server first, the proxy needs that server's port, the
    // environment needs the proxy's address, and `build()` and the sign-in come after the address
    // is in place. An `ASSERT` here returns from this function and no further, so a fixture that
    // derives from this one has to check for a fatal failure before it goes on.
    void SetUp() override {
        // Has to be first, since `server().port()` is read on the next line to point the proxy at
        // the server.
        RequestLayerFixture::SetUp();
        proxy = std::make_unique<ReplyDroppingProxy>(server().port());
        ASSERT_TRUE(proxy->start());
        // Every request, the look-up of a lost answer included, goes through the proxy.
        environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy->baseUrl().toString()));
        // Runs after the proxy's address has been put in the environment and before the sign-in,
        // which is itself a request.
        build();
        signIn(QStringLiteral("admin"));
        // `file()` writes into this folder for the import and upload rows, so a folder that could
        // not be made is caught here and not as a puzzling failure in one of them.
        ASSERT_TRUE(files.isValid());
    }
    // Requests in flight are ended while the objects in `kept` still exist, because a coroutine
    // that resumes touches the source it was called on. After that the kept objects can go, then
    // the base's own parts, and the proxy last, so that it is still there while the base takes
    // down what talks through it. Clearing `kept` first would let a late reply resume into a
    // destroyed source.
    void TearDown() override {
        endRequestsInFlight();
        kept.clear();
        RequestLayerFixture::TearDown();
        proxy.reset();
    }

public:
    // The endpoint catalogue of the layer built in `SetUp`, made public for the row lambdas, which
    // pass it to nearly each source they construct.
    const Api& endpoints() { return layer().api(); }
    // `T` made of `args`, kept until every request in flight has ended: what a call started may
    // still resume into it after the call.
    template <class T, class... Args>
    T& keep(Args&&... args) {
        // Made on the heap and handed back by reference, so the reference stays good when `kept`
        // grows and moves its pointers. An object that takes another by reference has to have that
        // other kept too, as the binary row does with its catalogue.
        auto made = std::make_shared<T>(std::forward<Args>(args)...);
        // The pointer is stored as `shared_ptr<void>`, which still remembers how to destroy a `T`.
        // That is how sources, state holders and even other shared pointers can sit in one vector.
        kept.push_back(made);
        return *made;
    }
    // A file of `bytes` in the test's own folder, by its path.
    QString file(const QString& name, const QByteArray& bytes) {
        // A row is pressed several times in a test and asks for the same name each time. Opening
        // for writing empties the file first, so the presses see the same path with the same
        // bytes, as a person choosing the same file again would. The file is closed when `out`
        // goes at the end of the function, so the bytes are on disk before the caller uses the
        // path.
        const QString path = files.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

protected:
    // Holds what the calls may still resume into. It grows over a whole test, over all of its rows
    // and presses, and is emptied in `TearDown` once the requests have ended.
    std::vector<std::shared_ptr<void>> kept;
    // A pointer because it can be made only when the server's port is known, and so that
    // `TearDown` can end it at a chosen moment, after the base.
    std::unique_ptr<ReplyDroppingProxy> proxy;
    // Removes its folder and the files in it when the fixture is destroyed, so no row has to clean
    // up.
    QTemporaryDir files;
};

// A call site: the function that sends the request ("Class::function", as its source names it)
// and a call that reaches it, made by a person's press.
struct Site {
    // Has to be spelled exactly as the source scan yields it, since the two are compared as sets
    // of names. Several rows may share a name when more than one way leads to the same sender; the
    // set folds them into one while each row is still pressed.
    const char* name;
    // Begins the call and hands back a task of its words. It is called with the form's scope open
    // and the scope closes as soon as it returns, so whatever ties the call to its form must
    // happen before its first wait or be passed on by hand, as the inactivity row does.
    std::function<QCoro::Task<QString>(UnknownOutcomeTest&)> press;
    // Who is signed in before the row is run. Rows that act as a trading account name "client";
    // the others keep the default.
    const char* user = "admin";
};

// The functions that send a request that acts, by the file they are in: "Class::function" of
// each definition whose body calls the request layer's acting calls.
QSet<QString> actingCallSitesInSources() {
    // The pattern wants a dot before the name and an opening bracket right after it, so a line
    // such as `api_.postApi(` counts and a mere mention of the name does not. A new acting call
    // added to the request layer has to be added here as well, or the functions that use it are
    // not looked for.
    static const QRegularExpression acting(QStringLiteral(
        R"(\.(postApi|putApi|updateApi|updateSpecificApi|deleteApi|postMultipartApi|putMultipartApi)\()"));
    // Yields names of definitions and not of lines, so a function that sends from several places
    // is one entry and asks for one row.
    return functionsWithLine(QStringLiteral("application/features"), acting);
}

// Sites whose outcome a person does not ask about again: the sign-in family (open to anyone, so
// the server keeps no key for it) and the sign-out, which ends the session either way.
const QSet<QString> kNotAsked = {
    QStringLiteral("AuthRemoteDataSourceImpl::sendSignIn"),
    QStringLiteral("AuthRemoteDataSourceImpl::loginMfa"),
    QStringLiteral("AuthRemoteDataSourceImpl::demoLogin"),
    QStringLiteral("AuthRemoteDataSourceImpl::logout"),
};

// Builds a row's press from two halves: how its source is made and which call is made on it.
// Keeping the halves apart lets many rows share one maker, as the support, group and symbol rows
// do.
template <class Source>
auto on(std::function<std::unique_ptr<Source>(UnknownOutcomeTest&)> make,
        std::function<QCoro::Task<QString>(Source&)> call) {
    // A coroutine lambda reaches `make` and `call` through the lambda object itself, so that
    // object has to live until the task ends. It sits in the row's `std::function`, and the test
    // keeps its table of rows for its whole length.
    return [make, call](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
        // A new source for each press. A second press can therefore go under the first one's key
        // only by way of the form, not by anything a source remembers from the press before.
        std::shared_ptr<Source> source = make(t);
        // Adds a second owner next to this frame's own. If the frame goes while a request of the
        // source is still under way, the source is there until `TearDown`.
        t.keep<std::shared_ptr<Source>>(source);
        // The call starts on this line and runs to its first wait, still inside the press's form
        // scope, and the next line merely waits for it.
        auto pending = call(*source);
        co_return co_await pending;
    };
}

// A data source built over the request layer and the endpoint catalogue.
template <class Source>
auto over(std::function<QCoro::Task<QString>(Source&)> call) {
    // Fits the sources whose constructor takes exactly the request layer and the endpoints. One
    // that needs more, such as a store, a cache or a device, uses `on` with its own maker or a
    // lambda of its own.
    return on<Source>([](UnknownOutcomeTest& t) { return std::make_unique<Source>(t.api(), t.endpoints()); },
                      std::move(call));
}

// What the server page's holder says after `event` (an add or a status change) has run.
template <class Event>
QCoro::Task<QString> serverPageSays(UnknownOutcomeTest& t, Event event) {
    // The holder is kept by the fixture, since its handler goes on after `add` returns. It takes
    // the data source as a shared pointer and so keeps that alive itself.
    auto& bloc = t.keep<operations::ServerBloc>(
        std::make_shared<operations::ServerRemoteDataSourceImpl>(t.api(), t.endpoints()));
    // `add` hands back nothing to wait for, so the outcome has to be read from the holder's state,
    // which is what the loop below does.
    bloc.add(event);
    // The state is looked at before the first wait, so a message that is already there when `add`
    // returns is not missed by waiting for a change that has gone by. A change that brings neither
    // message, such as one that only marks the work as begun, sends the loop round again.
    while (!bloc.state().errorMessage && !bloc.state().successMessage)
        co_await qCoro(&bloc, &StateHolder::stateChanged);
    // The loop ends with at least one of the two messages set. An error message is told as it
    // stands and a success is told as `kDone`, so the words compare like those of the other rows.
    co_return bloc.state().errorMessage.value_or(kDone);
}

// The table the main test runs. Each row names a function that sends, and its press goes in
// through the call the screens use where that is a repository or a holder above the sender, so
// that words such a layer puts in place of the request layer's own are caught too. The inputs
// built first are captured by value in the rows that need them.
QList<Site> sites() {
    using namespace std::chrono_literals;
    // The holiday's two ends are given in UTC. At an offset of five and a half hours 03:30 is
    // 09:00 and 17:30 is 23:00, the same hours as the schedule's open and close times below.
    const QDateTime start(QDate(2025, 11, 5), QTime(3, 30), Qt::UTC);
    const QDateTime end(QDate(2025, 11, 5), QTime(17, 30), Qt::UTC);
    // Shared by the rows that create an exchange, update it and change its market schedule. Each
    // lambda holds its own copy, so the rows do not depend on this function's locals after it
    // returns.
    exchange_settings::ExchangeMarketScheduleInput schedule;
    schedule.openDayCodes = {QStringLiteral("MON")};
    schedule.openTime = QStringLiteral("09:00");
    schedule.closeTime = QStringLiteral("23:00");
    schedule.tradeStartTime = QStringLiteral("09:00");
    // Starts from the type's own empty value and fills in the fields the create and update rows
    // need, so a field added to the type later keeps the default `empty()` gives it.
    exchange_settings::ExchangeSessionSlotInput slot = exchange_settings::ExchangeSessionSlotInput::empty();
    slot.openDayCodes = {QStringLiteral("MON")};
    slot.startTime = QStringLiteral("09:00");
    slot.endTime = QStringLiteral("17:00");
    slot.tradeStartTime = QStringLiteral("09:00");
    // The symbol for the create row. Its name differs from GOLD, which the other rows act on.
    exchange_settings::AdminSymbolCreateInput symbol;
    symbol.exchangeId = 1;
    symbol.symbol = QStringLiteral("NEWSYM");
    symbol.title = QStringLiteral("New symbol");
    symbol.lotSize = 1;
    symbol.segment = QStringLiteral("FUTURES");

    using ES = exchange_settings::ExchangeSettingsRepositoryImpl;
    using TS = trade_settings::TradeSettingsRepositoryImpl;
    using Groups = trade_settings::GroupRepositoryImpl;
    using Support = support::SupportRemoteDataSourceImpl;
    using Alerts = surveillance::SurveillanceAlertRemoteDataSourceImpl;
    using SurvSettings = surveillance::SurveillanceSettingRemoteDataSourceImpl;
    using Watchlists = WatchlistRemoteDataSourceImpl;
    using Symbols = symbol_settings::SymbolSettingsDatasourceImpl;
    // This source takes the session's store besides the usual two, which `over` does not pass,
    // hence a maker of its own for the support rows.
    const auto support = [](UnknownOutcomeTest& t) {
        return std::make_unique<Support>(t.api(), t.endpoints(), t.store);
    };
    // Each press gets a new lookup cache along with its new source, so nothing looked up during
    // one press is at hand for the next.
    const auto symbols = [](UnknownOutcomeTest& t) {
        return std::make_unique<Symbols>(t.api(), t.endpoints(),
                                         std::make_shared<symbol_settings::SymbolLookupCache>());
    };
    // The repositories the state holders act through, over their data sources.
    const auto groups = [](UnknownOutcomeTest& t) {
        // The rows that use this maker name `GroupRemoteDataSourceImpl`, which sends, while the
        // call goes in through the repository. If the repository turned an outcome not known into
        // words of its own, those rows would fail.
        return std::make_unique<trade_settings::GroupRepositoryImpl>(
            std::make_shared<trade_settings::GroupRemoteDataSourceImpl>(t.api(), t.endpoints()));
    };
    const auto tradeSettings = [](UnknownOutcomeTest& t) {
        return std::make_unique<trade_settings::TradeSettingsRepositoryImpl>(
            std::make_shared<trade_settings::TradeSettingsRemoteDataSourceImpl>(t.api(), t.endpoints()));
    };
    const auto users = [](UnknownOutcomeTest& t) {
        return std::make_unique<UserRepositoryImpl>(std::make_shared<UserRemoteDataSourceImpl>(t.api(), t.endpoints()));
    };
    const auto drafts = [](UnknownOutcomeTest& t) {
        return std::make_unique<UserCreateDraftRepositoryImpl>(
            std::make_shared<UserCreateDraftRemoteDataSourceImpl>(t.api(), t.endpoints()));
    };
    const auto brokers = [](UnknownOutcomeTest& t) {
        return std::make_unique<CreateBrokerRepositoryImpl>(
            std::make_shared<CreateBrokerRemoteDataSourceImpl>(t.api(), t.endpoints()));
    };
    // Wraps the data source that `symbols` makes. The maker is captured by copy, and the unique
    // pointer it returns becomes a shared one because the use cases share their source.
    const auto scriptSettings = [symbols](UnknownOutcomeTest& t) {
        return std::make_unique<symbol_settings::ScriptSettingsUseCases>(std::shared_ptr<Symbols>(symbols(t)));
    };
    // Shared by the rows that halt the markets, start a run and open a period. The repository
    // sends these itself, so there is no data source in between.
    const auto settlement = [](UnknownOutcomeTest& t) {
        return std::make_unique<SettlementProgressRepositoryImpl>(t.api(), t.endpoints(), nullptr);
    };

    // The values in the rows need to get past the client's own checks and no more, since the
    // answer is lost whatever the server makes of them. A row whose input the client turns down
    // before sending fails with "sent nothing that acts". To add a row, name the function as its
    // source defines it and make a call that reaches it.
    return {
        // Trades, orders, positions.
        {"ManualTradeRemoteDataSourceImpl::placeManualTrade", over<ManualTradeRemoteDataSourceImpl>([](auto& s) {
             // The trade and the execution are given the same date and time by the chained
             // assignments. Quantity and price are text here, unlike the order ticket's numeric
             // volume.
             PlaceManualTradeParams p;
             p.profileId = 5;
             p.exchangeId = 1;
             p.symbol = QStringLiteral("GOLD");
             p.side = QStringLiteral("BUY");
             p.quantity = QStringLiteral("1");
             p.price = QStringLiteral("1000");
             p.tradeDate = p.executionDate = QStringLiteral("2025-11-05");
             p.tradeTime = p.executionTime = QStringLiteral("10:00:00");
             return toldOf(s.placeManualTrade(p));
         })},
        {"OrdersRemoteDataSourceImpl::updateOrder", over<OrdersRemoteDataSourceImpl>([](auto& s) {
             return toldOf(s.updateOrder(7, QStringLiteral("LIMIT"), QStringLiteral("900"), QStringLiteral("2"), {}));
         })},
        {"OrdersRemoteDataSourceImpl::cancelOrdersBulk", over<OrdersRemoteDataSourceImpl>([](auto& s) {
             return toldOf(s.cancelOrdersBulk({7, 8}));
         })},
        {"OrdersRemoteDataSourceImpl::sendTradeAction",
         over<OrdersRemoteDataSourceImpl>([](auto& s) { return toldOf(s.deleteOrder(7, QStringLiteral("typo"))); })},
        {"PositionsRemoteDataSourceImpl::closePositions",
         over<PositionsRemoteDataSourceImpl>([](auto& s) { return toldOf(s.closePositions({3}, std::nullopt)); })},
        {"PositionsRemoteDataSourceImpl::rolloverPositions",
         over<PositionsRemoteDataSourceImpl>([](auto& s) { return toldOf(s.rolloverPositions({3})); })},
        {"TradeOrderRemoteDataSourceImpl::placeOrder",
         on<TradeOrderRemoteDataSourceImpl>(
             [](UnknownOutcomeTest& t) {
                 // The device details are answered at once with empty ones, so this row's request
                 // goes out without waiting for the device. A later test covers the case where the
                 // device details do make a call wait.
                 return std::make_unique<TradeOrderRemoteDataSourceImpl>(
                     t.api(), t.endpoints(),
                     []() -> QCoro::Task<LoginDeviceDetails> { co_return LoginDeviceDetails{}; });
             },
             [](auto& s) {
                 PlaceOrderParams p;
                 p.symbol = QStringLiteral("GOLD");
                 p.orderType = QStringLiteral("MARKET");
                 p.volume = 1;
                 return toldOf(s.placeOrder(p));
             }),
         "client"},
        {"BinaryRemoteDataSourceImpl::placeTrade",
         [](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             // The catalogue is kept before the source that is given it, and both stay until
             // `TearDown`, so a reply that comes late still finds the catalogue. The clock it
             // takes is a lambda that hands back an invalid `QDateTime`.
             auto& catalogue =
                 t.keep<binary::BinarySymbolCatalogue>(t.api(), t.endpoints(), [] { return QDateTime(); });
             auto& source = t.keep<binary::BinaryRemoteDataSourceImpl>(t.api(), t.endpoints(), catalogue);
             const binary::PlaceBinaryTradeParams up{.symbolId = 1, .timeframeId = 1, .direction = "UP", .amount = 100};
             auto pending = toldOf(source.placeTrade(up));
             co_return co_await pending;
         },
         "client"},

        // The trading account's own settings.
        {"WatchlistRemoteDataSourceImpl::createWatchlist",
         over<Watchlists>([](auto& s) { return toldOf(s.createWatchlist(QStringLiteral("Metals"))); }), "client"},
        {"WatchlistRemoteDataSourceImpl::updateWatchlist", over<Watchlists>([](auto& s) {
             return toldOf(s.updateWatchlist(QStringLiteral("1"), QStringLiteral("Gold")));
         }),
         "client"},
        {"WatchlistRemoteDataSourceImpl::deleteWatchlist",
         over<Watchlists>([](auto& s) { return toldOf(s.deleteWatchlist(QStringLiteral("1"))); }), "client"},
        {"WatchlistRemoteDataSourceImpl::addWatchlistSymbol",
         over<Watchlists>([](auto& s) { return toldOf(s.addWatchlistSymbol(QStringLiteral("1"), 1, 1)); }), "client"},
        {"WatchlistRemoteDataSourceImpl::removeWatchlistSymbol",
         over<Watchlists>([](auto& s) { return toldOf(s.removeWatchlistSymbol(QStringLiteral("1"), 1)); }), "client"},
        {"WatchlistRemoteDataSourceImpl::updateWatchlistSymbolSequence",
         over<Watchlists>([](auto& s) { return toldOf(s.updateWatchlistSymbolSequence(QStringLiteral("1"), 1, 2)); }),
         "client"},
        {"ChangePasswordRemoteDataSourceImpl::post", over<ChangePasswordRemoteDataSourceImpl>([](auto& s) {
             return toldOf(s.changePassword(QStringLiteral("Secret#12"), QStringLiteral("Secret#12"),
                                            QStringLiteral("client123"), std::nullopt));
         }),
         "client"},
        {"MfaTotpRemoteDataSourceImpl::post",
         over<MfaTotpRemoteDataSourceImpl>([](auto& s) { return toldOf(s.confirm(QStringLiteral("123456"))); })},
        {"AuthRemoteDataSourceImpl::lockMe",
         on<AuthRemoteDataSourceImpl>(
             [](UnknownOutcomeTest& t) {
                 // The device is passed on by reference, so it is kept by the fixture and not left
                 // as a local of the maker, which would be gone when the call runs.
                 auto& device = t.keep<DeviceIdentity>(nullptr, nullptr);
                 return std::make_unique<AuthRemoteDataSourceImpl>(t.api(), t.endpoints(), device);
             },
             [](auto& s) { return toldOf(s.lockMe()); }),
         "client"},
        {"LoginHistoryRemoteSource::postLogout",
         over<LoginHistoryRemoteSource>([](auto& s) { return toldOf(s.logoutSession(41)); })},

        // Support and surveillance.
        {"SupportRemoteDataSourceImpl::openConversation",
         on<Support>(support, [](auto& s) { return toldOf(s.openConversation(true, 5)); })},
        {"SupportRemoteDataSourceImpl::sendTextMessage",
         on<Support>(support,
                     [](auto& s) { return toldOf(s.sendTextMessage(QStringLiteral("Hello"), 5, std::nullopt, {})); })},
        {"SupportRemoteDataSourceImpl::sendMediaMessage",
         on<Support>(support,
                     [](auto& s) {
                         return toldOf(s.sendMediaMessage(QStringLiteral("look"), QStringLiteral("1"),
                                                          QStringLiteral("image"), 5, QStringLiteral("u1")));
                     })},
        {"SupportRemoteDataSourceImpl::uploadMedia",
         [support](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             // Written out instead of using `on` because the call needs a file from the fixture,
             // and `on` hands its call the source alone. The source is kept by hand for the same
             // reason as there.
             std::shared_ptr<Support> s = support(t);
             t.keep<std::shared_ptr<Support>>(s);
             Support::Upload upload;
             // Eight bytes that open a PNG file and no picture after them. The length is passed so
             // that the array takes exactly these bytes.
             upload.path = t.file(QStringLiteral("shot.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
             upload.kind = QStringLiteral("image");
             upload.peerProfileId = 5;
             auto pending = toldOf(s->uploadMedia(upload));
             co_return co_await pending;
         }},
        {"SupportRemoteDataSourceImpl::sendBulkMessages",
         on<Support>(support,
                     [](auto& s) {
                         return toldOf(s.sendBulkMessages(QStringLiteral("Notice"), {5, 6}));
                     })},
        {"SupportRemoteDataSourceImpl::editMessage",
         on<Support>(support,
                     [](auto& s) { return toldOf(s.editMessage(QStringLiteral("Fixed"), QStringLiteral("1"))); })},
        {"SupportRemoteDataSourceImpl::deleteMessage",
         on<Support>(support, [](auto& s) { return toldOf(s.deleteMessage(QStringLiteral("1"))); })},
        {"SupportRemoteDataSourceImpl::markConversationRead",
         on<Support>(support, [](auto& s) { return toldOf(s.markConversationRead(QStringLiteral("1"))); })},
        {"SupportRemoteDataSourceImpl::markConversationDelivered",
         on<Support>(support,
                     [](auto& s) { return toldOf(s.markConversationDelivered(QStringLiteral("1"), std::nullopt)); })},
        {"SurveillanceAlertRemoteDataSourceImpl::investigateAlert", over<Alerts>([](auto& s) {
             return toldOf(s.investigateAlert({.alertId = 1, .status = "RESOLVED", .comment = "checked"}));
         })},
        {"SurveillanceAlertRemoteDataSourceImpl::markAlertRead",
         over<Alerts>([](auto& s) { return toldOf(s.markAlertRead(1)); })},
        {"SurveillanceAlertRemoteDataSourceImpl::markAllAlertsRead",
         over<Alerts>([](auto& s) { return toldOf(s.markAllAlertsRead()); })},
        {"SurveillanceSettingRemoteDataSourceImpl::saveSettings", over<SurvSettings>([](auto& s) {
             return toldOf(s.saveSettings({QJsonObject{{"type", "HIGH_TURNOVER"}, {"exchange_id", 1}}}));
         })},
        {"SurveillanceSettingRemoteDataSourceImpl::deleteSettings",
         over<SurvSettings>([](auto& s) { return toldOf(s.deleteSettings({1})); })},
        {"SurveillanceSettingRemoteDataSourceImpl::importSettings", over<SurvSettings>([](auto& s) {
             // The file goes in as bytes, so this call has no disk to read before it sends.
             surveillance::ImportSurveillanceSettingsParams p;
             p.type = QStringLiteral("HIGH_TURNOVER");
             p.fileName = QStringLiteral("rules.csv");
             p.fileBytes = QByteArray("exchange,limit\nMCX,10\n");
             return toldOf(s.importSettings(p));
         })},

        // Settlement.
        {"SettlementProgressRepositoryImpl::haltSettlementMarkets",
         on<SettlementProgressRepositoryImpl>(
             settlement,
             [](auto& s) { return toldOf(s.haltSettlementMarkets({.settlementPeriodId = 1, .exchangeIds = {1}})); })},
        {"SettlementProgressRepositoryImpl::startSettlementRunAsync",
         on<SettlementProgressRepositoryImpl>(settlement,
                                              [](auto& s) {
                                                  StartSettlementRunAsyncParams p;
                                                  p.settlementPeriodId = 1;
                                                  p.exchangeIds = {1};
                                                  return toldOf(s.startSettlementRunAsync(p));
                                              })},
        {"SettlementProgressRepositoryImpl::openSettlementPeriod",
         on<SettlementProgressRepositoryImpl>(
             settlement, [](auto& s) { return toldOf(s.openSettlementPeriod({.settlementPeriodId = 1})); })},
        {"SettlementMasterSharingRepositoryImpl::createRootIntroducer",
         over<SettlementMasterSharingRepositoryImpl>([](auto& s) {
             CreateRootIntroducerParams p;
             p.username = QStringLiteral("intro1");
             p.password = QStringLiteral("Secret#12");
             p.displayName = QStringLiteral("Introducer");
             return toldOf(s.createRootIntroducer(p));
         })},
        {"SettlementMasterSharingRepositoryImpl::assignRootMasterIntroducer",
         over<SettlementMasterSharingRepositoryImpl>([](auto& s) {
             AssignRootMasterIntroducerParams p;
             p.rootMasterId = 3;
             p.introducerProfileId = 2;
             // `fromText` gives an optional that is dereferenced without a check. That holds for a
             // fixed text that is a number, so an amount typed here has to stay one.
             p.sharePct = *DecimalAmount::fromText(QStringLiteral("10"));
             return toldOf(s.assignRootMasterIntroducer(p));
         })},
        {"SettlementMasterSharingRepositoryImpl::updateRootMasterIntroducer",
         over<SettlementMasterSharingRepositoryImpl>([](auto& s) {
             UpdateRootMasterIntroducerParams p;
             p.rootMasterId = 3;
             p.sharePct = *DecimalAmount::fromText(QStringLiteral("12"));
             return toldOf(s.updateRootMasterIntroducer(p));
         })},
        {"BhavCopyRepositoryImpl::importBhavCopy",
         [](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             auto& s = t.keep<BhavCopyRepositoryImpl>(t.api(), t.endpoints());
             ImportBhavCopyParams p;
             p.exchange = QStringLiteral("MCX");
             p.tradeDate = QStringLiteral("2025-11-05");
             p.fileName = QStringLiteral("bhav.csv");
             // This import is given a path and the bytes are on disk already. The file is written
             // again with the same content for each press.
             p.filePath = t.file(QStringLiteral("bhav.csv"), QByteArray("symbol,close\nGOLD,1000\n"));
             auto pending = toldOf(s.importBhavCopy(p));
             co_return co_await pending;
         }},
        {"BhavCopyRepositoryImpl::updateBhavCopy", over<BhavCopyRepositoryImpl>([](auto& s) {
             return toldOf(s.updateBhavCopy({.exchange = "MCX", .tradeDate = "2025-11-05"}));
         })},
        {"SettlementBooksRecognizerImpl::recognizeSettlementBooks", over<SettlementBooksRecognizerImpl>([](auto& s) {
             RecognizeSettlementBooksParams p;
             p.settlementPeriodId = 1;
             p.remark = QStringLiteral("books");
             return toldOf(s.recognizeSettlementBooks(p));
         })},

        // The users and their settings.
        {"UserAccountingRemoteDataSourceImpl::submitSettlementPayment",
         over<UserAccountingRemoteDataSourceImpl>([](auto& s) {
             SubmitSettlementPaymentParams p;
             p.rootMasterProfileId = 3;
             p.amount = *DecimalAmount::fromText(QStringLiteral("500"));
             p.note = QStringLiteral("cash");
             return toldOf(s.submitSettlementPayment(p));
         })},
        {"UserAccountingRemoteDataSourceImpl::modifySettlementPayment",
         over<UserAccountingRemoteDataSourceImpl>([](auto& s) {
             ModifySettlementPaymentParams p;
             p.paymentId = 1;
             p.amount = *DecimalAmount::fromText(QStringLiteral("400"));
             p.note = QStringLiteral("cash");
             return toldOf(s.modifySettlementPayment(p));
         })},
        {"UserWalletRemoteDataSourceImpl::submit", over<UserWalletRemoteDataSourceImpl>([](auto& s) {
             // `entryKey` is the same text in each press, the one from a new form included, while
             // the test expects the idempotency key to change with the form. The entry's key is
             // therefore part of the content and has no say in which key the request goes under.
             SubmitUserCreditParams p;
             p.profileId = QStringLiteral("5");
             p.amount = *DecimalAmount::fromText(QStringLiteral("100"));
             p.comment = QStringLiteral("deposit");
             p.book = QStringLiteral("FUTURES");
             p.entryKey = QStringLiteral("entry-1");
             return toldOf(s.submit(userCreditWriteRequest(5, p)));
         })},
        {"UserPositionDataSourceImpl::importUserPositions",
         [](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             // The positions source is handed to the next one by reference, so it is kept first
             // and lives as long as the source built over it.
             auto& positions = t.keep<PositionsRemoteDataSourceImpl>(t.api(), t.endpoints());
             auto& s = t.keep<UserPositionDataSourceImpl>(positions, t.api(), t.endpoints());
             ImportUserPositionsParams p;
             p.fileName = QStringLiteral("trades.csv");
             p.fileBytes = QByteArray("symbol,side,quantity\nGOLD,BUY,100\n");
             p.profileId = QStringLiteral("5");
             auto pending = toldOf(s.importUserPositions(p));
             co_return co_await pending;
         }},
        {"UserExchangeWisePositionLimitDataSource::updateUserExchangeWisePositionLimit",
         over<UserExchangeWisePositionLimitDataSource>([](auto& s) {
             UpdateUserExchangeWisePositionLimitParams p;
             p.userId = QStringLiteral("5");
             return toldOf(s.updateUserExchangeWisePositionLimit(p));
         })},
        {"UserIntradaySquareOffDataSource::updateUserIntradaySquareOff",
         over<UserIntradaySquareOffDataSource>([](auto& s) {
             return toldOf(s.updateUserIntradaySquareOff({.userId = "5", .exchangeId = 1, .enabled = true}));
         })},
        {"UserQuantitySettingsRepositoryImpl::updateUserQuantitySettings",
         [](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             auto details = std::make_shared<UserDetailsRepositoryImpl>(
                 std::make_shared<UserDetailsRemoteDataSource>(t.api(), t.endpoints()));
             // `details` is passed as a shared pointer, so the repository holds it and no separate
             // `keep` is needed for it.
             auto& s = t.keep<UserQuantitySettingsRepositoryImpl>(t.api(), t.endpoints(), details);
             UpdateUserQuantitySettingsParams update;
             update.userId = QStringLiteral("5");
             UpdateUserQuantitySettingEntry entry;
             entry.exchangeId = 1;
             entry.groupId = 1;
             entry.symbolId = 1;
             entry.type = QStringLiteral("QUANTITY");
             update.symbols = {entry};
             const GetUserQuantitySettingsParams group{
                 .userId = "5", .exchangeId = 1, .groupId = 1, .groupName = "Default"};
             auto saving = s.updateUserQuantitySettings(group, update);
             const Result<UserQuantitySettingsWriteOutcome> saved = co_await saving;
             // This call can come back ok and still carry a failure of the write in its value.
             // `told` knows nothing of `writeFailure` and would say `kDone`, so the write's own
             // words are read first. The other ways out, a failed result or one with no write
             // failure, are left to `told`.
             if (saved.isOk() && saved.value().writeFailure)
                 co_return saved.value().writeFailure->message();
             co_return told(saved);
         }},
        {"CreateBrokerRemoteDataSourceImpl::createBroker",
         on<CreateBrokerRepositoryImpl>(brokers,
                                        [](auto& s) {
                                            return toldOf(s.createBroker(
                                                {.username = "broker9", .password = "Secret#12", .name = "Broker"}));
                                        })},
        {"UserDetailsRemoteDataSource::updateSection", over<UserDetailsRemoteDataSource>([](auto& s) {
             return toldOf(s.updateSection(QStringLiteral("5"),
                                           {.sectionKey = "personal_details", .payload = QJsonObject{{"name", "C"}}}));
         })},
        {"UserDetailsRemoteDataSource::updateBrokerageSection", over<UserDetailsRemoteDataSource>([](auto& s) {
             return toldOf(s.updateBrokerageSection(QStringLiteral("5"), QJsonObject{{"exchanges", QJsonArray{}}}));
         })},
        {"UserDetailsRemoteDataSource::updateRentalQuota", over<UserDetailsRemoteDataSource>([](auto& s) {
             // Switches the quota off, so the request needs none of the values that go with one
             // that is on.
             UpdateRentalQuotaRequest off;
             off.enabled = false;
             return toldOf(s.updateRentalQuota(QStringLiteral("3"), off));
         })},
        {"UserDetailsRemoteDataSource::importSpreadSettingsCsv",
         [](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             auto& s = t.keep<UserDetailsRemoteDataSource>(t.api(), t.endpoints());
             const QString path = t.file(QStringLiteral("spread.csv"), QByteArray("symbol,spread\nGOLD,1\n"));
             auto pending = toldOf(s.importSpreadSettingsCsv(QStringLiteral("MCX"), path, QStringLiteral("5")));
             co_return co_await pending;
         }},
        {"UserRemoteDataSourceImpl::updateUserActiveStatus",
         on<UserRepositoryImpl>(users,
                                [](auto& s) { return toldOf(s.updateUserActiveStatus(QStringLiteral("5"), false)); })},
        {"UserRemoteDataSourceImpl::updateUserLockStatus",
         on<UserRepositoryImpl>(users,
                                [](auto& s) { return toldOf(s.updateUserLockStatus(QStringLiteral("5"), true)); })},
        {"UserCreateDraftRemoteDataSourceImpl::postDraft",
         on<UserCreateDraftRepositoryImpl>(drafts,
                                           [](auto& s) {
                                               return toldOf(s.createDraft(QStringLiteral("personal_details"),
                                                                           QStringLiteral("CLIENT")));
                                           })},
        {"UserCreateDraftRemoteDataSourceImpl::saveDraftSection",
         on<UserCreateDraftRepositoryImpl>(drafts,
                                           [](auto& s) {
                                               return toldOf(s.saveSection(QStringLiteral("1"),
                                                                           UserCreateDraftSectionKind::personalDetails,
                                                                           QJsonObject{{"name", "New client"}}));
                                           })},
        {"UserCreateDraftRemoteDataSourceImpl::importSpreadSettingsCsv",
         [](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             // Goes in through the repository although the row names the data source, with the
             // draft's id first, then the exchange and the path.
             auto& s = t.keep<UserCreateDraftRepositoryImpl>(
                 std::make_shared<UserCreateDraftRemoteDataSourceImpl>(t.api(), t.endpoints()));
             const QString path = t.file(QStringLiteral("draft-spread.csv"), QByteArray("symbol,spread\nGOLD,1\n"));
             auto pending = toldOf(s.importSpreadSettingsCsv(QStringLiteral("1"), QStringLiteral("MCX"), path));
             co_return co_await pending;
         }},

        // The market's set-up.
        {"ExchangeSettingsRepositoryImpl::createExchange",
         over<ES>([schedule](auto& s) { return toldOf(s.createExchange(schedule, "NEWEX", 9, "FUTURES")); })},
        {"ExchangeSettingsRepositoryImpl::updateExchange",
         over<ES>([schedule](auto& s) { return toldOf(s.updateExchange(1, schedule, "MCX")); })},
        {"ExchangeSettingsRepositoryImpl::updateExchangeMarketSchedule",
         over<ES>([schedule](auto& s) { return toldOf(s.updateExchangeMarketSchedule(1, schedule)); })},
        {"ExchangeSettingsRepositoryImpl::deleteExchange",
         over<ES>([](auto& s) { return toldOf(s.deleteExchange(1, QStringLiteral("closed"))); })},
        {"ExchangeSettingsRepositoryImpl::batchUpdateExchangeSettings", over<ES>([](auto& s) {
             return toldOf(s.batchUpdateExchangeSettings({QJsonObject{{"id", 1}, {"sequence", 2}}}));
         })},
        {"ExchangeSettingsRepositoryImpl::createExchangeSessionSlot",
         over<ES>([slot](auto& s) { return toldOf(s.createExchangeSessionSlot(1, slot)); })},
        {"ExchangeSettingsRepositoryImpl::updateExchangeSessionSlot",
         over<ES>([slot](auto& s) { return toldOf(s.updateExchangeSessionSlot(slot, 1)); })},
        {"ExchangeSettingsRepositoryImpl::deleteExchangeSessionSlot",
         over<ES>([](auto& s) { return toldOf(s.deleteExchangeSessionSlot(1)); })},
        {"ExchangeSettingsRepositoryImpl::createExchangeHoliday", over<ES>([start, end](auto& s) {
             return toldOf(s.createExchangeHoliday(1, QStringLiteral("Diwali"), start, end));
         })},
        {"ExchangeSettingsRepositoryImpl::updateExchangeHoliday", over<ES>([start, end](auto& s) {
             return toldOf(s.updateExchangeHoliday(1, QStringLiteral("Diwali"), start, end));
         })},
        {"ExchangeSettingsRepositoryImpl::deleteExchangeHoliday",
         over<ES>([](auto& s) { return toldOf(s.deleteExchangeHoliday(1)); })},
        {"ExchangeSettingsRepositoryImpl::createAdminSymbol",
         over<ES>([symbol](auto& s) { return toldOf(s.createAdminSymbol(symbol)); })},
        {"ExchangeSettingsRepositoryImpl::deleteAdminSymbol",
         over<ES>([](auto& s) { return toldOf(s.deleteAdminSymbol(1, QStringLiteral("expired"))); })},
        {"ExchangeSettingsRepositoryImpl::bulkUpdateDefaultSymbolWatchlist", over<ES>([](auto& s) {
             return toldOf(s.bulkUpdateDefaultSymbolWatchlist(
                 QStringLiteral("MCX"), 1, {{.symbolId = 1, .showInWatchlist = true, .sequence = 1}}));
         })},
        {"TradeSettingsRemoteDataSourceImpl::updateTradeSettings",
         on<TS>(tradeSettings,
                [](auto& s) {
                    // The ids go in the first of the two lists here and the second is empty, which
                    // is the way to the data source's `updateTradeSettings`. The next row makes
                    // the same repository call with the lists the other way round.
                    trade_settings::TradeSettingsUpdatePayload p;
                    p.marginType = QStringLiteral("PERCENTAGE");
                    p.marginPct = 10;
                    return toldOf(s.updateTradeSettings(p, {1}, {}));
                })},
        {"TradeSettingsRemoteDataSourceImpl::putSymbolChunks",
         on<TS>(tradeSettings,
                [](auto& s) {
                    // With the first list empty and {1, 2} in the second, the same repository call
                    // goes through `putSymbolChunks` instead. Both rows are needed because the one
                    // method of the repository leads to two functions that send.
                    trade_settings::TradeSettingsUpdatePayload p;
                    p.marginType = QStringLiteral("PERCENTAGE");
                    p.marginPct = 10;
                    return toldOf(s.updateTradeSettings(p, {}, {1, 2}));
                })},
        {"TradeSettingsRemoteDataSourceImpl::saveSymbol",
         on<TS>(tradeSettings,
                [](auto& s) {
                    return toldOf(s.saveSymbolOverrides(QJsonObject{{"margin_pct", 10}}, {1}));
                })},
        {"TradeSettingsRemoteDataSourceImpl::saveExchange",
         on<TS>(tradeSettings,
                [](auto& s) {
                    return toldOf(s.saveEquityExchanges({{1, QJsonObject{{"margin_pct", 10}}}}));
                })},
        {"GroupRemoteDataSourceImpl::addGroup",
         on<Groups>(groups,
                    [](auto& s) {
                        return toldOf(s.addGroup(QStringLiteral("1"), QStringLiteral("Gold desk"), false, false));
                    })},
        {"GroupRemoteDataSourceImpl::updateGroup",
         on<Groups>(groups,
                    [](auto& s) {
                        return toldOf(s.updateGroup(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Gold"),
                                                    false, false));
                    })},
        {"GroupRemoteDataSourceImpl::deleteGroup",
         on<Groups>(groups, [](auto& s) { return toldOf(s.deleteGroup(QStringLiteral("1"), QStringLiteral("2"))); })},
        {"GroupRemoteDataSourceImpl::updateGroupSymbol", on<Groups>(groups,
                                                                    [](auto& s) {
                                                                        trade_settings::GroupSymbol symbol;
                                                                        symbol.id = QStringLiteral("1");
                                                                        symbol.exchangeId = QStringLiteral("1");
                                                                        symbol.groupId = QStringLiteral("1");
                                                                        symbol.quantityMax = 10;
                                                                        return toldOf(s.updateGroupSymbol(symbol));
                                                                    })},
        {"GroupRemoteDataSourceImpl::importGroupSymbolsCsv",
         on<Groups>(groups,
                    [](auto& s) {
                        // The content is given as bytes and the path is empty, so this import
                        // sends without reading a file.
                        return toldOf(s.importGroupSymbolsCsv(QStringLiteral("1"), QStringLiteral("1"),
                                                              QStringLiteral("g.csv"), QString(),
                                                              QByteArray("symbol,quantity_max\nGOLD,10\n")));
                    })},
        {"SymbolSettingsDatasourceImpl::updateAdminSymbol", on<Symbols>(symbols,
                                                                        [](auto& s) {
                                                                            SymbolSetting setting;
                                                                            setting.symbolId = 1;
                                                                            setting.exchangeId = 1;
                                                                            setting.symbol = QStringLiteral("GOLD");
                                                                            return toldOf(s.updateAdminSymbol(setting));
                                                                        })},
        {"SymbolSettingsDatasourceImpl::bulkUpdateSymbols",
         on<Symbols>(symbols,
                     [](auto& s) {
                         return toldOf(
                             s.bulkUpdateSymbols(QJsonArray{QJsonObject{{"symbol_id", 1}}}, QStringLiteral("MCX"), 1));
                     })},
        {"SymbolSettingsDatasourceImpl::bulkUpdateSymbols",
         [symbols](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             // The date settings' repository, over the same bulk update.
             auto& s = t.keep<symbol_settings::DateSettingsRepositoryImpl>(t.api(), t.endpoints(),
                                                                           std::shared_ptr<Symbols>(symbols(t)));
             // A second way to the sender of the row above, from the date settings' own
             // repository. The scan asks for one row for `bulkUpdateSymbols`; this one is here
             // because the repository in between could word the outcome differently.
             const QStringList ids{QStringLiteral("1")};
             symbol_settings::SymbolBulkDates dates;
             dates.expiryDate = QDate(2026, 3, 31);
             auto pending = toldOf(s.updateDateSettings(QStringLiteral("MCX"), ids, dates));
             co_return co_await pending;
         }},
        {"SymbolSettingsDatasourceImpl::bulkUpdateScriptBans",
         on<symbol_settings::ScriptSettingsUseCases>(
             scriptSettings,
             [](auto& s) {
                 // Goes through the use cases, which the ban and rollover rows share, down to the
                 // same symbol data source as the rows above.
                 return toldOf(s.bulkUpdateScriptBans(QJsonArray{QJsonObject{{"symbol_id", 1}, {"isBan", true}}}, 3));
             })},
        {"SymbolSettingsDatasourceImpl::bulkUpdateRolloverMappings",
         on<symbol_settings::ScriptSettingsUseCases>(scriptSettings,
                                                     [](auto& s) {
                                                         return toldOf(s.bulkUpdateRolloverMappings(QJsonArray{
                                                             QJsonObject{{"from_symbol_id", 1}, {"to_symbol_id", 2}}}));
                                                     })},
        {"SymbolSettingsDatasourceImpl::importSymbolsFromExcel",
         on<Symbols>(symbols,
                     [](auto& s) {
                         // The bytes are given and the path is left empty, so nothing is read
                         // before sending. The test of calls that wait makes the same import the
                         // other way round, with a path and no bytes.
                         return toldOf(s.importSymbolsFromExcel(QStringLiteral("MCX"), QByteArray("PK\x03\x04", 4),
                                                                QString(), QStringLiteral("symbols.xlsx")));
                     })},
        {"IndianMarketSessionRemoteDataSourceImpl::updateSession",
         over<symbol_settings::IndianMarketSessionRemoteDataSourceImpl>(
             [](auto& s) { return toldOf(s.updateSession(QStringLiteral("token-1"))); })},

        // Operations.
        {"ServerRemoteDataSourceImpl::addServer",
         [](UnknownOutcomeTest& t) {
             // The press is a plain lambda that returns the task of `serverPageSays`. The name and
             // the logo's path are copied into the event, so they outlive this lambda, which is
             // done when it returns.
             const QString logo = t.file(QStringLiteral("logo.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
             return serverPageSays(t, operations::AddServerEvent{QStringLiteral("Second"), logo});
         }},
        {"ServerRemoteDataSourceImpl::putServerForm",
         [](UnknownOutcomeTest& t) {
             return serverPageSays(t, operations::UpdateServerStatusEvent{QStringLiteral("1"), false});
         }},
        {"MessageSettingsRemoteDataSourceImpl::createMessageSetting",
         over<operations::MessageSettingsRemoteDataSourceImpl>([](auto& s) {
             return toldOf(s.createMessageSetting(QStringLiteral("Welcome"), QStringLiteral("en"),
                                                  QStringLiteral("WELCOME"), 1, QStringLiteral("Hi"), QString()));
         })},
        {"MessageSettingsRemoteDataSourceImpl::updateMessageSetting",
         over<operations::MessageSettingsRemoteDataSourceImpl>([](auto& s) {
             return toldOf(s.updateMessageSetting(QStringLiteral("Welcome"), QStringLiteral("1"), QStringLiteral("en"),
                                                  QStringLiteral("WELCOME"), 1, QStringLiteral("Hi")));
         })},
        {"MessageSettingsRemoteDataSourceImpl::deleteMessageSetting",
         over<operations::MessageSettingsRemoteDataSourceImpl>(
             [](auto& s) { return toldOf(s.deleteMessageSetting(QStringLiteral("1"))); })},
        {"ExternalSettingRemoteDataSource::putVpnRestriction",
         over<operations::ExternalSettingRemoteDataSource>(
             [](auto& s) { return toldOf(s.putVpnRestriction(true, false)); })},
        {"ExternalSettingRemoteDataSource::putSpotIndexSelection",
         over<operations::ExternalSettingRemoteDataSource>([](auto& s) {
             return toldOf(s.putSpotIndexSelection({1, 2}));
         })},
        {"ExternalSettingRemoteDataSource::putTradeLimitsBulk",
         over<operations::ExternalSettingRemoteDataSource>([](auto& s) {
             return toldOf(s.putTradeLimitsBulk({{1, 2.5}}));
         })},
        {"RulesRemoteDataSourceImpl::createRule", over<operations::RulesRemoteDataSourceImpl>([](auto& s) {
             return toldOf(s.createRule(QStringLiteral("Be fair"), QStringLiteral("en"), 1, QStringLiteral("Rule")));
         })},
        {"RulesRemoteDataSourceImpl::updateRule", over<operations::RulesRemoteDataSourceImpl>([](auto& s) {
             return toldOf(s.updateRule(QStringLiteral("Be fair"), QStringLiteral("1"), QStringLiteral("en"), 1,
                                        QStringLiteral("Rule")));
         })},
        {"RulesRemoteDataSourceImpl::deactivateRule", over<operations::RulesRemoteDataSourceImpl>([](auto& s) {
             return toldOf(s.deactivateRule(QStringLiteral("1")));
         })},
        {"InactivityPoliciesRemoteDataSourceImpl::updatePolicies",
         [](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             // The inactivity dialog's holder: the policies read, then the typed days set.
             auto source = std::make_shared<operations::InactivityPoliciesRemoteDataSourceImpl>(t.api(), t.endpoints());
             auto& model = t.keep<operations::InactivityManagementModel>([source] { return source; });
             // Taken before the first wait. The press's scope is closed once this coroutine first
             // suspends, so after `load()` the current form is no longer the one pressed in. A
             // weak handle is enough, since it serves to name the form and does not keep it alive.
             const ActingForm::Weak form = ActingForm::current();
             auto reading = model.load();
             co_await reading;
             // `sendFrom` begins `set` as a call of the remembered form. Without it the request
             // sent after the read would belong to no press, and the second press in the form
             // could not go under the first one's key.
             auto setting = ActingForm::sendFrom(form, [&] { return model.set(QStringLiteral("45")); });
             const operations::InactivityManagementModel::SetOutcome set = co_await setting;
             EXPECT_EQ(model.daysField(), u"45") << "the typed days are kept";
             // The outcome carries its words directly, so they are returned as they are, without
             // `told`.
             co_return set.message;
         }},
    };
}

// The first request that acts (no look-up of an outcome) the server received from `from` on.
const sandbox::SandboxRequest* firstActing(const QList<sandbox::SandboxRequest>& received, qsizetype from) {
    // Starts at `from` so that requests of earlier presses and rows are passed over. Look-ups of
    // an outcome and reads a call makes first are GETs, so they are skipped and the first request
    // of another method is the action itself. The pointer is into `received` and holds as long as
    // that list is there unchanged.
    for (qsizetype i = from; i < received.size(); ++i)
        if (received[i].method != u"GET" && received[i].method != u"HEAD")
            return &received[i];
    // Nothing in the range acts, which includes a range that is empty. The callers assert on the
    // pointer before they read a header from it.
    return nullptr;
}

// Checks the table against the sources in both directions, then presses each row three times under
// each kind of loss: twice in one form and once in a new one. A row passes when the three presses
// tell the unknown-outcome words and their keys run A, A, B. The key is read from what the server
// received, so it is the one that was really sent.
TEST_F(UnknownOutcomeTest, EveryCallThatActsTellsAnOutcomeNotKnownAsksAgainUnderItsKeyAndANewFormIsNew) {
    // Held for the whole test: the rows' coroutine lambdas and the pointers in `runs` both refer
    // into it.
    const QList<Site> table = sites();
    QSet<QString> rows;
    for (const Site& site : table)
        rows.insert(QLatin1String(site.name));
    const QSet<QString> sources = actingCallSitesInSources();
    // An empty set would let the loop over the sources pass with nothing checked, for instance
    // when the source folder is not where the build says.
    ASSERT_FALSE(sources.isEmpty()) << "no call site found under " BRAKENVALE_SOURCE_DIR;
    // A function that sends and has neither a row nor a place among the sites not asked about
    // fails here by name. It is an `EXPECT`, so one run lists all the missing ones.
    for (const QString& site : sources)
        EXPECT_TRUE(rows.contains(site) || kNotAsked.contains(site)) << "no row for " << site.toStdString();
    // The other direction: a row whose function was renamed, moved out of the scanned folder or no
    // longer sends would otherwise go on looking like cover for something.
    for (const QString& row : rows)
        EXPECT_TRUE(sources.contains(row)) << "a row for no call site: " << row.toStdString();

    // How the answer and the look-up of the outcome are lost: the connection closes before a byte
    // of them, a gateway in front of the server gives up on it and answers with its own page, or
    // the reply comes cut short, its body no longer readable.
    struct Loss {
        // Shown beside the row's name in a failure, as the same row is run once for each kind of
        // loss.
        const char* name;
        // Sets the proxy up to lose the answers to one method under one path. The paths given are
        // the beginnings of addresses, so "/api/v1/" takes in the endpoints below it.
        std::function<void(ReplyDroppingProxy&, const QString& method, const QString& path)> arm;
    };
    // The three differ in what could mislead the client. The first has no answer at all, the
    // second has a status of failure and a page that is not JSON, and the third has status 200 and
    // a JSON content type with a body that breaks off inside a key. A client that judged by the
    // status alone would take the third for a success.
    const Loss losses[] = {
        {"dropped",
         [](ReplyDroppingProxy& p, const QString& method, const QString& path) { p.dropAnswers(method, path); }},
        {"a gateway's 502 page",
         [](ReplyDroppingProxy& p, const QString& method, const QString& path) {
             p.gatewayAnswers(method, path, 502, "text/html", "<html><body>502 Bad Gateway</body></html>");
         }},
        {"a reply cut short",
         [](ReplyDroppingProxy& p, const QString& method, const QString& path) {
             p.gatewayAnswers(method, path, 200, "application/json", R"({"status":true,"da)");
         }},
    };
    // One flat list of each loss paired with each site, so that a single loop runs them. The
    // pointers are into `losses` and `table`, which both outlive it.
    std::vector<std::pair<const Loss*, const Site*>> runs;
    for (const Loss& loss : losses)
        for (const Site& site : table)
            runs.emplace_back(&loss, &site);
    for (const auto& [lossRun, siteRun] : runs) {
        const Loss& loss = *lossRun;
        const Site& site = *siteRun;
        SCOPED_TRACE(site.name);
        SCOPED_TRACE(loss.name);
        // Done for each run and not once, because the rows differ in their user and some act on
        // the session itself, such as the lock and the change of password.
        signIn(QLatin1String(site.user));
        QStringList keys;
        // Held by pointer so that it can be replaced halfway: a new object is what stands for a
        // form opened anew.
        auto ticket = std::make_unique<ActingForm>();
        // Two presses in one form, then a third in a new form with the same content.
        for (int press = 0; press < 3; ++press) {
            // The new form is made before the assignment destroys the old one. The content pressed
            // is the same as before, so a change of key at this press can come from the form
            // alone.
            if (press == 2)
                ticket = std::make_unique<ActingForm>();
            // Whatever was armed for the press before and not used up is taken away, so each press
            // starts from the same set of losses.
            proxy->clearDrops();
            // Armed for each method that acts, so a row need not say which one its call uses.
            for (const char* method : {"POST", "PUT", "PATCH", "DELETE"})
                loss.arm(*proxy, QLatin1String(method), QStringLiteral("/api/v1/"));
            // Of the GETs, those that ask about an earlier request are lost and no others. The
            // reads some calls need first, such as the inactivity policies, still get their
            // answers, and the press gets as far as sending.
            loss.arm(*proxy, QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"));
            const qsizetype from = server().captured().size();
            // The scope lives inside this lambda and closes when it returns, while the call may
            // still be waiting. Since the task starts at once, the part up to the first wait runs
            // with the form open, as in a click handler that returns to the event loop. Keeping
            // the scope open while `runTask` runs would hide a call that loses its form at a wait.
            QCoro::Task<QString> pressing = [&] {
                const ActingForm::Scope pressed(*ticket);
                return site.press(*this);
            }();
            const std::optional<QString> said = runTask(std::move(pressing));
            // A press that gave no words stops the test here, before they are read on the next
            // line.
            ASSERT_TRUE(said.has_value());
            // Compared with the request layer's exact words, so "(done)", a status or a layer's
            // own failure text all fail.
            EXPECT_EQ(*said, QString(ApiType::kOutcomeUnknownMessage)) << "press " << press + 1;
            const sandbox::SandboxRequest* sent = firstActing(server().captured(), from);
            ASSERT_NE(sent, nullptr) << "press " << press + 1 << " sent nothing that acts";
            keys.append(sent->header(QStringLiteral("idempotency-key")));
        }
        // Without this, two requests sent with no key at all would count as equal below and the
        // row would pass.
        EXPECT_FALSE(keys[0].isEmpty());
        EXPECT_EQ(keys[0], keys[1]) << "the second press is a new request";
        EXPECT_NE(keys[2], keys[0]) << "a new form went under the old form's key";
    }
}

// A proxy or load balancer in front of the server that gives up on it after the server acted
// answers with a page of its own: the press is told the outcome is not known (or, when the server
// can be asked, what the server kept), a second press in the same form asks again under its key
// and the order is placed once. The server's own JSON reply stays an answer.
TEST_F(UnknownOutcomeTest, AGatewaysOwnReplyToAnOrderIsAnOutcomeNotKnownAndASecondPressPlacesNoSecondOrder) {
    // The engine belongs to the sandbox server, so what it holds shows whether an order was really
    // placed, whatever the client was told.
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    // One fixed quote whatever the symbol, 71000 and 71010, so the outcome of a market order does
    // not hang on prices that move.
    engine->setPriceSource([](const QString&) {
        return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{71000, 71010});
    });
    // A market buy of one whole lot of GOLD from the order ticket's data source.
    const auto place = [](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
        // Builds a new source for each press, as the table's rows do. What the second press knows
        // of the first comes from the form.
        auto& source = t.keep<TradeOrderRemoteDataSourceImpl>(
            t.api(), t.endpoints(), []() -> QCoro::Task<LoginDeviceDetails> { co_return LoginDeviceDetails{}; });
        PlaceOrderParams p;
        p.symbol = QStringLiteral("GOLD");
        p.orderType = QStringLiteral("MARKET");
        p.volume = 100;
        auto pending = toldOf(source.placeOrder(p));
        co_return co_await pending;
    };
    const QString unknown(ApiType::kOutcomeUnknownMessage);
    struct Case {
        const char* name;
        int status;
        QByteArray contentType;
        QByteArray body;
        // True leaves the client with no way to learn the outcome. False lets the look-up through
        // to the server, so the first press can be told what really became of the order.
        bool askedToo; // the look-up of the outcome meets the gateway as well
        QString told;  // what the first press says
        // Whether the first press is left open. A press whose outcome was settled, by the look-up
        // or by a readable reply, is finished, and the next press in the same form is a new
        // request.
        bool sameKey;  // the second press goes under the first one's key
    };
    // The first three replies come from in front of the server, with no body, plain text and HTML,
    // and the look-up is lost too, so the first press is told the unknown words and its key is
    // used again. In the fourth the look-up gets through and tells that the order was placed, so
    // the second press has a new key. In the last the status is also 502 but the body is readable
    // JSON of the server's kind, so its message is told as the answer it is.
    const Case cases[] = {
        {"502, nothing", 502, "", "", true, unknown, true},
        {"503, a line of text", 503, "text/plain", "Service Unavailable", true, unknown, true},
        {"504, an HTML page", 504, "text/html", "<html><body><h1>504 Gateway Time-out</h1></body></html>", true,
         unknown, true},
        {"502, the server then asked", 502, "text/html", "<html>Bad gateway</html>", false, kDone, false},
        {"502, the server's own reply", 502, "application/json",
         R"({"success": false, "message": "Trading is paused."})", false, QStringLiteral("Trading is paused."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(QStringLiteral("client"));
        // Counted anew for each case, as the engine keeps the orders that the cases before it
        // placed.
        const qsizetype ordersBefore = engine->orders().size();
        const qsizetype from = server().captured().size();
        // One form for both presses. A new form for the second would give it a new key in each
        // case and hide what is tested.
        ActingForm form;
        QStringList said;
        for (int press = 0; press < 2; ++press) {
            proxy->clearDrops();
            // The first press meets the gateway. The second finds the way clear after
            // `clearDrops`, so it gets the server's real answer.
            if (press == 0) {
                proxy->gatewayAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/"), c.status, c.contentType,
                                      c.body);
                if (c.askedToo)
                    proxy->gatewayAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), c.status,
                                          c.contentType, c.body);
            }
            // The form's scope covers the start of the call and is closed again before the event
            // loop runs.
            QCoro::Task<QString> pressing = [&] {
                const ActingForm::Scope pressed(form);
                return place(*this);
            }();
            const std::optional<QString> told = runTask(std::move(pressing));
            ASSERT_TRUE(told.has_value());
            said.append(*told);
        }
        EXPECT_EQ(said[0], c.told);
        // The same in each case: the second press is either answered for the first press's order
        // or places one of its own, and both are told as done.
        EXPECT_EQ(said[1], kDone);
        QStringList keys;
        // Takes the order requests alone; look-ups are GETs and the sign-in goes to another path.
        for (qsizetype i = from; i < server().captured().size(); ++i)
            if (server().captured()[i].method == u"POST" && server().captured()[i].path.startsWith(u"/api/v1/orders"))
                keys.append(server().captured()[i].header(QStringLiteral("idempotency-key")));
        // Two presses must make exactly two order requests. A third would mean the client had sent
        // an order again by itself, and the comparison of `keys[0]` and `keys[1]` needs both to be
        // there.
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[0] == keys[1], c.sameKey) << keys.join(u' ').toStdString();
        // With one key for both presses, the count goes from n to n + 1 although the server
        // received the order twice.
        if (c.sameKey) {
            EXPECT_EQ(engine->orders().size(), ordersBefore + 1) << "the second press placed a second order";
        }
    }

    // The sign-in is open to anyone: the server keeps nothing of it to ask about, and a gateway's
    // page to it is told by its status, as any other answer.
    proxy->clearDrops();
    // Armed for the POST alone: the sign-in has no look-up that would have to be lost.
    proxy->gatewayAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/"), 502, "", "");
    // Fixed answers about the device, so the sign-in does not depend on the machine the test runs
    // on. It has no network interfaces to tell of.
    struct FixedPlatform final : DevicePlatform {
        QString machineId() const override { return QStringLiteral("machine-1"); }
        QString productName() const override { return QStringLiteral("Box"); }
        QString hostName() const override { return QStringLiteral("host-1"); }
        QList<NetworkInterfaceAddresses> ipv4Interfaces() const override { return {}; }
    };
    // Kept before the source that is given it by reference, and until `TearDown`, like the other
    // devices and sources.
    auto& device = keep<DeviceIdentity>(nullptr, std::make_unique<FixedPlatform>());
    auto& auth = keep<AuthRemoteDataSourceImpl>(api(), endpoints(), device);
    const std::optional<QString> signedIn =
        runTask(toldOf(auth.login(QStringLiteral("Secret#12"), 1, QStringLiteral("client"))));
    ASSERT_TRUE(signedIn.has_value());
    // The words carry the status, 502, and are the sign-in's own. They differ from what the same
    // reply to an order tells, which is the unknown-outcome text.
    EXPECT_EQ(*signedIn, QStringLiteral("Login failed (HTTP 502)."));
}

// A reply to an order whose body starts as the server's JSON but cannot be read (cut short or
// garbled on its way) came after the server acted: whatever its status, the press is told the
// outcome is not known (or, when the server can be asked, what the server kept), a second press
// in the same form asks again under its key and the order is placed once.
TEST_F(UnknownOutcomeTest, AnUnreadableReplyToAnOrderIsAnOutcomeNotKnownAndASecondPressPlacesNoSecondOrder) {
    // Set up as in the test before, with the same fixed quote, so the two differ in the kind of
    // reply and nothing else.
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    engine->setPriceSource([](const QString&) {
        return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{71000, 71010});
    });
    // A market buy of 100 GOLD through a new source for each press, with the device details
    // answered at once.
    const auto place = [](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
        auto& source = t.keep<TradeOrderRemoteDataSourceImpl>(
            t.api(), t.endpoints(), []() -> QCoro::Task<LoginDeviceDetails> { co_return LoginDeviceDetails{}; });
        PlaceOrderParams p;
        p.symbol = QStringLiteral("GOLD");
        p.orderType = QStringLiteral("MARKET");
        p.volume = 100;
        auto pending = toldOf(source.placeOrder(p));
        co_return co_await pending;
    };
    const QString unknown(ApiType::kOutcomeUnknownMessage);
    struct Case {
        const char* name;
        // Varied between success and failure statuses to show that it does not decide the matter:
        // a 200 and a 500 whose bodies cannot be read are told alike.
        int status;
        QByteArray body;
        bool askedToo; // the look-up of the outcome meets such a reply as well
        QString told;  // what the first press says
        bool sameKey;  // the second press goes under the first one's key
    };
    // The bodies fail in different ways: two break off inside a key, and the 201 is whole in
    // length but has a doubled comma. In each of the first three the look-up is unreadable too, so
    // the first press stays open. In the last the look-up reaches the server, the first press is
    // told as done and is finished, and the second is a new order.
    const Case cases[] = {
        {"200, cut short", 200, R"({"status":true,"da)", true, unknown, true},
        {"201, garbled", 201, R"({"success": true, "data": {"id": 1,,}})", true, unknown, true},
        {"500, cut short", 500, R"({"success": false, "mess)", true, unknown, true},
        {"200, cut short, the server then asked", 200, R"({"status":true,"da)", false, kDone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(QStringLiteral("client"));
        const qsizetype ordersBefore = engine->orders().size();
        const qsizetype from = server().captured().size();
        ActingForm form;
        QStringList said;
        for (int press = 0; press < 2; ++press) {
            proxy->clearDrops();
            if (press == 0) {
                // The content type is JSON in each case, so it is the body that cannot be read and
                // not a foreign page that makes the outcome unknown.
                proxy->gatewayAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/"), c.status, "application/json",
                                      c.body);
                // The look-up is answered with status 200 whatever status the order's reply had,
                // and with the same unreadable body. A good status on the look-up must not be
                // taken for news of the order.
                if (c.askedToo)
                    proxy->gatewayAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 200,
                                          "application/json", c.body);
            }
            QCoro::Task<QString> pressing = [&] {
                const ActingForm::Scope pressed(form);
                return place(*this);
            }();
            const std::optional<QString> told = runTask(std::move(pressing));
            ASSERT_TRUE(told.has_value());
            said.append(*told);
        }
        EXPECT_EQ(said[0], c.told);
        EXPECT_EQ(said[1], kDone);
        QStringList keys;
        for (qsizetype i = from; i < server().captured().size(); ++i)
            if (server().captured()[i].method == u"POST" && server().captured()[i].path.startsWith(u"/api/v1/orders"))
                keys.append(server().captured()[i].header(QStringLiteral("idempotency-key")));
        // One order request for each press and none that the client sent again by itself.
        ASSERT_EQ(keys.size(), 2);
        EXPECT_EQ(keys[0] == keys[1], c.sameKey) << keys.join(u' ').toStdString();
        // Checked in each case here. With n orders before, a shared key leaves n + 1, since the
        // second press is answered for the first one's order. In the last case the first press was
        // settled by the look-up, so the second places its own and there are n + 2.
        EXPECT_EQ(engine->orders().size(), ordersBefore + (c.sameKey ? 1 : 2));
    }
}

// Where a form's scope opens in the client's sources ("file:line"), when a `co_await` follows it
// before its block closes: its coroutine would wait with the scope open, and every press meanwhile
// would be taken for its form's.
QStringList formScopesOpenAcrossAWait() {
    // Finds a scope that is a named variable built with round brackets, which is how a press opens
    // one, as in `ActingForm::Scope pressed(form)`. Other uses of the type's name do not match.
    static const QRegularExpression opens(QStringLiteral(R"(\bActingForm::Scope\s+\w+\()"));
    QStringList found;
    QDirIterator it(QStringLiteral(BRAKENVALE_SOURCE_DIR "/application"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
        for (qsizetype at = 0; at < lines.size(); ++at) {
            if (!opens.match(lines[at]).hasMatch())
                continue;
            // The rest of the scope's block: until its braces close below where it opened.
            int depth = 0;
            // Follows the braces by text. Depth starts at 0 inside the scope's block: a line `if
            // (x) {` makes it 1, its closing brace brings it back to 0, and the brace that closes
            // the scope's own block makes it -1, which ends the loop. A `co_await` on a line is
            // looked for before that line's braces are counted, so one that shares the closing
            // line is still found.
            for (qsizetype next = at + 1; next < lines.size() && depth >= 0; ++next) {
                if (lines[next].contains(QStringLiteral("co_await"))) {
                    // The path is relative to the source folder and the line counts from 1, as an
                    // editor shows it, hence `at + 1`.
                    found.append(QDir(QStringLiteral(BRAKENVALE_SOURCE_DIR)).relativeFilePath(path) + u':' +
                                 QString::number(at + 1));
                    // One entry for each scope is enough, however many waits follow it in the
                    // block.
                    break;
                }
                // The net change of the line, so `} else {` leaves the depth as it was.
                depth += int(lines[next].count(u'{')) - int(lines[next].count(u'}'));
            }
        }
    }
    return found;
}

// Compared with an empty list instead of testing for emptiness, so a failure prints the places
// found. The rule it keeps is the one the inactivity row shows: remember the form before waiting,
// then begin the request with `sendFrom`.
TEST(ActingFormScopeSites, NoFormScopeInTheSourcesStaysOpenAcrossAWait) {
    EXPECT_EQ(formScopesOpenAcrossAWait(), QStringList()) << "begin the request with ActingForm::sendFrom instead";
}

// The pending order dialogs' contents that send their press through the order book.
QSet<QString> pendingOrderDialogSendSites() {
    // The dialogs do not call the request layer themselves, so the pattern for the data sources
    // does not find them. They are found by the calls they make on the order book; a new acting
    // call there has to be added to this pattern.
    static const QRegularExpression sends(QStringLiteral(R"(book->(cancelOrders|pendingToSuccess|modifyOrder)\()"));
    return functionsWithLine(QStringLiteral("application/features/order_books"), sends);
}

// Where each call that acts has a replayed answer told as the earlier press's: the sources of the
// screens that word it so (through `ActingForm::toldOfAnswer` or `answeredEarlierPress`), or, for a
// call no screen tells anything of when it holds, why.
struct Telling {
    // The same spelling as in the table of sites, or a dialog's `run` function as the scan of the
    // order book's folder names it.
    const char* site;
    QStringList tellers; // under application/
    // Null when the row names tellers. It points to a string literal, or to a constant that does,
    // so the text outlives the function that builds the rows.
    const char* untold = nullptr;
};

const char* const kShownOnce = "its result is shown once, by its id, and no words tell of it";

// A second table over the same senders, with the pending order dialogs added. Most rows share a
// list of files with others, because one screen's holder tells of several calls. When a screen's
// code moves to another file, the path here has to follow it.
QList<Telling> tellings() {
    // Makes a list of paths from plain literals, so the rows stay short. The lists can be joined
    // with `+`, as the rows with both a shared and a further teller do.
    const auto in = [](std::initializer_list<const char*> files) {
        QStringList out;
        for (const char* file : files)
            out.append(QLatin1String(file));
        return out;
    };
    const QStringList exchange = in({"features/exchange_settings/presentation/exchange_settings_bloc.cpp"});
    const QStringList schedule = in({"features/exchange_settings/presentation/exchange_settings_bloc_schedule.cpp"});
    const QStringList groups = in({"features/trade_settings/presentation/group_bloc.cpp"});
    const QStringList tradeSettings = in({"features/trade_settings/presentation/trade_settings_bloc.cpp"});
    const QStringList rules = in({"features/operations/presentation/rules_bloc.cpp"});
    const QStringList messages = in({"features/operations/presentation/admin_messages_bloc.cpp"});
    const QStringList external = in({"features/operations/presentation/external_setting_bloc.cpp"});
    const QStringList servers = in({"features/operations/presentation/server_bloc.cpp"});
    const QStringList introducers = in({"features/settlement/presentation/desktop/master_sharing_dialogs.cpp"});
    // Where a list names several files, each of them has to tell a replayed answer, not just one:
    // the test opens them in turn.
    const QStringList wizard = in({"features/settlement/presentation/settlement_wizard_bloc.cpp",
                                   "features/settlement/presentation/desktop/settlement_stop_feeder_step.cpp",
                                   "features/settlement/presentation/desktop/settlement_run_step.cpp",
                                   "features/settlement/presentation/desktop/settlement_start_market_step.cpp"});
    const QStringList bhavCopy = in({"features/settlement/presentation/settlement_progress_bloc.cpp",
                                     "features/settlement/presentation/desktop/bhav_copy_import_panel.cpp"});
    const QStringList alerts = in({"features/surveillance/presentation/desktop/surveillance_inbox_page.cpp"});
    const QStringList surveillanceSettings =
        in({"features/surveillance/presentation/desktop/surveillance_settings_page.cpp"});
    const QStringList positions = in({"features/positions/presentation/position_action_dialogs.cpp",
                                      "features/positions/presentation/net_position_book_bloc.cpp"});
    const QStringList userStatus = in({"features/user_directory/presentation/inactive_user_list_bloc.cpp"});
    const QStringList accounting = in({"features/user_activity/presentation/user_accounting_bloc.cpp"});
    const QStringList userEdit = in({"features/user_wizard/presentation/user_form_navigation.cpp"});
    const QStringList spreadImport = in({"features/user_wizard/presentation/user_form_trading_saves.cpp"});
    const QStringList exchangeSymbols =
        in({"features/exchange_settings/presentation/exchange_settings_bloc_symbols.cpp",
            "features/symbol_settings/presentation/desktop/symbol_settings_page.cpp"});
    const char* watchlistTabs = "a watchlist change tells nothing when it holds, and its refusal in the server's words";
    const char* chat = "the conversation shows the message, or its change, once by its id; no words tell of a send";
    // A dialog and the data source it ends in have separate rows that may name the same file.
    // `CancelOrderContent::run` and `OrdersRemoteDataSourceImpl::cancelOrdersBulk` both lead to
    // the cancel dialog, the second to the dialog for all orders as well.
    return {
        {"AuthRemoteDataSourceImpl::lockMe", in({"config/top_bar/common_app_bar.cpp"})},
        {"BhavCopyRepositoryImpl::importBhavCopy", bhavCopy},
        {"BhavCopyRepositoryImpl::updateBhavCopy", bhavCopy},
        {"BinaryRemoteDataSourceImpl::placeTrade", {}, kShownOnce},
        {"CancelAllContent::run", in({"features/order_books/presentation/cancel_all_orders_dialog.cpp"})},
        {"CancelOrderContent::run", in({"features/order_books/presentation/cancel_order_dialog.cpp"})},
        {"ChangePasswordRemoteDataSourceImpl::post", in({"features/auth/presentation/change_password_bloc.cpp"})},
        {"CreateBrokerRemoteDataSourceImpl::createBroker",
         in({"features/user_wizard/presentation/create_broker_bloc.cpp"})},
        {"ExchangeSettingsRepositoryImpl::batchUpdateExchangeSettings", exchange},
        {"ExchangeSettingsRepositoryImpl::bulkUpdateDefaultSymbolWatchlist",
         in({"features/exchange_settings/presentation/exchange_settings_bloc_watchlist.cpp"})},
        {"ExchangeSettingsRepositoryImpl::createAdminSymbol", exchange},
        {"ExchangeSettingsRepositoryImpl::createExchange", exchange},
        {"ExchangeSettingsRepositoryImpl::createExchangeHoliday", schedule},
        {"ExchangeSettingsRepositoryImpl::createExchangeSessionSlot", schedule},
        {"ExchangeSettingsRepositoryImpl::deleteAdminSymbol", exchange},
        {"ExchangeSettingsRepositoryImpl::deleteExchange", exchange},
        {"ExchangeSettingsRepositoryImpl::deleteExchangeHoliday", schedule},
        {"ExchangeSettingsRepositoryImpl::deleteExchangeSessionSlot", schedule},
        {"ExchangeSettingsRepositoryImpl::updateExchange", exchange},
        {"ExchangeSettingsRepositoryImpl::updateExchangeHoliday", schedule},
        {"ExchangeSettingsRepositoryImpl::updateExchangeMarketSchedule", schedule},
        {"ExchangeSettingsRepositoryImpl::updateExchangeSessionSlot", schedule},
        {"ExternalSettingRemoteDataSource::putSpotIndexSelection", external},
        {"ExternalSettingRemoteDataSource::putTradeLimitsBulk", external},
        {"ExternalSettingRemoteDataSource::putVpnRestriction", external},
        {"GroupRemoteDataSourceImpl::addGroup", groups},
        {"GroupRemoteDataSourceImpl::deleteGroup", groups},
        {"GroupRemoteDataSourceImpl::importGroupSymbolsCsv", groups},
        {"GroupRemoteDataSourceImpl::updateGroup", groups},
        {"GroupRemoteDataSourceImpl::updateGroupSymbol", groups},
        {"InactivityPoliciesRemoteDataSourceImpl::updatePolicies",
         in({"features/operations/presentation/inactivity_management_model.cpp"})},
        {"IndianMarketSessionRemoteDataSourceImpl::updateSession",
         in({"features/symbol_settings/presentation/desktop/indian_token_update_dialog.cpp"})},
        {"LoginHistoryRemoteSource::postLogout",
         in({"features/histories/presentation/login_history_bloc.cpp",
             "features/histories/presentation/desktop/login_history_page.cpp"})},
        {"ManualTradeRemoteDataSourceImpl::placeManualTrade",
         in({"features/trades/presentation/manual_trade_bloc.cpp"})},
        {"MessageSettingsRemoteDataSourceImpl::createMessageSetting",
         messages + in({"features/operations/presentation/operations_message_bloc.cpp"})},
        {"MessageSettingsRemoteDataSourceImpl::deleteMessageSetting", messages},
        {"MessageSettingsRemoteDataSourceImpl::updateMessageSetting", messages},
        {"MfaTotpRemoteDataSourceImpl::post", in({"features/auth/presentation/mfa_totp_bloc.cpp"})},
        {"ModifyOrderContent::run", in({"features/order_books/presentation/modify_order_dialog.cpp"})},
        {"OrdersRemoteDataSourceImpl::cancelOrdersBulk",
         in({"features/order_books/presentation/cancel_order_dialog.cpp",
             "features/order_books/presentation/cancel_all_orders_dialog.cpp"})},
        {"OrdersRemoteDataSourceImpl::sendTradeAction", in({"features/trades/presentation/trades_book_actions.cpp"})},
        {"OrdersRemoteDataSourceImpl::updateOrder",
         in({"features/order_books/presentation/modify_order_dialog.cpp",
             "features/order_books/presentation/pending_to_success_dialog.cpp"})},
        {"PendingToSuccessContent::run", in({"features/order_books/presentation/pending_to_success_dialog.cpp"})},
        {"PositionsRemoteDataSourceImpl::closePositions", positions},
        {"PositionsRemoteDataSourceImpl::rolloverPositions", positions},
        {"RulesRemoteDataSourceImpl::createRule", rules},
        {"RulesRemoteDataSourceImpl::deactivateRule", rules},
        {"RulesRemoteDataSourceImpl::updateRule", rules},
        {"ServerRemoteDataSourceImpl::addServer", servers},
        {"ServerRemoteDataSourceImpl::putServerForm", servers},
        {"SettlementBooksRecognizerImpl::recognizeSettlementBooks",
         in({"features/settlement/presentation/operations_accounting_bloc.cpp"})},
        {"SettlementMasterSharingRepositoryImpl::assignRootMasterIntroducer", introducers},
        {"SettlementMasterSharingRepositoryImpl::createRootIntroducer", introducers},
        {"SettlementMasterSharingRepositoryImpl::updateRootMasterIntroducer", introducers},
        {"SettlementProgressRepositoryImpl::haltSettlementMarkets", wizard},
        {"SettlementProgressRepositoryImpl::openSettlementPeriod", wizard},
        {"SettlementProgressRepositoryImpl::startSettlementRunAsync", wizard},
        {"SupportRemoteDataSourceImpl::deleteMessage", {}, chat},
        {"SupportRemoteDataSourceImpl::editMessage", {}, chat},
        {"SupportRemoteDataSourceImpl::markConversationDelivered", {}, chat},
        {"SupportRemoteDataSourceImpl::markConversationRead", {}, chat},
        {"SupportRemoteDataSourceImpl::openConversation", {}, chat},
        {"SupportRemoteDataSourceImpl::sendBulkMessages",
         in({"features/support_chat/presentation/support_bloc_bulk.cpp"})},
        {"SupportRemoteDataSourceImpl::sendMediaMessage",
         in({"features/support_chat/presentation/support_bloc_bulk.cpp"})},
        {"SupportRemoteDataSourceImpl::sendTextMessage", {}, chat},
        {"SupportRemoteDataSourceImpl::uploadMedia", {}, chat},
        {"SurveillanceAlertRemoteDataSourceImpl::investigateAlert",
         in({"features/surveillance/presentation/desktop/surveillance_alerts_page.cpp"})},
        {"SurveillanceAlertRemoteDataSourceImpl::markAlertRead", alerts},
        {"SurveillanceAlertRemoteDataSourceImpl::markAllAlertsRead", alerts},
        {"SurveillanceSettingRemoteDataSourceImpl::deleteSettings", surveillanceSettings},
        {"SurveillanceSettingRemoteDataSourceImpl::importSettings", surveillanceSettings},
        {"SurveillanceSettingRemoteDataSourceImpl::saveSettings", surveillanceSettings},
        {"SymbolSettingsDatasourceImpl::bulkUpdateRolloverMappings",
         in({"features/symbol_settings/presentation/script_settings_split_rollover.cpp"})},
        {"SymbolSettingsDatasourceImpl::bulkUpdateScriptBans",
         in({"features/symbol_settings/presentation/script_settings_ban_actions.cpp"})},
        {"SymbolSettingsDatasourceImpl::bulkUpdateSymbols", exchangeSymbols},
        {"SymbolSettingsDatasourceImpl::importSymbolsFromExcel",
         in({"features/symbol_settings/presentation/desktop/symbol_import_dialog.cpp"})},
        {"SymbolSettingsDatasourceImpl::updateAdminSymbol", exchangeSymbols},
        {"TradeOrderRemoteDataSourceImpl::placeOrder",
         in({"features/order_entry/presentation/desktop/common_order_dialog_placing.cpp"})},
        {"TradeSettingsRemoteDataSourceImpl::putSymbolChunks", tradeSettings},
        {"TradeSettingsRemoteDataSourceImpl::saveExchange", tradeSettings},
        {"TradeSettingsRemoteDataSourceImpl::saveSymbol", tradeSettings},
        {"TradeSettingsRemoteDataSourceImpl::updateTradeSettings", tradeSettings},
        {"UserAccountingRemoteDataSourceImpl::modifySettlementPayment", accounting},
        {"UserAccountingRemoteDataSourceImpl::submitSettlementPayment", accounting},
        {"UserCreateDraftRemoteDataSourceImpl::importSpreadSettingsCsv", spreadImport},
        {"UserCreateDraftRemoteDataSourceImpl::postDraft",
         in({"features/user_wizard/presentation/user_form_submit.cpp"})},
        {"UserCreateDraftRemoteDataSourceImpl::saveDraftSection",
         {},
         "a step saved on Next tells nothing; the next step shows"},
        {"UserDetailsRemoteDataSource::importSpreadSettingsCsv", spreadImport},
        {"UserDetailsRemoteDataSource::updateBrokerageSection",
         in({"features/user_details/presentation/user_brokerage_apply.cpp"})},
        {"UserDetailsRemoteDataSource::updateRentalQuota", userEdit},
        {"UserDetailsRemoteDataSource::updateSection",
         userEdit + in({"features/user_wizard/presentation/update_access_bloc.cpp",
                        "features/user_details/presentation/user_trade_margin_bloc.cpp",
                        "features/user_details/presentation/user_equity_bloc.cpp"})},
        {"UserExchangeWisePositionLimitDataSource::updateUserExchangeWisePositionLimit",
         in({"features/user_details/presentation/user_exchange_wise_position_limit_bloc.cpp"})},
        {"UserIntradaySquareOffDataSource::updateUserIntradaySquareOff",
         in({"features/user_details/presentation/user_intraday_bloc.cpp"})},
        {"UserPositionDataSourceImpl::importUserPositions",
         in({"features/user_activity/presentation/user_position_bloc.cpp"})},
        {"UserQuantitySettingsRepositoryImpl::updateUserQuantitySettings",
         in({"features/user_details/presentation/user_quantity_settings_bloc.cpp"})},
        {"UserRemoteDataSourceImpl::updateUserActiveStatus", userStatus},
        {"UserRemoteDataSourceImpl::updateUserLockStatus", userStatus},
        {"UserWalletRemoteDataSourceImpl::submit", in({"features/user_activity/presentation/user_credit_bloc.cpp"})},
        {"WatchlistRemoteDataSourceImpl::addWatchlistSymbol", {}, watchlistTabs},
        {"WatchlistRemoteDataSourceImpl::createWatchlist", {}, watchlistTabs},
        {"WatchlistRemoteDataSourceImpl::deleteWatchlist", {}, watchlistTabs},
        {"WatchlistRemoteDataSourceImpl::removeWatchlistSymbol", {}, watchlistTabs},
        {"WatchlistRemoteDataSourceImpl::updateWatchlist", {}, watchlistTabs},
        {"WatchlistRemoteDataSourceImpl::updateWatchlistSymbolSequence", {}, watchlistTabs},
    };
}

// Works on the source text and sends nothing. It makes sure that a call which can be answered with
// the result of an earlier press has somewhere a screen that tells it so, or a written reason for
// saying nothing, and that the table follows the sources in both directions.
TEST(ReplayedAnswerTellers, EveryCallThatActsHasItsReplayedAnswerToldAsTheEarlierPresssOrSaysWhyNot) {
    // Three ways of wording count: either helper of `ActingForm`, or a reading of the result's own
    // `replayed` flag through `->`. The match is over a whole file, so one use anywhere in it
    // meets each row that names the file.
    static const QRegularExpression words(
        QStringLiteral(R"(\bActingForm::(toldOfAnswer|answeredEarlierPress)\(|->replayed\b)"));
    QHash<QString, Telling> rows;
    for (const Telling& row : tellings())
        rows.insert(QLatin1String(row.site), row);
    // The two scans together, the functions that send through the request layer and the dialogs
    // that send through the order book, are what the rows must match.
    const QSet<QString> sources = actingCallSitesInSources() | pendingOrderDialogSendSites();
    ASSERT_FALSE(sources.isEmpty());
    for (const QString& site : sources)
        EXPECT_TRUE(rows.contains(site) || kNotAsked.contains(site)) << "no teller for " << site.toStdString();
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        SCOPED_TRACE(row.key().toStdString());
        EXPECT_TRUE(sources.contains(row.key())) << "a row for no call site";
        // Two truths that must differ. A row with tellers and no reason gives false and true, one
        // with a reason and no tellers gives true and false, and both pass. A row with both gives
        // false twice, a row with neither gives true twice, and both fail.
        EXPECT_NE(row->tellers.isEmpty(), row->untold == nullptr) << "a row names its tellers or why there are none";
        for (const QString& teller : row->tellers) {
            QFile file(QStringLiteral(BRAKENVALE_SOURCE_DIR "/application/") + teller);
            // Stops the test at a path that does not open, such as that of a file moved or
            // renamed, since the check below would otherwise read nothing.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << teller.toStdString();
            EXPECT_TRUE(words.match(QString::fromUtf8(file.readAll())).hasMatch())
                << teller.toStdString() << " does not tell a replayed answer as the earlier press's";
        }
    }
}

// A press made while another form's call waits for its answer is the press of its own form: the
// waiting call's form is its own only while it begins.
TEST_F(UnknownOutcomeTest, APressWhileAnotherFormsCallWaitsIsItsOwnFormsPress) {
    // Loses the first ticket's order, has that ticket ask again, and presses in a second ticket
    // while the first still waits. Both calls go through one source with the same content, so
    // nothing but the form can tell them apart.
    signIn(QStringLiteral("client"));
    TradeOrderRemoteDataSourceImpl source(api(), endpoints(),
                                          []() -> QCoro::Task<LoginDeviceDetails> { co_return LoginDeviceDetails{}; });
    PlaceOrderParams order;
    order.symbol = QStringLiteral("GOLD");
    order.orderType = QStringLiteral("MARKET");
    order.volume = 100;
    ActingForm first;
    ActingForm other;
    // The scope closes when the lambda returns its task, which has by then run to its first wait.
    // A call that waits therefore leaves no form open behind it.
    const auto placeIn = [&](const ActingForm& form) {
        const ActingForm::Scope pressed(form);
        return source.placeOrder(order);
    };
    // The order's answer and the look-up of it are both lost, so the first form is left with a
    // request whose outcome it does not know.
    proxy->dropAnswers(QStringLiteral("POST"), QStringLiteral("/api/v1/orders"));
    proxy->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"));
    const std::optional<Result<PlacedOrder>> lost = runTask(placeIn(first));
    ASSERT_TRUE(lost && lost->isFailure());
    // What the rest rests on: a form with nothing unsettled would have no key to send again, and
    // the next press in it would be a new order.
    ASSERT_TRUE(first.hasUnsettled());

    const qsizetype from = server().captured().size();
    // The first ticket asks again; while it waits, the person presses in another ticket.
    QCoro::Task<Result<PlacedOrder>> again = placeIn(first);
    // Marks the other ticket as the one pressed in, without a scope, while `again` has begun and
    // not ended. The order made on the next line has to take this form and not the one whose call
    // is waiting.
    ActingForm::setPressedIn(other.weak());
    QCoro::Task<Result<PlacedOrder>> fresh = source.placeOrder(order);
    // Cleared as soon as the call has begun, so nothing that runs later is taken for a press in
    // the other ticket.
    ActingForm::setPressedIn({});
    const std::optional<Result<PlacedOrder>> asked = runTask(std::move(again));
    const std::optional<Result<PlacedOrder>> placed = runTask(std::move(fresh));
    ASSERT_TRUE(asked && placed);
    ASSERT_TRUE(asked->isOk()) << asked->failure().message().toStdString();
    ASSERT_TRUE(placed->isOk()) << placed->failure().message().toStdString();
    // The first ticket asked under its old key, so the answer is that of the order already placed
    // and is marked as such. The other ticket's order must be one of its own, which the next line
    // checks.
    EXPECT_TRUE(asked->value().replayed) << "the first ticket's press is told as its first";
    EXPECT_FALSE(placed->value().replayed) << "the other ticket's order went under the first ticket's key";
    QStringList keys;
    for (qsizetype i = from; i < server().captured().size(); ++i)
        if (server().captured()[i].method == u"POST")
            keys.append(server().captured()[i].header(QStringLiteral("idempotency-key")));
    // One POST for each of the two calls. Which of them reached the server first does not matter,
    // as the keys are only compared for being different.
    ASSERT_EQ(keys.size(), 2);
    EXPECT_NE(keys[0], keys[1]);
}

// The next turn of the event loop: what a look-up, a file read or a question makes a call wait for.
QCoro::Task<> nextTurn() {
    // A timer of zero milliseconds fires when the event loop next comes round, so the wait is a
    // real one: the caller returns to its press, and the scope closes, before the call goes on.
    // The timer lives in the coroutine's frame and so lasts over the wait.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(turn).waitForTimeout();
}

// Calls that wait before they send (for the device, a file read, the step before): the request
// they send after the wait belongs to the form pressed in, so a second press there asks again
// under its key and a new form is a new action.
TEST_F(UnknownOutcomeTest, ACallThatWaitsBeforeItSendsAsksAgainUnderItsFormsKey) {
    // Each row's call has a real wait between the press and its request, by which time the form's
    // scope has closed. The keys must still run A, A, B, so the call has to carry its form over
    // the wait by itself.
    struct Row {
        const char* name;
        // The method and path together pick out the request after the wait. Losing just its answer
        // leaves the steps before it to succeed, so the press gets that far: a picture's upload is
        // answered and its message is what is lost.
        QString method; // the request sent after the wait, whose answer is lost
        QString path;
        std::function<QCoro::Task<QString>(UnknownOutcomeTest&)> press;
    };
    const QList<Row> table = {
        {"a trade action after the device is read", QStringLiteral("DELETE"), QStringLiteral("/api/v1/orders/7"),
         [](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             // The device details are the wait here. They take one turn of the event loop, where
             // the table's order row answers them at once.
             OrdersClientScope scope;
             scope.deviceDetails = []() -> QCoro::Task<LoginDeviceDetails> {
                 co_await nextTurn();
                 co_return LoginDeviceDetails{};
             };
             auto& source = t.keep<OrdersRemoteDataSourceImpl>(t.api(), t.endpoints(), scope);
             auto pending = toldOf(source.deleteOrder(7, QStringLiteral("typo")));
             co_return co_await pending;
         }},
        {"a symbol import after its file is read", QStringLiteral("POST"),
         QStringLiteral("/api/v1/admin/symbol/import-excel"),
         [](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             auto& source = t.keep<symbol_settings::SymbolSettingsDatasourceImpl>(
                 t.api(), t.endpoints(), std::make_shared<symbol_settings::SymbolLookupCache>());
             // A path with no bytes, the opposite of the same import in the table of sites, so the
             // data source has to read the file before it sends.
             const QString path = t.file(QStringLiteral("symbols.xlsx"), QByteArray("PK\x03\x04", 4));
             auto pending =
                 toldOf(source.importSymbolsFromExcel(QStringLiteral("MCX"), {}, path, QStringLiteral("symbols.xlsx")));
             co_return co_await pending;
         }},
        {"a picture's message after its upload", QStringLiteral("POST"), QStringLiteral("/api/v1/support/messages"),
         // One repository for the session, as the chat holds it.
         [repository =
              std::make_shared<support::SupportRepositoryImpl*>()](UnknownOutcomeTest& t) -> QCoro::Task<QString> {
             // The captured shared pointer holds a plain pointer to the repository, null until the
             // first press. Copies of the lambda share it, so the three presses meet the
             // repository that the first one built, and the fixture's `keep` owns the repository
             // itself. A new one for each press would know nothing of the picture already
             // uploaded.
             if (!*repository)
                 *repository = &t.keep<support::SupportRepositoryImpl>(
                     t.keep<support::SupportRemoteDataSourceImpl>(t.api(), t.endpoints(), t.store));
             support::SupportMediaSend send;
             send.caption = QStringLiteral("look");
             send.path = t.file(QStringLiteral("shot.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
             send.type = support::SupportMessageType::image;
             send.peerProfileId = 5;
             auto pending = toldOf((*repository)->sendMediaMessage(send));
             co_return co_await pending;
         }},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        QStringList keys;
        auto form = std::make_unique<ActingForm>();
        for (int press = 0; press < 3; ++press) {
            if (press == 2)
                form = std::make_unique<ActingForm>();
            proxy->clearDrops();
            // Just the request of the row and the look-up are lost. Arming all paths, as the
            // table's test does, would lose the upload's answer and stop the picture's press
            // before its message.
            proxy->dropAnswers(row.method, row.path);
            proxy->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"));
            const qsizetype from = server().captured().size();
            QCoro::Task<QString> pressing = [&] {
                const ActingForm::Scope pressed(*form);
                return row.press(*this);
            }();
            const std::optional<QString> said = runTask(std::move(pressing));
            ASSERT_TRUE(said.has_value());
            EXPECT_EQ(*said, QString(ApiType::kOutcomeUnknownMessage)) << "press " << press + 1;
            QString key;
            // Picks the request by method and path, so an upload that goes before it does not give
            // its key by mistake. If more than one matches, the last one's key is taken.
            for (qsizetype i = from; i < server().captured().size(); ++i)
                if (server().captured()[i].method == row.method && server().captured()[i].path.startsWith(row.path))
                    key = server().captured()[i].header(QStringLiteral("idempotency-key"));
            // Empty both when the request was not sent and when it was sent without a key, so one
            // check covers the two.
            ASSERT_FALSE(key.isEmpty()) << "press " << press + 1 << " sent nothing after its wait";
            keys.append(key);
        }
        // Equal keys after a wait show that the form was carried over it. The line below makes
        // sure that what was carried is the form and not some fixed key.
        EXPECT_EQ(keys[0], keys[1]) << "the second press is a new request";
        EXPECT_NE(keys[2], keys[0]) << "a new form went under the old form's key";
    }
}

// The dialogs over a pending order that act, as the person meets them in the window: a Yes whose
// outcome is not known says so and keeps its dialog, a second press in it asks again under the
// same key, and the same action from a new dialog is a new one. The rows are the dialogs'
// functions that send, found in the sources, so a new one without a row fails.
class PendingOrderDialogKeysTest : public UnknownOutcomeTest {
protected:
    // Builds a real window over the fixture, since here the presses are mouse clicks and not
    // calls. The base's `ASSERT` ends the base's function alone, so its failure is checked for
    // before anything is built on it.
    void SetUp() override {
        UnknownOutcomeTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // These tests open no form scope of their own. Which form a click belongs to is left to
        // the watch installed here, as it is in the window.
        installActingFormWatch();
        orders = std::make_unique<OrdersRemoteDataSourceImpl>(api(), endpoints());
        auto context = std::make_shared<OrderBooksContext>();
        // The context borrows the source and the fixture owns it, so `orders` has to outlive the
        // window and its dialogs. `TearDown` sees to that.
        context->orders = orders.get();
        // Reads the member each time it is asked, so a test can switch between a client and an
        // admin from row to row without building the context anew.
        context->isClient = [this] { return client; };
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        (new ThemeController(false))->attachTo(window.get());
        host = new PendingOrderDetailsHost(context, window.get());
        window->show();
        // The clicks are sent to widgets in this window, so it has to be on show before the first
        // of them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        // The window goes first, and its dialogs with it, so no further press can start. The
        // requests still in flight are then ended while `orders` is there for them, and it is let
        // go after that. The base ends requests again for its own objects.
        window.reset();
        endRequestsInFlight();
        orders.reset();
        UnknownOutcomeTest::TearDown();
    }
    // Looks through all the open dialogs, because a confirmation opens as a dialog of its own over
    // the one that asked. The answer is null when no open dialog has the button, and it is looked
    // up again at each use since a dialog may have closed meanwhile.
    QPushButton* button(const QString& name) const {
        for (CommonDialog* d : CommonDialog::openDialogs(window.get()))
            if (auto* b = d->findChild<QPushButton*>(name))
                return b;
        return nullptr;
    }
    // Presses `names` in turn, each where it shows, and waits until the dialog has told what
    // became of the action and its first button can be pressed again.
    bool pressAll(const QStringList& names) {
        // Clears the toast of the press before. The wait at the end takes any text as the sign
        // that this press is over, and an old one would end it at once.
        AppToast::dismiss(window.get());
        for (const QString& name : names) {
            // Waits for each button to show and be enabled. With two names, as for cancelling all
            // orders, the second button belongs to a confirmation that appears after the first
            // click. A button that does not turn up gives false and the caller names the press.
            if (!waitUntil([&] { return button(name) && button(name)->isEnabled(); }))
                return false;
            QTest::mouseClick(button(name), Qt::LeftButton);
        }
        // Over when there are words and the first button can be pressed again. That fits a press
        // after which the dialog stays; one that closes its dialog takes the button away, and this
        // would not come true. `names` must hold at least one name.
        return waitUntil(
            [&] { return !toastText().isEmpty() && button(names.first()) && button(names.first())->isEnabled(); });
    }
    QString toastText() const {
        // The cast gives null for no toast and for a toast of another kind, and both are told as
        // empty text, which `pressAll` takes as not yet over.
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card ? card->options().message : QString();
    }
    // The title of the success card shown, else empty.
    QString successTitle() const {
        // Found by its object name among the window's children. The title is the first of the
        // card's labels; with no card or no label the text is empty.
        QWidget* card = window->findChild<QWidget*>(QStringLiteral("successNotification"));
        const QList<QLabel*> labels = card ? card->findChildren<QLabel*>() : QList<QLabel*>();
        return labels.isEmpty() ? QString() : labels.first()->text();
    }
    // The same losses as the first kind in the table of sites: the answers to requests that act,
    // and to the look-up of one. Other reads still get through, so the dialogs can load what they
    // show.
    void loseEveryAnswer() {
        proxy->clearDrops();
        for (const char* method : {"POST", "PUT", "PATCH", "DELETE"})
            proxy->dropAnswers(QLatin1String(method), QStringLiteral("/api/v1/"));
        proxy->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"));
    }

    // Declared before `window`, so that even without `TearDown` the window would be destroyed
    // before the source its dialogs point to.
    std::unique_ptr<OrdersRemoteDataSourceImpl> orders;
    std::unique_ptr<QWidget> window;
    // Given the window as its parent, which destroys it, so it is a plain pointer and has no line
    // of its own in `TearDown`.
    PendingOrderDetailsHost* host = nullptr;
    // What the context's `isClient` answers. It is set for each row together with the sign-in, so
    // that the dialogs and the server agree on who is pressing.
    bool client = false;
};

struct PendingDialogRow {
    // Compared with the functions found in the order book's sources, so the spelling is
    // "Class::function" as defined there.
    const char* name; // the dialog's function that sends
    // Opens a new dialog over the order each time it is called, which is how a test gets a new
    // form with the same content.
    std::function<CommonDialog*(PendingOrderActionHost*, const PendingOrder&)> open;
    // Clicked in this order. The first one also serves `pressAll` as the sign that the dialog is
    // ready again, so it has to be in the dialog that stays.
    QStringList presses; // the buttons pressed to act, in turn
    const char* user = "admin";
};

QList<PendingDialogRow> pendingDialogRows() {
    using D = PendingOrderDialogs;
    // One row for each function that sends. The order is a buy, hence the modify dialog's buy
    // button, and cancelling all takes a second yes in a confirmation.
    return {
        {"CancelOrderContent::run",
         [](auto* host, const auto& order) { return D::openCancelOrder(host, order); },
         {QStringLiteral("cancelOrderYes")}},
        {"PendingToSuccessContent::run",
         [](auto* host, const auto& order) { return D::openPendingToSuccess(host, order); },
         {QStringLiteral("pendingToSuccessYes")},
         "client"},
        {"ModifyOrderContent::run",
         [](auto* host, const auto& order) { return D::openModify(host, order); },
         {QStringLiteral("modifyBuy")}},
        {"CancelAllContent::run",
         [](auto* host, const auto& order) { return D::openCancelAll(host, {order}); },
         {QStringLiteral("cancelAllYes"), QStringLiteral("cancelAllConfirmYes")}},
    };
}

// The order as the dialogs are given it, made by hand and not read from the server. Its limit of
// 60000 lies under the quote of 71000 and 71010 that the next test sets, so a buy at that price
// rests. Where the engine holds a real order for it, symbol, side, price and lot must agree with
// this one.
PendingOrder restingBuy(qint64 id) {
    PendingOrder order;
    order.id = QString::number(id);
    order.userId = QStringLiteral("client");
    order.exchange = QStringLiteral("MCX");
    order.symbol = order.symbolCode = QStringLiteral("GOLD");
    order.buySell = QStringLiteral("BUY");
    order.orderType = QStringLiteral("LIMIT");
    order.qty = 100;
    order.lot = 1;
    order.triggerPrice = 60000;
    return order;
}

// The dialogs' counterpart of the table test, with real clicks. Two presses go in one dialog and
// the third in a dialog opened anew, and besides the keys it checks that the words reach the toast
// and that the dialog is still there afterwards.
TEST_F(PendingOrderDialogKeysTest, AYesNotKnownKeepsItsDialogAsksAgainUnderItsKeyAndANewDialogIsNew) {
    const QList<PendingDialogRow> table = pendingDialogRows();
    QSet<QString> rows;
    for (const PendingDialogRow& row : table)
        rows.insert(QLatin1String(row.name));
    const QSet<QString> sources = pendingOrderDialogSendSites();
    ASSERT_FALSE(sources.isEmpty());
    // One comparison covers both directions: a dialog function with no row and a row with no
    // function each make the sets differ.
    EXPECT_EQ(rows, sources);

    // The order exists in the dialog alone as far as this test is concerned. The answers are lost,
    // so what the server makes of order 7 does not reach the words or the keys that are checked.
    const PendingOrder order = restingBuy(7);
    for (const PendingDialogRow& row : table) {
        SCOPED_TRACE(row.name);
        // Set before the dialog is opened, so the dialog is built for the right kind of user from
        // the start.
        client = QLatin1String(row.user) == u"client";
        signIn(QLatin1String(row.user));
        QStringList keys;
        // A `QPointer` turns null when the dialog is destroyed, which is how the test can tell
        // that a press closed it.
        QPointer<CommonDialog> dialog = row.open(host, order);
        ASSERT_TRUE(dialog);
        for (int press = 0; press < 3; ++press) {
            if (press == 2) {
                CommonDialog::closeDialogs({dialog});
                // Waits until the old dialog is really gone before the new one opens. `button()`
                // takes the first match among the open dialogs, so with both there the click might
                // land in the old one and go under its key.
                ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
                dialog = row.open(host, order);
                ASSERT_TRUE(dialog);
            }
            // Armed again for each press, after clearing what the press before left over.
            loseEveryAnswer();
            const qsizetype from = server().captured().size();
            ASSERT_TRUE(pressAll(row.presses)) << "press " << press + 1 << " did not end";
            EXPECT_EQ(toastText(), QString(ApiType::kOutcomeUnknownMessage)) << "press " << press + 1;
            // A dialog that closed would take its form with it, and the person would have no way
            // to ask again under the same key.
            EXPECT_TRUE(dialog) << "press " << press + 1 << " closed its dialog";
            const sandbox::SandboxRequest* sent = firstActing(server().captured(), from);
            ASSERT_NE(sent, nullptr) << "press " << press + 1 << " sent nothing that acts";
            keys.append(sent->header(QStringLiteral("idempotency-key")));
        }
        EXPECT_FALSE(keys[0].isEmpty());
        // The keys run A, A, B as in the table of sites, here with the dialog itself as the form.
        EXPECT_EQ(keys[0], keys[1]) << "the second press in the dialog is a new request";
        EXPECT_NE(keys[2], keys[0]) << "a new dialog went under the old dialog's key";
        CommonDialog::closeDialogs({dialog});
        // The next row starts with no dialog open, so its buttons are looked for in its own dialog
        // alone.
        ASSERT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); }));
    }
}

// A press again after an outcome not known is answered with what the first press did, and told
// as that press's result, never as a new one.
TEST_F(PendingOrderDialogKeysTest, APressAgainIsToldTheFirstPresssResult) {
    // Here the orders are real ones in the engine, so it can be seen that the first press was
    // carried out although its answer was lost, and that the second changes nothing more.
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    engine->setPriceSource([](const QString&) {
        return std::optional<sandbox::EngineQuote>(sandbox::EngineQuote{71000, 71010});
    });
    using D = PendingOrderDialogs;
    struct Case {
        const char* name;
        std::function<CommonDialog*(PendingOrderActionHost*, const PendingOrder&)> open;
        QStringList presses;
        const char* user;
        // The order's state after the first press, and again after the second. A replay leaves it
        // as it was.
        sandbox::EngineOrderStatus done;
        QString told;       // the success card's title, else the toast's message
        // Says where to look for the words: cancelling all orders is told by a toast, the other
        // dialogs by the title of a success card.
        bool toast = false; // told by a toast
    };
    // The status expected follows the action: a cancelled order is cancelled, one sent to success
    // is filled, and a modified one is still pending because it goes on resting. The words
    // expected each speak of something already done, which sets them apart from those of a fresh
    // success.
    const Case cases[] = {
        {"cancel",
         [](auto* host, const auto& o) { return D::openCancelOrder(host, o); },
         {QStringLiteral("cancelOrderYes")},
         "admin",
         sandbox::EngineOrderStatus::cancelled,
         QStringLiteral("Order Already Cancelled")},
        {"pending to success",
         [](auto* host, const auto& o) { return D::openPendingToSuccess(host, o); },
         {QStringLiteral("pendingToSuccessYes")},
         "client",
         sandbox::EngineOrderStatus::filled,
         QStringLiteral("Pending to Success Already Done")},
        {"modify",
         [](auto* host, const auto& o) { return D::openModify(host, o); },
         {QStringLiteral("modifyBuy")},
         "admin",
         sandbox::EngineOrderStatus::pending,
         QStringLiteral("Order Already Modified")},
        {"cancel all",
         [](auto* host, const auto& o) { return D::openCancelAll(host, {o}); },
         {QStringLiteral("cancelAllYes"), QStringLiteral("cancelAllConfirmYes")},
         "admin",
         sandbox::EngineOrderStatus::cancelled,
         QStringLiteral("Your earlier press cancelled these orders."),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = QLatin1String(c.user) == u"client";
        signIn(QLatin1String(c.user));
        // Placed in the engine directly and not through the client, so it adds nothing to the
        // requests that are captured. One lot at 60000 matches what `restingBuy` shows in the
        // dialog.
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = QStringLiteral("GOLD");
        request.side = sandbox::EngineOrderSide::buy;
        request.type = sandbox::EngineOrderType::limit;
        request.lots = 1;
        request.price = 60000;
        const sandbox::EngineResult placed = engine->place(request);
        ASSERT_TRUE(placed.ok() && placed.order) << placed.message.toStdString();
        // The engine gives out the id, and the dialog's order has to carry it, or the press would
        // act on some other order.
        const qint64 id = placed.order->id;
        QPointer<CommonDialog> dialog = c.open(host, restingBuy(id));
        ASSERT_TRUE(dialog);

        loseEveryAnswer();
        const qsizetype from = server().captured().size();
        ASSERT_TRUE(pressAll(c.presses));
        EXPECT_EQ(toastText(), QString(ApiType::kOutcomeUnknownMessage));
        ASSERT_TRUE(dialog) << "an outcome not known closed the dialog";
        // The proxy loses the reply and not the request, so the action must have taken effect by
        // now. If it had not, the second press would do the work itself and prove nothing about a
        // replay.
        EXPECT_EQ(engine->order(id)->status, c.done) << "the first press was not carried out";

        // From here on answers get through, so the press below learns what became of the first.
        proxy->clearDrops();
        AppToast::dismiss(window.get());
        // Clicked by hand instead of through `pressAll`, which waits for the first button to come
        // back. This press ends with the dialog closed, so the button does not return.
        for (const QString& name : c.presses) {
            ASSERT_TRUE(waitUntil([&] { return button(name) && button(name)->isEnabled(); })) << name.toStdString();
            QTest::mouseClick(button(name), Qt::LeftButton);
        }
        // Both signs are waited for, the dialog gone and the words shown, since either may come
        // first.
        ASSERT_TRUE(waitUntil([&] { return !dialog && !(c.toast ? toastText() : successTitle()).isEmpty(); }));
        EXPECT_EQ(c.toast ? toastText() : successTitle(), c.told);
        EXPECT_EQ(engine->order(id)->status, c.done);
        // Gathers the keys of all requests that act since the first press, look-ups left out. Two
        // presses under one key make a set of one; a second action, or one sent without its key,
        // would make it two.
        QSet<QString> keys;
        for (qsizetype i = from; i < server().captured().size(); ++i)
            if (server().captured()[i].method != u"GET")
                keys.insert(server().captured()[i].header(QStringLiteral("idempotency-key")));
        EXPECT_EQ(keys.size(), 1) << "the second press went under a new key";
        // The cards are children of the window, which serves all the cases, so one left over would
        // give its title to the next. `findChild` gives one at a time and deleting a card takes it
        // out of the window, so the loop ends when none is left.
        while (QWidget* card = window->findChild<QWidget*>(QStringLiteral("successNotification")))
            delete card;
        AppToast::dismiss(window.get());
    }
}

} // namespace
} // namespace brakenvale::test
