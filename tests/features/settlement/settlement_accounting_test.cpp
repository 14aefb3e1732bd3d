/*
 * Checks the settlement accounting logic without any widgets: reading summary rows and pages from
 * JSON, building the recognition request, reading its reply, and the bloc that ties them together.
 * The bloc tests share a fixture whose fakes record what they are asked and answer after a delay
 * the test controls. A test adds events, waits until the state settles, then compares both the
 * state and the recorded requests. Those records show that a request was sent once, or not at all,
 * which the state alone could not tell.
 */
#include "features/settlement/domain/settlement_root_summary.h"
#include "features/settlement/presentation/operations_accounting_bloc.h"
#include "tests/features/settlement/settlement_fakes.h"
#include "tests/support/decimal_text.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

SettlementRootSummaryModel accountingRow(const char* text) {
    return SettlementRootSummaryModel::fromJson(jsonObject(text));
}

TEST(SettlementAccountingReaders, RowsFallBackKeyByKey) {
    // With both keys present, total_received wins over collected, so collected is 100 and not 80.
    // The received amount has no key of its own here and copies the 100 already chosen.
    const SettlementRootSummaryModel both = accountingRow(R"({"total_received": 100, "collected": 80})");
    EXPECT_EQ(both.collected, decimalAmount("100"));
    EXPECT_EQ(both.received, decimalAmount("100")) << "received follows collected when absent";
    // The fallback also works the other way: with neither total_received nor collected present,
    // collected takes its value from received.
    const SettlementRootSummaryModel onlyReceived = accountingRow(R"({"received": "50"})");
    EXPECT_EQ(onlyReceived.collected, decimalAmount("50"));
    EXPECT_EQ(onlyReceived.received, decimalAmount("50"));
    // A null counts as absent, so received falls back to the collected 30 instead of becoming
    // zero.
    EXPECT_EQ(accountingRow(R"({"collected": 30, "received": null})").received, decimalAmount("30"));
    EXPECT_EQ(accountingRow(R"({"signed_book_amount": -12.5})").bookAmount, decimalAmount("-12.5"));
    // For the paid amount, total_send comes before paid: 4 is taken and 9 ignored.
    EXPECT_EQ(accountingRow(R"({"total_send": 4, "paid": 9})").paid, decimalAmount("4"));
    // Text with a thousands separator is not read as a number. The result is the default amount,
    // neither 1 nor 1234.50.
    EXPECT_EQ(accountingRow(R"({"current_balance": "1,234.50"})").currentBalance, DecimalAmount());
    // Spaces around the text are dropped, and the fifth decimal is kept: the reader doesn't round
    // to the four places the page shows.
    EXPECT_EQ(accountingRow(R"({"opening_balance": " 0.00009 "})").openingBalance, decimalAmount("0.00009"));

    // The nested object comes first: its id 7 beats the outer 9. Its username is blank, so its
    // trimmed name is used, still ahead of the outer "top".
    const SettlementRootSummaryModel nested = accountingRow(
        R"({"root_master": {"id": 7, "username": "  ", "name": " Root Seven "}, "root_master_profile_id": 9,
            "username": "top", "recognized": "true"})");
    EXPECT_EQ(nested.rootMasterProfileId, 7);
    EXPECT_EQ(nested.username, QStringLiteral("Root Seven"));
    EXPECT_FALSE(nested.recognized) << "only the boolean true";
    // A root_master that isn't an object is passed over and the outer keys are read. The id may
    // come as text, so "9" gives 9.
    const SettlementRootSummaryModel flat =
        accountingRow(R"({"root_master": "x", "root_master_profile_id": "9", "username": "top", "recognized": true})");
    EXPECT_EQ(flat.rootMasterProfileId, 9);
    EXPECT_EQ(flat.username, QStringLiteral("top"));
    EXPECT_TRUE(flat.recognized);
}

TEST(SettlementAccountingReaders, PagesTotalsAndFailures) {
    // The reply below carries no page number or size, so the page must take 3 and 50 from this
    // request.
    const GetSettlementRootSummariesParams asked{QString(), std::nullopt, 3, 50};
    // The entry 4 in rows isn't an object and is skipped, which leaves one row. Totals are read
    // from text and from numbers alike, and the count "25" from text.
    const Result<SettlementRootSummaryPage> page = readSettlementRootSummaryPage(
        jsonObject(R"({"success": true, "data": {"rows": [{"root_master_profile_id": 1}, 4],
            "totals": {"collected": "10.5", "to_pay": 2}, "total_count": "25", "hasNextPage": "true"}})"),
        asked);
    ASSERT_TRUE(page.isOk());
    EXPECT_EQ(page.value().rows.size(), 1);
    EXPECT_EQ(page.value().totals.collected, decimalAmount("10.5"));
    EXPECT_EQ(page.value().totals.toPay, decimalAmount("2"));
    EXPECT_EQ(page.value().totalRecordCount, 25);
    EXPECT_EQ(page.value().pageNumber, 3);
    EXPECT_EQ(page.value().pageSize, 50);
    EXPECT_FALSE(page.value().hasNextPage) << "only the boolean true";

    // Reduces a reply to "ok" or its failure message, so a case below is one comparison.
    const auto failure = [&](const char* body) {
        const Result<SettlementRootSummaryPage> read = readSettlementRootSummaryPage(jsonObject(body), asked);
        return read.isOk() ? std::string("ok") : read.failure().message().toStdString();
    };
    // The success flag has to be the boolean true. The text "true" is a failure even with a
    // payload, and with no message in the reply the standard text is used.
    EXPECT_EQ(failure(R"({"success": "true", "data": {}})"), "Failed to fetch settlement root summaries.");
    EXPECT_EQ(failure(R"({"success": false, "message": "Not allowed"})"), "Not allowed");
    // A successful reply still needs an object as its data. An empty object is enough and gives a
    // page without rows, as the last case shows.
    EXPECT_EQ(failure(R"({"success": true, "data": "x"})"), "Settlement root summary response is missing payload.");
    EXPECT_EQ(failure(R"({"success": true, "data": {}})"), "ok");
}

TEST(SettlementAccountingReaders, RecognizeBodyAndReply) {
    // Comparing the whole object also proves that nothing else is sent: the remark is trimmed, and
    // without a root master its key is left out.
    EXPECT_EQ((RecognizeSettlementBooksParams{41, QStringLiteral(" recognize-41 "), std::nullopt}).toJson(),
              (QJsonObject{{"settlement_period_id", 41}, {"remark", "recognize-41"}}));
    // An id of 0 counts as no root master, so the key is left out and 0 is not sent as an id.
    EXPECT_FALSE(
        (RecognizeSettlementBooksParams{41, QStringLiteral("r"), 0}).toJson().contains("root_master_profile_id"));
    EXPECT_EQ((RecognizeSettlementBooksParams{41, QStringLiteral("r"), 7}).toJson().value("root_master_profile_id"), 7);
    // A success without a message gets the standard text, so the caller has something to show.
    EXPECT_EQ(readRecognizeSettlementBooksReply(jsonObject(R"({"success": true})")).value(),
              QStringLiteral("Settlement cash books recognized."));
    EXPECT_EQ(readRecognizeSettlementBooksReply(jsonObject(R"({"success": "true"})")).failure().message(),
              QStringLiteral("Failed to recognize settlement cash books."));
    EXPECT_EQ(readRecognizeSettlementBooksReply(jsonObject(R"({"success": false, "message": "Already done"})"))
                  .failure()
                  .message(),
              QStringLiteral("Already done"));
    // A reply that isn't a JSON object, such as an HTML page passed on as text, ends in the
    // standard failure.
    EXPECT_EQ(readRecognizeSettlementBooksReply(QJsonValue(QStringLiteral("<html>"))).failure().message(),
              QStringLiteral("Failed to recognize settlement cash books."));
}

// Root masters 1..3 per page of three; page 2 repeats root master 3 under a new name. A filter
// gives that root master's row only.
class AccountingFakeSummaries : public SettlementRootSummaryRepository {
public:
    // Filled as soon as a request comes in, while answered goes up after the delay. When the two
    // counts are equal, no request is still waiting in the fake.
    QList<GetSettlementRootSummariesParams> asked;
    std::function<std::chrono::milliseconds(const GetSettlementRootSummariesParams&)> delay = [](const auto&) {
        return std::chrono::milliseconds(0);
    };
    std::function<bool(const GetSettlementRootSummariesParams&)> fail = [](const auto&) { return false; };
    int answered = 0;
    QCoro::Task<Result<SettlementRootSummaryPage>> getRootSummaries(GetSettlementRootSummariesParams params) override {
        asked.append(params);
        // Read before the wait begins, so a test that sets another delay later doesn't change
        // requests already on their way. The fail check runs after the wait and uses the function
        // set at that time.
        const std::chrono::milliseconds wait = delay(params);
        co_await QCoro::sleepFor(wait);
        ++answered;
        // The failure carries no text, so the message a test then finds in the state is the bloc's
        // own.
        if (fail(params))
            co_return ServerFailure(QString());
        SettlementRootSummaryPage page;
        const QStringList names{QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("beta")};
        for (int i = 0; i < 3; ++i) {
            SettlementRootSummaryModel row;
            // Page 1 gives ids 1, 2, 3 and page 2 gives 3, 4, 5. The shared id 3 is what tests the
            // merging of pages.
            row.rootMasterProfileId = params.pageNumber == 1 ? i + 1 : i + 3;
            row.username = params.pageNumber == 1 ? names.at(i) : QStringLiteral("gamma%1").arg(i);
            if (params.rootMasterProfileId && row.rootMasterProfileId != *params.rootMasterProfileId)
                continue;
            page.rows.append(row);
        }
        // Two pages of three rows with one id in common make five root masters. The total stays 5
        // under a filter too, so it differs from the row count there.
        page.totalRecordCount = 5;
        page.pageNumber = params.pageNumber;
        // Only the first page without a filter promises another, so paging ends after page 2.
        page.hasNextPage = params.pageNumber == 1 && !params.rootMasterProfileId;
        co_return page;
    }
};

// Records a request before it waits, so a second submission shows up in sent even while the first
// is running. The short wait keeps the recognition open long enough for repeated presses to meet
// it. Setting refusal turns the following answers into failures with that text.
class AccountingFakeRecognizer : public SettlementBooksRecognizer {
public:
    QList<RecognizeSettlementBooksParams> sent;
    std::optional<QString> refusal;
    QCoro::Task<Result<QString>> recognizeSettlementBooks(RecognizeSettlementBooksParams params) override {
        sent.append(params);
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        if (refusal)
            co_return ServerFailure(*refusal);
        co_return QStringLiteral("Books recognized.");
    }
};

using AccountingFakePeriods = test::SettlementPeriodsDesk;

class OperationsAccountingBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        summaries = std::make_shared<AccountingFakeSummaries>();
        recognizer = std::make_shared<AccountingFakeRecognizer>();
        periods = std::make_shared<AccountingFakePeriods>();
        // Period 40 is open and must not be offered. Of the closed ones, 41 has the higher id but
        // the earlier dates and stands last in the list, so the expected order 41, 39 shows that
        // the id decides.
        periods->periods = {{40, "2025-03-03", "2025-03-09", "OPEN"},
                            {39, "2025-02-24", "2025-03-02", "CLOSED"},
                            {41, "2025-02-17", "2025-02-23", "CLOSED"}};
    }
    // The bloc works on the fixture's own fakes, so a test can change delays, failures or the
    // refusal after the bloc exists.
    std::unique_ptr<OperationsAccountingBloc> makeBloc() {
        return std::make_unique<OperationsAccountingBloc>(std::make_shared<GetSettlementPeriodsUseCase>(periods),
                                                          std::make_shared<RecognizeSettlementBooks>(recognizer),
                                                          std::make_shared<GetSettlementRootSummaries>(summaries));
    }
    // Returns with page 1 loaded without a filter and one summary request recorded. The check is
    // an EXPECT because an ASSERT can't be used in a function that returns a value.
    std::unique_ptr<OperationsAccountingBloc> loadedBloc() {
        auto bloc = makeBloc();
        bloc->add(LoadOperationsAccountingInitialEvent{});
        EXPECT_TRUE(test::waitUntil([&] { return bloc->state().rows.size() == 3 && !bloc->state().isLoadingData; }));
        return bloc;
    }
    static QStringList namesOf(const OperationsAccountingState& s) {
        QStringList names;
        for (const SettlementRootSummaryModel& row : s.rows)
            names.append(row.username);
        return names;
    }
    static QStringList optionsOf(const OperationsAccountingState& s) {
        QStringList labels;
        for (const MainMasterFilterOption& option : s.mainMasterOptions)
            labels.append(option.label);
        return labels;
    }
    std::shared_ptr<AccountingFakeSummaries> summaries;
    std::shared_ptr<AccountingFakeRecognizer> recognizer;
    std::shared_ptr<AccountingFakePeriods> periods;
};

TEST_F(OperationsAccountingBlocTest, TheNewestClosedPeriodIsProposedAndPagesMergeWithGrowingOptions) {
    auto bloc = loadedBloc();
    const OperationsAccountingState& s = bloc->state();
    QList<qint64> offered;
    for (const SettlementPeriod& p : s.periods)
        offered.append(p.settlementPeriodId);
    EXPECT_EQ(offered, (QList<qint64>{41, 39}));
    EXPECT_EQ(s.selectedPeriodId, 41);
    EXPECT_EQ(s.remark, QStringLiteral("recognize-41"));
    EXPECT_EQ(summaries->asked.first(), (GetSettlementRootSummariesParams{QString(), std::nullopt, 1, 50}));
    EXPECT_EQ(optionsOf(s), (QStringList{"Alpha", "beta", "zeta"})) << "sorted ignoring case";

    // The second event arrives while the first page request is still running and is ignored. Two
    // requests in all are the first load and this one.
    bloc->add(LoadMoreOperationsAccountingEvent{});
    bloc->add(LoadMoreOperationsAccountingEvent{}); // one page at a time
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isLoadingMore && bloc->state().pageNumber == 2; }));
    EXPECT_EQ(summaries->asked.size(), 2);
    // Row 3 was "beta" on page 1 and "gamma0" on page 2. It keeps its place in the table and takes
    // the later name, and ids 4 and 5 follow.
    EXPECT_EQ(namesOf(bloc->state()), (QStringList{"zeta", "Alpha", "gamma0", "gamma1", "gamma2"}))
        << "root master 3 is one row, named by the later page";
    // The choices follow the same rule: "beta" disappears because its root master now has another
    // name.
    EXPECT_EQ(optionsOf(bloc->state()), (QStringList{"Alpha", "gamma0", "gamma1", "gamma2", "zeta"}));
    bloc->add(LoadMoreOperationsAccountingEvent{}); // no next page: nothing is asked
    // The condition is never met, so this just runs the event loop for 10 ms. A request sent by
    // mistake would have time to appear in the record.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(10));
    EXPECT_EQ(summaries->asked.size(), 2);

    // A filter narrows the rows and keeps the options; a reset returns to every root master.
    bloc->add(SelectOperationsAccountingMainMasterEvent{2});
    bloc->add(LoadOperationsAccountingSummaryEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isLoadingData && bloc->state().rows.size() == 1; }));
    EXPECT_EQ(summaries->asked.last().rootMasterProfileId, 2);
    EXPECT_EQ(bloc->state().selectedMainMasterLabel(), QStringLiteral("Alpha"));
    // One row came back, yet all five choices remain; otherwise the user couldn't switch directly
    // to another root master.
    EXPECT_EQ(optionsOf(bloc->state()).size(), 5);
    bloc->add(ResetOperationsAccountingFiltersEvent{});
    // The reset loads page 1 afresh: three rows, not the five merged before the filter.
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isLoadingData && bloc->state().rows.size() == 3; }));
    EXPECT_FALSE(bloc->state().selectedMainMasterProfileId);
    EXPECT_EQ(bloc->state().selectedPeriodId, 41) << "the period and the comment stay";
    EXPECT_EQ(bloc->state().remark, QStringLiteral("recognize-41"));
}

TEST_F(OperationsAccountingBlocTest, WithoutAClosedPeriodNothingIsAskedOrRecognized) {
    periods->periods = {{40, "2025-03-03", "2025-03-09", "OPEN"}};
    auto bloc = makeBloc();
    bloc->add(LoadOperationsAccountingInitialEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isLoadingPeriods; }));
    EXPECT_TRUE(bloc->state().periods.isEmpty());
    EXPECT_FALSE(bloc->state().selectedPeriodId);
    EXPECT_TRUE(bloc->state().remark.isEmpty());
    // The comment is empty as well, but the missing period is reported, so the period is checked
    // before the comment.
    bloc->add(SubmitRecognizeSettlementEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().error.has_value(); }));
    EXPECT_EQ(*bloc->state().error, QStringLiteral("Please select a settlement period."));
    EXPECT_TRUE(summaries->asked.isEmpty());
    EXPECT_TRUE(recognizer->sent.isEmpty());
}

TEST_F(OperationsAccountingBlocTest, RecognizeSendsOnceChecksTheCommentAndReloadsOnSuccess) {
    auto bloc = loadedBloc();
    // Blanks alone count as no comment, and the check comes before anything is sent.
    bloc->add(UpdateOperationsAccountingRemarkEvent{QStringLiteral("   ")});
    bloc->add(SubmitRecognizeSettlementEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().error.has_value(); }));
    EXPECT_EQ(*bloc->state().error, QStringLiteral("Please enter a comment."));
    EXPECT_TRUE(recognizer->sent.isEmpty());

    // A chosen root master limits the recognition; repeated presses while it runs send once.
    bloc->add(SelectOperationsAccountingMainMasterEvent{1});
    bloc->add(LoadOperationsAccountingSummaryEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isLoadingData && bloc->state().rows.size() == 1; }));
    bloc->add(UpdateOperationsAccountingRemarkEvent{QStringLiteral(" books of 41 ")});
    // Taken before the presses, so the checks below can tell exactly one reload after the success
    // and none after the refusal.
    const qsizetype loadsBefore = summaries->asked.size();
    // The loop doesn't return to the event loop, so the first recognition is still waiting when
    // the other 199 presses arrive.
    for (int press = 0; press < 200; ++press)
        bloc->add(SubmitRecognizeSettlementEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().recognizeMessage.has_value(); }));
    ASSERT_EQ(recognizer->sent.size(), 1);
    // The request carries the period, the comment without its outer spaces and the chosen root
    // master 1.
    EXPECT_EQ(recognizer->sent.first(), (RecognizeSettlementBooksParams{41, QStringLiteral("books of 41"), 1}));
    EXPECT_EQ(*bloc->state().recognizeMessage, QStringLiteral("Books recognized."));
    ASSERT_TRUE(
        test::waitUntil([&] { return summaries->asked.size() == loadsBefore + 1 && !bloc->state().isLoadingData; }));
    EXPECT_EQ(bloc->state().rows.size(), 1) << "page 1 of the same filter";

    // A refusal shows the server's text and leaves the table.
    recognizer->refusal = QStringLiteral("Settlement books already recognized for this period.");
    bloc->add(SubmitRecognizeSettlementEvent{});
    // Waits for the end of the recognition as well as for the error, so the checks below see the
    // settled state.
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().error.has_value() && !bloc->state().isRecognizing; }));
    EXPECT_EQ(*bloc->state().error, *recognizer->refusal);
    // The message of the earlier success has to go, or the page would show success and refusal
    // together.
    EXPECT_FALSE(bloc->state().recognizeMessage);
    EXPECT_EQ(bloc->state().rows.size(), 1);
    EXPECT_EQ(summaries->asked.size(), loadsBefore + 1);
}

TEST_F(OperationsAccountingBlocTest, AnotherPeriodEmptiesTheTableAndProposesItsOwnComment) {
    auto bloc = loadedBloc();
    bloc->add(UpdateOperationsAccountingRemarkEvent{QStringLiteral("typed")});
    // Set after the first load, so that one is quick and the next request is still waiting when
    // the period changes.
    summaries->delay = [](const auto&) { return std::chrono::milliseconds(5); };
    bloc->add(LoadOperationsAccountingSummaryEvent{}); // still on its way when the period changes
    bloc->add(SelectOperationsAccountingPeriodEvent{39});
    // Checked without a wait: the table is emptied while the event is being added, before the
    // running load can answer.
    EXPECT_TRUE(bloc->state().rows.isEmpty());
    EXPECT_EQ(bloc->state().remark, QStringLiteral("recognize-39"));
    // Makes sure the late answer has really come. The 10 ms after it let the bloc handle that
    // answer, so an empty table means it was dropped and not merely delayed.
    ASSERT_TRUE(test::waitUntil([&] { return summaries->answered == int(summaries->asked.size()); }));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(10));
    EXPECT_TRUE(bloc->state().rows.isEmpty()) << "the table stays empty until the next load";
    EXPECT_EQ(bloc->state().totalRecordCount, 0);
}

TEST_F(OperationsAccountingBlocTest, AFailedFurtherPageKeepsTheRowsAndAFailedFirstPageEmptiesThem) {
    auto bloc = loadedBloc();
    // Lets page 1 through and fails page 2, so the error belongs to a further page while three
    // good rows are on show.
    summaries->fail = [](const GetSettlementRootSummariesParams& p) { return p.pageNumber == 2; };
    bloc->add(LoadMoreOperationsAccountingEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().error.has_value() && !bloc->state().isLoadingMore; }));
    EXPECT_EQ(*bloc->state().error, QStringLiteral("Failed to load settlement summaries."));
    EXPECT_EQ(bloc->state().rows.size(), 3);
    summaries->fail = [](const auto&) { return true; };
    // A new first page replaces the table, so its failure leaves no rows; the old ones would pass
    // for the result of this load.
    bloc->add(LoadOperationsAccountingSummaryEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().error.has_value() && !bloc->state().isLoadingData; }));
    EXPECT_TRUE(bloc->state().rows.isEmpty());
}

// Two filters chosen in a row, the first answering last: only the newer one's rows land.
TEST_F(OperationsAccountingBlocTest, AnAnswerForAnEarlierFilterNeverLands) {
    // Repeated with varying delays, because a wrong order of answers may show up in some timings
    // and not in others.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // The fakes are shared by all rounds while the bloc is new in each. Both records are
        // cleared together because the wait below compares them.
        summaries->asked.clear();
        summaries->answered = 0;
        summaries->delay = [](const auto&) { return std::chrono::milliseconds(0); };
        auto bloc = loadedBloc();
        // The upper bound is excluded, so the delay is 1, 2 or 3 ms.
        const int slow = int(QRandomGenerator::global()->bounded(1, 4));
        // Only the request for root master 1 is slow, so the older answer arrives after the newer
        // one. Requests without a filter take the zero delay.
        summaries->delay = [slow](const GetSettlementRootSummariesParams& p) {
            return std::chrono::milliseconds(p.rootMasterProfileId == 1 ? slow : 0);
        };
        bloc->add(SelectOperationsAccountingMainMasterEvent{1});
        bloc->add(LoadOperationsAccountingSummaryEvent{});
        bloc->add(SelectOperationsAccountingMainMasterEvent{2});
        bloc->add(LoadOperationsAccountingSummaryEvent{});
        // Odd rounds add a reload for the newer filter, so there may be several requests in
        // flight, and the result must still be root master 2.
        if (round % 2)
            bloc->add(ReloadOperationsAccountingSummaryEvent{});
        ASSERT_TRUE(test::waitUntil([&] { return summaries->answered == int(summaries->asked.size()); }));
        // The fake counts an answer before the bloc has handled it. This extra time lets a late
        // row land, if it wrongly could, before the check.
        test::waitUntil([] { return false; }, std::chrono::milliseconds(slow + 1));
        ASSERT_EQ(bloc->state().rows.size(), 1);
        ASSERT_EQ(bloc->state().rows.first().rootMasterProfileId, 2);
    }
}

} // namespace
} // namespace brakenvale
