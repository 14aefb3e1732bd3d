/*
 * Checks ScriptQuantityBloc without any widgets: events go in, the event queue runs, and the tests
 * compare the current state and the list of states recorded on the way. Filters, groups and rows
 * come from a fake repository that answers at once, and live changes are pushed through SqbFeed.
 * The recorded list matters as much as the final state, because failures and loading steps are
 * soon replaced by the next state. It also shows when an event produced no state at all.
 */
#include "features/settings_views/presentation/script_quantity_bloc.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace brakenvale::settings_views {
namespace {

// Without a title, so a patched symbol code moves the row in the display order.
ScriptQuantity sqbRow(const char* id, const char* symbol, bool quantity = false) {
    ScriptQuantity row;
    row.id = QString::fromLatin1(id);
    row.symbol = QString::fromLatin1(symbol);
    row.isQuantity = quantity;
    row.type = quantity ? QStringLiteral("QUANTITY") : QStringLiteral("LOT");
    // Differs from the 9 that message() sends as lotMax, so a test can tell a patched row from a
    // loaded one.
    row.maxLot = 5;
    return row;
}

// Answers from fields the test sets; counts nothing it does not need to.
class SqbFakeRepository final : public ScriptQuantityRepository {
public:
    Result<QStringList> exchanges = QStringList{QStringLiteral("NSE"), QStringLiteral("MCX")};
    // MCX is a known exchange with no entry here, which makes it the way to provoke a failed group
    // load.
    QHash<QString, Result<QStringList>> groups{
        {QStringLiteral("NSE"), QStringList{QStringLiteral("G1"), QStringLiteral("G2")}}};
    // Differs from the client's one group, G1, so the tests can tell which source a default came
    // from.
    std::optional<QString> defaultGroup = QStringLiteral("G2");
    Result<ScriptQuantityClientFilterData> client = ScriptQuantityClientFilterData{
        {QStringLiteral("MCX"), QStringLiteral("NSE")}, {{QStringLiteral("NSE"), QStringLiteral("G1")}}};
    // Out of display order on purpose of the check: Alpha must come first after loading although
    // zinc is delivered first.
    Result<QList<ScriptQuantity>> rows = QList<ScriptQuantity>{sqbRow("2", "zinc"), sqbRow("1", "Alpha")};

    QCoro::Task<Result<QStringList>> getExchanges(ScriptQuantityFilterContext) override {
        Result<QStringList> copy = exchanges;
        co_return copy;
    }
    QCoro::Task<Result<QStringList>> getGroups(QString exchange, ScriptQuantityFilterContext) override {
        Result<QStringList> copy = groups.value(exchange, ServerFailure(QStringLiteral("no groups for ") + exchange));
        co_return copy;
    }
    std::optional<QString> getDefaultGroupName(const QString&, const ScriptQuantityFilterContext&) const override {
        return defaultGroup;
    }
    QCoro::Task<Result<QList<ScriptQuantity>>> getScriptQuantities(QString, QString,
                                                                   ScriptQuantityFilterContext) override {
        Result<QList<ScriptQuantity>> copy = rows;
        co_return copy;
    }
    QCoro::Task<Result<ScriptQuantityClientFilterData>> getClientFilterData(QString) override {
        Result<ScriptQuantityClientFilterData> copy = client;
        co_return copy;
    }
    void clearSessionCache() override {}
};

// A stand-in for the stream service's signal: receivers heard while their context lives.
struct SqbFeed {
    // The QPointer turns null when its context object is destroyed, and push then skips that
    // entry, much as Qt drops a connection whose context is gone.
    QList<std::pair<QPointer<QObject>, std::function<void(const ScriptQuantityStreamMessage&)>>> receivers;
    void push(const ScriptQuantityStreamMessage& message) {
        for (const auto& [context, receive] : receivers)
            if (context)
                receive(message);
    }
};

class ScriptQuantityBlocTest : public ::testing::Test {
protected:
    void make() {
        bloc = std::make_unique<ScriptQuantityBloc>(
            repository, [this](QObject* context, std::function<void(const ScriptQuantityStreamMessage&)> receive) {
                feed.receivers.append({QPointer<QObject>(context), std::move(receive)});
                // An empty connection, because the feed keeps the receiver itself and there is no
                // Qt signal behind it.
                return QMetaObject::Connection();
            });
        // Records the states in order from here on, which errors() and the comparisons of
        // states.size() rely on.
        QObject::connect(bloc.get(), &ScriptQuantityBloc::stateChanged, [this] { states.append(bloc->state()); });
    }
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    const ScriptQuantityFilters* filters() const {
        const std::optional<ScriptQuantityFilters>& shown = bloc->state().filters;
        // Null when the current state carries no filters, so the tests assert on the pointer
        // before reading through it.
        return shown ? &*shown : nullptr;
    }
    const ScriptQuantityRows* data() const {
        const std::optional<ScriptQuantityRows>& shown = bloc->state().rows;
        return shown ? &*shown : nullptr;
    }
    // Collects the messages of every failure since make(), not just the latest. Comparing the
    // whole list therefore also proves that no other failure occurred, while last() is used once
    // earlier ones are in it.
    QStringList errors() const {
        QStringList out;
        for (const ScriptQuantityState& state : states)
            if (state.status == LoadStatus::failure)
                out.append(state.errorMessage.value_or(QString()));
        return out;
    }
    static ScriptQuantityStreamMessage message(qint64 profile, qint64 symbolId, const char* symbol) {
        ScriptQuantityStreamSymbolPatch patch;
        patch.symbolId = symbolId;
        patch.symbol = QString::fromLatin1(symbol);
        patch.type = QStringLiteral("LOT");
        patch.lotMax = 9;
        return ScriptQuantityStreamMessage{profile, {patch}};
    }

    std::shared_ptr<SqbFakeRepository> repository = std::make_shared<SqbFakeRepository>();
    SqbFeed feed;
    std::unique_ptr<ScriptQuantityBloc> bloc;
    QList<ScriptQuantityState> states;
};

// Both contexts carry profile "9" and differ in their two flags. The stream names the same profile
// as the number 9.
const ScriptQuantityFilterContext kSqbClient{QStringLiteral("9"), false, true};
const ScriptQuantityFilterContext kSqbMaster{QStringLiteral("9"), true, false};

TEST_F(ScriptQuantityBlocTest, clientFlowPicksTheClientsGroupAndLivePatchesFollowItsProfileOnly) {
    make();
    bloc->add(LoadFiltersEvent{ScriptQuantityFilterContext{std::nullopt, false, true}});
    settle();
    // Without a profile id the load fails with a message, yet the state still ends with an empty
    // set of filters and not with none.
    EXPECT_EQ(errors(), QStringList{QStringLiteral("User profile not found.")});
    ASSERT_TRUE(filters());
    EXPECT_EQ(*filters(), ScriptQuantityFilters::empty());

    bloc->add(LoadFiltersEvent{kSqbClient});
    settle();
    ASSERT_TRUE(filters());
    EXPECT_EQ(filters()->exchanges, (QStringList{QStringLiteral("MCX"), QStringLiteral("NSE")}));
    // Lower case and padding must not matter: " nse " still finds the client's NSE entry and its
    // group G1.
    bloc->add(UpdateScriptQuantityFilterEvent{QStringLiteral(" nse ")});
    settle();
    ASSERT_TRUE(filters());
    EXPECT_EQ(filters()->groups, QStringList{QStringLiteral("G1")});
    // G1 comes from the client's own exchange and group pairs; the repository's defaultGroup would
    // have given G2.
    EXPECT_EQ(filters()->defaultGroup, std::optional<QString>(QStringLiteral("G1")));

    // Nothing delivered yet: a live message changes nothing.
    feed.push(message(9, 2, "AAA"));
    settle();
    EXPECT_TRUE(filters());

    bloc->add(LoadScriptQuantitiesEvent{QStringLiteral("NSE"), QStringLiteral("G1")});
    settle();
    ASSERT_TRUE(data());
    EXPECT_EQ(data()->quantities.at(0).symbol, u"Alpha");
    EXPECT_EQ(data()->profileId, std::optional<qint64>(9));
    // Neither of the next two messages may cause a state, not even an unchanged one, so the count
    // is compared and not the rows.
    const qsizetype before = states.size();
    feed.push(message(8, 2, "AAA"));  // another profile
    feed.push(message(9, 77, "AAA")); // no such row
    settle();
    EXPECT_EQ(states.size(), before);
    // The page asks for the filters back; a patch still reaches the rows and re-sorts them.
    bloc->add(RestoreFiltersEvent{QStringLiteral("NSE"), QStringLiteral("G1"), kSqbClient});
    settle();
    ASSERT_TRUE(filters());
    EXPECT_EQ(filters()->defaultGroup, std::optional<QString>(QStringLiteral("G1")));
    // Row 2 was zinc and sorted last. Patched to AAA it moves ahead of Alpha, and its maximum goes
    // from 5 to 9. The state also turns from filters back to rows, which is why data() is asserted
    // again.
    feed.push(message(9, 2, "AAA"));
    settle();
    ASSERT_TRUE(data());
    EXPECT_EQ(data()->quantities.at(0).symbol, u"AAA");
    EXPECT_DOUBLE_EQ(data()->quantities.at(0).displayMax(), 9);

    bloc->add(ScriptQuantityResetFiltersEvent{});
    settle();
    const qsizetype afterReset = states.size();
    // Row 1 was among the delivered rows and the profile matches, so it is the reset alone that
    // keeps this patch from producing a state.
    feed.push(message(9, 1, "BBB"));
    settle();
    EXPECT_EQ(states.size(), afterReset);
    bloc->close();
    // After close() an added event is ignored: no loading state, no failure and no filters.
    bloc->add(LoadFiltersEvent{kSqbClient});
    settle();
    EXPECT_EQ(states.size(), afterReset);
}

TEST_F(ScriptQuantityBlocTest, aFailedGroupLoadBringsBackThePreviousExchangeAndAFailedRowLoadClearsTheLoadingFlag) {
    make();
    bloc->add(LoadFiltersEvent{kSqbMaster});
    settle();
    bloc->add(ScriptQuantityLoadGroupsEvent{QStringLiteral("NSE")});
    settle();
    ASSERT_TRUE(filters());
    EXPECT_EQ(filters()->selectedExchange, std::optional<QString>(QStringLiteral("NSE")));
    EXPECT_EQ(filters()->groups, (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
    EXPECT_EQ(filters()->defaultGroup, std::optional<QString>(QStringLiteral("G2")));
    // The default group is offered beside the list but is not taken as the user's choice.
    EXPECT_EQ(filters()->selectedGroup, std::nullopt);
    EXPECT_FALSE(filters()->isLoadingGroups);

    // The group read for MCX fails, so the error is reported and the filters return to NSE with
    // its two groups, and the loading flag is cleared.
    bloc->add(ScriptQuantityLoadGroupsEvent{QStringLiteral("MCX")});
    settle();
    EXPECT_EQ(errors(), QStringList{QStringLiteral("no groups for MCX")});
    ASSERT_TRUE(filters());
    EXPECT_EQ(filters()->selectedExchange, std::optional<QString>(QStringLiteral("NSE")));
    EXPECT_EQ(filters()->groups.size(), 2);
    EXPECT_FALSE(filters()->isLoadingGroups);

    // The failed row load must also leave the filters on screen with the exchange kept; a loading
    // flag left set would show a load that has already ended.
    repository->rows = ServerFailure(QStringLiteral("rows failed"));
    bloc->add(LoadScriptQuantitiesEvent{QStringLiteral("NSE"), QStringLiteral("G1")});
    settle();
    EXPECT_EQ(errors().last(), u"rows failed");
    ASSERT_TRUE(filters());
    EXPECT_FALSE(filters()->isLoadingQuantities);
    EXPECT_EQ(filters()->selectedExchange, std::optional<QString>(QStringLiteral("NSE")));

    // An unrestricted session never takes live patches.
    repository->rows = QList<ScriptQuantity>{sqbRow("1", "Alpha")};
    bloc->add(LoadFiltersEvent{ScriptQuantityFilterContext{}});
    settle();
    bloc->add(LoadScriptQuantitiesEvent{QStringLiteral("NSE"), QStringLiteral("G1")});
    settle();
    ASSERT_TRUE(data());
    // The id matches the loaded row, so the symbol would change to AAA if this session listened to
    // the feed.
    feed.push(message(9, 1, "AAA"));
    settle();
    EXPECT_EQ(data()->quantities.at(0).symbol, u"Alpha");
}

TEST_F(ScriptQuantityBlocTest, restoringAMastersFiltersShowsTheChoiceWhileItsGroupsLoad) {
    make();
    // No filters were loaded first, so the bloc has to take its context from the restore event
    // itself.
    bloc->add(RestoreFiltersEvent{QStringLiteral("NSE"), QStringLiteral("G1"), kSqbMaster});
    settle();
    ASSERT_TRUE(filters());
    EXPECT_EQ(bloc->context(), kSqbMaster);
    EXPECT_EQ(filters()->selectedExchange, std::optional<QString>(QStringLiteral("NSE")));
    EXPECT_EQ(filters()->selectedGroup, std::optional<QString>(QStringLiteral("G1")));
    EXPECT_EQ(filters()->groups, (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
    // The restored choice G1 and the default G2 stand side by side; the default does not replace
    // what was chosen before.
    EXPECT_EQ(filters()->defaultGroup, std::optional<QString>(QStringLiteral("G2")));
    EXPECT_FALSE(filters()->isLoadingGroups);
    bool sawLoadingGroups = false;
    // By now the groups have arrived and the flag is down, so the step in between can be found
    // only in the recorded states. One state must have both the flag and the choice G1.
    for (const ScriptQuantityState& state : states)
        if (const std::optional<ScriptQuantityFilters>& f = state.filters)
            sawLoadingGroups = sawLoadingGroups || (f->isLoadingGroups && f->selectedGroup == u"G1");
    EXPECT_TRUE(sawLoadingGroups) << "the choice shows while its groups load";

    // A failed group read still restores the choice, without groups.
    bloc->add(RestoreFiltersEvent{QStringLiteral("MCX"), QStringLiteral("G9"), kSqbMaster});
    settle();
    EXPECT_EQ(errors().last(), u"no groups for MCX");
    ASSERT_TRUE(filters());
    EXPECT_EQ(filters()->selectedExchange, std::optional<QString>(QStringLiteral("MCX")));
    EXPECT_TRUE(filters()->groups.isEmpty());
    EXPECT_FALSE(filters()->isLoadingGroups);
}

} // namespace
} // namespace brakenvale::settings_views
