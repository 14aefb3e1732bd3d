/*
 * Drives ExchangeSettingsBloc with events and checks the state it publishes and the calls it
 * makes, using in-memory fakes for the repository, the symbol master and the lookup cache. A test
 * sets the fake's fields, adds an event, then waits with waitUntil for the state to show the
 * outcome. Where order matters, the fakes park calls on gates, and the test opens those gates by
 * index, in call order, to choose which reply arrives first. Refusals are checked straight after
 * the event is added, without a wait, so those checks must stay synchronous in the bloc.
 */
#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/exchange_settings/domain/symbol_lookup_cache.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "tests/support/run_task.h"
#include "tests/support/signal_once.h"

#include <QObject>

#include <algorithm>
#include <deque>
#include <memory>

#include <gtest/gtest.h>

namespace brakenvale::exchange_settings {
namespace {

using test::waitUntil;

// T has to be given explicitly where the argument is not already the payload type, as with a
// braced list, because T is deduced from the argument.
template <class T>
ApiParser<T> fakeOk(T value) {
    ApiParser<T> p;
    p.data = std::move(value);
    p.statusType = ApiResponseType::success;
    return p;
}

// T cannot be deduced from the message, so callers name the payload type. The data member is left
// as ApiParser creates it.
template <class T>
ApiParser<T> fakeFailed(const QString& message) {
    ApiParser<T> p;
    p.message = message;
    p.statusType = ApiResponseType::failure;
    return p;
}

// The sequence follows the id, so records built in id order are also in sequence order. The record
// is not marked deleted here; tests that need a deleted exchange set isDeleted afterwards.
ExchangeSettingApiRecord fakeExchange(qint64 id, const QString& name, bool active = true) {
    ExchangeSettingApiRecord r;
    r.id = id;
    r.name = name;
    r.isActive = active;
    r.sequence = int(id);
    return r;
}

// A repository whose replies the test holds back while `gated` is set and then answers in any
// order: every held call waits on a gate of its own.
class FakeExchangeRepository final : public ExchangeSettingsRepository {
public:
    // One parked call. The gate's object name doubles as its state: empty means closed, and
    // setting a name emits the signal the call is waiting for. The label lets a test check which
    // call was parked.
    struct Held {
        std::unique_ptr<QObject> gate = std::make_unique<QObject>();
        QString what;
    };

    // Read at the moment a call is made. Clearing it does not release calls already parked; those
    // still need open().
    bool gated = false;
    // Kept in call order, and opened entries stay in place, so an index remains valid until a test
    // clears the deque.
    std::deque<Held> held;
    QList<QString> searches;
    QList<int> pageSizes;
    QList<ExchangeSettingApiRecord> exchanges;
    QList<qint64> holidayFailures; // exchange ids whose holiday reads fail
    int failHolidayWriteAt = 0;    // the n-th holiday write (1-based) fails; 0: none
    // Counts failed writes too, since it goes up before the outcome is chosen. Tests reset it to 0
    // per case so that failHolidayWriteAt counts from the start of that case.
    int holidayWrites = 0;
    // Filled when a read is asked for, before it is parked, so it shows requests whether or not
    // they were answered.
    QList<qint64> holidayReads;
    ExchangeSettingsBatchUpdateResponse batch;
    int slotDeletes = 0;
    int slotsPerExchange = 1;
    QString failListFor; // a list read with this search fails
    // The total reported with each symbol page. Left empty, the reply carries no total and the
    // bloc has to judge from the page's size whether more follows.
    std::optional<int> symbolTotal;
    // Upper limit on the rows in one reply. The reply still reports a page size of 100, so 99 here
    // produces a short page.
    int symbolRowsPerPage = 100;
    // Pairs of exchange id and page number in the order asked. A request without an exchange id is
    // recorded with id 0.
    QList<QPair<qint64, int>> symbolPagesAsked;

    // Qt emits objectNameChanged only when the name really changes, so opening the same gate twice
    // releases nothing the second time. An index past the end throws, because at() is
    // range-checked.
    void open(std::size_t index) { held.at(index).gate->setObjectName(QStringLiteral("open")); }
    // Counts parked calls whose gate is still unnamed. It differs from held.size(), which also
    // includes calls already released.
    qsizetype waiting() const {
        return std::count_if(held.begin(), held.end(), [](const Held& h) { return h.gate->objectName().isEmpty(); });
    }

    QCoro::Task<ApiParser<ExchangeSettingsListResponse>> getExchangeSettings(int, int pageSize,
                                                                             QString search) override {
        searches.append(search);
        pageSizes.append(pageSize);
        // The request is recorded above this line and the reply is built below it. The reply
        // therefore uses the exchanges and failListFor as they are once the gate has opened, not
        // as they were when the call was made.
        co_await hold(QStringLiteral("list ") + search);
        if (!failListFor.isEmpty() && search == failListFor)
            co_return fakeFailed<ExchangeSettingsListResponse>(QStringLiteral("List unavailable"));
        ExchangeSettingsListResponse reply;
        reply.success = true;
        for (const ExchangeSettingApiRecord& r : exchanges)
            if (search.isEmpty() || r.name.contains(search, Qt::CaseInsensitive))
                reply.data.records.append(r);
        co_return fakeOk(reply);
    }
    QCoro::Task<ApiParser<QString>> createExchange(ExchangeMarketScheduleInput, QString, int, QString) override {
        co_return fakeOk(QString());
    }
    QCoro::Task<ApiParser<ExchangeSettingApiRecord>> updateExchange(qint64 id, ExchangeMarketScheduleInput,
                                                                    QString name) override {
        // Writes to an exchange are not parked, even while gated is set. After an
        // UpdateExchangeEvent the next parked call is therefore the list reload that follows it.
        co_return fakeOk(fakeExchange(id, name));
    }
    QCoro::Task<ApiParser<ExchangeSettingApiRecord>>
    updateExchangeMarketSchedule(qint64 id, ExchangeMarketScheduleInput) override {
        co_return fakeOk(fakeExchange(id, QString()));
    }
    QCoro::Task<ApiParser<QString>> deleteExchange(qint64, QString) override { co_return fakeOk(QString()); }
    QCoro::Task<ApiParser<ExchangeSettingsBatchUpdateResponse>>
    batchUpdateExchangeSettings(QList<QJsonObject>) override {
        // Answers with whatever the test put in batch. The transport always succeeds here; a
        // refused batch is expressed by batch.success being false.
        co_return fakeOk(batch);
    }
    QCoro::Task<ApiParser<QList<ExchangeSessionSlot>>> getExchangeSessionSlots(qint64 exchangeId) override {
        co_await hold(QStringLiteral("slots"));
        QList<ExchangeSessionSlot> slots;
        for (int i = 0; i < slotsPerExchange; ++i) {
            ExchangeSessionSlot slot;
            // Ids are the exchange id times ten plus the position: exchange 4 with one slot gets
            // 40, exchange 1 with two slots gets 10 and 11. The delete tests rely on these
            // numbers.
            slot.id = exchangeId * 10 + i;
            slot.exchangeId = exchangeId;
            slots.append(slot);
        }
        co_return fakeOk(slots);
    }
    QCoro::Task<ApiParser<ExchangeSessionSlot>> createExchangeSessionSlot(qint64, ExchangeSessionSlotInput) override {
        co_return fakeOk(ExchangeSessionSlot());
    }
    QCoro::Task<ApiParser<ExchangeSessionSlot>> updateExchangeSessionSlot(ExchangeSessionSlotInput, qint64) override {
        co_return fakeOk(ExchangeSessionSlot());
    }
    QCoro::Task<ApiParser<QString>> deleteExchangeSessionSlot(qint64) override {
        // Deletes are counted and answered at once, never parked, so a test can hold a slot read
        // and still let a delete finish.
        ++slotDeletes;
        co_return fakeOk(QString());
    }
    QCoro::Task<ApiParser<QList<ExchangeHoliday>>> getExchangeHolidays(qint64 exchangeId, QString name) override {
        holidayReads.append(exchangeId);
        co_await hold(QStringLiteral("holidays ") + name);
        // A failure carries the exchange name in its message, which lets a test tell from the
        // shown error which read failed.
        if (holidayFailures.contains(exchangeId))
            co_return fakeFailed<QList<ExchangeHoliday>>(QStringLiteral("No holidays for ") + name);
        ExchangeHoliday holiday;
        holiday.id = exchangeId;
        holiday.exchangeName = name;
        // The day is the exchange id padded to two digits, so exchange 9 gets 2025-01-09 and a
        // higher id means a later date. Ids above 31 would not give a real January date.
        holiday.holidayDate = QStringLiteral("2025-01-%1").arg(exchangeId, 2, 10, QLatin1Char('0'));
        co_return fakeOk(QList<ExchangeHoliday>{holiday});
    }
    QCoro::Task<ApiParser<QString>> createExchangeHoliday(qint64 id, QString, QDateTime, QDateTime) override {
        co_return holidayWrite(QStringLiteral("Created for %1").arg(id));
    }
    QCoro::Task<ApiParser<QString>> updateExchangeHoliday(qint64 id, QString, QDateTime, QDateTime) override {
        co_return holidayWrite(QStringLiteral("Updated %1").arg(id));
    }
    QCoro::Task<ApiParser<QString>> deleteExchangeHoliday(qint64 id) override {
        co_return holidayWrite(QStringLiteral("Deleted %1").arg(id));
    }
    QCoro::Task<ApiParser<QString>> createAdminSymbol(AdminSymbolCreateInput) override {
        co_return fakeOk(QStringLiteral("Symbol created."));
    }
    QCoro::Task<ApiParser<QString>> deleteAdminSymbol(qint64, QString) override { co_return fakeOk(QString()); }
    QCoro::Task<ApiParser<PagedListResult<DefaultSymbol>>> getDefaultSymbols(QString exchange,
                                                                             std::optional<qint64> exchangeId,
                                                                             int pageNumber,
                                                                             std::optional<bool>) override {
        symbolPagesAsked.append(qMakePair(exchangeId.value_or(0), pageNumber));
        PagedListResult<DefaultSymbol> page;
        page.pageNumber = pageNumber;
        page.pageSize = 100;
        page.totalRecordCount = symbolTotal;
        // Row ids run on across pages: page 1 starts at 1, page 2 at 101. Pages are therefore
        // distinct and never repeat a symbol.
        const int first = (pageNumber - 1) * 100;
        // With a total of 250 and 100 rows per page, page 3 has 250 - 200 = 50 rows, and page 4
        // would be -50, clamped to 0. Without a total the offset cancels out, so each page is
        // filled with symbolRowsPerPage rows. That field must not be negative, since clamp needs
        // its lower bound to be no greater than its upper one.
        const int count = std::clamp(symbolTotal.value_or(symbolRowsPerPage + first) - first, 0, symbolRowsPerPage);
        for (int i = 0; i < count; ++i) {
            DefaultSymbol row;
            row.symbolId = first + i + 1;
            row.sequence = first + i + 1;
            row.exchange = exchange;
            page.items.append(row);
        }
        page.itemCount = count;
        co_return fakeOk(page);
    }
    QCoro::Task<ApiParser<DefaultSymbolWatchlistBulkUpdateResult>>
    bulkUpdateDefaultSymbolWatchlist(QString exchange, qint64, QList<DefaultSymbolBulkUpdateItem>) override {
        // The exchange name goes into the label so that a test can see whose bulk update reached
        // the repository first.
        co_await hold(QStringLiteral("bulk ") + exchange);
        co_return fakeOk(DefaultSymbolWatchlistBulkUpdateResult());
    }
    QCoro::Task<ApiParser<DefaultSymbolWatchlistUpdateResult>> updateDefaultSymbolWatchlist(QString, qint64, int, bool,
                                                                                            qint64) override {
        co_return fakeOk(DefaultSymbolWatchlistUpdateResult());
    }
    // The callback is dropped, so this fake never announces a write. Reloads seen in these tests
    // come from the bloc's own handling of the event.
    void watchWrites(QObject*, std::function<void()>) override {}

private:
    // Each fake call that can be delayed awaits the result of this. Ungated, the signal has no
    // sender and the call goes straight on; gated, it gets a new gate at the end of held and stays
    // suspended until open() names that gate.
    test::SignalOnce hold(const QString& what) {
        if (!gated)
            return test::SignalOnce(static_cast<QObject*>(nullptr), &QObject::objectNameChanged);
        held.push_back(Held{std::make_unique<QObject>(), what});
        return test::SignalOnce(held.back().gate.get(), &QObject::objectNameChanged);
    }
    // Shared by creating, updating and deleting holidays, so failHolidayWriteAt counts across the
    // three kinds. The counter is at least 1 when compared, which is why 0 means that no write
    // fails.
    ApiParser<QString> holidayWrite(const QString& text) {
        ++holidayWrites;
        if (holidayWrites == failHolidayWriteAt)
            return fakeFailed<QString>(QStringLiteral("Server busy"));
        return fakeOk(text);
    }
};

// Records how often the bloc asks for the symbol lookup cache to be emptied; there is no cache
// behind it.
struct CountingSymbolCache final : SymbolLookupCacheClearer {
    int cleared = 0;
    void clearSymbolLookupCache() override { ++cleared; }
};

// Gives each test a new repository, cache counter and bloc, plus a list of the states published
// since the last clear. The fakes are shared with the bloc, so a test can change their fields
// while work is under way.
class ExchangeSettingsBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        repository = std::make_shared<FakeExchangeRepository>();
        cache = std::make_shared<CountingSymbolCache>();
        bloc = std::make_unique<ExchangeSettingsBloc>(repository, cache);
        // Stores a copy of the state at each change, so a test can find a message that a later
        // state no longer carries. An empty list also serves as proof that an event changed
        // nothing.
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { states.append(bloc->state()); });
    }
    void TearDown() override {
        // The bloc goes first, so replies released below arrive after it is gone. The loop reads
        // the size again on each pass and uses an index, which also covers calls that get parked
        // while earlier ones are being released.
        bloc.reset();
        // Open what is still held so that no coroutine stays suspended past the test.
        for (std::size_t i = 0; i < repository->held.size(); ++i)
            repository->open(i);
    }

    // Must run with gated off, or the list read stays parked and the wait fails. The assertion
    // leaves just this helper: after a failure the calling test carries on.
    void loadExchanges(const QList<ExchangeSettingApiRecord>& records) {
        repository->exchanges = records;
        bloc->add(LoadExchangeSettingsEvent{});
        ASSERT_TRUE(waitUntil([this] { return bloc->state().status == LoadStatus::loaded; }));
    }
    // True when no holiday, batch or exchange work is flagged as running. It is also true before
    // an event has changed anything, which is why the holiday write test waits for a recorded
    // state as well.
    bool settled() const {
        const ExchangeSettingsState& s = bloc->state();
        return !s.holidaysLoading && !s.holidaySubmitting && !s.holidayDeletingId && !s.batchSubmitting &&
               !s.exchangeUpdatingId;
    }

    std::shared_ptr<FakeExchangeRepository> repository;
    std::shared_ptr<CountingSymbolCache> cache;
    std::unique_ptr<ExchangeSettingsBloc> bloc;
    QList<ExchangeSettingsState> states;
};

TEST_F(ExchangeSettingsBlocTest, TheNewestOfTwoSearchesIsShownWhateverOrderTheyAnswerIn) {
    repository->exchanges = {fakeExchange(1, QStringLiteral("NSE")), fakeExchange(2, QStringLiteral("MCX"))};
    repository->gated = true;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Indexes start at 0 again for this round. The three gates of the round before have been
        // opened by now, so no suspended call loses its gate.
        repository->held.clear();
        bloc->add(LoadExchangeSettingsEvent{QStringLiteral("NSE")});
        bloc->add(LoadExchangeSettingsEvent{QStringLiteral("MCX")});
        // Both searches must be parked as soon as they are added. The second is not queued behind
        // the first, so the bloc itself has to discard the older reply.
        ASSERT_EQ(repository->held.size(), 2u);
        // Odd rounds answer the older search last.
        repository->open(round % 2 ? 1 : 0);
        repository->open(round % 2 ? 0 : 1);
        ASSERT_TRUE(waitUntil([this] { return bloc->state().status == LoadStatus::loaded; }));
        // Gives an overtaken reply that is still pending its chance to arrive before the list is
        // checked. Without this, a late NSE reply could slip past the checks.
        QCoreApplication::processEvents();
        ASSERT_EQ(bloc->state().exchangeRecords.size(), 1);
        EXPECT_EQ(bloc->state().exchangeRecords.first().name, QStringLiteral("MCX"));
        // Neither name contains this text, so the reply is empty and clears the list. The next
        // round then cannot pass on the MCX row left by this one. The call is the third one parked
        // in the round, hence index 2.
        bloc->add(LoadExchangeSettingsEvent{QStringLiteral("reset")});
        repository->open(2);
        ASSERT_TRUE(waitUntil([this] { return bloc->state().exchangeRecords.isEmpty(); }));
    }
}

// A load overtaken by an edit's reload, which then fails, still ends its loading.
TEST_F(ExchangeSettingsBlocTest, ALoadOvertakenByAReloadStillEndsItsLoading) {
    loadExchanges({fakeExchange(1, QStringLiteral("NSE")), fakeExchange(2, QStringLiteral("MCX"))});
    repository->gated = true;
    // Matches the search sent with the update below, so the reload fails while the NSE load can
    // still succeed.
    repository->failListFor = QStringLiteral("MC");
    bloc->add(LoadExchangeSettingsEvent{QStringLiteral("NSE")});
    const ExchangeMarketScheduleInput schedule =
        ExchangeMarketScheduleInput::fromApi(QStringLiteral("MON"), {}, {}, {}, {}, true, false, false, false, {});
    bloc->add(UpdateExchangeEvent{2, QStringLiteral("MCX"), schedule, QStringLiteral("MC")});
    // Index 0 is the NSE load and index 1 the reload, which is parked once the update itself has
    // been answered.
    ASSERT_TRUE(waitUntil([this] { return repository->held.size() == 2; }));
    repository->open(1);
    ASSERT_TRUE(waitUntil([this] { return bloc->state().errorMessage == u"List unavailable"; }));
    // The failed reload reports its error but must not end the loading, because the earlier load
    // is still waiting for its reply.
    EXPECT_EQ(bloc->state().status, LoadStatus::loading);
    // This reply holds one row, NSE. The two rows expected at the end are those of the first load,
    // so a count of 1 would mean that the overtaken reply had been applied.
    repository->open(0);
    ASSERT_TRUE(waitUntil([this] { return bloc->state().status == LoadStatus::loaded; }));
    // The load was overtaken: it settles the status but does not bring back its older list.
    EXPECT_EQ(bloc->state().exchangeRecords.size(), 2);
}

TEST_F(ExchangeSettingsBlocTest, ReloadsAskTwentyWithASearchAndAHundredWithout) {
    loadExchanges({fakeExchange(1, QStringLiteral("NSE"))});
    for (const QString& search : {QStringLiteral("ns"), QString()}) {
        repository->pageSizes.clear();
        ExchangeMarketScheduleInput schedule =
            ExchangeMarketScheduleInput::fromApi(QStringLiteral("MON"), {}, {}, {}, {}, true, false, false, false, {});
        bloc->add(UpdateExchangeEvent{1, QStringLiteral("NSE"), schedule, search});
        ASSERT_TRUE(waitUntil([this] { return bloc->state().successMessage == u"Exchange updated."; }));
        // The whole list is compared, so a second reload would fail the check as well. The braces
        // matter: they build a list with one element, {20} or {100}, where parentheses would build
        // a list of that length.
        EXPECT_EQ(repository->pageSizes, QList<int>{search.isEmpty() ? 100 : 20});
        EXPECT_FALSE(bloc->state().exchangeUpdatingId);
    }
}

TEST_F(ExchangeSettingsBlocTest, BatchMessageCountsTheFailedExchanges) {
    loadExchanges({fakeExchange(1, QStringLiteral("NSE"))});
    struct Case {
        bool success;
        const char* message;
        QList<qint64> failed;
        // An absent value and an empty string are different outcomes. A successful batch with no
        // server text sets an empty success message, while a failed one sets no success message
        // and falls back to a fixed error text.
        std::optional<QString> shownSuccess;
        std::optional<QString> shownError;
    };
    const Case cases[] = {
        {true, "Saved", {3, 4}, QStringLiteral("Saved (2 failed)"), std::nullopt},
        {true, "Saved", {}, QStringLiteral("Saved"), std::nullopt},
        {true, "", {}, QString(), std::nullopt},
        {false, "", {}, std::nullopt, QStringLiteral("Batch update was not successful.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        repository->batch.success = c.success;
        repository->batch.message = QString::fromLatin1(c.message);
        // Just the number of ids reaches the message: {3, 4} turns "Saved" into "Saved (2
        // failed)". They need not be among the exchanges that were submitted.
        repository->batch.failedExchangeIds = c.failed;
        bloc->add(SubmitExchangeSequenceUpdatesEvent{{ExchangeSequenceUpdateItem{1, 2}}});
        ASSERT_TRUE(waitUntil([this] { return !bloc->state().batchSubmitting; }));
        EXPECT_EQ(bloc->state().successMessage, c.shownSuccess);
        EXPECT_EQ(bloc->state().errorMessage, c.shownError);
    }
}

TEST_F(ExchangeSettingsBlocTest, HolidaysOfNineExchangesAreAskedInGroupsOfFour) {
    QList<ExchangeSettingApiRecord> records;
    for (qint64 id = 1; id <= 10; ++id)
        records.append(fakeExchange(id, QStringLiteral("EX%1").arg(id), id != 9));
    records.last().isDeleted = true; // the tenth is deleted; the ninth, switched off, still has holidays
    loadExchanges(records);
    repository->gated = true;
    repository->holidayFailures = {3};
    // Without an exchange in the filter, holidays are read for each exchange that is not deleted,
    // which makes nine of the ten.
    bloc->add(UpdateHolidayFiltersEvent{});
    QList<qsizetype> groups;
    std::size_t opened = 0;
    while (groups.size() < 3) {
        ASSERT_TRUE(waitUntil([this] { return repository->waiting() > 0; }));
        // The wait ends with the first parked call. Processing events lets the rest of the group
        // arrive, and would also bring out a fifth call if the limit of four were not kept.
        QCoreApplication::processEvents();
        groups.append(repository->waiting());
        // Opening a group starts the next one at once: open only what was held before.
        for (const std::size_t end = repository->held.size(); opened < end; ++opened)
            repository->open(opened);
    }
    // Nine reads split into 4 + 4 + 1. A next group appears only after the gates of the one before
    // it have been opened.
    EXPECT_EQ(groups, (QList<qsizetype>{4, 4, 1}));
    ASSERT_TRUE(waitUntil([this] { return !bloc->state().holidaysLoading; }));
    // One failing exchange among several is silent; the rest are shown, latest date first.
    EXPECT_FALSE(bloc->state().errorMessage);
    // Nine reads less the failed one of exchange 3 leave eight holidays. EX9 comes first with
    // 2025-01-09, which also shows that the switched-off exchange was read.
    ASSERT_EQ(bloc->state().holidays.size(), 8);
    EXPECT_EQ(bloc->state().holidays.first().exchangeName, QStringLiteral("EX9"));

    // Filtered to the one failing exchange, the failure is shown and the list emptied.
    repository->gated = false;
    bloc->add(UpdateHolidayFiltersEvent{3});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().errorMessage.has_value(); }));
    EXPECT_EQ(*bloc->state().errorMessage, QStringLiteral("No holidays for EX3"));
    EXPECT_TRUE(bloc->state().holidays.isEmpty());
    // An inactive exchange as filter asks nothing.
    repository->holidayReads.clear();
    // Exchange 10 is the one marked deleted above.
    bloc->add(UpdateHolidayFiltersEvent{10});
    ASSERT_TRUE(waitUntil([this] { return settled(); }));
    EXPECT_TRUE(repository->holidayReads.isEmpty());
}

// A bulk holiday write that stops part-way reloads the list and says how many went through.
TEST_F(ExchangeSettingsBlocTest, APartlyFailedHolidayWriteReloadsAndCountsWhatSucceeded) {
    QList<ExchangeSettingApiRecord> records;
    for (qint64 id = 1; id <= 5; ++id)
        records.append(fakeExchange(id, QStringLiteral("EX%1").arg(id)));
    loadExchanges(records);
    // Serves as both start and end in the cases below. Equal times are accepted; an end before the
    // start is refused, as HolidayChecksSendNothing shows.
    const QDateTime start = holiday_time::fromIndiaWallClock(QDate(2025, 1, 26), QTime(9, 0));
    struct Case {
        // The cases send different event types, so each carries a function that adds its own event
        // instead of the event itself.
        std::function<void(ExchangeSettingsBloc&)> send;
        int failAt;
        QString error; // empty: no error
        bool reloads;
    };
    // If some writes succeeded before the failure, the error gives the count and the list is read
    // again: failing at write 3 of 5 gives "2 of 5". If the first write fails, nothing has
    // changed, so the server's message is shown alone and there is no reload. With failAt 0 all
    // writes succeed and the list is reloaded.
    const Case cases[] = {
        {[&](ExchangeSettingsBloc& b) {
             b.add(CreateExchangeHolidayEvent{{1, 2, 3, 4, 5}, QStringLiteral("Day"), start, start});
         },
         3, QStringLiteral("Holiday created for 2 of 5 exchanges: Server busy"), true},
        {[&](ExchangeSettingsBloc& b) {
             b.add(CreateExchangeHolidayEvent{{1, 2}, QStringLiteral("Day"), start, start});
         },
         1, QStringLiteral("Server busy"), false},
        {[&](ExchangeSettingsBloc& b) {
             b.add(UpdateExchangeHolidayEvent{{7, 8, 9}, QStringLiteral("Day"), start, start});
         },
         3, QStringLiteral("Updated 2 of 3 holidays: Server busy"), true},
        {[&](ExchangeSettingsBloc& b) {
             b.add(DeleteExchangeHolidayEvent{{7, 8}});
         },
         2, QStringLiteral("Deleted 1 of 2 holidays: Server busy"), true},
        {[&](ExchangeSettingsBloc& b) {
             b.add(DeleteExchangeHolidayEvent{{7, 8}});
         },
         0, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        repository->holidayWrites = 0;
        repository->failHolidayWriteAt = c.failAt;
        repository->holidayReads.clear();
        states.clear();
        c.send(*bloc);
        // settled() alone would be true before the work had begun. The recorded state shows that
        // the event has taken effect.
        ASSERT_TRUE(waitUntil([this] { return !states.isEmpty() && settled(); }));
        QCoreApplication::processEvents();
        // Looks through the recorded states and not just the final one, so the check does not
        // depend on the message outlasting the reload.
        const bool sawError = std::any_of(states.begin(), states.end(),
                                          [&c](const ExchangeSettingsState& s) { return s.errorMessage == c.error; });
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(sawError);
        }
        EXPECT_EQ(!repository->holidayReads.isEmpty(), c.reloads);
        if (c.failAt > 0) {
            // Failing at 3 of 5 must leave the counter at 3: the writes run one after another, and
            // the fourth and fifth are never sent.
            EXPECT_EQ(repository->holidayWrites, c.failAt); // stopped at the failure
        }
    }
}

TEST_F(ExchangeSettingsBlocTest, HolidayChecksSendNothing) {
    loadExchanges({fakeExchange(7, QStringLiteral("NSE"))});
    const QDateTime start = holiday_time::fromIndiaWallClock(QDate(2025, 1, 26), QTime(9, 0));
    // Each case breaks one rule and keeps the others valid, so the message shows which check
    // refused it. Ids of 0 and below do not count as exchanges, which leaves {0, -1} with nothing
    // to apply to. The last case ends one minute before it starts.
    const std::pair<CreateExchangeHolidayEvent, const char*> cases[] = {
        {{{0, -1}, QStringLiteral("Day"), start, start}, "No exchanges available to apply this holiday."},
        {{{7}, QStringLiteral("  "), start, start}, "Enter a holiday name."},
        {{{7}, QStringLiteral("Day"), QDateTime(), start}, "Enter a valid holiday start and end date and time."},
        {{{7}, QStringLiteral("Day"), start, start.addSecs(-60)},
         "Holiday end date and time cannot be before start date and time."},
    };
    for (const auto& [event, message] : cases) {
        bloc->add(event);
        EXPECT_EQ(bloc->state().errorMessage, QString::fromLatin1(message));
    }
    EXPECT_EQ(repository->holidayWrites, 0);
    // An update naming no real holiday does nothing at all.
    states.clear();
    // Unlike a create with the same ids, this sets no error either: no state is published.
    bloc->add(UpdateExchangeHolidayEvent{{0, -1}, QStringLiteral("Day"), start, start});
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(ExchangeSettingsBlocTest, TheLastSlotOfTheOpenExchangeCannotBeDeleted) {
    bloc->add(LoadExchangeSessionSlotsEvent{4});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().sessionSlots.size() == 1; }));
    // Slot 40 is the only one the fake returns for exchange 4. The refusal comes before any
    // request, so the delete counter stays at 0.
    bloc->add(DeleteExchangeSessionSlotEvent{4, 40});
    EXPECT_EQ(bloc->state().errorMessage,
              QStringLiteral("At least one timing slot is required. You cannot delete the last slot."));
    EXPECT_EQ(repository->slotDeletes, 0);
    // Slots shown for another exchange do not hold the delete back.
    bloc->add(DeleteExchangeSessionSlotEvent{5, 50});
    ASSERT_TRUE(waitUntil([this] { return repository->slotDeletes == 1 && !bloc->state().sessionSlotDeletingId; }));
}

// While an exchange's slots are read again, the slots the market timings hold for it decide
// whether one may go: two shown, one can be deleted.
TEST_F(ExchangeSettingsBlocTest, ASlotCanBeDeletedWhileTheExchangesSlotsAreReadAgain) {
    repository->exchanges = {fakeExchange(1, QStringLiteral("NSE"))};
    repository->slotsPerExchange = 2;
    bloc->add(LoadMarketTimingsEvent{});
    ASSERT_TRUE(waitUntil([this] {
        return bloc->state().marketTimingSessionSlotsByExchangeId.value(1).size() == 2 &&
               !bloc->state().marketTimingsLoading;
    }));
    // Switched on after the market timings have loaded, so the slot read that follows is parked
    // and the two slots known from the timings are what the bloc has to go by.
    repository->gated = true;
    bloc->add(LoadExchangeSessionSlotsEvent{1});
    ASSERT_TRUE(waitUntil([this] { return repository->waiting() == 1 && bloc->state().sessionSlotsLoading; }));
    bloc->add(DeleteExchangeSessionSlotEvent{1, 10});
    ASSERT_TRUE(waitUntil([this] { return repository->slotDeletes == 1 && !bloc->state().sessionSlotDeletingId; }));
    // The streamed text is evaluated only if the expectation fails, so the optional is
    // dereferenced just when it holds a message.
    EXPECT_FALSE(bloc->state().errorMessage) << bloc->state().errorMessage->toStdString();
    repository->open(0);
}

TEST_F(ExchangeSettingsBlocTest, MarketTimingsCarryEveryExchangesSlots) {
    ExchangeSettingApiRecord deleted = fakeExchange(3, QStringLiteral("OLD"));
    deleted.isDeleted = true;
    // The deleted exchange is left out of the timings and the slot map, which cover exchanges 1
    // and 2, but it stays in the exchange records, hence 3 there.
    repository->exchanges = {fakeExchange(1, QStringLiteral("NSE")), fakeExchange(2, QStringLiteral("MCX")), deleted};
    bloc->add(LoadMarketTimingsEvent{});
    ASSERT_TRUE(
        waitUntil([this] { return bloc->state().marketTimings.size() == 2 && !bloc->state().marketTimingsLoading; }));
    EXPECT_EQ(bloc->state().marketTimingSessionSlotsByExchangeId.keys(), (QList<qint64>{1, 2}));
    EXPECT_EQ(bloc->state().exchangeRecords.size(), 3);
    // A row without an exchange id switches nothing.
    states.clear();
    bloc->add(LoadMarketTimingsEvent{ExchangeMarketTiming(), true});
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(ExchangeSettingsBlocTest, SymbolWritesEmptyTheLookupCacheAndFlagOnce) {
    AdminSymbolCreateInput input;
    input.exchangeId = 1;
    input.symbol = input.title = input.segment = QStringLiteral("GOLD");
    input.lotSize = 1;
    bloc->add(CreateAdminSymbolEvent{input});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().symbolCreateSucceeded; }));
    EXPECT_EQ(cache->cleared, 1);
    // An id of 0 is refused before any request. The refusal also publishes a new state, which is
    // how the flag of the earlier create gets dropped.
    bloc->add(DeleteAdminSymbolEvent{0, QString()});
    EXPECT_EQ(bloc->state().errorMessage, QStringLiteral("Symbol is required."));
    EXPECT_FALSE(bloc->state().symbolCreateSucceeded); // true in one state only
    bloc->add(DeleteAdminSymbolEvent{9, QStringLiteral("gone")});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().symbolDeleteSucceeded; }));
    // One for the create and one for this delete. The refused delete in between did not empty the
    // cache.
    EXPECT_EQ(cache->cleared, 2);
    bloc->add(BulkUpdateDefaultSymbolWatchlistEvent{1, {{5, true, 1}}, QStringLiteral("NSE"), true});
    ASSERT_TRUE(waitUntil([this] { return cache->cleared == 3; }));
}

TEST_F(ExchangeSettingsBlocTest, DefaultSymbolPagesFollowTheServersTotal) {
    loadExchanges({fakeExchange(2, QStringLiteral("MCX"))});
    struct Case {
        std::optional<int> total;
        int rowsPerPage;
        QList<bool> hasNextAfterPage; // pages 1, 2, ...
    };
    // With a total of 250 the pages hold 100, 100 and 50 rows, so the third is the last. Without a
    // total a full page of 100 suggests another one, while 99 rows end the list.
    const Case cases[] = {
        {250, 100, {true, true, false}},
        {std::nullopt, 100, {true, true}},
        {std::nullopt, 99, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowsPerPage);
        repository->symbolTotal = c.total;
        repository->symbolRowsPerPage = c.rowsPerPage;
        // The lower-case name is matched to MCX among the loaded exchanges, which is why they are
        // loaded first.
        bloc->add(LoadDefaultSymbolsEvent{QStringLiteral("mcx")});
        for (qsizetype page = 0; page < c.hasNextAfterPage.size(); ++page) {
            ASSERT_TRUE(waitUntil([this, page] {
                return bloc->state().defaultSymbolsPageNumber == page + 1 && !bloc->state().defaultSymbolsLoading &&
                       !bloc->state().defaultSymbolsLoadingMore;
            }));
            EXPECT_EQ(bloc->state().defaultSymbolsHasNextPage, c.hasNextAfterPage.at(page)) << page + 1;
            // Asks for the page that the next pass waits for. It is sent after the last listed
            // page too, where no further pass checks the result.
            bloc->add(LoadNextDefaultSymbolsPageEvent{});
        }
    }
    // These are the rows of the last case's single page. A new load replaces the rows gathered by
    // the cases before it and does not add to them.
    EXPECT_EQ(bloc->state().defaultSymbols.size(), 99);
    // "ALL" in any case lists every exchange without an id; an unknown name asks nothing.
    repository->symbolPagesAsked.clear();
    bloc->add(LoadDefaultSymbolsEvent{QStringLiteral(" all ")});
    bloc->add(LoadDefaultSymbolsEvent{QStringLiteral("NOPE")});
    ASSERT_TRUE(waitUntil([this] { return bloc->state().errorMessage == u"Exchange not found."; }));
    // The single entry is the " all " request for page 1, with 0 recorded for the absent exchange
    // id. The unknown name added none.
    EXPECT_EQ(repository->symbolPagesAsked, (QList<QPair<qint64, int>>{qMakePair(qint64(0), 1)}));
}

// Under "ALL" the page sends one bulk update per exchange, the last one reloading: they run in
// the order sent, so the busy flag ends with the last one whatever order the server answers in.
TEST_F(ExchangeSettingsBlocTest, BulkWatchlistUpdatesRunInTheOrderSent) {
    loadExchanges({fakeExchange(1, QStringLiteral("NSE")), fakeExchange(2, QStringLiteral("MCX"))});
    repository->gated = true;
    bloc->add(BulkUpdateDefaultSymbolWatchlistEvent{1, {{4, true, 1}}, QStringLiteral("NSE"), false});
    bloc->add(BulkUpdateDefaultSymbolWatchlistEvent{2, {{5, true, 1}}, QStringLiteral("MCX"), true});
    // Nothing has been answered yet, so a single parked call means that the second update waits
    // for the first and has not reached the repository.
    ASSERT_EQ(repository->held.size(), 1u);
    EXPECT_EQ(repository->held.front().what, QStringLiteral("bulk NSE"));
    repository->open(0);
    ASSERT_TRUE(waitUntil([this] { return repository->held.size() == 2; }));
    // The first update is done, but the second is still parked, so the busy flag must not have
    // dropped between them.
    EXPECT_TRUE(bloc->state().defaultSymbolWatchlistBulkUpdating);
    repository->open(1);
    ASSERT_TRUE(waitUntil([this] { return bloc->state().successMessage == u"Watchlist setting updated."; }));
    EXPECT_FALSE(bloc->state().defaultSymbolWatchlistBulkUpdating);
}

// The symbol master as the holder reads it: every read waits on a gate of its own while `gated`,
// and answers one symbol named after what was asked.
class FakeSymbolMaster final : public symbol_settings::SymbolMasterSource {
public:
    using Page = PagedListResult<SymbolSetting>;
    // Starts on, unlike in the repository fake, so each read needs its gate opened by the test.
    // TearDown opens the repository's gates but not these.
    bool gated = true;
    // These carry no labels; a test tells the reads apart by the order in which it asked for them.
    std::deque<std::unique_ptr<QObject>> gates;

    void open(std::size_t index) { gates.at(index)->setObjectName(QStringLiteral("open")); }
    static SymbolSetting symbol(qint64 id, const QString& name) {
        SymbolSetting s;
        s.symbolId = id;
        s.symbol = name;
        return s;
    }

    QCoro::Task<Result<Page>> fetchSymbolSettingsPage(std::optional<QString>, int pageNumber,
                                                      symbol_settings::SymbolPageQuery query) override {
        co_await hold();
        Page page;
        // The row repeats the request: its id is the page number and its name the search text. A
        // test can thus tell which of two reads supplied the rows.
        page.items = {symbol(pageNumber, query.search)};
        page.itemCount = 1;
        page.totalRecordCount = 1;
        co_return page;
    }
    QCoro::Task<Result<QList<SymbolSetting>>> fetchAllSymbolSettingsForExchange(qint64 exchangeId,
                                                                                QString name) override {
        co_await hold();
        // The id is the exchange id times 100, so NSE (1) yields 100 and MCX (2) yields 200.
        co_return QList<SymbolSetting>{symbol(exchangeId * 100, name)};
    }
    QCoro::Task<Result<std::optional<SymbolSetting>>> findSymbolSetting(QString, std::optional<qint64>, QString,
                                                                        qint64) override {
        // Like the writes and the other lookups below, this answers with a failure. Just the two
        // parked reads above return symbols.
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<SymbolSetting>> updateAdminSymbol(SymbolSetting) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<symbol_settings::SymbolBulkUpdateResult>> bulkUpdateSymbols(QJsonArray, std::optional<QString>,
                                                                                   std::optional<qint64>) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<symbol_settings::SymbolBulkUpdateResult>>
    bulkUpdateSymbolDatesOnly(symbol_settings::SymbolBulkDates, qint64, QList<qint64>) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<symbol_settings::SymbolBulkUpdateResult>> bulkUpdateScriptBans(std::optional<qint64>,
                                                                                      QJsonArray) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<PagedListResult<symbol_settings::RolloverMapping>>> fetchRolloverMappingsPage(int) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<symbol_settings::SymbolBulkUpdateResult>> bulkUpdateRolloverMappings(QJsonArray) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    QCoro::Task<Result<symbol_settings::SymbolExcelImportResult>> importSymbolsFromExcel(QString, QByteArray, QString,
                                                                                         QString) override {
        co_return ServerFailure(QStringLiteral("unused"));
    }
    void clearLookupCache() override {}
    void watchWrites(QObject*, std::function<void()>) override {}

private:
    test::SignalOnce hold() {
        if (!gated)
            return test::SignalOnce(static_cast<QObject*>(nullptr), &QObject::objectNameChanged);
        gates.push_back(std::make_unique<QObject>());
        return test::SignalOnce(gates.back().get(), &QObject::objectNameChanged);
    }
};

// The Add Symbol list and the Allow Trade symbol view are read by the holder: of two reads the
// newer one's rows stay whichever answers last, and a view closed meanwhile drops its reply.
TEST_F(ExchangeSettingsBlocTest, TheNewestSymbolMasterReadWinsWhateverOrderTheyAnswerIn) {
    auto symbols = std::make_shared<FakeSymbolMaster>();
    // Replaces the bloc from SetUp with one that has a symbol master. The new one is not connected
    // to the states list, so this test reads bloc->state() directly.
    bloc = std::make_unique<ExchangeSettingsBloc>(repository, cache, symbols);
    loadExchanges({fakeExchange(1, QStringLiteral("NSE")), fakeExchange(2, QStringLiteral("MCX"))});
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        symbols->gates.clear();
        bloc->add(LoadAdminSymbolsEvent{std::nullopt, QStringLiteral("GOLD")});
        bloc->add(LoadAdminSymbolsEvent{std::nullopt, QStringLiteral("SILVER")});
        bloc->add(OpenTradeDetailEvent{QStringLiteral("NSE")});
        bloc->add(OpenTradeDetailEvent{QStringLiteral("MCX")});
        // Gates 0 and 1 belong to the GOLD and SILVER searches, 2 and 3 to the NSE and MCX views.
        // The orders below rely on this and swap replies only within each pair.
        ASSERT_EQ(symbols->gates.size(), 4u);
        // Odd rounds answer the older reads last.
        for (std::size_t gate : round % 2 ? std::vector<std::size_t>{1, 0, 3, 2} : std::vector<std::size_t>{0, 1, 2, 3})
            symbols->open(gate);
        ASSERT_TRUE(waitUntil([this] {
            return !bloc->state().adminSymbolsLoading && !bloc->state().tradeDetailLoading &&
                   !bloc->state().tradeDetailSymbols.isEmpty();
        }));
        // Lets an overtaken reply that is still pending arrive, so the checks below would notice
        // if it replaced the newer rows.
        QCoreApplication::processEvents();
        const ExchangeSettingsState& s = bloc->state();
        ASSERT_EQ(s.adminSymbols.size(), 1);
        EXPECT_EQ(s.adminSymbols.first().symbol, QStringLiteral("SILVER"));
        EXPECT_EQ(s.tradeDetailExchange, QStringLiteral("MCX"));
        ASSERT_EQ(s.tradeDetailSymbols.size(), 1);
        // 200 is the MCX row; a late NSE reply would have left 100 here.
        EXPECT_EQ(s.tradeDetailSymbols.first().symbolId, 200);
    }
    // Closed before its reply: the view stays closed and empty.
    const int reads = bloc->state().tradeDetailReads;
    bloc->add(OpenTradeDetailEvent{QStringLiteral("NSE")});
    bloc->add(CloseTradeDetailEvent{});
    // The four gates of the last round are still in the deque, so the new read is the last entry
    // and not index 0.
    symbols->open(symbols->gates.size() - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bloc->state().tradeDetailExchange.has_value());
    EXPECT_TRUE(bloc->state().tradeDetailSymbols.isEmpty());
    EXPECT_EQ(bloc->state().tradeDetailReads, reads);
}

} // namespace
} // namespace brakenvale::exchange_settings
