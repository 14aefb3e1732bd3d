/*
 * Brings differently spelled setting names to one spelling and looks values up by it. A lookup
 * first compares names exactly as given and only then by canonical form, for which it runs both
 * the wanted key and the stored names through the same normalisation and alias table. No state is
 * kept between calls except that table, which is built once and then only read.
 */
#include "core/session/trigger_setting_key_util.h"

#include <QHash>

namespace brakenvale {

// The text is normalised before the alias look-up: "Allow Chat-With Super Admin" becomes
// "allow_chat_with_super_admin", which the table turns into "allow_chat_admin". Applying this to
// its own result changes nothing, since each canonical key in the table maps to itself.
QString TriggerSettingKeyUtil::canonical(const QString& key) {
    // The written forms the server and older records use, each to its one canonical key; a
    // form missing here is its own canonical key.
    static const QHash<QString, QString> aliases = [] {
        struct Alias {
            const char* form;
            const char* canonicalKey;
        };
        // Look-ups arrive already in lower case with "_" for blanks and hyphens, so a form written
        // here with capitals, blanks or "-" would never match. A new canonical key needs a row for
        // its run-together spelling, as normalising cannot put the missing "_" back.
        static const Alias table[] = {
            {"symbol_wise_sl_limit", "symbol_wise_sl_limit_pct"},
            {"symbol_wise_sl_limit_pct", "symbol_wise_sl_limit_pct"},
            {"symbolwisesllimit", "symbol_wise_sl_limit_pct"},
            {"fifteen_days", "fifteen_days"},
            {"fifteendays", "fifteen_days"},
            {"fresh_limit_sl", "fresh_limit_sl"},
            {"freshlimitsl", "fresh_limit_sl"},
            {"auto_square_off", "auto_square_off"},
            {"autosquareoff", "auto_square_off"},
            {"change_password_first_time", "change_password_first_time"},
            {"changepasswordfirsttime", "change_password_first_time"},
            {"close_only", "close_only"},
            {"closeonly", "close_only"},
            {"bet_lock", "bet_lock"},
            {"betlock", "bet_lock"},
            {"view_only", "view_only"},
            {"viewonly", "view_only"},
            {"status", "status"},
            {"add_master", "add_master"},
            {"addmaster", "add_master"},
            {"cmp_order", "cmp_order"},
            {"cmporder", "cmp_order"},
            {"execute_pending_order", "execute_pending_order"},
            {"executependingorder", "execute_pending_order"},
            {"cancel_order", "cancel_order"},
            {"cancelorder", "cancel_order"},
            {"modify_pending_order", "modify_pending_order"},
            {"modifypendingorder", "modify_pending_order"},
            {"delete_trade", "delete_trade"},
            {"deletetrade", "delete_trade"},
            {"reject_trade", "reject_trade"},
            {"rejecttrade", "reject_trade"},
            {"manual_trade", "manual_trade"},
            {"manualtrade", "manual_trade"},
            {"market_trade", "market_trade"},
            {"markettrade", "market_trade"},
            {"can_do_settlement", "can_do_settlement"},
            {"candosettlement", "can_do_settlement"},
            {"show_p_l", "show_p_l"},
            {"showpl", "show_p_l"},
            {"show_pl", "show_p_l"},
            {"operation_allowed", "operation_allowed"},
            {"operationallowed", "operation_allowed"},
            {"cr_dr_access", "cr_dr_access"},
            {"crdraccess", "cr_dr_access"},
            {"masters_client", "masters_client"},
            {"mastersclient", "masters_client"},
            {"pending_to_success", "pending_to_success"},
            {"pendingtosuccess", "pending_to_success"},
            {"can_trade_for_client", "can_trade_for_client"},
            {"cantradeforclient", "can_trade_for_client"},
            {"allow_chat_with_super_admin", "allow_chat_admin"},
            {"allowchatwithsuperadmin", "allow_chat_admin"},
            {"allow_chat_admin", "allow_chat_admin"},
            {"allowchatadmin", "allow_chat_admin"},
            {"allow_chat_upline_master", "allow_chat_upline_master"},
            {"allowchatuplinemaster", "allow_chat_upline_master"},
            {"allow_chat_upline", "allow_chat_upline"},
            {"allowchatupline", "allow_chat_upline"},
            {"allow_client_chat_upline_master", "allow_client_chat_upline_master"},
            {"allowclientchatuplinemaster", "allow_client_chat_upline_master"},
            {"allow_client_chat_admin", "allow_client_chat_admin"},
            {"allowclientchatadmin", "allow_client_chat_admin"},
            {"carry_forward_margin", "carry_forward_margin"},
            {"carryforwardmargin", "carry_forward_margin"},
            {"support", "support"},
            {"token_update", "token_update"},
            {"tokenupdate", "token_update"},
        };
        QHash<QString, QString> byForm;
        for (const Alias& alias : table)
            byForm.insert(QString::fromLatin1(alias.form), QString::fromLatin1(alias.canonicalKey));
        return byForm;
    }();
    QString out = key.trimmed().toLower();
    // Characters are replaced one for one and runs are not merged: "close  only" with two blanks
    // gives "close__only", which has no alias and stays a key of its own.
    out.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return aliases.value(out, out);
}

// With "closeonly" true listed before "close_only" false, asking for "close_only" gives false
// through the exact pass, while "Close Only" matches no name exactly and gives true, the first
// canonical match. List order therefore matters only in the second pass.
std::optional<bool> TriggerSettingKeyUtil::resolveValue(const QList<std::pair<QString, bool>>& settings,
                                                        const QString& key) {
    for (const auto& [name, value] : settings) {
        if (name == key)
            return value;
    }
    const QString wanted = canonical(key);
    for (const auto& [name, value] : settings) {
        if (canonical(name) == wanted)
            return value;
    }
    // An empty result tells a missing setting apart from one that is present and switched off.
    return std::nullopt;
}

} // namespace brakenvale
