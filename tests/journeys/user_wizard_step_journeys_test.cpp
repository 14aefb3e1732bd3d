// The create-user wizard's trading pages one behaviour at a time: the share the upline leaves, the
// review's labels, the equity step and the trade settings it waits for, the wizard held still from
// page to page, and a Master's Client created under a sub-master.
#include "tests/journeys/user_wizard_trading_journey.h"

#include "tests/journeys/user_details_journey.h"

#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "sandbox/user_directory.h"

#include "tests/support/run_task.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <algorithm>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

// The field of the personal details step that holds `widget` (a box to type in, a list, a
// switch), by its name; else the widget's own name, or its class.
QString stopName(const QWidget* widget) {
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        const QString name = at->objectName();
        if (name.endsWith(QLatin1String("_input")) || name.endsWith(QLatin1String("_choice")) ||
            name.endsWith(QLatin1String("_switch")))
            return name;
    }
    if (!widget)
        return QStringLiteral("nothing");
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// The step's fields a person fills, as shown, in reading order: row by row from the top, and left
// to right within a row.
QStringList fieldsInReadingOrder(QWidget* step) {
    struct Field {
        QString name;
        QRect place;
    };
    QList<Field> fields;
    for (QWidget* widget : step->findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (!widget->isVisible() || !widget->isEnabled() ||
            !(name.endsWith(QLatin1String("_input")) || name.endsWith(QLatin1String("_choice")) ||
              name.endsWith(QLatin1String("_switch"))))
            continue;
        fields.append({name, QRect(widget->mapTo(step, QPoint()), widget->size())});
    }
    std::sort(fields.begin(), fields.end(), [](const Field& one, const Field& other) {
        if (std::abs(one.place.top() - other.place.top()) > one.place.height() / 2)
            return one.place.top() < other.place.top();
        return one.place.left() < other.place.left();
    });
    QStringList names;
    for (const Field& field : fields)
        names << field.name;
    return names;
}

// A master whose own P&L share is 40 % creates a Master: from the start the sharing fields know
// the upline's share, the hint reads the 60 % left, more is refused as it is typed, 60 goes through.
TEST_F(UserWizardTradingJourney, AMasterCreatingAMasterIsRefusedASharePastWhatItsUplineLeaves) {
    ASSERT_NO_FATAL_FAILURE(allowTheMasterOnMcx());
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Master")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeyshare%1").arg(++runs);
    ASSERT_TRUE(typeIdentity(QStringLiteral("Journey Share"), username));
    // The new master's seats, out of what the master rents.
    ASSERT_TRUE(waitForNamed(QStringLiteral("rentalMasterQuota_input"))) << where();
    ASSERT_TRUE(typeInto(QStringLiteral("rentalMasterQuota_input"), QStringLiteral("0")));
    ASSERT_TRUE(typeInto(QStringLiteral("rentalClientQuota_input"), QStringLiteral("0")));
    const auto maxHint = [&] {
        auto* label = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("plSharing_max")));
        return label ? label->text() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return maxHint() == u"Max: 60%"; })) << "hint " << maxHint().toStdString();
    // Only the field being typed in shows a ring: not the next one the page guides to as well.
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("10")));
    settle();
    QStringList ringed;
    for (auto* field : window().findChildren<CustomInputField*>())
        if (field->isVisible() && field->borderWidth() > 1.0)
            ringed << field->lineEdit()->objectName() +
                          (field->lineEdit()->hasFocus() ? QStringLiteral(" (focused)") : QString());
    EXPECT_EQ(ringed, QStringList{QStringLiteral("plSharing_input (focused)")});
    // 95 is past what the upline leaves: refused as it is typed, before any Next.
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("95")));
    shot(QStringLiteral("share_personal"));
    auto* typed = qobject_cast<QLineEdit*>(visibleNamed(QStringLiteral("plSharing_input")));
    ASSERT_TRUE(typed);
    EXPECT_NE(typed->text(), QStringLiteral("95"));
    EXPECT_EQ(wizardMessage(), QStringLiteral("P/L sharing is too high. Our + upline must not exceed 100% (max 60%)."));

    // 61 is refused as it is typed; 60 goes through.
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("61")));
    auto* share = qobject_cast<QLineEdit*>(visibleNamed(QStringLiteral("plSharing_input")));
    ASSERT_TRUE(share);
    EXPECT_NE(share->text(), QStringLiteral("61"));
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("60")));
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange & Settings")));
    // Under the master's own exchange settings, ticking exchanges moves none of the boxes shown.
    shot(QStringLiteral("share_exchange"));
    ASSERT_NO_FATAL_FAILURE(tickingMovesNothing({QStringLiteral("1"), QStringLiteral("2")}));
    shot(QStringLiteral("share_exchange_ticked"));
}

// A master creates a client with a cut-off, two devices and a remark: the review shows each
// under its label, and the remark reaches the server.
TEST_F(UserWizardTradingJourney, TheReviewOfAClientShowsWhatWasSavedUnderItsLabels) {
    ASSERT_NO_FATAL_FAILURE(allowTheMasterOnMcx());
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Client")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeyreview%1").arg(++runs);
    ASSERT_TRUE(typeIdentity(QStringLiteral("Journey Review"), username));
    ASSERT_TRUE(typeInto(QStringLiteral("cutOff_input"), QStringLiteral("60")));
    if (QWidget* choice = visibleNamed(QStringLiteral("allowedDevice_choice")))
        ASSERT_TRUE(chooseFromDropdown(choice, QStringLiteral("2")));
    else
        ASSERT_TRUE(typeInto(QStringLiteral("allowedDevice_input"), QStringLiteral("2")));
    ASSERT_TRUE(typeInto(QStringLiteral("remark_input"), QStringLiteral("Desk Seven")));
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange Allow")));
    ASSERT_TRUE(allowOnly({QStringLiteral("2")}));
    ASSERT_TRUE(nextUntilPrimary(QStringLiteral("Submit")));
    QWidget* summary = waitForNamed(QStringLiteral("profileSummary"), nullptr, 15s);
    ASSERT_TRUE(summary) << where();
    for (const char* text :
         {"Name", "Journey Review", "Allowed Device for login", "Cut Off (%)", "60", "Remark", "Desk Seven"})
        EXPECT_TRUE(showsText(QLatin1String(text), summary)) << text;
    shot(QStringLiteral("client_review"));
    click(primary());
    ASSERT_TRUE(waitForNamed(QStringLiteral("success_title"), nullptr, 20s)) << where();
    const sandbox::DirectoryUser* created = directoryUser(username);
    ASSERT_TRUE(created);
    const QJsonObject personal = created->sections.value(u"personal_details").toObject();
    EXPECT_EQ(personal.value(u"remark").toString(), QStringLiteral("Desk Seven"))
        << QJsonDocument(personal).toJson().toStdString();
    EXPECT_EQ(personal.value(u"allow_device").toInt(), 2);
}

// An administrator creates a Master allowed on NSE alone: the brokerage table has no row, so the
// equity step below it is on screen at once; ticking NSE leaves its Apply where it was.
TEST_F(UserWizardTradingJourney, AnNseOnlyMastersEquityStepIsInReachAndItsApplyStays) {
    static int runs = 0;
    ASSERT_TRUE(adminStartsAnNseOnlyMaster(QStringLiteral("journeynse%1").arg(++runs)));
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Spread")));
    QWidget* equity = waitForNamed(QStringLiteral("equitySettingStep"), nullptr, 15s);
    ASSERT_TRUE(equity) << where();
    QWidget* tick = waitForNamed(QStringLiteral("equityTick_NSE"), equity, 15s);
    ASSERT_TRUE(tick) << where();
    settle();
    // On screen without scrolling: inside the window, and what the window shows there is the tick.
    const QPoint centre = tick->mapTo(&window(), tick->rect().center());
    EXPECT_TRUE(window().rect().contains(centre)) << centre.x() << "," << centre.y();
    QWidget* shown = QApplication::widgetAt(tick->mapToGlobal(tick->rect().center()));
    EXPECT_TRUE(shown && (shown == tick || tick->isAncestorOf(shown)))
        << "the tick is what shows there, not " << (shown ? shown->objectName().toStdString() : "nothing");
    QWidget* apply = visibleNamed(QStringLiteral("equityApply"), equity);
    ASSERT_TRUE(apply);
    const QPoint before = apply->mapTo(&window(), QPoint());
    click(tick);
    ASSERT_TRUE(waitUntil([&] { return ticked(QStringLiteral("equityTick_NSE")); }));
    settle();
    EXPECT_EQ(apply->mapTo(&window(), QPoint()), before) << "the Apply button stays where it was";
}

// The Brokerage & Spread page of a Master allowed on NSE and MCX fits its dialog, at the window's
// size and in a half-screen window of 960 px: the page is no wider than the dialog shows, so both
// Applys, both search boxes and the spread switch's title are read whole without scrolling sideways.
class BrokeragePageFitJourney : public UserWizardTradingJourney {
protected:
    void expectThePageFits(const QSize& windowSize) {
        window().resize(windowSize);
        settle();
        static int runs = 0;
        ASSERT_TRUE(adminStartsAnNseOnlyMaster(QStringLiteral("journeyfit%1").arg(++runs)));
        click(visibleNamed(QStringLiteral("exchange_check_2")));
        ASSERT_TRUE(waitUntil([&] { return ticked(QStringLiteral("exchange_check_2")); }));
        ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Spread")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("equityTick_NSE"), nullptr, 15s)) << where();
        settle();
        shot(QStringLiteral("brokerage_page_%1").arg(windowSize.width()));
        auto* body = qobject_cast<QScrollArea*>(visibleNamed(QStringLiteral("wizard_body")));
        ASSERT_TRUE(body);
        EXPECT_LE(body->widget()->width(), body->viewport()->width()) << "the page is wider than its dialog";
        QList<QWidget*> whole;
        for (const char* name : {"brokerageApply", "brokerageSearch", "equityApply", "equitySearch"}) {
            QWidget* widget = visibleNamed(QLatin1String(name));
            ASSERT_TRUE(widget) << name;
            whole.append(widget);
        }
        for (QLabel* label : body->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == u"Need Spread Setting?")
                whole.append(label);
        ASSERT_EQ(whole.size(), 5) << "no spread title";
        for (QWidget* widget : whole) {
            const QRect at(widget->mapTo(body->viewport(), QPoint()), widget->size());
            const std::string name =
                widget->objectName().isEmpty() ? std::string("spread title") : widget->objectName().toStdString();
            EXPECT_GE(at.left(), 0) << name;
            EXPECT_LE(at.right(), body->viewport()->width() - 1)
                << name << " ends at " << at.right() << " of " << body->viewport()->width();
        }
        const QLabel* title = qobject_cast<QLabel*>(whole.last());
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text())) << "the title is cut";
    }
};

TEST_F(BrokeragePageFitJourney, AtTheWindowsSize) {
    expectThePageFits(window().size());
}

TEST_F(BrokeragePageFitJourney, InAHalfScreenWindow) {
    expectThePageFits(QSize(960, 1000));
}

// An administrator creates a Master allowed on NSE, whose equity step learns which exchanges trade
// equity from the exchanges' trade settings: while they fail to come Next keeps the step and says
// why; a Next pressed while they are on their way is acted on once they come, and takes NSE's row
// as it shows, with nothing applied by hand: the Master is created with the floors of its boxes.
TEST_F(UserWizardTradingJourney, AnEquityNextBeforeTheTradeSettingsComeWaitsForThem) {
    static int runs = 0;
    const QString username = QStringLiteral("journeyeqwait%1").arg(++runs);
    ASSERT_TRUE(adminStartsAnNseOnlyMaster(username));
    ASSERT_TRUE(nextUntil(QStringLiteral("Triggers")));

    // The trade settings fail to come.
    const QString path = QStringLiteral("/api/v1/admin/trade-settings/exchanges");
    sandbox().script(QStringLiteral("GET"), path,
                     sandbox::SandboxReply::error(503, QStringLiteral("Trade settings are being updated.")));
    // What the client says of an exchange page that did not come.
    const QString failed = QStringLiteral("Server error occurred");
    const qsizetype asked = sandbox().captured(path).size();
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Spread")));
    QWidget* equity = waitForNamed(QStringLiteral("equitySettingStep"), nullptr, 15s);
    ASSERT_TRUE(equity) << where();
    ASSERT_TRUE(waitUntil([&] { return sandbox().captured(path).size() > asked; })) << where();
    waitForStill();
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); })) << where();
    click(primary());
    ASSERT_TRUE(waitUntil([&] { return wizardMessage().contains(failed); })) << where();
    waitForStill();
    EXPECT_TRUE(stepperState().contains(QStringLiteral("Brokerage & Spread* "))) << where();
    EXPECT_TRUE(visibleNamed(QStringLiteral("equitySettingStep"))) << where();

    // They come late: the Next pressed meanwhile waits for them, then goes on with NSE's row as
    // it shows.
    sandbox().clearScripts();
    sandbox().setManualReplyClock(true);
    sandbox().setReplyDelay([path](const sandbox::SandboxRequest& request) { return request.path == path ? 4000 : 0; });
    const qsizetype retried = sandbox().captured(path).size();
    ASSERT_TRUE(waitUntil([&] { return primaryReady(); })) << where();
    click(primary());
    ASSERT_TRUE(waitUntil([&] { return sandbox().captured(path).size() > retried; })) << where();
    waitForStill();
    EXPECT_FALSE(primaryReady()) << "Next waits for the trade settings: " << where();
    EXPECT_TRUE(stepperState().contains(QStringLiteral("Brokerage & Spread* "))) << where();
    ASSERT_GE(sandbox().advanceReplyClock(4000), 1);
    sandbox().setReplyDelay({});
    sandbox().setManualReplyClock(false);
    ASSERT_TRUE(nextUntil(QStringLiteral("Review")));
    EXPECT_FALSE(wizardMessage().contains(QStringLiteral("did not apply"))) << where();

    // The Master is created with NSE's equity brokerage at the administrator's seeded floors,
    // the 30 and 60 its row showed.
    ASSERT_TRUE(nextUntilPrimary(QStringLiteral("Submit")));
    click(primary());
    ASSERT_TRUE(waitForText(QStringLiteral("Master Created Successfully!"), nullptr, 20s)) << where();
    const sandbox::DirectoryUser* created = directoryUser(username);
    ASSERT_TRUE(created);
    bool nse = false;
    for (const QJsonValue& e : created->sections.value(u"brokerage_settings").toObject().value(u"exchanges").toArray())
        nse = nse || (e[u"exchange_id"].toInt() == 1 && e[u"intraday_per_cr"].toInteger() == 30 &&
                      e[u"carry_forward_per_cr"].toInteger() == 60);
    EXPECT_TRUE(nse) << QJsonDocument(created->sections.value(u"brokerage_settings").toObject()).toJson().toStdString();
}

// An administrator creates a Master: every field holding a value (the prefilled credits and
// device, the typed shares) shows its label; the wizard keeps one size and its Next one place
// from page to page; ticking exchanges moves none of the boxes already on show.
TEST_F(UserWizardTradingJourney, TheMastersWizardHoldsStillAndItsFilledFieldsKeepTheirLabels) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openWizardOnceOffered(QStringLiteral("Master")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeystill%1").arg(++runs);
    ASSERT_TRUE(typeIdentity(QStringLiteral("Journey Still"), username));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("server_choice")), QStringLiteral("Sandbox Backup")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("rentalMasterQuota_input")));
    ASSERT_TRUE(typeInto(QStringLiteral("rentalMasterQuota_input"), QStringLiteral("5")));
    ASSERT_TRUE(typeInto(QStringLiteral("rentalClientQuota_input"), QStringLiteral("20")));
    ASSERT_TRUE(typeInto(QStringLiteral("plSharing_input"), QStringLiteral("20")));
    ASSERT_TRUE(typeInto(QStringLiteral("brokerageSharing_input"), QStringLiteral("10")));
    settle();
    shot(QStringLiteral("still_personal"));
    EXPECT_EQ(fieldText(QStringLiteral("credit_input")), QStringLiteral("10000000"));
    expectLabelsShown({{"credit_input", "Credit"},
                       {"creditLimit_input", "Credit Limit Per Client"},
                       {"allowedDevice_input", "Allowed Device for login"},
                       {"name_input", "Name"},
                       {"plSharing_input", "P/L Sharing (%) (0–100)"},
                       {"brokerageSharing_input", "Brokerage Sharing (%) (0–100)"}});

    const QRect wizard = placeOf(QStringLiteral("user_form_wizard"));
    const QRect next = placeOf(QStringLiteral("wizard_next"));
    ASSERT_FALSE(wizard.isEmpty());
    const auto holdsStill = [&](const char* page) {
        settle();
        EXPECT_EQ(rectText(placeOf(QStringLiteral("user_form_wizard"))), rectText(wizard)) << "the wizard on " << page;
        EXPECT_EQ(rectText(placeOf(QStringLiteral("wizard_next"))), rectText(next)) << "Next on " << page;
    };
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange & Settings")));
    holdsStill("Exchange & Settings");
    ASSERT_NO_FATAL_FAILURE(tickingMovesNothing({QStringLiteral("1"), QStringLiteral("2")}));
    shot(QStringLiteral("still_exchange"));
    ASSERT_TRUE(allowOnly({QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(nextUntil(QStringLiteral("Triggers")));
    holdsStill("Triggers");
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Spread")));
    holdsStill("Brokerage & Spread");
}

// A master creates a Client: the wizard keeps its size and its Next from the personal page over
// the exchanges to the brokerage, and the prefilled credit says what it is.
TEST_F(UserWizardTradingJourney, TheClientsWizardKeepsOneSizeFromPageToPage) {
    ASSERT_NO_FATAL_FAILURE(allowTheMasterOnMcx());
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Client")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    ASSERT_TRUE(typeIdentity(QStringLiteral("Journey Size"), QStringLiteral("journeysize%1").arg(++runs)));
    settle();
    EXPECT_EQ(fieldText(QStringLiteral("credit_input")), QStringLiteral("100000"));
    expectLabelsShown({{"credit_input", "Credit"}, {"username_input", "Username"}});
    const QRect wizard = placeOf(QStringLiteral("user_form_wizard"));
    const QRect next = placeOf(QStringLiteral("wizard_next"));
    ASSERT_FALSE(wizard.isEmpty());
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange Allow")));
    settle();
    EXPECT_EQ(rectText(placeOf(QStringLiteral("user_form_wizard"))), rectText(wizard)) << "on Exchange Allow";
    EXPECT_EQ(rectText(placeOf(QStringLiteral("wizard_next"))), rectText(next)) << "on Exchange Allow";
    ASSERT_NO_FATAL_FAILURE(tickingMovesNothing({QStringLiteral("2"), QStringLiteral("1")}));
    ASSERT_TRUE(allowOnly({QStringLiteral("2")}));
    ASSERT_TRUE(nextUntil(QStringLiteral("Brokerage & Broker")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("brokerageSettingStep"), nullptr, 15s));
    settle();
    EXPECT_EQ(rectText(placeOf(QStringLiteral("user_form_wizard"))), rectText(wizard)) << "on Brokerage & Broker";
    EXPECT_EQ(rectText(placeOf(QStringLiteral("wizard_next"))), rectText(next)) << "on Brokerage & Broker";
}

// Tab from the first field of a Master's Client's personal details reaches every field of the step
// in reading order (Cut Off, Leverage, the devices and the remark too) before the wizard's close
// and minimise, and what is typed after a Tab lands in the next field.
TEST_F(UserWizardTradingJourney, TabReachesEveryFieldOfTheClientStepInReadingOrder) {
    ASSERT_GT(sandbox::seedDetailsTree(*sandbox::userDirectory(sandbox()), 3).subMasterId, 0);
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Master's Client")));
    QWidget* step = waitForNamed(QStringLiteral("personalDetailsStep"));
    ASSERT_TRUE(step);
    ASSERT_TRUE(waitForNamed(QStringLiteral("cutOff_input")));
    settle();
    // From the name on: the master's list above it opens its list on a click.
    const QStringList shown = fieldsInReadingOrder(step);
    const QStringList expected = shown.mid(std::max<qsizetype>(0, shown.indexOf(QStringLiteral("name_input"))));
    ASSERT_TRUE(expected.contains(QStringLiteral("cutOff_input")));
    ASSERT_TRUE(expected.contains(QStringLiteral("leverage_choice")));
    ASSERT_TRUE(expected.contains(QStringLiteral("remark_input")));
    ASSERT_TRUE(typeInto(visibleNamed(expected.first(), step), QString()));
    QStringList reached{stopName(QApplication::focusWidget())};
    for (int press = 0; press < 2 * expected.size() && reached.size() < expected.size(); ++press) {
        pressKey(Qt::Key_Tab);
        settle();
        const QString now = stopName(QApplication::focusWidget());
        if (now == QLatin1String("dialog_close") || now == QLatin1String("dialog_minimize")) {
            reached << now;
            break;
        }
        if (expected.contains(now) && !reached.contains(now))
            reached << now;
    }
    EXPECT_EQ(reached, expected);

    // Tab from Confirm Password, then typing: the digits land in the field after it.
    const qsizetype confirm = expected.indexOf(QStringLiteral("confirmPassword_input"));
    ASSERT_GE(confirm, 0);
    ASSERT_LT(confirm + 1, expected.size());
    ASSERT_TRUE(typeInto(visibleNamed(QStringLiteral("confirmPassword_input"), step), QStringLiteral("Pass#123")));
    pressKey(Qt::Key_Tab);
    settle();
    EXPECT_EQ(stopName(QApplication::focusWidget()), expected.at(confirm + 1));
    EXPECT_TRUE(visibleNamed(QStringLiteral("user_form_wizard")));
}

// A master creates a Master's Client under one of its sub-masters, without a broker: it is
// created and signs in.
TEST_F(UserWizardTradingJourney, AMasterCreatesAMastersClient) {
    // A sub-master of the master, allowed on MCX.
    ASSERT_GT(sandbox::seedDetailsTree(*sandbox::userDirectory(sandbox()), 3).subMasterId, 0);
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openWizard(QStringLiteral("Master's Client")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("personalDetailsStep")));
    static int runs = 0;
    const QString username = QStringLiteral("journeymc%1").arg(++runs);
    ASSERT_TRUE(typeInto(QStringLiteral("name_input"), QStringLiteral("Journey Masters Client")));
    ASSERT_TRUE(typeInto(QStringLiteral("username_input"), username));
    ASSERT_TRUE(typeInto(QStringLiteral("password_input"), QStringLiteral("Pass#123")));
    ASSERT_TRUE(typeInto(QStringLiteral("confirmPassword_input"), QStringLiteral("Pass#123")));
    // A master picks one of its own masters; no server is asked for.
    QWidget* master = waitForNamed(QStringLiteral("masterOnly_choice"));
    shot(QStringLiteral("masters_client_personal"));
    ASSERT_TRUE(master) << where();
    ASSERT_TRUE(chooseFromDropdown(master, QStringLiteral("submaster")));
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange Allow")));
    ASSERT_TRUE(allowOnly({QStringLiteral("2")}));
    ASSERT_TRUE(nextUntilPrimary(QStringLiteral("Submit")));
    click(primary());
    QWidget* title = waitForNamed(QStringLiteral("success_title"), nullptr, 20s);
    ASSERT_TRUE(title) << where();
    EXPECT_TRUE(qobject_cast<QLabel*>(title)->text().endsWith(QStringLiteral(" Created Successfully!")));
    const sandbox::DirectoryUser* created = directoryUser(username);
    ASSERT_TRUE(created);
    ASSERT_TRUE(clickButton(QStringLiteral("Go to Dashboard")));
    ASSERT_TRUE(signOut());
    EXPECT_TRUE(signIn(username));
}

// The client's details stay open on Brk while its edit disallows MCX: once the edit is saved the
// tab lists the exchanges the server now allows in each of its modes, without a reopen.
TEST_F(UserWizardTradingJourney, AnEditThatDisallowsAnExchangeLeavesTheOpenBrkTab) {
    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openUserDetailsFromSearch(*this, QStringLiteral("client")));
    ASSERT_TRUE(clickUserDetailsTab(*this, kClientTabs, QStringLiteral("Brk")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_brokerage_tab")));
    // The exchanges the tab lists, over every mode it offers, each chosen as a person chooses it.
    const auto listed = [this] {
        QStringList names;
        for (int option = 0; option < 3; ++option) {
            auto* modes = qobject_cast<AppRadioGroup*>(waitForNamed(QStringLiteral("brk_view_modes")));
            if (!modes || modes->optionRect(option).isEmpty())
                break;
            if (!clickAt(modes, modes->optionRect(option).center().toPoint()))
                break;
            waitForStill();
            for (QAbstractItemView* view : visibleTables(visibleNamed(QStringLiteral("user_brokerage_tab"))))
                for (const QStringList& row : tableRows(view))
                    for (const char* exchange : {"NSE", "MCX"})
                        if (row.join(u' ').contains(QLatin1String(exchange)) &&
                            !names.contains(QLatin1String(exchange)))
                            names << QLatin1String(exchange);
        }
        names.sort();
        return names;
    };
    ASSERT_EQ(listed(), (QStringList{"MCX", "NSE"})) << "the Brk tab lists the allowed exchanges";

    ASSERT_TRUE(clickButton(QStringLiteral("Edit"), dialogTitled(QStringLiteral("User Details"))));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_form_wizard")));
    ASSERT_TRUE(nextUntil(QStringLiteral("Exchange Allow")));
    ASSERT_TRUE(allowOnly({QStringLiteral("1")}));
    const auto mcxAllowed = [this] {
        for (const sandbox::DirectoryUser& u : sandbox::userDirectory(sandbox())->users())
            if (u.userName == u"client")
                for (const QJsonValue& e : u.sections.value(u"exchange_allow").toObject().value(u"exchanges").toArray())
                    if (e[u"exchange_id"].toInt() == 2)
                        return e[u"is_allowed"].toBool();
        return false;
    };
    ASSERT_TRUE(mcxAllowed()) << "MCX is allowed before the edit";
    ASSERT_TRUE(pressPrimaryUntil([&] { return !mcxAllowed(); })) << where();
    // The details are on top once the edit is done.
    if (QWidget* edit = dialogTitled(QStringLiteral("Edit Client"))) {
        ASSERT_TRUE(clickAt(visibleNamed(QStringLiteral("dialog_close"), edit), QPoint(4, 4)));
        ASSERT_TRUE(waitUntil([&] { return !dialogTitled(QStringLiteral("Edit Client")); }));
    }
    ASSERT_TRUE(waitUntil([&] { return dialogTitles().endsWith(QStringLiteral("User Details")); }))
        << dialogTitles().join(u',').toStdString();
    waitForStill();
    EXPECT_EQ(listed(), QStringList{"NSE"}) << "the Brk tab lists NSE alone";
}

} // namespace
} // namespace brakenvale::test
