// Each staff book keeps its own choice of user: a user chosen on one book reaches no other. The
// staff choose the client on Net Position, then open every other book of the View menu that has
// a Username box; each starts on "All", asks the server for no one user, and the pending orders
// show every order the server holds, the master's among them, as Cancel All Orders offers them.
#include "tests/journeys/role_journey.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "sandbox/market_stream.h"

#include <QAbstractItemView>
#include <QApplication>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

class PageChoiceJourney : public RoleJourney {
protected:
    // The entries of the View menu as it shows them, read with the menu open; closed after.
    QStringList viewMenuEntries() {
        EXPECT_TRUE(openMenu({QStringLiteral("View")}));
        QStringList entries;
        waitUntil([&] {
            entries.clear();
            for (QWidget* w : QApplication::allWidgets())
                if (w->isVisible() && w->objectName().startsWith(QLatin1String("nav_menu_")) &&
                    !w->accessibleName().isEmpty() && !entries.contains(w->accessibleName()))
                    entries << w->accessibleName();
            return !entries.isEmpty();
        });
        pressKey(Qt::Key_Escape);
        settle();
        return entries;
    }

    // The requests sent since `from` that ask for one user's rows.
    QStringList askedForOneUser(qsizetype from) {
        QStringList asked;
        const QList<sandbox::SandboxRequest>& sent = sandbox().captured();
        for (qsizetype i = from; i < sent.size(); ++i)
            if (sent[i].query.hasQueryItem(QStringLiteral("profile_id")))
                asked << sent[i].method + u' ' + sent[i].rawPath + u'?' + sent[i].query.toString();
        return asked;
    }

    // A pending order of `user`'s own, left on the server as that user's session would.
    void restFor(const QString& user, sandbox::EngineOrderSide side, double price) {
        sandbox::EngineOrderRequest request;
        request.profileId = sandbox::SandboxAccounts::byUserName(user)->id;
        request.symbol = kGold;
        request.side = side;
        request.type = sandbox::EngineOrderType::limit;
        request.lots = 1;
        request.price = price;
        const sandbox::EngineResult result = trading().place(request);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
    }
};

TEST_P(PageChoiceJourney, AUserChosenOnOneBookLeavesEveryOtherBookOnAll) {
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'000);
    restFor(QStringLiteral("master"), sandbox::EngineOrderSide::sell, 99'000);
    restFor(kClient, sandbox::EngineOrderSide::buy, 60'000);
    ASSERT_TRUE(signIn(account()));
    const QStringList entries = viewMenuEntries();
    ASSERT_TRUE(entries.contains(QStringLiteral("Net Position")) && entries.contains(QStringLiteral("Pending Orders")))
        << entries.join(u',').toStdString();

    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    QWidget* users = waitForNamed(QStringLiteral("filter_user"));
    ASSERT_TRUE(users);
    ASSERT_TRUE(chooseFromDropdown(users, kClient));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
    waitForStill();
    ASSERT_FALSE(askedForOneUser(0).isEmpty()) << "the client's net position is asked for by profile";

    const int pending = int(trading().pendingOrders().size());
    QStringList withUserBox;
    for (const QString& entry : entries) {
        if (entry == QLatin1String("Net Position"))
            continue;
        const qsizetype from = sandbox().captured().size();
        ASSERT_TRUE(openMenu({QStringLiteral("View"), entry})) << entry.toStdString();
        waitForStill();
        auto* box = visibleNamedAs<AppDropdown>(QStringLiteral("filter_user"));
        if (!box) {
            if (!dialogTitles().isEmpty()) {
                ASSERT_TRUE(closeTopDialog()) << entry.toStdString();
            }
            continue;
        }
        withUserBox << entry;
        EXPECT_EQ(box->displayText(), QStringLiteral("All")) << entry.toStdString();
        EXPECT_EQ(askedForOneUser(from), QStringList()) << entry.toStdString() << " asks for one user";
        if (entry == QLatin1String("Pending Orders")) {
            EXPECT_TRUE(waitUntil([&] { return tableRows(pageTable()).size() == pending; }))
                << "the server holds " << pending << " pending orders; shown " << tableRows(pageTable()).size();
            EXPECT_GE(findRow(pageTable(), {QStringLiteral("master")}), 0) << "the master's order shows";
            // Cancel All Orders offers what the page shows: every pending order, on "All Users".
            ASSERT_TRUE(clickButton(QStringLiteral("Cancel All Orders")));
            ASSERT_TRUE(waitForDialog(QStringLiteral("Cancel Order")));
            QWidget* dialog = dialogTitled(QStringLiteral("Cancel Order"));
            EXPECT_EQ(visibleNamedAs<AppDropdown>(QStringLiteral("cancelAllUser"), dialog)->displayText(),
                      QStringLiteral("All Users"));
            const auto listed = [&]() -> QAbstractItemView* {
                QWidget* holder = visibleNamed(QStringLiteral("cancelAllTable"), dialog);
                return holder ? holder->findChild<QAbstractItemView*>() : nullptr;
            };
            EXPECT_TRUE(waitUntil([&] { return listed() && tableRows(listed()).size() == pending; }))
                << "the dialog lists " << (listed() ? tableRows(listed()).size() : 0) << " of " << pending;
            ASSERT_TRUE(closeTopDialog());
        }
    }
    EXPECT_TRUE(withUserBox.contains(QStringLiteral("Pending Orders")) &&
                withUserBox.contains(QStringLiteral("Trades")))
        << "books with a Username box: " << withUserBox.join(u',').toStdString();
}

const JourneyRole kStaff[] = {{"admin", true}, {"superadmin", true}};
INSTANTIATE_TEST_SUITE_P(Staff, PageChoiceJourney, ::testing::ValuesIn(kStaff), journeyRoleName);

} // namespace
} // namespace brakenvale::test
