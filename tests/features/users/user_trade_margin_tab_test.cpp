// The trade margin tab of one user: its rows from the details, the administrator's settings and
// the catalogue, its save, and its state holder's edits, selection, saves and late replies.
#include "features/user_details/data/user_trade_margin_repository_impl.h"
#include "features/user_details/presentation/user_trade_margin_bloc.h"
#include "tests/features/users/user_settings_tabs_fakes.h"
#include "tests/support/run_task.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;
using trade_settings::TradeSetting;

// The one number serves as both the setting's id, as text, and its exchange id. Percentages are
// given as text because the administrator's settings carry them that way, while a user's entries
// hold real numbers.
TradeSetting adminSetting(int exchangeId, const char* name, const char* type, const char* pct,
                          const char* kind = "FUTURES") {
    TradeSetting setting;
    setting.id = QString::number(exchangeId);
    setting.exchangeId = exchangeId;
    setting.exchange = QString::fromUtf8(name);
    setting.marginType = QString::fromUtf8(type);
    setting.intMarginPercentage = QString::fromUtf8(pct);
    setting.marketKind = QString::fromUtf8(kind);
    return setting;
}

// One saved setting of a user or a parent. A null type leaves the margin type unset, which is not
// the same as a blank one such as "  ", where a type is present but says nothing.
UserDetailsTradeSettingEntry ownEntry(qint64 exchangeId, const char* type, std::optional<double> pct) {
    UserDetailsTradeSettingEntry entry;
    entry.exchangeId = exchangeId;
    // Without this check a null pointer would become a null QString and the type would count as
    // present.
    if (type)
        entry.values.marginType = QString::fromUtf8(type);
    entry.values.marginPct = pct;
    return entry;
}

// With false the exchange is listed but refused, which differs from an exchange that the section
// does not name at all.
UserDetailsExchangeAllowEntry allowed(qint64 exchangeId, bool isAllowed = true) {
    UserDetailsExchangeAllowEntry entry;
    entry.exchangeId = exchangeId;
    entry.isAllowed = isAllowed;
    return entry;
}

// The parent is given by id alone and has to be put into the fake under that id for its floors to
// be found. An empty allow list stands for a user without an allow section.
UserDetailsForEdit userWith(std::optional<qint64> parent, QList<UserDetailsExchangeAllowEntry> allow,
                            QList<UserDetailsTradeSettingEntry> trade) {
    UserDetailsForEdit user;
    user.details.parentUserId = parent;
    user.details.sections.exchangeAllow = std::move(allow);
    user.details.sections.tradeSettings = std::move(trade);
    return user;
}

UserSettingsCatalogSymbol symbolOf(qint64 id, const char* name) {
    UserSettingsCatalogSymbol symbol;
    symbol.symbolId = id;
    symbol.symbol = QString::fromUtf8(name);
    return symbol;
}

// The order is kept, so a comparison with an expected list checks the sorting as well as which
// rows are there.
QStringList marginIds(const QList<UserTradeMargin>& rows) {
    QStringList ids;
    for (const UserTradeMargin& row : rows)
        ids.append(row.id);
    return ids;
}

// Runs the real repository over fakes for the user details and the administrator's settings, and
// over a lambda in place of the symbol catalogue. A test prepares these sources first, then reads
// through rows() or the repository itself.
class TradeMarginRepositoryFixture : public ::testing::Test {
protected:
    TradeMarginRepositoryFixture() {
        // The closure looks at failPage and adminSettings when a page is asked for, not when it is
        // built, so a test can change either between two reads.
        admin->answer = [this](int page) -> Result<QList<TradeSetting>> {
            if (failPage == page)
                return ServerFailure(QStringLiteral("Server error occurred"));
            // The whole list is page 1 and any later page is empty, which lets a reader that pages
            // until it runs out come to an end.
            return page == 1 ? adminSettings : QList<TradeSetting>();
        };
        repository = std::make_shared<UserTradeMarginRepositoryImpl>(
            details, std::make_shared<trade_settings::GetTradeSettings>(admin),
            [this](qint64 exchangeId, QString name,
                   std::function<bool()>) -> QCoro::Task<Result<QList<UserSettingsCatalogSymbol>>> {
                // Each call is noted as "id:name", for example "1:NSE", so a test can check both
                // how many symbol lists were read and which exchange name went with them.
                symbolReads.append(QString::number(exchangeId) + u':' + name);
                co_return Result<QList<UserSettingsCatalogSymbol>>(symbols); // a copy: the list answers again
            });
    }
    // Exchange id 0 asks for the exchange rows, any other id for the symbol rows of that exchange.
    // A failed read is recorded as a test failure and gives an empty list, because gtest's ASSERT
    // macros need a function that returns void.
    QList<UserTradeMargin> rows(qint64 exchangeId = 0) {
        const Result<QList<UserTradeMargin>> read =
            *runTask(repository->getUserTradeMargins(GetUserTradeMarginParams{QStringLiteral("10"), exchangeId}));
        EXPECT_TRUE(read.isOk()) << (read.isOk() ? "" : read.failure().message().toStdString());
        return read.isOk() ? read.value() : QList<UserTradeMargin>();
    }

    // Deliberately not in name order: sorted by name these are CDS 6, MCX 2, NSE 1 and NSEEQ 5, so
    // a result in that order proves the sorting.
    QList<TradeSetting> adminSettings{adminSetting(1, "NSE", "Amount Wise", "10"), adminSetting(2, "MCX", "", "4"),
                                      adminSetting(5, "NSEEQ", "", "1", "EQUITY"), adminSetting(6, "CDS", "", "2")};
    // The page whose read fails. Pages count from 1, so 0 lets them all succeed.
    int failPage = 0;
    // Held as a Result so that a test can put a failure in its place. The names are again in
    // reverse order, GOLD before ALU.
    Result<QList<UserSettingsCatalogSymbol>> symbols =
        QList<UserSettingsCatalogSymbol>{symbolOf(101, "GOLD"), symbolOf(102, "ALU")};
    QStringList symbolReads;
    // Set by a default initialiser, so it exists before the constructor body assigns its answer
    // and hands it to the repository.
    std::shared_ptr<test::FakeAdminTradeSettings> admin = std::make_shared<test::FakeAdminTradeSettings>();
    std::shared_ptr<test::FakeUsersDetailsRepository> details = std::make_shared<test::FakeUsersDetailsRepository>();
    std::shared_ptr<UserTradeMarginRepositoryImpl> repository;
};

// User 10 has parent 4. Exchange 1 shows the user's own values over the administrator's, exchange
// 2 has no entry of the user but one of the parent, and exchange 5 has the administrator's setting
// alone.
TEST_F(TradeMarginRepositoryFixture, ExchangeRowsOfTheAllowedExchangesOverTheParentsFloors) {
    // Allowed: 1, 2 and the equity exchange 5; 6 is refused.
    details->users.insert(
        "10", userWith(4, {allowed(1), allowed(2), allowed(5), allowed(6, false)}, {ownEntry(1, "  ", 20)}));
    // The parent names a type for exchange 2 but no percentage. That gap is what shows whether its
    // entry is merged with the administrator's 4 or replaces it.
    details->users.insert("4", userWith(std::nullopt, {}, {ownEntry(2, "AMOUNT", std::nullopt)}));
    const QList<UserTradeMargin> shown = rows();
    EXPECT_EQ(marginIds(shown), (QStringList{"exchange_2", "exchange_1", "exchange_5"}))
        << "by name, the equity exchange too";
    const UserTradeMargin& nse = shown[1];
    EXPECT_EQ(nse.marginTypeLabel, QStringLiteral("Amount Wise")) << "a blank own type takes the administrator's";
    EXPECT_TRUE(nse.isApplied);
    // The user's own 20 wins over the administrator's 10, which remains as the floor.
    EXPECT_EQ(nse.intradayMarginPercentage, 20);
    EXPECT_EQ(nse.parentMarginPct, 10) << "the administrator's floor where the parent has none";
    // With no entry of the user's own the row is not applied, yet it still shows a value, the
    // administrator's "4" read as a number.
    const UserTradeMargin& mcx = shown[0];
    EXPECT_FALSE(mcx.isApplied);
    EXPECT_EQ(mcx.intradayMarginPercentage, 4);
    EXPECT_EQ(mcx.allowedMarginTypeLabel, QStringLiteral("Amount Wise")) << "the parent's type";
    EXPECT_FALSE(mcx.parentMarginPct) << "the parent's entry replaces the administrator's whole";

    // The metadata lists the same exchanges in the same name order as the rows, with the refused
    // exchange 6 missing here too.
    const Result<UserTradeMarginMetadata> metadata = *runTask(repository->getTradeMarginMetadata("10"));
    ASSERT_TRUE(metadata.isOk());
    EXPECT_EQ(metadata.value().exchanges,
              (QList<UserTradeMarginExchangeOption>{
                  {2, QStringLiteral("MCX")}, {1, QStringLiteral("NSE")}, {5, QStringLiteral("NSEEQ")}}));

    // No allow section: every administrator exchange; a parent that cannot
    // be read takes only its floors away.
    details->users.insert("10", userWith(4, {}, {}));
    // The parent's details are still in the fake from above, so the floor checked below also
    // proves that this failure comes before them.
    details->failures.insert("4", ServerFailure(QStringLiteral("Exception: gone")));
    const QList<UserTradeMargin> all = rows();
    EXPECT_EQ(marginIds(all), (QStringList{"exchange_6", "exchange_2", "exchange_1", "exchange_5"}));
    // This is MCX again. Its floor was empty while the parent's entry counted; with the parent
    // unreadable it falls back to the administrator's 4.
    EXPECT_EQ(all[1].parentMarginPct, 4);
}

// Two reads the rows cannot do without: the administrator's later pages and the user's own
// details. Unlike the parent's details, a failure of either one fails the whole read.
TEST_F(TradeMarginRepositoryFixture, AFailedReadFailsWithItsMessage) {
    details->users.insert("10", userWith(std::nullopt, {}, {}));
    adminSettings.clear();
    // A hundred settings, with exchange ids 11 to 110, make the repository ask for a second page,
    // which is the one set to fail. With a short list that page might never be asked for and the
    // test would prove nothing.
    for (int i = 1; i <= 100; ++i)
        adminSettings.append(adminSetting(i + 10, "EX", "", "1"));
    failPage = 2;
    const Result<QList<UserTradeMargin>> partial =
        *runTask(repository->getUserTradeMargins(GetUserTradeMarginParams{"10", 0}));
    ASSERT_TRUE(partial.isFailure()) << "a failed second page is no short list";
    EXPECT_EQ(partial.failure().message(), QStringLiteral("Server error occurred"));

    // The administrator's pages answer again, so the failure below can come from the user's
    // details alone.
    failPage = 0;
    details->failures.insert("10", ServerFailure(QStringLiteral("Exception: User not found")));
    const Result<QList<UserTradeMargin>> own =
        *runTask(repository->getUserTradeMargins(GetUserTradeMarginParams{"10", 0}));
    ASSERT_TRUE(own.isFailure());
    EXPECT_EQ(own.failure().message(), QStringLiteral("Exception: User not found"));
}

TEST_F(TradeMarginRepositoryFixture, SymbolRowsOfOneExchangeThroughItsSymbolList) {
    details->users.insert("10", userWith(std::nullopt, {}, {ownEntry(1, "AMOUNT", 3)}));
    // A symbol row's id is the exchange id and the symbol id joined by an underscore. ALU, 102,
    // comes before GOLD, 101, since the rows are sorted by name.
    EXPECT_EQ(marginIds(rows(1)), (QStringList{"1_102", "1_101"}));
    // One call for the one exchange asked for, with the name taken from the administrator's
    // settings.
    EXPECT_EQ(symbolReads, (QStringList{"1:NSE"}));
    EXPECT_EQ(marginIds(rows(5)), (QStringList{"5_102", "5_101"})) << "an equity exchange's symbols too";
    EXPECT_EQ(symbolReads, (QStringList{"1:NSE", "5:NSEEQ"}));

    // This failure has no text of its own, so the message expected below, with the exchange's name
    // in it, must come from the repository.
    symbols = Failure(FailureKind::server, QString());
    const Result<QList<UserTradeMargin>> failed =
        *runTask(repository->getUserTradeMargins(GetUserTradeMarginParams{"10", 1}));
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure().message(), QStringLiteral("Failed to fetch symbols for NSE."));
}

// The fake keeps the sections it is sent, which lets the test look at the user id, the section key
// and the exact body, and later check that a refused save added none.
TEST_F(TradeMarginRepositoryFixture, TheSaveIsOneTradeSettingsSectionOrNothing) {
    UserTradeMargin row;
    row.id = QStringLiteral("exchange_2");
    row.exchangeId = 2;
    row.marginTypeLabel = QStringLiteral("Percentage Wise");
    row.intradayMarginPercentage = 7;
    UpdateUserTradeMarginParams params{"10", {row}, {"exchange_2"}, QStringLiteral("Percentage Wise"), {}, {}, true};
    ASSERT_TRUE(runTask(repository->updateUserTradeMargins(params))->isOk());
    ASSERT_EQ(details->sections.size(), 1);
    EXPECT_EQ(details->sections[0].first, QStringLiteral("10"));
    EXPECT_EQ(details->sections[0].second.sectionKey, QStringLiteral("trade_settings"));
    // QJsonObject keeps its keys sorted, so the compact text is stable and can be compared as a
    // whole. The label "Percentage Wise" goes out as "PERCENTAGE" and the 7 as margin_pct.
    EXPECT_EQ(QJsonDocument(details->sections[0].second.payload).toJson(QJsonDocument::Compact),
              QByteArray(R"({"exchanges":[{"exchange_id":2,"margin_pct":7,"margin_type":"PERCENTAGE"}]})"));

    // The row is still in the list, but the selected id matches none, so the save has to fail
    // before it reaches the details repository.
    params.selectedRowIds = {"gone_1"};
    const Result<Unit> nothing = *runTask(repository->updateUserTradeMargins(params));
    ASSERT_TRUE(nothing.isFailure());
    EXPECT_EQ(nothing.failure().message(), QStringLiteral("No valid trade margin rows selected for update."));
    EXPECT_EQ(details->sections.size(), 1) << "nothing sent";
}

// Rows and saves answered when the test says.
struct FakeTradeMarginRepository final : UserTradeMarginRepository {
    // An answer put in queued is used up by the next call. With none queued the call waits in
    // pending until the test replies. Answered calls stay in pending, so its indexes keep counting
    // up through a test, and calls served from the queue never appear there.
    test::SettingsCalls<QList<UserTradeMargin>> reads;
    test::SettingsCalls<Unit> writes;
    // Holds the parameters of each read, queued or pending, so last() is always the latest one
    // asked.
    QList<GetUserTradeMarginParams> asked;
    QList<UpdateUserTradeMarginParams> sent;
    // Not a coroutine itself: the parameters are noted as soon as it is called, and the task
    // handed back is the one that may wait.
    QCoro::Task<Result<QList<UserTradeMargin>>> getUserTradeMargins(GetUserTradeMarginParams params) override {
        asked.append(params);
        return reads.next();
    }
    // Answers at once with empty metadata, so a load in these tests waits for its rows alone.
    QCoro::Task<Result<UserTradeMarginMetadata>> getTradeMarginMetadata(QString) override {
        co_return UserTradeMarginMetadata{};
    }
    QCoro::Task<Result<Unit>> updateUserTradeMargins(UpdateUserTradeMarginParams params) override {
        sent.append(params);
        return writes.next();
    }
};

// The row's own label is always "Percentage Wise"; what varies is the allowed type, and a null
// label leaves that unset. Pass false as the last argument for a symbol row such as "1_101".
UserTradeMargin shownRow(const char* id, qint64 exchangeId, const char* allowedLabel, double pct,
                         bool exchangeRow = true) {
    UserTradeMargin row;
    row.id = QString::fromUtf8(id);
    row.exchangeId = exchangeId;
    row.isExchangeRow = exchangeRow;
    row.marginTypeLabel = QStringLiteral("Percentage Wise");
    if (allowedLabel)
        row.allowedMarginTypeLabel = QString::fromUtf8(allowedLabel);
    row.intradayMarginPercentage = pct;
    return row;
}

// Drives the real state holder by adding events and reading its state. Its three use cases share
// one fake repository, so the test decides when each read or save is answered and in what order.
class TradeMarginBlocFixture : public ::testing::Test {
protected:
    TradeMarginBlocFixture() {
        bloc = std::make_unique<UserTradeMarginBloc>(std::make_shared<GetUserTradeMargin>(repository),
                                                     std::make_shared<GetUserTradeMarginMetadata>(repository),
                                                     std::make_shared<UpdateUserTradeMargin>(repository));
        // Counts the announced changes, which is how a test can show that nothing was announced.
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { ++changes; });
    }
    // The rows must be queued before the event is added, or the load would wait in pending.
    // ASSERT_TRUE leaves this helper only, not the test that called it.
    void loadWith(QList<UserTradeMargin> rows, const char* userType = "Master") {
        repository->reads.queued.push_back(rows);
        bloc->add(LoadUserTradeMargin{QStringLiteral("10"), QString::fromUtf8(userType)});
        ASSERT_TRUE(waitUntil([&] { return bloc->loaded() != nullptr; }));
    }
    // Sets the intraday percentage and leaves the event's other values empty, so the rest of the
    // row should stay as it was.
    void edit(const char* id, double pct) {
        bloc->add(UpdateUserTradeMarginRowValue{QString::fromUtf8(id), pct, {}, {}, {}});
    }
    // Dereferences loaded() without a check, so a load must have finished first. The tests call it
    // again after each event instead of keeping the reference.
    const UserTradeMarginState& shown() const { return *bloc->loaded(); }
    static UpdateUserTradeMargins saveFirstExchange() {
        return UpdateUserTradeMargins{{"exchange_1"}, QStringLiteral("Percentage Wise"), {}, {}, {}, {}};
    }

    std::shared_ptr<FakeTradeMarginRepository> repository = std::make_shared<FakeTradeMarginRepository>();
    std::unique_ptr<UserTradeMarginBloc> bloc;
    int changes = 0;
    // The values 10 and 5 are the baselines that edits are measured against. Exchange 1 allows
    // both types, while exchange 2 names no allowed type and goes by its own percentage label.
    const QList<UserTradeMargin> exchanges{shownRow("exchange_1", 1, "Both", 10),
                                           shownRow("exchange_2", 2, nullptr, 5)};
};

TEST_F(TradeMarginBlocFixture, TheLoadOffersTheViewModesTheRowsAllow) {
    loadWith({shownRow("exchange_1", 1, "Amount Wise", 0), shownRow("exchange_2", 2, "AMOUNT", 0)});
    // Both rows carry a percentage label but allow amounts only, one as a label and one as the
    // API's "AMOUNT". The allowed type decides, so a single mode is offered and both rows show in
    // it.
    EXPECT_EQ(shown().availableViewModes(), (QStringList{"Amount Wise"}));
    EXPECT_EQ(shown().marginViewMode, QStringLiteral("Amount Wise"));
    EXPECT_EQ(shown().filteredMargins.size(), 2);

    loadWith(exchanges, "Client");
    EXPECT_EQ(shown().availableViewModes(), (QStringList{"Percentage Wise", "Amount Wise"}));
    // "Both" is not among the two modes offered here, so the view stays where it was.
    bloc->add(ToggleUserTradeMarginViewMode{QStringLiteral("Both")});
    EXPECT_EQ(shown().marginViewMode, QStringLiteral("Percentage Wise")) << "a mode not offered changes nothing";
    bloc->add(ToggleUserTradeMarginViewMode{QStringLiteral("Amount Wise")});
    // Exchange 2 drops out of this view because it has no allowed type and its own label is a
    // percentage.
    EXPECT_EQ(marginIds(shown().filteredMargins), (QStringList{"exchange_1"})) << "the Both row shows in each side";

    repository->reads.queued.push_back(ServerFailure(QStringLiteral("Exception: User not found")));
    bloc->add(LoadUserTradeMargin{QStringLiteral("10"), QStringLiteral("Master")});
    // Read through state() and not shown(), since a failed load need not leave a loaded state to
    // dereference.
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status == LoadStatus::failure; }));
    EXPECT_EQ(bloc->state().errorMessage, QStringLiteral("Exception: User not found"));
}

TEST_F(TradeMarginBlocFixture, AnEditSelectsItsRowAndAnEditBackDeselectsIt) {
    loadWith(exchanges);
    edit("exchange_1", 12);
    EXPECT_EQ(shown().selectedRowIds, (QStringList{"exchange_1"}));
    EXPECT_TRUE(shown().hasPendingEdits);
    edit("exchange_2", 6);
    // Back to the baseline 10. Only this row leaves the selection; exchange 2 still stands at 6
    // against its 5, so there is still something to save.
    edit("exchange_1", 10);
    EXPECT_EQ(shown().selectedRowIds, (QStringList{"exchange_2"}));
    EXPECT_TRUE(shown().hasPendingEdits);
    edit("exchange_2", 5);
    EXPECT_FALSE(shown().hasPendingEdits);
    EXPECT_TRUE(shown().selectedRowIds.isEmpty());

    edit("exchange_2", 8);
    bloc->add(CancelUserTradeMarginChanges{});
    // Cancelling must restore both lists, the exchange rows kept in the background and the rows on
    // show. A baseline left in one of them alone would bring the edit back.
    EXPECT_EQ(shown().exchangeMargins, exchanges);
    EXPECT_EQ(shown().margins, exchanges);
    EXPECT_FALSE(shown().hasPendingEdits);
    EXPECT_TRUE(shown().selectedRowIds.isEmpty());
}

TEST_F(TradeMarginBlocFixture, InsideAnExchangeASaveSendsItsSymbolRowsOnceAndReadsBoth) {
    loadWith(exchanges);
    // An exchange row is edited before the detail opens, to show further down that the edit
    // survives and goes out with the save.
    edit("exchange_2", 9);
    bloc->add(OpenUserTradeMarginExchangeDetail{1, QStringLiteral("NSE")});
    EXPECT_TRUE(shown().isLoadingDetail);
    EXPECT_TRUE(shown().selectedRowIds.isEmpty()) << "opening an exchange clears the selection";
    // The load was served from the queue, so the symbol read is the first pending call.
    ASSERT_EQ(repository->reads.pending.size(), 1);
    repository->reads.pending[0].reply(
        QList<UserTradeMargin>{shownRow("1_101", 1, "Both", 3, false), shownRow("1_102", 1, "Both", 4, false)});
    ASSERT_TRUE(waitUntil([&] { return !shown().isLoadingDetail; }));
    EXPECT_EQ(marginIds(shown().margins), (QStringList{"1_101", "1_102"}));

    edit("1_102", 7);
    const UpdateUserTradeMargins save{{"1_102"}, QStringLiteral("Percentage Wise"), {}, {}, {}, {}};
    bloc->add(save);
    // Added while the first save is unanswered, so the holder is still updating and must ignore
    // it.
    bloc->add(save);
    ASSERT_EQ(repository->sent.size(), 1) << "a second press while the first saves does nothing";
    const UpdateUserTradeMarginParams& sent = repository->sent[0];
    EXPECT_EQ(sent.selectedRowIds, (QStringList{"1_102"}));
    // The list sent is the exchange rows followed by the open exchange's symbol rows, while the
    // selection names just the one symbol.
    EXPECT_EQ(marginIds(sent.margins), (QStringList{"exchange_1", "exchange_2", "1_101", "1_102"}));
    EXPECT_EQ(sent.margins[1].intradayMarginPercentage, 9) << "the exchange rows as edited";
    EXPECT_TRUE(sent.usesCombinedMarginList);
    EXPECT_TRUE(shown().isUpdating);

    repository->writes.pending[0].reply(Unit{});
    // The two reads after a save run one after the other: the second is not asked for until the
    // first has been answered, which is why the test waits for pending to reach 2 and then 3.
    ASSERT_TRUE(waitUntil([&] { return repository->reads.pending.size() == 2; }));
    EXPECT_EQ(repository->asked.last().exchangeId, 1) << "the open exchange first";
    // Both replies differ from what was on show, one symbol row instead of two and exchange 1 at
    // 11 instead of 10, so the checks below can pass only with the rows read back.
    repository->reads.pending[1].reply(QList<UserTradeMargin>{shownRow("1_102", 1, "Both", 7, false)});
    ASSERT_TRUE(waitUntil([&] { return repository->reads.pending.size() == 3; }));
    EXPECT_EQ(repository->asked.last().exchangeId, 0);
    repository->reads.pending[2].reply(QList<UserTradeMargin>{shownRow("exchange_1", 1, "Both", 11)});
    ASSERT_TRUE(waitUntil([&] { return !shown().isUpdating; }));
    EXPECT_EQ(shown().successMessage, QStringLiteral("Trade margin updated successfully."));
    EXPECT_FALSE(shown().errorMessage);
    EXPECT_EQ(marginIds(shown().margins), (QStringList{"1_102"}));
    EXPECT_EQ(marginIds(shown().exchangeMargins), (QStringList{"exchange_1"}));
    EXPECT_TRUE(shown().selectedRowIds.isEmpty());
    EXPECT_FALSE(shown().hasPendingEdits);
    // The values read back are the new baselines.
    edit("1_102", 7);
    // 7 was an edit before the save, when the baseline was 4. Now it equals the stored value and
    // selects nothing.
    EXPECT_TRUE(shown().selectedRowIds.isEmpty());
}

TEST_F(TradeMarginBlocFixture, AFailedSaveKeepsTheEditsAndAFailedReadBackIsSaidBesideTheSuccess) {
    loadWith(exchanges);
    edit("exchange_1", 12);
    // The failure has no text, so the message expected below is the holder's own.
    repository->writes.queued.push_back(ServerFailure(QString()));
    bloc->add(UpdateUserTradeMargins{{"exchange_1"}, QStringLiteral("Percentage Wise"), {}, {}, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return !shown().isUpdating; }));
    EXPECT_EQ(shown().errorMessage, QStringLiteral("Failed to update trade margin settings."));
    // The selection and the typed 12 stay, so the user can press save again without retyping.
    EXPECT_EQ(shown().selectedRowIds, (QStringList{"exchange_1"}));
    EXPECT_TRUE(shown().hasPendingEdits);
    EXPECT_EQ(shown().exchangeMargins[0].intradayMarginPercentage, 12);

    // Stored, but the rows cannot be read back: done, and the read's failure beside it.
    repository->writes.queued.push_back(Unit{});
    repository->reads.queued.push_back(ServerFailure(QStringLiteral("Server error occurred")));
    bloc->add(UpdateUserTradeMargins{{"exchange_1"}, QStringLiteral("Percentage Wise"), {}, {}, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return !shown().isUpdating; }));
    EXPECT_EQ(shown().successMessage, QStringLiteral("Trade margin updated successfully."));
    EXPECT_EQ(shown().errorMessage, QStringLiteral("Server error occurred"));
    // With no rows read back the holder keeps showing the saved 12 and does not return to the old
    // 10.
    EXPECT_EQ(shown().exchangeMargins[0].intradayMarginPercentage, 12);

    // No selection: nothing is sent.
    bloc->add(UpdateUserTradeMargins{{"exchange_1"}, QStringLiteral("Percentage Wise"), {}, {}, {}, {}});
    // The two counted are the failed save and the stored one above.
    EXPECT_EQ(repository->sent.size(), 2);
}

// The save carries exchange 1, and exchange 2 is edited before the reply. The rows read back must
// replace the first without wiping out the second.
TEST_F(TradeMarginBlocFixture, AValueTypedDuringASaveStaysToBeSaved) {
    loadWith(exchanges);
    edit("exchange_1", 12);
    bloc->add(saveFirstExchange());
    ASSERT_EQ(repository->writes.pending.size(), 1);
    edit("exchange_2", 6);
    repository->writes.pending[0].reply(Unit{});
    // No exchange is open, so a single read, that of the exchange rows, follows the save.
    ASSERT_TRUE(waitUntil([&] { return repository->reads.pending.size() == 1; }));
    // The server still has 5 for exchange 2, because its 6 was never sent.
    repository->reads.pending[0].reply(
        QList<UserTradeMargin>{shownRow("exchange_1", 1, "Both", 12), shownRow("exchange_2", 2, nullptr, 5)});
    ASSERT_TRUE(waitUntil([&] { return !shown().isUpdating; }));
    EXPECT_EQ(shown().exchangeMargins[0].intradayMarginPercentage, 12);
    EXPECT_EQ(shown().exchangeMargins[1].intradayMarginPercentage, 6) << "typed while the save ran";
    // Exchange 1 leaves the selection as saved, and the row typed in the meantime remains
    // selected.
    EXPECT_EQ(shown().selectedRowIds, (QStringList{"exchange_2"}));
    EXPECT_TRUE(shown().hasPendingEdits);
}

TEST_F(TradeMarginBlocFixture, AnExchangesReadTheUserLeftIsDropped) {
    loadWith(exchanges);
    bloc->add(OpenUserTradeMarginExchangeDetail{1, QStringLiteral("NSE")});
    bloc->add(CloseUserTradeMarginExchangeDetail{});
    bloc->add(OpenUserTradeMarginExchangeDetail{2, QStringLiteral("MCX")});
    // Closing the detail does not take back its read. Both calls are open, and the first answer
    // arrives when another exchange is on show.
    ASSERT_EQ(repository->reads.pending.size(), 2);
    repository->reads.pending[0].reply(QList<UserTradeMargin>{shownRow("1_101", 1, nullptr, 3, false)});
    // Nothing should change, so there is no condition to wait for; the events are run once to give
    // the late reply its chance to do harm.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown().isLoadingDetail) << "the first exchange's symbols never show in the second";
    EXPECT_TRUE(shown().margins.isEmpty());
    repository->reads.pending[1].reply(ServerFailure(QStringLiteral("Failed to fetch symbols for MCX.")));
    ASSERT_TRUE(waitUntil([&] { return !shown().isLoadingDetail; }));
    // A failed symbol read ends the loading and shows its message, but leaves the user inside the
    // exchange.
    EXPECT_EQ(shown().detailExchangeId, 2);
    EXPECT_EQ(shown().errorMessage, QStringLiteral("Failed to fetch symbols for MCX."));
}

TEST_F(TradeMarginBlocFixture, ClosedWhileSavingItStaysSilent) {
    loadWith(exchanges);
    edit("exchange_1", 12);
    bloc->add(UpdateUserTradeMargins{{"exchange_1"}, QStringLiteral("Percentage Wise"), {}, {}, {}, {}});
    // Taken after the save has started, so the change to the updating state is already counted and
    // any further one would come from the reply.
    const int before = changes;
    bloc->close();
    // The save is answered after the holder has closed; it may neither announce a change nor start
    // the reads that normally follow.
    repository->writes.pending[0].reply(Unit{});
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, before);
    EXPECT_TRUE(repository->reads.pending.isEmpty()) << "no read after the holder closed";
}

} // namespace
} // namespace brakenvale
