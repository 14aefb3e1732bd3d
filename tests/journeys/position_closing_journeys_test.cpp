// The client's open positions stay closable whatever its staff do to its settings: a master's
// edit of the client saved without a change, and a super administrator's ban of the symbols it
// holds, leave the client and its master able to square off every one of them from Net Position.
#include "tests/journeys/role_journey.h"

#include "core/widgets/desktop/screens/wizard_stepper.h"
#include "sandbox/user_directory.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale::test {
namespace {

class PositionClosingJourney : public JourneyTest {
protected:
    sandbox::TradingEngine& trading() { return *sandbox::TradingEngine::of(sandbox()); }
    static int clientId() { return sandbox::SandboxAccounts::byUserName(kClient)->id; }
    // A position of the client's, as its own session would have left it.
    void open(const QString& symbol, sandbox::EngineOrderSide side) {
        sandbox::EngineOrderRequest request;
        request.profileId = clientId();
        request.symbol = symbol;
        request.side = side;
        request.lots = 1;
        const sandbox::EngineResult result = trading().place(request);
        ASSERT_TRUE(result.ok()) << symbol.toStdString() << ": " << result.message.toStdString();
    }
    QStringList openSymbols() {
        QStringList out;
        for (const sandbox::EnginePosition& p : trading().positions(clientId()))
            if (p.isOpen())
                out << p.symbol;
        out.sort();
        return out;
    }
    // The signed-in user squares off the client's positions in `symbols` (and no other) from the
    // Net Position footer, the client chosen first when staff do it.
    ::testing::AssertionResult squareOff(bool staff, const QStringList& symbols) {
        if (!openMenu({QStringLiteral("View"), QStringLiteral("Net Position")}))
            return ::testing::AssertionFailure() << "no Net Position";
        if (waitForRow({symbols.first()}) < 0)
            return ::testing::AssertionFailure() << "no " << symbols.first().toStdString() << " row";
        if (!clickButton(QStringLiteral("Square Off"), visibleNamed(QStringLiteral("netPositionMarginFooter"))))
            return ::testing::AssertionFailure() << "no Square Off button";
        if (staff) {
            if (!waitForDialog(QStringLiteral("Select User")) ||
                !chooseFromDropdown(waitForNamed(QStringLiteral("selectUserDropdown")), kClient))
                return ::testing::AssertionFailure() << "the client is not offered";
        }
        if (!waitForDialog(QStringLiteral("Square Off")))
            return ::testing::AssertionFailure() << "no Square Off dialog";
        QWidget* dialog = dialogTitled(QStringLiteral("Square Off"));
        const auto table = [&]() -> QAbstractItemView* {
            const QList<QAbstractItemView*> views = visibleTables(dialog);
            return views.isEmpty() ? nullptr : views.first();
        };
        if (waitForRowIn(table, {symbols.first()}) < 0)
            return ::testing::AssertionFailure() << "the dialog lists no " << symbols.first().toStdString();
        // Every listed position comes ticked: those not to close are unticked by their box.
        for (int row = 0; row < tableRows(table()).size(); ++row) {
            const bool wanted = std::any_of(symbols.begin(), symbols.end(), [&](const QString& symbol) {
                return tableRows(table()).value(row).contains(symbol);
            });
            const bool ticked = cell(table(), row, QString()) == QStringLiteral("\u2611");
            if (wanted != ticked && !clickCell(table(), row, QString()))
                return ::testing::AssertionFailure() << "no tick in row " << row;
        }
        if (!clickButton(QStringLiteral("Square Off"), visibleNamed(QStringLiteral("positionActionSubmit"))) ||
            !waitForDialog(QStringLiteral("Confirm")) || !clickButton(QStringLiteral("Yes"), topDialog()))
            return ::testing::AssertionFailure() << "not confirmed";
        return waitForText(QStringLiteral("%1 position(s) processed successfully.").arg(symbols.size()));
    }
    QAbstractButton* primary() const {
        return qobject_cast<QAbstractButton*>(visibleNamed(QStringLiteral("wizard_next")));
    }
    // The wizard's steps, its primary button and its message, as a failure tells them.
    QString wizardState() const {
        QString out;
        if (auto* stepper = qobject_cast<WizardStepper*>(visibleNamed(QStringLiteral("wizard_stepper"))))
            for (int i = 0; i < stepper->count(); ++i)
                out += stepper->title(i) + (i == stepper->currentStep() ? QStringLiteral("* ") : QStringLiteral(" "));
        if (QAbstractButton* button = primary())
            out += QStringLiteral("| primary ") + button->text() +
                   (button->property("pressable").toBool() ? "" : " (not pressable)");
        if (QWidget* message = visibleNamed(QStringLiteral("wizard_message"))) {
            out += QStringLiteral("| message ") + message->accessibleName();
            for (QLabel* label : message->findChildren<QLabel*>())
                out += u' ' + label->text();
        }
        return out;
    }
};

// The master opens the client's edit and presses Next through every step to Save, changing
// nothing; the client's MCX permission stays what its details showed, and the client squares off
// one of its three MCX positions and the master the other two.
TEST_F(PositionClosingJourney, AClientSavedUnchangedByItsMasterClosesEveryPosition) {
    open(QStringLiteral("GOLD"), sandbox::EngineOrderSide::buy);
    open(QStringLiteral("SILVER"), sandbox::EngineOrderSide::buy);
    open(QStringLiteral("CRUDEOIL"), sandbox::EngineOrderSide::sell);
    ASSERT_EQ(openSymbols(), (QStringList{"CRUDEOIL", "GOLD", "SILVER"}));

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openUserEdit(kClient));
    ASSERT_TRUE(waitUntil(
        [&] {
            if (toastText().contains(QStringLiteral("User Details Saved Successfully")))
                return true;
            if (QAbstractButton* next = primary(); next && next->property("pressable").toBool())
                click(next);
            settle();
            return false;
        },
        40s))
        << "the edit ends saved; toast: " << toastText().toStdString() << "; on " << wizardState().toStdString();
    const sandbox::DirectoryUser* client = sandbox::userDirectory(sandbox())->byId(clientId());
    ASSERT_TRUE(client);
    const QJsonArray allow = client->sections.value(u"exchange_allow").toObject().value(u"exchanges").toArray();
    const auto mcx = std::find_if(allow.begin(), allow.end(),
                                  [](const QJsonValue& e) { return e.toObject().value(u"exchange_id").toInt() == 2; });
    ASSERT_NE(mcx, allow.end()) << "MCX is still listed";
    EXPECT_TRUE((*mcx).toObject().value(u"is_allowed").toBool()) << "MCX is still allowed";
    ASSERT_TRUE(signOut());

    ASSERT_TRUE(signIn(kClient));
    ASSERT_TRUE(squareOff(false, {QStringLiteral("GOLD")}));
    EXPECT_TRUE(waitUntil([&] { return openSymbols() == QStringList{"CRUDEOIL", "SILVER"}; }));
    ASSERT_TRUE(signOut());

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(squareOff(true, {QStringLiteral("SILVER"), QStringLiteral("CRUDEOIL")}));
    EXPECT_TRUE(waitUntil([&] { return openSymbols().isEmpty(); })) << openSymbols().join(u',').toStdString();
}

// The super administrator bans CRUDEOIL and SILVER by their switches while the client holds a
// short CRUDEOIL lot and a long SILVER lot: the client buys its short back and its master squares
// off the other.
TEST_F(PositionClosingJourney, APositionInASymbolBannedSinceIsClosedByTheClientAndItsMaster) {
    open(QStringLiteral("CRUDEOIL"), sandbox::EngineOrderSide::sell);
    open(QStringLiteral("SILVER"), sandbox::EngineOrderSide::buy);

    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Operations"), QStringLiteral("Script Settings")}));
    auto* exchange = visibleNamedAs<QWidget>(QStringLiteral("scriptBanExchange"));
    ASSERT_NE(exchange, nullptr);
    ASSERT_TRUE(waitUntil([&] { return exchange->isEnabled(); }));
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("MCX")));
    // The table reads the exchange's symbols, and again after each switch saved: a person clicks
    // once the rows have stopped changing.
    waitForStill();
    const auto bans = [&]() -> QAbstractItemView* {
        QWidget* holder = visibleNamed(QStringLiteral("scriptBanTable"));
        return holder ? holder->findChild<QAbstractItemView*>() : nullptr;
    };
    // The table names each symbol by its title.
    for (const QString& symbol : {QStringLiteral("Crude Oil"), QStringLiteral("Silver")}) {
        ASSERT_GE(waitForRowIn(bans, {symbol}), 0) << symbol.toStdString() << " in " << [&] {
            QStringList out;
            for (const QStringList& row : bans() ? tableRows(bans()) : TableRows{})
                out << row.join(u'|');
            return out.join(u';').toStdString();
        }();
        ASSERT_TRUE(clickCell(bans(), findRow(bans(), {symbol}), QStringLiteral("STATUS")));
        ASSERT_TRUE(waitUntil([&] {
            return cell(bans(), findRow(bans(), {symbol}), QStringLiteral("STATUS")) == u"On";
        })) << symbol.toStdString()
            << " is banned";
        waitForStill();
    }
    ASSERT_TRUE(signOut());

    ASSERT_TRUE(signIn(kClient));
    ASSERT_TRUE(squareOff(false, {QStringLiteral("CRUDEOIL")}));
    EXPECT_TRUE(waitUntil([&] { return openSymbols() == QStringList{"SILVER"}; }));
    ASSERT_TRUE(signOut());

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(squareOff(true, {QStringLiteral("SILVER")}));
    EXPECT_TRUE(waitUntil([&] { return openSymbols().isEmpty(); })) << openSymbols().join(u',').toStdString();
}

} // namespace
} // namespace brakenvale::test
