// The staff keep Net Position on screen while the client trades: after every fill the rows, the
// TOTAL and the P&L formula's realised P&L and brokerage are what the sandbox's books hold, with
// Username "All" (one row per symbol) and with the client chosen; roll-overs (the client's own
// and the staff's from the footer) and a square-off leave the staff's pages and the client's own
// page alike and as the fills make them by hand; and a master's OUR % total counts what its
// client closed today.
#include "tests/journeys/role_journey.h"

#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/table/view_data_table_footer.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/user_directory.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace brakenvale::test {
namespace {

std::optional<DecimalAmount> shownAmountOf(QString text) {
    text.remove(u',').remove(u'+');
    text = text.trimmed();
    return text.isEmpty() ? std::nullopt : DecimalAmount::fromText(text);
}

class NetPositionLiveJourney : public RoleJourney {
protected:
    // The formula bar's texts: realised, M2M, brokerage, interest and the result.
    QStringList formula() {
        auto* bar = visibleNamedAs<NetPositionPnlFormulaBar>(QStringLiteral("netPositionPnlFormula"));
        return bar ? bar->valueTexts() : QStringList();
    }
    // What the table's totals bar shows under a column.
    QString total(const QString& column) {
        QAbstractItemView* table = pageTable();
        QWidget* page = table ? table->window() : nullptr;
        for (auto* footer : page ? page->findChildren<ViewDataTableFooter*>() : QList<ViewDataTableFooter*>{})
            if (footer->isVisible())
                return footer->options().values.value(column);
        return {};
    }
    int rowsOf(const QString& symbol) {
        const TableRows rows = tableRows(pageTable());
        return int(std::count_if(rows.begin(), rows.end(), [&](const QStringList& r) { return r.contains(symbol); }));
    }
    QString shown() {
        QStringList lines{tableHeader(pageTable()).join(u'|')};
        for (const QStringList& row : tableRows(pageTable()))
            lines << row.join(u'|');
        lines << QStringLiteral("formula ") + formula().join(u' ');
        lines << QStringLiteral("TOTAL M2M ") + total(QStringLiteral("m2mAmount")) + QStringLiteral(", OUR % ") +
                     total(QStringLiteral("ourPercentage"));
        return lines.join(u'\n');
    }
    // The client's GOLD as the sandbox holds it, the page's GOLD row (none once squared off), its
    // M2M at the held bid as the TOTAL, and the client's realised P&L and brokerage in the formula.
    ::testing::AssertionResult agreesWithTheBooks(const QString& step, bool afterALiveFill = true) {
        const int client = sandbox::SandboxAccounts::byUserName(kClient)->id;
        const sandbox::EnginePosition gold = *trading().position(client, 1);
        const sandbox::EngineWallet wallet = trading().wallet(client);
        const DecimalAmount realised = DecimalAmount::fromReal(wallet.realisedPnl).value().rounded(2);
        const DecimalAmount brokerage = DecimalAmount::fromReal(wallet.brokerage).value().rounded(2);
        // After a live fill every read takes the row and the totals over it together: a row that
        // shows the books' quantity under totals that do not is a row ahead of its totals.
        QString ahead;
        const bool agrees = waitUntil([&] {
            const QStringList f = formula();
            const bool totals = f.size() == 5 && shownAmountOf(f[0]) == realised && shownAmountOf(f[2]) == brokerage;
            const int row = findRow(pageTable(), {kGold});
            const bool rowShown = gold.isOpen()
                                      ? rowsOf(kGold) == 1 && cellFigure(pageTable(), row, QStringLiteral("NET QTY")) ==
                                                                  double(gold.netQuantity)
                                      : rowsOf(kGold) == 0;
            if (afterALiveFill && rowShown && !totals && ahead.isEmpty())
                ahead = shown();
            if (!totals || !rowShown)
                return false;
            if (!gold.isOpen())
                return true;
            const std::optional<DecimalAmount> m2m = shownAmountOf(cell(pageTable(), row, QStringLiteral("M2M AMT")));
            return m2m && shownAmountOf(total(QStringLiteral("m2mAmount"))) == m2m;
        });
        if (!ahead.isEmpty())
            return ::testing::AssertionFailure() << step.toStdString() << ": the row moved before its totals\n"
                                                 << ahead.toStdString();
        if (agrees)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << step.toStdString() << ": the books hold GOLD " << gold.netQuantity
                                             << ", realised " << realised.toFixed(2).toStdString() << ", brokerage "
                                             << brokerage.toFixed(2).toStdString() << "; shown\n"
                                             << shown().toStdString();
    }
};

// The administrators watch Net Position while the client buys, sells part, adds and squares off
// GOLD; first over every user ("All", one GOLD row), then with the client chosen.
TEST_P(NetPositionLiveJourney, TheStaffsNetPositionFollowsTheClientsFillsAsItsBooksHoldThem) {
    sandbox::MarketStream::of(sandbox())->hold(kGold, 71'000);
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 2);
    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    EXPECT_TRUE(agreesWithTheBooks(QStringLiteral("opened"), false));
    const struct Step {
        const char* what;
        sandbox::EngineOrderSide side;
        double lots;
    } steps[] = {{"the client sells a lot", sandbox::EngineOrderSide::sell, 1},
                 {"the client buys two", sandbox::EngineOrderSide::buy, 2},
                 {"the client squares off", sandbox::EngineOrderSide::sell, 3}};
    for (const Step& step : steps) {
        placeForClient(step.side, sandbox::EngineOrderType::market, 0, step.lots);
        EXPECT_TRUE(agreesWithTheBooks(QStringLiteral("All: ") + QLatin1String(step.what)));
    }

    QWidget* users = visibleNamed(QStringLiteral("filter_user"));
    ASSERT_TRUE(users);
    ASSERT_TRUE(chooseFromDropdown(users, kClient));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
    EXPECT_TRUE(agreesWithTheBooks(QStringLiteral("the client chosen"), false));
    for (const Step& step : {Step{"the client buys two", sandbox::EngineOrderSide::buy, 2},
                             Step{"the client sells a lot", sandbox::EngineOrderSide::sell, 1},
                             Step{"the client squares off", sandbox::EngineOrderSide::sell, 1}}) {
        placeForClient(step.side, sandbox::EngineOrderType::market, 0, step.lots);
        EXPECT_TRUE(agreesWithTheBooks(QStringLiteral("client: ") + QLatin1String(step.what)));
    }
}

const JourneyRole kAdministrators[] = {{"admin", true}, {"superadmin", true}};
INSTANTIATE_TEST_SUITE_P(Administrators, NetPositionLiveJourney, ::testing::ValuesIn(kAdministrators), journeyRoleName);

// The client's fills worked out by hand in exact decimals: each symbol's open units and their
// average (a close realises against the average), the realised P&L and the fills' brokerage.
struct ClientFillsByHand {
    struct Open {
        qint64 quantity = 0;
        DecimalAmount average;
    };
    std::map<QString, Open> open;
    DecimalAmount realised;
    DecimalAmount brokerage;

    static ClientFillsByHand of(const QList<sandbox::EngineOrder>& orders) {
        QList<sandbox::EngineOrder> fills;
        for (const sandbox::EngineOrder& o : orders)
            if (o.status == sandbox::EngineOrderStatus::filled)
                fills << o;
        std::sort(fills.begin(), fills.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        ClientFillsByHand book;
        for (const sandbox::EngineOrder& fill : fills) {
            book.brokerage += DecimalAmount::fromReal(fill.brokerage).value();
            Open& held = book.open[fill.symbol];
            const DecimalAmount price = DecimalAmount::fromReal(fill.executionPrice).value();
            qint64 left = fill.side == sandbox::EngineOrderSide::buy ? fill.quantity : -fill.quantity;
            if (held.quantity != 0 && (held.quantity > 0) != (left > 0)) {
                const qint64 closing = std::min(std::abs(held.quantity), std::abs(left));
                const DecimalAmount perUnit = held.quantity > 0 ? price - held.average : held.average - price;
                book.realised += perUnit.times(closing).value();
                held.quantity += held.quantity > 0 ? -closing : closing;
                left += left > 0 ? -closing : closing;
            }
            if (left != 0) {
                const DecimalAmount cost =
                    held.average.times(std::abs(held.quantity)).value() + price.times(std::abs(left)).value();
                held.quantity += left;
                held.average = cost.dividedBy(std::abs(held.quantity)).value();
            }
        }
        std::erase_if(book.open, [](const auto& entry) { return entry.second.quantity == 0; });
        return book;
    }
};

// What a Net Position page shows of the client's book: per symbol its NET QTY, NET LOT, average
// and M2M, the formula's five figures, and the staff's TOTAL M2M (none on the client's page).
struct ShownNetPosition {
    std::map<QString, std::array<std::optional<DecimalAmount>, 4>> rows;
    int rowCount = 0;
    std::array<std::optional<DecimalAmount>, 5> formula;
    std::optional<DecimalAmount> total;
};

// The staff watch Net Position while the client trades GOLD and its own session rolls the two lots
// over into GOLDNEXT (the symbol master's monthly roll, quoted at GOLD's bid); with the client chosen, the client buys
// GOLD again, which the staff roll over from the footer into the GOLDNEXT held, and square off.
// Between the steps the client signs in to its own Net Position. The staff's pages, over every
// user (another user holds GOLD) and with the client chosen, show the figures of the fills by
// hand, and the client's page the staff's with the client chosen.
class RolledNetPositionJourney : public NetPositionLiveJourney {
protected:
    static inline const QString kGoldNext = QStringLiteral("GOLDNEXT");

    void seedSandbox(sandbox::SandboxServer& server) override {
        sandbox::addCatalogueNextContracts();
        sandbox::seedSymbolSettingsDesk(server);
    }

    ShownNetPosition read() {
        ShownNetPosition shown;
        QAbstractItemView* table = pageTable();
        const bool staffPage = columnOf(table, QStringLiteral("M2M AMT")) >= 0;
        const int symbol = columnOf(table, QStringLiteral("SYMBOL"));
        const QStringList columns{QStringLiteral("NET QTY"), QStringLiteral("NET LOT"),
                                  staffPage ? QStringLiteral("NET AVG PRICE") : QStringLiteral("NET AVG.PRICE"),
                                  staffPage ? QStringLiteral("M2M AMT") : QStringLiteral("M2M")};
        const TableRows rows = tableRows(table);
        for (const QStringList& row : rows) {
            std::array<std::optional<DecimalAmount>, 4>& cells = shown.rows[row.value(symbol)];
            for (int c = 0; c < columns.size(); ++c)
                cells[c] = shownAmountOf(row.value(columnOf(table, columns[c])));
        }
        shown.rowCount = int(rows.size());
        const QStringList f = formula();
        for (int i = 0; i < int(shown.formula.size()) && i < f.size(); ++i)
            shown.formula[i] = shownAmountOf(f[i]);
        if (staffPage)
            shown.total = shownAmountOf(total(QStringLiteral("m2mAmount")));
        return shown;
    }

    // The page shows the fills of `users` by hand, each user's book of its own, marked at the held
    // bids: one row per open symbol, its units and lots summed, its M2M to the paisa (and the
    // staff's TOTAL the sum), and the formula's realised P&L, M2M and brokerage.
    ::testing::AssertionResult showsTheFillsByHand(const QString& step, bool staffPage,
                                                   const QStringList& users = {kClient}) {
        std::map<QString, std::pair<qint64, DecimalAmount>> open; // units and M2M per symbol
        DecimalAmount realised, m2m, brokerage;
        for (const QString& user : users) {
            const ClientFillsByHand hand =
                ClientFillsByHand::of(trading().orders(sandbox::SandboxAccounts::byUserName(user)->id));
            realised += hand.realised;
            brokerage += hand.brokerage;
            for (const auto& [symbol, held] : hand.open) {
                const DecimalAmount bid = DecimalAmount::fromReal(m_bids.value(symbol)).value();
                const DecimalAmount marked = (held.quantity > 0 ? bid - held.average : held.average - bid)
                                                 .times(std::abs(held.quantity))
                                                 .value()
                                                 .rounded(2);
                open[symbol].first += held.quantity;
                open[symbol].second += marked;
                m2m += marked;
            }
        }
        const bool agrees = waitUntil([&] {
            const ShownNetPosition shown = read();
            if (shown.rowCount != int(open.size()) || shown.rows.size() != open.size())
                return false;
            for (const auto& [symbol, held] : open) {
                const auto row = shown.rows.find(symbol);
                const sandbox::CatalogueSymbol* contract = sandbox::catalogueSymbolByName(symbol);
                if (row == shown.rows.end() || !contract || row->second[0] != DecimalAmount::fromInteger(held.first) ||
                    row->second[1] != DecimalAmount::fromInteger(held.first / contract->lotSize) ||
                    row->second[3] != held.second)
                    return false;
            }
            return shown.formula[0] == realised.rounded(2) && shown.formula[1] == m2m &&
                   shown.formula[2] == brokerage.rounded(2) && (!staffPage || shown.total == m2m);
        });
        if (agrees)
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << step.toStdString() << ": by hand";
        for (const auto& [symbol, held] : open)
            failure << " " << symbol.toStdString() << " " << held.first << " M2M "
                    << held.second.toFixed(2).toStdString();
        return failure << ", realised " << realised.toFixed(2).toStdString() << ", M2M " << m2m.toFixed(2).toStdString()
                       << ", brokerage " << brokerage.toFixed(2).toStdString() << "; shown\n"
                       << shown().toStdString();
    }

    static std::string described(const ShownNetPosition& page) {
        const auto text = [](const std::optional<DecimalAmount>& a) {
            return a ? a->toText().toStdString() : std::string("none");
        };
        std::string out;
        for (const auto& [symbol, cells] : page.rows) {
            out += symbol.toStdString();
            for (const auto& c : cells)
                out += " " + text(c);
            out += "; ";
        }
        out += "formula";
        for (const auto& f : page.formula)
            out += " " + text(f);
        return out;
    }

    // The client signs in to its own Net Position: the rows and the formula read as the staff's
    // page read them, its M2M the staff's TOTAL, and as the fills make them by hand.
    void expectTheClientsPageAlike(const QString& step, const ShownNetPosition& staffs) {
        ASSERT_TRUE(signOut());
        ASSERT_TRUE(signIn(kClient));
        ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
        EXPECT_TRUE(showsTheFillsByHand(QStringLiteral("the client's page: ") + step, false));
        const ShownNetPosition clients = read();
        EXPECT_EQ(clients.rows, staffs.rows) << step.toStdString() << ": the client's rows " << described(clients)
                                             << "; the staff's " << described(staffs);
        EXPECT_EQ(clients.formula, staffs.formula) << step.toStdString() << ": the client's formula "
                                                   << described(clients) << "; the staff's " << described(staffs);
        EXPECT_EQ(clients.formula[1], staffs.total) << "the client's M2M is the staff's TOTAL";
        ASSERT_TRUE(signOut());
    }

    // The staff's footer action ("Roll Over" or "Square Off") for the client: the client chosen,
    // the dialog offers `cells`, its button pressed and the confirmation answered.
    ::testing::AssertionResult actForTheClient(const QString& action, const QStringList& cells) {
        if (auto opened = clickButton(action, visibleNamed(QStringLiteral("netPositionMarginFooter"))); !opened)
            return opened;
        if (!waitForDialog(QStringLiteral("Select User")))
            return ::testing::AssertionFailure() << "no user choice";
        if (auto chosen = chooseFromDropdown(waitForNamed(QStringLiteral("selectUserDropdown")), kClient); !chosen)
            return chosen;
        if (!waitForDialog(action))
            return ::testing::AssertionFailure() << "no " << action.toStdString() << " dialog";
        QWidget* dialog = dialogTitled(action);
        const auto table = [&]() -> QAbstractItemView* {
            const QList<QAbstractItemView*> views = visibleTables(dialog);
            return views.isEmpty() ? nullptr : views.first();
        };
        if (waitForRowIn(table, cells) < 0)
            return ::testing::AssertionFailure()
                   << cells.join(u',').toStdString() << " is not offered: "
                   << (table() ? tableRows(table()).value(0).join(u'|').toStdString() : std::string("no table"));
        if (auto pressed = clickButton(action, visibleNamed(QStringLiteral("positionActionSubmit"))); !pressed)
            return pressed;
        if (!waitForDialog(QStringLiteral("Confirm")))
            return ::testing::AssertionFailure() << "no confirmation";
        if (auto yes = clickButton(QStringLiteral("Yes"), topDialog()); !yes)
            return yes;
        if (auto done = waitForText(QStringLiteral("1 position(s) processed successfully.")); !done)
            return done << " (toast: " << toastText().toStdString() << ")";
        if (!waitUntil([&] { return !dialogTitles().contains(action); }))
            return ::testing::AssertionFailure() << "the " << action.toStdString() << " dialog stays";
        return ::testing::AssertionSuccess();
    }

    void chooseUser(const QString& user) {
        QWidget* users = visibleNamed(QStringLiteral("filter_user"));
        ASSERT_TRUE(users);
        ASSERT_TRUE(chooseFromDropdown(users, user));
        ASSERT_TRUE(
            clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filter_scroller"))->parentWidget()));
    }

    // The client's own session rolls a position over; how many the server says it rolled.
    int rollOverAsTheClient(qint64 positionId) {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(baseUrl().toString() + QStringLiteral("/api/v1/positions/rollover")));
        request.setRawHeader(
            "Authorization",
            "Bearer " + sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(kClient)).toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply =
            network.post(request, QJsonDocument(QJsonObject{{QStringLiteral("position_ids"), QJsonArray{positionId}}})
                                      .toJson(QJsonDocument::Compact));
        waitUntil([&] { return reply->isFinished(); });
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        delete reply;
        return answer.value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("summary"))
            .toObject()
            .value(QStringLiteral("rolled"))
            .toInt();
    }

    // GOLDNEXT is not held: it is quoted at GOLD's bid, as the next contract of its underlying,
    // so a position rolled into it keeps its value.
    void holdBid(const QString& symbol, double bid) {
        sandbox::MarketStream::of(sandbox())->hold(symbol, bid);
        m_bids.insert(symbol, bid);
        if (symbol == kGold)
            m_bids.insert(kGoldNext, bid);
    }
    QHash<QString, double> m_bids;
};

TEST_P(RolledNetPositionJourney, TheStaffsAndTheClientsNetPositionAgreeThroughRollOversAndASquareOff) {
    holdBid(kGold, 71'000);
    const int client = sandbox::SandboxAccounts::byUserName(kClient)->id;
    const qint64 goldNext = sandbox::catalogueSymbolByName(kGoldNext)->id;
    // The master's other user holds a lot of GOLD all along: in the staff's "All", not the client's.
    const QString demo = QStringLiteral("demo");
    sandbox::EngineOrderRequest demosLot;
    demosLot.profileId = sandbox::SandboxAccounts::byUserName(demo)->id;
    demosLot.symbol = kGold;
    demosLot.lots = 1;
    ASSERT_TRUE(trading().place(demosLot).ok());
    const QStringList everyone{kClient, demo};
    // The staff's page over every user, then with the client chosen, read as the client's own.
    const auto staffsViewsAgree = [&](const QString& step) -> ShownNetPosition {
        EXPECT_TRUE(showsTheFillsByHand(QStringLiteral("All: ") + step, true, everyone));
        chooseUser(kClient);
        EXPECT_TRUE(showsTheFillsByHand(QStringLiteral("the client chosen: ") + step, true));
        return read();
    };

    ASSERT_TRUE(signIn(account()));
    ASSERT_TRUE(openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}));
    // The client buys a lot, sells it dearer and buys two: GOLD's two lots open, one lot realised.
    placeForClient(sandbox::EngineOrderSide::buy);
    EXPECT_TRUE(showsTheFillsByHand(QStringLiteral("All: the client buys a lot"), true, everyone));
    holdBid(kGold, 71'400);
    placeForClient(sandbox::EngineOrderSide::sell);
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 2);
    ASSERT_NO_FATAL_FAILURE(
        expectTheClientsPageAlike(QStringLiteral("traded"), staffsViewsAgree(QStringLiteral("traded"))));

    // The client's own session rolls its two lots over while the staff watch every user: no press
    // here, the page follows what the account stream tells.
    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGold}), 0);
    const std::optional<sandbox::EnginePosition> gold = trading().position(client, 1);
    ASSERT_TRUE(gold && gold->isOpen());
    EXPECT_EQ(rollOverAsTheClient(gold->id), 1);
    ASSERT_TRUE(trading().position(client, goldNext));
    EXPECT_EQ(trading().position(client, goldNext)->netLots, 2) << "the position keeps its lots";
    EXPECT_EQ(sandbox::MarketStream::of(sandbox())->priceOf(kGoldNext), m_bids.value(kGold))
        << "and its value: the next contract is quoted at its underlying's bid";
    EXPECT_TRUE(showsTheFillsByHand(QStringLiteral("All: the client rolled over"), true, everyone));

    // With the client chosen, the client buys a lot of GOLD again and the staff roll it over from
    // the footer: into the GOLDNEXT held, one row of three lots, and the page stays the client's.
    chooseUser(kClient);
    EXPECT_TRUE(showsTheFillsByHand(QStringLiteral("the client chosen: the client rolled over"), true));
    placeForClient(sandbox::EngineOrderSide::buy);
    EXPECT_TRUE(showsTheFillsByHand(QStringLiteral("the client chosen: the client buys GOLD again"), true));
    ASSERT_TRUE(actForTheClient(QStringLiteral("Roll Over"), {kGold, kGoldNext}));
    EXPECT_EQ(trading().position(client, goldNext)->netLots, 3);
    EXPECT_TRUE(showsTheFillsByHand(QStringLiteral("the client chosen: the staff rolled over"), true));
    const ShownNetPosition rolled = read();
    EXPECT_EQ(rolled.rows.count(kGoldNext), 1u) << described(rolled);
    EXPECT_EQ(rolled.rows.count(kGold), 0u) << described(rolled);
    chooseUser(QStringLiteral("All"));
    EXPECT_TRUE(showsTheFillsByHand(QStringLiteral("All: the staff rolled over"), true, everyone));
    ASSERT_NO_FATAL_FAILURE(expectTheClientsPageAlike(QStringLiteral("rolled over"), rolled));

    // The staff, the client chosen, square the rolled lots off: the page stays the client's.
    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {kGoldNext}), 0);
    chooseUser(kClient);
    ASSERT_TRUE(showsTheFillsByHand(QStringLiteral("the client chosen"), true));
    ASSERT_TRUE(actForTheClient(QStringLiteral("Square Off"), {kGoldNext}));
    EXPECT_TRUE(showsTheFillsByHand(QStringLiteral("the client chosen: squared off"), true));
    chooseUser(QStringLiteral("All"));
    ASSERT_NO_FATAL_FAILURE(
        expectTheClientsPageAlike(QStringLiteral("squared off"), staffsViewsAgree(QStringLiteral("squared off"))));
}

const JourneyRole kStaffOverTheClient[] = {{"admin", true}, {"superadmin", true}, {"master", true}};
INSTANTIATE_TEST_SUITE_P(Staff, RolledNetPositionJourney, ::testing::ValuesIn(kStaffOverTheClient), journeyRoleName);

// The master (keeping 40 % of its client's P&L and 25 % of its brokerage) reads OUR %: the client
// closed GOLD today and holds SILVER. The TOTAL is SILVER's row plus the house's side of GOLD,
// minus 40 % of what it realised plus 25 % of its two fills' brokerage, by hand from its fills.
using MasterOurShareJourney = NetPositionLiveJourney;
TEST_P(MasterOurShareJourney, TheOurShareTotalCountsWhatTheClientClosedToday) {
    sandbox::UserDirectory& directory = *sandbox::userDirectory(sandbox());
    sandbox::DirectoryUser* master = directory.byId(sandbox::SandboxAccounts::byUserName(account())->id);
    ASSERT_TRUE(master);
    master->plSharePct = 40;
    master->brokerageSharePct = 25;
    sandbox::MarketStream& market = *sandbox::MarketStream::of(sandbox());
    market.hold(kGold, 71'000);
    market.hold(QStringLiteral("SILVER"), 88'000);
    const int client = sandbox::SandboxAccounts::byUserName(kClient)->id;
    sandbox::EngineOrderRequest order;
    order.profileId = client;
    order.symbol = kGold;
    order.lots = 1;
    const sandbox::EngineResult bought = trading().place(order);
    market.hold(kGold, 71'400);
    order.side = sandbox::EngineOrderSide::sell;
    const sandbox::EngineResult sold = trading().place(order);
    ASSERT_TRUE(bought.ok() && sold.ok() && bought.order && sold.order);
    placeForClient(sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::market, 0, 1, QStringLiteral("SILVER"));
    const auto amount = [](double v) { return DecimalAmount::fromReal(v).value_or(DecimalAmount()); };
    const DecimalAmount realised = amount(trading().position(client, 1)->realisedPnl);
    ASSERT_FALSE(realised.isZero());
    const DecimalAmount closed =
        (-realised.times(40).value().dividedBy(100).value() +
         (amount(bought.order->brokerage) + amount(sold.order->brokerage)).times(25).value().dividedBy(100).value())
            .rounded(2);

    ASSERT_TRUE(signIn(account()));
    ASSERT_GE(openBookAndFindRow(QStringLiteral("Net Position"), {QStringLiteral("SILVER")}), 0);
    std::optional<DecimalAmount> silver, totalShown;
    EXPECT_TRUE(waitUntil([&] {
        silver =
            shownAmountOf(cell(pageTable(), findRow(pageTable(), {QStringLiteral("SILVER")}), QStringLiteral("OUR %")));
        totalShown = shownAmountOf(total(QStringLiteral("ourPercentage")));
        return rowsOf(kGold) == 0 && silver && totalShown && *totalShown == *silver + closed;
    })) << "OUR % total "
        << (totalShown ? totalShown->toText().toStdString() : "none") << " for SILVER's "
        << (silver ? silver->toText().toStdString() : "none") << " and GOLD's closed " << closed.toText().toStdString()
        << "\n"
        << shown().toStdString();
}

const JourneyRole kMaster[] = {{"master", true}};
INSTANTIATE_TEST_SUITE_P(Master, MasterOurShareJourney, ::testing::ValuesIn(kMaster), journeyRoleName);

} // namespace
} // namespace brakenvale::test
