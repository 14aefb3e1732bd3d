// A page opened again in the same session shows the filters it last applied, and the lists that
// follow a choice (the symbols of the exchange, the users of the type or status) follow the
// restored choice, as they did when it was made.
#include "tests/app/desktop_session_test_support.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/screens/list_screen_core.h"
#include "core/widgets/desktop/screens/page_choices_scope.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/screens/screen_filters.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace brakenvale::test {
namespace {

const QString kExchange = QString::fromLatin1(book_filter::kExchange);
const QString kSymbol = QString::fromLatin1(book_filter::kSymbol);
const QString kUser = QString::fromLatin1(book_filter::kUser);
const QString kUserType = QString::fromLatin1(book_filter::kUserType);
const QString kUserStatus = QString::fromLatin1(book_filter::kUserStatus);

// The choices of a bar that another list of it follows: the exchange (its symbols), the user
// type and the user status (their users).
QStringList leadingFieldsOf(const ScreenFilterBar* bar) {
    QStringList out;
    if (bar->field(kExchange) && bar->field(kSymbol))
        out << kExchange;
    for (const QString& id : {kUserType, kUserStatus})
        if (bar->field(id) && bar->field(kUser))
            out << id;
    return out;
}

// A page whose bar keeps its filters and has a list that follows another choice: how a person
// reaches it (no menu entry: a link's way, by the route) and the choices its lists follow.
struct FollowingPage {
    const char* route;
    const char* tab; // none: reached by its route
    const char* entry;
    QStringList leading;
};

const FollowingPage kFollowingPages[] = {
    {"/activity-report", "Report", "Activity Report", {kUserType}},
    {"/credit-history", nullptr, nullptr, {kUserType}},
    {"/deals", "View", "Deals", {kExchange}},
    {"/deleted-trade", "View", "Deleted Trade", {kExchange, kUserType}},
    {"/intraday-history", "View", "Intraday History", {kExchange}},
    {"/net-position", "View", "Net Position", {kExchange}},
    {"/pending_order-orders", "View", "Pending Orders", {kExchange}},
    {"/rejected-trade", "View", "Rejected Trade", {kExchange}},
    {"/rejection-log", "View", "Rejection Log", {kExchange}},
    {"/surveillance/btst-stbt", nullptr, nullptr, {kExchange}},
    {"/surveillance/group-trade", nullptr, nullptr, {kExchange}},
    {"/surveillance/group-trading-detection", "Surveillance", "Bulk Trade", {kExchange}},
    {"/surveillance/high-frequency-trading", "Surveillance", "High Frequency Trading", {kExchange}},
    {"/surveillance/jobber-tracker", nullptr, nullptr, {kExchange}},
    {"/surveillance/margin-surveillance", "Surveillance", "Margin Surveillance", {kExchange}},
    {"/surveillance/notification", "Surveillance", "Notification", {kExchange}},
    {"/surveillance/opposite-trades", "Surveillance", "Opposite Trades", {kExchange}},
    {"/surveillance/pnl-surveillance", "Surveillance", "P&L Surveillance", {kExchange}},
    {"/surveillance/profit-cross", nullptr, nullptr, {kExchange}},
    {"/surveillance/profit-percent-notification", "Surveillance", "Profit % Notification", {kExchange}},
    {"/surveillance/same-device", "Surveillance", "Same Device", {kExchange}},
    {"/surveillance/same-device-tracker", nullptr, nullptr, {kExchange}},
    {"/surveillance/same-ip-address", "Surveillance", "Same IP Address", {kExchange}},
    {"/surveillance/same-ip-tracker", nullptr, nullptr, {kExchange}},
    {"/surveillance/same-symbol-trading", nullptr, nullptr, {kExchange}},
    {"/surveillance/same-time-trading", "Surveillance", "Group Trading", {kExchange}},
    {"/surveillance/time-based-surveillance", "Surveillance", "Time-Based Surveillance", {kExchange}},
    {"/symbol-wise-pl", "Report", "Symbol Wise P&L", {kExchange}},
    {"/symbol-wise-position", "Report", "Symbol Wise Position Report", {kExchange}},
    {"/trade-logs", "Report", "Trade Logs", {kExchange}},
    {"/trades", "View", "Trades", {kExchange}},
    {"/user-script-position", "Report", "User Script Position Tracking", {kExchange}},
};

const FollowingPage* followingPageOf(const QString& route) {
    for (const FollowingPage& page : kFollowingPages)
        if (route == QLatin1String(page.route))
            return &page;
    return nullptr;
}

class KeptFilterOptionsTest : public DesktopSessionTest {
protected:
    // The list screen of the page shown whose bar keeps its filters and has a list that follows
    // another choice.
    ListScreenCore* followingScreen() {
        QWidget* page = navigator->topPage();
        if (!page)
            return nullptr;
        for (ListScreenCore* screen : page->findChildren<ListScreenCore*>())
            if (screen->isVisible() && screen->filterBar() && PageChoicesScope::of(screen) &&
                !leadingFieldsOf(screen->filterBar()).isEmpty())
                return screen;
        return nullptr;
    }

    QAbstractButton* visibleCornerButton() {
        for (auto* button : window.findChildren<QAbstractButton*>(QStringLiteral("FilterCornerButton")))
            if (button->isVisible())
                return button;
        return nullptr;
    }

    // Opens `page` as a person does (its menu entry, else a link to its route) and returns its
    // screen once its first load has settled.
    ListScreenCore* open(const FollowingPage& page) {
        QPointer<QWidget> before(navigator->topPage());
        if (page.tab)
            pickFromMenu(QString::fromUtf8(page.tab), QString::fromUtf8(page.entry));
        else
            navigator->pushReplacementNamed(QString::fromLatin1(page.route));
        ListScreenCore* screen = nullptr;
        waitUntil([&] {
            screen = top() == QLatin1String(page.route) && navigator->topPage() != before ? followingScreen() : nullptr;
            return screen && !screen->loadStatus().loading;
        });
        if (!screen)
            return nullptr;
        // A page whose filters start folded away shows them at the press of the corner button.
        if (!screen->filterBar()->isVisible()) {
            waitUntil([&] { return visibleCornerButton() != nullptr; });
            if (QAbstractButton* corner = visibleCornerButton())
                QTest::mouseClick(corner, Qt::LeftButton);
            if (!waitUntil([&] { return screen->filterBar()->isVisible(); }))
                return nullptr;
        }
        return screen;
    }

    // Chooses `value` in a dropdown as its list does when a row is taken. (A page's filters may
    // fold away as its frame settles, and a folded list takes no key.)
    static void choose(AppDropdown* dropdown, const QString& value) {
        ASSERT_TRUE(dropdown->options().items.contains(value));
        Q_EMIT dropdown->changed(value);
    }

    // What the list that follows `leading` offers once the choice `value` has been followed.
    struct Followed {
        QString value;
        QStringList items;
    };

    // Chooses a value of `leading` and reads the list that follows it once it has changed.
    std::optional<Followed> chooseLeading(ScreenFilterBar* bar, const QString& leading) {
        AppDropdown* field = bar->field(leading);
        AppDropdown* following = bar->field(leading == kExchange ? kSymbol : kUser);
        if (!waitUntil([&] { return !field->options().items.isEmpty(); }))
            return std::nullopt;
        const QStringList offered = field->options().items;
        const QString value = leading == kExchange
                                  ? (offered.contains("MCX") ? QStringLiteral("MCX") : offered.first())
                                  : (offered.contains("Master") ? QStringLiteral("Master") : offered.first());
        // The list before the choice (every exchange's symbols; the users of no type) has come in.
        if (leading == kExchange)
            waitUntil([&] { return !following->options().items.isEmpty(); });
        const QStringList before = following->options().items;
        choose(field, value);
        Followed out{value, {}};
        if (!waitUntil([&] {
                out.items = following->options().items;
                // A type's users may be those another page listed last; the symbols of every
                // exchange are more than those of one.
                return following->isEnabled() && !out.items.isEmpty() && (leading != kExchange || out.items != before);
            })) {
            ADD_FAILURE() << value.toStdString() << " chosen in " << leading.toStdString() << ": "
                          << (following->isEnabled() ? "" : "(disabled) ") << out.items.join(u',').toStdString()
                          << ", before " << before.join(u',').toStdString();
            return std::nullopt;
        }
        return out;
    }
};

// Every page that keeps its filters and has a list that follows a choice has a row below.
TEST_F(KeptFilterOptionsTest, EveryPageThatKeepsAFollowedChoiceHasARow) {
    ASSERT_TRUE(signIn("superadmin"));
    QStringList routes = engine.registry().get<PageRegistry>()->routeNames();
    routes.removeAll(QStringLiteral("/"));
    routes.removeAll(QStringLiteral("/chart-window"));
    QStringList found;
    for (const QString& route : routes) {
        navigator->pushReplacementNamed(route);
        settle();
        ListScreenCore* screen = nullptr;
        // A page's screens are built with it; their kept filters come a turn later.
        waitUntil([&] { return (screen = followingScreen()) != nullptr; }, std::chrono::milliseconds(200));
        CommonDialog::closeAll(&window);
        if (!screen)
            continue;
        found << route;
        const FollowingPage* row = followingPageOf(route);
        EXPECT_TRUE(row) << route.toStdString() << " has a list that follows "
                         << leadingFieldsOf(screen->filterBar()).join(u',').toStdString() << " and no row";
        if (row) {
            EXPECT_EQ(leadingFieldsOf(screen->filterBar()), row->leading) << route.toStdString();
        }
    }
    for (const FollowingPage& row : kFollowingPages)
        EXPECT_TRUE(found.contains(QLatin1String(row.route))) << row.route << " has no list that follows a choice";
}

class KeptFilterOptionsPageTest : public KeptFilterOptionsTest, public ::testing::WithParamInterface<FollowingPage> {};

// The page is opened, its leading choices made and viewed; after another page, it is opened again
// and its following lists are those of the kept choices.
TEST_P(KeptFilterOptionsPageTest, APageOpenedAgainOffersTheListsOfItsKeptChoices) {
    const FollowingPage& page = GetParam();
    ASSERT_TRUE(signIn("superadmin"));
    ListScreenCore* screen = open(page);
    ASSERT_NE(screen, nullptr) << top().toStdString();
    ScreenFilterBar* bar = screen->filterBar();
    QList<Followed> chosen;
    for (const QString& leading : page.leading) {
        const std::optional<Followed> followed = chooseLeading(bar, leading);
        ASSERT_TRUE(followed) << leading.toStdString() << " chosen, its list never followed";
        chosen << *followed;
    }
    if (!bar->isVisible() && visibleCornerButton())
        QTest::mouseClick(visibleCornerButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return bar->buttons()->viewButton()->isVisible(); }));
    QTest::mouseClick(bar->buttons()->viewButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->loadStatus().loading; }));

    const bool fromTrades = page.route == QLatin1String("/trades");
    ASSERT_TRUE(open(*followingPageOf(fromTrades ? "/deals" : "/trades")));
    screen = open(page);
    ASSERT_NE(screen, nullptr);
    bar = screen->filterBar();
    for (qsizetype i = 0; i < page.leading.size(); ++i) {
        const QString& leading = page.leading[i];
        SCOPED_TRACE(leading.toStdString());
        EXPECT_TRUE(waitUntil([&] { return bar->filters().value(leading) == chosen[i].value; }))
            << "the kept choice is shown: " << bar->filters().value(leading).toStdString();
        AppDropdown* following = bar->field(leading == kExchange ? kSymbol : kUser);
        EXPECT_TRUE(waitUntil([&] { return following->isEnabled() && following->options().items == chosen[i].items; }))
            << (following->isEnabled() ? "" : "(disabled) ")
            << following->options().items.mid(0, 12).join(u',').toStdString() << " in place of "
            << chosen[i].items.mid(0, 12).join(u',').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFollowingPage, KeptFilterOptionsPageTest, ::testing::ValuesIn(kFollowingPages),
                         [](const ::testing::TestParamInfo<FollowingPage>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.route))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
} // namespace brakenvale::test
