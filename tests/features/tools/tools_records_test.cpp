/*
 * Feeds JSON and fixed lists to the volume and shortcut records, and events to their blocs, then
 * compares fields and state() with expected values. Volume requests go to a scripted repository
 * whose replies wait on timers, so the bloc's state changes only while settleFor turns the event
 * loop. Events therefore come first, then a wait longer than the replies' delays, then the checks.
 */
#include "features/tools/domain/tools_records.h"
#include "features/tools/presentation/tools_blocs.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace brakenvale::tools {
namespace {

// Digits are grouped the Indian way: 12345678 becomes 1,23,45,678, and its compact form divides by
// one crore to give 1.23 Cr. A turnover of -5 shows as 0 in full but stays -5 in compact form.
// Numeric text is accepted, while a word counts as zero.
TEST(TotalVolumeRecords, AmountsAndTheAllOption) {
    struct Case {
        QJsonObject data;
        const char* turnover;
        const char* compact;
        qint64 trades;
    };
    const Case cases[] = {
        {{{"turnover", -5}}, "0", "-5", 0},
        {{{"turnover", 12345678}, {"trade_count", "17"}}, "1,23,45,678", "1.23 Cr", 17},
        {{{"turnover", 1234.5}, {"trade_count", "seventeen"}}, "1,234.50", "1.23 K", 0},
        {{{"turnover", "250000"}}, "2,50,000", "2.50 L", 0},
        {{{"turnover", "not a number"}}, "0", "0", 0},
        {{}, "0", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turnover);
        const TotalVolumeEntity entity = TotalVolumeEntity::fromJson(QStringLiteral("MCX"), c.data);
        EXPECT_EQ(entity.exchange, u"MCX");
        EXPECT_EQ(entity.turnover, QString::fromLatin1(c.turnover));
        EXPECT_EQ(entity.turnoverCompact, QString::fromLatin1(c.compact));
        EXPECT_EQ(entity.tradeCount, c.trades);
    }
    const TotalVolumeEntity weekStartOnly =
        TotalVolumeEntity::fromJson(QStringLiteral("All"), QJsonObject{{"week_start", "2026-12-14"}});
    EXPECT_EQ(weekStartOnly.weekStart, u"2026-12-14");
    EXPECT_TRUE(weekStartOnly.weekEnd.isEmpty());

    using namespace TotalVolumeConstants;
    // The whole text must match once trimmed and with case ignored, so "All NSE" is an exchange
    // name.
    EXPECT_TRUE(isAll(QStringLiteral("  aLL ")));
    EXPECT_FALSE(isAll(QStringLiteral("All NSE")));
    EXPECT_EQ(withAllOption({}), QStringList{"All"});
    EXPECT_EQ(withAllOption({"All", "NSE"}), (QStringList{"All", "NSE"}));
    // An "All" that is not at the front does not count as present: another is put first and the
    // list's own stays.
    EXPECT_EQ(withAllOption({"NSE", "All"}), (QStringList{"All", "NSE", "All"}));
}

TEST(ShortcutsCard, FixedRowsAndTints) {
    const QList<ShortcutEntity> rows = fixedShortcuts();
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows.first().keyComb, u"F1/+");
    EXPECT_EQ(rows.last().title, u"Undo Symbol");
    EXPECT_EQ(rows.first().toJson().value(QStringLiteral("iconPath")).toString(),
              u"assets/desktop/icons/market/buy.svg");
    EXPECT_EQ(shortcutTint(QStringLiteral("BUY")), ShortcutTint::buy);
    EXPECT_EQ(shortcutTint(QStringLiteral("Sell")), ShortcutTint::sell);
    EXPECT_EQ(shortcutTint(QStringLiteral("Deals")), ShortcutTint::none);

    // The state is read right after add, without turning the event loop, so the handler has to
    // finish inside add. The loader's "boom" gives way to a fixed message.
    ShortcutsBloc failing([] { return Result<QList<ShortcutEntity>>(ServerFailure(QStringLiteral("boom"))); });
    failing.add(GetShortcutsEvent{});
    ASSERT_EQ(failing.state().status, LoadStatus::failure);
    EXPECT_EQ(failing.state().errorMessage, u"Failed to load shortcuts");
}

// A repository whose replies arrive after the given delays, counting its requests.
class ScriptedVolumes final : public TotalVolumeRepository {
public:
    QStringList exchanges{QStringLiteral("NSE"), QStringLiteral("MCX")};
    // Milliseconds by exchange name; a name with no entry waits 0.
    QHash<QString, int> delayMs;
    QStringList asked;

    QCoro::Task<Result<QStringList>> getExchanges() override { co_return QStringList(exchanges); }
    QCoro::Task<Result<TotalVolumeEntity>> getTotalVolume(QString name) override {
        // Noted before the wait, so the list follows the order of requests and not of replies.
        asked.append(name);
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delayMs.value(name, 0));
        // Even a delay of 0 needs a turn of the event loop. The timer must be running before it is
        // awaited, and name is taken by value so that it outlives the suspension.
        co_await timer;
        if (!TotalVolumeConstants::isAll(name) && !exchanges.contains(name))
            co_return ServerFailure(QStringLiteral("Exchange not found"));
        co_return TotalVolumeEntity::fromJson(TotalVolumeConstants::isAll(name) ? QStringLiteral("All") : name,
                                              QJsonObject{{"turnover", 10}});
    }
};

// Keeps turning the event loop for the whole span, even when idle, so timers due within it can
// fire.
void settleFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(TotalVolumeBlocTest, OnlyTheLatestChoiceLandsAndTheListStartsWithAll) {
    for (int round = 0; round < 20; ++round) {
        auto repository = std::make_shared<ScriptedVolumes>();
        repository->delayMs.insert(QStringLiteral("NSE"), 60);
        TotalVolumeBloc bloc(repository);
        bloc.add(GetTotalVolumeExchangesEvent{});
        settleFor(std::chrono::milliseconds(20));
        ASSERT_EQ(bloc.state().exchanges, (QStringList{"All", "NSE", "MCX"}));
        // Loading the exchanges has also asked for one volume, that of "All".
        ASSERT_EQ(repository->asked, QStringList{"All"});
        bloc.add(GetTotalVolumeEvent{QStringLiteral("NSE")}); // slow
        bloc.add(GetTotalVolumeEvent{QStringLiteral("MCX")}); // fast, chosen last
        // Must outlast the 60 ms of NSE: its late reply has to arrive before the check, or the
        // test would not show that it is ignored.
        settleFor(std::chrono::milliseconds(100));
        ASSERT_TRUE(bloc.state().totalVolume.has_value());
        EXPECT_EQ(bloc.state().totalVolume->exchange, u"MCX");
        EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    }
}

TEST(TotalVolumeBlocTest, FailuresSayWhatFailed) {
    auto repository = std::make_shared<ScriptedVolumes>();
    TotalVolumeBloc bloc(repository);
    bloc.add(GetTotalVolumeEvent{QStringLiteral("LME")});
    settleFor(std::chrono::milliseconds(20));
    EXPECT_EQ(bloc.state().status, LoadStatus::failure);
    // Here the repository's own message reaches the state.
    EXPECT_EQ(bloc.state().errorMessage, u"Exchange not found");
    EXPECT_FALSE(bloc.state().totalVolume.has_value());
}

} // namespace
} // namespace brakenvale::tools
