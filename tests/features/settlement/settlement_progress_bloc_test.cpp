/*
 * Drives the bloc behind the price file screen through events and checks its state for exchange
 * loading, file import, price paging and the sample download. One fake repository serves the use
 * cases for prices, imports and the sample; it records what it is asked and can hold an answer
 * back, which lets a test act while a request is running. The fixture adds the exchange names and
 * the outcome of saving the sample. Several tests check what must not happen: a second request, a
 * late page, or a message after a cancelled save.
 */
#include "features/settlement/presentation/settlement_progress_bloc.h"
#include "tests/features/settlement/settlement_fakes.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>

#include <functional>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using std::chrono::milliseconds;

// Hands out a copy, so the member behind it keeps its value and can answer the next call as well.
template <class T>
T priceFileCopy(const T& value) {
    return value;
}

// The three prices share one value, and the exchange and date are fixed. Two rows made with the
// same symbol are therefore equal, which the merge test relies on.
BhavCopyPrice priceFileRow(const QString& symbol, const QString& ltp = QStringLiteral("10")) {
    return BhavCopyPrice{
        symbol, symbol + QStringLiteral(" title"), QStringLiteral("NSE"), QStringLiteral("2025-01-03"), ltp, ltp, ltp};
}

// The default total of 57 is far from the number of rows passed in, so a test can tell the
// received total from a count of the rows.
BhavCopyPricesResult priceFilePage(QList<BhavCopyPrice> rows, qint64 page, bool more, qint64 total = 57) {
    BhavCopyPricesResult result;
    result.records = std::move(rows);
    result.totalRecordCount = total;
    result.pageNumber = page;
    result.pageSize = 20;
    result.hasNextPage = more;
    return result;
}

// Answers as the test sets them, each price page after its own delay, and records what was asked.
class PriceFileFakeRepository : public BhavCopyRepository {
public:
    // The answers are read after the wait and the requests recorded before it. A test can thus see
    // a request while its answer is still open.
    Result<BhavCopyImportResult> imported = BhavCopyImportResult{};
    Result<BhavCopyUpdateResult> updated = BhavCopyUpdateResult{};
    std::function<Result<BhavCopyPricesResult>(const GetBhavCopyPricesParams&)> page = [](const auto&) {
        return Result<BhavCopyPricesResult>(BhavCopyPricesResult{});
    };
    std::function<milliseconds(const GetBhavCopyPricesParams&)> pageDelay = [](const auto&) { return milliseconds(0); };
    Result<QList<BhavCopySampleRow>> sample = QList<BhavCopySampleRow>{{"A", "NSE", "1", "1", "1", "1", "1"}};
    // Shared by import and update. At zero a write still suspends, but a test that presses
    // repeatedly sets a longer time.
    milliseconds writeDelay{0};

    QList<ImportBhavCopyParams> importsAsked;
    QList<UpdateBhavCopyParams> updatesAsked;
    QList<GetBhavCopyPricesParams> pagesAsked;
    // Goes up once the delay is over, so a test can wait until a page that should be dropped has
    // really been answered.
    int pagesAnswered = 0;

    QCoro::Task<Result<BhavCopyImportResult>> importBhavCopy(ImportBhavCopyParams params) override {
        importsAsked.append(params);
        co_await QCoro::sleepFor(writeDelay);
        co_return priceFileCopy(imported);
    }
    QCoro::Task<Result<BhavCopyUpdateResult>> updateBhavCopy(UpdateBhavCopyParams params) override {
        updatesAsked.append(params);
        co_await QCoro::sleepFor(writeDelay);
        co_return priceFileCopy(updated);
    }
    QCoro::Task<Result<BhavCopyPricesResult>> getBhavCopyPrices(GetBhavCopyPricesParams params) override {
        pagesAsked.append(params);
        // Taken before the wait: setting another pageDelay later affects new requests and leaves
        // running ones alone.
        const milliseconds delay = pageDelay(params);
        co_await QCoro::sleepFor(delay);
        ++pagesAnswered;
        co_return page(params);
    }
    QCoro::Task<Result<QList<BhavCopySampleRow>>> getBhavCopySampleRows() override { co_return priceFileCopy(sample); }
};

class SettlementProgressBlocTest : public ::testing::Test {
protected:
    void SetUp() override { repo = std::make_shared<PriceFileFakeRepository>(); }

    // The sample writer and the exchange reader hold the fixture itself and read its members when
    // called. A test can therefore change an answer between two events, but the bloc must not be
    // used after the fixture is gone.
    std::unique_ptr<SettlementProgressBloc> makeBloc() {
        SettlementProgressDeps deps;
        deps.importBhavCopy = std::make_shared<ImportBhavCopyUseCase>(repo);
        deps.updateBhavCopy = std::make_shared<UpdateBhavCopyUseCase>(repo);
        deps.getPrices = std::make_shared<GetBhavCopyPricesUseCase>(repo);
        // Takes the place of the file dialog: it keeps the rows and answers with saveAnswer, where
        // true means saved and false means cancelled.
        BhavCopySampleWriter writer = [this](QList<BhavCopySampleRow> rows) -> QCoro::Task<Result<bool>> {
            written = rows;
            co_return priceFileCopy(saveAnswer);
        };
        deps.downloadSample = std::make_shared<DownloadBhavCopySampleUseCase>(repo, writer);
        deps.getSettlementData =
            std::make_shared<GetSettlementDataUseCase>(std::make_shared<test::SettlementPeriodsDesk>());
        deps.exchangeNames = [this]() -> QCoro::Task<Result<QStringList>> { co_return priceFileCopy(names); };
        return std::make_unique<SettlementProgressBloc>(std::move(deps));
    }

    static bool in(const SettlementProgressBloc& bloc, LoadStatus status) { return bloc.state().status == status; }
    // The price list once loaded, else null.
    static const BhavCopyPriceList* prices(const SettlementProgressBloc& bloc) {
        const SettlementProgressState& s = bloc.state();
        // The list exists during its first load too, so the status is checked as well. The pointer
        // leads into the bloc's state; ask again after an event or copy the list, as the merge
        // test does.
        return s.status == LoadStatus::loaded && s.priceList ? &*s.priceList : nullptr;
    }

    std::shared_ptr<PriceFileFakeRepository> repo;
    Result<QStringList> names = QStringList{QStringLiteral("NSE"), QStringLiteral("BSE")};
    Result<bool> saveAnswer = true;
    QList<BhavCopySampleRow> written;
};

TEST_F(SettlementProgressBlocTest, ExchangeLoadSelectsTheFirstOnlyWhenTheChoiceIsNotOffered) {
    // An empty held stands for no earlier choice, and an empty error for a load that is expected
    // to succeed.
    struct Case {
        QString held;
        Result<QStringList> answer;
        QStringList exchanges;
        QString selected;
        QString error;
    };
    // MCX gives way to NSE only when a list arrives that lacks it. An empty list or a failure
    // keeps MCX, since neither offers a replacement. A failure without text gets the standard
    // message.
    const QList<Case> cases = {
        {"", QStringList{"NSE", "BSE"}, {"NSE", "BSE"}, "NSE", ""},
        {"BSE", QStringList{"NSE", "BSE"}, {"NSE", "BSE"}, "BSE", ""},
        {"MCX", QStringList{"NSE", "BSE"}, {"NSE", "BSE"}, "NSE", ""},
        {"MCX", QStringList{}, {}, "MCX", ""},
        {"MCX", ServerFailure(QString()), {}, "MCX", "Failed to load exchanges."},
        {"MCX", ServerFailure(QStringLiteral("Feed down.")), {}, "MCX", "Feed down."},
    };
    for (const Case& c : cases) {
        names = c.answer;
        auto bloc = makeBloc();
        if (!c.held.isEmpty())
            bloc->add(ChangeExchangeEvent{c.held});
        bloc->add(LoadSettlementExchangesEvent{});
        ASSERT_TRUE(test::waitUntil([&] { return !in(*bloc, LoadStatus::loading); }));
        EXPECT_EQ(bloc->exchanges(), c.exchanges) << c.held.toStdString();
        EXPECT_EQ(bloc->base().selectedExchange, c.selected) << c.held.toStdString();
        if (c.error.isEmpty()) {
            EXPECT_TRUE(in(*bloc, LoadStatus::initial));
        } else {
            ASSERT_TRUE(in(*bloc, LoadStatus::failure));
            EXPECT_EQ(bloc->state().errorMessage, c.error);
        }
    }
}

TEST_F(SettlementProgressBlocTest, ImportFallsBackToTheSelectedExchangeAndARepeatedPressSendsOnce) {
    auto bloc = makeBloc();
    bloc->add(LoadSettlementExchangesEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return in(*bloc, LoadStatus::initial) && !bloc->exchanges().isEmpty(); }));
    // Holds the first import open while the loop below adds the others, so they meet a running
    // import and are ignored.
    repo->writeDelay = milliseconds(5);
    BhavCopyImportResult result;
    result.pricesApplied = 9;
    result.unmatched = {QStringLiteral("ZZZ")};
    repo->imported = result;
    // The event names no exchange, so the bloc has to put in the selected one, NSE, which the
    // exchange load above has chosen.
    for (int press = 0; press < 200; ++press)
        bloc->add(ImportFileEvent{QString(), "2025-01-03", "nse.csv", std::nullopt, QByteArray("a,b")});
    ASSERT_TRUE(in(*bloc, LoadStatus::loading));
    EXPECT_EQ(bloc->state().loadingKind, SettlementProgressLoadingKind::manualImport);
    ASSERT_TRUE(test::waitUntil([&] { return in(*bloc, LoadStatus::loaded) && bloc->state().importResult; }));
    ASSERT_EQ(repo->importsAsked.size(), 1);
    EXPECT_EQ(repo->importsAsked.first().exchange, QStringLiteral("NSE"));
    EXPECT_EQ(repo->importsAsked.first().fileBytes, QByteArray("a,b"));
    EXPECT_EQ(bloc->state().importResult, result);

    // Here the exchange is given, so "ALL" must go out as it is and not be replaced by the
    // selected NSE.
    for (int press = 0; press < 200; ++press)
        bloc->add(UpdateBhavCopyEvent{"ALL", "2025-01-03"});
    ASSERT_TRUE(test::waitUntil([&] { return in(*bloc, LoadStatus::loaded) && bloc->state().updateResult; }));
    EXPECT_EQ(repo->updatesAsked, (QList<UpdateBhavCopyParams>{{"ALL", "2025-01-03"}}));

    repo->imported = ServerFailure(QStringLiteral("Bhavcopy import failed (413)."));
    bloc->add(ImportFileEvent{"BSE", "2025-01-03", "bse.csv", std::nullopt, QByteArray("x")});
    ASSERT_TRUE(test::waitUntil([&] { return in(*bloc, LoadStatus::failure); }));
    EXPECT_EQ(bloc->state().errorMessage, QStringLiteral("Bhavcopy import failed (413)."));
    EXPECT_EQ(bloc->exchanges(), (QStringList{"NSE", "BSE"})) << "a failure keeps the list";
}

TEST_F(SettlementProgressBlocTest, FurtherPagesMergeByKeyAndTakeTheReceivedPaging) {
    repo->page = [](const GetBhavCopyPricesParams& p) -> Result<BhavCopyPricesResult> {
        if (p.page == 1)
            return priceFilePage({priceFileRow("A"), priceFileRow("B")}, 1, true);
        // Repeats B, and carries C twice: both Cs stay, B does not come back.
        BhavCopyPricesResult next =
            priceFilePage({priceFileRow("B"), priceFileRow("C"), priceFileRow("C")}, 1, true, 60);
        return next;
    };
    auto bloc = makeBloc();
    bloc->add(LoadMoreBhavCopyPricesEvent{}); // nothing loaded: ignored
    bloc->add(LoadBhavCopyPricesEvent{"NSE", "2025-01-03"});
    // The new list is already in the state while it loads, so having a list isn't enough to allow
    // a further page; the status has to be loaded.
    ASSERT_TRUE(in(*bloc, LoadStatus::loading) && bloc->state().priceList);
    bloc->add(LoadMoreBhavCopyPricesEvent{}); // still loading: ignored
    ASSERT_TRUE(test::waitUntil([&] { return prices(*bloc) != nullptr; }));
    EXPECT_EQ(repo->pagesAsked.size(), 1);
    EXPECT_EQ(prices(*bloc)->totalRecordCount, 57);

    // Keeps the further page on its way long enough for the second event to arrive during it.
    repo->pageDelay = [](const auto&) { return milliseconds(5); };
    bloc->add(LoadMoreBhavCopyPricesEvent{});
    EXPECT_TRUE(prices(*bloc)->isLoadingMore);
    bloc->add(LoadMoreBhavCopyPricesEvent{}); // one at a time
    ASSERT_TRUE(test::waitUntil([&] { return !prices(*bloc)->isLoadingMore; }));
    ASSERT_EQ(repo->pagesAsked.size(), 2);
    // The page asked for is the current number plus one, 1 + 1 = 2, with the exchange, date and
    // page size of the loaded list.
    EXPECT_EQ(repo->pagesAsked[1], (GetBhavCopyPricesParams{"NSE", "2025-01-03", 2, 20}));
    // A copy, because the failed page below changes the state and the rows before and after it
    // have to be compared.
    const BhavCopyPriceList merged = *prices(*bloc);
    QStringList symbols;
    for (const BhavCopyPrice& price : merged.prices)
        symbols.append(price.symbolName);
    EXPECT_EQ(symbols, (QStringList{"A", "B", "C", "C"}));
    EXPECT_EQ(merged.totalRecordCount, 60);
    EXPECT_EQ(merged.pageNumber, 1) << "a page without its number sets it back";

    repo->page = [](const auto&) -> Result<BhavCopyPricesResult> { return ServerFailure(QStringLiteral("down")); };
    bloc->add(LoadMoreBhavCopyPricesEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return !prices(*bloc)->isLoadingMore; }));
    EXPECT_EQ(prices(*bloc)->prices, merged.prices);
    // The promise of a next page survives the failure, so the user can try the same page again.
    EXPECT_TRUE(prices(*bloc)->hasNextPage);
}

TEST_F(SettlementProgressBlocTest, APageOfAnEarlierListOrOfAReplacedListNeverLands) {
    for (int round = 0; round < 200; ++round) {
        repo->pagesAsked.clear();
        repo->pagesAnswered = 0;
        repo->page = [](const GetBhavCopyPricesParams& p) -> Result<BhavCopyPricesResult> {
            // The symbol joins exchange and page, as in "NSE1" or "BSE2", so a row that landed in
            // the wrong list can be recognised.
            BhavCopyPrice row = priceFileRow(p.exchange + QString::number(p.page));
            row.exchange = p.exchange;
            return priceFilePage({row}, p.page, true);
        };
        // The older list answers last.
        repo->pageDelay = [round](const GetBhavCopyPricesParams& p) {
            // NSE is asked first but takes 2 to 4 ms, while BSE answers at once, so the outdated
            // list comes in last.
            return milliseconds(p.exchange == QLatin1String("NSE") ? 2 + round % 3 : 0);
        };
        auto bloc = makeBloc();
        bloc->add(LoadBhavCopyPricesEvent{"NSE", "2025-01-03"});
        bloc->add(LoadBhavCopyPricesEvent{"BSE", "2025-01-03"});
        ASSERT_TRUE(test::waitUntil([&] { return repo->pagesAnswered == 2; }));
        ASSERT_NE(prices(*bloc), nullptr);
        EXPECT_EQ(prices(*bloc)->exchange, QStringLiteral("BSE"));

        // A further page still on its way when a new list starts, or when an import replaces
        // the list, is dropped.
        repo->pageDelay = [](const GetBhavCopyPricesParams& p) { return milliseconds(p.page == 2 ? 3 : 0); };
        bloc->add(LoadMoreBhavCopyPricesEvent{});
        if (round % 2 == 0)
            bloc->add(LoadBhavCopyPricesEvent{"MCX", "2025-01-03"});
        else
            bloc->add(ResetBhavCopyPricesFiltersEvent{});
        // Two first pages and the further page make three answers; even rounds add the MCX list
        // for a fourth. Waiting for all of them ensures that the late page has come before the
        // state is checked.
        ASSERT_TRUE(test::waitUntil([&] { return repo->pagesAnswered == (round % 2 == 0 ? 4 : 3); }));
        if (round % 2 == 0) {
            ASSERT_NE(prices(*bloc), nullptr);
            EXPECT_EQ(prices(*bloc)->exchange, QStringLiteral("MCX"));
            // One row means that the BSE page 2 was not added to the new MCX list.
            EXPECT_EQ(prices(*bloc)->prices.size(), 1);
        } else {
            // After a reset the late page must not bring the list back either, so the status stays
            // at initial.
            EXPECT_TRUE(in(*bloc, LoadStatus::initial));
        }
    }
}

TEST_F(SettlementProgressBlocTest, ACancelledSampleSaveIsNeitherSuccessNorFailure) {
    auto bloc = makeBloc();
    bloc->add(DownloadBhavCopySampleEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return in(*bloc, LoadStatus::loaded) && bloc->state().successMessage; }));
    EXPECT_EQ(bloc->state().successMessage, QStringLiteral("Sample CSV downloaded."));
    // The one sample row of the repository has reached the writer, so the success message stands
    // for rows that were handed over.
    EXPECT_EQ(written.size(), 1);

    saveAnswer = false;
    bloc->add(DownloadBhavCopySampleEvent{});
    // A cancelled save goes back to initial: the earlier success is gone and no error takes its
    // place.
    ASSERT_TRUE(test::waitUntil([&] { return in(*bloc, LoadStatus::initial); }));

    // Here reading the sample rows fails, before there is anything to save, and the repository's
    // own text is shown.
    repo->sample = ServerFailure(QStringLiteral("No sample rows found."));
    bloc->add(DownloadBhavCopySampleEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return in(*bloc, LoadStatus::failure); }));
    EXPECT_EQ(bloc->state().errorMessage, QStringLiteral("No sample rows found."));
}

} // namespace
} // namespace brakenvale
