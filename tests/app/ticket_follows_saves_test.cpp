// What a ticket open in the window shows after a setting it shows is saved elsewhere: the figures
// the next order is held to, without a reopen.
#include "tests/app/desktop_session_test_support.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "features/order_entry/domain/order_entry_repositories.h"
#include "features/order_entry/domain/order_entry_types.h"
#include "features/order_entry/domain/order_ticket_launcher.h"
#include "features/order_entry/presentation/desktop/common_order_dialog.h"
#include "sandbox/effective_settings.h"
#include "sandbox/sandbox_accounts.h"

#include <QApplication>
#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale::test {
namespace {

// A request of the administrator's own session, beside the window's: its status.
QCoro::Task<int> sendAsSuperadmin(QUrl url, QByteArray method, QJsonObject body) {
    // Declared before the reply, so the reply is destroyed first and never outlives the manager
    // that made it. A manager of its own also keeps this request apart from the window's
    // connections.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const std::optional<sandbox::SandboxAccount> admin =
        sandbox::SandboxAccounts::byUserName(QStringLiteral("superadmin"));
    // Without the account the request goes out with no Authorization header, and the returned
    // status tells the outcome.
    if (admin)
        request.setRawHeader("Authorization", "Bearer " + sandbox::SandboxAccounts::tokenFor(*admin).toUtf8());
    std::unique_ptr<QNetworkReply> reply(
        network.sendCustomRequest(request, method, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    co_await reply.get();
    // A request that got no HTTP answer has no such attribute, so the result is 0 and fails the
    // callers' check for 200 to 299.
    co_return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The first group the user's allowed exchange lets it trade in; 0 when none.
qint64 allowedGroupOf(sandbox::SandboxServer& server, int userId, qint64 exchangeId) {
    const QJsonObject allow = sandbox::effectiveSection(server, userId, QStringLiteral("exchange_allow"));
    for (const QJsonValue& item : allow.value(QLatin1String("exchanges")).toArray()) {
        const QJsonObject exchange = item.toObject();
        if (exchange.value(QLatin1String("exchange_id")).toInteger() != exchangeId)
            continue;
        // A group without an is_allowed field counts as allowed. With group 3 marked false and
        // group 5 unmarked, the answer is 5. If all are refused, the search goes on and ends at 0.
        for (const QJsonValue& group : exchange.value(QLatin1String("groups")).toArray())
            if (group.toObject().value(QLatin1String("is_allowed")).toBool(true))
                return group.toObject().value(QLatin1String("group_id")).toInteger();
    }
    return 0;
}

// Adds nothing to its base, which supplies the server, the signed-in window and the engine; it
// only gives these tests their own suite name.
class TicketFollowsSavesTest : public DesktopSessionTest {};

// A client's ticket is open while an administrator, signed in elsewhere, saves the client's limit
// of the ticket's symbol: the ticket shows the limit the server now holds its orders to.
TEST_F(TicketFollowsSavesTest, AClientsOpenTicketShowsALimitSavedInAnotherSession) {
    ASSERT_TRUE(signIn("client"));
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    const qint64 nse = 1;
    const qint64 nifty = 4;
    const qint64 group = allowedGroupOf(server(), clientId, nse);
    // Stops here on 0, since a save for a group the client can't trade in would say nothing about
    // its ticket.
    ASSERT_GT(group, 0);

    OrderTicketTarget target;
    target.exchange = QStringLiteral("NSE");
    target.symbol = QStringLiteral("NIFTY");
    target.symbolId = nifty;
    engine.registry().get<OrderTicketLauncher>()->showBuyOrder(&window, target);
    CommonOrderDialog* dialog = nullptr;
    // The dialog appears before its trade context has arrived, so both are waited for; the context
    // is dereferenced right after.
    ASSERT_TRUE(waitUntil([&] {
        dialog = CommonOrderDialog::current(&window);
        return dialog && dialog->tradeContext().has_value();
    }));
    // Built from the limit now shown, so the new one is sure to differ: 500 would become 577. A
    // fixed number might equal the old limit and let the last check pass without any update.
    const qint64 limit = qint64(dialog->tradeContext()->groupSymbol.quantityMax) + 77;

    const QJsonObject entry{{"exchange_id", nse},    {"group_id", group}, {"symbol_id", nifty},   {"type", "QUANTITY"},
                            {"quantity_max", limit}, {"lot_max", 2},      {"break_quantity", 50}, {"break_up_lot", 1}};
    QUrl url = baseUrl();
    url.setPath(QStringLiteral("/api/v1/users/%1/group-symbol-settings").arg(clientId));
    const std::optional<int> status =
        runTask(sendAsSuperadmin(url, "PUT", QJsonObject{{"symbols", QJsonArray{entry}}}));
    ASSERT_TRUE(status && *status >= 200 && *status < 300) << (status ? *status : 0);
    // Asks the server again through the client's own repository. If the save itself had no effect,
    // the test ends here and the ticket isn't blamed for it.
    const std::optional<Result<SymbolTradeContext>> held =
        runTask(engine.registry().get<TradeWalletRepository>()->getSymbolTradeContext(nifty));
    ASSERT_TRUE(held && held->isOk());
    ASSERT_EQ(held->value().groupSymbol.quantityMax, double(limit)) << "the server holds the client to it";

    // The pointer comparison comes first: the figure must change in the very dialog that was open,
    // and a closed or replaced one isn't read.
    EXPECT_TRUE(waitUntil([&] {
        return CommonOrderDialog::current(&window) == dialog &&
               dialog->tradeContext()->groupSymbol.quantityMax == double(limit);
    })) << "the open ticket shows the saved limit";
    // The dialog is closed while the window and the session still exist, and the events this posts
    // are handled before they are torn down.
    CommonDialog::closeAll(&window);
    QApplication::processEvents();
}

// A client's ticket is open while an administrator, signed in elsewhere, gives the client credit:
// the ticket's free margin is the one the server now checks its next order against.
TEST_F(TicketFollowsSavesTest, AClientsOpenTicketShowsCreditGivenInAnotherSession) {
    ASSERT_TRUE(signIn("client"));
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    OrderTicketTarget target;
    target.exchange = QStringLiteral("NSE");
    target.symbol = QStringLiteral("NIFTY");
    target.symbolId = 4;
    engine.registry().get<OrderTicketLauncher>()->showBuyOrder(&window, target);
    CommonOrderDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = CommonOrderDialog::current(&window);
        return dialog && dialog->tradeContext().has_value();
    }));
    // Taken from the open ticket before the credit is given, as the figure the server's later
    // answer must exceed.
    const double before = dialog->tradeContext()->marginSummary.freeMargin;

    QUrl url = baseUrl();
    url.setPath(QStringLiteral("/api/v1/wallet/transfer-credit"));
    const std::optional<int> status = runTask(sendAsSuperadmin(
        url, "POST",
        QJsonObject{{"to_profile_id", clientId}, {"amount", "250000"}, {"idempotency_key", "ticket-credit"}}));
    ASSERT_TRUE(status && *status >= 200 && *status < 300) << (status ? *status : 0);
    const std::optional<Result<SymbolTradeContext>> held =
        runTask(engine.registry().get<TradeWalletRepository>()->getSymbolTradeContext(4));
    ASSERT_TRUE(held && held->isOk());
    // The expected margin is the server's own answer and not `before` plus 250000, so the test
    // assumes nothing about how credit counts towards free margin.
    const double after = held->value().marginSummary.freeMargin;
    // Without a rise, the wait below would succeed at once on the old figure.
    ASSERT_GT(after, before) << "the server counts the credit";

    // The ticket has to reach exactly the figure the server gave, in the same dialog, so a refresh
    // by reopening doesn't count.
    EXPECT_TRUE(waitUntil([&] {
        return CommonOrderDialog::current(&window) == dialog &&
               dialog->tradeContext()->marginSummary.freeMargin == after;
    })) << "the open ticket shows the free margin with the credit";
    CommonDialog::closeAll(&window);
    QApplication::processEvents();
}

} // namespace
} // namespace brakenvale::test
