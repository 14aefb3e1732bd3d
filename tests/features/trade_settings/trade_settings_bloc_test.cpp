// The trade settings' state holder with late replies, and the header rules' checks and updates.
#include "tests/features/trade_settings/trade_settings_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale::trade_settings {
namespace {

// Trade settings that answer after a chosen delay, each row naming the exchange it was read for.
struct SlowTradeSettings final : TradeSettingsRepository {
    // Read once at the start of a read, before it suspends, so a random source is used up in the
    // order the reads were started. The default of zero makes the replies come in that order too.
    std::function<int()> delayMs = [] { return 0; };
    // The number of rows on page 1. Other pages come back empty, which is how the bloc learns that
    // the list has ended.
    int exchangePages = 20;
    // Raised before the delay, so a read still on its way is already counted.
    int exchangeReads = 0;
    // While this holds a value, updateTradeSettings fails with it. The update does not clear it,
    // so it stays until a test resets it.
    std::optional<Failure> updateFailure;
    QCoro::Task<Result<QList<TradeSetting>>> getTradeSettings(int pageNumber, int, QString) override {
        ++exchangeReads;
        const int wait = delayMs();
        co_await QCoro::sleepFor(std::chrono::milliseconds(wait));
        QList<TradeSetting> rows;
        for (int i = 1; i <= (pageNumber == 1 ? exchangePages : 0); ++i)
            rows.append(TradeSetting{QString::number(i), i});
        co_return rows;
    }
    // The exchange id is worked into the symbol ids and names, so a test can tell which request a
    // row answers: exchange 2 gives ids 201 to 203 and names S201 to S203.
    QCoro::Task<Result<PagedListResult<TradeSetting>>> getTradeSettingsSymbols(int exchangeId, int pageNumber, int,
                                                                               QString) override {
        const int wait = delayMs();
        co_await QCoro::sleepFor(std::chrono::milliseconds(wait));
        PagedListResult<TradeSetting> page;
        page.pageNumber = pageNumber;
        page.pageSize = 100;
        for (int i = 1; i <= 3; ++i) {
            TradeSetting row{QString::number(exchangeId * 100 + i), exchangeId};
            row.symbolId = exchangeId * 100 + i;
            row.symbol = QStringLiteral("S%1").arg(exchangeId * 100 + i);
            page.items.append(row);
        }
        // The counts agree with the three rows built above whichever page was asked for; a change
        // to the loop's bound has to be made here as well.
        page.itemCount = 3;
        page.totalRecordCount = 3;
        co_return page;
    }
    QCoro::Task<Result<TradeSettingsBulkUpdateResult>> updateTradeSettings(TradeSettingsUpdatePayload, QList<int>,
                                                                           QList<int>) override {
        // The failure is copied out and not moved, so the test can still compare its message with
        // what the bloc shows.
        if (updateFailure)
            co_return Failure(*updateFailure);
        co_return TradeSettingsBulkUpdateResult{true, QString(), 1, {}, {}};
    }
    // Answers with the number of ids it was given, and that number comes back in the bloc's
    // message: four ids give "4 symbols updated."
    QCoro::Task<Result<TradeSettingsRowsSaved>> saveSymbolOverrides(QJsonObject, QList<int> ids) override {
        co_return TradeSettingsRowsSaved{int(ids.size())};
    }
    QCoro::Task<Result<TradeSettingsRowsSaved>> saveEquityExchanges(QList<QPair<int, QJsonObject>> bodies) override {
        co_return TradeSettingsRowsSaved{int(bodies.size())};
    }
    // The callback is dropped, so a reload seen in these tests comes from the bloc's own methods
    // and not from a write notice.
    void watchWrites(QObject*, std::function<void()>) override {}
};

// The five use cases share one repository, so a delay or failure set on it later takes effect in a
// bloc that already exists.
std::unique_ptr<TradeSettingsBloc> tradeSettingsBlocOver(const std::shared_ptr<SlowTradeSettings>& repository) {
    return std::make_unique<TradeSettingsBloc>(TradeSettingsBloc::UseCases{
        std::make_shared<GetTradeSettings>(repository), std::make_shared<GetTradeSettingsSymbols>(repository),
        std::make_shared<UpdateTradeSettings>(repository),
        std::make_shared<SaveEquityExchangeTradeSettings>(repository),
        std::make_shared<SaveTradeSettingsSymbolOverrides>(repository)});
}

TEST(TradeSettingsBlocTest, ALateSymbolReplyNeverReplacesWhatIsShown) {
    auto repository = std::make_shared<SlowTradeSettings>();
    // The fixed seed repeats the same draws on each run, so a failing round can be run again with
    // the same steps and delays.
    QRandomGenerator random(53);
    // Gives 0 to 3 ms. The generator is captured by reference and also picks the step below, so
    // delays and steps come from one sequence; it must live as long as reads are made.
    repository->delayMs = [&random] { return int(random.bounded(4)); };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // A new bloc for each round keeps one round's open exchange from hiding a fault in the
        // next.
        auto bloc = tradeSettingsBlocOver(repository);
        // Open one exchange, then step to another or back out while its symbols are on the way.
        auto first = bloc->loadExchangeSymbols(1, QStringLiteral("NSE"), QString());
        // 0 opens a second exchange, 1 closes the detail, 2 reloads the exchange list with a
        // search text. In each case the first symbol read may still be waiting.
        const int step = int(random.bounded(3));
        // Empty for step 1, which starts no task. The other two steps keep their task here so that
        // the wait below can see it finish.
        std::optional<QCoro::Task<>> second;
        if (step == 0)
            second.emplace(bloc->loadExchangeSymbols(2, QStringLiteral("MCX"), QString()));
        else if (step == 1)
            bloc->closeExchangeDetail();
        else
            second.emplace(bloc->load(QStringLiteral("N")));
        // The flags alone are not enough: they may clear when the second load ends while the first
        // reply is still out. Waiting for both tasks makes sure the late reply has arrived before
        // the state is looked at.
        ASSERT_TRUE(test::waitUntil([&] {
            return !bloc->state().isLoadingDetailSymbols && !bloc->state().isLoading && first.isReady() &&
                   (!second || second->isReady());
        }));
        const TradeSettingsState& s = bloc->state();
        if (step == 0) {
            EXPECT_EQ(s.detailExchangeId, 2);
            ASSERT_EQ(s.detailSymbols.size(), 3);
            // The rows are checked as well as the id, because a late reply could leave exchange 2
            // open with the rows of exchange 1.
            EXPECT_EQ(s.detailSymbols.first().exchangeId, 2);
        } else {
            // Closing the detail and reloading the exchange list must both end with no exchange
            // open, and the late symbols must not bring it back.
            EXPECT_EQ(s.detailExchangeId, std::nullopt);
            EXPECT_TRUE(s.detailSymbols.isEmpty());
        }
    }
}

TEST(TradeSettingsBlocTest, UpdatesReloadAndKeepOrCloseTheOpenExchange) {
    auto repository = std::make_shared<SlowTradeSettings>();
    auto bloc = tradeSettingsBlocOver(repository);
    ASSERT_TRUE(runTask(bloc->load(QString())));
    EXPECT_EQ(bloc->state().settings.size(), 20);
    EXPECT_TRUE(bloc->state().hasNextPage);
    ASSERT_TRUE(runTask(bloc->loadNext()));
    // Page 2 is empty: the 20 rows already loaded stay, and only hasNextPage turns false.
    EXPECT_EQ(bloc->state().settings.size(), 20);
    EXPECT_FALSE(bloc->state().hasNextPage);

    ASSERT_TRUE(runTask(bloc->loadExchangeSymbols(5, QStringLiteral("X"), QString())));
    // Exchange 5 is open and among the updated ids, so it stays open after the reload. The next
    // update names only exchange 3, and the open exchange 5 is closed.
    ASSERT_TRUE(runTask(bloc->update({3, 5}, {}, {})));
    EXPECT_EQ(bloc->state().detailExchangeId, 5);
    EXPECT_EQ(bloc->state().successFeedback, QStringLiteral("Settings updated successfully"));
    ASSERT_TRUE(runTask(bloc->update({3}, {}, {})));
    EXPECT_EQ(bloc->state().detailExchangeId, std::nullopt);

    // A failed update keeps its message and reads the lists again: part of it may be saved.
    ASSERT_TRUE(runTask(bloc->loadExchangeSymbols(5, QStringLiteral("X"), QString())));
    repository->updateFailure = ServerFailure(QStringLiteral("Exchange settings saved; updating symbols failed after "
                                                             "1 of 2 chunks: down"));
    // Taken after the earlier loads, so the check for one more read below counts just the reload
    // made by the failed update.
    const int readsBefore = repository->exchangeReads;
    ASSERT_TRUE(runTask(bloc->update({5}, {}, {})));
    EXPECT_EQ(bloc->state().errorFeedback, repository->updateFailure->message());
    // The success text of the update before must be gone, or the page would show success and
    // failure together.
    EXPECT_EQ(bloc->state().successFeedback, std::nullopt);
    EXPECT_FALSE(bloc->state().isUpdating);
    EXPECT_EQ(repository->exchangeReads, readsBefore + 1);
    EXPECT_EQ(bloc->state().detailExchangeId, 5);

    // The repository still holds updateFailure, but only updateTradeSettings looks at it, so the
    // two saves below succeed.
    ASSERT_TRUE(runTask(bloc->saveSymbolOverrides({1, 2, 3, 4}, QJsonObject{{"interest_start_day", 2}})));
    EXPECT_EQ(bloc->state().successFeedback, QStringLiteral("4 symbols updated."));
    ASSERT_TRUE(runTask(bloc->saveEquityExchanges({{207, QJsonObject{{"market_kind", "EQUITY"}}}})));
    EXPECT_EQ(bloc->state().successFeedback, QStringLiteral("Exchange settings updated."));
}

TEST(TradeSettingsHeaderRulesTest, ChecksAfterConfirmationAndTheUpdateSent) {
    // Both type labels start out valid and the text fields blank, so a case has to set just the
    // fields it is about.
    const auto input = [](int tab) {
        TradeSettingsHeaderUpdateInput in;
        in.tabIndex = tab;
        in.marginTypeLabel = QStringLiteral("Percentage Wise");
        in.brokerageTypeLabel = QStringLiteral("Turnover Wise");
        return in;
    };
    // The number of chosen rows is given apart from the ids found for them. A count of 0 asks the
    // user to select something; a count of 2 with no ids says that the ids could not be resolved.
    const TradeSettingsHeaderRules::Selection exchanges{false, 2, {3, 5}, {}};
    const TradeSettingsHeaderRules::Selection symbols{true, 2, {}, {901, 902}};
    struct Case {
        const char* name;
        TradeSettingsHeaderUpdateInput in;
        TradeSettingsHeaderRules::Selection selection;
        const char* warning; // empty: accepted
    };
    const auto with = [&](int tab, auto change) {
        TradeSettingsHeaderUpdateInput in = input(tab);
        change(in);
        return in;
    };
    // The text passes through the field's own formatter first, so the rules see what a user's
    // typing would produce: "0110" becomes 01:10 and "991000" becomes 99:1000, while "010" becomes
    // 01:0 and is refused for its zero.
    const auto leverage = [&](const char* text) {
        return with(2, [&](TradeSettingsHeaderUpdateInput& in) {
            in.leverageText = LeverageColonInputFormatter::normalize(QLatin1String(text));
        });
    };
    const auto margin = [&](const char* pct, const char* cfPct, const char* time) {
        return with(0, [&](TradeSettingsHeaderUpdateInput& in) {
            in.marginPctText = QLatin1String(pct);
            in.cfMarginPctText = QLatin1String(cfPct);
            // This is no number, so the accepted percentage cases prove that the amount field is
            // not read under "Percentage Wise".
            in.marginAmtText = QStringLiteral("not checked");
            in.cfExecutedAtIstText = QLatin1String(time);
        });
    };
    // The order of the checks shows in the rows: the selection comes first, then the ids, then the
    // tab's fields. With one row chosen, no ids and blank leverage, the warning is about the ids.
    const Case cases[] = {
        {"nothing chosen", input(3), {false, 0, {}, {}}, "Please select at least one exchange."},
        {"no symbol chosen", input(3), {true, 0, {}, {}}, "Please select at least one symbol."},
        {"leverage 5", leverage("5"), exchanges, "Enter leverage as 01:10 (max 01:1000)."},
        {"leverage 00:10", leverage("0010"), exchanges, "Enter leverage as 01:10 (max 01:1000)."},
        {"leverage 01:0", leverage("010"), exchanges, "Enter leverage as 01:10 (max 01:1000)."},
        {"leverage 01:10", leverage("0110"), exchanges, ""},
        {"leverage 99:1000", leverage("991000"), exchanges, ""},
        {"leverage empty", leverage(""), exchanges, "Please enter leverage."},
        {"leverage ids first",
         leverage(""),
         {false, 1, {}, {}},
         "Could not resolve exchange ids for the selected rows."},
        {"leverage in symbol mode goes to exchanges", leverage("0110"), {true, 1, {4}, {901}}, ""},
        {"margin ok", margin("20", "40", "09:15"), exchanges, ""},
        {"margin missing", margin("", "40", ""), exchanges, "Enter valid margin percentage."},
        {"margin decimal", margin("12.5", "40", ""), exchanges,
         "Margin percentage must be a whole number from 0 to 100 (no decimals)."},
        {"cf margin above 100", margin("20", "101", ""), exchanges,
         "Margin percentage must be a whole number from 0 to 100 (no decimals)."},
        {"cf time refused", margin("20", "40", "24:00"), exchanges,
         "Enter a valid CF executed at time (HH:mm, 00:00–23:59 IST)."},
        {"cf time not checked for symbols", margin("20", "40", "99:99"), symbols, ""},
        {"amount type",
         with(0,
              [](TradeSettingsHeaderUpdateInput& in) {
                  in.marginTypeLabel = QStringLiteral("Amount Wise");
                  // A negative whole number is refused with the same words as a decimal. The
                  // percentage fields are blank here, and no warning about them appears.
                  in.marginAmtText = QStringLiteral("-1");
              }),
         exchanges, "Margin amount must be a whole number (no decimals)."},
        {"margin type", with(0, [](TradeSettingsHeaderUpdateInput& in) { in.marginTypeLabel = QStringLiteral("x"); }),
         exchanges, "Invalid margin type."},
        {"brokerage blank", input(1), exchanges,
         "Enter a valid brokerage amount. Only numbers 0 or greater are allowed."},
        {"brokerage lot unchecked",
         with(1,
              [](TradeSettingsHeaderUpdateInput& in) {
                  in.turnoverBrokerageText = QStringLiteral("150");
                  // Not a number, yet accepted: under "Turnover Wise" only the turnover text is
                  // checked.
                  in.lotBrokerageText = QStringLiteral("x");
              }),
         symbols, ""},
        {"brokerage type", with(1, [](TradeSettingsHeaderUpdateInput& in) { in.brokerageTypeLabel = QString(); }),
         exchanges, "Invalid brokerage type."},
        {"seconds", with(3, [](TradeSettingsHeaderUpdateInput& in) { in.tradeSecondsText = QStringLiteral("-3"); }),
         exchanges, "Enter a valid trade seconds value."},
        {"symbols unresolved",
         with(3, [](TradeSettingsHeaderUpdateInput& in) { in.tradeSecondsText = QStringLiteral("0"); }),
         {true, 2, {3}, {}},
         "Could not resolve symbol ids for the selected rows."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<UpdateTradeSettingsParams> update = TradeSettingsHeaderRules::updateFor(c.in, c.selection);
        // Tests the first character, so an empty warning takes the accepted branch.
        if (*c.warning) {
            // Must stop the test here, since failure() is read on the next lines.
            ASSERT_TRUE(update.isFailure());
            EXPECT_EQ(update.failure().kind(), FailureKind::validation);
            EXPECT_EQ(update.failure().message(), QString::fromUtf8(c.warning));
        } else {
            ASSERT_TRUE(update.isOk()) << update.failure().message().toStdString();
        }
    }
    // What goes out: the CF time in UTC for exchanges, never for symbols.
    const Result<UpdateTradeSettingsParams> onExchanges =
        TradeSettingsHeaderRules::updateFor(margin("20", "40", "09:15"), exchanges);
    ASSERT_TRUE(onExchanges.isOk());
    EXPECT_EQ(onExchanges.value().exchangeIds, (QList<int>{3, 5}));
    // The whole object is compared, so an extra or missing key fails too: cf_margin_amt is sent as
    // null, while margin_amt is left out. IST is 5:30 ahead of UTC, so 09:15 becomes 03:45:00.
    EXPECT_EQ(onExchanges.value().payload.toJson(), jsonObject(R"({"margin_type": "PERCENTAGE", "margin_pct": 20,
        "cf_margin_pct": 40, "cf_margin_amt": null, "cf_executed_at": "03:45:00"})"));
    const Result<UpdateTradeSettingsParams> onSymbols =
        TradeSettingsHeaderRules::updateFor(margin("20", "40", "09:15"), symbols);
    ASSERT_TRUE(onSymbols.isOk());
    EXPECT_EQ(onSymbols.value().symbolIds, (QList<int>{901, 902}));
    EXPECT_TRUE(onSymbols.value().exchangeIds.isEmpty());
    // The same 09:15 was entered, but with symbols chosen it is left out of the payload.
    EXPECT_EQ(onSymbols.value().payload.cfExecutedAt, std::nullopt);

    // Taking 5:30 from 00:10 goes back past midnight, giving 18:40:00. The message carries a time
    // with no date, so it does not mention the day before.
    EXPECT_EQ(
        TradeSettingsHeaderRules::confirmMessage(margin("20", "40", "00:10"), false),
        QStringLiteral("CF executed at 00:10 IST will be saved as 18:40:00 UTC.\nAre you sure you want to update?"));
    EXPECT_EQ(TradeSettingsHeaderRules::confirmMessage(margin("20", "40", "00:10"), true),
              QStringLiteral("Are you sure you want to update?"));
    // A time that cannot be read adds no sentence to the question; reporting a bad time is left to
    // updateFor, which runs after the confirmation.
    EXPECT_EQ(TradeSettingsHeaderRules::confirmMessage(margin("20", "40", "7"), false),
              QStringLiteral("Are you sure you want to update?"));
}

} // namespace
} // namespace brakenvale::trade_settings
