// The administrator's exchange trade settings read whole for the settings tabs.
#include "features/trade_settings/domain/trade_settings_exchange_list.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale {
namespace {

using trade_settings::TradeSetting;

// Pages answered by a function of the page number.
struct PagedTradeSettings final : trade_settings::TradeSettingsRepository {
    // Each case sets this before the read starts. A std::function left empty would throw
    // std::bad_function_call on the first page asked.
    std::function<Result<QList<TradeSetting>>(int page)> answer;
    // Page numbers in the order asked. A number is added before its answer is made, so a page that
    // fails counts as asked too.
    QList<int> asked;
    QCoro::Task<Result<QList<TradeSetting>>> getTradeSettings(int pageNumber, int, QString) override {
        asked.append(pageNumber);
        co_return answer(pageNumber);
    }
    QCoro::Task<Result<PagedListResult<TradeSetting>>> getTradeSettingsSymbols(int, int, int, QString) override {
        co_return PagedListResult<TradeSetting>{};
    }
    // The list is only read here.
    QCoro::Task<Result<trade_settings::TradeSettingsBulkUpdateResult>>
    updateTradeSettings(trade_settings::TradeSettingsUpdatePayload, QList<int>, QList<int>) override {
        co_return Failure(FailureKind::unknown, QStringLiteral("not written here"));
    }
    QCoro::Task<Result<trade_settings::TradeSettingsRowsSaved>> saveSymbolOverrides(QJsonObject, QList<int>) override {
        co_return Failure(FailureKind::unknown, QStringLiteral("not written here"));
    }
    QCoro::Task<Result<trade_settings::TradeSettingsRowsSaved>>
    saveEquityExchanges(QList<QPair<int, QJsonObject>>) override {
        co_return Failure(FailureKind::unknown, QStringLiteral("not written here"));
    }
    void watchWrites(QObject*, std::function<void()>) override {}
};

// Builds count settings with consecutive ids from first. exchangePage(2000, 99) gives ids 2000 to
// 2098, named EX2000 to EX2098, and a count of 0 gives an empty page.
QList<TradeSetting> exchangePage(int first, int count) {
    QList<TradeSetting> page;
    for (int i = 0; i < count; ++i) {
        TradeSetting setting;
        setting.id = QString::number(first + i);
        setting.exchangeId = first + i;
        setting.exchange = QStringLiteral("EX%1").arg(first + i);
        page.append(setting);
    }
    return page;
}

// The same read runs against servers that end, never end, repeat themselves or fail. A failure on
// a later page has to fail the whole read, not return the pages gathered so far.
TEST(TradeSettingsExchangeListTest, PagesUntilTheServersLastBoundedAndFailingWhole) {
    struct Case {
        const char* name;
        std::function<Result<QList<TradeSetting>>(int)> answer;
        int pagesAsked;
        int settings; // -1: the read fails
        // The exact text expected; it is compared only in the cases whose settings is -1.
        const char* failure;
    };
    // Full pages hold 100 settings, so 99 or 0 marks the last page. Starting each page at p * 1000
    // keeps ids apart: page 1 begins at 1000 and page 2 at 2000. An endless server is given up
    // after 50 pages, 50 * 100 = 5000 settings. A page repeating ids 1 to 100 ends the read at the
    // second request, with those 100 counted once.
    const Case cases[] = {
        {"100 then 99", [](int p) { return Result<QList<TradeSetting>>(exchangePage(p * 1000, p == 1 ? 100 : 99)); }, 2,
         199, ""},
        {"100 then empty", [](int p) { return Result<QList<TradeSetting>>(exchangePage(p * 1000, p == 1 ? 100 : 0)); },
         2, 100, ""},
        {"always full", [](int p) { return Result<QList<TradeSetting>>(exchangePage(p * 1000, 100)); }, 50, -1,
         "The list holds more than 5000 trade settings; only those could be read."},
        {"the same page again", [](int) { return Result<QList<TradeSetting>>(exchangePage(1, 100)); }, 2, 100, ""},
        {"a failed second page",
         [](int p) {
             // The first page is good, so the 100 settings already read must be discarded when the
             // second page fails.
             return p == 1 ? Result<QList<TradeSetting>>(exchangePage(1, 100))
                           : Result<QList<TradeSetting>>(ServerFailure(QStringLiteral("Exception: Server down.")));
         },
         2, -1, "Exception: Server down."},
        {"a failure without a message",
         [](int) { return Result<QList<TradeSetting>>(ServerFailure(QStringLiteral(" "))); }, 1, -1,
         "Failed to fetch trade settings."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto repository = std::make_shared<PagedTradeSettings>();
        repository->answer = c.answer;
        const auto read = *test::runTask(trade_settings::TradeSettingsExchangeList::fetchAllTradeSettings(
            std::make_shared<trade_settings::GetTradeSettings>(repository)));
        // Checked for failing reads as well: a failure on page 1 must stop there, and one on page
        // 2 must not lead to a third request or a retry.
        EXPECT_EQ(repository->asked.size(), c.pagesAsked);
        if (c.settings < 0) {
            // ASSERT rather than EXPECT, because the next line reads failure(), which has a
            // meaning only on a failed result.
            ASSERT_TRUE(read.isFailure());
            EXPECT_EQ(read.failure().message(), QString::fromUtf8(c.failure));
        } else {
            ASSERT_TRUE(read.isOk());
            EXPECT_EQ(read.value().size(), c.settings);
        }
    }
}

// The list ends up holding exchanges 1 "-", 2 " MCX ", 3 "EX3", 1 "EX1", 2 " " and 0 "EX0". A dash
// or a blank is no name, so it neither takes the place of a real name nor overwrites one; names
// are trimmed, and exchange 0 is left out.
TEST(TradeSettingsExchangeListTest, ExchangeNamesById) {
    QList<TradeSetting> settings = exchangePage(1, 3);
    settings[0].exchange = QStringLiteral("-");
    settings[1].exchange = QStringLiteral(" MCX ");
    settings.append(exchangePage(1, 1)); // exchange 1 named "EX1" later
    settings.append(exchangePage(2, 1));
    settings.last().exchange = QStringLiteral(" ");
    // Exchange 0 has the usable name EX0, so its absence from the expected map comes from the id
    // and not from the name.
    settings.append(exchangePage(0, 1));
    EXPECT_EQ(trade_settings::TradeSettingsExchangeList::exchangeNamesById(settings),
              (QHash<int, QString>{{1, "EX1"}, {2, "MCX"}, {3, "EX3"}}));
}

} // namespace
} // namespace brakenvale
