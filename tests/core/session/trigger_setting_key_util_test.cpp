/*
 * Checks how differently written setting names are reduced to one canonical key, and how a value
 * is looked up by such a name. The first test runs a table of written and expected forms through
 * the conversion. The second builds a list in which several entries share a canonical key, so that
 * the order of the lookup's two steps decides the result.
 */
#include "core/session/trigger_setting_key_util.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(TriggerSettingKeyUtilTest, WrittenFormsMapToTheirCanonicalKey) {
    // Case, spaces and hyphens vary freely, but splitting into words does not explain every row:
    // "symbolWiseSlLimit" gains "_pct", "allowChatWithSuperAdmin" shortens to "allow_chat_admin",
    // and "showPL" ends in "p_l" while "freshLimitSL" keeps "sl" whole.
    const std::pair<const char*, const char*> cases[] = {
        {"Symbol Wise SL Limit", "symbol_wise_sl_limit_pct"},
        {"symbolWiseSlLimit", "symbol_wise_sl_limit_pct"},
        {"fifteenDays", "fifteen_days"},
        {"Fresh-Limit SL", "fresh_limit_sl"},
        {"freshLimitSL", "fresh_limit_sl"},
        {"autoSquareOff", "auto_square_off"},
        {"changePasswordFirstTime", "change_password_first_time"},
        {"closeOnly", "close_only"},
        {"betLock", "bet_lock"},
        {"viewOnly", "view_only"},
        {" Status ", "status"},
        {"addMaster", "add_master"},
        {"cmpOrder", "cmp_order"},
        {"executePendingOrder", "execute_pending_order"},
        {"cancelOrder", "cancel_order"},
        {"modifyPendingOrder", "modify_pending_order"},
        {"deleteTrade", "delete_trade"},
        {"rejectTrade", "reject_trade"},
        {"manualTrade", "manual_trade"},
        {"marketTrade", "market_trade"},
        {"canDoSettlement", "can_do_settlement"},
        {"showPL", "show_p_l"},
        {"show_pl", "show_p_l"},
        {"Operation Allowed", "operation_allowed"},
        {"crDrAccess", "cr_dr_access"},
        {"mastersClient", "masters_client"},
        {"pendingToSuccess", "pending_to_success"},
        {"canTradeForClient", "can_trade_for_client"},
        {"Allow Chat With Super Admin", "allow_chat_admin"},
        {"allowChatWithSuperAdmin", "allow_chat_admin"},
        {"allowChatAdmin", "allow_chat_admin"},
        {"allowChatUplineMaster", "allow_chat_upline_master"},
        {"allowChatUpline", "allow_chat_upline"},
        {"allowClientChatUplineMaster", "allow_client_chat_upline_master"},
        {"allowClientChatAdmin", "allow_client_chat_admin"},
        {"carryForwardMargin", "carry_forward_margin"},
        {"SUPPORT", "support"},
        {"tokenUpdate", "token_update"},
        {"some-new key", "some_new_key"},
    };
    // A mismatch does not stop the loop, and the written form in the message tells which row
    // failed.
    for (const auto& [written, canonical] : cases)
        EXPECT_EQ(TriggerSettingKeyUtil::canonical(QString::fromLatin1(written)), QString::fromLatin1(canonical))
            << written;
}

TEST(TriggerSettingKeyUtilTest, ResolveTakesTheKeyItselfBeforeTheFirstCanonicalMatch) {
    // Each pair shares a canonical key but holds opposite values, so the returned bool shows which
    // entry was chosen.
    const QList<std::pair<QString, bool>> settings = {{QStringLiteral("Fresh-Limit SL"), true},
                                                      {QStringLiteral("freshLimitSL"), false},
                                                      {QStringLiteral("cancel_order"), false},
                                                      {QStringLiteral("cancelOrder"), true}};
    // Neither spelling equals the key, so the earlier entry wins with true.
    EXPECT_EQ(TriggerSettingKeyUtil::resolveValue(settings, QStringLiteral("fresh_limit_sl")), true);
    // The exact entry comes last, yet it beats "cancel_order" before it, which would give false.
    EXPECT_EQ(TriggerSettingKeyUtil::resolveValue(settings, QStringLiteral("cancelOrder")), true);
    // No entry is spelled this way, so list order decides again.
    EXPECT_EQ(TriggerSettingKeyUtil::resolveValue(settings, QStringLiteral("cancel-order")), false);
    // An absent setting stays distinct from one stored as false.
    EXPECT_EQ(TriggerSettingKeyUtil::resolveValue(settings, QStringLiteral("bet_lock")), std::nullopt);
}

} // namespace
} // namespace brakenvale
