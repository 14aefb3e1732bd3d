/*
 * Runs the paged date settings bloc against an in-memory repository that holds 250 rows for
 * whatever exchange is asked. A test adds events, lets settle pump the Qt event loop so the
 * coroutines can finish, and then reads the loaded state or the failure. The repository records
 * each fetch and can fail one page or hold replies on gates, so a test decides in which order
 * answers arrive.
 */
#include "features/symbol_settings/presentation/date_settings_bloc.h"
#include "tests/support/reply_gate.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <coroutine>

#include <gtest/gtest.h>

namespace brakenvale::symbol_settings {
namespace {

// Date rows as a test words them; each reply waits for its gate while `hold` is set.
class FakeDateSettings final : public DateSettingsRepository {
public:
    using Gate = test::ReplyGate;
    struct Call {
        QString exchange;
        int pageNumber = 0;
        QString search;
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    };
    QList<std::shared_ptr<Call>> calls;
    bool hold = false;
    // Page numbers start at 1, so 0 fails no page.
    int failPage = 0;

    QCoro::Task<Result<PagedListResult<DateSetting>>> getDateSettings(QString exchange, int pageNumber,
                                                                      QString search) override {
        // The call is recorded before any wait, so a test can find it and open its gate while the
        // reply is still held.
        auto call = std::make_shared<Call>(Call{exchange, pageNumber, search});
        calls.append(call);
        if (hold) {
            Gate::Awaiter waiting{call->gate};
            co_await waiting;
        }
        if (pageNumber == failPage)
            co_return ServerFailure(QStringLiteral("Exception: Failed to fetch date settings (503)."));
        PagedListResult<DateSetting> page;
        // Rows 1 to 250 in pages of 100: page 2 runs from i = 100 to 199, page 3 stops at 249 with
        // 50 rows, and page 4 would be empty.
        for (int i = (pageNumber - 1) * 100; i < 250 && i < pageNumber * 100; ++i) {
            DateSetting row;
            row.id = QString::number(i + 1);
            row.exchange = exchange;
            row.symbol = QStringLiteral("S%1").arg(i + 1);
            page.items.append(row);
        }
        page.itemCount = int(page.items.size());
        page.pageNumber = pageNumber;
        page.pageSize = 100;
        co_return page;
    }
    QCoro::Task<Result<bool>> updateDateSettings(QString, QStringList ids, SymbolBulkDates) override {
        if (ids.isEmpty())
            co_return ServerFailure(QStringLiteral("Exception: No symbols selected."));
        co_return true;
    }
};

class DateSettingsBlocTest : public ::testing::Test {
protected:
    void SetUp() override { rebuild(); }
    void rebuild() {
        // The old bloc goes before its repository is replaced. A rebuilt pair starts with no
        // recorded calls and with `hold` off.
        bloc.reset();
        dates = std::make_shared<FakeDateSettings>();
        // The padded and the empty name are there on purpose: the loaded list is expected to be
        // trimmed and to leave the empty one out.
        bloc = std::make_unique<DateSettingsBloc>(dates, []() -> QCoro::Task<Result<QStringList>> {
            co_return QStringList{QStringLiteral(" NSE "), QString(), QStringLiteral("MCX")};
        });
    }
    static void settle() {
        // Finishing one coroutine can post work for the next, so a single pass over the event
        // queue might stop halfway.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    std::shared_ptr<FakeDateSettings> dates;
    std::unique_ptr<DateSettingsBloc> bloc;
};

TEST_F(DateSettingsBlocTest, AFailedFurtherPageKeepsTheRowsAndSaysWhatFailed) {
    bloc->add(LoadDateSettingsExchangesEvent{});
    bloc->add(LoadDateSettingsEvent{QStringLiteral("NSE"), QString()});
    settle();
    ASSERT_TRUE(bloc->loaded());
    EXPECT_EQ(bloc->loaded()->exchanges, (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX")}));
    EXPECT_TRUE(bloc->loaded()->hasMore);
    dates->failPage = 2;
    bloc->add(LoadNextDateSettingsPageEvent{});
    settle();
    ASSERT_TRUE(bloc->loaded()) << "the rows stay on screen";
    EXPECT_EQ(bloc->loaded()->settings.size(), 100);
    EXPECT_EQ(bloc->loaded()->pageFailure,
              std::optional<QString>(QStringLiteral("Exception: Failed to fetch date settings (503).")));
    EXPECT_FALSE(bloc->loaded()->isPageLoading);
    dates->failPage = 0;
    bloc->add(LoadNextDateSettingsPageEvent{});
    // Both requests count here: the first repeats the failed page 2 and the second reads page 3,
    // giving 100 + 100 + 50 = 250 rows. If the second were dropped, the list would end at 200.
    bloc->add(LoadNextDateSettingsPageEvent{});
    settle();
    EXPECT_EQ(bloc->loaded()->settings.size(), 250);
    EXPECT_FALSE(bloc->loaded()->hasMore);
    EXPECT_FALSE(bloc->loaded()->pageFailure.has_value());
}

TEST_F(DateSettingsBlocTest, AnUpdateReloadsTheFirstPageWithTheSearch) {
    bloc->add(DateSettingsSearchChangedEvent{QStringLiteral(" gold ")});
    settle();
    EXPECT_TRUE(dates->calls.isEmpty()) << "no exchange chosen yet";
    bloc->add(LoadDateSettingsEvent{QStringLiteral("MCX"), QStringLiteral("sil")});
    settle();
    // With a second page loaded, the 100 rows expected after the update show that the reload
    // replaced the list instead of adding to it.
    bloc->add(LoadNextDateSettingsPageEvent{});
    settle();
    bloc->add(UpdateDateSettingsEvent{{QStringLiteral("1")}, SymbolBulkDates{}});
    settle();
    EXPECT_EQ(dates->calls.last()->pageNumber, 1);
    EXPECT_EQ(dates->calls.last()->search, QStringLiteral("sil"));
    ASSERT_TRUE(bloc->loaded());
    EXPECT_EQ(bloc->loaded()->settings.size(), 100);

    // An empty selection makes the repository refuse, and a refused update turns the whole state
    // into a failure, unlike a failed further page.
    bloc->add(UpdateDateSettingsEvent{{}, SymbolBulkDates{}});
    settle();
    ASSERT_EQ(bloc->state().status, LoadStatus::failure);
    EXPECT_EQ(bloc->state().errorMessage, QStringLiteral("Exception: No symbols selected."));
}

// Whatever order the pages of several exchanges answer in, the rows are the last exchange's.
TEST_F(DateSettingsBlocTest, ALatePageOfAnEarlierExchangeIsDropped) {
    // The seed is fixed, so a failing round comes back with the same choices on the next run.
    QRandomGenerator random(122);
    const QStringList exchanges{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("COMEX")};
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        rebuild();
        // This first load is answered at once, so the round starts from loaded rows that a further
        // page can extend.
        bloc->add(LoadDateSettingsEvent{QStringLiteral("NSE"), QString()});
        settle();
        dates->hold = true;
        QString last;
        const int loads = 2 + int(random.bounded(3));
        for (int i = 0; i < loads; ++i) {
            if (random.bounded(2) == 0)
                bloc->add(LoadNextDateSettingsPageEvent{});
            last = exchanges.at(int(random.bounded(exchanges.size())));
            bloc->add(LoadDateSettingsEvent{last, QString()});
        }
        // Taking calls out of this copy leaves the repository's own record whole. The copy also
        // holds the first load, whose gate nobody waits for.
        QList<std::shared_ptr<FakeDateSettings::Call>> held = dates->calls;
        while (!held.isEmpty()) {
            held.takeAt(int(random.bounded(held.size())))->gate->release();
            settle();
        }
        ASSERT_TRUE(bloc->loaded());
        // A late further page would push the count past 100, and a late first page would bring
        // rows of another exchange, so both are checked.
        ASSERT_EQ(bloc->loaded()->settings.size(), 100);
        for (const DateSetting& row : bloc->loaded()->settings)
            ASSERT_EQ(row.exchange, last);
    }
}

} // namespace
} // namespace brakenvale::symbol_settings
