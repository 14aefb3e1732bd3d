// The rules a user's section is held to under its upline, case by case: credits and login
// devices within the upline's, shares within what the upline leaves, exchanges and groups among
// the upline's, exchange settings only where the upline has them, minutes within the hour and not
// below the upline's, rates and margins of 0 or more and not below the upline's.
#include "sandbox/section_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace brakenvale::sandbox {
namespace {

// A master taking 40 % of the P&L and 30 % of the brokerage, with a credit of 500000, 100000
// per client, 200000 of equity credit per client and 4 login devices, allowed NSE (group 11, not
// 12), with 5 minutes of profit square-off and 3 of time restriction there (and no exchange
// settings for MCX), brokerage 500 a crore (20 a lot on symbol 101) and margins of 10 % intraday
// and 20 % carried forward.
SectionUpline masterUpline() {
    // The numbers here are the limits that the cases below sit on or just pass.
    // credit_limit_per_client is written as text on purpose of comparison with a plain number: a
    // client's credit of 100000 must still be kept against it. Exchange 2 is refused here and has
    // no settings, brokerage or margins of its own, which gives the cases an exchange without a
    // parent value.
    const QByteArray sections = R"({
        "personal_details": {"credit": 500000, "credit_limit_per_client": "100000",
                             "equity_credit_limit_per_client": 200000, "max_login_devices": 4},
        "exchange_allow": {"exchanges": [
            {"exchange_id": 1, "is_allowed": true, "groups": [{"group_id": 11, "is_allowed": true},
                                                              {"group_id": 12, "is_allowed": false}]},
            {"exchange_id": 2, "is_allowed": false}]},
        "exchange_settings": {"exchanges": [{"exchange_id": 1, "profit_square_off": 5, "sl_limit_time_restriction": 3}]},
        "brokerage_settings": {"exchanges": [{"exchange_id": 1, "brokerage_per_cr": 500,
                                              "symbols": [{"symbol_id": 101, "brokerage_per_lot": 20}]}]},
        "trade_settings": {"exchanges": [{"exchange_id": 1, "margin_pct": 10, "cf_margin_pct": 20}]}})";
    // Shares of 40 and 30 leave at most 60 and 70 for the user below, which is where the sharing
    // cases draw the line.
    return SectionUpline{QStringLiteral("MASTER"), 40, 30, QJsonDocument::fromJson(sections).object()};
}

// The same sections held by an administrator, which sets the terms and imposes no floors.
SectionUpline adminUpline() {
    // Starting from the master's sections keeps the same values in both uplines, so a case that
    // passes only under the administrator passes because of the role or the shares, not because a
    // limit is absent.
    SectionUpline admin = masterUpline();
    admin.role = QStringLiteral("ADMIN");
    // With no share taken by the upline the whole 100 is left, so a P/L share of 100 is kept under
    // the administrator, while 61 is already refused under the master.
    admin.plSharePct = 0;
    admin.brokerageSharePct = 0;
    return admin;
}

// Runs the whole table through sectionPayloadRefusal, one section payload at a time, and compares
// the exact refusal text. A change to a message therefore needs the same change here, and a new
// rule needs a row that just passes and one that just fails.
TEST(SectionRules, EachSectionIsHeldToItsUplinesRules) {
    struct Case {
        const char* key;
        const char* payload;
        // Chooses which upline the payload is held to. A profit square-off of 0 is refused nowhere
        // under the administrator but 4 is refused under the master, whose own value is 5.
        bool underAdmin;
        const char* refusal; // empty: kept
        // Stands last so that rows about a client can leave it out. The role decides which credit
        // is the limit: a client is held to the 100000 per client, a master to the upline's own
        // 500000, so a credit of 500000 is kept for a master while 100000.5 is refused for a
        // client.
        const char* role = "CLIENT";
    };
    // Many rows come in pairs around a limit: a P/L share of 60 is kept and 61 refused, brokerage
    // of 500 is kept and 499 refused, a carried-forward margin of 25 is kept and 19.5 refused
    // against 20. Some numbers are given as text to show that they are read alike. Being under the
    // administrator lifts the floors but not every check: brokerage of "ten" and a margin of -5
    // are still refused there. For MCX under the master, 61 minutes is answered with the missing
    // parent settings, not with the range, so that check has to come first.
    const Case cases[] = {
        {"personal_details", R"({"credit": 100000, "allow_device": 4})", false, ""},
        {"personal_details", R"({"credit": "100000.5"})", false, "Credit must be <= parent credit (100000)."},
        {"personal_details", R"({"credit": 500000, "credit_limit_per_client": 100000})", false, "", "MASTER"},
        {"personal_details", R"({"credit": 500001})", false, "Credit must be <= parent credit (500000).", "MASTER"},
        {"personal_details", R"({"credit_limit_per_client": 100001})", false,
         "Credit limit per client must be <= parent credit limit (100000).", "MASTER"},
        {"personal_details", R"({"equity_credit_limit_per_client": 200001})", false,
         "Equity credit limit per client must be <= parent equity credit limit (200000).", "MASTER"},
        {"personal_details", R"({"allow_device": "5"})", false, "Max login devices must be <= parent max (4)."},
        {"personal_details", R"({"max_login_devices": 0})", false, "Max login devices must be <= parent max (4).",
         "MASTER"},
        {"personal_details", R"({"max_login_devices": 11, "credit": 99000000})", true, "Max allow device 10.",
         "MASTER"},
        {"personal_details", R"({"max_login_devices": 10, "credit": 99000000})", true, "", "MASTER"},

        {"profit_loss_sharing", R"({"pl_share_pct": 60, "brokerage_share_pct": "70"})", false, ""},
        {"profit_loss_sharing", R"({"pl_share_pct": 61})", false,
         "P/L sharing is too high. Our + upline must not exceed 100% (max 60%)."},
        {"profit_loss_sharing", R"({"pl_share_pct": 10, "brokerage_share_pct": "70.5"})", false,
         "Brokerage sharing is too high. Our + upline must not exceed 100% (max 70%)."},
        {"profit_loss_sharing", R"({"pl_share_pct": -1})", false, "P/L sharing must not be negative."},
        {"profit_loss_sharing", R"({"pl_share_pct": 100})", true, ""},

        {"exchange_allow", R"({"exchanges": [{"exchange_id": 1, "is_allowed": true, "groups": [{"group_id": 11}]}]})",
         false, ""},
        {"exchange_allow", R"({"exchanges": [{"exchange_id": "2", "is_allowed": true, "groups": []}]})", false,
         "MCX is not allowed to the upline."},
        {"exchange_allow", R"({"exchanges": [{"exchange_id": 2, "is_allowed": false}]})", false, ""},
        {"exchange_allow", R"({"exchanges": [{"exchange_id": 1, "is_allowed": true, "groups": [{"group_id": 12}]}]})",
         false, "Group 12 of NSE is not allowed to the upline."},
        {"exchange_allow", R"({"exchanges": [{"exchange_id": 2, "is_allowed": true}]})", true, ""},

        {"exchange_settings",
         R"({"exchanges": [{"exchange_id": 1, "profit_square_off": 5, "sl_limit_time_restriction": 60}]})", false, ""},
        {"exchange_settings", R"({"exchanges": [{"exchange_id": 1, "profit_square_off": 61}]})", false,
         "Profit square off must be between 0 and 60 minutes."},
        {"exchange_settings", R"({"exchanges": [{"exchange_id": 1, "sl_limit_time_restriction": 2.5}]})", false,
         "Time restriction must be between 0 and 60 minutes."},
        {"exchange_settings", R"({"exchanges": [{"exchange_id": 1, "profit_square_off": 4}]})", false,
         "Profit square off for NSE must be >= parent (5 min)."},
        {"exchange_settings",
         R"({"exchanges": [{"exchange_id": 1, "profit_square_off": 6, "sl_limit_time_restriction": 2}]})", false,
         "Time restriction for NSE must be >= parent (3 min)."},
        {"exchange_settings", R"({"exchanges": [{"exchange_id": 1, "profit_square_off": 0}]})", true, ""},
        {"exchange_settings", R"({"exchanges": [{"exchange_id": 2, "profit_square_off": 61}]})", false,
         "Exchange MCX requires parent exchange settings to be configured."},
        {"exchange_settings", R"({"exchanges": [{"exchange_id": 2, "profit_square_off": 10}]})", true, ""},

        {"brokerage_settings", R"({"exchanges": [{"exchange_id": 1, "brokerage_per_cr": 500}]})", false, ""},
        {"brokerage_settings", R"({"exchanges": [{"exchange_id": 1, "brokerage_per_cr": "499"}]})", false,
         "Brokerage cannot be less than parent value (500)"},
        {"brokerage_settings", R"({"exchanges": [{"exchange_id": 2, "brokerage_per_lot": -1}]})", false,
         "Enter a valid brokerage amount. Only numbers 0 or greater are allowed."},
        {"brokerage_settings", R"({"exchanges": [{"exchange_id": 2, "brokerage_per_lot": "ten"}]})", true,
         "Enter a valid brokerage amount. Only numbers 0 or greater are allowed."},
        {"brokerage_settings",
         R"({"exchanges": [{"exchange_id": 1, "symbols": [{"symbol_id": 101, "brokerage_per_lot": 19}]}]})", false,
         "Brokerage cannot be less than parent value (20)"},
        // A symbol the upline prices nothing for is held to the upline's exchange rate.
        {"brokerage_settings",
         R"({"exchanges": [{"exchange_id": 1, "symbols": [{"symbol_id": 102, "brokerage_per_cr": 400}]}]})", false,
         "Brokerage cannot be less than parent value (500)"},
        {"brokerage_settings", R"({"exchanges": [{"exchange_id": 1, "brokerage_per_cr": 1}]})", true, ""},

        {"trade_settings", R"({"exchanges": [{"exchange_id": 1, "margin_pct": 10, "cf_margin_pct": 25}]})", false, ""},
        {"trade_settings", R"({"exchanges": [{"exchange_id": 1, "cf_margin_pct": 19.5}]})", false,
         "Margin for NSE cannot be less than parent value (20)."},
        {"trade_settings", R"({"exchanges": [{"exchange_id": 2, "margin_pct": 101}]})", false,
         "Margin for MCX must not exceed 100%."},
        {"trade_settings", R"({"exchanges": [{"exchange_id": 2, "margin_amt": -5}]})", true,
         "Margin for MCX must be a number of 0 or more."},
        {"trade_settings", R"({"exchanges": [{"exchange_id": 1, "margin_pct": 5}]})", true, ""},

        {"high_low_trade_limit", R"({"exchanges": [{"exchange_id": 2, "is_enabled": true}]})", false, ""},
    };
    for (const Case& c : cases) {
        // Names the section, payload, role and upline in a failure, since the rows share one
        // assertion and its line number would not tell them apart.
        SCOPED_TRACE(std::string(c.key) + " " + c.payload + " of a " + c.role +
                     (c.underAdmin ? " under an administrator" : ""));
        const QJsonObject payload = QJsonDocument::fromJson(c.payload).object();
        // JSON that does not parse becomes an empty object, which could pass as "kept" without
        // testing anything. The assertion ends the test at such a row, whereas a wrong refusal
        // below lets the remaining rows run.
        ASSERT_FALSE(payload.isEmpty());
        // The upline is built anew for each row, so no case can see a change made in another.
        const std::optional<QString> refused =
            sectionPayloadRefusal(QString::fromLatin1(c.key), payload, c.underAdmin ? adminUpline() : masterUpline(),
                                  QString::fromLatin1(c.role));
        // No refusal becomes an empty string and so matches a row whose expected text is empty;
        // QString treats a null and an empty string as equal here.
        EXPECT_EQ(refused.value_or(QString()), QString::fromUtf8(c.refusal));
    }
}

} // namespace
} // namespace brakenvale::sandbox
