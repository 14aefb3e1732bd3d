// The trade settings' reads over the sandbox and the bulk updates in chunks with their refusals.
#include "tests/features/trade_settings/trade_settings_test_support.h"

#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "sandbox/user_directory.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace brakenvale::trade_settings {
namespace {

// The parent's allow as a test gives it, counting the reads.
struct FakeParentAllow final : ParentExchangeAllowSource {
    // Starts as an empty list that counts as a success. A test replaces it with entries or with a
    // failure before the call it wants answered that way.
    Result<QList<ParentExchangeAllow>> reply = QList<ParentExchangeAllow>{};
    // Holds the profile ids exactly as they arrive here, so a test can see both whether the parent
    // was asked at all and whether the id was trimmed before.
    QStringList asked;
    QCoro::Task<Result<QList<ParentExchangeAllow>>> exchangeAllowOf(QString profileId) override {
        asked.append(profileId);
        co_return Result<QList<ParentExchangeAllow>>(reply);
    }
};

// Records when each group read starts and ends, around the real repository.
struct GroupReadLog final : GroupRepository {
    // Must be set before the first call, because each override goes straight through it.
    std::shared_ptr<GroupRepository> inner;
    QStringList events;
    // The start is noted before the inner read is begun and the end only after it has been
    // awaited. If a caller runs its reads side by side, the starts stand together ahead of the
    // ends; if it runs them one after another, start and end alternate. The local shared pointer
    // keeps the repository alive while this coroutine is suspended, even if inner is replaced
    // meanwhile.
    QCoro::Task<Result<QList<Group>>> getGroupsForExchange(QString exchangeId, QString exchangeName) override {
        std::shared_ptr<GroupRepository> keep = inner;
        events.append(QStringLiteral("start ") + exchangeName);
        auto reading = keep->getGroupsForExchange(exchangeId, exchangeName);
        Result<QList<Group>> groups = co_await reading;
        events.append(QStringLiteral("end ") + exchangeName);
        co_return groups;
    }
    // The remaining overrides hand their task through unchanged and leave no event, so events
    // counts group reads per exchange and nothing else.
    QCoro::Task<Result<QList<Group>>> getGroups() override { return inner->getGroups(); }
    QCoro::Task<Result<bool>> addGroup(QString e, QString n, bool d, bool h) override {
        return inner->addGroup(e, n, d, h);
    }
    QCoro::Task<Result<QString>> updateGroup(QString e, QString g, QString n, bool d, bool h) override {
        return inner->updateGroup(e, g, n, d, h);
    }
    QCoro::Task<Result<QString>> deleteGroup(QString e, QString g) override { return inner->deleteGroup(e, g); }
    QCoro::Task<Result<QList<GroupSymbol>>> getGroupSymbols(QString e, QString g) override {
        return inner->getGroupSymbols(e, g);
    }
    QCoro::Task<Result<QString>> updateGroupSymbol(GroupSymbol s) override { return inner->updateGroupSymbol(s); }
    QCoro::Task<Result<QString>> importGroupSymbolsCsv(QString e, QString g, QString n, QString p,
                                                       QByteArray b) override {
        return inner->importGroupSymbolsCsv(e, g, n, p, b);
    }
};

TEST_F(TradeSettingsSandboxTest, ExchangePageAndItsFailure) {
    GetTradeSettings get(tradeSettings);
    // The empty search text is still sent, as the bare "search=" at the end of the query.
    const Result<QList<TradeSetting>> page = await(get(GetTradeSettingsParams{1, 100, QStringLiteral("")}));
    ASSERT_TRUE(page.isOk()) << page.failure().message().toStdString();
    const auto sent = asked(QStringLiteral("/api/v1/admin/trade-settings/exchanges"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].query.toString(), QStringLiteral("pageNumber=1&pageSize=100&search="));
    // Every listed exchange but the deleted one, each with its terms read as display texts.
    QStringList names;
    for (const TradeSetting& t : page.value())
        names.append(t.exchange);
    EXPECT_EQ(names.join(u','),
              QStringLiteral("NSE,MCX,COMEX,BINARY,CE/PE,OTHERS,CRYPTO,GIFTNIFTY,USSTOCKS,FOREX,NSEEQ,BSE"));
    // The position comes from the joined names checked just above: MCX is second, NSEEQ eleventh
    // and CE/PE fifth. A change in the sandbox's exchange order moves these indexes as well.
    const TradeSetting& mcx = page.value().at(1);
    EXPECT_EQ(mcx.exchangeId, 2);
    EXPECT_FALSE(mcx.isSymbolRow());
    EXPECT_EQ(mcx.brokerageType, QStringLiteral("LOT"));
    EXPECT_EQ(mcx.brokerageLot, QStringLiteral("20"));
    // A term the exchange does not use stays empty in the row itself, while a display method turns
    // a missing value into a dash, as the margin percentage does below.
    EXPECT_EQ(mcx.brokerageTurnover, std::nullopt);
    EXPECT_EQ(mcx.marginType, QStringLiteral("Amount Wise"));
    EXPECT_EQ(mcx.displayIntMarginPercentage(), QStringLiteral("-"));
    EXPECT_EQ(mcx.displayCfMarginAmt(), QStringLiteral("10000"));
    EXPECT_EQ(mcx.leverageMultiplier, QStringLiteral("01:20"));
    EXPECT_EQ(mcx.updatedBy, QStringLiteral("superadmin"));
    const TradeSetting& equity = page.value().at(10);
    EXPECT_EQ(equity.marketKind, QStringLiteral("EQUITY"));
    EXPECT_EQ(equity.turnoverWiseBrokerageRs, QStringLiteral("30"));
    EXPECT_EQ(equity.interestPctPerAnnum, QStringLiteral("12"));
    EXPECT_EQ(page.value().at(4).brokerageType, QStringLiteral("TURNOVER_WISE"));

    // A search goes encoded; a failed page says only that the server failed.
    server().clearCaptured();
    ASSERT_TRUE(await(get(GetTradeSettingsParams{2, 100, QStringLiteral("gift nifty")})).isOk());
    // The fully encoded form is compared so that the space shows as it travels, "gift+nifty", and
    // not as a decoded blank.
    EXPECT_EQ(asked(QStringLiteral("/api/v1/admin/trade-settings/exchanges"))[0].query.toString(QUrl::FullyEncoded),
              QStringLiteral("pageNumber=2&pageSize=100&search=gift+nifty"));
    // The 200 case answers with a bare JSON array, which is no page of exchanges, so a good status
    // alone is not enough. The final argument limits the scripted reply to one request. The "boom"
    // sent with 500 and 404 must not reach the message.
    for (int status : {500, 404, 200}) {
        SCOPED_TRACE(status);
        server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/trade-settings/exchanges"),
                        status == 200 ? sandbox::SandboxReply::json(QJsonArray{1, 2})
                                      : sandbox::SandboxReply::error(status, QStringLiteral("boom")),
                        1);
        const Result<QList<TradeSetting>> failed = await(get(GetTradeSettingsParams{}));
        ASSERT_TRUE(failed.isFailure());
        EXPECT_EQ(failed.failure().message(), QStringLiteral("Server error occurred"));
    }
}

TEST_F(TradeSettingsSandboxTest, SymbolPagesAreReadToTheEnd) {
    struct Case {
        int exchangeId;
        int symbols;
        int pages;
    };
    // NSE's 250 symbols on three pages, CE/PE's 2,000 on twenty.
    for (const Case c : {Case{1, 250, 3}, Case{201, 2000, 20}, Case{4, 12, 1}}) {
        SCOPED_TRACE(c.exchangeId);
        server().clearCaptured();
        const Result<QList<TradeSetting>> read = await((*allSymbols)(c.exchangeId));
        ASSERT_TRUE(read.isOk()) << read.failure().message().toStdString();
        EXPECT_EQ(read.value().size(), c.symbols);
        const auto pages = asked(symbolsPath(c.exchangeId));
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_EQ(pages.last().query.toString(), QStringLiteral("pageNumber=%1&pageSize=100&search=").arg(c.pages));
        // A set drops repeated ids, so its size equals the row count only if no symbol came in
        // twice, for example through overlapping pages.
        QSet<int> ids;
        for (const TradeSetting& t : read.value()) {
            // Has to be an ASSERT, since symbolId is dereferenced two lines on.
            ASSERT_TRUE(t.isSymbolRow());
            EXPECT_EQ(t.exchangeId, c.exchangeId);
            ids.insert(*t.symbolId);
        }
        EXPECT_EQ(ids.size(), c.symbols);
    }
    const Result<QList<TradeSetting>> nse = await((*allSymbols)(1));
    ASSERT_TRUE(nse.isOk());
    EXPECT_EQ(nse.value().first().symbol, QStringLiteral("NIFTY"));
    EXPECT_EQ(nse.value().first().id, QStringLiteral("4"));
    EXPECT_EQ(nse.value().first().brokerageTurnover, QStringLiteral("101"));
}

TEST_F(TradeSettingsSandboxTest, SymbolReadStopsAtFiftyPagesAndAtAPageWithNothingNew) {
    // Still going on at the ceiling: a failure that says how many were read, not a list cut short.
    desk().endlessSymbolPages = true;
    // Fifty pages of 100 give the 5000 in the message. The result is a failure even though those
    // rows were read, so a caller cannot take a partial list for the whole exchange.
    const Result<QList<TradeSetting>> endless = await((*allSymbols)(2));
    ASSERT_TRUE(endless.isFailure());
    EXPECT_EQ(endless.failure().message(),
              QStringLiteral("The exchange has more than 5000 symbols; only those could be read."));
    const auto pages = asked(symbolsPath(2));
    ASSERT_EQ(pages.size(), GetAllTradeSettingsSymbols::kPageCeiling);
    EXPECT_EQ(pages.last().query.queryItemValue(QStringLiteral("pageNumber")), QStringLiteral("50"));

    // A caller that went away ends the read after the page it was waiting for.
    server().clearCaptured();
    int pagesRead = 0;
    // The callback is asked after a page has come in. After the first page pagesRead is 1 and the
    // read goes on; after the second it is 2, the callback says no, and no third page is
    // requested. Ending this way is a success, unlike reaching the ceiling.
    ASSERT_TRUE(await(allSymbols->read(2, [&pagesRead] { return ++pagesRead < 2; })).isOk());
    EXPECT_EQ(asked(symbolsPath(2)).size(), 2);

    // A server that says "more" but sends the same page again is not asked a third time.
    desk().endlessSymbolPages = false;
    server().clearCaptured();
    QJsonArray records;
    // A full page of 100 distinct ids. Because the script that follows has no use count, the
    // second request gets these same ids again; the reader finds nothing new and stops although
    // hasNextPage is still true. The result holds 100 rows and not 200.
    for (int i = 1; i <= 100; ++i)
        records.append(QJsonObject{{"symbol_id", i}, {"exchange_id", 3}, {"symbol", QStringLiteral("S%1").arg(i)}});
    server().script(QStringLiteral("GET"), symbolsPath(3),
                    sandbox::SandboxReply::ok(QJsonObject{{"records", records}, {"hasNextPage", true}}));
    const Result<QList<TradeSetting>> repeated = await((*allSymbols)(3));
    ASSERT_TRUE(repeated.isOk());
    EXPECT_EQ(repeated.value().size(), 100);
    EXPECT_EQ(asked(symbolsPath(3)).size(), 2);
}

TEST_F(TradeSettingsSandboxTest, AFailedSymbolPageFailsTheWholeRead) {
    struct Case {
        int page;
        int status;
        const char* message;
    };
    // With page 3 failing, two good pages have already been read, yet the result is a failure and
    // their rows are not handed out. The number of requests equals the failing page's number, so
    // the read neither goes past the failure nor asks for that page again.
    for (const Case c : {Case{3, 503, "Failed to fetch trade settings symbols (503)."},
                         Case{1, 500, "Failed to fetch trade settings symbols (500)."}}) {
        SCOPED_TRACE(c.page);
        server().clearCaptured();
        desk().failSymbolPage = c.page;
        desk().failStatus = c.status;
        const Result<QList<TradeSetting>> read = await((*allSymbols)(1));
        ASSERT_TRUE(read.isFailure());
        EXPECT_EQ(read.failure().message(), QLatin1String(c.message));
        EXPECT_EQ(asked(symbolsPath(1)).size(), c.page);
    }
    // The same through the sandbox's control route, which an empty body disarms.
    const auto control = [&](QJsonObject body) {
        auto reply = runTask(api().postApi(url(QStringLiteral("/api/v1/test/trade-settings")), QJsonValue(body)));
        return reply ? reply->status() : 0;
    };
    ASSERT_EQ(control(QJsonObject{{"fail_symbol_page", 2}, {"fail_status", 502}}), 200);
    server().clearCaptured();
    const Result<QList<TradeSetting>> controlled = await((*allSymbols)(2));
    ASSERT_TRUE(controlled.isFailure());
    EXPECT_EQ(controlled.failure().message(), QStringLiteral("Failed to fetch trade settings symbols (502)."));
    EXPECT_EQ(asked(symbolsPath(2)).size(), 2);
    // The failure set above stays armed until this post. Without it the single page read next,
    // which is page 2, would fail too.
    ASSERT_EQ(control(QJsonObject{}), 200);
    EXPECT_EQ(desk().failSymbolPage, 0);

    // One page alone keeps the server's paging fields.
    const Result<PagedListResult<TradeSetting>> page =
        await(GetTradeSettingsSymbols(tradeSettings)(GetTradeSettingsSymbolsParams{2, 2, 20, QString()}));
    ASSERT_TRUE(page.isOk());
    EXPECT_EQ(page.value().itemCount, 20);
    EXPECT_EQ(page.value().pageNumber, 2);
    EXPECT_EQ(page.value().pageSize, 100);
    EXPECT_EQ(page.value().totalRecordCount, 120);
    EXPECT_EQ(page.value().hasNextPage, false);
    // An exchange the server does not know fails with the status.
    const Result<QList<TradeSetting>> unknown = await((*allSymbols)(999));
    ASSERT_TRUE(unknown.isFailure());
    EXPECT_EQ(unknown.failure().message(), QStringLiteral("Failed to fetch trade settings symbols (404)."));
}

TEST_F(TradeSettingsSandboxTest, GroupsPerExchangeAndServerErrors) {
    const Result<QList<Group>> nse = await(groups->getGroupsForExchange(QStringLiteral("1"), QStringLiteral("NSE")));
    ASSERT_TRUE(nse.isOk()) << nse.failure().message().toStdString();
    QStringList read;
    // Each group is written as id=name with a star on the default one, so a single comparison
    // covers ids, names, order and the default flag.
    for (const Group& g : nse.value())
        read.append(g.id + u'=' + g.groupName + (g.isDefault ? QStringLiteral("*") : QString()));
    EXPECT_EQ(read.join(u','), QStringLiteral("11=NSE_X*,12=NSE_2X,13=NSE_3X,14=NSE_4X,15=NSE_5X"));
    EXPECT_EQ(nse.value().first().exchange, QStringLiteral("NSE"));
    EXPECT_EQ(nse.value().first().count, QStringLiteral("05"));
    const auto sent = asked(QStringLiteral("/api/v1/admin/groups/1/groups"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].query.toString(), QStringLiteral("search=&cursor=&limit=100"));
    // An exchange without groups gives an empty list as a success, which differs from the failures
    // below.
    const Result<QList<Group>> binary =
        await(groups->getGroupsForExchange(QStringLiteral("4"), QStringLiteral("BINARY")));
    ASSERT_TRUE(binary.isOk());
    EXPECT_TRUE(binary.value().isEmpty());

    struct Case {
        const char* name;
        const char* exchangeId;
        // When empty, nothing is scripted and the request, if one is made, meets the sandbox's own
        // answer.
        std::optional<sandbox::SandboxReply> scripted;
    };
    const QString path = QStringLiteral("/api/v1/admin/groups/2/groups");
    // The causes differ but the caller sees one message for each of them. A "success" of the text
    // "0" counts as a refusal, and an "is_default" given as the text "true" fails the whole list
    // instead of being read as a boolean.
    const Case cases[] = {
        {"unknown exchange", "999", std::nullopt},
        {"no number, no request", "MCX", std::nullopt},
        {"status", "2", sandbox::SandboxReply::error(502, QStringLiteral("down"))},
        {"no success", "2", sandbox::SandboxReply::json(QJsonObject{{"success", "0"}, {"message", "x"}})},
        {"flag not a boolean", "2",
         sandbox::SandboxReply::ok(
             QJsonObject{{"groups", QJsonArray{QJsonObject{{"id", 1}, {"name", "A"}, {"is_default", "true"}}}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearCaptured();
        // Scripted for one use, so a case's reply is spent by its own request and does not carry
        // over to the next case.
        if (c.scripted)
            server().script(QStringLiteral("GET"), path, *c.scripted, 1);
        const Result<QList<Group>> failed =
            await(groups->getGroupsForExchange(QLatin1String(c.exchangeId), QStringLiteral("MCX")));
        ASSERT_TRUE(failed.isFailure());
        EXPECT_EQ(failed.failure().message(), QStringLiteral("Server error occurred"));
    }
    EXPECT_TRUE(asked(QStringLiteral("/api/v1/admin/groups/MCX/groups")).isEmpty());
}

TEST_F(TradeSettingsSandboxTest, ExchangeAllowOptionsOverTheSandboxsExchanges) {
    // The log stands in for the group repository and passes on to the fixture's real one, so the
    // options work on real replies while the order of the reads is recorded.
    auto log = std::make_shared<GroupReadLog>();
    log->inner = groups;
    auto parent = std::make_shared<FakeParentAllow>();
    GetExchangeAllowOptions options(exchanges, log, parent);
    // MCX's group list fails: MCX is offered without groups.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/groups/2/groups"),
                    sandbox::SandboxReply::error(500, QStringLiteral("down")), 1);
    // The id is trimmed before it is judged: " 0 " means no parent, so the allow source is not
    // asked and every active exchange is offered.
    const Result<QList<ExchangeAllowItem>> all = await(options(GetExchangeAllowOptionsParams{QStringLiteral(" 0 ")}));
    ASSERT_TRUE(all.isOk()) << all.failure().message().toStdString();
    EXPECT_TRUE(parent->asked.isEmpty());
    const auto listed = asked(QStringLiteral("/api/v1/admin/exchanges"));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].query.toString(), QStringLiteral("pageNumber=1&pageSize=100&search="));
    // The inactive BSE and the deleted NCDEX are left out, in the exchanges' order.
    QStringList names;
    // Each item is written as name/id/default groups. MCX and BINARY both end in a bare slash for
    // different reasons: MCX's group list failed, while BINARY's was read and is empty. Neither
    // removes the exchange from the options.
    for (const ExchangeAllowItem& item : all.value())
        names.append(item.exchangeName + u'/' + item.exchangeId + u'/' + item.defaultGroupNames().join(u'+'));
    EXPECT_EQ(names.join(u','), QStringLiteral("NSE/1/NSE_X,MCX/2/,COMEX/3/COMEX_X,BINARY/4/,CE/PE/201/CEPE_X,"
                                               "OTHERS/202/OTHERS_X,CRYPTO/203/CRYPTO_X,GIFTNIFTY/204/GIFTNIFTY_X,"
                                               "USSTOCKS/205/USSTOCKS_X,FOREX/206/FOREX_X,NSEEQ/207/NSEEQ_X"));
    EXPECT_EQ(all.value().at(0).groupNames().size(), 5);
    EXPECT_EQ(all.value().at(0).marketKind, QStringLiteral("EQUITY"));
    EXPECT_EQ(all.value().at(10).marketKind, QStringLiteral("EQUITY"));
    // Every group list was asked for before the first answer came.
    ASSERT_EQ(log->events.size(), 22);
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(log->events.at(i).startsWith(QLatin1String("start "))) << log->events.at(i).toStdString();

    // Under a parent only what it allows: NSE with its group 11, MCX with all its groups.
    parent->reply = QList<ParentExchangeAllow>{parentEntry("1", true, {{"11", true}, {"12", false}}),
                                               parentEntry("2", true), parentEntry("3", false)};
    const Result<QList<ExchangeAllowItem>> scoped =
        await(options(GetExchangeAllowOptionsParams{QStringLiteral(" 42 ")}));
    ASSERT_TRUE(scoped.isOk());
    EXPECT_EQ(parent->asked, QStringList{QStringLiteral("42")});
    ASSERT_EQ(scoped.value().size(), 2);
    EXPECT_EQ(scoped.value().at(0).groupNames(), QStringList{QStringLiteral("NSE_X")});
    EXPECT_EQ(scoped.value().at(1).groupNames(), QStringList({QStringLiteral("MCX_X"), QStringLiteral("MCX_2X")}));

    // The parent's failure and the exchange list's are the call's.
    parent->reply = ServerFailure(QStringLiteral("Parent unavailable"));
    const Result<QList<ExchangeAllowItem>> noParent =
        await(options(GetExchangeAllowOptionsParams{QStringLiteral("42")}));
    ASSERT_TRUE(noParent.isFailure());
    EXPECT_EQ(noParent.failure().message(), QStringLiteral("Parent unavailable"));
    struct Case {
        sandbox::SandboxReply reply;
        const char* message;
    };
    // A refusal shows the server's own text when there is one, whether it came with status 500 or
    // inside a 200 with "success" false. The last reply claims success but carries "items" instead
    // of the exchanges, so it ends in the fixed message.
    const Case failures[] = {
        {sandbox::SandboxReply::error(500, QStringLiteral("Exchanges are down")), "Exchanges are down"},
        {sandbox::SandboxReply::json(QJsonObject{{"success", false}, {"error", "Not allowed"}}), "Not allowed"},
        {sandbox::SandboxReply::ok(QJsonObject{{"items", QJsonArray{}}}), "Failed to fetch exchanges."},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.message);
        server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"), c.reply, 1);
        // The parent source still holds its failure from above. These params carry no parent, and
        // the message that comes back is the exchange list's.
        const Result<QList<ExchangeAllowItem>> failed = await(options(GetExchangeAllowOptionsParams{}));
        ASSERT_TRUE(failed.isFailure());
        EXPECT_EQ(failed.failure().message(), QLatin1String(c.message));
    }
}

// The engine's options: the wizard's use case from the registry, under a parent whose allow the
// user details give (the sandbox's masters may trade NSE's group 11, and MCX only with even ids).
TEST_F(TradeSettingsSandboxTest, TheRegistrysOptionsFollowTheParentsDetails) {
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    // The fixture owns the request layer, so the shared pointer given to the registry has a
    // deleter that does nothing. With the default deleter the registry would destroy an object it
    // does not own.
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    // The modules are declared after the engine and the hub they are mounted on, so they are
    // destroyed before them. Both register their services ahead of the first get, because the
    // options need the users' side to learn what a parent allows.
    std::unique_ptr<FeatureModule> tradeModule =
        makeTradeSettingsModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    std::unique_ptr<FeatureModule> usersModule =
        makeUsersModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    tradeModule->registerServices(sl);
    usersModule->registerServices(sl);
    std::shared_ptr<GetExchangeAllowOptions> options = sl.get<GetExchangeAllowOptions>();
    // The master kept off MCX, as its administrator would have saved it (the broker keeps its seed).
    sandbox::UserDirectory* directory = sandbox::userDirectory(server());
    sandbox::DirectoryUser* master = directory->byId(3);
    // The default sections are written out in full first, so that the change below touches MCX
    // alone and the rest of the master's details stay as the sandbox would give them.
    master->sections = sandbox::directoryDefaultSections(*master, directory->byId(master->parentId));
    QJsonObject allow = master->sections.value(u"exchange_allow").toObject();
    QJsonArray exchanges = allow.value(u"exchanges").toArray();
    // Qt's JSON types hand out copies, so an edit has to be carried back at each level: the entry
    // into the array, the array into the allow object, and that object into the user's sections.
    // Leaving out one step would lose the change without an error.
    for (qsizetype i = 0; i < exchanges.size(); ++i)
        if (QJsonObject entry = exchanges.at(i).toObject(); entry.value(u"exchange_id").toInt() == 2) {
            entry.insert(QStringLiteral("is_allowed"), false);
            exchanges.replace(i, entry);
        }
    allow.insert(QStringLiteral("exchanges"), exchanges);
    master->sections.insert(QStringLiteral("exchange_allow"), allow);
    struct Case {
        const char* parent;
        const char* offered;
    };
    // Master 3 has MCX switched off above and is left with NSE's group 11. User 4 keeps the seed
    // and gets MCX too, with both of its groups.
    for (const Case c : {Case{"3", "NSE:NSE_X"}, Case{"4", "NSE:NSE_X MCX:MCX_X,MCX_2X"}}) {
        SCOPED_TRACE(c.parent);
        const Result<QList<ExchangeAllowItem>> items =
            await((*options)(GetExchangeAllowOptionsParams{QLatin1String(c.parent)}));
        ASSERT_TRUE(items.isOk()) << items.failure().message().toStdString();
        QStringList offered;
        for (const ExchangeAllowItem& item : items.value())
            offered.append(item.exchangeName + u':' + item.groupNames().join(u','));
        EXPECT_EQ(offered.join(u' '), QLatin1String(c.offered));
    }
    EXPECT_EQ(asked(QStringLiteral("/api/v1/users/3/details")).size(), 1);
}

// The bulk update over the sandbox's writable trade settings: OTHERS (202) and CRYPTO (203) have
// only generated symbols, as many as the control says.
class TradeSettingsBulkTest : public TradeSettingsSandboxTest {
protected:
    // A post does more than set its own fields. It also clears the recorded bulk requests and the
    // settings changed so far, and fields that are not named go back to their defaults. A test
    // that needs its symbol count along with an armed failure must therefore send both in one
    // body.
    int control(QJsonObject body) {
        auto reply = runTask(api().postApi(url(QStringLiteral("/api/v1/test/trade-settings")), QJsonValue(body)));
        return reply ? reply->status() : 0;
    }
    Result<TradeSettingsBulkUpdateResult> update(QList<int> exchangeIds, QList<int> symbolIds,
                                                 TradeSettingsUpdatePayload payload) {
        UpdateTradeSettings use(tradeSettings);
        return await(use(UpdateTradeSettingsParams{std::move(exchangeIds), std::move(symbolIds), std::move(payload)}));
    }
    // Sizes of the symbol bulk requests in the order they reached the sandbox, a refused one
    // included.
    QList<qsizetype> chunkSizes() {
        QList<qsizetype> out;
        for (const QList<qint64>& chunk : desk().symbolBulkRequests)
            out.append(chunk.size());
        return out;
    }
    // The leverage every symbol of an exchange now reads, by how many symbols read it.
    QMap<QString, int> symbolLeverages(int exchangeId) {
        QMap<QString, int> out;
        const Result<QList<TradeSetting>> all = await((*allSymbols)(exchangeId));
        EXPECT_TRUE(all.isOk());
        for (const TradeSetting& t : all.isOk() ? all.value() : QList<TradeSetting>())
            ++out[t.leverageMultiplier];
        return out;
    }
    // Sets one field and leaves the others unset, which is the smallest payload that passes the
    // "at least one field" rule.
    static TradeSettingsUpdatePayload leverage(const char* ratio) {
        TradeSettingsUpdatePayload payload;
        payload.leverage = QLatin1String(ratio);
        return payload;
    }
};

TEST_F(TradeSettingsBulkTest, AnExchangeUpdateReachesEverySymbolInChunksAfterTheExchange) {
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 230}}), 200);
    server().clearCaptured();
    const Result<TradeSettingsBulkUpdateResult> done = update({202}, {}, leverage("01:30"));
    ASSERT_TRUE(done.isOk()) << done.failure().message().toStdString();
    // The 230 symbols are sent at most 100 at a time: 100, 100 and 30.
    EXPECT_EQ(chunkSizes(), (QList<qsizetype>{100, 100, 30}));
    EXPECT_EQ(desk().exchangeBulkRequests, (QList<QList<qint64>>{{202}}));
    EXPECT_EQ(done.value().message, QStringLiteral("Trade settings updated for 1 exchanges. 230 symbols were updated "
                                                   "with the same settings."));
    // The count adds the exchange itself to its symbols, 1 + 230, while the two id lists below
    // keep them apart.
    EXPECT_EQ(done.value().updatedCount, 231);
    EXPECT_EQ(done.value().updatedExchangeIds, QStringList{QStringLiteral("202")});
    EXPECT_EQ(done.value().updatedSymbolIds.size(), 230);
    // Strictly in sequence: every symbol page is read before the first write.
    const QList<sandbox::SandboxRequest>& sent = server().captured();
    // lastRead moves on with each symbol page while firstWrite stays at the first PUT. The
    // comparison fails if a page is read after writing began, and also if no PUT was sent, as
    // firstWrite then stays at -1.
    qsizetype lastRead = -1, firstWrite = -1;
    for (qsizetype i = 0; i < sent.size(); ++i) {
        if (sent[i].method == u"GET" && sent[i].path == symbolsPath(202))
            lastRead = i;
        if (sent[i].method == u"PUT" && firstWrite < 0)
            firstWrite = i;
    }
    EXPECT_LT(lastRead, firstWrite);
    EXPECT_EQ(sent.last().path, QStringLiteral("/api/v1/admin/trade-settings/symbols/bulk"));
    // The reads show the writes.
    EXPECT_EQ(symbolLeverages(202), (QMap<QString, int>{{QStringLiteral("01:30"), 230}}));
    // The exchange keeps its own leverage beside that of its symbols, so its row is read
    // separately to see that it changed too.
    const Result<QList<TradeSetting>> exchangesRead = await(tradeSettings->getTradeSettings(1, 100, QString()));
    ASSERT_TRUE(exchangesRead.isOk());
    for (const TradeSetting& t : exchangesRead.value())
        if (t.exchangeId == 202) {
            EXPECT_EQ(t.leverageMultiplier, QStringLiteral("01:30"));
        }
}

TEST_F(TradeSettingsBulkTest, SharedSymbolsGoOnceAndSymbolIdsWinOverExchangeIds) {
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 150}, {"shared_symbol_ids", true}}), 200);
    // Both exchanges list the same 150 ids. Sent once per exchange they would make 300, but the
    // update merges them first and sends chunks of 100 and 50. The set below then confirms that
    // the two chunks do not overlap.
    const Result<TradeSettingsBulkUpdateResult> shared = update({202, 203}, {}, leverage("01:40"));
    ASSERT_TRUE(shared.isOk()) << shared.failure().message().toStdString();
    EXPECT_EQ(desk().exchangeBulkRequests, (QList<QList<qint64>>{{202, 203}}));
    EXPECT_EQ(chunkSizes(), (QList<qsizetype>{100, 50}));
    QSet<qint64> ids;
    for (const QList<qint64>& chunk : desk().symbolBulkRequests)
        for (qint64 id : chunk)
            ids.insert(id);
    EXPECT_EQ(ids.size(), 150);

    // Symbols chosen: only they change, the exchange ids given beside them are not touched.
    ASSERT_EQ(control(QJsonObject{}), 200);
    const Result<TradeSettingsBulkUpdateResult> chosen = update({202}, {2020001, 2020002}, leverage("01:08"));
    ASSERT_TRUE(chosen.isOk()) << chosen.failure().message().toStdString();
    EXPECT_TRUE(desk().exchangeBulkRequests.isEmpty());
    EXPECT_EQ(desk().symbolBulkRequests, (QList<QList<qint64>>{{2020001, 2020002}}));
    EXPECT_EQ(chosen.value().message, QStringLiteral("Trade settings updated for 2 symbols."));
    // Back at the default of 300 generated symbols, the 2 chosen ones read the new leverage and
    // the other 298 still read "01:10".
    const QMap<QString, int> read = symbolLeverages(202);
    EXPECT_EQ(read.value(QStringLiteral("01:08")), 2);
    EXPECT_EQ(read.value(QStringLiteral("01:10")), 298);
}

TEST_F(TradeSettingsBulkTest, AFailedChunkSaysWhatWasSavedAndApplyingAgainFinishes) {
    // 450 symbols make five chunks, four of 100 and one of 50, and the third is refused.
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 450}, {"fail_symbol_chunk", 3}}), 200);
    const Result<TradeSettingsBulkUpdateResult> failed = update({202}, {}, leverage("01:30"));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure().message(),
              QStringLiteral("Exchange settings saved; updating symbols failed after 2 of 5 "
                             "chunks: Symbol update 3 failed."));
    // Three chunks were sent: two stored and the refused one. The fourth and fifth are not tried
    // after a refusal. That is why 200 symbols read the new leverage and 250 the old one.
    EXPECT_EQ(chunkSizes(), (QList<qsizetype>{100, 100, 100}));
    EXPECT_EQ(symbolLeverages(202),
              (QMap<QString, int>{{QStringLiteral("01:10"), 250}, {QStringLiteral("01:30"), 200}}));
    // Keeps the symbol count and drops the armed failure, so this time the update runs through to
    // all 450.
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 450}}), 200);
    ASSERT_TRUE(update({202}, {}, leverage("01:30")).isOk());
    EXPECT_EQ(symbolLeverages(202), (QMap<QString, int>{{QStringLiteral("01:30"), 450}}));

    // Chosen symbols failing in a later chunk say so too; in the first, the server's reason alone.
    QList<int> many;
    // The ids 2020001 to 2020150 make one chunk of 100 and one of 50, which gives the "1 of 2" in
    // the message below.
    for (int i = 1; i <= 150; ++i)
        many.append(2020000 + i);
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 450}, {"fail_symbol_chunk", 2}}), 200);
    // No exchange is given, so the message says nothing about saved exchange settings and starts
    // with the symbols.
    const Result<TradeSettingsBulkUpdateResult> later = update({}, many, leverage("01:02"));
    ASSERT_TRUE(later.isFailure());
    EXPECT_EQ(later.failure().message(),
              QStringLiteral("Updating symbols failed after 1 of 2 chunks: Symbol update 2 failed."));
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 450}, {"fail_symbol_chunk", 1}}), 200);
    // Nothing was stored before the first chunk, so there is no progress to tell and the server's
    // reason stands alone.
    const Result<TradeSettingsBulkUpdateResult> first = update({}, many, leverage("01:02"));
    ASSERT_TRUE(first.isFailure());
    EXPECT_EQ(first.failure().message(), QStringLiteral("Symbol update 1 failed."));
}

TEST_F(TradeSettingsBulkTest, RefusalsAndTheirMessages) {
    // A failed symbol page stops the update before anything is written.
    ASSERT_EQ(control(QJsonObject{{"fail_symbol_page", 2}, {"fail_status", 502}}), 200);
    const Result<TradeSettingsBulkUpdateResult> unread = update({202}, {}, leverage("01:30"));
    ASSERT_TRUE(unread.isFailure());
    EXPECT_EQ(unread.failure().message(), QStringLiteral("Failed to fetch trade settings symbols (502)."));
    EXPECT_TRUE(desk().exchangeBulkRequests.isEmpty());
    EXPECT_TRUE(desk().exchangeChanges.isEmpty());
    // Pages that never end fail the update at the ceiling, also before anything is written.
    ASSERT_EQ(control(QJsonObject{{"endless_symbol_pages", true}}), 200);
    server().clearCaptured();
    const Result<TradeSettingsBulkUpdateResult> endless = update({202}, {}, leverage("01:30"));
    ASSERT_TRUE(endless.isFailure());
    EXPECT_EQ(endless.failure().message(), QStringLiteral("The exchange has more than 200 symbol pages; nothing was "
                                                          "changed."));
    EXPECT_EQ(asked(symbolsPath(202)).size(), TradeSettingsRemoteDataSourceImpl::kSymbolPageCeiling);
    EXPECT_TRUE(desk().exchangeBulkRequests.isEmpty());
    // Ends the endless paging. The cases below that update exchange 4 must be able to read its
    // symbols before their scripted PUT is reached.
    ASSERT_EQ(control(QJsonObject{}), 200);

    const QString bulk = QStringLiteral("/api/v1/admin/trade-settings/exchanges/bulk");
    // Has a status and no body, so the message has to be built from the status.
    sandbox::SandboxReply empty500;
    empty500.status = 500;
    struct Case {
        const char* name;
        std::optional<sandbox::SandboxReply> reply;
        QList<int> exchanges;
        QList<int> symbols;
        TradeSettingsUpdatePayload payload;
        const char* message;
    };
    // The first two rows script no reply because their input is already refused for what it lacks.
    // The other three reach the exchange bulk route: an error object gives its inner message, a
    // missing body the status, and a 200 with "success" false and no text the fixed sentence.
    const Case cases[] = {
        {"nothing chosen", std::nullopt, {}, {}, leverage("01:30"), "Please select at least one exchange or symbol."},
        {"no fields", std::nullopt, {}, {2020001}, {}, "Please provide at least one field to update."},
        {"error object",
         sandbox::SandboxReply::json(QJsonObject{{"error", QJsonObject{{"message", "Leverage out of range"}}}}, 422),
         {4},
         {},
         leverage("01:30"),
         "Leverage out of range"},
        {"no body", empty500, {4}, {}, leverage("01:30"), "Failed to update trade settings (500)."},
        {"refused with 200",
         sandbox::SandboxReply::json(QJsonObject{{"success", false}}),
         {4},
         {},
         leverage("01:30"),
         "Trade settings update failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply)
            server().script(QStringLiteral("PUT"), bulk, *c.reply, 1);
        const Result<TradeSettingsBulkUpdateResult> refused = update(c.exchanges, c.symbols, c.payload);
        ASSERT_TRUE(refused.isFailure());
        EXPECT_EQ(refused.failure().message(), QLatin1String(c.message));
    }
    // An exchange without symbols answers with the exchange reply as it is.
    server().script(QStringLiteral("GET"), symbolsPath(4),
                    sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray()}}), 1);
    const Result<TradeSettingsBulkUpdateResult> alone = update({4}, {}, leverage("01:30"));
    ASSERT_TRUE(alone.isOk());
    EXPECT_EQ(alone.value().message, QStringLiteral("Trade settings updated for 1 exchanges."));
}

TEST_F(TradeSettingsBulkTest, OverridesAndEquitySavesStopAtTheFirstRefusal) {
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 10}}), 200);
    server().clearCaptured();
    const QString second = QStringLiteral("/api/v1/admin/trade-settings/symbols/2020002");
    // The refusal serves one request, so the same symbol can be saved further down. The
    // "Exception: " in front of the reason is taken off before the message is shown.
    server().script(QStringLiteral("PUT"), second,
                    sandbox::SandboxReply::error(422, QStringLiteral("Exception: Interest too high")), 1);
    SaveTradeSettingsSymbolOverrides save(tradeSettings);
    const QJsonObject body = SymbolInterestOverridePayload{18, 2}.toJson();
    // Symbols are saved one after another in the order given. The refusal of 2020002 leaves
    // 2020001 stored and 2020003 unasked.
    const Result<TradeSettingsRowsSaved> stopped =
        await(save(SaveTradeSettingsSymbolOverridesParams{body, {2020001, 2020002, 2020003}}));
    ASSERT_TRUE(stopped.isFailure());
    EXPECT_EQ(stopped.failure().message(), QStringLiteral("Interest too high"));
    // The first symbol holds what was sent (beside the server's stamp of when and by whom).
    const QJsonObject stored = desk().symbolChanges.value(2020001);
    // Only the keys that were sent are compared, because the stored object holds the server's
    // stamp as well.
    for (auto it = body.begin(); it != body.end(); ++it)
        EXPECT_EQ(stored.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(asked(QStringLiteral("/api/v1/admin/trade-settings/symbols/2020003")).isEmpty());
    const Result<TradeSettingsRowsSaved> saved =
        await(save(SaveTradeSettingsSymbolOverridesParams{body, {2020002, 2020003}}));
    ASSERT_TRUE(saved.isOk());
    EXPECT_EQ(saved.value().saved, 2);

    // The equity exchange read, edited and saved reads back with the edit and nothing else
    // changed but the stamp of the write.
    const auto nseeq = [&]() -> std::optional<TradeSetting> {
        const Result<QList<TradeSetting>> page =
            await(tradeSettings->getTradeSettings(1, 100, QStringLiteral("NSEEQ")));
        return page.isOk() && page.value().size() == 1 ? std::optional(page.value().first()) : std::nullopt;
    };
    const std::optional<TradeSetting> before = nseeq();
    ASSERT_TRUE(before);
    // Only the one field is set. The payload is built from the row read before together with this
    // change, so the untouched terms are sent on with their present values.
    EquityExchangeTradeSettingsChanges changes;
    changes.cfTurnover = 75;
    SaveEquityExchangeTradeSettings saveEquity(tradeSettings);
    const Result<TradeSettingsRowsSaved> equity =
        await(saveEquity({{207, EquityExchangeTradeSettingsPayload::build(*before, changes)}}));
    ASSERT_TRUE(equity.isOk()) << equity.failure().message().toStdString();
    EXPECT_EQ(equity.value().saved, 1);
    const std::optional<TradeSetting> after = nseeq();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->cfBrokerageTurnover, QStringLiteral("75"));
    // The expected row is the earlier one with a few fields taken from the later read: the edited
    // turnover, the brokerage type, the stored equity values and the stamp. The final equality
    // therefore judges the fields that were not copied over, and a field added to TradeSetting's
    // comparison is covered without a change here.
    TradeSetting expected = *before;
    expected.cfBrokerageTurnover = after->cfBrokerageTurnover;
    expected.brokerageType = after->brokerageType;
    expected.storedEquityValues = after->storedEquityValues;
    EXPECT_NE(after->updatedOn, before->updatedOn);
    expected.updatedOn = after->updatedOn;
    expected.updatedBy = after->updatedBy;
    EXPECT_EQ(*after, expected);
}

// The page's holder after a save that stopped at a refusal: the symbols or exchanges saved before
// it show what they now hold, beside the refusal.
TEST_F(TradeSettingsBulkTest, AFailedSaveOnThePageShowsWhatItStoredBeforeTheRefusal) {
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 10}}), 200);
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    std::unique_ptr<FeatureModule> module =
        makeTradeSettingsModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    module->registerServices(sl);
    std::shared_ptr<TradeSettingsBloc> page = sl.get<TradeSettingsBloc>();
    // Loading comes first, since the equity row used further down is looked up in the state's
    // settings.
    ASSERT_TRUE(runTask(page->load(QString())));
    // Hands back a copy of the row, so it stays valid when a later save replaces the lists in the
    // page's state.
    const auto row = [&](const QList<TradeSetting>& rows, const QString& id) -> std::optional<TradeSetting> {
        for (const TradeSetting& r : rows)
            if (r.id == id)
                return r;
        return std::nullopt;
    };

    // Two symbol overrides, the second refused.
    ASSERT_TRUE(runTask(page->loadExchangeSymbols(202, QStringLiteral("OTHERS"), QString())));
    server().script(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/trade-settings/symbols/2020002"),
                    sandbox::SandboxReply::error(422, QStringLiteral("Exception: Interest too high")), 1);
    // A true result means only that the task ran to its end. That the save was refused shows in
    // the state's errorFeedback, and isUpdating must be back to false so that the page can be used
    // again.
    ASSERT_TRUE(runTask(page->saveSymbolOverrides({2020001, 2020002}, SymbolInterestOverridePayload{18, 4}.toJson())));
    EXPECT_EQ(page->state().errorFeedback, QStringLiteral("Interest too high"));
    EXPECT_FALSE(page->state().isUpdating);
    const std::optional<TradeSetting> first = row(page->state().detailSymbols, QStringLiteral("2020001"));
    ASSERT_TRUE(first);
    // The payload's 4 is shown although the save as a whole failed: symbol 2020001 was stored
    // before 2020002 was refused.
    EXPECT_EQ(first->interestStartDay, QStringLiteral("4"));
    page->closeExchangeDetail();

    // Two equity exchanges, the second unknown to the server.
    const std::optional<TradeSetting> nseeq = row(page->state().settings, QStringLiteral("207"));
    ASSERT_TRUE(nseeq);
    EquityExchangeTradeSettingsChanges changes;
    changes.cfTurnover = 75;
    const QJsonObject body = EquityExchangeTradeSettingsPayload::build(*nseeq, changes);
    // The bodies are saved in order, so 207 is stored before the unknown 99999 is refused. Its row
    // in the page's list must show the new turnover with no further load called by the test.
    ASSERT_TRUE(runTask(page->saveEquityExchanges({{207, body}, {99999, body}})));
    EXPECT_TRUE(page->state().errorFeedback.has_value());
    EXPECT_FALSE(page->state().isUpdating);
    const std::optional<TradeSetting> saved = row(page->state().settings, QStringLiteral("207"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->cfBrokerageTurnover, QStringLiteral("75"));
}

// A save on the page whose answer, and the look-up of its outcome, were lost after the server
// stored it: pressed again in the same dialog it asks under the same keys, and the page tells the
// save the earlier press made, not a new one.
TEST_F(TradeSettingsBulkTest, ASavePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 10}}), 200);
    // The proxy stands between the page and the sandbox and loses answers on their way back. The
    // request still arrives, so the server has stored a save whose outcome the page cannot see.
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // Points the environment at the proxy before the page is made, so that the page's requests go
    // through it. The sandbox goes on recording what reaches it.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    std::unique_ptr<FeatureModule> module =
        makeTradeSettingsModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    module->registerServices(sl);
    std::shared_ptr<TradeSettingsBloc> page = sl.get<TradeSettingsBloc>();
    ASSERT_TRUE(runTask(page->load(QString())));
    std::optional<TradeSetting> nseeq;
    for (const TradeSetting& r : page->state().settings)
        if (r.id == u"207")
            nseeq = r;
    ASSERT_TRUE(nseeq);
    EquityExchangeTradeSettingsChanges changes;
    changes.cfTurnover = 65;
    const QJsonObject equityBody = EquityExchangeTradeSettingsPayload::build(*nseeq, changes);
    const struct {
        const char* name;
        const char* lost; // the write whose answer is lost
        // Run twice for each case, so it has to start a new save each time.
        std::function<QCoro::Task<>()> press;
        const char* told;
    } cases[] = {
        {"bulk update", "/api/v1/admin/trade-settings/symbols/bulk",
         [&] {
             // The lists are made inside the lambda because the call moves them away; lists
             // captured from outside would be empty at the second press.
             QList<int> exchanges;
             QList<int> symbols{2020001, 2020002};
             return page->update(std::move(exchanges), std::move(symbols), leverage("01:40"));
         },
         "Your earlier press updated these settings."},
        // An exchange's update saves its symbols after the exchanges: the symbols' answer is lost,
        // the exchanges are updated again, the symbols asked again.
        {"exchange update", "/api/v1/admin/trade-settings/symbols/bulk",
         [&] {
             // The exchange has the 10 symbols set at the top. On the second press the exchange is
             // updated anew, while the symbols' request is recognised as already done, so the
             // message tells both parts.
             QList<int> exchanges{202};
             QList<int> symbols;
             return page->update(std::move(exchanges), std::move(symbols), leverage("01:50"));
         },
         "Trade settings updated for 1 exchanges. 10 symbols were updated with the same settings. Your earlier "
         "press updated 10 of the symbols."},
        // The second symbol's answer is lost: the first is saved again, the second asked again.
        {"symbol overrides", "/api/v1/admin/trade-settings/symbols/2020002",
         [&] {
             // Both symbols count as updated after the second press, but only 2020002 is owed to
             // the earlier one, hence "1 of them".
             QList<int> symbols{2020001, 2020002};
             const SymbolInterestOverridePayload interest{16, 3};
             return page->saveSymbolOverrides(std::move(symbols), interest.toJson());
         },
         "2 symbols updated. Your earlier press updated 1 of them."},
        {"equity exchange", "/api/v1/admin/trade-settings/exchanges/207",
         [&] {
             QList<QPair<int, QJsonObject>> bodies{{207, equityBody}};
             return page->saveEquityExchanges(std::move(bodies));
         },
         "Your earlier press updated this exchange."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One form spans both presses of a case, which is what lets the second ask under the first
        // one's keys. Each case makes its own form, so keys are not shared between cases.
        const ActingForm dialog; // the dialog the save is pressed in
        const auto press = [&] {
            // The save is started while the scope is in force and run to its end after the scope
            // has closed. The optional carries the task out of the inner block. Starting it
            // outside the block would leave the press without its dialog.
            std::optional<QCoro::Task<>> pressing;
            {
                const ActingForm::Scope pressed(dialog);
                pressing.emplace(c.press());
            }
            EXPECT_TRUE(runTask(std::move(*pressing)));
            // Prefers the success text, then the error text, and gives an empty string when the
            // page shows neither, so both presses can be compared in one way.
            return page->state().successFeedback.value_or(page->state().errorFeedback.value_or(QString()));
        };
        server().clearCaptured();
        // Losing the PUT's answer alone would not be enough, since the page then looks up the
        // outcome under the requests route. Two of those look-ups are lost as well, which leaves
        // the first press with "not known".
        proxy.dropAnswers(QStringLiteral("PUT"), QLatin1String(c.lost));
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        EXPECT_TRUE(press().contains(u"not known"));
        // The second press must get its answers, or it would end as unknown too.
        proxy.clearDrops();
        EXPECT_EQ(press(), QLatin1String(c.told));
        QList<sandbox::SandboxRequest> sent;
        for (const sandbox::SandboxRequest& r : server().captured(QLatin1String(c.lost)))
            if (r.method == u"PUT")
                sent << r;
        // Exactly two PUTs reached the server on this route, one per press, so neither press sent
        // its write twice. The assertion also protects the two index reads below.
        ASSERT_EQ(sent.size(), 2);
        // The equal key lets the server recognise the second request as the first one repeated,
        // and the page can then speak of the earlier press.
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
}

} // namespace
} // namespace brakenvale::trade_settings
