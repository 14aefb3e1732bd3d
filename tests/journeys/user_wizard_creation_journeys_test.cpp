// The create-user wizard driven through its trading pages to the end, as a master creates a
// client and an administrator a master: what was entered is stored on the server, the new user
// signs in, and its creator edits it afterwards.
#include "tests/journeys/user_wizard_trading_journey.h"

#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "sandbox/user_directory.h"

#include "tests/support/run_task.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// A master creates a Client with MCX only, lot-wise brokerage, a broker and a lot fee for the
// broker; the client passes the inline review and is created, its sections on the server hold
// what was entered, and it signs in. The master then edits its brokerage.
TEST_F(UserWizardTradingJourney, AMasterCreatesAClientWithABrokerAndFees) {
    ASSERT_NO_FATAL_FAILURE(allowTheMasterOnMcx());
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Client")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeyclient%1").arg(++runs);
    ASSERT_TRUE(typeInto(QStringLiteral("name_input"), QStringLiteral("Journey Client")));
    ASSERT_TRUE(typeInto(QStringLiteral("username_input"), username));
    ASSERT_TRUE(typeInto(QStringLiteral("password_input"), QStringLiteral("Pass#123")));
    ASSERT_TRUE(typeInto(QStringLiteral("confirmPassword_input"), QStringLiteral("Pass#123")));
    // A remark keeps the spaces between its words.
    ASSERT_TRUE(typeInto(QStringLiteral("remark_input"), QStringLiteral("walk remark")));
    EXPECT_EQ(fieldText(QStringLiteral("remark_input")), QStringLiteral("walk remark"));
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange Allow")));
    ASSERT_TRUE(allowOnly({QStringLiteral("2")}));
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Broker")));

    // Lot-wise brokerage for MCX.
    QWidget* brokerage = waitForNamed(QStringLiteral("brokerageSettingStep"), nullptr, 15s);
    ASSERT_TRUE(brokerage);
    // MCX charges per lot: its row is listed in the lot-wise view.
    ASSERT_TRUE(waitUntil([&] { return clickButton(QStringLiteral("Lot Wise"), brokerage); }, 15s));
    QWidget* tick = waitForNamed(QStringLiteral("brokerageTick"), brokerage, 15s);
    ASSERT_TRUE(tick);
    if (auto* all = qobject_cast<AppCheckbox*>(tick); all && !all->value())
        click(tick);
    // At least the floor the amount cell shows.
    qint64 amount = 60;
    if (QWidget* cell = waitForNamed(QStringLiteral("ex_lo_MCX"), brokerage))
        if (auto* edit = cell->findChild<QLineEdit*>())
            amount = std::max<qint64>(amount, edit->placeholderText().toLongLong());
    ASSERT_TRUE(typeInto(QStringLiteral("brokerageBulkAmount"), QString::number(amount), brokerage));
    click(visibleNamed(QStringLiteral("brokerageApply"), brokerage));
    ASSERT_TRUE(waitForText(QStringLiteral("Applied Lot Wise"), brokerage)) << where();

    // The broker and the broker's lot fee on MCX.
    auto* enabled = qobject_cast<AppSwitch*>(waitForNamed(QStringLiteral("brokerSettingsSwitch"), nullptr, 15s));
    ASSERT_TRUE(enabled) << where();
    if (!enabled->value())
        click(enabled);
    QWidget* broker = waitForNamed(QStringLiteral("brokerChoice"));
    ASSERT_TRUE(broker);
    ASSERT_TRUE(chooseFromDropdown(broker, QStringLiteral("broker")));
    QWidget* step = visibleNamed(QStringLiteral("clientBrokerSettingStep"));
    QWidget* feeTick = waitForNamed(QStringLiteral("brokerFeeTick_MCX"), step);
    ASSERT_TRUE(feeTick) << where();
    click(feeTick);
    QWidget* bulk = waitForNamed(QStringLiteral("brokerFeeBulk"), step);
    ASSERT_TRUE(bulk);
    ASSERT_TRUE(clickButton(QStringLiteral("Lot Wise"), bulk->parentWidget()));
    ASSERT_TRUE(typeInto(QStringLiteral("brokerFeeBulk"), QStringLiteral("5"), step));
    click(visibleNamed(QStringLiteral("brokerFeeApply"), step));
    ASSERT_TRUE(waitUntil([&] {
        QWidget* fee = visibleNamed(QStringLiteral("ex_broker_lot_MCX"), step);
        auto* edit = fee ? fee->findChild<QLineEdit*>() : nullptr;
        return edit && edit->text() == QStringLiteral("5");
    })) << where();

    // One Next saves the brokerage and the broker's fees and opens the inline review; then Submit.
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); })) << where();
    click(primary());
    ASSERT_TRUE(waitUntil([&] { return primary() && primary()->text() == u"Submit" && primaryReady(); }, 20s))
        << "one Next stays: " << where();
    EXPECT_TRUE(showsText(QStringLiteral("Journey Client")));
    click(primary());
    ASSERT_TRUE(waitForText(QStringLiteral("Client Created Successfully!"), nullptr, 20s)) << where();

    const sandbox::DirectoryUser* created = directoryUser(username);
    ASSERT_TRUE(created);
    const QJsonObject fees = created->sections.value(u"client_broker_fees").toObject();
    EXPECT_EQ(fees.value(u"broker_user_id").toInt(), 4);
    const QJsonObject mcx = fees.value(u"exchanges").toArray().at(0).toObject();
    EXPECT_EQ(mcx.value(u"exchange_id").toInt(), 2);
    EXPECT_EQ(mcx.value(u"broker_per_lot").toVariant().toDouble(), 5.0) << QJsonDocument(fees).toJson().toStdString();
    const QJsonObject brokerageSection =
        created->sections.value(u"brokerage_settings").toObject().value(u"exchanges").toArray().at(0).toObject();
    EXPECT_EQ(brokerageSection.value(u"brokerage_per_lot").toInteger(), amount);
    EXPECT_EQ(exchangeIds(created->sections.value(u"exchange_allow").toObject()), QList<qint64>{2});

    ASSERT_TRUE(clickButton(QStringLiteral("Go to Dashboard")));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/dashboard"; })) << topRoute().toStdString();
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(username));
    ASSERT_TRUE(signOut());

    // The master edits the client's lot brokerage; the edit ends saved.
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openUserEdit(username));
    EXPECT_TRUE(waitUntil([&] { return fieldText(QStringLiteral("name_input")) == u"Journey Client"; }))
        << "the name as stored: " << fieldText(QStringLiteral("name_input")).toStdString();
    // Every filled field of the edit says what it holds.
    expectLabelsShown(
        {{"name_input", "Name"}, {"cutOff_input", "Cut Off (%)"}, {"allowedDevice_input", "Allowed Device for login"}});
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Broker")));
    brokerage = waitForNamed(QStringLiteral("brokerageSettingStep"), nullptr, 15s);
    ASSERT_TRUE(brokerage);
    ASSERT_TRUE(clickButton(QStringLiteral("Lot Wise"), brokerage));
    tick = waitForNamed(QStringLiteral("brokerageTick"), brokerage);
    ASSERT_TRUE(tick);
    if (auto* all = qobject_cast<AppCheckbox*>(tick); all && !all->value())
        click(tick);
    ASSERT_TRUE(typeInto(QStringLiteral("brokerageBulkAmount"), QString::number(amount + 7), brokerage));
    click(visibleNamed(QStringLiteral("brokerageApply"), brokerage));
    // One press saves the brokerage and moves on.
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); })) << where();
    click(primary());
    ASSERT_TRUE(waitUntil(
        [&] {
            return !toastText().isEmpty() && toastText().contains(QStringLiteral("User Details Saved Successfully"));
        },
        20s))
        << "one Next stays: " << where();
    created = directoryUser(username);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->sections.value(u"brokerage_settings")
                  .toObject()
                  .value(u"exchanges")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value(u"brokerage_per_lot")
                  .toInteger(),
              amount + 7);
}

// An administrator creates a Master with NSE (the equity exchange), MCX, exchange settings,
// high-low limits, brokerage, equity and a spread file; its Profile Summary shows every section,
// it is created with them on the server and signs in. The administrator then edits its exchange
// settings.
TEST_F(UserWizardTradingJourney, AnAdministratorCreatesAMasterThroughEveryStepToItsSummary) {
    const QString csv = m_folder.filePath(QStringLiteral("nse-spread.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("symbol_id,spread_pct\n501,0.5\n");
    }
    m_picker->path = csv;
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openWizardOnceOffered(QStringLiteral("Master")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeymaster%1").arg(++runs);
    ASSERT_TRUE(typeInto(QStringLiteral("name_input"), QStringLiteral("Journey Master")));
    ASSERT_TRUE(typeInto(QStringLiteral("username_input"), username));
    ASSERT_TRUE(typeInto(QStringLiteral("password_input"), QStringLiteral("Pass#123")));
    ASSERT_TRUE(typeInto(QStringLiteral("confirmPassword_input"), QStringLiteral("Pass#123")));
    // An administrator's main master lives on a server of its choosing and rents its seats.
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("server_choice")), QStringLiteral("Sandbox Backup")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("rentalMasterQuota_input")));
    // Two digits stay in the field typed into: the focus stays there while typing.
    ASSERT_TRUE(typeInto(QStringLiteral("rentalMasterQuota_input"), QStringLiteral("5")));
    ASSERT_TRUE(typeInto(QStringLiteral("rentalClientQuota_input"), QStringLiteral("25")));
    EXPECT_EQ(fieldText(QStringLiteral("rentalClientQuota_input")), QStringLiteral("25"));
    EXPECT_EQ(fieldText(QStringLiteral("rentalMasterQuota_input")), QStringLiteral("5"));
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("20")));
    ASSERT_TRUE(typeInto(QStringLiteral("brokerageSharing_input"), QStringLiteral("10")));
    shot(QStringLiteral("admin_master_personal"));
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange & Settings")));
    ASSERT_TRUE(allowOnly({QStringLiteral("1"), QStringLiteral("2")}));

    // Exchange settings: MCX's minutes typed.
    ASSERT_TRUE(waitUntil(
        [&] {
            if (visibleNamed(QStringLiteral("exchange_setting_profitSquareOff_MCX")))
                return true;
            if (primaryReady() && !visibleNamed(QStringLiteral("exchangeSettingStep")))
                click(primary());
            settle();
            return false;
        },
        20s))
        << where();
    // Each cell keeps every digit typed; a minute count over 60 keeps the digits that fit.
    ASSERT_TRUE(typeInto(QStringLiteral("exchange_setting_profitSquareOff_MCX"), QStringLiteral("45")));
    ASSERT_TRUE(typeInto(QStringLiteral("exchange_setting_timeRestriction_MCX"), QStringLiteral("1x0")));
    ASSERT_TRUE(typeInto(QStringLiteral("exchange_setting_profitSquareOff_NSE"), QStringLiteral("80")));
    ASSERT_TRUE(typeInto(QStringLiteral("exchange_setting_timeRestriction_NSE"), QStringLiteral("4")));
    EXPECT_EQ(fieldText(QStringLiteral("exchange_setting_profitSquareOff_MCX")), QStringLiteral("45"));
    EXPECT_EQ(fieldText(QStringLiteral("exchange_setting_timeRestriction_MCX")), QStringLiteral("10"));
    EXPECT_EQ(fieldText(QStringLiteral("exchange_setting_profitSquareOff_NSE")), QStringLiteral("8"));
    ASSERT_TRUE(nextUntil(QStringLiteral("Triggers")));
    // High-low limits: MCX's only.
    ASSERT_TRUE(waitForNamed(QStringLiteral("high_low_1")));
    if (ticked(QStringLiteral("high_low_1")))
        click(visibleNamed(QStringLiteral("high_low_1")));
    if (!ticked(QStringLiteral("high_low_2")))
        click(visibleNamed(QStringLiteral("high_low_2")));
    ASSERT_TRUE(
        waitUntil([&] { return !ticked(QStringLiteral("high_low_1")) && ticked(QStringLiteral("high_low_2")); }));
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Spread")));

    // Brokerage: MCX lot-wise at least at its floor.
    QWidget* brokerage = waitForNamed(QStringLiteral("brokerageSettingStep"), nullptr, 15s);
    ASSERT_TRUE(brokerage) << where();
    // MCX charges per lot: its row is listed in the lot-wise view.
    ASSERT_TRUE(waitUntil([&] { return clickButton(QStringLiteral("Lot Wise"), brokerage); }, 15s));
    ASSERT_TRUE(waitForNamed(QStringLiteral("brokerageTick"), brokerage, 15s));
    if (auto* all = qobject_cast<AppCheckbox*>(visibleNamed(QStringLiteral("brokerageTick"), brokerage));
        all && !all->value())
        click(all);
    qint64 lot = 40;
    if (QWidget* cell = waitForNamed(QStringLiteral("ex_lo_MCX"), brokerage))
        if (auto* edit = cell->findChild<QLineEdit*>())
            lot = std::max<qint64>(lot, edit->placeholderText().toLongLong());
    // Letters typed among the digits of the bulk amount are refused; Apply copies the number.
    QString typed = QString::number(lot);
    typed.insert(1, QStringLiteral("b")).prepend(u'a');
    ASSERT_TRUE(typeInto(QStringLiteral("brokerageBulkAmount"), typed, brokerage));
    EXPECT_EQ(fieldText(QStringLiteral("brokerageBulkAmount"), brokerage), QString::number(lot));
    click(visibleNamed(QStringLiteral("brokerageApply"), brokerage));
    ASSERT_TRUE(waitForText(QStringLiteral("Applied (tap to remove)"), brokerage)) << where();
    shot(QStringLiteral("admin_master_brokerage"));

    // Equity, on the same page: NSE's intraday and carry-forward brokerage and its interest,
    // applied before the page's one Next.
    ASSERT_TRUE(applyNseEquity({{"intraday_per_cr", "300"},
                                {"carry_forward_per_cr", "400"},
                                {"interest_pct_per_annum", "12"},
                                {"interest_start_day", "3"}}));

    // Spread: NSE's file picked and imported.
    ASSERT_TRUE(pressPrimaryUntil([&] { return visibleNamed(QStringLiteral("spreadSettingStep")) != nullptr; }, 20s))
        << where();
    auto* wanted = qobject_cast<AppSwitch*>(visibleNamed(QStringLiteral("spreadWantedSwitch")));
    ASSERT_TRUE(wanted);
    if (!wanted->value())
        click(wanted);
    ASSERT_TRUE(waitForNamed(QStringLiteral("spread_file_NSE")));
    // The file cell without a mouse: Tab reaches the cell itself and Space opens the picker, as a
    // click on it does.
    QWidget* fileCell = visibleNamed(QStringLiteral("spread_file_NSE"));
    for (int press = 0; press < 40 && QApplication::focusWidget() != fileCell; ++press)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), fileCell) << "Tab reaches the file cell";
    const int picksBefore = m_picker->calls;
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return m_picker->calls > picksBefore; })) << "Space opens the file picker";
    click(visibleNamed(QStringLiteral("spread_file_NSE")));
    ASSERT_TRUE(waitUntil([&] { return m_picker->calls > picksBefore + 1; }));
    ASSERT_TRUE(waitForNamed(QStringLiteral("spread_import_NSE")));
    click(visibleNamed(QStringLiteral("spread_import_NSE")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Imported 1 symbol for NSE."))) << where();

    // The Profile Summary shows every section.
    ASSERT_TRUE(nextUntil(QStringLiteral("Review")));
    QWidget* summary = waitForNamed(QStringLiteral("profileSummary"), nullptr, 15s);
    ASSERT_TRUE(summary) << where();
    for (const char* title : {"Personal Details", "Rental", "Profit & Loss Sharing Details", "Exchange Allowed",
                              "Exchange Setting", "High Low Between Trade Limit", "Trigger Settings",
                              "Brokerage Settings", "Equity Settings", "Spread Settings"})
        EXPECT_TRUE(waitForText(QLatin1String(title), summary)) << title;
    EXPECT_TRUE(showsText(QStringLiteral("Journey Master"), summary));
    // The shares read as they were entered.
    const auto boxUnder = [&](const QString& caption) {
        bool next = false;
        for (QLabel* label : summary->findChildren<QLabel*>()) {
            if (next)
                return label->text();
            next = label->text() == caption;
        }
        return QString();
    };
    EXPECT_EQ(boxUnder(QStringLiteral("PL Sharing")), QStringLiteral("20"));
    EXPECT_EQ(boxUnder(QStringLiteral("Brokerage Sharing")), QStringLiteral("10"));
    shot(QStringLiteral("admin_master_summary"));
    ASSERT_TRUE(nextUntilPrimary(QStringLiteral("Submit")));
    click(primary());
    ASSERT_TRUE(waitForText(QStringLiteral("Master Created Successfully!"), nullptr, 20s)) << where();

    const sandbox::DirectoryUser* created = directoryUser(username);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->clientQuota, 25);
    EXPECT_EQ(created->masterQuota, 5);
    EXPECT_EQ(exchangeIds(created->sections.value(u"exchange_allow").toObject()), (QList<qint64>{1, 2}));
    EXPECT_TRUE(exchangeIds(created->sections.value(u"exchange_settings").toObject()).contains(2));
    bool mcxMinutes = false;
    for (const QJsonValue& e : created->sections.value(u"exchange_settings").toObject().value(u"exchanges").toArray())
        mcxMinutes = mcxMinutes || (e[u"exchange_id"].toInt() == 2 && e[u"profit_square_off"].toInt() == 45 &&
                                    e[u"sl_limit_time_restriction"].toInt() == 10);
    EXPECT_TRUE(mcxMinutes)
        << QJsonDocument(created->sections.value(u"exchange_settings").toObject()).toJson().toStdString();
    const QJsonArray limits = created->sections.value(u"high_low_trade_limit").toObject().value(u"exchanges").toArray();
    for (const QJsonValue& limit : limits)
        EXPECT_EQ(limit[u"is_enabled"].toBool(), limit[u"exchange_id"].toInt() == 2)
            << QJsonDocument(limits).toJson().toStdString();
    bool mcxLot = false;
    bool nseIntraday = false;
    for (const QJsonValue& e :
         created->sections.value(u"brokerage_settings").toObject().value(u"exchanges").toArray()) {
        mcxLot = mcxLot || (e[u"exchange_id"].toInt() == 2 && e[u"brokerage_per_lot"].toInteger() == lot);
        nseIntraday = nseIntraday || (e[u"exchange_id"].toInt() == 1 && e[u"intraday_per_cr"].toInteger() == 300);
    }
    EXPECT_TRUE(mcxLot);
    EXPECT_TRUE(nseIntraday);
    EXPECT_FALSE(created->sections.value(u"spread_settings").toObject().value(u"symbols").toArray().isEmpty());
    const QJsonArray trade = created->sections.value(u"trade_settings").toObject().value(u"exchanges").toArray();
    ASSERT_EQ(trade.size(), 1) << QJsonDocument(trade).toJson().toStdString();
    EXPECT_EQ(trade[0][u"interest_pct_per_annum"].toDouble(), 12);

    ASSERT_TRUE(clickButton(QStringLiteral("Go to Dashboard")));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/dashboard"; })) << topRoute().toStdString();
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(username));
    ASSERT_TRUE(signOut());

    // The administrator edits its MCX exchange settings; the edit ends saved.
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openUserEdit(username));
    ASSERT_TRUE(pressPrimaryUntil([&] {
        return visibleNamed(QStringLiteral("exchange_setting_profitSquareOff_MCX")) != nullptr;
    })) << where();
    ASSERT_TRUE(typeInto(QStringLiteral("exchange_setting_profitSquareOff_MCX"), QStringLiteral("7")));
    ASSERT_TRUE(
        pressPrimaryUntil([&] { return toastText().contains(QStringLiteral("User Details Saved Successfully")); }, 40s))
        << where();
    created = directoryUser(username);
    ASSERT_TRUE(created);
    bool seven = false;
    for (const QJsonValue& e : created->sections.value(u"exchange_settings").toObject().value(u"exchanges").toArray())
        seven = seven || (e[u"exchange_id"].toInt() == 2 && e[u"profit_square_off"].toInt() == 7);
    EXPECT_TRUE(seven)
        << QJsonDocument(created->sections.value(u"exchange_settings").toObject()).toJson().toStdString();
}

// A super administrator creates a Master taking every default the wizard offers: the amounts
// the brokerage step fills in pass its checks, and the equity row goes with the amounts its boxes
// show, with nothing typed nor applied; the wizard reaches its review.
TEST_F(UserWizardTradingJourney, ASuperAdministratorsMasterWithEveryDefaultReachesTheReview) {
    ASSERT_TRUE(signIn(QStringLiteral("superadmin")));
    ASSERT_TRUE(openWizardOnceOffered(QStringLiteral("Master")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    ASSERT_TRUE(typeIdentity(QStringLiteral("Journey Defaults"), QStringLiteral("journeydefaults%1").arg(++runs)));
    if (QWidget* server = visibleNamed(QStringLiteral("server_choice"))) {
        ASSERT_TRUE(chooseFromDropdown(server, QStringLiteral("Sandbox Backup")));
    }
    if (waitForNamed(QStringLiteral("rentalMasterQuota_input"), nullptr, 2s)) {
        ASSERT_TRUE(typeInto(QStringLiteral("rentalMasterQuota_input"), QStringLiteral("5")));
        ASSERT_TRUE(typeInto(QStringLiteral("rentalClientQuota_input"), QStringLiteral("20")));
    }
    ASSERT_TRUE(pressPrimaryUntil([&] { return visibleNamed(QStringLiteral("equitySettingStep")) != nullptr; }, 40s))
        << where();
    QWidget* equity = visibleNamed(QStringLiteral("equitySettingStep"));
    ASSERT_TRUE(waitForNamed(QStringLiteral("equityTick_NSE"), equity, 15s)) << where();
    const auto shownIn = [&](const char* field) {
        QWidget* cell = visibleNamed(QStringLiteral("eq_ex_NSE_") + QLatin1String(field), equity);
        auto* edit = cell ? cell->findChild<QLineEdit*>() : nullptr;
        return edit ? edit->placeholderText() : QString();
    };
    EXPECT_EQ(shownIn("intraday_per_cr"), QStringLiteral("30"));
    EXPECT_EQ(shownIn("carry_forward_per_cr"), QStringLiteral("60"));
    ASSERT_TRUE(nextUntil(QStringLiteral("Review")));
    EXPECT_FALSE(wizardMessage().contains(QStringLiteral("did not apply"))) << where();
    EXPECT_TRUE(waitForNamed(QStringLiteral("profileSummary"), nullptr, 15s)) << where();
}

// A Master allowed on NSE and MCX creates a Client taking every default: on its brokerage page
// MCX keeps the amount the step offers, the equity row's amounts apply as shown, and one Next
// opens the review.
TEST_F(UserWizardTradingJourney, AMastersClientWithEveryDefaultReachesTheReviewWithOneNext) {
    ASSERT_NO_FATAL_FAILURE(allowTheMasterOnMcx());
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Client")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    ASSERT_TRUE(typeIdentity(QStringLiteral("Journey Defaults"), QStringLiteral("journeydefclient%1").arg(++runs)));
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Broker")));
    ASSERT_TRUE(applyNseEquity({}));
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); })) << where();
    click(primary());
    ASSERT_TRUE(waitUntil([&] { return primary() && primary()->text() == u"Submit" && primaryReady(); }, 20s))
        << "one Next stays: " << where();
}

} // namespace
} // namespace brakenvale::test
