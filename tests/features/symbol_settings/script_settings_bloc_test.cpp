/*
 * Tests the script settings bloc, its filter state and sorting helper, and the use case that reads
 * all symbols of an exchange. The bloc tests share a fake symbol source: they add events, let
 * settle run the event loop, and then compare the filter state with the calls the source recorded.
 * The source's answers can be swapped in mid-test and its symbol pages held on gates, which is how
 * failures, refusals and late replies are produced. The remaining tests call the filter, the
 * sorting helper and the use case directly.
 */
#include "features/symbol_settings/domain/get_symbols_for_exchange.h"
#include "features/symbol_settings/presentation/script_settings_bloc.h"
#include "tests/support/reply_gate.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <coroutine>

#include <gtest/gtest.h>

namespace brakenvale::symbol_settings {
namespace {

using ScriptGate = test::ReplyGate;

SymbolSetting scriptSymbol(qint64 id, const QString& exchange, const QString& symbol = QString()) {
    SymbolSetting s;
    s.symbolId = id;
    s.exchangeName = exchange;
    // Without a name the symbol is built from exchange and id, so id 5 of MCX becomes "MCXSYM5".
    s.symbol = symbol.isEmpty() ? QStringLiteral("%1SYM%2").arg(exchange).arg(id) : symbol;
    return s;
}

QString scriptExchangeOf(const std::optional<QString>& id) {
    // Anything but "1" counts as MCX, an absent id included.
    return id == std::optional<QString>(QStringLiteral("1")) ? QStringLiteral("NSE") : QStringLiteral("MCX");
}

// The administrator's symbols of two exchanges (NSE id 1: 120 symbols, MCX id 2: 70), the
// writes it was asked for, and replies held back while `hold` is set.
class ScriptMasterFake final : public SymbolMasterSource {
public:
    struct PageCall {
        std::optional<QString> exchangeId;
        int pageNumber = 0;
        SymbolPageQuery query;
        // Each call has its own gate, shared with the waiting coroutine, so replies can be let go
        // one by one and in any order.
        std::shared_ptr<ScriptGate> gate = std::make_shared<ScriptGate>();
    };
    QList<std::shared_ptr<PageCall>> pageCalls;
    bool hold = false;
    // A test may replace this function at any point. It runs when the reply is given, after the
    // gate, so a held call is answered by whatever function is set at that time.
    std::function<Result<PagedListResult<SymbolSetting>>(const PageCall&)> answer =
        [](const PageCall& call) -> Result<PagedListResult<SymbolSetting>> {
        const QString exchange = scriptExchangeOf(call.exchangeId);
        const int count = exchange == u"NSE" ? 120 : 70;
        const int size = call.query.pageSize;
        PagedListResult<SymbolSetting> page;
        // For NSE in pages of 50 this gives 50, 50 and 20 rows; the bound on `count` cuts the last
        // page short and leaves later ones empty.
        for (int i = (call.pageNumber - 1) * size; i < count && i < call.pageNumber * size; ++i) {
            // NSE ids run from 1 to 120 and MCX ids from 1001 to 1070, so an id alone tells which
            // exchange a row came from.
            SymbolSetting s = scriptSymbol(i + 1 + (exchange == u"NSE" ? 0 : 1000), exchange);
            // Rows at even places are banned, by turns through "operation" (0, 4, 8) and "ADMIN"
            // (2, 6, 10). The row at place 1 is therefore free, which the switch test relies on.
            s.banned = i % 2 == 0;
            s.banBy = s.banned ? (i % 4 == 0 ? QStringLiteral("operation") : QStringLiteral("ADMIN")) : QString();
            page.items.append(s);
        }
        page.itemCount = int(page.items.size());
        page.totalRecordCount = count;
        page.pageNumber = call.pageNumber;
        page.pageSize = size;
        // For MCX in pages of 50, page 1 gives 50 < 70 and has a next page; page 2 gives 100 < 70,
        // which is false and ends the list.
        page.hasNextPage = call.pageNumber * size < count;
        return page;
    };

    QList<QPair<std::optional<qint64>, QJsonArray>> banCalls;
    Result<SymbolBulkUpdateResult> banAnswer = SymbolBulkUpdateResult{true, QStringLiteral("Ban update finished."), {}};
    QList<QJsonArray> symbolBulkCalls;
    // The empty message makes the bloc fall back on wording of its own, which the tests then look
    // for. The same goes for the mapping answer.
    Result<SymbolBulkUpdateResult> symbolBulkAnswer = SymbolBulkUpdateResult{true, QString(), {}};
    QList<int> mappingPageCalls;
    QList<QJsonArray> mappingSaves;
    Result<SymbolBulkUpdateResult> mappingAnswer = SymbolBulkUpdateResult{true, QString(), {}};

    QCoro::Task<Result<PagedListResult<SymbolSetting>>>
    fetchSymbolSettingsPage(std::optional<QString> exchangeId, int pageNumber, SymbolPageQuery query) override {
        auto call = std::make_shared<PageCall>();
        call->exchangeId = exchangeId;
        call->pageNumber = pageNumber;
        call->query = query;
        // Recorded before the wait, so held calls are already in the list when a test picks one to
        // release.
        pageCalls.append(call);
        // Holding affects symbol pages alone. Bans, bulk updates and mappings answer at once even
        // while `hold` is set.
        if (hold) {
            ScriptGate::Awaiter waiting{call->gate};
            co_await waiting;
        }
        co_return answer(*call);
    }
    QList<QPair<qint64, QString>> wholeExchangeCalls;
    // A failure until a test sets a list, so a test that reads the whole exchange without
    // preparing it does not pass on an empty success.
    Result<QList<SymbolSetting>> wholeExchange = ServerFailure(QStringLiteral("unused"));
    QCoro::Task<Result<QList<SymbolSetting>>> fetchAllSymbolSettingsForExchange(qint64 exchangeId,
                                                                                QString exchangeName) override {
        wholeExchangeCalls.append({exchangeId, exchangeName});
        co_return wholeExchange;
    }
    QCoro::Task<Result<std::optional<SymbolSetting>>> findSymbolSetting(QString, std::optional<qint64>, QString,
                                                                        qint64) override {
        // These tests do not prepare this request. A failure keeps an unexpected one from looking
        // like a success.
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<SymbolSetting>> updateAdminSymbol(SymbolSetting) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateSymbols(QJsonArray items, std::optional<QString>,
                                                                  std::optional<qint64>) override {
        symbolBulkCalls.append(items);
        co_return symbolBulkAnswer;
    }
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateSymbolDatesOnly(SymbolBulkDates, qint64,
                                                                          QList<qint64>) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateScriptBans(std::optional<qint64> profileId,
                                                                     QJsonArray rows) override {
        // Profile and rows are kept as a pair, because a ban by a master has to name the profile
        // while an unban must not.
        banCalls.append({profileId, rows});
        co_return banAnswer;
    }
    QCoro::Task<Result<PagedListResult<RolloverMapping>>> fetchRolloverMappingsPage(int pageNumber) override {
        mappingPageCalls.append(pageNumber);
        PagedListResult<RolloverMapping> page;
        // 60 mappings in pages of 50: the first page is full and the second holds 10.
        for (int i = (pageNumber - 1) * 50; i < 60 && i < pageNumber * 50; ++i) {
            RolloverMapping m;
            m.id = i + 1;
            m.fromSymbol = QStringLiteral("GOLD%1").arg(i);
            m.notes = i == 7 ? QStringLiteral("Quarterly ROLL") : QString();
            page.items.append(m);
        }
        page.itemCount = int(page.items.size());
        // The total is given but hasNextPage is not set, unlike in the symbol pages.
        page.totalRecordCount = 60;
        page.pageNumber = pageNumber;
        page.pageSize = 50;
        co_return page;
    }
    QCoro::Task<Result<SymbolBulkUpdateResult>> bulkUpdateRolloverMappings(QJsonArray items) override {
        mappingSaves.append(items);
        co_return mappingAnswer;
    }
    QCoro::Task<Result<SymbolExcelImportResult>> importSymbolsFromExcel(QString, QByteArray, QString,
                                                                        QString) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    void clearLookupCache() override {}
    void watchWrites(QObject*, std::function<void()>) override {}
};

trade_settings::TradeSetting scriptExchange(int id, const QString& name) {
    trade_settings::TradeSetting t;
    t.exchangeId = id;
    t.exchange = name;
    return t;
}

class ScriptSettingsBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = std::make_shared<ScriptMasterFake>();
        auto exchanges = [this](int page) -> QCoro::Task<Result<QList<trade_settings::TradeSetting>>> {
            // The page number is recorded before the answer, which lets a test see whether a
            // second page of exchanges was asked for.
            exchangePages.append(page);
            QList<trade_settings::TradeSetting> list;
            // The names come unsorted and in mixed letter case, so that sorting and matching have
            // something to do. Later pages are empty.
            if (page == 1)
                list = {scriptExchange(2, QStringLiteral("mcx")), scriptExchange(1, QStringLiteral("NSE")),
                        scriptExchange(3, QStringLiteral("Bse"))};
            co_return list;
        };
        // The profile id is read through a function when it is needed, so a test can change
        // `storedProfileId` after the bloc was built.
        bloc = std::make_unique<ScriptSettingsBloc>(std::make_shared<ScriptSettingsUseCases>(source), exchanges,
                                                    [this] { return storedProfileId; });
        // Every announced state is kept, since the loading state is already replaced by the time
        // settle returns.
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { states.append(bloc->state()); });
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void loadAndChoose(const QString& exchange) {
        // The exchange list has to be loaded before a choice, because the choice is looked up in
        // it. An empty name matches nothing and leaves no exchange chosen.
        bloc->add(LoadScriptSettingsEvent{});
        settle();
        bloc->add(BanScriptExchangeSelectedEvent{exchange});
        settle();
    }
    BanScriptFilterState filter() const { return bloc->filterState(); }

    std::shared_ptr<ScriptMasterFake> source;
    std::unique_ptr<ScriptSettingsBloc> bloc;
    QList<ScriptSettingsState> states;
    QList<int> exchangePages;
    QString storedProfileId = QStringLiteral("77");
};

TEST(ScriptSettingsFilterTest, BanByFilterLabelsAndRows) {
    // This row is not banned, and it passes each of the filters below: a filter sorts out banned
    // rows of another kind, not free ones.
    ScriptSetting blank;
    blank.id = QStringLiteral("1");
    ScriptSetting operation;
    operation.id = QStringLiteral("2");
    operation.isBanned = true;
    operation.banByType = QStringLiteral("OPERATION");
    ScriptSetting ownExchange;
    ownExchange.id = QStringLiteral("3");
    ownExchange.isBanned = true;
    // The ban kind here is the name of the row's own exchange in lower case, which counts as a ban
    // by the exchange, as "OPERATION" does.
    ownExchange.banByType = QStringLiteral("nse");
    ownExchange.exchangeName = QStringLiteral("NSE");
    ScriptSetting admin;
    admin.id = QStringLiteral("4");
    admin.isBanned = true;
    admin.banByType = QStringLiteral("ADMIN");
    const QList<ScriptSetting> rows{blank, operation, ownExchange, admin};
    const auto ids = [](const QList<ScriptSetting>& kept) {
        QStringList out;
        for (const ScriptSetting& row : kept)
            out.append(row.id);
        return out.join(u',');
    };
    struct Case {
        QStringList filters;
        std::optional<QString> label;
        QString shown;
    };
    // Filters are trimmed and compared without regard to case. An unknown one such as "desk" gives
    // no label and hides nothing. With two filters the label is that of the first, yet all four
    // rows stay.
    const Case cases[] = {
        {{QStringLiteral("EXCHANGE")}, QStringLiteral("Exchange"), QStringLiteral("1,2,3")},
        {{QStringLiteral(" admin ")}, QStringLiteral("Admin"), QStringLiteral("1,4")},
        {{QStringLiteral("MASTER")}, QStringLiteral("Master"), QStringLiteral("1")},
        {{QStringLiteral("desk")}, std::nullopt, QStringLiteral("1,2,3,4")},
        {{QStringLiteral("ADMIN"), QStringLiteral("MASTER")}, QStringLiteral("Admin"), QStringLiteral("1,2,3,4")},
    };
    for (const Case& c : cases) {
        BanScriptFilterState f;
        f.banByFilters = c.filters;
        EXPECT_EQ(f.banByFilterLabel(), c.label) << c.filters.join(u'|').toStdString();
        EXPECT_EQ(ids(f.filterSettingsByBanBy(rows)), c.shown) << c.filters.join(u'|').toStdString();
    }
}

TEST(ScriptSettingsFilterTest, SymbolLabelsResolveAndMappingsSearch) {
    BanScriptFilterState f;
    // Two symbols share the name GOLD, so their labels carry the id to tell them apart. SILVER is
    // unique and stays bare.
    f.symbols = {scriptSymbol(5, QStringLiteral("MCX"), QStringLiteral("GOLD")),
                 scriptSymbol(6, QStringLiteral("MCX"), QStringLiteral("SILVER")),
                 scriptSymbol(7, QStringLiteral("MCX"), QStringLiteral("GOLD"))};
    EXPECT_EQ(f.symbolDropdownItems(),
              (QStringList{QStringLiteral("GOLD (5)"), QStringLiteral("SILVER"), QStringLiteral("GOLD (7)")}));
    ASSERT_TRUE(f.resolvedSymbol(QStringLiteral("GOLD (7)")));
    EXPECT_EQ(f.resolvedSymbol(QStringLiteral("GOLD (7)"))->symbolId, 7);
    EXPECT_FALSE(f.resolvedSymbol(QStringLiteral("GOLD"))) << "a label from an earlier list is no choice";
    EXPECT_FALSE(f.resolvedSymbol(std::nullopt));

    RolloverMapping a;
    a.id = 1;
    a.notes = QStringLiteral("Quarterly ROLL");
    RolloverMapping b;
    b.id = 2;
    b.fromSymbol = QStringLiteral("CRUDE");
    f.rolloverMappings = {a, b};
    // A search of spaces alone is no search, so both mappings are kept.
    f.search = QStringLiteral("   ");
    EXPECT_EQ(f.filteredRolloverMappings().size(), 2);
    // The text is trimmed and matched without regard to case against the notes too: " roll " finds
    // "Quarterly ROLL", while the second mapping has nothing that fits.
    f.search = QStringLiteral(" roll ");
    ASSERT_EQ(f.filteredRolloverMappings().size(), 1);
    EXPECT_EQ(f.filteredRolloverMappings().front().id, 1);
}

TEST(ScriptSettingsFilterTest, NseOrderPutsTheIndexContractsFirst) {
    const auto row = [](const QString& symbol, const std::optional<QString>& title = std::nullopt) {
        ScriptSetting r;
        r.id = symbol;
        r.symbol = symbol;
        r.title = title;
        return r;
    };
    // Index contracts are expected first, NIFTY before BANKNIFTY before FINNIFTY, then the rest by
    // name ignoring case. A case-sensitive order would put "RELIANCE" before "abd".
    const QList<ScriptSetting> rows{row(QStringLiteral("RELIANCE")),
                                    row(QStringLiteral("FINNIFTY25JANFUT")),
                                    row(QStringLiteral("Bank Nifty 25 Jan")),
                                    row(QStringLiteral("NIFTY25JANFUT")),
                                    row(QStringLiteral("abd")),
                                    row(QStringLiteral("ABC"))};
    QStringList order;
    // The exchange name is trimmed and its case ignored, so " nse " turns the special order on.
    for (const ScriptSetting& r : sortBanScriptSymbolsForNse(rows, QStringLiteral(" nse ")))
        order.append(r.symbol);
    EXPECT_EQ(order, (QStringList{QStringLiteral("NIFTY25JANFUT"), QStringLiteral("Bank Nifty 25 Jan"),
                                  QStringLiteral("FINNIFTY25JANFUT"), QStringLiteral("ABC"), QStringLiteral("abd"),
                                  QStringLiteral("RELIANCE")}));
    // The whole name has to match: "NSE-FO" merely starts with it and leaves the order as it was,
    // as does no exchange at all.
    EXPECT_EQ(sortBanScriptSymbolsForNse(rows, QStringLiteral("NSE-FO")), rows);
    EXPECT_EQ(sortBanScriptSymbolsForNse(rows, std::nullopt), rows);

    struct Case {
        QString symbol;
        std::optional<QString> title;
        int rank;
    };
    // Containing NIFTY is not enough, for MIDCPNIFTY gets 3. Spaces, hyphens, underscores and
    // slashes do not hide a name: "bank-nifty jan" ranks 1 and "fin_nifty/25" ranks 2. A BANKNIFTY
    // title also outweighs a symbol that begins with plain NIFTY.
    const Case cases[] = {{QStringLiteral("NIFTYNXT50"), std::nullopt, 0},
                          {QStringLiteral("MIDCPNIFTY"), std::nullopt, 3},
                          {QStringLiteral("XYZ"), QStringLiteral("bank-nifty jan"), 1},
                          {QStringLiteral("NIFTY25"), QStringLiteral("BANKNIFTY"), 1},
                          {QStringLiteral("fin_nifty/25"), std::nullopt, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(banScriptNsePriorityRank(c.symbol, c.title), c.rank) << c.symbol.toStdString();
}

TEST_F(ScriptSettingsBlocTest, LoadSortsTheExchangesAndAnExchangeChoiceLoadsItsBans) {
    loadAndChoose(QStringLiteral(" MCX "));
    ASSERT_GE(states.size(), 2);
    EXPECT_EQ(states.front().status, LoadStatus::loading);
    QStringList names;
    for (const auto& t : filter().tradeExchanges)
        names.append(t.exchange);
    // Sorted without regard to case; by character code "NSE" would come before "mcx".
    EXPECT_EQ(names, (QStringList{QStringLiteral("Bse"), QStringLiteral("mcx"), QStringLiteral("NSE")}));
    EXPECT_EQ(exchangePages, QList<int>{1}) << "a short page ends the exchange list";
    // The choice " MCX " is matched loosely, but what is stored is the exchange list's own
    // spelling and id.
    EXPECT_EQ(filter().exchangeName, std::optional<QString>(QStringLiteral("mcx")));
    EXPECT_EQ(filter().exchangeId, std::optional<qint64>(2));
    ASSERT_EQ(source->pageCalls.size(), 1);
    EXPECT_EQ(source->pageCalls.front()->query.pageSize, 50);
    EXPECT_EQ(source->pageCalls.front()->query.includeBanned, true);
    EXPECT_EQ(bloc->rows().size(), 50);
    EXPECT_TRUE(filter().symbolsHasNextPage);
    // The total comes from the server's count, so it is 70 while 50 rows are loaded.
    EXPECT_EQ(filter().symbolsTotalRecordCount, 70);

    // Two scroll signals: one further page.
    bloc->add(LoadNextBanScriptSymbolsEvent{});
    bloc->add(LoadNextBanScriptSymbolsEvent{});
    settle();
    // The number of calls shows that the second signal was ignored while the first was being
    // served. The row count alone would not, since a third page would have been empty.
    EXPECT_EQ(source->pageCalls.size(), 2);
    EXPECT_EQ(bloc->rows().size(), 70);
    EXPECT_FALSE(filter().symbolsHasNextPage);

    // An exchange not in the list: reset, no request.
    bloc->add(BanScriptExchangeSelectedEvent{QStringLiteral("LME")});
    settle();
    EXPECT_EQ(source->pageCalls.size(), 2);
    // The rows of the former exchange must not stay under a choice that could not be resolved.
    EXPECT_TRUE(bloc->rows().isEmpty());
    EXPECT_EQ(filter().symbolsTotalRecordCount, 0);
}

TEST_F(ScriptSettingsBlocTest, NseBansAreLoadedWholeAndFailuresKeepTheRows) {
    loadAndChoose(QStringLiteral("NSE"));
    // Unlike MCX, NSE goes on to the next page by itself, with no scroll signal, until the server
    // reports no more.
    EXPECT_EQ(source->pageCalls.size(), 3) << "120 rows in pages of 50";
    EXPECT_EQ(bloc->rows().size(), 120);
    EXPECT_FALSE(filter().symbolsHasNextPage);

    // A failed page of the split list keeps the rows and says why.
    bloc->add(LoadBanScriptSymbolsEvent{QString(), 1, true});
    settle();
    // The split list reads 100 rows a page and does not fetch NSE whole, so 20 of the 120 are left
    // for a further page.
    ASSERT_EQ(bloc->rows().size(), 100);
    // Swapped in after the first page has landed, so the failure hits the next page alone.
    source->answer = [](const ScriptMasterFake::PageCall&) -> Result<PagedListResult<SymbolSetting>> {
        return ServerFailure(QStringLiteral("Failed to fetch symbol settings (500)."));
    };
    bloc->add(LoadNextBanScriptSymbolsEvent{});
    settle();
    EXPECT_EQ(bloc->rows().size(), 100);
    // The flag has to fall after a failure as well, or the list would look as if it were still
    // loading.
    EXPECT_FALSE(filter().symbolsLoadingMore);
    EXPECT_EQ(filter().feedbackMessage,
              std::optional<QString>(QStringLiteral("Exception: Failed to fetch symbol settings (500).")));
}

// NSE's bans still going on at the bound of pages show the rows read, and the notice says they
// are not all of them.
TEST_F(ScriptSettingsBlocTest, NseBansStillGoingOnAtTheBoundSaySo) {
    source->answer = [](const ScriptMasterFake::PageCall& call) -> Result<PagedListResult<SymbolSetting>> {
        PagedListResult<SymbolSetting> page;
        const int size = call.query.pageSize;
        // Every page is full and claims a next one, so nothing in the answers would ever end the
        // loading.
        for (int i = (call.pageNumber - 1) * size; i < call.pageNumber * size; ++i)
            page.items.append(scriptSymbol(i + 1, scriptExchangeOf(call.exchangeId)));
        page.itemCount = int(page.items.size());
        page.totalRecordCount = 5200;
        page.pageNumber = call.pageNumber;
        page.pageSize = size;
        page.hasNextPage = true;
        return page;
    };
    loadAndChoose(QStringLiteral("NSE"));
    // The bound is what stops the loop: 5000 rows at 50 a page are 100 requests.
    EXPECT_EQ(source->pageCalls.size(), ScriptSettingsBloc::kNsePageCeiling);
    EXPECT_EQ(bloc->rows().size(), 5000);
    EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(QStringLiteral(
                                            "The list holds more than 5000 symbols; only those could be read.")));
}

// Answers for an earlier exchange or search that land after a later one are dropped.
TEST_F(ScriptSettingsBlocTest, LatePagesOfAnEarlierChoiceNeverLand) {
    bloc->add(LoadScriptSettingsEvent{});
    settle();
    // Set after the exchange list was loaded; from here on symbol pages wait for their gates.
    source->hold = true;
    for (int round = 0; round < 200; ++round) {
        source->pageCalls.clear();
        // Odd rounds ask for the split list and even ones for the ban list, so both ways of
        // loading are raced.
        const bool split = round % 2 == 1;
        bloc->add(LoadBanScriptSymbolsEvent{QString(), 1, split});
        bloc->add(BanScriptExchangeSelectedEvent{QStringLiteral("MCX")});
        settle();
        // The search changes just before the exchange does, so requests with different searches
        // and exchanges are under way together.
        bloc->add(BanScriptSearchChangedEvent{QStringLiteral("a%1").arg(round)});
        bloc->add(BanScriptExchangeSelectedEvent{QStringLiteral("NSE")});
        settle();
        bloc->add(LoadBanScriptSymbolsEvent{QStringLiteral("late"), 1, split});
        settle();
        // Release in a random order, and then whatever further NSE pages were asked for.
        QList<std::shared_ptr<ScriptMasterFake::PageCall>> pending = source->pageCalls;
        while (!pending.isEmpty()) {
            // This generator is seeded anew on each run, so the release order differs from run to
            // run.
            const qsizetype pick = QRandomGenerator::global()->bounded(pending.size());
            pending.takeAt(pick)->gate->release();
            settle();
            // NSE's ban list asks for page 2 once page 1 is answered, so releasing a gate can
            // create new calls. Those not yet open and not yet pending are added; otherwise the
            // load would never end.
            for (const auto& call : source->pageCalls)
                if (!call->gate->open && !pending.contains(call))
                    pending.append(call);
        }
        ASSERT_FALSE(bloc->rows().isEmpty()) << "round " << round;
        // MCX ids start at 1001, so an id below 1000 proves an NSE row.
        for (const ScriptSetting& row : bloc->rows())
            ASSERT_LT(row.id.toLongLong(), 1000) << "an MCX row among NSE's, round " << round;
        ASSERT_EQ(filter().search, QStringLiteral("late"));
        // Dropped answers must not leave the flag up: the last load ends it even when older
        // replies come after it.
        ASSERT_FALSE(filter().symbolsLoading);
    }
}

TEST_F(ScriptSettingsBlocTest, ASwitchMovesAtOnceAndComesBackWhenRefused) {
    loadAndChoose(QStringLiteral("MCX"));
    const QString id = bloc->rows().at(1).id; // not banned
    ASSERT_FALSE(bloc->rows().at(1).isBanned);
    // The answer as a whole says success but lists this id among its failures, and that is enough
    // to put the row back.
    source->banAnswer = SymbolBulkUpdateResult{true, QString(), {{id, QStringLiteral("locked")}}};
    source->hold = true; // the reload after a success would wait; the failure needs none
    bloc->add(BanScriptToggleStatusEvent{id, true, QStringLiteral("admin")});
    settle();
    ASSERT_EQ(source->banCalls.size(), 1);
    // The kind goes out in capitals although "admin" was given, and the id as a number.
    // QJsonObject keeps its keys sorted, which makes the exact text comparable.
    EXPECT_EQ(QJsonDocument(source->banCalls.front().second).toJson(QJsonDocument::Compact),
              QByteArray(R"([{"ban_by":"ADMIN","isBan":true,"symbol_id":1002}])"));
    EXPECT_FALSE(bloc->rows().at(1).isBanned) << "the refused row is put back";
    EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(id + QStringLiteral(": locked")));

    // An unknown kind is refused before anything is sent; ids that are no row do nothing.
    bloc->add(BanScriptToggleStatusEvent{id, true, QStringLiteral("operation")});
    bloc->add(BanScriptToggleStatusEvent{QStringLiteral("0"), true, QStringLiteral("ADMIN")});
    // "0" is no usable id and "99999" is not among the loaded rows. Neither changes the feedback,
    // which still holds the message about the ban kind.
    bloc->add(BanScriptToggleStatusEvent{QStringLiteral("99999"), true, QStringLiteral("ADMIN")});
    settle();
    EXPECT_EQ(source->banCalls.size(), 1);
    EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(QStringLiteral("Invalid ban type")));
    EXPECT_FALSE(bloc->rows().at(1).isBanned);

    // A success reloads the list from page 1.
    source->hold = false;
    source->banAnswer = SymbolBulkUpdateResult{true, QStringLiteral("ok"), {}};
    const qsizetype pagesBefore = source->pageCalls.size();
    bloc->add(BanScriptToggleStatusEvent{id, true, QStringLiteral("EXCHANGE")});
    settle();
    // One more request and no second one: an MCX reload reads page 1 and leaves the rest to
    // scrolling.
    ASSERT_EQ(source->pageCalls.size(), pagesBefore + 1);
    EXPECT_EQ(source->pageCalls.last()->pageNumber, 1);
}

TEST_F(ScriptSettingsBlocTest, BulkBansSendTheUsableIdsAndReportFailures) {
    loadAndChoose(QStringLiteral("MCX"));
    source->banAnswer = SymbolBulkUpdateResult{
        true,
        QStringLiteral("Done"),
        {{QStringLiteral("12"), QStringLiteral("x")}, {QStringLiteral("13"), QStringLiteral("y")}}};
    // " 12 " is trimmed and used; "a" and "-4" are not positive numbers and are left out, so two
    // rows are sent. Neither 12 nor 13 is among the loaded MCX rows, so a bulk ban does not need
    // them there.
    bloc->add(BanScriptBulkUpdateEvent{
        {QStringLiteral(" 12 "), QStringLiteral("13"), QStringLiteral("a"), QStringLiteral("-4")},
        QStringLiteral("master")});
    settle();
    ASSERT_EQ(source->banCalls.size(), 1);
    EXPECT_EQ(source->banCalls.front().first, std::optional<qint64>(77)) << "a master's ban names the master";
    EXPECT_EQ(source->banCalls.front().second.size(), 2);
    // The failed ids are added to the server's message in brackets, as id and reason, parted by
    // semicolons.
    EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(QStringLiteral("Done (12: x; 13: y)")));
    // Failed rows make the feedback a failure even though the server's own flag says success.
    EXPECT_FALSE(filter().feedbackIsSuccess);
    EXPECT_FALSE(filter().isUpdating);
    EXPECT_EQ(source->pageCalls.last()->pageNumber, 1) << "a partly failed update still reloads";

    struct Case {
        QStringList ids;
        QString banBy;
        QString storedProfile;
        QString message;
    };
    // One case for each check: nothing selected, unknown kind, no id that is a positive number,
    // and for a master's ban a stored profile that is no number or is 0.
    const Case refusals[] = {
        {{}, QStringLiteral("ADMIN"), QStringLiteral("77"), QStringLiteral("Select one or more symbols in the table")},
        {{QStringLiteral("5")}, QStringLiteral("operation"), QStringLiteral("77"), QStringLiteral("Invalid ban type")},
        {{QStringLiteral("x"), QStringLiteral("0")},
         QStringLiteral("ADMIN"),
         QStringLiteral("77"),
         QStringLiteral("No valid rows to update")},
        {{QStringLiteral("5")},
         QStringLiteral("MASTER"),
         QStringLiteral("abc"),
         QStringLiteral("Profile id missing; sign in again.")},
        {{QStringLiteral("5")},
         QStringLiteral("MASTER"),
         QStringLiteral("0"),
         QStringLiteral("Profile id missing; sign in again.")},
    };
    for (const Case& c : refusals) {
        // The bloc reads the profile when it handles the event, so this takes effect without
        // building a new one.
        storedProfileId = c.storedProfile;
        bloc->add(BanScriptBulkUpdateEvent{c.ids, c.banBy});
        settle();
        EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(c.message)) << c.message.toStdString();
        EXPECT_FALSE(filter().isUpdating);
    }
    EXPECT_EQ(source->banCalls.size(), 1) << "no refusal sent anything";

    // An unban names no master and has no "ban_by".
    source->banAnswer = SymbolBulkUpdateResult{true, QString(), {}};
    // The stored profile is still "0" from the last refusal, and the unban goes through all the
    // same because it does not use it.
    bloc->add(BanScriptBulkUnbanEvent{{QStringLiteral("5")}});
    settle();
    ASSERT_EQ(source->banCalls.size(), 2);
    EXPECT_EQ(source->banCalls.last().first, std::nullopt);
    EXPECT_FALSE(source->banCalls.last().second.at(0).toObject().contains(QStringLiteral("ban_by")));
    EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(QStringLiteral("Symbols unbanned.")));
    EXPECT_TRUE(filter().feedbackIsSuccess);
}

TEST_F(ScriptSettingsBlocTest, SplitCutDatesGoToTheCachedRows) {
    loadAndChoose(QStringLiteral("MCX"));
    bloc->add(LoadBanScriptSymbolsEvent{QString(), 1, true});
    settle();
    // The split list reads 100 a page, so all 70 MCX symbols are loaded at once.
    ASSERT_EQ(bloc->rows().size(), 70);
    const QString first = bloc->rows().at(0).id;
    // No cut date has been chosen yet, and that is reported although the row itself is valid.
    bloc->add(SplitScriptBulkUpdateEvent{{first}});
    settle();
    EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(QStringLiteral("Select Cut Date")));

    // A year below 1000 shows how the date is written out when it is sent further down.
    bloc->add(SplitScriptCutDateChangedEvent{QDate(900, 3, 5)});
    // The id is well formed but not among the loaded rows, so nothing is left to send.
    bloc->add(SplitScriptBulkUpdateEvent{{QStringLiteral("424242")}});
    settle();
    EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(QStringLiteral("No valid rows to update")));
    EXPECT_TRUE(source->symbolBulkCalls.isEmpty());

    bloc->add(SplitScriptBulkUpdateEvent{{QStringLiteral("424242"), first}});
    settle();
    ASSERT_EQ(source->symbolBulkCalls.size(), 1);
    // The unknown id is dropped without a word and the loaded one is still sent; a mixed selection
    // is no refusal.
    EXPECT_EQ(source->symbolBulkCalls.front().size(), 1);
    // Month and day are filled to two digits, the year is not: 5 March 900 goes out as
    // "900-03-05".
    EXPECT_EQ(source->symbolBulkCalls.front().at(0).toObject().value(QStringLiteral("cut_date")).toString(),
              QStringLiteral("900-03-05"));
    EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(QStringLiteral("Split script update finished.")));
    EXPECT_TRUE(filter().feedbackIsSuccess);
    EXPECT_TRUE(filter().splitScriptListMode);
    // The reload stays in split mode, which shows in its page size of 100; the ban list would ask
    // for 50.
    EXPECT_EQ(source->pageCalls.last()->query.pageSize, 100);
}

TEST_F(ScriptSettingsBlocTest, RolloverMappingsPageAndASaveIsChecked) {
    // An empty exchange leaves none chosen, which the first refusal below depends on.
    loadAndChoose(QString());
    bloc->add(LoadRolloverMappingsEvent{});
    settle();
    EXPECT_EQ(filter().rolloverMappings.size(), 50);
    bloc->add(LoadNextRolloverMappingsEvent{});
    bloc->add(LoadNextRolloverMappingsEvent{});
    settle();
    // The second signal is ignored while page 2 is on its way, so the page numbers are 1 and 2 and
    // no mapping is added twice.
    EXPECT_EQ(source->mappingPageCalls, (QList<int>{1, 2}));
    EXPECT_EQ(filter().rolloverMappings.size(), 60);
    bloc->add(LoadNextRolloverMappingsEvent{});
    settle();
    EXPECT_EQ(source->mappingPageCalls.size(), 2) << "after the last page nothing is asked";

    bloc->add(RolloverBulkUpdateEvent{});
    settle();
    EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(QStringLiteral("Select an exchange")));

    source->answer = [](const ScriptMasterFake::PageCall& call) -> Result<PagedListResult<SymbolSetting>> {
        PagedListResult<SymbolSetting> page;
        // Page 1 claims a next page and page 2 comes back empty and last, so following the pages
        // ends with the same three symbols.
        if (call.pageNumber == 1)
            page.items = {scriptSymbol(5, QStringLiteral("MCX"), QStringLiteral("GOLD")),
                          scriptSymbol(6, QStringLiteral("MCX"), QStringLiteral("GOLD")),
                          scriptSymbol(7, QStringLiteral("MCX"), QStringLiteral("SILVER"))};
        page.itemCount = int(page.items.size());
        page.pageNumber = call.pageNumber;
        page.pageSize = 100;
        page.hasNextPage = call.pageNumber == 1;
        return page;
    };
    bloc->add(RolloverExchangeSelectedEvent{QStringLiteral("mcx")});
    settle();
    EXPECT_FALSE(filter().rolloverDropdownSymbolsLoading);
    // The labels are "GOLD (5)", "GOLD (6)" and "SILVER", and the steps below choose by these
    // texts.
    ASSERT_EQ(filter().symbolDropdownItems().size(), 3);

    struct Step {
        std::optional<QString> from;
        std::optional<QString> to;
        QString message;
    };
    // The second step's "GOLD" is refused because it fits two symbols and is no label. In the
    // third the ids differ but both symbols are named GOLD, so the comparison goes by name.
    const Step refusals[] = {
        {QStringLiteral("GOLD (5)"), std::nullopt, QStringLiteral("Select To Symbol")},
        {QStringLiteral("GOLD"), QStringLiteral("SILVER"), QStringLiteral("Select From Symbol")},
        {QStringLiteral("GOLD (5)"), QStringLiteral("GOLD (6)"),
         QStringLiteral("From Symbol and To Symbol must be different")},
    };
    for (const Step& s : refusals) {
        bloc->add(RolloverFromSymbolChangedEvent{s.from.value_or(QString())});
        // A missing second symbol sends no event at all, so the field keeps what it had, which in
        // the first step is nothing.
        if (s.to)
            bloc->add(RolloverToSymbolChangedEvent{*s.to});
        bloc->add(RolloverBulkUpdateEvent{});
        settle();
        EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(s.message)) << s.message.toStdString();
    }
    EXPECT_TRUE(source->mappingSaves.isEmpty());

    // The first symbol is still "GOLD (5)" from the last refusal, so changing the second is enough
    // to make the pair valid.
    bloc->add(RolloverToSymbolChangedEvent{QStringLiteral("SILVER")});
    bloc->add(RolloverNotesChangedEvent{QStringLiteral("   ")});
    bloc->add(RolloverBulkUpdateEvent{});
    settle();
    ASSERT_EQ(source->mappingSaves.size(), 1);
    // The symbols go out by plain name without the id of the label, the exchange as its number,
    // and notes made of spaces as an empty text.
    EXPECT_EQ(
        QJsonDocument(source->mappingSaves.front()).toJson(QJsonDocument::Compact),
        QByteArray(R"([{"exchange_id":2,"from_symbol":"GOLD","is_active":true,"notes":"","to_symbol":"SILVER"}])"));
    EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(QStringLiteral("Rollover mappings updated.")));
    EXPECT_TRUE(filter().feedbackIsSuccess);
    EXPECT_EQ(source->mappingPageCalls.last(), 1) << "the mappings reload from page 1";

    // Refused by the server: a failure with its message.
    source->mappingAnswer = SymbolBulkUpdateResult{false, QStringLiteral("duplicate mapping"), {}};
    // The choices outlive a successful save, so the same pair can be sent again without choosing
    // anew and reaches the server.
    bloc->add(RolloverBulkUpdateEvent{});
    settle();
    EXPECT_EQ(filter().feedbackMessage, std::optional<QString>(QStringLiteral("duplicate mapping")));
    EXPECT_FALSE(filter().feedbackIsSuccess);

    // Clearing the exchange also clears its symbols and the chosen one, which would otherwise
    // point into a list that is gone.
    bloc->add(RolloverExchangeSelectedEvent{QString()});
    settle();
    EXPECT_TRUE(filter().symbols.isEmpty());
    EXPECT_FALSE(filter().rolloverFromSymbolDropdownValue);
}

// The catalogue decides between its list and a fetch; the use case fetches the whole exchange,
// words a failure, filters the open symbols, and asks nothing for exchange 0.
TEST(GetSymbolsForExchangeTest, FetchesThroughTheCatalogueAndKeepsTheOpenOnes) {
    auto source = std::make_shared<ScriptMasterFake>();
    SymbolSetting open = scriptSymbol(1, QStringLiteral("MCX"));
    // The status is left empty here, the case that must count as open.
    SymbolSetting blank = scriptSymbol(2, QStringLiteral("MCX"));
    SymbolSetting closed = scriptSymbol(3, QStringLiteral("MCX"));
    open.status = QStringLiteral("OPEN");
    closed.status = QStringLiteral("closed");
    source->wholeExchange = QList<SymbolSetting>{open, blank, closed};
    QList<bool> refreshes;
    // Empty at first, so that a failed fetch reaches the caller; filled later to show the
    // fallback.
    std::optional<QList<SymbolSetting>> stored; // the catalogue's list, when it has one
    GetSymbolsForExchange::CatalogRead catalog =
        [&](qint64, bool forceRefresh,
            GetSymbolsForExchange::Fetch fetch) -> QCoro::Task<Result<QList<SymbolSetting>>> {
        refreshes.append(forceRefresh);
        auto fetching = fetch();
        Result<QList<SymbolSetting>> got = co_await fetching;
        // A stored list hides the failure of the fetch; without one the failure is passed on as it
        // is.
        if (got.isFailure() && stored)
            co_return *stored;
        co_return got;
    };
    GetSymbolsForExchange use(source, catalog);

    GetSymbolsForExchangeParams params;
    params.exchangeId = 2;
    params.exchangeName = QStringLiteral("MCX");
    params.openOnly = true;
    params.forceRefresh = true;
    const std::optional<Result<QList<SymbolSetting>>> openOnes = test::runTask(use.call(params));
    ASSERT_TRUE(openOnes && !openOnes->isFailure());
    ASSERT_EQ(openOnes->value().size(), 2) << "an empty status counts as open";
    EXPECT_EQ(openOnes->value().at(1).symbolId, 2);
    // The wish to refresh reaches the catalogue unchanged.
    EXPECT_EQ(refreshes, QList<bool>{true});
    ASSERT_EQ(source->wholeExchangeCalls.size(), 1);
    EXPECT_EQ(source->wholeExchangeCalls.front(), (QPair<qint64, QString>(2, QStringLiteral("MCX"))));

    source->wholeExchange = ServerFailure(QStringLiteral("Failed to fetch symbol settings (500)."));
    // Switched off so that the closed symbol stored below is not filtered away.
    params.openOnly = false;
    const auto failed = test::runTask(use.call(params));
    ASSERT_TRUE(failed && failed->isFailure());
    // The source's words are kept and "Exception: " is put in front of them.
    EXPECT_EQ(failed->failure().message(), QStringLiteral("Exception: Failed to fetch symbol settings (500)."));
    stored = QList<SymbolSetting>{closed};
    const auto fallback = test::runTask(use.call(params));
    ASSERT_TRUE(fallback && !fallback->isFailure());
    EXPECT_EQ(fallback->value().size(), 1) << "the stored list, without a sign of the failure";

    params.exchangeId = 0;
    const auto none = test::runTask(use.call(params));
    ASSERT_TRUE(none && !none->isFailure());
    EXPECT_TRUE(none->value().isEmpty());
    // The three fetches are the successful one, the failed one and the one replaced by the stored
    // list; the last call added none.
    EXPECT_EQ(source->wholeExchangeCalls.size(), 3) << "exchange 0 asks for nothing";
}

} // namespace
} // namespace brakenvale::symbol_settings
