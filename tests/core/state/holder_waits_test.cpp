// Every timed wait in a coroutine of the client (a sleep, an awaited timer, a turn of the event
// loop, a holder's pause), as the sources hold them: after the wait, the coroutine goes on only
// once it knows its holder lives, or it touches no holder at all.
#include "tests/support/source_sites.h"

#include <QHash>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

const QRegularExpression kWait(QStringLiteral(
    R"(QCoro::sleep(?:For|Until)\(|qCoro\(\s*[\w.>&-]*[Tt]imer\b|co_await\s+[\w.>-]*[Tt]imer\s*;|\byieldToUi\(\)|\bpauseWhileOpen\()"));

// How a waiting function knows, after its wait, that what it touches lives.
struct WaitRow {
    // The start of the first line of code after each of its waits: the check of its holder.
    const char* guard = nullptr;
    // Else why it needs none: what it touches after the wait is its own.
    const char* reason = nullptr;
};

const QHash<QString, WaitRow> kWaits = {
    {QStringLiteral("configureGlobalDependencies"), {"if (!guard)"}},
    {QStringLiteral("InjectionContainer::init"), {"if (!guard)"}},
    {QStringLiteral("runChartWindowStartup"), {"if (!engine)"}},
    {QStringLiteral("UserFormBloc::onSubmitForm"), {"if (!emit.isActive())"}},
    {QStringLiteral("ServerDirectory::search"), {"if (!searchCurrent(generation, emit))"}},
    {QStringLiteral("MarketWatchBloc::emitTransientSuccess"), {"if (!emit.isActive())"}},
    {QStringLiteral("MarketWatchBloc::onDeleteItem"), {"if (!emit.isActive()"}},
    {QStringLiteral("MarketWatchBloc::onUndoRedo"), {"if (!emit.isActive()"}},
    {QStringLiteral("SettlementWizardBloc::follow"), {"if (!emit.isActive())"}},
    {QStringLiteral("TradingChartCubit::load"), {"if (!current())"}},
    {QStringLiteral("ChartWindowHost::invokeUntilAttached"), {"if (!self)"}},
    {QStringLiteral("ChartWindowApp::configureWindowChrome"), {"if (!self"}},
    {QStringLiteral("UserBrokerageBloc::onApply"), {"if (!stillHere())"}},
    {QStringLiteral("ChartWindowEngineBridge::focus"), {"if (host && !host->ended())"}},
    {QStringLiteral("UserRemoteDataSourceImpl::getExchanges"), {nullptr, "answers a fixed list"}},
    {QStringLiteral("awaitWithin"), {nullptr, "reads the race it shares with the task it waits for"}},
    {QStringLiteral("fetchInboxPage"), {nullptr, "a free function over the page state it shares"}},
    {QStringLiteral("pnlLoadPage"), {nullptr, "a free function over the page state it shares"}},
    {QStringLiteral("MarketWatchLocalDataSourceImpl::addMarketItem"), {nullptr, "the rows it took before the wait"}},
    {QStringLiteral("MarketWatchLocalDataSourceImpl::deleteMarketItem"), {nullptr, "the rows it took before the wait"}},
    {QStringLiteral("BoxFile::openWaiting"), {nullptr, "static, over the copies it made of its arguments"}},
    {QStringLiteral("SingleInstanceGuard::raiseRunningInstance"), {nullptr, "its loop reads only its own locals"}},
    {QStringLiteral("pauseWhileOpen"), {nullptr, "the pause itself, which ends when its holder closes or goes"}},
};

TEST(HolderWaitsTest, EveryWaitChecksItsHolderAfterwardsOrTouchesNone) {
    QList<test::AwaitSite> sites;
    for (const char* folder : {"application", "host", "chart"})
        sites += test::awaitSites(QLatin1String(folder), kWait);
    ASSERT_GT(sites.size(), 10) << "the sources were not found";

    QSet<QString> waiting;
    for (const test::AwaitSite& site : std::as_const(sites)) {
        const std::string where = site.file.toStdString() + ":" + std::to_string(site.line);
        waiting.insert(site.function);
        const auto row = kWaits.constFind(site.function);
        if (row == kWaits.cend()) {
            ADD_FAILURE()
                << where << " (" << site.function.toStdString()
                << ") waits with no row here: after the wait, check that the holder lives before touching it, "
                   "and say how";
            continue;
        }
        if (row->guard)
            EXPECT_TRUE(site.after.startsWith(QLatin1String(row->guard)))
                << where << " goes on after its wait with \"" << site.after.toStdString() << "\", not with \""
                << row->guard << "\"";
        else
            EXPECT_NE(row->reason, nullptr) << site.function.toStdString();
    }
    for (auto it = kWaits.cbegin(); it != kWaits.cend(); ++it)
        EXPECT_TRUE(waiting.contains(it.key())) << it.key().toStdString() << " waits no longer: its row goes";
}

} // namespace
} // namespace brakenvale
