/*
 * Checks the exchange, symbol and user filters of the account stream against a sandbox server,
 * from the raw reads up to the widgets that show them. The first tests call the data source and
 * the user list read directly and count the requests the server captured, which is how caching and
 * shared loads are proved. Later ones mount the feature modules in a service registry and open and
 * end session scopes, so that what one session read can be looked for in the next. The last ones
 * put hand-made user sources behind the shared user filter and watch its state, its session's
 * profile and the bar or dropdown fed by it. Much depends on order: a gate, a manual reply clock
 * or a cleared cache decides what is still in flight when a session ends or a filter is reset.
 */
#include "core/di/engine.h"
#include "core/network/request_layer.h"
#include "core/session/session_hub.h"
#include "core/utils/let_go_off_thread.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/window_context.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/screens/screen_filters.h"
#include "features/account_stream/account_stream_module.h"
#include "features/account_stream/data/exchange_symbol_filter_remote_data_source.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/filter_users_hierarchy_source.h"
#include "features/account_stream/presentation/book_filter_options_feed.h"
#include "features/account_stream/presentation/desktop/view_page_wrapper.h"
#include "features/account_stream/presentation/desktop/view_username_filter_dropdown.h"
#include "features/account_stream/presentation/exchange_symbol_filter_session.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"
#include "features/settings_views/settings_views_module.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/users/data/user_remote_data_source.h"
#include "features/users/data/user_repository_impl.h"
#include "features/users/users_module.h"
#include "sandbox/user_directory.h"
#include "tests/core/request/modules_sandbox_fixture.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/signal_once.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;

// Signs in before the data source is built on the layer's API, and gives each test a data source
// of its own, so no test starts with another's cached lists.
class ExchangeFilterTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        source = std::make_unique<ExchangeSymbolFilterRemoteDataSourceImpl>(layer().apiType(), layer().api());
    }
    void TearDown() override {
        // The order matters: requests still running are ended while the source they belong to
        // exists, and the source goes before the base fixture takes down the layer whose API it
        // was built from.
        endRequestsInFlight();
        source.reset();
        RequestLayerFixture::TearDown();
    }
    // Counts what the server has captured since the last clearCaptured(), not since the last call.
    // A test that does not clear in between therefore expects running totals, such as 1 and then 2
    // after one more read.
    int requestsTo(const char* path) { return int(server().captured(QString::fromLatin1(path)).size()); }
    std::unique_ptr<ExchangeSymbolFilterRemoteDataSourceImpl> source;
};

// The user filter's lists from the sandbox, read by the users feature: a type's role from the
// administrators' list or the plain one, both roles (masters first) without a type; without
// the users feature the lists are not available.
TEST_F(ExchangeFilterTest, UsersByTypeComeFromTheListOfTheirRole) {
    auto listed = std::make_shared<GetUsersWithFilters>(std::make_shared<UserRepositoryImpl>(
        std::make_shared<UserRemoteDataSourceImpl>(layer().apiType(), layer().api())));
    // Joins name, id and role into one string, so that "client#5#Client" checks three fields at
    // once. It takes the value without looking, so the result must have been asserted to be ok
    // first.
    const auto names = [](const Result<QList<FilterUser>>& users) {
        QStringList out;
        for (const FilterUser& user : users.value())
            out.append(user.userName + u'#' + user.id + u'#' + user.role);
        return out;
    };
    UserFilterParams clients;
    clients.userType = QStringLiteral("Client");
    clients.status = QStringLiteral("Active");
    clients.useAdminEndpoint = true;
    const auto adminList = runTask(readFilterUserList(listed, clients));
    ASSERT_TRUE(adminList && adminList->isOk());
    EXPECT_TRUE(names(*adminList).contains(QStringLiteral("client#5#Client")));
    // filter() keeps entries that contain the text, so leaving out the role finds the locked user
    // under whatever role it might be listed.
    EXPECT_FALSE(names(*adminList).filter(QStringLiteral("locked#7")).size()) << "active users only";
    EXPECT_EQ(requestsTo("/api/v1/admin/users"), 1);

    // No type and no admin endpoint: the read has to ask the plain path once for each role, and
    // "In-Active" has to reach the server as "inactive". The admin path's count above is not
    // touched by this.
    UserFilterParams both;
    both.status = QStringLiteral("In-Active");
    const auto plainList = runTask(readFilterUserList(listed, both));
    ASSERT_TRUE(plainList && plainList->isOk());
    EXPECT_EQ(names(*plainList), QStringList{"locked#7#Client"});
    const QList<sandbox::SandboxRequest> asked = server().captured(QStringLiteral("/api/v1/users"));
    ASSERT_EQ(asked.size(), 2);
    QStringList roles;
    for (const sandbox::SandboxRequest& request : asked) {
        roles << request.query.queryItemValue("role");
        EXPECT_EQ(request.query.queryItemValue("status"), QStringLiteral("inactive"));
    }
    // Sorted because the check is about which roles were asked for, not about which request
    // reached the server first.
    roles.sort();
    EXPECT_EQ(roles, (QStringList{"CLIENT", "MASTER"}));

    // Cleared first, so that the empty capture below speaks for this call alone: without a use
    // case the read fails with its own message and sends nothing.
    server().clearCaptured();
    const auto none = runTask(readFilterUserList(nullptr, both));
    ASSERT_TRUE(none && none->isFailure());
    EXPECT_EQ(none->failure().message(), "Users are not available.");
    EXPECT_TRUE(server().captured(QStringLiteral("/api/v1/users")).isEmpty());
}

// A user list of a broker's size (long enough to be converted on a worker) comes whole, in the
// order it was read and trimmed, as a short one does.
TEST_F(ExchangeFilterTest, ALongUserListComesWholeAsAShortOneDoes) {
    sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    ASSERT_NE(directory, nullptr);
    const auto admin = std::find_if(directory->users().begin(), directory->users().end(),
                                    [](const sandbox::DirectoryUser& u) { return u.userName == u"admin"; });
    ASSERT_NE(admin, directory->users().end());
    // Tied to the threshold constant rather than to a fixed number, so the list stays above the
    // limit if the limit is changed.
    const int seeded = int(kLetGoOffThreadFrom) + 100;
    directory->seedClients(admin->id, seeded, QStringLiteral("long"));
    auto listed = std::make_shared<GetUsersWithFilters>(std::make_shared<UserRepositoryImpl>(
        std::make_shared<UserRemoteDataSourceImpl>(layer().apiType(), layer().api())));
    UserFilterParams clients;
    clients.userType = QStringLiteral("Client");
    clients.status = QStringLiteral("Active");
    clients.useAdminEndpoint = true;
    const auto read = runTask(readFilterUserList(listed, clients));
    // The same query made straight through the use case and converted here by filterUsersOf gives
    // the expected list. Comparing whole lists catches a lost, reordered or untrimmed entry
    // wherever it is.
    const auto direct = runTask((*listed)(clients));
    ASSERT_TRUE(read && read->isOk() && direct && direct->isOk());
    // At least, not exactly: the administrator can have clients in the sandbox besides the seeded
    // ones.
    ASSERT_GE(read->value().size(), seeded);
    EXPECT_EQ(read->value(), filterUsersOf(direct->value()));
}

// Follows one source through its caches with running request totals. The default exchange list has
// three names and the one asked for with false has four, yet a single request serves both.
TEST_F(ExchangeFilterTest, ExchangesSymbolsPagingAndCaches) {
    const auto names = runTask(source->getExchanges());
    ASSERT_TRUE(names && names->isOk());
    EXPECT_EQ(names->value(), (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("COMEX")}));
    EXPECT_EQ(runTask(source->getExchanges(false))->value().size(), 4);
    EXPECT_EQ(requestsTo("/api/v1/admin/exchanges"), 1);
    // Blanks and case around the name do not matter. The arrow goes through runTask's optional to
    // the result, whose value is itself an optional id, and the leading star unwraps that one.
    EXPECT_EQ(*runTask(source->resolveExchangeId(QStringLiteral(" nse ")))->value(), 1);
    EXPECT_EQ(*runTask(source->exchangeNameForId(2)), QStringLiteral("MCX"));
    EXPECT_TRUE(runTask(source->isEquityExchange(QStringLiteral("NSE EQUITY")))->value());

    const auto nse = runTask(source->getSymbols(QStringLiteral("nse")));
    ASSERT_TRUE(nse->isOk());
    EXPECT_EQ(nse->value().size(), 250);
    EXPECT_EQ(requestsTo("/api/v1/admin/symbol"), 3); // 100, 100, 50
    // Asked for as "nse" before and as "NSE" now: both spellings have to meet the same cached
    // list, so the total stays at 3.
    runTask(source->getSymbols(QStringLiteral("NSE")));
    EXPECT_EQ(requestsTo("/api/v1/admin/symbol"), 3);

    const auto missing = runTask(source->getSymbols(QStringLiteral("Nowhere")));
    EXPECT_EQ(missing->failure().message(), QStringLiteral("Exchange not found: Nowhere"));

    // Clearing makes the next call read again, which takes the running total from 1 to 2.
    source->clearSessionCache();
    runTask(source->getExchanges());
    EXPECT_EQ(requestsTo("/api/v1/admin/exchanges"), 2);
}

// Several callers that arrive while nothing is cached must share one load instead of each starting
// their own. Repeated because the outcome depends on how the replies and the callers interleave.
TEST_F(ExchangeFilterTest, ConcurrentCallersShareOneLoadInALoop) {
    for (int round = 0; round < 20; ++round) {
        source->clearSessionCache();
        server().clearCaptured();
        // QCoro tasks start running when they are called, so all three are under way before the
        // first is waited for. The symbol reads need the exchange list too, and still one exchange
        // request has to serve all three.
        auto a = source->getSymbols(QStringLiteral("MCX"));
        auto b = source->getSymbols(QStringLiteral("MCX"));
        auto c = source->getExchanges();
        const auto ra = runTask(std::move(a));
        const auto rb = runTask(std::move(b));
        const auto rc = runTask(std::move(c));
        ASSERT_TRUE(ra->isOk() && rb->isOk() && rc->isOk());
        EXPECT_EQ(ra->value().size(), 120);
        EXPECT_EQ(requestsTo("/api/v1/admin/exchanges"), 1);
        EXPECT_EQ(requestsTo("/api/v1/admin/symbol"), 2); // 100, then 20
    }
}

// Covers the ends of paging: a list that never stops, for exchanges and for symbols, and a reply
// that reports no success and gives no reason.
TEST_F(ExchangeFilterTest, PageCapAndFailureMessages) {
    QJsonArray full;
    for (int i = 0; i < 100; ++i)
        full.append(QJsonObject{{QStringLiteral("id"), i + 1}, {QStringLiteral("name"), QStringLiteral("X%1").arg(i)}});
    // The script answers each page request with the same 100 records, so no short page ever ends
    // the list. The read has to stop by itself after 50 requests, since 50 times 100 is the 5000
    // named in the message.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"),
                    sandbox::SandboxReply::ok(QJsonObject{{QStringLiteral("records"), full}}));
    // Still going on at the bound: a failure that says how many were read, not a list cut short.
    const auto capped = runTask(source->getExchanges());
    ASSERT_TRUE(capped->isFailure());
    EXPECT_EQ(capped->failure().message(),
              QStringLiteral("The list holds more than 5000 exchanges; only those could be read."));
    EXPECT_EQ(requestsTo("/api/v1/admin/exchanges"), 50);

    // Both are cleared: the symbol read first has to find "NSE" among the sandbox's own exchanges,
    // which the scripted list of X0 to X99 does not hold.
    source->clearSessionCache();
    server().clearScripts();
    QJsonArray symbols;
    for (int i = 0; i < 100; ++i)
        symbols.append(QJsonObject{{QStringLiteral("symbol_id"), i + 1},
                                   {QStringLiteral("symbol"), QStringLiteral("S%1").arg(i)}});
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/symbol"),
                    sandbox::SandboxReply::ok(QJsonObject{{QStringLiteral("records"), symbols}}));
    const auto cutSymbols = runTask(source->getSymbols(QStringLiteral("NSE")));
    ASSERT_TRUE(cutSymbols->isFailure());
    EXPECT_EQ(cutSymbols->failure().message(),
              QStringLiteral("The exchange has more than 5000 symbols; only those could be read."));

    source->clearSessionCache();
    server().clearScripts();
    // The reply carries no message of its own, so the caller gets the source's default text.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"),
                    sandbox::SandboxReply::json(QJsonObject{{QStringLiteral("success"), false}}));
    EXPECT_EQ(runTask(source->getExchanges())->failure().message(), QStringLiteral("Failed to fetch exchanges."));
    // The name look-up answers with an optional and has no place for a failure: when the list
    // cannot be read it gives an empty one.
    EXPECT_FALSE(runTask(source->exchangeNameForId(1))->has_value());
}

// A clear must also reach a load that is still running. Its caller gets the list it asked for, but
// the list must not be put into the cache that the next session reads from.
TEST_F(ExchangeFilterTest, AClearWhileALoadRunsKeepsNothingOfTheEndedSessionInALoop) {
    for (int round = 0; round < 20; ++round) {
        server().clearCaptured();
        auto loading = source->getExchanges();
        source->clearSessionCache(); // the session ends while the pages are read
        const auto late = runTask(std::move(loading));
        ASSERT_TRUE(late && late->isOk());
        runTask(source->getExchanges());
        ASSERT_EQ(requestsTo("/api/v1/admin/exchanges"), 2) << round; // nothing was kept: read again
        // Empties the cache that the second read has just filled. Otherwise the next round's first
        // call would be answered from it and the count of 2 could not be reached.
        source->clearSessionCache();
    }
}

// The filter bars' exchange lists as the account stream registers them, with the features that
// know who may trade what: an administrator's every visible exchange, a master's what the trade
// settings allow under it (the sandbox's masters NSE, and MCX for the demo master and the book's
// even ids), a client's its own.
TEST_F(ExchangeFilterTest, TheRegisteredListsFollowTheSessionsAllowedExchanges) {
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    // The fixture owns the request layer, so the registry gets a shared pointer whose deleter does
    // nothing. Without that, letting go of the registry would delete the layer under the fixture.
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    // Declared after the engine, the registry and the hub that the modules are mounted on, so the
    // modules are destroyed before them.
    std::vector<std::unique_ptr<FeatureModule>> modules;
    for (auto make : {makeAccountStreamModule, makeTradeSettingsModule, makeUsersModule, makeSettingsViewsModule})
        modules.push_back(make(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr}));
    for (const std::unique_ptr<FeatureModule>& module : modules)
        module->registerServices(sl);
    std::shared_ptr<ScopedExchangeSymbolFilterService> service = sl.get<ScopedExchangeSymbolFilterService>();
    // Read through the unscoped source, this is what the administrator's row is compared with.
    // Having more than two entries sets it apart from the two a master can be offered here.
    const QStringList visible = runTask(source->getExchanges())->value();
    ASSERT_GT(visible.size(), 2);
    struct Case {
        const char* user;
        ScriptQuantityFilterContext context;
        QStringList offered;
    };
    // The ids decide the rows: 110 is even, so rm1 gets NSE and MCX, while 111 is odd and rm2 gets
    // NSE alone. The master with id 3 is odd as well and has MCX only because it is the demo
    // master.
    const Case cases[] = {
        {"admin", {}, visible},
        {"rm1", {QStringLiteral("110"), true, false}, {"NSE", "MCX"}},
        {"master", {QStringLiteral("3"), true, false}, {"NSE", "MCX"}},
        {"rm2", {QStringLiteral("111"), true, false}, {"NSE"}},
        // MCX is allowed without groups: no exchange of a client's own.
        {"cl013", {QStringLiteral("2012"), false, true}, {"NSE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        signIn(QLatin1String(c.user));
        const auto offered = runTask(service->getExchanges(c.context));
        ASSERT_TRUE(offered && offered->isOk()) << offered->failure().message().toStdString();
        EXPECT_EQ(offered->value(), c.offered);
    }
    // A master's allow is read once a session.
    server().clearCaptured();
    // The loop already read rm1's list and ended on another user. Signing rm1 in again must not
    // cause a new read, hence 0 requests; only clearSessionCache() makes the next call ask the
    // server, once.
    signIn(QStringLiteral("rm1"));
    const ScriptQuantityFilterContext master{QStringLiteral("110"), true, false};
    runTask(service->getExchanges(master));
    EXPECT_EQ(requestsTo("/api/v1/admin/exchanges"), 0);
    service->clearSessionCache();
    EXPECT_EQ(runTask(service->getExchanges(master))->value(), (QStringList{"NSE", "MCX"}));
    EXPECT_EQ(requestsTo("/api/v1/admin/exchanges"), 1);
}

// The account stream's filter services with the features that list users and allowed exchanges.
const std::initializer_list<test::MakeFeatureModule> kFilterModules = {makeAccountStreamModule, makeTradeSettingsModule,
                                                                       makeUsersModule, makeSettingsViewsModule};

// The books' user look-ups are the session's own: the next sign-in's options answer nothing of
// the users the one before listed until their own filter lists its users, and then only those.
TEST_F(ExchangeFilterTest, TheBooksUserLookUpsAreTheSessionsOwn) {
    // Looks at both sides of a session change: that the old options are really gone, and that the
    // new ones answer from their own list alone.
    test::ScopedModules mounted(layer(), kFilterModules);
    ServiceRegistry& sl = mounted.registry;
    // The user is signed in before the scope opens, and the options are fetched from the scope
    // just opened, so each call gives those of the new session.
    const auto signedInAs = [&](const char* user) {
        signIn(QLatin1String(user));
        sl.openSessionScope();
        return sl.get<BookFilterOptions>();
    };
    const auto listUsers = [&] {
        runTask(sl.get<ViewUserFilterCubit>()->loadUsers({.userType = QStringLiteral("Client"), .force = true}));
    };

    std::shared_ptr<BookFilterOptions> first = signedInAs("admin");
    listUsers();
    const QList<BookFilterUser> firstUsers = first->users();
    ASSERT_FALSE(firstUsers.isEmpty());
    for (const BookFilterUser& user : firstUsers)
        ASSERT_EQ(first->profileIdOf(user.name), std::optional<qint64>(user.profileId));
    // A weak pointer watches the options without keeping them. The test's own strong reference has
    // to go before the check, or it would hold them past the end of the scope and expired() would
    // stay false.
    std::weak_ptr<BookFilterOptions> ended = first;
    first.reset();
    sl.endSessionScope();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ended.expired()) << "the options and their look-ups go with their session";

    std::shared_ptr<BookFilterOptions> next = signedInAs("rm1");
    EXPECT_TRUE(next->users().isEmpty());
    // Asked ignoring case, the looser of the two matches, so that a leftover entry cannot hide
    // behind a difference in spelling.
    for (const BookFilterUser& user : firstUsers)
        ASSERT_EQ(next->profileIdOf(user.name, Qt::CaseInsensitive), std::nullopt) << user.name.toStdString();
    listUsers();
    const QList<BookFilterUser> nextUsers = next->users();
    ASSERT_FALSE(nextUsers.isEmpty());
    QSet<QString> listed;
    for (const BookFilterUser& user : nextUsers)
        listed.insert(user.name);
    // Counts the names that are in the first list only. Without the check that there are some, the
    // loop would pass without testing anything if both users listed the same clients.
    int notListed = 0;
    for (const BookFilterUser& user : firstUsers) {
        if (!listed.contains(user.name)) {
            ++notListed;
            ASSERT_EQ(next->profileIdOf(user.name), std::nullopt) << user.name.toStdString();
        }
    }
    EXPECT_GT(notListed, 0) << "the master lists only the clients under him";
    next.reset();
    sl.endSessionScope();
}

// The filter services of a signed-in session as the account stream registers them, with the
// features that list users and allowed exchanges.
struct RegisteredFilterSession : test::ScopedModules {
    // The base class mounts the modules first and the body opens the scope after that, so the
    // services are registered by the time the session begins.
    explicit RegisteredFilterSession(RequestLayer& layer) : ScopedModules(layer, kFilterModules) {
        registry.openSessionScope();
    }
};

// A book bar in a window of its own whose toasts stay until the test has read them.
struct ToastedBookBar {
    explicit ToastedBookBar(BookFilterChoices choices) : bar(bookFilterBarOptions(choices)) {
        // An hour outlasts any wait in these tests, so a toast cannot disappear between being
        // waited for and being read.
        WindowContext::of(&bar)->toastDuration = std::chrono::hours(1);
    }
    // No toast, or a current one that is not a ModernToastCard, reads as an empty string, which
    // the tests take to mean that nothing was told. The const_cast is there because the look-up
    // takes a non-const widget.
    QString toast() const {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(const_cast<ScreenFilterBar*>(&bar)));
        return card ? card->options().message : QString();
    }
    // The field is used without a null check, so the id has to be one the bar really has.
    QStringList items(const char* id) const { return bar.field(QString::fromLatin1(id))->options().items; }
    ScreenFilterBar bar;
};

// A book's filter read that the server refuses is told in the bar's window in the server's words,
// and the list shown before stays: the exchanges read when the bar opens, the symbols of an
// exchange chosen, the users of a type chosen.
TEST_F(ExchangeFilterTest, AFilterReadTheServerRefusesIsToldAndTheListStays) {
    struct Case {
        const char* name;
        const char* path;
        std::function<void(ScreenFilterBar&)> ask;
        const char* list;
        const char* told;
    };
    // Each row names the request to refuse, the action that causes it, the list that must stay and
    // the words expected. The exchanges row has an empty action because attaching the bar already
    // starts that read.
    const Case cases[] = {
        {"exchanges", "/api/v1/admin/exchanges", [](ScreenFilterBar&) {}, book_filter::kExchange,
         "The lists are resting."},
        {"symbols", "/api/v1/admin/symbol",
         [](ScreenFilterBar& bar) {
             Q_EMIT bar.field(QString::fromLatin1(book_filter::kExchange))->changed(QStringLiteral("MCX"));
         },
         book_filter::kSymbol, "The lists are resting."},
        {"users", "/api/v1/admin/users",
         [](ScreenFilterBar& bar) {
             Q_EMIT bar.field(QString::fromLatin1(book_filter::kUserType))->changed(QStringLiteral("Client"));
         },
         book_filter::kUser, "Exception: Failed to fetch users (500). The lists are resting."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearScripts();
        RegisteredFilterSession session(layer());
        std::shared_ptr<BookFilterOptions> options = session.engine.registry().get<BookFilterOptions>();
        // The bar starts with an exchange and a symbol of its own, so that a list wiped by a
        // failed read would differ from the one shown before.
        BookFilterChoices choices;
        choices.exchanges = {QStringLiteral("MCX")};
        choices.symbols = {QStringLiteral("GOLD")};
        choices.userTypes = QStringList{QStringLiteral("Client"), QStringLiteral("Master")};
        ToastedBookBar shown(choices);
        const auto refuse = [&] {
            server().script(QStringLiteral("GET"), QString::fromLatin1(c.path),
                            sandbox::SandboxReply::error(500, QStringLiteral("The lists are resting.")));
        };
        // Compared as a string_view, because == on two const char pointers would compare addresses
        // and not text.
        const bool onOpen = std::string_view(c.name) == "exchanges";
        if (onOpen)
            refuse();
        options->attach(&shown.bar);
        if (!onOpen) {
            // The bar starts with one exchange, so more than one means the opening read has
            // landed. Only then is the refusal scripted, which leaves it to hit the read started
            // by the row's action.
            ASSERT_TRUE(test::waitUntil([&] { return shown.items(book_filter::kExchange).size() > 1; }));
            refuse();
        }
        const QStringList before = shown.items(c.list);
        c.ask(shown.bar);
        ASSERT_TRUE(test::waitUntil([&] { return !shown.toast().isEmpty(); })) << "the failure is told";
        EXPECT_EQ(shown.toast().toStdString(), c.told);
        EXPECT_EQ(shown.items(c.list), before);
        // Done while this round's bar and session still exist; both are destroyed at the end of
        // the loop body.
        endRequestsInFlight();
    }
}

// Wraps a read so that a test can tell when it has finished. The function is taken by value, so
// the coroutine keeps its own copy for as long as the read runs. The flag is set before the result
// is handed back, so a true flag alone does not show that the caller has dealt with the result.
QCoro::Task<Result<QStringList>> noticedFilterRead(std::function<QCoro::Task<Result<QStringList>>()> read,
                                                   std::shared_ptr<bool> landed) {
    auto reading = read();
    Result<QStringList> out = co_await reading;
    *landed = true;
    co_return out;
}

// A refusal that lands after its session ended is told to no one: the next user's window shows
// nothing of it.
TEST_F(ExchangeFilterTest, ALateFailureOfAnEndedSessionIsToldToNoOne) {
    RegisteredFilterSession session(layer());
    ServiceRegistry& sl = session.engine.registry();
    // The API belongs to the fixture while this registry is local to the test, so the pointer is
    // set back to null at the end, before the registry goes.
    api().setSessionScopes(&sl);
    // Replies now wait for the test's clock. With a delay of 10, the refusal cannot arrive until
    // the clock is advanced by 10, and that happens after the scope has ended.
    server().setManualReplyClock(true);
    server().setReplyDelay([](const sandbox::SandboxRequest&) { return 10; });
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"),
                    sandbox::SandboxReply::error(500, QStringLiteral("The lists are resting.")));
    BookFilterOptionSources sources = bookFilterOptionSources(nullptr, sl.get<ScopedExchangeSymbolFilterService>(),
                                                              sl.get<ExchangeSymbolFilterSession>(), &sl);
    auto landed = std::make_shared<bool>(false);
    // The capture copies the original read before the assignment replaces it. If the lambda called
    // sources.exchanges by reference instead, it would end up calling itself.
    sources.exchanges = [read = sources.exchanges, landed] { return noticedFilterRead(read, landed); };
    // Without a symbol source, the exchange read is the one read whose failure could show up in
    // the toast.
    sources.symbols = {};
    {
        ToastedBookBar shown(BookFilterChoices{.exchanges = {QStringLiteral("MCX")}});
        (new BookFilterOptionsFeed(&shown.bar, sources))->start();
        // Drops the test's own copy of the reads, so this variable does not keep what they
        // captured alive when the session ends.
        sources = {};
        // The request has to have reached the server first. Otherwise the scope could end before
        // the read began, and the late failure would not be tested.
        ASSERT_TRUE(test::waitUntil([&] { return requestsTo("/api/v1/admin/exchanges") == 1; }));
        sl.endSessionScope();
        server().advanceReplyClock(10);
        ASSERT_TRUE(test::waitUntil([&] { return *landed; }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.toast().toStdString(), "");
        EXPECT_EQ(shown.items(book_filter::kExchange), QStringList{QStringLiteral("MCX")});
    }
    // The server goes back to answering by itself before the remaining requests are ended.
    server().setManualReplyClock(false);
    endRequestsInFlight();
    api().setSessionScopes(nullptr);
}

// A signed-in user's tree for the shared user filter that fails as often as it is told to, and
// waits for its gate to open when it has one.
struct FlakyUserTree {
    int calls = 0;
    // With the default of 1 the first call fails and the second lists the users. A test that wants
    // a different pattern sets the number beforehand.
    int failuresLeft = 1;
    // A QPointer turns null when its object is destroyed, so a gate that is unset or already gone
    // is not waited for.
    QPointer<QObject> gate;
    ViewUserFilterCubit::Sources sources(SessionScopeSource* session = nullptr) {
        ViewUserFilterCubit::Sources s;
        // The lambda reaches the tree through its captured this, and as a coroutine it reads that
        // capture from the closure again after each suspension. Both the tree and the stored
        // function must therefore outlive a running load, which is why the tests declare the tree
        // before the filter.
        s.hierarchy = [this]() -> QCoro::Task<Result<QList<FilterUserNode>>> {
            // Counted before the gate, so a test can wait for calls to reach 1 and know that the
            // load is held there.
            ++calls;
            if (gate) {
                // The signal fires only when the object's name really changes. Naming the gate
                // "open" lets one wait through; giving it the same name again would not.
                auto opened = test::SignalOnce(gate.data(), &QObject::objectNameChanged);
                co_await opened;
            }
            if (failuresLeft > 0) {
                --failuresLeft;
                co_return ServerFailure(QStringLiteral("The tree is resting."));
            }
            co_return QList<FilterUserNode>{
                {{QStringLiteral("2"), QStringLiteral("alice"), QStringLiteral("MASTER")},
                 {{{QStringLiteral("3"), QStringLiteral("bob"), QStringLiteral("CLIENT")}, {}}}}};
        };
        s.session = session;
        return s;
    }
};

// The sign-in's first load of the shared user filter tells no one when it fails: the first book
// bar that shows the empty list tells the failure in its window and loads the list again, which
// fills it; a bar shown after that has nothing to tell.
TEST(SharedUserFilterFirstLoad, AFailureIsToldByTheFirstBarThatShowsItAndItsRetryFillsTheList) {
    FlakyUserTree tree;
    ViewUserFilterSession session;
    ViewUserFilterCubit users(tree.sources(), session);
    SourcedBookFilterOptions options(BookFilterOptionSources{.users = &users});
    // The outer optional says whether the task gave an answer, the inner one whether that answer
    // is a failure. Here both have to be set.
    const std::optional<std::optional<Failure>> failed = runTask(users.loadUsers({.force = true}));
    ASSERT_TRUE(failed && *failed) << "the sign-in's load";

    ToastedBookBar first(BookFilterChoices{});
    options.attach(&first.bar);
    ASSERT_TRUE(test::waitUntil([&] { return !first.toast().isEmpty(); }));
    EXPECT_EQ(first.toast().toStdString(), "The tree is resting.");
    ASSERT_TRUE(test::waitUntil([&] { return !first.items(book_filter::kUser).isEmpty(); }));
    EXPECT_EQ(first.items(book_filter::kUser), (QStringList{"alice", "bob"}));
    // One call for the sign-in's load and one for the retry. The second bar below must leave the
    // number at 2.
    EXPECT_EQ(tree.calls, 2);

    ToastedBookBar second(BookFilterChoices{});
    options.attach(&second.bar);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(second.toast().toStdString(), "");
    EXPECT_EQ(second.items(book_filter::kUser), (QStringList{"alice", "bob"}));
    EXPECT_EQ(tree.calls, 2);
}

// A first load that fails after its session ended fails for no one: it answers no failure, and a
// bar shown then tells nothing and loads nothing again.
TEST(SharedUserFilterFirstLoad, AFailureAfterTheSessionEndedIsToldToNoOne) {
    // The filter is given the registry as its session source, which is how it can tell that the
    // load began in a scope that has since ended.
    Engine engine;
    ServiceRegistry& sl = engine.registry();
    sl.openSessionScope();
    QObject gate;
    FlakyUserTree tree;
    tree.gate = &gate;
    ViewUserFilterSession session;
    ViewUserFilterCubit users(tree.sources(&sl), session);
    SourcedBookFilterOptions options(BookFilterOptionSources{.users = &users});
    auto loading = users.loadUsers({.force = true});
    // The load is held at the gate before the scope ends. Opening the gate afterwards makes the
    // tree fail in a session that no longer exists.
    ASSERT_TRUE(test::waitUntil([&] { return tree.calls == 1; }));
    sl.endSessionScope();
    gate.setObjectName(QStringLiteral("open"));
    const std::optional<std::optional<Failure>> failed = runTask(std::move(loading));
    ASSERT_TRUE(failed);
    // An answer came, but with no failure in it, although the tree did return one. Nothing is
    // remembered in loadFailure() either, so the bar attached below has no reason to retry and
    // calls stays at 1.
    EXPECT_FALSE(*failed);
    EXPECT_FALSE(users.loadFailure());

    ToastedBookBar shown(BookFilterChoices{});
    options.attach(&shown.bar);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.toast().toStdString(), "");
    EXPECT_EQ(tree.calls, 1);
}

// A and B share the display name "Alpha", so the second is labelled "Alpha (2)" to keep the labels
// apart. An empty symbol shows as "-", and one that is not in the list shows as itself.
TEST(SymbolFilterDisplay, LabelsAndNseOrder) {
    const QList<SymbolFilterOption> options{{QStringLiteral("A"), QStringLiteral("Alpha"), {}},
                                            {QStringLiteral("B"), QStringLiteral("Alpha"), {}},
                                            {QStringLiteral("C"), {}, {}}};
    const SymbolLabelMap labels = SymbolFilterDisplay::labelToSymbol(options);
    EXPECT_EQ(labels[1].first, QStringLiteral("Alpha (2)"));
    EXPECT_EQ(SymbolFilterDisplay::displayForSymbol(options, QString()), QStringLiteral("-"));
    EXPECT_EQ(SymbolFilterDisplay::displayForSymbol(options, QStringLiteral("Z")), QStringLiteral("Z"));
    SymbolLabelMap nse;
    for (const char* s : {"BANKNIFTY24DECFUT", "NIFTY24DECFUT", "ACC", "FINNIFTY24DECFUT"})
        nse.append({QString::fromLatin1(s), QString::fromLatin1(s)});
    // For NSE, in any case of letters as "nse" shows, the three index futures come first in a set
    // order, though ACC is first by alphabet. For BSE the plain order holds and ACC leads.
    EXPECT_EQ(SymbolFilterDisplay::nseAwareSortedLabels(nse, QStringLiteral("nse")),
              (QStringList{"NIFTY24DECFUT", "BANKNIFTY24DECFUT", "FINNIFTY24DECFUT", "ACC"}));
    EXPECT_EQ(SymbolFilterDisplay::nseAwareSortedLabels(nse, QStringLiteral("BSE")).first(), QStringLiteral("ACC"));
}

// Counts the calls to each source and offers a tree with the awkward cases in it: Carol sits under
// both masters, Dan's id is not a number, and the root is the signed-in user. The sources point
// back at this object, so it has to outlive the filter using them.
struct FakeUserSources {
    int hierarchyCalls = 0;
    int listCalls = 0;
    QString environment = QStringLiteral("prod");
    ViewUserFilterCubit::Sources sources() {
        ViewUserFilterCubit::Sources s;
        s.hierarchy = [this]() -> QCoro::Task<Result<QList<FilterUserNode>>> {
            ++hierarchyCalls;
            FilterUserNode shared{{QStringLiteral("7"), QStringLiteral("Carol"), QStringLiteral("CLIENT")}, {}};
            FilterUserNode m1{{QStringLiteral("2"), QStringLiteral("Alice"), QStringLiteral("MASTER")}, {shared}};
            FilterUserNode m2{{QStringLiteral("3"), QStringLiteral("bob"), QStringLiteral("MASTER")}, {shared}};
            FilterUserNode bad{{QStringLiteral("x"), QStringLiteral("Dan"), QStringLiteral("CLIENT")}, {}};
            FilterUserNode self{{QStringLiteral("1"), QStringLiteral("me"), QStringLiteral("ADMIN")}, {m1, m2, bad}};
            co_return QList<FilterUserNode>{self};
        };
        s.filteredUsers = [this](UserFilterParams) -> QCoro::Task<Result<QList<FilterUser>>> {
            ++listCalls;
            co_return QList<FilterUser>{{QStringLiteral("9"), QStringLiteral("Root"), QStringLiteral("ADMIN")}};
        };
        s.isSignedInUser = [](const FilterUser& u) { return u.id == u"1"; };
        s.environmentName = [this] { return environment; };
        return s;
    }
};

TEST(ViewUserFilterCubit, LoadKeySourcesAndChoices) {
    FakeUserSources fake;
    ViewUserFilterSession session;
    ViewUserFilterCubit cubit(fake.sources(), session);
    runTask(cubit.loadUsers({}));
    // The tree comes out flat: "me" is left out as the signed-in user, Dan for his id "x", and
    // Carol appears once. The order ignores case; a case-sensitive sort would put "bob" after
    // "Carol".
    EXPECT_EQ(cubit.state().usernames, (QStringList{"Alice", "bob", "Carol"}));
    runTask(cubit.loadUsers({.userStatus = QStringLiteral("Active")}));
    EXPECT_EQ(fake.listCalls, 0); // no status and "Active" share one key: nothing reloads
    EXPECT_EQ(fake.hierarchyCalls, 1);
    // A user type moves the load from the tree to the filtered list. The call below without force
    // has the same key and so loads nothing.
    runTask(cubit.loadUsers({.userType = QStringLiteral("Admin"), .force = true}));
    EXPECT_EQ(fake.listCalls, 1);
    EXPECT_EQ(cubit.state().usernames, QStringList{QStringLiteral("Root")}); // admin type: no master/client rule
    runTask(cubit.loadUsers({.userType = QStringLiteral("Admin")}));
    EXPECT_EQ(fake.listCalls, 1);
    fake.environment = QStringLiteral("uat");
    runTask(cubit.loadUsers({.userType = QStringLiteral("Admin")}));
    EXPECT_EQ(fake.listCalls, 2); // another environment: another key

    // Back to the tree, because the choices below need Alice and the list last loaded held only
    // Root.
    runTask(cubit.loadUsers({.force = true}));
    // The name is matched ignoring case, and the profile found goes both to the filter's state and
    // to the session.
    cubit.selectUser(QStringLiteral("alice"));
    EXPECT_EQ(cubit.state().selectedProfileId, 2);
    EXPECT_EQ(session.profileId(), 2);
    cubit.selectUser(QStringLiteral("ALL"));
    EXPECT_TRUE(cubit.state().explicitAllSelected);
    EXPECT_FALSE(session.profileId());
    // A profile of 0 is not a user, so nothing is selected. It also ends the explicit "All" set
    // just before: no choice and "All" are two different states.
    cubit.selectUser(QStringLiteral("Alice"), 0);
    EXPECT_FALSE(cubit.state().selectedUserName);
    EXPECT_FALSE(cubit.state().explicitAllSelected);
}

TEST(ViewUserFilterCubit, AResetVoidsTheLoadInFlightInALoop) {
    for (int round = 0; round < 200; ++round) {
        ViewUserFilterSession session;
        ViewUserFilterCubit::Sources sources;
        sources.hierarchy = []() -> QCoro::Task<Result<QList<FilterUserNode>>> {
            // Sleeping for zero still suspends, so the load is unfinished when reset() runs. A
            // source that returned at once would be done by then and would not test anything.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            co_return QList<FilterUserNode>{
                {{QStringLiteral("2"), QStringLiteral("Alice"), QStringLiteral("MASTER")}, {}}};
        };
        ViewUserFilterCubit cubit(std::move(sources), session);
        auto loading = cubit.loadUsers({});
        cubit.reset(); // a sign-out while the list loads
        runTask(std::move(loading));
        ASSERT_TRUE(cubit.state().usernames.isEmpty()) << round;
        ASSERT_FALSE(cubit.state().isLoading) << round;
        // With the key gone as well, the next load is not mistaken for a repeat of this one and
        // skipped.
        ASSERT_FALSE(cubit.lastLoadKey()) << round;
    }
}

TEST(ViewUsernameFilterDropdown, AutoLoadAfterTheFirstFrameAndForcedOnNewFilters) {
    FakeUserSources fake;
    ViewUserFilterSession session;
    ViewUserFilterCubit cubit(fake.sources(), session);
    ViewUsernameFilterOptions options;
    options.autoLoad = true;
    ViewUsernameFilterDropdown dropdown(
        cubit,
        [] {
            return std::optional<ViewFilterSessionView>(ViewFilterSessionView{true, QStringLiteral("admin")});
        },
        options);
    // The constructor must not load on the spot; the list arrives only once the event loop has
    // run.
    EXPECT_EQ(fake.hierarchyCalls, 0);
    ASSERT_TRUE(test::waitUntil([&] { return !cubit.state().usernames.isEmpty(); }));
    EXPECT_EQ(fake.hierarchyCalls, 1);
    // Whether this started a load shows at the end of the test, where the tree's count must still
    // be 1. The changed filter type goes to the filtered list instead.
    dropdown.setOptions(options); // same filters: nothing
    options.filterType = QStringLiteral("downline");
    dropdown.setOptions(options);
    ASSERT_TRUE(test::waitUntil([&] { return fake.listCalls == 1; }));
    EXPECT_EQ(fake.hierarchyCalls, 1);
}

TEST(ViewUsernameFilterDropdown, VisibilityEnablingAndChoice) {
    FakeUserSources fake;
    ViewUserFilterSession session;
    ViewUserFilterCubit cubit(fake.sources(), session);
    runTask(cubit.loadUsers({}));
    // The role is read without its blanks and ignoring case, so this counts as a client, for whom
    // the dropdown stays hidden.
    std::optional<ViewFilterSessionView> view = ViewFilterSessionView{true, QStringLiteral(" Client ")};
    QWidget host;
    // Empty means that the callback has not run. A call without a user is noted as "<all>", so the
    // two cannot be confused.
    std::optional<QString> told;
    ViewUsernameFilterOptions options;
    options.showAllOption = true;
    options.onChanged = [&told](const std::optional<QString>& v) { told = v.value_or(QStringLiteral("<all>")); };
    // The host owns the dropdown through Qt's parent relation and deletes it. The filter is
    // declared before the host and so outlives the dropdown.
    auto* dropdown = new ViewUsernameFilterDropdown(
        cubit, [&view] { return view; }, options, &host);
    // A child widget reports itself visible only when its parents are shown. Without this line the
    // hidden checks would pass for the wrong reason.
    host.show();
    EXPECT_FALSE(dropdown->isVisible());
    view = ViewFilterSessionView{true, QStringLiteral("master")};
    // The dropdown reads the session through the lambda, but changing the variable notifies no
    // one; the refresh makes it look again.
    dropdown->refreshSession();
    EXPECT_TRUE(dropdown->isVisible());
    EXPECT_FALSE(dropdown->acceptsChoice()); // no auto-load, not always enabled, no user type
    options.alwaysEnabled = true;
    dropdown->setOptions(options);
    dropdown->choose(QStringLiteral("bob"));
    EXPECT_EQ(cubit.state().selectedProfileId, 3);
    EXPECT_EQ(told, QStringLiteral("bob"));
    dropdown->choose(QStringLiteral("All"));
    EXPECT_TRUE(cubit.state().explicitAllSelected);
    EXPECT_EQ(dropdown->dropdown()->options().label, QStringLiteral("Username"));
    view.reset();
    dropdown->refreshSession();
    EXPECT_FALSE(dropdown->isVisible());
}

// A failed load of the dropdown's list is told in its window in the failure's words, whether the
// dropdown made it (auto-load) or its page did; a press on the empty dropdown then loads the list
// again rather than opening it, once however often it is pressed while loading, and fills it.
TEST(ViewUsernameFilterDropdown, AFailedLoadIsToldAndAPressLoadsTheListAgain) {
    for (const bool autoLoad : {true, false}) {
        SCOPED_TRACE(autoLoad ? "its own load" : "its page's load");
        FlakyUserTree tree;
        ViewUserFilterSession session;
        ViewUserFilterCubit users(tree.sources(), session);
        QWidget host;
        host.resize(400, 300);
        WindowContext::of(&host)->toastDuration = std::chrono::hours(1);
        const auto toast = [&host] {
            auto* card = qobject_cast<ModernToastCard*>(AppToast::current(&host));
            return card ? card->options().message.toStdString() : std::string();
        };
        ViewUsernameFilterOptions options;
        options.autoLoad = autoLoad;
        options.alwaysEnabled = true;
        auto* dropdown = new ViewUsernameFilterDropdown(
            users,
            [] {
                return std::optional<ViewFilterSessionView>(ViewFilterSessionView{true, QStringLiteral("admin")});
            },
            options, &host);
        host.show();
        // In this round the page makes the failing load, so the dropdown has to tell a failure
        // that it learns of only through the shared filter.
        if (!autoLoad)
            runTask(users.loadUsers({.force = true}));
        ASSERT_TRUE(test::waitUntil([&] { return !toast().empty(); }));
        EXPECT_EQ(toast(), "The tree is resting.");
        EXPECT_EQ(tree.calls, 1);
        AppDropdown* field = dropdown->dropdown();
        EXPECT_TRUE(field->options().items.isEmpty());

        // The second load is held until the presses are done, however fast the tree is flattened.
        QObject held;
        // Set only after the first load has failed, so the gate holds the retry alone.
        tree.gate = &held;
        const QPointF at = field->fieldBox().center();
        // Each round is a full click at the middle of the field. The release reports no buttons,
        // since Qt lists there the ones still held down.
        for (int press = 0; press < 2; ++press) {
            QMouseEvent down(QEvent::MouseButtonPress, at, field->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
            QMouseEvent up(QEvent::MouseButtonRelease, at, field->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
            QCoreApplication::sendEvent(field, &down);
            QCoreApplication::sendEvent(field, &up);
        }
        EXPECT_FALSE(field->isOpen());
        held.setObjectName(QStringLiteral("open"));
        ASSERT_TRUE(test::waitUntil([&] { return !field->options().items.isEmpty(); }));
        EXPECT_EQ(field->options().items, (QStringList{"alice", "bob"}));
        // One failed load and one retry: the second press came while the retry was held and must
        // not have started a third.
        EXPECT_EQ(tree.calls, 2);
    }
}

// Covers three things in turn: how the wrapper hands its inputs to the frame functions, the role
// rules behind the pages' flags, and the formats and profile used for exports.
TEST(ViewPageWrapper, HostsAnyScreenAndFormatsExportTimes) {
    ViewPageSessionView session{true, QStringLiteral("admin")};
    std::optional<ViewPageFrameInputs> built;
    int updates = 0;
    auto* screen = new QLabel(QStringLiteral("hosted"));
    // The first function builds the frame and takes the screen over by giving it a parent; the
    // second runs on later refreshes. The session is read through a lambda, so refresh() picks up
    // the change made below.
    ViewPageWrapper wrapper(
        {.title = QStringLiteral("Deals"), .child = screen, .onReload = [] {}}, [&session] { return session; },
        [&built](QWidget* parent, const ViewPageFrameInputs& inputs, QWidget* child) {
            built = inputs;
            child->setParent(parent);
            return child;
        },
        [&updates](QWidget*, const ViewPageFrameInputs&) { ++updates; });
    ASSERT_TRUE(built);
    EXPECT_EQ(built->tabIndex, 2);
    EXPECT_EQ(built->role, QStringLiteral("admin"));
    EXPECT_TRUE(built->showExport);
    EXPECT_TRUE(bool(built->onReload));
    EXPECT_EQ(wrapper.child(), screen);
    session.signedInWithUser = false;
    wrapper.refresh();
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(wrapper.inputs().role);

    struct RoleCase {
        ViewPageSessionView session;
        bool reloadClient, exportClient, admin, userColumns, tradesExport;
    };
    // The last row is a signed-out client: the client flags and the user columns are off because
    // no one is signed in, yet the trades export shows, since it is hidden only from a client who
    // is signed in.
    const RoleCase roles[] = {
        // Both client flags read the role as every role rule does (user_roles): blanks around it
        // and its case do not change it.
        {{true, QStringLiteral(" Client ")}, true, true, false, false, false},
        {{true, QStringLiteral("client")}, true, true, false, false, false},
        {{true, QStringLiteral("master")}, false, false, false, true, true},
        {{true, QStringLiteral("SUPER_ADMIN")}, false, false, true, true, true},
        {{false, QStringLiteral("client")}, false, false, false, false, true},
    };
    for (const RoleCase& c : roles) {
        SCOPED_TRACE(c.session.roleName.toStdString());
        EXPECT_EQ(ViewPageRoles::reloadClientFlag(c.session), c.reloadClient);
        EXPECT_EQ(ViewPageRoles::exportClientFlag(c.session), c.exportClient);
        EXPECT_EQ(ViewPageRoles::exportAdminFlag(c.session), c.admin);
        EXPECT_EQ(ViewPageRoles::dealsUserColumns(c.session), c.userColumns);
        EXPECT_EQ(ViewPageRoles::tradesShowExport(c.session), c.tradesExport);
    }
    // The gate needs both conditions. The first call has the permission but no signed-in user, the
    // second a signed-in user but no permission.
    EXPECT_FALSE(
        ViewPageRoles::passesTradeActionGate({false, QStringLiteral("admin")}, [](const QString&) { return true; }));
    EXPECT_FALSE(
        ViewPageRoles::passesTradeActionGate({true, QStringLiteral("admin")}, [](const QString&) { return false; }));

    // The day comes before the month, so 7 March is 07/03. On the 12-hour clock, five past
    // midnight is 12:05 AM and noon is 12:00 PM, the two hours a plain remainder by 12 would print
    // as 0.
    EXPECT_EQ(ViewTableExportFormat::dateTime(QDateTime(QDate(2025, 3, 7), QTime(0, 5, 9))),
              QStringLiteral("07/03/2025 | 12:05:09 AM"));
    EXPECT_EQ(ViewTableExportFormat::dateTime(QDateTime(QDate(2025, 3, 7), QTime(12, 0, 0))),
              QStringLiteral("07/03/2025 | 12:00:00 PM"));
    EXPECT_EQ(ViewTableExportFormat::dateTimeOr(std::nullopt), QStringLiteral("-"));
    ViewUserFilterSession shared;
    // A profile of 0 counts as none even with a name beside it, so the export gets no profile.
    // With 5 selected, the shared session supplies it when the first argument is null.
    shared.select(0, QStringLiteral("x"));
    EXPECT_FALSE(viewExportProfileId(nullptr, shared));
    shared.select(5, QStringLiteral("x"));
    EXPECT_EQ(viewExportProfileId(nullptr, shared), 5);
}

} // namespace
} // namespace brakenvale
