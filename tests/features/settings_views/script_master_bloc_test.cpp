/*
 * Drives the script master bloc with events and checks the states it shows, over a fake repository
 * and a fake ban service. The fixture first loads the exchange names, after which a test views
 * rows, ticks them, bans them or exports them. Ban calls wait until the test answers them by
 * index, and loads and exports can be held behind a gate, so a test decides the order in which
 * answers arrive. Each state change is also recorded, because some states last only until the next
 * one replaces them.
 */
#include "features/settings_views/presentation/script_master_bloc.h"
#include "tests/features/settings_views/script_master_fakes.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace brakenvale::settings_views {
namespace {

using namespace sm_fakes;

// Each test starts with a bloc whose exchange names are loaded and whose table is not yet shown.
class ScriptMasterBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        bloc = std::make_unique<ScriptMasterBloc>(repository, bans.services());
        // Connected before the first event, so that the recorded states include those of the
        // initial load.
        QObject::connect(bloc.get(), &ScriptMasterBloc::stateChanged, [this] { states.append(bloc->state()); });
        bloc->add(LoadScriptMastersEvent{});
        // loaded() is null until the first load ends, and s() dereferences it unchecked, so no
        // test may run before this wait succeeds.
        ASSERT_TRUE(test::waitUntil([this] { return bloc->loaded() != nullptr; }));
    }
    const ScriptMasterState& s() const { return *bloc->loaded(); }
    void view(const QString& exchange = QStringLiteral("NSE")) {
        bloc->add(ApplyScriptMasterFiltersEvent{exchange, std::nullopt});
        // With loads held, the rows cannot arrive until the test releases the gate, so waiting
        // here would only time out; the caller then finishes the load itself.
        if (!repository->holdLoads) {
            ASSERT_TRUE(test::waitUntil([this] { return bloc->loaded() && bloc->loaded()->showTable; }));
        }
    }
    // Sends the whole set of ticked ids, not a change to the previous one.
    void tick(std::initializer_list<const char*> ids) {
        QSet<QString> set;
        for (const char* id : ids)
            set.insert(QLatin1String(id));
        bloc->add(UpdateScriptMasterSelectionEvent{set});
    }
    // Looks only at the rows shown, and gives nullopt for an id that is not among them.
    std::optional<ScriptMaster> row(const QString& id) const {
        for (const ScriptMaster& r : s().filteredScripts())
            if (r.id == id)
                return r;
        return std::nullopt;
    }
    // The bloc keeps the rows twice, as loaded and as shown, and a ban must reach both. An id
    // missing from either list gives false; the second operand guards the dereference in the
    // third.
    bool bannedInBoth(const QString& id) const {
        bool inScripts = false;
        for (const ScriptMaster& r : s().scripts())
            if (r.id == id)
                inScripts = r.isMasterBanned();
        return inScripts && row(id) && row(id)->isMasterBanned();
    }
    static QStringList ids(const QList<ScriptMaster>& rows) {
        QStringList out;
        for (const ScriptMaster& r : rows)
            out.append(r.id);
        return out;
    }
    // Counts over the recorded states, since a failure is followed by the rows again and the
    // current state no longer tells of it.
    int failures() const {
        int n = 0;
        for (const ScriptMasterState& state : states)
            n += state.status == LoadStatus::failure ? 1 : 0;
        return n;
    }

    std::shared_ptr<FakeScriptMasterRepository> repository = std::make_shared<FakeScriptMasterRepository>();
    FakeBans bans;
    std::unique_ptr<ScriptMasterBloc> bloc;
    // Grows from SetUp on; a test that checks exact states clears it first.
    QList<ScriptMasterState> states;
};

TEST_F(ScriptMasterBlocTest, viewLoadsSortedRowsAndAnEmptyExchangeClearsWithoutARequest) {
    EXPECT_EQ(s().exchanges, (QStringList{"NSE", "MCX"}));
    EXPECT_FALSE(s().showTable);
    view();
    EXPECT_EQ(ids(s().filteredScripts()), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(s().totalRecords, 3);
    EXPECT_EQ(s().sortColumn, u"symbol");
    bloc->add(SortScriptsByColumnEvent{QStringLiteral("symbol"), false});
    EXPECT_EQ(ids(s().filteredScripts()), (QStringList{"3", "2", "1"}));
    // Sorting reorders only the rows shown; the loaded list keeps its order.
    EXPECT_EQ(ids(s().scripts()), (QStringList{"1", "2", "3"}));

    // An exchange of nothing but spaces counts as none. The load count stays at the one from
    // view(), the rows go, and the symbol given with it is still kept.
    bloc->add(ApplyScriptMasterFiltersEvent{QStringLiteral("  "), QStringLiteral("gold")});
    EXPECT_EQ(repository->loads.size(), 1);
    EXPECT_TRUE(s().filteredScripts().isEmpty());
    EXPECT_EQ(s().selectedSymbol, u"gold");
    EXPECT_FALSE(s().selectedExchange);
}

TEST_F(ScriptMasterBlocTest, theLatestViewWinsAndAFailedViewBringsBackTheFilters) {
    view();
    tick({"1"});
    repository->holdLoads = true;
    view(QStringLiteral("MCX"));
    view(QStringLiteral("NSE"));
    // One finished load and two held ones. The MCX and NSE requests are at indexes 1 and 2.
    ASSERT_EQ(repository->loads.size(), 3);
    // The newer request is answered first and the older one after it. The late answer must be
    // dropped, or row "8" would replace row "9" under the NSE filter.
    repository->loads.at(2)->answer = QList<ScriptMaster>{smRow("9", "nine")};
    repository->loads.at(2)->gate->release();
    repository->loads.at(1)->answer = QList<ScriptMaster>{smRow("8", "eight")};
    repository->loads.at(1)->gate->release();
    EXPECT_EQ(ids(s().scripts()), QStringList{"9"});
    EXPECT_EQ(s().selectedExchange, u"NSE");

    view(QStringLiteral("MCX"));
    EXPECT_TRUE(s().isLoading);
    repository->loads.last()->answer = ServerFailure(QStringLiteral("Exception: down"));
    repository->loads.last()->gate->release();
    // The failure shows as one state of its own, after which the bloc returns to the filter and
    // rows of the last view that succeeded: NSE and row "9", not the MCX just asked for.
    EXPECT_EQ(failures(), 1);
    EXPECT_FALSE(s().isLoading);
    EXPECT_EQ(s().selectedExchange, u"NSE");
    EXPECT_EQ(ids(s().scripts()), QStringList{"9"});
}

TEST_F(ScriptMasterBlocTest, singleBanIsShownAheadAndPutBackWhenRefused) {
    view();
    bloc->add(ToggleScriptMasterBanEvent{QStringLiteral("2"), true});
    // The call is out and the row already changed before any answer, so the next checks see the
    // bloc's own guess and not the server's word.
    ASSERT_EQ(bans.calls.size(), 1);
    EXPECT_EQ(bans.calls.at(0)->profileId, 77);
    EXPECT_EQ(bans.calls.at(0)->rows, QJsonArray{ScriptMasterBloc::banRow(2, true)});
    EXPECT_EQ(bans.calls.at(0)->rows.at(0).toObject().value("ban_by").toString(), u"MASTER");
    EXPECT_TRUE(bannedInBoth(QStringLiteral("2")));
    EXPECT_EQ(s().masterBanUpdatingId, u"2");
    // A bulk change waits for the single one.
    tick({"1"});
    bloc->add(BulkToggleScriptMasterBanEvent{true});
    // Still one call: the bulk event is dropped while masterBanUpdatingId is set, not queued for
    // later.
    EXPECT_EQ(bans.calls.size(), 1);
    bans.answer(0, SymbolBulkUpdateResult{});
    EXPECT_FALSE(s().masterBanUpdatingId);
    EXPECT_EQ(s().feedbackMessage, u"Symbol banned by master");
    EXPECT_TRUE(s().feedbackIsSuccess);

    struct Case {
        const char* name;
        Result<SymbolBulkUpdateResult> answer;
        const char* feedback;
    };
    // Row "2" is banned when the loop starts. Each case asks to lift the ban and is refused, which
    // leaves the row banned again, so every case starts from the same state. The first answer
    // reports success overall but lists a failure for the row, and that counts as a refusal whose
    // reason is shown instead of "OK".
    const Case cases[] = {
        {"refused with a reason", SymbolBulkUpdateResult{true, "OK", {SymbolBulkUpdateFailure{"2", "Locked"}}},
         "2: Locked"},
        {"refused without a message", SymbolBulkUpdateResult{false, "", {}}, "Failed to update master ban"},
        {"a failed call", ServerFailure(QStringLiteral("Network down")), "Network down"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bloc->add(ToggleScriptMasterBanEvent{QStringLiteral("2"), false});
        EXPECT_FALSE(bannedInBoth(QStringLiteral("2")));
        // The call just made is the last one, whatever number of calls came before.
        bans.answer(int(bans.calls.size()) - 1, c.answer);
        EXPECT_TRUE(bannedInBoth(QStringLiteral("2")));
        EXPECT_EQ(s().feedbackMessage, QLatin1String(c.feedback));
        EXPECT_FALSE(s().feedbackIsSuccess);
    }
}

TEST_F(ScriptMasterBlocTest, banChecksSendNothing) {
    // Set before view(), which is what brings these rows into the table.
    repository->rows = {smRow("0", "zero"), smRow("x", "ex"), smRow("5", "five")};
    view();
    struct Case {
        const char* name;
        const char* id;
        std::optional<QString> profile;
        const char* feedback;
    };
    // The cases with a bad id have a good profile and those with a bad profile have a good id, so
    // each message can come from one check alone.
    const Case cases[] = {
        {"id zero", "0", QStringLiteral("77"), "Invalid symbol"},
        {"id not a number", "x", QStringLiteral("77"), "Invalid symbol"},
        {"no profile", "5", std::nullopt, "Master profile id missing"},
        {"profile zero", "5", QStringLiteral("0"), "Master profile id missing"},
        {"profile not a number", "5", QStringLiteral("abc"), "Master profile id missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bans.profileId = c.profile;
        bloc->add(ToggleScriptMasterBanEvent{QLatin1String(c.id), true});
        EXPECT_EQ(s().feedbackMessage, QLatin1String(c.feedback));
        // The checks run before the row is changed ahead of the answer, so nothing has to be put
        // back.
        EXPECT_FALSE(row(QLatin1String(c.id))->banned);
    }
    bans.profileId = QStringLiteral("77");
    bloc->add(BulkToggleScriptMasterBanEvent{true});
    EXPECT_EQ(s().feedbackMessage, u"Select one or more symbols in the table");
    // Something is ticked, but "0" and "x" are no usable ids and "404" is not in the table. With
    // no row left to send, the message differs from the one for an empty selection.
    tick({"0", "x", "404"});
    bloc->add(BulkToggleScriptMasterBanEvent{true});
    EXPECT_EQ(s().feedbackMessage, u"Invalid symbol");
    EXPECT_TRUE(bans.calls.isEmpty());
}

TEST_F(ScriptMasterBlocTest, bulkBanPluralsAndKeepsWhatTheServerDid) {
    view();
    tick({"1"});
    bloc->add(BulkToggleScriptMasterBanEvent{true});
    EXPECT_TRUE(s().isBulkMasterBanUpdating);
    // A single switch flipped during a bulk change is ignored.
    bloc->add(ToggleScriptMasterBanEvent{QStringLiteral("3"), true});
    // One call, the bulk one; the switch for row "3" added none.
    ASSERT_EQ(bans.calls.size(), 1);
    bans.answer(0, SymbolBulkUpdateResult{});
    EXPECT_EQ(s().feedbackMessage, u"1 symbol banned by master");
    // A change accepted in full clears the ticks, which is why the next step ticks again.
    EXPECT_TRUE(s().selectedScriptIds.isEmpty());

    tick({"1", "2", "3"});
    bloc->add(BulkToggleScriptMasterBanEvent{false});
    bans.answer(1, SymbolBulkUpdateResult{});
    // The message counts the symbols asked for, not those that changed: only row "1" was banned
    // before this.
    EXPECT_EQ(s().feedbackMessage, u"Master ban removed for 3 symbols");

    // Three asked, one refused: only the refused row goes back.
    tick({"1", "2", "3"});
    bloc->add(BulkToggleScriptMasterBanEvent{true});
    EXPECT_EQ(bans.calls.at(2)->rows.size(), 3);
    bans.answer(2, SymbolBulkUpdateResult{true, "Ban update finished.", {SymbolBulkUpdateFailure{"2", "Locked"}}});
    EXPECT_TRUE(bannedInBoth(QStringLiteral("1")));
    EXPECT_FALSE(row(QStringLiteral("2"))->banned);
    EXPECT_TRUE(bannedInBoth(QStringLiteral("3")));
    EXPECT_EQ(s().feedbackMessage, u"2: Locked");
    EXPECT_FALSE(s().isBulkMasterBanUpdating);
    // With a refusal among the answers the ticks stay, so the same selection can be sent again, as
    // the next event does without ticking.
    EXPECT_EQ(s().selectedScriptIds.size(), 3);

    // A call that failed as a whole changed nothing: every row goes back.
    bloc->add(BulkToggleScriptMasterBanEvent{false});
    bans.answer(3, ServerFailure(QStringLiteral("Network down")));
    // Each row returns to the value it had before the change, not to the opposite of what was
    // asked: rows "1" and "3" were banned and row "2" was not.
    EXPECT_TRUE(bannedInBoth(QStringLiteral("1")));
    EXPECT_FALSE(row(QStringLiteral("2"))->banned);
    EXPECT_TRUE(bannedInBoth(QStringLiteral("3")));
    EXPECT_EQ(s().feedbackMessage, u"Network down");
}

TEST_F(ScriptMasterBlocTest, aBanMadeWhileRowsLoadSurvivesTheLoad) {
    view();
    // Only the second view is held. The first has already put the rows on screen, so there is a
    // row to ban while the reload is under way.
    repository->holdLoads = true;
    view();
    bloc->add(ToggleScriptMasterBanEvent{QStringLiteral("1"), true});
    bans.answer(0, SymbolBulkUpdateResult{});
    // The server's list was read before the ban reached it.
    repository->loads.last()->gate->release();
    // The fake's rows come back without the ban, so the bloc has to lay the accepted ban over
    // them; taking the list as it came would undo it on screen.
    EXPECT_TRUE(bannedInBoth(QStringLiteral("1")));
    EXPECT_EQ(s().feedbackMessage, u"Symbol banned by master");

    // One in flight when the rows arrive, then refused.
    view();
    bloc->add(ToggleScriptMasterBanEvent{QStringLiteral("3"), true});
    repository->loads.last()->gate->release();
    // Here the ban is still unanswered when the rows replace the old ones, so both the changed row
    // and the id being updated must carry over.
    EXPECT_TRUE(bannedInBoth(QStringLiteral("3")));
    EXPECT_EQ(s().masterBanUpdatingId, u"3");
    bans.answer(1, SymbolBulkUpdateResult{false, "No", {}});
    // The refusal has to undo the change in the newly loaded rows, not in the list that was there
    // when the switch was flipped.
    EXPECT_FALSE(row(QStringLiteral("3"))->banned);
}

TEST_F(ScriptMasterBlocTest, exportsReportOnlyWrittenFilesOverTheStateCurrentAtTheEnd) {
    view();
    bloc->add(SortScriptsByColumnEvent{QStringLiteral("symbol"), false});
    bloc->add(ExportScriptMastersToPdfEvent{});
    ASSERT_EQ(repository->exported.size(), 1);
    // The export receives the rows in the order shown, here descending by symbol, and not in the
    // loaded order.
    EXPECT_EQ(ids(repository->exported.at(0)), (QStringList{"3", "2", "1"}));
    // A ban answered while the file is written stays.
    bloc->add(ToggleScriptMasterBanEvent{QStringLiteral("1"), true});
    bans.answer(0, SymbolBulkUpdateResult{});
    // Cleared after the ban was answered, so that only the states caused by the end of the export
    // are counted.
    states.clear();
    repository->exportGate->release();
    // The first state announces the file and shows no rows; the second brings the table back.
    ASSERT_EQ(states.size(), 2);
    ASSERT_TRUE(states.at(0).exportSuccess);
    EXPECT_FALSE(states.at(0).showsRows());
    EXPECT_EQ(states.at(0).exportSuccess->message, u"PDF exported successfully");
    EXPECT_EQ(states.at(0).exportSuccess->filePath, u"script_master_1.pdf");
    // The rows brought back are those current when the export ends. A copy taken at its start
    // would lose the ban made in between.
    EXPECT_TRUE(bannedInBoth(QStringLiteral("1")));

    // The earlier gate has been released already, so each held export needs a fresh one.
    repository->exportGate = std::make_shared<SmGate>();
    // A successful answer with an empty optional means that no file was written. That is neither a
    // success nor a failure, so no state follows.
    repository->exportAnswer = std::optional<QString>();
    states.clear();
    bloc->add(ExportScriptMastersToExcelEvent{});
    repository->exportGate->release();
    EXPECT_TRUE(states.isEmpty());

    repository->exportGate = std::make_shared<SmGate>();
    repository->exportAnswer = ServerFailure(QStringLiteral("Disk full"));
    bloc->add(ExportScriptMastersToExcelEvent{});
    repository->exportGate->release();
    // A failed export again gives two states, the error first and then the untouched rows.
    ASSERT_EQ(states.size(), 2);
    ASSERT_EQ(states.at(0).status, LoadStatus::failure);
    EXPECT_EQ(states.at(0).errorMessage, u"Disk full");
    EXPECT_EQ(s().filteredScripts().size(), 3);
}

TEST_F(ScriptMasterBlocTest, draftsResetsAndASecondLoadStartOver) {
    view();
    bloc->add(UpdateScriptMasterDraftFiltersEvent{QStringLiteral("MCX"), QStringLiteral("go"), false, false});
    EXPECT_EQ(s().selectedExchange, u"MCX");
    // Draft filters change what is selected but not the table; the rows of the last view stay
    // until the next one.
    EXPECT_EQ(s().filteredScripts().size(), 3);
    bloc->add(UpdateScriptMasterDraftFiltersEvent{std::nullopt, std::nullopt, false, true});
    EXPECT_FALSE(s().selectedSymbol);
    // Clearing the exchange, through the third field, goes further than clearing the symbol: it
    // also empties the rows and hides the table.
    bloc->add(UpdateScriptMasterDraftFiltersEvent{std::nullopt, std::nullopt, true, false});
    EXPECT_TRUE(s().filteredScripts().isEmpty());
    EXPECT_FALSE(s().showTable);
    view();
    bloc->add(SelectScriptEvent{QStringLiteral("2")});
    bloc->add(LoadScriptMastersEvent{});
    ASSERT_TRUE(test::waitUntil([this] { return bloc->loaded() != nullptr; }));
    // A second load starts from scratch, so the rows and the selected script of the earlier view
    // are gone.
    EXPECT_TRUE(s().scripts().isEmpty());
    EXPECT_FALSE(s().selectedScriptId);
    // Exchange names that fail to load leave the filter empty, without a message.
    repository->exchanges = ServerFailure(QStringLiteral("x"));
    bloc->add(LoadScriptMastersEvent{});
    ASSERT_TRUE(test::waitUntil([this] { return bloc->loaded() != nullptr; }));
    EXPECT_TRUE(s().exchanges.isEmpty());
    // Counted since SetUp, so none of the steps in this test showed a failure.
    EXPECT_EQ(failures(), 0);
}

} // namespace
} // namespace brakenvale::settings_views
