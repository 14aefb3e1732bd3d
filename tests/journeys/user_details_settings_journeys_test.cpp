// The user details dialog's settings tabs as an administrator and a master use them: every tab
// saved and read back after reopening, for a master and for a client, and rates typed as a person
// types them, stored and shown again.
#include "tests/journeys/user_details_journey.h"

#include "sandbox/user_directory.h"

#include "core/widgets/desktop/common/app_switch.h"

#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <optional>
#include <ostream>
#include <string>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

struct DetailsMatrixRow {
    const char* session;
    const char* viewed;
    bool viewedIsMaster;
};
void PrintTo(const DetailsMatrixRow& row, std::ostream* out) {
    *out << row.session << " views " << row.viewed;
}

class UserDetailsSettingsMatrixJourney : public UserDetailsJourney,
                                         public ::testing::WithParamInterface<DetailsMatrixRow> {};

// Every settings tab of a master's and of a client's details, as an administrator and as their
// master: each loads, takes an edit, saves (a master's Brk and Trade Margin applies are
// confirmed first, a client's go at once) and reads the saved value back after reopening.
TEST_P(UserDetailsSettingsMatrixJourney, EverySettingsTabSavesAndReadsBack) {
    const DetailsMatrixRow row = GetParam();
    seedTree();
    const QString viewed = QString::fromLatin1(row.viewed);
    const QStringList tabs = row.viewedIsMaster ? kMasterTabs : kClientTabs;
    const auto ask = [&](const char* question) {
        return row.viewedIsMaster ? std::optional<QString>(QString::fromUtf8(question)) : std::nullopt;
    };
    ASSERT_TRUE(signIn(QString::fromLatin1(row.session)));
    ASSERT_TRUE(openFromSearch(viewed));
    ASSERT_TRUE(waitUntil([&] {
        auto* header = visibleNamedAs<QLabel>(QStringLiteral("user_details_header_label"),
                                              dialogTitled(QStringLiteral("User Details")));
        return header && header->text().startsWith(viewed);
    })) << "the header names the user";
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));

    // Brk: MCX lot-wise.
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Brk")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_brokerage_tab")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("brk_view_modes"), QStringLiteral("ex_lo_ex-2-LOT_WISE")));
    ASSERT_TRUE(typeInto(QStringLiteral("ex_lo_ex-2-LOT_WISE"), QStringLiteral("45")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_brokerage_tab"), ask("Apply brokerage?")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Brokerage updated for")));

    // Trade Margin: MCX by amount, NSE by percent.
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Trade Margin")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_trade_margin_tab")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_amt_exchange_2")));
    ASSERT_TRUE(typeInto(QStringLiteral("ex_amt_exchange_2"), QStringLiteral("6000")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_trade_margin_tab"), ask("Apply trade margin?")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Trade margin updated successfully.")));

    // Sharing Details: a master's shares from the top down.
    if (row.viewedIsMaster) {
        ASSERT_TRUE(clickTab(tabs, QStringLiteral("Sharing Details")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("user_sharing_line")));
    }

    // Group Settings → VIEW → the group's quantity settings.
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Group Settings")));
    const auto groups = [&] { return namedTable(QStringLiteral("user_group_settings_tab")); };
    const auto quantity = [&] { return namedTable(QStringLiteral("user_quantity_settings_tab")); };
    const auto viewGroup = [&] {
        return clickLinkCell(groups(), waitForRowIn(groups, {QStringLiteral("NSE Large")}), QStringLiteral("VIEW"),
                             [&] { return visibleNamed(QStringLiteral("user_quantity_settings_tab")) != nullptr; });
    };
    ASSERT_TRUE(viewGroup());
    const int symbol = waitForRowIn(quantity, {QStringLiteral("NIFTY")});
    ASSERT_GE(symbol, 0);
    ASSERT_TRUE(clickCell(quantity(), symbol, QString()));
    ASSERT_TRUE(typeInto(QStringLiteral("user_quantity_max_qty"), QStringLiteral("33")));
    ASSERT_TRUE(clickButton(QStringLiteral("Update"), dialogTitled("User Details")));
    ASSERT_TRUE(waitForToast(QStringLiteral("Quantity settings updated successfully.")));

    const QStringList withQuantity = withQuantityTab(tabs);
    // Intraday square-off on NSE, asked first.
    bool wasOn = false;
    ASSERT_TRUE(flipIntradayNse(withQuantity, wasOn));

    // Exchange-wise position limits.
    ASSERT_TRUE(clickTab(withQuantity, QStringLiteral("Ex. Wise Position Lmt")));
    ASSERT_TRUE(waitForDialog(QStringLiteral("Exchange Wise Position Limit")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("position_limit_field_1")));
    ASSERT_TRUE(typeInto(QStringLiteral("position_limit_field_1"), QStringLiteral("12")));
    ASSERT_TRUE(clickButton(QStringLiteral("Save"), dialogTitled(QStringLiteral("Exchange Wise Position Limit"))));
    ASSERT_TRUE(waitForToast(QStringLiteral("Position limits saved successfully.")));
    ASSERT_TRUE(closeDialog(QStringLiteral("Exchange Wise Position Limit")));
    ASSERT_TRUE(closeDialog(QStringLiteral("User Details")));

    // Opened again, every tab reads what the server holds.
    ASSERT_TRUE(openFromSearch(viewed));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Brk")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("brk_view_modes"), QStringLiteral("ex_lo_ex-2-LOT_WISE")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_lo_ex-2-LOT_WISE"), QStringLiteral("45")));
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Trade Margin")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_amt_exchange_2")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_amt_exchange_2"), QStringLiteral("6000")));
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Ex. Wise Position Lmt")));
    EXPECT_TRUE(fieldReads(QStringLiteral("position_limit_field_1"), QStringLiteral("12")));
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("INT. Square off")));
    EXPECT_TRUE(waitUntil([&] {
        auto* s = qobject_cast<AppSwitch*>(visibleNamed(QStringLiteral("intraday_switch_NSE")));
        return s && s->value() == !wasOn;
    })) << "the intraday switch reads back";
    ASSERT_TRUE(closeDialog(QStringLiteral("Intraday Square off")));
    ASSERT_TRUE(clickTab(tabs, QStringLiteral("Group Settings")));
    ASSERT_TRUE(viewGroup());
    EXPECT_GE(waitForRowIn(quantity, {QStringLiteral("NIFTY"), QStringLiteral("33")}), 0);
}

class UserDetailsTypingJourney : public UserDetailsJourney, public ::testing::WithParamInterface<const char*> {
protected:
    // The sandbox's stored entry of `section` for exchange `exchangeId` of the user.
    QJsonObject storedExchange(const QString& userName, const QString& section, int exchangeId) {
        for (const sandbox::DirectoryUser& u : sandbox::userDirectory(sandbox())->users())
            if (u.userName.compare(userName, Qt::CaseInsensitive) == 0)
                for (const QJsonValue& e : u.sections.value(section).toObject().value(u"exchanges").toArray())
                    if (e[u"exchange_id"].toInt() == exchangeId)
                        return e.toObject();
        return {};
    }
    static std::string json(const QJsonObject& object) {
        return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    }
    // Types `typed` into the field `name` as a person does (a click, then the keys); success
    // when the field then shows `shown` and still has the keyboard.
    ::testing::AssertionResult typeShows(const QString& name, const QString& typed, const QString& shown) {
        if (auto done = typeInto(name, typed); !done)
            return done;
        const QString now = fieldText(name);
        if (now != shown)
            return ::testing::AssertionFailure()
                   << name.toStdString() << " shows \"" << now.toStdString() << "\" after \"" << typed.toStdString()
                   << "\" was typed, not \"" << shown.toStdString() << "\"";
        if (!focusName().contains(name))
            return ::testing::AssertionFailure()
                   << "the keyboard left " << name.toStdString() << " for " << focusName().toStdString();
        return ::testing::AssertionSuccess();
    }
    // Ticks the row's check box unless it shows ticked already.
    ::testing::AssertionResult tick(const QString& name) {
        auto* box = qobject_cast<QCheckBox*>(waitForNamed(name));
        if (!box)
            return ::testing::AssertionFailure() << "no " << name.toStdString();
        if (!box->isChecked())
            click(box);
        if (!waitUntil([&] {
                auto* shown = qobject_cast<QCheckBox*>(visibleNamed(name));
                return shown && shown->isChecked();
            }))
            return ::testing::AssertionFailure() << name.toStdString() << " does not show ticked";
        return ::testing::AssertionSuccess();
    }
};

// An equity client's rates typed as a person types them, by an administrator and by the client's
// master: the Equity tab's NSE brokerage keeps every digit of "6000" and refuses a letter or a
// decimal point among them, its interest takes two decimal places and no third; Trade Margin's
// MCX amounts refuse a decimal point and a letter, and one below the master's own floor is
// refused with nothing stored; NSE's percents keep no more than 100; Brk's MCX lot rate refuses
// letters and a decimal point too. Apply stores what the cells
// show without losing what another tab stored, and a dialog opened anew shows it again.
TEST_P(UserDetailsTypingJourney, TypedRatesShowAsTypedAreStoredAndReadBack) {
    seedTree();
    ASSERT_TRUE(signIn(QString::fromLatin1(GetParam())));
    const QString client = QStringLiteral("eqclient");
    ASSERT_TRUE(openFromSearch(QStringLiteral("Equity Client")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));

    // Equity: NSE's brokerage per crore and its interest.
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Equity")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("equity_row_ex-1")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex-1_intraday_per_cr"), QStringLiteral("6a000"), QStringLiteral("6000")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex-1_carry_forward_per_cr"), QStringLiteral("7.5"), QStringLiteral("75")));
    EXPECT_TRUE(
        typeShows(QStringLiteral("ex-1_interest_pct_per_annum"), QStringLiteral("1.255"), QStringLiteral("1.25")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_equity_tab"), std::nullopt));
    ASSERT_TRUE(waitForToast(QStringLiteral("Equity updated for Equity Client.")));
    const QJsonObject nseBrokerage = storedExchange(client, QStringLiteral("brokerage_settings"), 1);
    EXPECT_EQ(nseBrokerage.value(u"intraday_per_cr").toDouble(), 6000) << json(nseBrokerage);
    EXPECT_EQ(nseBrokerage.value(u"carry_forward_per_cr").toDouble(), 75) << json(nseBrokerage);
    const QJsonObject nseTrade = storedExchange(client, QStringLiteral("trade_settings"), 1);
    EXPECT_EQ(nseTrade.value(u"interest_pct_per_annum").toDouble(), 1.25) << json(nseTrade);

    // Trade Margin: MCX by amount, NSE by percent.
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Trade Margin")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_trade_margin_tab")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_amt_exchange_2")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_amt_exchange_2"), QStringLiteral("6.000"), QStringLiteral("6000")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_cf_amt_exchange_2"), QStringLiteral("8b00"), QStringLiteral("800")));
    ASSERT_TRUE(tick(QStringLiteral("margin_check_exchange_2")));
    // Below the master's own carry-forward floor: refused, nothing stored, the typed text kept.
    const QJsonObject mcxBefore = storedExchange(client, QStringLiteral("trade_settings"), 2);
    ASSERT_TRUE(applyIn(QStringLiteral("user_trade_margin_tab"), std::nullopt));
    ASSERT_TRUE(waitForToast(QStringLiteral("CF Margin (Amt.) cannot be less than parent floor")));
    EXPECT_EQ(storedExchange(client, QStringLiteral("trade_settings"), 2), mcxBefore);
    EXPECT_EQ(fieldText(QStringLiteral("ex_amt_exchange_2")), QStringLiteral("6000"));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_cf_amt_exchange_2"), QStringLiteral("12b000"), QStringLiteral("12000")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_trade_margin_tab"), std::nullopt));
    ASSERT_TRUE(waitForToast(QStringLiteral("Trade margin updated successfully.")));
    const QJsonObject mcxMargin = storedExchange(client, QStringLiteral("trade_settings"), 2);
    EXPECT_EQ(mcxMargin.value(u"margin_amt").toDouble(), 6000) << json(mcxMargin);
    EXPECT_EQ(mcxMargin.value(u"cf_margin_amt").toDouble(), 12000) << json(mcxMargin);
    // NSE's margins go by percent: a percent over 100 keeps the digits that fit, a letter is
    // refused; its interest stays as the Equity tab stored it.
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_pct_exchange_1")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_pct_exchange_1"), QStringLiteral("150"), QStringLiteral("15")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_cf_pct_exchange_1"), QStringLiteral("2x5"), QStringLiteral("25")));
    ASSERT_TRUE(tick(QStringLiteral("margin_check_exchange_1")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_trade_margin_tab"), std::nullopt));
    ASSERT_TRUE(waitForToast(QStringLiteral("Trade margin updated successfully.")));
    const QJsonObject nseMargin = storedExchange(client, QStringLiteral("trade_settings"), 1);
    EXPECT_EQ(nseMargin.value(u"margin_pct").toDouble(), 15) << json(nseMargin);
    EXPECT_EQ(nseMargin.value(u"cf_margin_pct").toDouble(), 25) << json(nseMargin);
    EXPECT_EQ(nseMargin.value(u"interest_pct_per_annum").toDouble(), 1.25) << json(nseMargin);

    // Brk: MCX's lot rate; NSE's equity brokerage stays as the Equity tab stored it.
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Brk")));
    ASSERT_TRUE(waitForNamed(QStringLiteral("user_brokerage_tab")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("brk_view_modes"), QStringLiteral("ex_lo_ex-2-LOT_WISE")));
    EXPECT_TRUE(typeShows(QStringLiteral("ex_lo_ex-2-LOT_WISE"), QStringLiteral("4a5.5"), QStringLiteral("455")));
    ASSERT_TRUE(tick(QStringLiteral("brk_check_ex-2-LOT_WISE")));
    ASSERT_TRUE(applyIn(QStringLiteral("user_brokerage_tab"), std::nullopt));
    ASSERT_TRUE(waitForToast(QStringLiteral("Brokerage updated for")));
    const QJsonObject mcxBrokerage = storedExchange(client, QStringLiteral("brokerage_settings"), 2);
    EXPECT_EQ(mcxBrokerage.value(u"brokerage_per_lot").toDouble(), 455) << json(mcxBrokerage);
    EXPECT_EQ(storedExchange(client, QStringLiteral("brokerage_settings"), 1).value(u"intraday_per_cr").toDouble(),
              6000)
        << json(storedExchange(client, QStringLiteral("brokerage_settings"), 1));
    ASSERT_TRUE(closeDialog(QStringLiteral("User Details")));

    // Opened again, the cells show what was stored.
    ASSERT_TRUE(openFromSearch(QStringLiteral("Equity Client")));
    ASSERT_TRUE(waitUntil([&] { return tabBar() != nullptr; }));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Equity")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex-1_intraday_per_cr"), QStringLiteral("6000")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex-1_carry_forward_per_cr"), QStringLiteral("75")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex-1_interest_pct_per_annum"), QStringLiteral("1.25")))
        << "the margin's save keeps the equity interest: "
        << json(storedExchange(client, QStringLiteral("trade_settings"), 1));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Trade Margin")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_pct_exchange_1")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_pct_exchange_1"), QStringLiteral("15")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_cf_pct_exchange_1"), QStringLiteral("25")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("margin_view_modes"), QStringLiteral("ex_amt_exchange_2")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_amt_exchange_2"), QStringLiteral("6000")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_cf_amt_exchange_2"), QStringLiteral("12000")));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_details_margin_6000_reopened_") +
                                          QString::fromLatin1(GetParam())));
    ASSERT_TRUE(clickTab(kClientTabs, QStringLiteral("Brk")));
    ASSERT_TRUE(chooseModeShowing(QStringLiteral("brk_view_modes"), QStringLiteral("ex_lo_ex-2-LOT_WISE")));
    EXPECT_TRUE(fieldReads(QStringLiteral("ex_lo_ex-2-LOT_WISE"), QStringLiteral("455")));
}

INSTANTIATE_TEST_SUITE_P(AdministratorAndMaster, UserDetailsTypingJourney, ::testing::Values("admin", "master"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(SessionsAndUsers, UserDetailsSettingsMatrixJourney,
                         ::testing::Values(DetailsMatrixRow{"admin", "submaster", true},
                                           DetailsMatrixRow{"master", "submaster", true},
                                           DetailsMatrixRow{"admin", "otpclient", false},
                                           DetailsMatrixRow{"master", "otpclient", false}),
                         [](const ::testing::TestParamInfo<DetailsMatrixRow>& info) {
                             return std::string(info.param.session) + "_views_" + info.param.viewed;
                         });

} // namespace
} // namespace brakenvale::test
