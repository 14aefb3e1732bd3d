// The settings tabs against the sandbox: a master reads and saves its users' position limits and
// intraday switches; a user outside its tree is refused with the server's message.
#include "core/di/engine.h"
#include "core/network/acting_form.h"
#include "core/session/session_hub.h"
#include "core/utils/env_file.h"
#include "features/account_stream/data/ws_settings_payload_mapper.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"
#include "features/trade_settings/data/trade_settings_repository_impl.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/user_details/data/user_brokerage_setting_repository_impl.h"
#include "features/user_details/data/user_exchange_position_limit_repository_impl.h"
#include "features/user_details/data/user_intraday_square_off_repository_impl.h"
#include "features/user_details/data/user_quantity_settings_repository_impl.h"
#include "features/user_details/data/user_settings_exchange_symbols.h"
#include "features/user_details/data/user_trade_margin_repository_impl.h"
#include "features/user_details/presentation/user_brokerage_bloc.h"
#include "features/user_details/presentation/user_exchange_wise_position_limit_bloc.h"
#include "features/user_details/presentation/user_group_settings_bloc.h"
#include "features/user_details/presentation/user_intraday_bloc.h"
#include "features/user_details/presentation/user_quantity_settings_bloc.h"
#include "features/user_details/presentation/user_sharing_bloc.h"
#include "features/user_details/presentation/user_trade_margin_bloc.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/data/user_details_repository_impl.h"
#include "features/users/users_module.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "tests/core/request/request_test_support.h"
#include "tests/features/users/user_settings_tabs_fakes.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

// The master's own account stream, subscribed to one channel, holding the frames of one event.
// A socket without a token would hear no user's events.
struct MasterStreamListener {
    // The handlers are connected before the socket is opened, so neither the connected signal nor
    // an early frame can be missed. They hold a pointer to this listener, which therefore has to
    // stay where it was made; its socket member already rules out copying it.
    MasterStreamListener(QUrl url, const QString& channel, const QString& event) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this, event](const QString& text) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            // The server's acknowledgement turns the flag on. A test waits for it before it causes
            // an event, because an event sent before the subscription stands would not reach this
            // socket and the later wait for it would run out.
            if (frame.value("event").toString() == u"subscribed")
                subscribed = true;
            else if (frame.value("event").toString() == event)
                events.append(frame);
        });
        // The subscription can go out just once the connection is up: a text message sent on a
        // socket that is still connecting is not delivered.
        QObject::connect(&socket, &QWebSocket::connected, [this, channel] {
            socket.sendTextMessage(QStringLiteral(R"({"action":"subscribe","channels":["%1"]})").arg(channel));
        });
        url.setPath(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath));
        QNetworkRequest opening(url);
        // The token travels in the opening request's header, so the connection belongs to the
        // master from its first frame. The account is looked up by name and dereferenced without a
        // check, so the sandbox has to know a user of that name.
        opening.setRawHeader("Authorization",
                             "Bearer " + sandbox::SandboxAccounts::tokenFor(
                                             *sandbox::SandboxAccounts::byUserName(QStringLiteral("master")))
                                             .toUtf8());
        socket.open(opening);
    }
    QWebSocket socket;
    QList<QJsonObject> events;
    bool subscribed = false;
};

// Runs the real repositories, signed in as the master, against the sandbox server of the request
// layer fixture. The three repositories built in SetUp share one request layer, and the two state
// holders kept as members are made by the tests that need them. Other holders live inside their
// test and end with it, before TearDown.
class UserSettingsTabsSandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, because signIn() and layer() are used by the lines after
        // it.
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("master"));
        details = std::make_shared<UserDetailsRepositoryImpl>(
            std::make_shared<UserDetailsRemoteDataSource>(layer().apiType(), layer().api()));
        // Kept as a member beside its repository, so a test can ask the server without the
        // repository in between. The difference shows in the words of a refusal, which the
        // repository's route puts behind "Exception: " and this one does not.
        limitsSource = std::make_shared<UserExchangeWisePositionLimitDataSource>(layer().apiType(), layer().api());
        limits = std::make_shared<UserExchangeWisePositionLimitRepositoryImpl>(limitsSource, details);
        intraday = std::make_shared<UserIntradaySquareOffRepositoryImpl>(
            std::make_shared<UserIntradaySquareOffDataSource>(layer().apiType(), layer().api()), details);
    }
    void TearDown() override {
        // The holders go before the base fixture takes down what their repositories send requests
        // through. Members would otherwise be destroyed after TearDown, with the request layer's
        // own teardown already run.
        bloc.reset();
        intradayBloc.reset();
        RequestLayerFixture::TearDown();
    }
    void failNextRead(const QString& path) {
        // The limits test arms this before a save whose write and following read use the same
        // path, and expects the write to succeed and the read to fail. It relies on the fault
        // passing over the PUT and meeting the GET.
        sandbox::userDirectory(server())->armFault(sandbox::DirectoryFault{path, 0, 500, 0});
    }

    std::shared_ptr<UserDetailsRepositoryImpl> details;
    std::shared_ptr<UserExchangeWisePositionLimitDataSource> limitsSource;
    std::shared_ptr<UserExchangeWisePositionLimitRepositoryImpl> limits;
    std::shared_ptr<UserIntradaySquareOffRepositoryImpl> intraday;
    std::unique_ptr<UserExchangeWisePositionLimitBloc> bloc;
    std::unique_ptr<UserIntradayBloc> intradayBloc;
};

TEST_F(UserSettingsTabsSandboxTest, PositionLimitsOfTheAllowedExchangesSavedAndReadAgain) {
    // Client 5 kept off MCX, as its master would have saved it.
    sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    sandbox::DirectoryUser* client = directory->byId(5);
    // The user is first given a full set of default sections, and then one key is put over them.
    // The insert replaces the whole exchange_allow value, so both exchanges have to be listed, the
    // allowed one as well.
    client->sections = sandbox::directoryDefaultSections(*client, directory->byId(3));
    client->sections.insert(
        QStringLiteral("exchange_allow"),
        QJsonObject{{"exchanges",
                     QJsonArray{QJsonObject{{"exchange_id", 1}, {"exchange_name", "NSE"}, {"is_allowed", true}},
                                QJsonObject{{"exchange_id", 2}, {"exchange_name", "MCX"}, {"is_allowed", false}}}}});
    const auto odd = *runTask(limits->getUserExchangeWisePositionLimit(QStringLiteral("5")));
    // The message is streamed just when the assertion fails, so failure() is not asked of a result
    // that is ok.
    ASSERT_TRUE(odd.isOk()) << odd.failure().message().toStdString();
    EXPECT_EQ(odd.value(), (QList<UserExchangeWisePositionLimit>{{1, "NSE", 100}}))
        << "the exchange the user may not trade is left out";

    bloc = std::make_unique<UserExchangeWisePositionLimitBloc>(
        std::make_shared<GetUserExchangeWisePositionLimit>(limits),
        std::make_shared<UpdateUserExchangeWisePositionLimit>(limits));
    bloc->add(LoadUserExchangeWisePositionLimits{QStringLiteral("6")});
    ASSERT_TRUE(waitUntil([&] { return bloc->loaded() != nullptr; }));
    // The lists are compared whole, so order counts: exchange 2 stands before exchange 1. An empty
    // limit is something other than 0 here: it means none is set, and it is sent as null further
    // down.
    EXPECT_EQ(bloc->loaded()->limits, (QList<UserExchangeWisePositionLimit>{{2, "MCX", {}}, {1, "NSE", 100}}));

    // The event carries the texts of the edited fields by exchange id, not the whole list. Here
    // "5" for exchange 2 becomes the number 5, and exchange 1 keeps its 100 although the event
    // does not mention it.
    bloc->add(SaveUserExchangeWisePositionLimits{{{2, "5"}}});
    // The wait says something just because isSaving is already on when add() returns; if the
    // holder turned it on later, this condition would be met by the state from before the save.
    ASSERT_TRUE(waitUntil([&] { return bloc->loaded() && !bloc->loaded()->isSaving; }));
    EXPECT_EQ(bloc->loaded()->limits, (QList<UserExchangeWisePositionLimit>{{2, "MCX", 5}, {1, "NSE", 100}}));
    EXPECT_EQ(bloc->loaded()->actionSuccess, QStringLiteral("Position limits saved successfully."));
    // Clears the first save's message. The next save expects the very same words, so a message
    // left standing could pass for its success.
    bloc->add(ClearUserExchangeWisePositionLimitActionMessage{});

    // The read after the write fails: the save still stands, with what the server answered.
    failNextRead(QStringLiteral("/api/v1/users/6/exchange-position-limits"));
    bloc->add(SaveUserExchangeWisePositionLimits{{{1, ""}}});
    ASSERT_TRUE(waitUntil([&] { return bloc->loaded() && !bloc->loaded()->isSaving; }));
    EXPECT_EQ(bloc->loaded()->actionSuccess, QStringLiteral("Position limits saved successfully."));
    EXPECT_EQ(bloc->loaded()->actionError, QStringLiteral("Scripted failure"));
    // The emptied text has become an empty limit, and the 5 from the first save is still there.
    // With the read failed, these rows can come just from the answer to the write.
    EXPECT_EQ(bloc->loaded()->limits, (QList<UserExchangeWisePositionLimit>{{2, "MCX", 5}, {1, "NSE", {}}}));
    // Each match overwrites the one before, so after the loop this holds the body of the last PUT,
    // the one from the second save.
    QJsonArray sent;
    for (const sandbox::SandboxRequest& request :
         server().captured(QStringLiteral("/api/v1/users/6/exchange-position-limits")))
        if (request.method == u"PUT")
            sent = request.json().value("exchanges").toArray();
    EXPECT_EQ(sent, (QJsonArray{QJsonObject{{"exchange_id", 2}, {"max_lots", 5}},
                                QJsonObject{{"exchange_id", 1}, {"max_lots", QJsonValue::Null}}}))
        << "the untouched field goes back as it was, the emptied one as null";

    // The server refuses a decimal limit.
    const auto refused = *runTask(limitsSource->updateUserExchangeWisePositionLimit({"6", {{2, 7.5}}}));
    ASSERT_TRUE(refused.isFailure());
    EXPECT_EQ(refused.failure().message(), QStringLiteral("max_lots must be a whole number of at least 0, or null."));
}

TEST_F(UserSettingsTabsSandboxTest, IntradaySwitchesWrittenOneAtATime) {
    intradayBloc = std::make_unique<UserIntradayBloc>(std::make_shared<GetUserIntradaySquareOff>(intraday),
                                                      std::make_shared<UpdateUserIntradaySquareOff>(intraday));
    intradayBloc->add(LoadUserIntradaySettings{QStringLiteral("6")});
    ASSERT_TRUE(waitUntil([&] { return intradayBloc->loaded() != nullptr; }));
    EXPECT_EQ(intradayBloc->loaded()->settings, (QList<UserIntradaySquareOff>{{2, "MCX", false}, {1, "NSE", false}}));
    // Switches exchange 1 alone. The row of exchange 2 is expected back unchanged, which shows the
    // write did not carry a value over to its neighbour.
    intradayBloc->add(ToggleIntradaySetting{1, true});
    ASSERT_TRUE(waitUntil([&] { return !intradayBloc->loaded()->isUpdating; }));
    EXPECT_EQ(intradayBloc->loaded()->settings, (QList<UserIntradaySquareOff>{{2, "MCX", false}, {1, "NSE", true}}));
    EXPECT_EQ(intradayBloc->loaded()->actionSuccess, QStringLiteral("Intraday square-off updated successfully."));
    // Asked of the repository and not of the holder, whose rows would be right even if it had
    // merely kept its own change. Index 1 is exchange 1, as in the list compared above.
    const auto reread = *runTask(intraday->getUserIntradaySquareOff(QStringLiteral("6")));
    ASSERT_TRUE(reread.isOk());
    EXPECT_TRUE(reread.value()[1].enabled) << "the server keeps it";
}

TEST_F(UserSettingsTabsSandboxTest, QuantityWritesInBatchesShowWhatTheServerHolds) {
    auto repository = std::make_shared<UserQuantitySettingsRepositoryImpl>(layer().apiType(), layer().api(), details);
    UserQuantitySettingsBloc quantity(std::make_shared<GetUserQuantitySettings>(repository),
                                      std::make_shared<UpdateUserQuantitySettings>(repository), {});
    // The group is named in lower case with spaces around it, and the load still has to find its
    // 250 symbols, so the name is matched without regard to either.
    quantity.add(LoadUserQuantitySettings{{"6", 1, 0, " nse large "}});
    ASSERT_TRUE(waitUntil([&] { return quantity.loaded() != nullptr; }));
    ASSERT_EQ(quantity.loaded()->settings.size(), 250) << "the NSE group's symbols";
    // 120 of them selected: three batches, of 50, 50 and 20.
    QStringList all;
    for (const UserQuantitySetting& row : quantity.loaded()->settings.mid(0, 120))
        all.append(row.id);
    // Tells the sandbox how to treat the quantity writes that follow. The ASSERT macros need a
    // function that returns nothing, and they leave just that function: a failure here or in
    // writeAll is recorded, but the test itself goes on.
    const auto control = [this](QJsonObject body) {
        ASSERT_EQ(runTask(api().postApi(url(QStringLiteral("/api/v1/test/user-settings/quantity")), QJsonValue(body)))
                      ->status(),
                  200);
    };
    const auto writeAll = [&](qint64 units) {
        quantity.add(UpdateSelectedUserQuantitySetting{all, units, {}, {}, {}});
        ASSERT_TRUE(waitUntil([&] { return !quantity.loaded()->isUpdating; }));
    };
    // Gives the number of symbols in each write since the last look, in the order sent, and then
    // clears the capture. That is why each save below can be compared alone: without the clearing,
    // the second list would start with the first save's 50, 50 and 20.
    const auto batchSizes = [this] {
        QList<qsizetype> sizes;
        for (const sandbox::SandboxRequest& request :
             server().captured(QStringLiteral("/api/v1/users/6/group-symbol-settings")))
            sizes.append(request.json().value("symbols").toArray().size());
        server().clearCaptured();
        return sizes;
    };
    // Counts the rows the holder shows, not those on the server. Each save below uses its own
    // number of units, so a count tells which save a row's value came from.
    const auto rowsWith = [&](qint64 units) {
        int n = 0;
        for (const UserQuantitySetting& row : quantity.loaded()->settings)
            n += row.isQuantityRow() && row.quantityMax == units;
        return n;
    };

    control({});
    // Drops what loading and the control call left in the capture, so the first list of batch
    // sizes starts with the first batch.
    server().clearCaptured();
    writeAll(9);
    EXPECT_EQ(batchSizes(), (QList<qsizetype>{50, 50, 20}));
    EXPECT_EQ(rowsWith(9), 120);
    EXPECT_EQ(quantity.loaded()->actionSuccess, QStringLiteral("Quantity settings updated successfully."));

    // The second batch fails: the first stays stored and shows, with the failure.
    control({{"fail_write", 2}});
    writeAll(4);
    // The third batch of 20 is not sent once the second is refused. So 50 rows take the new 4, and
    // of the 120 that had 9 the other 70 keep it, which the two counts below add up to.
    EXPECT_EQ(batchSizes(), (QList<qsizetype>{50, 50}));
    EXPECT_EQ(rowsWith(4), 50) << "the rows of the first batch";
    EXPECT_EQ(rowsWith(9), 70);
    EXPECT_EQ(quantity.loaded()->actionError, QStringLiteral("Exception: Batch 2 was not stored."));
    EXPECT_FALSE(quantity.loaded()->actionSuccess);

    // Writes answered with 204 are done; a failed read after them keeps the save a save.
    control({{"no_content", true}});
    // Armed on the path the rows are read from, which is not the path they are written to, so the
    // batches go through and the fault meets the read after them.
    sandbox::userDirectory(server())->armFault(
        sandbox::DirectoryFault{QStringLiteral("/api/v1/users/me/script-quantity-settings"), 0, 500, 0});
    writeAll(3);
    // Success and error stand side by side: the first tells of the write, the second of the read.
    // A holder that let the failed read replace the success would make the user save again what is
    // already stored.
    EXPECT_EQ(quantity.loaded()->actionSuccess, QStringLiteral("Quantity settings updated successfully."));
    EXPECT_EQ(quantity.loaded()->actionError, QStringLiteral("Exception: Scripted failure"));
    // This read goes through, so the armed fault has been used up by the holder's own read. It
    // shows that the 3 was stored although that earlier read failed.
    const auto reread = *runTask(repository->getUserQuantitySettings({"6", 1, 11, ""}));
    ASSERT_TRUE(reread.isOk());
    EXPECT_EQ(reread.value()[0].quantityMax, 3) << "the server holds the last write";
}

// A tab's save whose answer, and the look-up of its outcome, were lost after the server stored it:
// pressed again in the same tab it asks under the same key, and the tab tells the save the earlier
// press made, not a new one.
TEST_F(UserSettingsTabsSandboxTest, ASavePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // Requests made from here on go through the proxy, which passes them to the sandbox and can
    // hold back the answer. The sandbox still captures the request, so the server acts on a save
    // while the client hears nothing of it.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    bloc = std::make_unique<UserExchangeWisePositionLimitBloc>(
        std::make_shared<GetUserExchangeWisePositionLimit>(limits),
        std::make_shared<UpdateUserExchangeWisePositionLimit>(limits));
    intradayBloc = std::make_unique<UserIntradayBloc>(std::make_shared<GetUserIntradaySquareOff>(intraday),
                                                      std::make_shared<UpdateUserIntradaySquareOff>(intraday));
    auto quantities = std::make_shared<UserQuantitySettingsRepositoryImpl>(layer().apiType(), layer().api(), details);
    UserQuantitySettingsBloc quantity(std::make_shared<GetUserQuantitySettings>(quantities),
                                      std::make_shared<UpdateUserQuantitySettings>(quantities), {});
    auto adminSettings = std::make_shared<trade_settings::GetTradeSettings>(
        std::make_shared<trade_settings::TradeSettingsRepositoryImpl>(
            std::make_shared<trade_settings::TradeSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api())));
    // Both tabs' form: the brokerage tab hands its `stillWanted` too.
    const auto symbols = [this](qint64 exchangeId, QString, std::function<bool()> stillWanted = {}) {
        return fetchUserSettingsExchangeSymbols(layer().apiType(), layer().api(), exchangeId, std::move(stillWanted));
    };
    auto marginsRepository = std::make_shared<UserTradeMarginRepositoryImpl>(details, adminSettings, symbols);
    UserTradeMarginBloc margins(std::make_shared<GetUserTradeMargin>(marginsRepository),
                                std::make_shared<GetUserTradeMarginMetadata>(marginsRepository),
                                std::make_shared<UpdateUserTradeMargin>(marginsRepository));
    auto brokerageRepository = std::make_shared<UserBrokerageSettingRepositoryImpl>(details, adminSettings);
    UserBrokerageBloc brokerage(std::make_shared<GetUserBrokerageSettings>(brokerageRepository),
                                std::make_shared<UpdateBrokerageSettings>(brokerageRepository), symbols,
                                BrokerageMessageFeed());
    brokerage.add(LoadUserBrokerage{QStringLiteral("6"), QStringLiteral("Master")});
    bloc->add(LoadUserExchangeWisePositionLimits{QStringLiteral("6")});
    intradayBloc->add(LoadUserIntradaySettings{QStringLiteral("6")});
    quantity.add(LoadUserQuantitySettings{{"6", 1, 0, " nse large "}});
    margins.add(LoadUserTradeMargin{QStringLiteral("6"), QStringLiteral("Master")});
    ASSERT_TRUE(
        waitUntil([&] { return bloc->loaded() && intradayBloc->loaded() && quantity.loaded() && margins.loaded(); }));
    ASSERT_FALSE(quantity.loaded()->settings.isEmpty());
    // Both values are copied out before any press, because the presses replace the loaded state
    // they come from.
    const QString quantityRow = quantity.loaded()->settings.first().id;
    const QString marginMode = margins.loaded()->marginViewMode;

    // Each press, and what its tab tells once the save is answered.
    const struct {
        const char* name;
        const char* method;
        const char* path;
        std::function<void()> press;
        // Polled until the save is over. Nothing is returned while the save runs or while neither
        // message is set, so an empty result means wait. A press whose save ended is told by its
        // success text if there is one and otherwise by its error, except in the brokerage case,
        // which looks at the error first.
        std::function<std::optional<QString>()> told;
        const char* earlier;
    } cases[] = {
        {"position limits", "PUT", "/api/v1/users/6/exchange-position-limits",
         [&] {
             bloc->add(SaveUserExchangeWisePositionLimits{{{2, "5"}}});
         },
         [&]() -> std::optional<QString> {
             const auto* s = bloc->loaded();
             return s && !s->isSaving && (s->actionError || s->actionSuccess)
                        ? std::optional<QString>(s->actionSuccess.value_or(s->actionError.value_or(QString())))
                        : std::nullopt;
         },
         "Your earlier press saved these position limits."},
        {"intraday", "PUT", "/api/v1/users/6/exchange-intraday-square-off",
         [&] {
             intradayBloc->add(ToggleIntradaySetting{1, true});
         },
         [&]() -> std::optional<QString> {
             const auto* s = intradayBloc->loaded();
             return s && !s->isUpdating && (s->actionError || s->actionSuccess)
                        ? std::optional<QString>(s->actionSuccess.value_or(s->actionError.value_or(QString())))
                        : std::nullopt;
         },
         "Your earlier press updated this intraday square-off."},
        {"quantity", "PUT", "/api/v1/users/6/group-symbol-settings",
         [&] {
             quantity.add(UpdateSelectedUserQuantitySetting{{quantityRow}, 7, {}, 7, {}});
         },
         [&]() -> std::optional<QString> {
             const auto* s = quantity.loaded();
             return s && !s->isUpdating && (s->actionError || s->actionSuccess)
                        ? std::optional<QString>(s->actionSuccess.value_or(s->actionError.value_or(QString())))
                        : std::nullopt;
         },
         "Your earlier press updated these quantity settings."},
        {"trade margin", "PATCH", "/api/v1/users/6/",
         [&] {
             // The row is edited first and saved by the second event, which names the row and the
             // view mode. Both a percentage of 16 and an amount of 1600 are given, so the edit
             // holds a value whichever of the two modes the tab opened in.
             margins.add(UpdateUserTradeMarginRowValue{QStringLiteral("exchange_2"), 16, 1600, {}, {}});
             margins.add(UpdateUserTradeMargins{{"exchange_2"}, marginMode, {}, {}, {}, {}});
         },
         [&]() -> std::optional<QString> {
             const auto* s = margins.loaded();
             return s && !s->isUpdating && (s->errorMessage || s->successMessage)
                        ? std::optional<QString>(s->successMessage.value_or(s->errorMessage.value_or(QString())))
                        : std::nullopt;
         },
         "Your earlier press updated this trade margin."},
        // The tab tells a save the state holder marks as the earlier press's in these words.
        {"brokerage", "PATCH", "/api/v1/users/6/sections/brokerage_settings",
         [&] {
             // The row has to be selected before the new value is applied: the apply event names
             // no row itself and works on the selection.
             brokerage.add(ToggleAllBrokerageRows{{"ex-2-LOT_WISE"}, true});
             brokerage.add(ApplyBrokerageSettings{{}, QStringLiteral("36")});
         },
         [&]() -> std::optional<QString> {
             const auto* s = brokerage.loaded();
             if (!s || s->isUpdating || (!s->actionError && !s->actionSuccessMessage))
                 return std::nullopt;
             const QString told = s->actionError
                                      ? *s->actionError
                                      : ActingForm::toldOfAnswer(s->savedByEarlierPress, *s->actionSuccessMessage,
                                                                 QStringLiteral("updated this brokerage"));
             // Clears the message once it is read, so the poll after the second press cannot pick
             // up the first press's words. The text is copied into told beforehand, because s
             // points into the state that this event replaces.
             brokerage.add(ClearBrokerageActionMessage{});
             return told;
         },
         "Your earlier press updated this brokerage."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString method = QLatin1String(c.method);
        const QString path = QLatin1String(c.path);
        // Made once per case and outside the press, so both presses carry the same form. A form
        // made inside the press would look like another tab each time, and the second save would
        // count as a new one.
        const ActingForm tab; // the tab the save is pressed in
        const auto press = [&] {
            {
                // The form is in force just while the event is added, and the block ends before
                // the wait. The holder therefore has to take note of the form during add(), not
                // when its request is sent later.
                const ActingForm::Scope pressed(tab);
                c.press();
            }
            std::optional<QString> told;
            EXPECT_TRUE(waitUntil([&] { return (told = c.told()).has_value(); }));
            return told.value_or(QString());
        };
        server().clearCaptured();
        // One answer to the save is lost, and then the answers to two look-ups of its outcome.
        // With fewer look-ups lost the client could learn that the save was stored, and the first
        // press would not end in "not known".
        proxy.dropAnswers(method, path);
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        EXPECT_TRUE(press().contains(u"not known"));
        // From here answers come through again, so the second press can hear what became of the
        // first.
        proxy.clearDrops();
        EXPECT_EQ(press(), QLatin1String(c.earlier));
        QList<sandbox::SandboxRequest> sent;
        // Captured at the server, behind the proxy, so the first save is counted although its
        // answer was lost. The path is compared by its beginning, since the trade margin case
        // gives just the start of its path.
        for (const sandbox::SandboxRequest& request : server().captured())
            if (request.method == method && request.path.startsWith(path))
                sent.append(request);
        // Two saves and no more: the client does not send the save again by itself after the lost
        // answer. The equal key is what lets the server see the second as a repeat of the first.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
}

// A quantity save in batches whose later batch's answer, and the look-up of its outcome, were lost
// after the server stored it: pressed again in the same tab, that batch asks again under its key
// (the batches answered before go again as new writes), and the tab says how much of the save
// the earlier press made.
TEST_F(UserSettingsTabsSandboxTest, ABatchLostThenPressedAgainAsksUnderItsKeyAndIsToldAsTheEarlierPresss) {
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    auto repository = std::make_shared<UserQuantitySettingsRepositoryImpl>(layer().apiType(), layer().api(), details);
    UserQuantitySettingsBloc quantity(std::make_shared<GetUserQuantitySettings>(repository),
                                      std::make_shared<UpdateUserQuantitySettings>(repository), {});
    quantity.add(LoadUserQuantitySettings{{"6", 1, 0, " nse large "}});
    ASSERT_TRUE(waitUntil([&] { return quantity.loaded() != nullptr; }));
    ASSERT_EQ(quantity.loaded()->settings.size(), 250) << "the NSE group's symbols";
    // 120 of them selected: three batches, of 50, 50 and 20.
    QStringList all;
    for (const UserQuantitySetting& row : quantity.loaded()->settings.mid(0, 120))
        all.append(row.id);
    const QString path = QStringLiteral("/api/v1/users/6/group-symbol-settings");
    const struct {
        const char* name;
        int lost; // the batch whose answer is lost, from 0
        // Differs between the cases, because they run on the same 120 rows: the count at the end
        // of the second case could otherwise be met by what the first one stored.
        qint64 units;
        const char* told;
    } cases[] = {
        {"second batch", 1, 6, "Quantity settings updated successfully. Your earlier press updated 50 of them."},
        {"last batch", 2, 5, "Quantity settings updated successfully. Your earlier press updated 20 of them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ActingForm tab; // the tab the save is pressed in
        const auto press = [&] {
            {
                const ActingForm::Scope pressed(tab);
                quantity.add(UpdateSelectedUserQuantitySetting{all, c.units, {}, {}, {}});
            }
            std::optional<QString> told;
            EXPECT_TRUE(waitUntil([&] {
                const auto* s = quantity.loaded();
                // The event may still be running at an early poll, so told stays empty until the
                // update is over and has left a message. Success goes before error, as a save can
                // end with both.
                if (s && !s->isUpdating && (s->actionError || s->actionSuccess))
                    told = s->actionSuccess.value_or(s->actionError.value_or(QString()));
                return told.has_value();
            }));
            return told.value_or(QString());
        };
        server().clearCaptured();
        // Lets as many writes through as there are batches before the one to lose. With lost at 1,
        // the first PUT is answered and the drop meets the second.
        proxy.passRequests(QStringLiteral("PUT"), path, c.lost);
        proxy.dropAnswers(QStringLiteral("PUT"), path);
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        EXPECT_TRUE(press().contains(u"not known"));
        proxy.clearDrops();
        EXPECT_EQ(press(), QLatin1String(c.told));
        const QList<sandbox::SandboxRequest> sent = server().captured(path);
        // The first press stops at the lost batch and so sends lost + 1 writes; the second press
        // sends all three. With lost at 1 that makes 5 requests, with lost at 2 it makes 6.
        ASSERT_EQ(sent.size(), c.lost + 1 + 3);
        const QString key = sent[c.lost].header(QStringLiteral("idempotency-key"));
        // Skips the first press's lost + 1 writes and then the batches before the lost one. With
        // lost at 1, sent[3] repeats sent[1]; with lost at 2, sent[5] repeats sent[2].
        EXPECT_EQ(sent[c.lost + 1 + c.lost].header(QStringLiteral("idempotency-key")), key);
        // The first write of the second press, sent[2] or sent[3], against the first write of the
        // first press. The keys differ because that batch had its answer, so its key is spent.
        EXPECT_NE(sent[c.lost + 1].header(QStringLiteral("idempotency-key")),
                  sent[0].header(QStringLiteral("idempotency-key")))
            << "the first batch, answered before, goes again as a new write";
        int stored = 0;
        for (const UserQuantitySetting& row : quantity.loaded()->settings)
            stored += row.isQuantityRow() && row.quantityMax == c.units;
        EXPECT_EQ(stored, 120) << "every batch is stored";
    }
}

TEST_F(UserSettingsTabsSandboxTest, AnotherSessionsQuantityWriteReachesTheOpenRowsOnce) {
    // Hears the real frame from the server, while the holder under test listens to a feed the test
    // drives. That way the frame's shape and its mapping are tested too, and the test decides how
    // often the message arrives.
    MasterStreamListener listener(server().socketUrl(), QStringLiteral("groups"),
                                  QStringLiteral("script_quantity.updated"));
    ASSERT_TRUE(waitUntil([&] { return listener.subscribed; }));
    const QList<QJsonObject>& events = listener.events;

    auto repository = std::make_shared<UserQuantitySettingsRepositoryImpl>(layer().apiType(), layer().api(), details);
    test::FakeScriptQuantityFeed feed;
    UserQuantitySettingsBloc open(std::make_shared<GetUserQuantitySettings>(repository),
                                  std::make_shared<UpdateUserQuantitySettings>(repository), feed.feed());
    int changes = 0;
    QObject::connect(&open, &StateHolder::stateChanged, [&] { ++changes; });
    open.add(LoadUserQuantitySettings{{"6", 1, 11, ""}});
    ASSERT_TRUE(waitUntil([&] { return open.loaded() != nullptr; }));
    // Loading changes the state as well, and by how much is of no interest here, so the count at
    // this point is the base for the comparison at the end.
    const int loadedChanges = changes;

    // Another session writes two symbols of the group.
    const auto stored = *runTask(repository->updateUserQuantitySettings(
        {"6", 1, 11, ""}, {"6", {{1, 11, 4, "LOT", 500, 33, 100, 5}, {1, 11, 5, "LOT", 500, 34, 100, 5}}}));
    // Both are checked, because a write in batches can come back ok and still carry the failure of
    // one of its batches.
    ASSERT_TRUE(stored.isOk() && !stored.value().writeFailure);
    ASSERT_TRUE(waitUntil([&] { return !events.isEmpty(); }));
    const std::optional<ScriptQuantityStreamMessage> message = WsScriptQuantityPayloadMapper::fromEventMap(events[0]);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->profileId, 6);
    Q_EMIT feed.message(*message);
    Q_EMIT feed.message(*message); // heard through the page registry and the broadcast
    ASSERT_TRUE(waitUntil([&] { return open.loaded()->settings[0].lotMax == 33; }));
    // Gives a change still waiting in the event queue its turn before the count. Without it, a
    // second change from the repeated message could come after the comparison and go unseen.
    QCoreApplication::processEvents();
    EXPECT_EQ(open.loaded()->settings[1].lotMax, 34);
    EXPECT_EQ(changes, loadedChanges + 1) << "the open rows change once";
    listener.socket.close();
}

TEST_F(UserSettingsTabsSandboxTest, AUserOutsideTheTreeIsRefusedWithTheServersMessage) {
    // Asks by two routes that word the same refusal differently: the repository puts "Exception: "
    // before the server's sentence, and the data source below gives the sentence alone. Comparing
    // the full text pins down both.
    const auto viaDetails = *runTask(limits->getUserExchangeWisePositionLimit(QStringLiteral("2000")));
    ASSERT_TRUE(viaDetails.isFailure());
    EXPECT_EQ(viaDetails.failure().message(), QStringLiteral("Exception: This user is outside your hierarchy."));
    const auto direct = *runTask(limitsSource->getUserExchangeWisePositionLimit(QStringLiteral("2000")));
    ASSERT_TRUE(direct.isFailure());
    EXPECT_EQ(direct.failure().message(), QStringLiteral("This user is outside your hierarchy."));
    // Just the refusal is checked for the switches; the wording is compared for the limits and the
    // quantity rows.
    const auto switches = *runTask(intraday->getUserIntradaySquareOff(QStringLiteral("2000")));
    ASSERT_TRUE(switches.isFailure());
    auto quantity = std::make_shared<UserQuantitySettingsRepositoryImpl>(layer().apiType(), layer().api(), details);
    const auto rows = *runTask(quantity->getUserQuantitySettings({"2000", 1, 11, ""}));
    ASSERT_TRUE(rows.isFailure());
    EXPECT_EQ(rows.failure().message(), QStringLiteral("Exception: This user is outside your hierarchy."));
}

TEST_F(UserSettingsTabsSandboxTest, TradeMarginAndBrokerageSavedAndReadBackOnReopening) {
    auto adminSettings = std::make_shared<trade_settings::GetTradeSettings>(
        std::make_shared<trade_settings::TradeSettingsRepositoryImpl>(
            std::make_shared<trade_settings::TradeSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api())));
    // Both tabs' form: the brokerage tab hands its `stillWanted` too.
    const auto symbols = [this](qint64 exchangeId, QString, std::function<bool()> stillWanted = {}) {
        return fetchUserSettingsExchangeSymbols(layer().apiType(), layer().api(), exchangeId, std::move(stillWanted));
    };
    auto margins = std::make_shared<UserTradeMarginRepositoryImpl>(details, adminSettings, symbols);
    // Makes a new holder at each call, so what a reopened tab shows has been read again and is not
    // left over from the tab that saved. EXPECT is used because the lambda returns a value, which
    // ASSERT does not allow; the callers check loaded() themselves before they use it.
    const auto openMargins = [&] {
        auto tab = std::make_unique<UserTradeMarginBloc>(std::make_shared<GetUserTradeMargin>(margins),
                                                         std::make_shared<GetUserTradeMarginMetadata>(margins),
                                                         std::make_shared<UpdateUserTradeMargin>(margins));
        tab->add(LoadUserTradeMargin{QStringLiteral("6"), QStringLiteral("Master")});
        EXPECT_TRUE(waitUntil([&] { return tab->loaded() != nullptr; }))
            << (tab->state().status == LoadStatus::failure ? tab->state().errorMessage.value_or(QString()).toStdString()
                                                           : "");
        return tab;
    };
    // NSE is an equity exchange there: MCX is the futures exchange of user 6.
    const auto mcx = [](const UserTradeMarginState& shown) -> std::optional<UserTradeMargin> {
        for (const UserTradeMargin& row : shown.exchangeMargins)
            if (row.exchangeId == 2)
                return row;
        return std::nullopt;
    };
    // Declared outside the blocks because the second one needs it: the view mode in force at the
    // save decides which of the two margin fields to compare after reopening.
    QString mode;
    {
        auto tab = openMargins();
        ASSERT_TRUE(tab->loaded());
        ASSERT_TRUE(mcx(*tab->loaded()));
        EXPECT_TRUE(std::any_of(tab->loaded()->exchangeMargins.cbegin(), tab->loaded()->exchangeMargins.cend(),
                                [](const UserTradeMargin& row) { return row.exchangeId == 1; }))
            << "the allowed equity exchange has its margins here too";
        mode = tab->loaded()->marginViewMode;
        tab->add(OpenUserTradeMarginExchangeDetail{2, QStringLiteral("MCX")});
        ASSERT_TRUE(waitUntil([&] { return !tab->loaded()->isLoadingDetail; }));
        EXPECT_FALSE(tab->loaded()->margins.isEmpty()) << "the symbols of the exchange's list";
        EXPECT_FALSE(tab->loaded()->errorMessage);
        // Leaves the symbol list before the edit, since the row saved next is the exchange's own
        // and not one of its symbols.
        tab->add(CloseUserTradeMarginExchangeDetail{});
        tab->add(UpdateUserTradeMarginRowValue{QStringLiteral("exchange_2"), 15, 1500, {}, {}});
        tab->add(UpdateUserTradeMargins{{"exchange_2"}, mode, {}, {}, {}, {}});
        // Waits for either message, so a refused save fails at the comparison below, with its
        // text, and not by running out the wait.
        ASSERT_TRUE(waitUntil([&] { return tab->loaded()->successMessage || tab->loaded()->errorMessage; }));
        EXPECT_EQ(tab->loaded()->successMessage, QStringLiteral("Trade margin updated successfully."));
        EXPECT_FALSE(tab->loaded()->errorMessage);
    }
    {
        auto tab = openMargins();
        ASSERT_TRUE(tab->loaded() && mcx(*tab->loaded()));
        const UserTradeMargin row = *mcx(*tab->loaded());
        // In "Amount Wise" mode the amount of 1500 is compared, in any other mode the percentage
        // of 15. The edit gave both, but just the one that belongs to the mode is expected back.
        EXPECT_EQ(mode == u"Amount Wise" ? row.intradayMarginAmount : row.intradayMarginPercentage,
                  mode == u"Amount Wise" ? 1500 : 15)
            << "read back after reopening";
        EXPECT_TRUE(row.isApplied);
    }

    auto brokerage = std::make_shared<UserBrokerageSettingRepositoryImpl>(details, adminSettings);
    const auto openBrokerage = [&] {
        auto tab = std::make_unique<UserBrokerageBloc>(std::make_shared<GetUserBrokerageSettings>(brokerage),
                                                       std::make_shared<UpdateBrokerageSettings>(brokerage), symbols,
                                                       BrokerageMessageFeed());
        tab->add(LoadUserBrokerage{QStringLiteral("6"), QStringLiteral("Master")});
        EXPECT_TRUE(waitUntil([&] { return tab->loaded() != nullptr; }));
        return tab;
    };
    {
        auto tab = openBrokerage();
        ASSERT_TRUE(tab->loaded());
        EXPECT_FALSE(tab->loaded()->actionError) << tab->loaded()->actionError.value_or("").toStdString();
        // Row ids are made of the exchange id and the kind of brokerage, so this is the lot-wise
        // row of exchange 2. Its 30 is the value from before the save, which makes the 35 at the
        // end a real change.
        const UserBrokerageSetting* row = tab->loaded()->rowById(QStringLiteral("ex-2-LOT_WISE"));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->symbolWiseBrk, 30);
        EXPECT_TRUE(tab->loaded()->rowById(QStringLiteral("ex-1-TURNOVER_WISE")))
            << "the equity exchange's brokerage is listed too";
        tab->add(ToggleBrokerageViewMode{QStringLiteral("Lot Wise")});
        // Checked right after the event with no wait: changing the view asks nothing of the
        // server, and the state has to be there when add() returns.
        ASSERT_EQ(tab->loaded()->viewMode, QStringLiteral("Lot Wise"));
        tab->add(ToggleAllBrokerageRows{{"ex-2-LOT_WISE"}, true});
        tab->add(ApplyBrokerageSettings{{}, QStringLiteral("35")});
        ASSERT_TRUE(waitUntil([&] {
            return tab->loaded() && !tab->loaded()->isUpdating &&
                   (tab->loaded()->actionSuccessMessage || tab->loaded()->actionError);
        }));
        EXPECT_EQ(tab->loaded()->actionSuccessMessage, QStringLiteral("applied"))
            << tab->loaded()->actionError.value_or("").toStdString();
    }
    {
        auto tab = openBrokerage();
        ASSERT_TRUE(tab->loaded());
        // Starts at a value no saved brokerage has here, so a missing row fails the comparison.
        // Symbol rows of the same exchange are passed over, as they carry brokerage of their own.
        double lot = -1;
        for (const UserBrokerageSetting& row : tab->loaded()->allSettings)
            if (row.exchangeId == 2 && !row.isSymbolRow())
                lot = row.symbolWiseBrk;
        EXPECT_EQ(lot, 35) << "read back after reopening";
    }
}

// A symbol margin the administrator saved is the one a user without margins of its own on the
// exchange is shown on the symbol's row of its Trade Margin tab and the one its next order holds:
// GOLD at 8,000 a lot, SILVER (none of its own) at MCX's 5,000.
TEST_F(UserSettingsTabsSandboxTest, AUserWithoutMarginsOfItsOwnIsShownTheSymbolMarginItsOrdersHold) {
    auto adminSettings = std::make_shared<trade_settings::GetTradeSettings>(
        std::make_shared<trade_settings::TradeSettingsRepositoryImpl>(
            std::make_shared<trade_settings::TradeSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api())));
    // The symbol margin is saved as the administrator and then looked at as the master, so the
    // sign-in changes twice. The repositories hold on to the request layer and not to a user,
    // which is why adminSettings could be built before either change.
    signIn(QStringLiteral("superadmin"));
    trade_settings::TradeSettingsRepositoryImpl admin(
        std::make_shared<trade_settings::TradeSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api()));
    trade_settings::TradeSettingsUpdatePayload gold;
    gold.marginType = QStringLiteral("AMOUNT");
    gold.marginAmt = 8000;
    // The id in the last list is the symbol's: the 8000 saved here is expected on the row of GOLD
    // below, while SILVER, which is not named, keeps the exchange's margin.
    const auto saved = *runTask(admin.updateTradeSettings(gold, {}, {1}));
    ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();

    signIn(QStringLiteral("master"));
    // Both tabs' form: the brokerage tab hands its `stillWanted` too.
    const auto symbols = [this](qint64 exchangeId, QString, std::function<bool()> stillWanted = {}) {
        return fetchUserSettingsExchangeSymbols(layer().apiType(), layer().api(), exchangeId, std::move(stillWanted));
    };
    auto margins = std::make_shared<UserTradeMarginRepositoryImpl>(details, adminSettings, symbols);
    UserTradeMarginBloc tab(std::make_shared<GetUserTradeMargin>(margins),
                            std::make_shared<GetUserTradeMarginMetadata>(margins),
                            std::make_shared<UpdateUserTradeMargin>(margins));
    tab.add(LoadUserTradeMargin{QStringLiteral("5"), QStringLiteral("Client")});
    ASSERT_TRUE(waitUntil([&] { return tab.loaded() != nullptr; }));
    tab.add(OpenUserTradeMarginExchangeDetail{2, QStringLiteral("MCX")});
    ASSERT_TRUE(waitUntil([&] { return !tab.loaded()->isLoadingDetail; }));
    // The streamed text is worked out just when the assertion fails, which is when there is a
    // message to dereference.
    ASSERT_FALSE(tab.loaded()->errorMessage) << tab.loaded()->errorMessage->toStdString();

    sandbox::TradingEngine& engine = *sandbox::TradingEngine::of(server());
    // A fixed quote, so the engine can fill orders with no market running. The margins compared
    // below are amounts per lot and do not depend on this price.
    engine.setPriceSource([](const QString&) { return std::optional<sandbox::EngineQuote>({1000, 1001}); });
    for (const auto& [symbol, perLot] : {std::pair{"GOLD", 8000.0}, {"SILVER", 5000.0}}) {
        SCOPED_TRACE(symbol);
        // Compared in upper case, so the spelling of the symbol in the tab's list does not matter.
        // The iterator points into the loaded state, and no event is added to the tab while it is
        // in use.
        const auto row = std::find_if(tab.loaded()->margins.cbegin(), tab.loaded()->margins.cend(),
                                      [&](const UserTradeMargin& r) { return r.symbol.toUpper() == symbol; });
        ASSERT_NE(row, tab.loaded()->margins.cend());
        EXPECT_EQ(row->marginTypeLabel, QStringLiteral("Amount Wise"));
        EXPECT_EQ(row->intradayMarginAmount, perLot);

        // Taken anew for each symbol, because the margin of the first order is still held when the
        // second is placed. After GOLD's 8000 the wallet stands 13000 above its start once SILVER
        // is in, and the difference gives SILVER's 5000.
        const double before = engine.wallet(5).usedMargin;
        sandbox::EngineOrderRequest order;
        order.profileId = 5;
        order.symbol = QLatin1String(symbol);
        order.lots = 1;
        const sandbox::EngineResult placed = engine.place(order);
        ASSERT_TRUE(placed.ok()) << placed.message.toStdString();
        EXPECT_DOUBLE_EQ(engine.wallet(5).usedMargin - before, perLot) << "one lot holds the margin shown";
    }
}

TEST_F(UserSettingsTabsSandboxTest, ABurstOfBrokerageEventsChangesTheOpenRowsOnce) {
    MasterStreamListener listener(server().socketUrl(), QStringLiteral("brokerage"),
                                  QStringLiteral("brokerage.updated"));
    ASSERT_TRUE(waitUntil([&] { return listener.subscribed; }));
    const QList<QJsonObject>& events = listener.events;

    auto adminSettings = std::make_shared<trade_settings::GetTradeSettings>(
        std::make_shared<trade_settings::TradeSettingsRepositoryImpl>(
            std::make_shared<trade_settings::TradeSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api())));
    auto brokerage = std::make_shared<UserBrokerageSettingRepositoryImpl>(details, adminSettings);
    test::FakeBrokerageFeed feed;
    // No symbol reader is handed over, since the test opens no exchange and looks just at the
    // exchange's own row.
    UserBrokerageBloc open(std::make_shared<GetUserBrokerageSettings>(brokerage),
                           std::make_shared<UpdateBrokerageSettings>(brokerage), {}, feed.feed());
    open.add(LoadUserBrokerage{QStringLiteral("6"), QStringLiteral("Master")});
    ASSERT_TRUE(waitUntil([&] { return open.loaded() != nullptr; }));
    int changes = 0;
    // Connected after the load, so the changes made by loading are not in the count and it can be
    // compared with 1 directly.
    QObject::connect(&open, &StateHolder::stateChanged, [&] { ++changes; });

    // Has the sandbox send three brokerage events for user 6, each with 44 a lot for exchange 2.
    // The wait below for exactly three frames makes sure the whole burst is in hand before any of
    // it is passed on.
    const ApiResponse armed = *runTask(api().postApi(
        url(QStringLiteral("/api/v1/test/user-settings/brokerage-events")),
        QJsonValue(QJsonObject{{"profile_id", 6},
                               {"exchanges", QJsonArray{QJsonObject{{"exchange_id", 2}, {"brokerage_lot", 44}}}},
                               {"count", 3}})));
    ASSERT_EQ(armed.status(), 200);
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    for (const QJsonObject& event : events) {
        const std::optional<BrokerageStreamMessage> message = WsBrokeragePayloadMapper::fromEventMap(event);
        ASSERT_TRUE(message);
        // The messages follow one another without a turn of the event loop between them, as a
        // burst does. The holder has to answer the three with one change and not with three.
        Q_EMIT feed.message(*message);
    }
    ASSERT_TRUE(waitUntil([&] { return open.loaded()->rowById("ex-2-LOT_WISE")->symbolWiseBrk == 44; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1) << "the open rows change once";
    listener.socket.close();
}

TEST_F(UserSettingsTabsSandboxTest, TheUsersModuleMakesOneHolderPerTab) {
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    // The fixture owns the request layer, so the shared pointer gets a deleter that does nothing.
    // With the usual one, the registry's end would delete an object that it does not own.
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    test::FakeScriptQuantityFeed feed;
    // In the registry before the module's holders are asked for, so the quantity holder finds the
    // feed when it is made and can start to follow it.
    sl.registerInstance(std::make_shared<ScriptQuantityFeedSource>(ScriptQuantityFeedSource{feed.feed()}));
    std::unique_ptr<FeatureModule> module =
        makeUsersModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    module->registerServices(sl);

    const std::shared_ptr<UserSharingBloc> sharing = sl.get<UserSharingBloc>();
    // Pointers are compared: a holder shared between two tabs would show the one tab the state of
    // the other.
    EXPECT_NE(sharing, sl.get<UserSharingBloc>()) << "a new holder each time a tab asks";
    sharing->add(LoadUserSharingDetails{QStringLiteral("6")});
    ASSERT_TRUE(waitUntil([&] { return sharing->state().status == LoadStatus::loaded; }));
    EXPECT_EQ(sharing->state().plSharing.size(), 3);

    const std::shared_ptr<UserQuantitySettingsBloc> quantity = sl.get<UserQuantitySettingsBloc>();
    EXPECT_TRUE(quantity->isFollowingStream());
    EXPECT_EQ(feed.receivers(), 1);
    // Closing has to end the connection at once, while this test still holds the holder, so the
    // count falls to 0 without the holder being destroyed.
    quantity->close();
    EXPECT_EQ(feed.receivers(), 0);
    // The holders are of different types, so they are cast to their common base to stand in one
    // list. Asking for each shows that the module can build it with what is registered so far.
    for (auto holder : {std::static_pointer_cast<StateHolder>(sl.get<UserExchangeWisePositionLimitBloc>()),
                        std::static_pointer_cast<StateHolder>(sl.get<UserIntradayBloc>()),
                        std::static_pointer_cast<StateHolder>(sl.get<UserGroupSettingsBloc>())})
        EXPECT_TRUE(holder);

    // With the trade settings beside them, the trade margin and brokerage tabs.
    std::unique_ptr<FeatureModule> tradeSettings =
        makeTradeSettingsModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    // The trade margin and brokerage holders read the administrator's settings too, so this
    // module's services are registered before either holder is asked for.
    tradeSettings->registerServices(sl);
    test::FakeBrokerageFeed brokerageFeed;
    sl.registerInstance(std::make_shared<BrokerageFeedSource>(BrokerageFeedSource{brokerageFeed.feed()}));
    const std::shared_ptr<UserTradeMarginBloc> margins = sl.get<UserTradeMarginBloc>();
    margins->add(LoadUserTradeMargin{QStringLiteral("6"), QStringLiteral("Master")});
    ASSERT_TRUE(waitUntil([&] { return margins->loaded() != nullptr; }));
    EXPECT_FALSE(margins->loaded()->exchangeMargins.isEmpty());
    const std::shared_ptr<UserBrokerageBloc> brokerage = sl.get<UserBrokerageBloc>();
    EXPECT_TRUE(brokerage->isFollowingStream());
    brokerage->close();
    EXPECT_EQ(brokerageFeed.receivers(), 0);
}

// An exchange's symbols still going on at the bound of pages fail the read, saying how many were
// read, in place of a tab that shows part of them as the whole exchange.
TEST_F(UserSettingsTabsSandboxTest, AnExchangesSymbolsStillGoingOnAtTheBoundSaySo) {
    const QString path = QStringLiteral("/api/v1/admin/symbol");
    // Each scripted page is full, so nothing tells the reader that the list has ended and just its
    // own bound can stop it. The ids run on from page to page, 1 and up on the first and 1001 and
    // up on the second, while the names repeat.
    for (int page = 0; page < UserSettingsExchangeSymbolReaders::kPageCeiling; ++page) {
        QJsonArray records;
        for (int i = 1; i <= UserSettingsExchangeSymbolReaders::kPageSize; ++i)
            records.append(QJsonObject{{"symbol_id", page * 1000 + i}, {"symbol", QStringLiteral("S%1").arg(i)}});
        server().script(QStringLiteral("GET"), path, sandbox::SandboxReply::ok(QJsonObject{{"records", records}}), 1);
    }
    // The result is tested before it is used, because runTask can come back without one.
    const auto read = runTask(fetchUserSettingsExchangeSymbols(layer().apiType(), layer().api(), 2));
    ASSERT_TRUE(read && read->isFailure());
    EXPECT_EQ(read->failure().message(),
              QStringLiteral("The exchange has more than 5000 symbols; only those could be read."));
    // As many requests as the bound allows and none beyond it: the reader gives up without asking
    // for one more page.
    EXPECT_EQ(server().captured(path).size(), UserSettingsExchangeSymbolReaders::kPageCeiling);
}

// A brokerage tab's exchange opened over the module's wiring reads no further page of its symbols
// once the tab is closed or has opened the exchange again.
TEST_F(UserSettingsTabsSandboxTest, AnExchangeOpenNoLongerWantedReadsNoFurtherSymbolPage) {
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    std::unique_ptr<FeatureModule> users =
        makeUsersModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    users->registerServices(sl);
    std::unique_ptr<FeatureModule> tradeSettings =
        makeTradeSettingsModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    tradeSettings->registerServices(sl);
    const auto open = [&sl] {
        std::shared_ptr<UserBrokerageBloc> tab = sl.get<UserBrokerageBloc>();
        tab->add(LoadUserBrokerage{QStringLiteral("6"), QStringLiteral("Master")});
        EXPECT_TRUE(waitUntil([&] { return tab->loaded() != nullptr; }));
        return tab;
    };
    // Three full pages of symbols and a short one.
    const QString path = QStringLiteral("/api/v1/admin/symbol");
    // Answers by page number: pages 1 to 3 are full, page 4 has 10 symbols and so ends the read.
    // One complete read therefore takes four requests, which the count below builds on.
    server().addRoute(QStringLiteral("GET"), path, [](const sandbox::SandboxRequest& request) {
        const int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
        QJsonArray records;
        for (int i = 1; i <= (page < 4 ? UserSettingsExchangeSymbolReaders::kPageSize : 10); ++i)
            records.append(QJsonObject{{"symbol_id", page * 1000 + i}, {"symbol", QStringLiteral("S%1").arg(i)}});
        return sandbox::SandboxReply::ok(QJsonObject{{"records", records}});
    });
    // Delayed replies now wait until the test moves the clock, so a read can be stopped between
    // two pages at a known point and not by timing.
    server().setManualReplyClock(true);
    // Just the symbol pages are delayed. The requests that load a tab are answered without the
    // clock, so open() can finish while nobody advances it.
    server().setReplyDelay([path](const sandbox::SandboxRequest& request) { return request.path == path ? 1000 : 0; });
    const SelectBrokerageExchangeDetail nse{QStringLiteral("NSE"), 1};
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "opened again");
        std::shared_ptr<UserBrokerageBloc> first = open();
        server().clearCaptured();
        first->add(nse);
        // One reply held means the first read has asked for its first page and waits for it, so
        // closing or opening again below happens in the middle of that read.
        ASSERT_TRUE(waitUntil([&] { return server().heldReplies() == 1; })) << "the first page of the first open";
        std::shared_ptr<UserBrokerageBloc> later;
        if (closed) {
            // Lets go of the one pointer the test has to the first tab while its page is still on
            // the way, which stands for closing the tab.
            first.reset();
            later = open();
        }
        // The tab whose read has to finish: the new one after a close, otherwise the first one,
        // opened a second time.
        UserBrokerageBloc& reading = later ? *later : *first;
        reading.add(nse);
        ASSERT_TRUE(waitUntil([&] {
            // Each poll moves the clock on by the delay of one page, so the pages come one after
            // another while the wait runs. Without this the replies would stay held and the wait
            // would run out.
            server().advanceReplyClock(1000);
            return reading.loaded() && !reading.loaded()->isLoadingDetail;
        }));
        EXPECT_FALSE(reading.loaded()->actionError) << reading.loaded()->actionError.value_or("").toStdString();
        // The first open's first page and the four of the one that stayed.
        EXPECT_EQ(server().captured(path).size(), 5);
        const int left = server().heldReplies();
        EXPECT_EQ(left, 0);
        // Releases replies still held if the check above failed, so the next pass does not begin
        // with a page of this one. With none left it moves the clock by 1000.
        server().advanceReplyClock(1000 * (left + 1));
    }
}

// A trade margin tab's exchange opened over the module's wiring reads no further page of its
// symbols once the tab is closed or has opened the exchange again.
TEST_F(UserSettingsTabsSandboxTest, ATradeMarginExchangeOpenNoLongerWantedReadsNoFurtherSymbolPage) {
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    std::unique_ptr<FeatureModule> users =
        makeUsersModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    users->registerServices(sl);
    std::unique_ptr<FeatureModule> tradeSettings =
        makeTradeSettingsModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    tradeSettings->registerServices(sl);
    const auto open = [&sl] {
        std::shared_ptr<UserTradeMarginBloc> tab = sl.get<UserTradeMarginBloc>();
        tab->add(LoadUserTradeMargin{QStringLiteral("6"), QStringLiteral("Master")});
        EXPECT_TRUE(waitUntil([&] { return tab->loaded() != nullptr; }));
        return tab;
    };
    // Three full pages of symbols and a short one.
    const QString path = QStringLiteral("/api/v1/admin/symbol");
    // The same four pages as for the brokerage tab. The route does not look at which exchange is
    // asked for, so here they stand for the symbols of exchange 2.
    server().addRoute(QStringLiteral("GET"), path, [](const sandbox::SandboxRequest& request) {
        const int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
        QJsonArray records;
        for (int i = 1; i <= (page < 4 ? UserSettingsExchangeSymbolReaders::kPageSize : 10); ++i)
            records.append(QJsonObject{{"symbol_id", page * 1000 + i}, {"symbol", QStringLiteral("S%1").arg(i)}});
        return sandbox::SandboxReply::ok(QJsonObject{{"records", records}});
    });
    server().setManualReplyClock(true);
    server().setReplyDelay([path](const sandbox::SandboxRequest& request) { return request.path == path ? 1000 : 0; });
    const OpenUserTradeMarginExchangeDetail mcx{2, QStringLiteral("MCX")};
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "opened again");
        std::shared_ptr<UserTradeMarginBloc> first = open();
        server().clearCaptured();
        first->add(mcx);
        // The read has to be under way before it is abandoned; closing before the first request
        // went out would leave nothing to count.
        ASSERT_TRUE(waitUntil([&] { return server().heldReplies() == 1; })) << "the first page of the first open";
        std::shared_ptr<UserTradeMarginBloc> later;
        if (closed) {
            first.reset();
            later = open();
        }
        UserTradeMarginBloc& reading = later ? *later : *first;
        // In the second pass this is the same tab opening the same exchange again. The newer open
        // has to win and the older read has to stop, although the holder itself lives on.
        reading.add(mcx);
        ASSERT_TRUE(waitUntil([&] {
            server().advanceReplyClock(1000);
            return reading.loaded() && !reading.loaded()->isLoadingDetail;
        }));
        EXPECT_FALSE(reading.loaded()->errorMessage) << reading.loaded()->errorMessage.value_or("").toStdString();
        // The read that stayed has to deliver its symbols too; a tab that gave up both reads would
        // keep the count low and show nothing.
        EXPECT_FALSE(reading.loaded()->margins.isEmpty());
        // The first open's first page and the four of the one that stayed.
        EXPECT_EQ(server().captured(path).size(), 5);
        const int left = server().heldReplies();
        EXPECT_EQ(left, 0);
        server().advanceReplyClock(1000 * (left + 1));
    }
}

} // namespace
} // namespace brakenvale
