/*
 * Turns the state of the user form into titled sections made of chips, labelled boxes, text lines,
 * notes and tables. The entry point is sections(), which picks the sections and their order by
 * user type and calls one builder for each larger part. Many builders look first at the draft
 * preview's JSON and fall back to the form's own fields, but the order differs between them, so
 * check it before changing one. Nothing is kept between calls and the state is only read. A lone
 * "-" stands for a missing value throughout, and some code compares against it, so it is more than
 * decoration.
 */
#include "features/user_wizard/presentation/desktop/profile_summary_rows.h"

#include "core/session/trigger_setting_key_util.h"
#include "core/utils/checked_number.h"
#include "core/utils/input_formatters.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/user_wizard/presentation/desktop/user_form_step_rules.h"
#include "features/user_wizard/presentation/user_form_trading_handlers.h"
#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/user_form_exchange_getters.h"
#include "features/users/domain/user_form_trigger_rules.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace brakenvale {

namespace {

using Kind = SummaryBlock::Kind;

// Whole values lose their decimal part and others keep up to 15 significant digits: 5.0 gives "5"
// and 2.5 gives "2.5".
QString summaryNumberText(double value) {
    if (value == double(qint64(value)))
        return QString::number(qint64(value));
    // Fifteen digits hide binary rounding: the sum of 0.1 and 0.2 prints as 0.3, while 17 digits
    // would print 0.30000000000000004.
    return QString::number(value, 'g', 15);
}

// Blank text, spaces included, becomes "-", so a value that went through here is never empty.
// Callers that need to spot a missing value afterwards must compare with "-", not test for
// emptiness.
QString summaryDash(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("-") : trimmed;
}

// Gives an empty object both without a preview and without the section, so callers can chain
// value() lookups with no checks. Use summaryHasSection where absent and empty must be told apart.
// Only the preview's presence counts here, not draftMode.
QJsonObject summaryPayload(const UserFormState& state, const char* key) {
    if (!state.draftPreview)
        return {};
    return state.draftPreview->sectionPayload(QLatin1String(key)).value_or(QJsonObject());
}

// A section that is present with an empty payload still counts as present.
bool summaryHasSection(const UserFormState& state, const char* key) {
    return state.draftPreview && state.draftPreview->sectionPayload(QLatin1String(key)).has_value();
}

// Ids arrive as JSON numbers or as text and leave as trimmed text, so both forms compare equal
// later. Null, missing, boolean, array and object values give an empty string, which callers read
// as "no id".
QString summaryIdText(const QJsonValue& value) {
    return value.isDouble() || value.isString() ? jsonScalarText(value).trimmed() : QString();
}

SummaryBlock summaryNote(const QString& text) {
    SummaryBlock block;
    block.kind = Kind::note;
    block.text = text;
    return block;
}

// A summary table's column: its heading (line breaks kept), whether it holds numbers, and the
// row's text it shows.
template <class Row>
TableColumnDescription<Row> summaryColumn(const char* id, const char* heading, bool numeric, QString Row::*text) {
    // The lambda captures the member pointer by value, so the description stays valid after this
    // call returns. It reads the row only while a cell is being asked for.
    return {.column = tableColumn(id, heading, 0, numeric),
            .cell = [text](const Row& r) { return CellContent::textCell(r.*text); }};
}

// The table of `rows` as its description says: the headings, the number columns and the texts.
template <class Row>
SummaryBlock summaryTable(const TableColumnDescriptions<Row>& columns, const QList<Row>& rows) {
    SummaryBlock block;
    block.kind = Kind::table;
    // The headers and the number flags are parallel lists, and the row texts below are gathered in
    // the same column order. Index 2 therefore means the same column in all of them. Skipping a
    // column in one loop only would shift the values under the wrong headings.
    for (const ViewTableColumn& c : columns.columns()) {
        block.headers.append(c.label);
        block.numeric.append(c.numeric);
    }
    for (const Row& row : rows) {
        QStringList texts;
        for (const ViewTableColumn& c : columns.columns())
            texts.append(columns.exportText(row, c));
        block.rows.append(std::move(texts));
    }
    return block;
}

// The fields of the row types are finished texts, number columns too, because a cell may have to
// show "-" in place of a number.
struct ExchangeSettingSummaryRow {
    QString exchange, profitSquareOff, timeRestriction;
};
struct BrokerageSummaryRow {
    QString exchange, type, turnover, lot;
};
// Here symbols holds how many symbols were applied for the exchange, not their names.
struct EquitySummaryRow {
    QString exchange, intraday, carryForward, interest, startDay, symbols;
};
struct SpreadSummaryRow {
    QString exchange, file, status, symbols;
};
// The last three fields can hold two lines, one for turnover and one for lot, joined by a line
// break.
struct BrokerFeeSummaryRow {
    QString exchange, clientBrokerage, brokerFee, total;
};

// In these column lists the flag after the heading marks a number column. It has to agree with
// what the row field holds, since nothing checks the text against it.
TableColumnDescriptions<ExchangeSettingSummaryRow> exchangeSettingSummaryColumns() {
    using R = ExchangeSettingSummaryRow;
    return TableColumnDescriptions<R>(
        {summaryColumn("exchange", "EXCHANGE", false, &R::exchange),
         summaryColumn("profitSquareOff", "Profit Square off", true, &R::profitSquareOff),
         summaryColumn("timeRestriction", "Time Restriction for SL /Limit", true, &R::timeRestriction)});
}

TableColumnDescriptions<BrokerageSummaryRow> brokerageSummaryColumns() {
    using R = BrokerageSummaryRow;
    return TableColumnDescriptions<R>({summaryColumn("exchange", "EXCHANGE", false, &R::exchange),
                                       summaryColumn("type", "BROKERAGE TYPE", false, &R::type),
                                       summaryColumn("turnover", "TURNOVER WISE\nBROKERAGE(Rs)", true, &R::turnover),
                                       summaryColumn("lot", "LOT WISE\nBROKERAGE(Amt.)", true, &R::lot)});
}

TableColumnDescriptions<EquitySummaryRow> equitySummaryColumns() {
    using R = EquitySummaryRow;
    return TableColumnDescriptions<R>({summaryColumn("exchange", "EXCHANGE", false, &R::exchange),
                                       summaryColumn("intraday", "INTRADAY\n(\u20B9/Cr)", true, &R::intraday),
                                       summaryColumn("carryForward", "CARRY FWD\n(\u20B9/Cr)", true, &R::carryForward),
                                       summaryColumn("interest", "INTEREST\n(PER MONTH)", true, &R::interest),
                                       summaryColumn("startDay", "START\nDAY", true, &R::startDay),
                                       summaryColumn("symbols", "SYMBOLS", true, &R::symbols)});
}

TableColumnDescriptions<SpreadSummaryRow> spreadSummaryColumns() {
    using R = SpreadSummaryRow;
    return TableColumnDescriptions<R>(
        {summaryColumn("exchange", "EXCHANGE", false, &R::exchange), summaryColumn("file", "FILE", false, &R::file),
         summaryColumn("status", "STATUS", false, &R::status), summaryColumn("symbols", "SYMBOLS", true, &R::symbols)});
}

TableColumnDescriptions<BrokerFeeSummaryRow> brokerFeeSummaryColumns() {
    using R = BrokerFeeSummaryRow;
    return TableColumnDescriptions<R>({summaryColumn("exchange", "EXCHANGE", false, &R::exchange),
                                       summaryColumn("clientBrokerage", "CLIENT BROKERAGE", true, &R::clientBrokerage),
                                       summaryColumn("brokerFee", "BROKER FEE", true, &R::brokerFee),
                                       summaryColumn("total", "TOTAL", true, &R::total)});
}

// The flag in each pair tells an on chip from an off one. Only the high low limits pass false; the
// allowed exchanges and the triggers list just what is on.
SummaryBlock summaryChips(QList<std::pair<QString, bool>> chips) {
    SummaryBlock block;
    block.kind = Kind::chips;
    block.chips = std::move(chips);
    return block;
}

// Finds the locally typed settings of an exchange. An exact key wins, and only without one does
// the looser name match decide. The pointer leads into the state's own table, so it must not
// outlive the state, and it is null when no key matches.
const TextMap* summarySettingRow(const UserFormState& state, const QString& name) {
    if (const TextMap* exact = state.exchangeSettingTableData.find(name))
        return exact;
    for (const QString& key : state.exchangeSettingTableData.keys())
        if (ExchangeNameRules::exchangeNamesMatch(key, name))
            return state.exchangeSettingTableData.find(key);
    return nullptr;
}

// Falls back from the master's label to the bare id, and to "-" when no master is chosen. The
// sections() method relies on that "-" to leave the Master section out.
QString summaryMasterName(const UserFormState& state) {
    const QString id = state.selectedMaster.value_or(QString()).trimmed();
    if (id.isEmpty())
        return QStringLiteral("-");
    const QString label = state.masterLabelsById.value(id).trimmed();
    return label.isEmpty() ? id : label;
}

// The share as it was entered and saved, a Master's too: the review confirms what was typed
// under the field's own label (the downline's rest is not what the person gave).
QString summarySharingValue(const QString& value) {
    const QString text = value.trimmed();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

bool summaryIsClientKind(const QString& kind) {
    return kind == u"Client" || kind == u"Master's Client";
}

} // namespace

// ---- the building rules ----

bool ProfileSummaryRows::draftMode(const UserFormState& state) {
    // A preview alone is not enough: the state must also be using the draft flow. Otherwise the
    // builders that ask this method show the form's own fields.
    return state.draftPreview.has_value() && state.usesDraftApiFlow();
}

// Shows one JSON value as text. Null, missing, arrays, objects and blank strings all give "-",
// while zero and false are real values: 0 gives "0" and false gives "false". Numbers follow the
// whole number rule, so 100.0 gives "100".
QString ProfileSummaryRows::fieldValue(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("-");
    if (value.isDouble())
        return summaryNumberText(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isString())
        return summaryDash(value.toString());
    return QStringLiteral("-");
}

// The mark is the same for every password, so it does not show the length. There is no trimming,
// so a password of spaces counts as set.
QString ProfileSummaryRows::passwordMark(const QString& password) {
    return password.isEmpty() ? QStringLiteral("-") : QString::fromUtf8(kPasswordMark);
}

// Keeps the entries that are objects, in their order, and drops the rest. A missing or wrongly
// typed value gives an empty list, which lets callers loop over a payload key without testing it
// first.
QList<QJsonObject> ProfileSummaryRows::mapList(const QJsonValue& value) {
    QList<QJsonObject> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue& entry : value.toArray())
        if (entry.isObject())
            out.append(entry.toObject());
    return out;
}

// The name wins, then the id: an empty name with id "7" gives "Exchange 7". With both blank the
// result is "-", so it is never empty.
QString ProfileSummaryRows::displayExchangeLabel(const QString& name, const QString& id) {
    if (!name.trimmed().isEmpty())
        return name.trimmed();
    if (!id.trimmed().isEmpty())
        return QStringLiteral("Exchange ") + id.trimmed();
    return QStringLiteral("-");
}

// Resolves an id through several lists, from the allowed exchanges down to plain names. The first
// hit ends the search, so the order of the loops decides which spelling is shown when the lists
// differ.
QString ProfileSummaryRows::exchangeNameForId(const UserFormState& state, const QString& id) {
    const QString wanted = id.trimmed();
    if (wanted.isEmpty())
        return QStringLiteral("-");
    // The confirmed list replaces the offered one as a whole; the two are not merged. An exchange
    // missing from a non-empty confirmed list has to be found by the later loops. Both operands
    // are lists in the state, so the reference binds without a copy.
    const QList<ExchangeAllowItem>& lookup =
        state.confirmedAllowedExchanges.isEmpty() ? state.exchangeAllowItems : state.confirmedAllowedExchanges;
    for (const ExchangeAllowItem& item : lookup)
        if (item.exchangeId.trimmed() == wanted)
            return displayExchangeLabel(item.exchangeName, wanted);
    // Numeric ids are compared as text, so "7" finds option 7 but "07" does not.
    for (const ExchangeSettingOption& option : state.exchangeSettingOptions)
        if (QString::number(option.id) == wanted)
            return displayExchangeLabel(option.name, wanted);
    for (const TradeSetting& setting : state.brokerageTradeSettings)
        if (QString::number(setting.exchangeId) == wanted)
            return displayExchangeLabel(setting.exchange, wanted);
    // The given id may itself be an exchange name. It is then returned as the state spells it, not
    // as "Exchange " followed by the name.
    for (const QString& name : UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(state))
        if (name.trimmed() == wanted)
            return name;
    return QStringLiteral("Exchange ") + wanted;
}

// Spaces and hyphens become underscores, the text is split there, and each word gets a capital
// first letter. So "auto-square OFF" gives "Auto Square Off". Repeated separators leave no empty
// words, and a key of separators only gives "-".
QString ProfileSummaryRows::humanizedTriggerKey(const QString& key) {
    QString text = key.trimmed();
    text.replace(QRegularExpression(QStringLiteral("[\\s-]")), QStringLiteral("_"));
    QStringList words;
    for (const QString& part : text.split(QLatin1Char('_'), Qt::SkipEmptyParts))
        words.append(part.left(1).toUpper() + part.mid(1).toLower());
    return words.isEmpty() ? QStringLiteral("-") : words.join(QLatin1Char(' '));
}

// Picks the best label for a drafted trigger: the entry's own, then that of a known definition,
// then one made from the key.
QString ProfileSummaryRows::triggerLabel(const UserFormState& state, const QString& key, const QJsonObject& entry) {
    const QString own = entry.value(u"label").toString().trimmed();
    if (!own.isEmpty())
        return own;
    const QJsonValue idValue = entry.value(u"definition_id");
    bool idOk = false;
    // The definition id may be a number or text. A number that is not accepted as an exact whole
    // number becomes 0 here and leaves idOk false, so only the key can match then.
    const qint64 definitionId = idValue.isDouble() ? checkedExactWholeNumber(idValue.toDouble()).value_or(0)
                                                   : idValue.toString().trimmed().toLongLong(&idOk);
    // Only the text branch above sets idOk through toLongLong. The number branch needs this line,
    // or a valid numeric id would be ignored.
    idOk = idOk || (idValue.isDouble() && checkedExactWholeNumber(idValue.toDouble()));
    for (const TriggerSettingDefinition& d : state.adminTriggerDefinitions) {
        // Ids below 1 never match, which also shuts out the 0 used above for a number that was not
        // accepted.
        const bool byId = idOk && definitionId >= 1 && d.id == definitionId;
        const bool byKey =
            !key.isEmpty() && TriggerSettingKeyUtil::canonical(d.key) == TriggerSettingKeyUtil::canonical(key);
        // The first definition that matches by id or by key wins, in list order, so an earlier key
        // match beats a later id match. One with a blank label is passed over and the search goes
        // on.
        if ((byId || byKey) && !d.label.trimmed().isEmpty())
            return d.label.trimmed();
    }
    return humanizedTriggerKey(key);
}

// Lists the triggers that are on, from the draft or from the form. The caller chooses the source,
// and there is no fallback from one to the other in here.
QStringList ProfileSummaryRows::enabledTriggerLabels(const UserFormState& state, bool fromDraft) {
    QStringList on;
    if (fromDraft) {
        for (const QJsonObject& entry : mapList(summaryPayload(state, "trigger_settings").value(u"settings"))) {
            const QJsonValue value = entry.value(u"value");
            // Only a JSON true counts as on; a 1 or the text "true" does not.
            if (value.isBool() && value.toBool())
                on.append(triggerLabel(state, entry.value(u"key").toString(), entry));
        }
        return on;
    }
    for (const TriggerSettingDefinition& d : UserFormTriggerRules::visibleAdminTriggerDefinitions(state))
        if (state.triggerSettings.value(d.key, d.defaultValue))
            on.append(d.label);
    return on;
}

// Adds two amounts given as text. A side that cannot be read counts as zero, so "2.5" beside "-"
// gives "2.5". Only when neither can be read is the result "-", which keeps "nothing entered"
// apart from a sum of 0.
QString ProfileSummaryRows::sumValues(const QString& a, const QString& b) {
    const std::optional<double> x = realFromText(a);
    const std::optional<double> y = realFromText(b);
    if (!x && !y)
        return QStringLiteral("-");
    return summaryNumberText(x.value_or(0) + y.value_or(0));
}

// ---- sections ----

SummarySection ProfileSummaryRows::personalDetails(const UserFormState& state) {
    // Builds the boxes from the draft or from the form's fields, never a mix, apart from a
    // client's username. The equity lines appear in both modes only when the equity details apply
    // to this state.
    SummarySection section{QStringLiteral("Personal Details"), {}};
    const bool equity = showEquityPersonalDetails(state);
    const QString mark = QString::fromUtf8(kPasswordMark);
    using Field = std::pair<const char*, QString>;
    // One line of labelled boxes; the labels are the form's own field names.
    const auto line = [&](std::initializer_list<Field> fields) {
        // Each call adds one block, so the boxes of one call stay together and the order of the
        // calls is the order shown. Values pass through summaryDash, which is why callers may hand
        // over empty text for an unset choice.
        SummaryBlock block;
        block.kind = Kind::labelledBoxes;
        for (const auto& [label, value] : fields)
            block.rows.append({QLatin1String(label), summaryDash(value)});
        section.blocks.append(block);
    };
    if (draftMode(state)) {
        const QJsonObject p = summaryPayload(state, "personal_details");
        const auto v = [&](const char* key) { return fieldValue(p.value(QLatin1String(key))); };
        // A client's section carries its device count as "allow_device".
        const auto devices = [&] {
            // The "-" from fieldValue marks a missing count. A drafted 0 gives "0" and is kept,
            // without turning to the other key.
            const QString max = v("max_login_devices");
            return max == u"-" ? v("allow_device") : max;
        };
        if (state.userType == u"Admin") {
            line({{"Name", v("name")}, {"Username", v("username")}});
            line({{"Password", mark}, {"Allowed Device for login", devices()}});
        } else if (state.userType == u"Master") {
            line({{"Name", v("name")}, {"Username", v("username")}});
            line({{"Password", mark}});
            line({{"Credit", v("credit")}, {"Leverage", v("leverage")}});
            if (equity)
                line({{"Equity Credit", v("equity_credit")}, {"Equity Leverage", v("equity_leverage")}});
            if (equity)
                line({{"Credit Limit Per Client", v("credit_limit_per_client")},
                      {"Equity Credit Limit Per Client", v("equity_credit_limit_per_client")}});
            else
                line({{"Credit Limit Per Client", v("credit_limit_per_client")}});
            line({{"Allowed Device for login", devices()}, {"Remark", v("remark")}});
        } else {
            // A client's section may come without a username. The name held by the form then
            // stands in, so the box is not left at "-" while the name is known.
            QString username = v("username");
            if (username == u"-")
                username = summaryDash(state.username);
            line({{"Name", v("name")}, {"Username", username}});
            line({{"Password", mark}});
            line({{"Credit", v("credit")}, {"Leverage", v("leverage")}});
            if (equity)
                line({{"Equity Credit", v("equity_credit")}, {"Equity Leverage", v("equity_leverage")}});
            line({{"Cut Off (%)", v("cutoff_pct")}, {"Allowed Device for login", devices()}});
            line({{"Remark", v("remark")}});
        }
    } else {
        // While editing, the master is shown here beside the server. While creating, sections()
        // gives the master a section of its own, so dropping the isEditMode test would show the
        // master twice.
        if (state.userType == u"Master's Client" && state.isEditMode)
            line({{"Master", summaryMasterName(state)}, {"Server", state.selectedServer.value_or(QString())}});
        line({{"Name", state.name}, {"Username", state.username}});
        line({{"Password", passwordMark(state.password)}, {"Confirm Password", passwordMark(state.confirmPassword)}});
        if (state.userType == u"Admin") {
            line({{"Allowed Device for login", state.allowedDevice}});
        } else {
            line({{"Credit", state.credit}, {"Allowed Device for login", state.allowedDevice}});
            line({{"Cut Off (%)", state.cutOff}, {"Leverage", state.leverage.value_or(QString())}});
            if (equity) {
                line({{"Equity Credit", state.equityCredit}, {"Equity Leverage", state.equityLeverage}});
                if (state.userType == u"Master")
                    line({{"Equity Credit Limit Per Client", state.equityCreditLimit}});
            }
            line({{"Credit Limit Per Client", state.creditLimit}, {"Remark", state.remark}});
        }
    }
    // This applies to draft and form mode alike, so it stays after both branches.
    if (state.hasActiveInvestorPassword()) {
        SummaryBlock investor;
        investor.kind = Kind::labelledBoxes;
        investor.rows = {{QStringLiteral("Investor Password"), mark}};
        section.blocks.append(investor);
    }
    return section;
}

// The resolved allowed exchanges win even in draft mode. The drafted ids are used only when that
// list is empty, and the note appears when neither source gives a chip.
SummarySection ProfileSummaryRows::exchangeAllowed(const UserFormState& state) {
    SummarySection section{QStringLiteral("Exchange Allowed"), {}};
    const QList<ExchangeAllowItem> allowed = UserFormStateExchangeGetters::resolveAllowedExchangeItems(state);
    if (allowed.isEmpty() && draftMode(state)) {
        QList<std::pair<QString, bool>> chips;
        for (const QJsonObject& entry : mapList(summaryPayload(state, "exchange_allow").value(u"exchanges")))
            chips.append({exchangeNameForId(state, summaryIdText(entry.value(u"exchange_id"))), true});
        if (!chips.isEmpty()) {
            section.blocks.append(summaryChips(chips));
            return section;
        }
    }
    if (allowed.isEmpty()) {
        section.blocks.append(summaryNote(QStringLiteral("No exchanges selected")));
        return section;
    }
    QList<std::pair<QString, bool>> chips;
    for (const ExchangeAllowItem& item : allowed)
        chips.append({displayExchangeLabel(item.exchangeName, item.exchangeId), true});
    section.blocks.append(summaryChips(chips));
    return section;
}

// Draft and form are merged value by value here. With a drafted profit_square_off of 5, no drafted
// time restriction and a local one of "10", the row shows "5" and "10".
SummarySection ProfileSummaryRows::exchangeSettings(const UserFormState& state) {
    SummarySection section{QStringLiteral("Exchange Setting"), {}};
    OrderedMap<QString, QJsonObject> drafted;
    // The drafted entries are keyed by trimmed id so that each allowed exchange can find its own.
    // Entries without a usable id are dropped, as nothing could look them up.
    for (const QJsonObject& entry : mapList(summaryPayload(state, "exchange_settings").value(u"exchanges"))) {
        const QString id = summaryIdText(entry.value(u"exchange_id"));
        if (!id.isEmpty())
            drafted.insert(id, entry);
    }
    // The form's value is used only when the drafted one is missing or null. A drafted empty
    // string counts as given and shows "-", hiding the local value.
    const auto draftOr = [](const QJsonObject* entry, const char* key, const QString& local) {
        if (entry) {
            const QJsonValue value = entry->value(QLatin1String(key));
            if (!value.isUndefined() && !value.isNull())
                return fieldValue(value);
        }
        return summaryDash(local);
    };
    QList<ExchangeSettingSummaryRow> rows;
    const QList<ExchangeAllowItem> allowed = UserFormStateExchangeGetters::resolveAllowedExchangeItems(state);
    if (!allowed.isEmpty()) {
        for (const ExchangeAllowItem& item : allowed) {
            const TextMap* local = summarySettingRow(state, item.exchangeName);
            // The pointer is null when the exchange has no drafted entry, and draftOr accepts
            // that. It points into drafted, which must therefore stay unchanged while the rows are
            // built.
            const QJsonObject* entry = drafted.find(item.exchangeId.trimmed());
            rows.append({displayExchangeLabel(item.exchangeName, item.exchangeId),
                         draftOr(entry, "profit_square_off",
                                 local ? local->value(QStringLiteral("profitSquareOff")) : QString()),
                         draftOr(entry, "sl_limit_time_restriction",
                                 local ? local->value(QStringLiteral("timeRestriction")) : QString())});
        }
    } else {
        // Without allowed exchanges there are no names to look up local settings by, so the
        // drafted entries alone give the rows. The ids come from the map's own keys, so find
        // cannot fail here.
        for (const QString& id : drafted.keys()) {
            const QJsonObject* entry = drafted.find(id);
            rows.append({exchangeNameForId(state, id), fieldValue(entry->value(u"profit_square_off")),
                         fieldValue(entry->value(u"sl_limit_time_restriction"))});
        }
    }
    if (rows.isEmpty())
        section.blocks.append(summaryNote(QStringLiteral("No exchange settings configured")));
    else
        section.blocks.append(summaryTable(exchangeSettingSummaryColumns(), rows));
    return section;
}

// Shows every allowed exchange as a chip, on or off, so an exchange without the limit can be seen
// as well.
SummarySection ProfileSummaryRows::highLowLimits(const UserFormState& state) {
    SummarySection section{QStringLiteral("High Low Between Trade Limit"), {}};
    const QList<QJsonObject> drafted = mapList(summaryPayload(state, "high_low_trade_limit").value(u"exchanges"));
    QStringList enabled;
    for (const QJsonObject& entry : drafted) {
        const QJsonValue on = entry.value(u"is_enabled");
        const QString id = summaryIdText(entry.value(u"exchange_id"));
        if (on.isBool() && on.toBool() && !id.isEmpty())
            enabled.append(id);
    }
    const QList<ExchangeAllowItem> allowed = UserFormStateExchangeGetters::resolveAllowedExchangeItems(state);
    QList<std::pair<QString, bool>> chips;
    if (!allowed.isEmpty()) {
        // The source is chosen once for all chips. Say 3 and 5 are allowed and the form selects 5:
        // a draft that enables 3 gives 3 on and 5 off. If the draft enables nothing, the form
        // decides and gives 3 off and 5 on.
        const bool fromDraft = !enabled.isEmpty();
        for (const ExchangeAllowItem& item : allowed)
            chips.append(
                {fromDraft ? item.exchangeName : displayExchangeLabel(item.exchangeName, item.exchangeId),
                 fromDraft ? enabled.contains(item.exchangeId) : state.selectedTradeLimits.contains(item.exchangeId)});
    } else if (draftMode(state)) {
        for (const QJsonObject& entry : drafted) {
            const QString id = summaryIdText(entry.value(u"exchange_id"));
            chips.append({exchangeNameForId(state, id), enabled.contains(id)});
        }
    }
    // The chips block is added even when it is empty; this section has no note for that case.
    section.blocks.append(summaryChips(chips));
    return section;
}

// Rows come from the drafted entries if there are any, else from the allowed exchanges, else from
// the names in brokerageData.
SummarySection ProfileSummaryRows::brokerage(const UserFormState& state) {
    SummarySection section{QStringLiteral("Brokerage Settings"), {}};
    QList<BrokerageSummaryRow> rows;
    // Equity exchanges are left out because they have a section of their own. The filter runs
    // after the source is chosen, so a draft holding only equity exchanges ends in the note and
    // does not turn to the form's values.
    const auto keep = [&](const QString& name) { return !BrokerageFloorRules::isEquityExchangeName(state, name); };
    const QList<QJsonObject> drafted = mapList(summaryPayload(state, "brokerage_settings").value(u"exchanges"));
    if (!drafted.isEmpty()) {
        for (const QJsonObject& entry : drafted) {
            const QString id = summaryIdText(entry.value(u"exchange_id"));
            const QString name = exchangeNameForId(state, id);
            if (!keep(name))
                continue;
            const QString typeText = entry.value(u"brokerage_type").toString();
            // An absent type stays distinct from a present but empty one, because the optional is
            // passed on to the type and label rules.
            const std::optional<QString> type =
                entry.contains(u"brokerage_type") ? std::optional<QString>(typeText) : std::nullopt;
            const QString draftType = BrokerageTradeSettingsUtil::toDraftBrokerageType(type);
            const std::optional<QString> mode =
                UserFormStateBrokerageGetters::appliedBrokerageViewModeForExchange(state, name);
            const std::optional<QString> source =
                entry.value(u"source_brokerage_type").isString()
                    ? std::optional<QString>(entry.value(u"source_brokerage_type").toString())
                    : std::nullopt;
            // A lot-wise entry shows no turnover value and a turnover-wise entry no lot value. For
            // any other type both columns are filled from the draft.
            rows.append(
                {name,
                 BrokerageTradeSettingsUtil::draftBrokerageTypeLabel(type, mode.value_or(state.brokerageViewMode),
                                                                     source),
                 draftType == u"LOT_WISE" ? QStringLiteral("-") : fieldValue(entry.value(u"brokerage_per_cr")),
                 draftType == u"TURNOVER_WISE" ? QStringLiteral("-") : fieldValue(entry.value(u"brokerage_per_lot"))});
        }
    } else {
        // The second part may be null when an exchange has no brokerage row yet, so it is tested
        // before each use below. The pointers are borrowed from the state.
        QList<std::pair<QString, const BrokerageData*>> sources;
        const QList<ExchangeAllowItem> allowed = UserFormStateExchangeGetters::resolveAllowedExchangeItems(state);
        if (!allowed.isEmpty()) {
            for (const ExchangeAllowItem& item : allowed)
                sources.append({displayExchangeLabel(item.exchangeName, item.exchangeId),
                                UserFormStateBrokerageGetters::brokerageRowForExchange(state, item.exchangeName)});
        } else {
            for (const QString& key : state.brokerageData.keys())
                sources.append({key, state.brokerageData.find(key)});
        }
        for (const auto& [name, local] : sources) {
            if (!keep(name))
                continue;
            const std::optional<QString> mode =
                UserFormStateBrokerageGetters::appliedBrokerageViewModeForExchange(state, name);
            // The value that would be saved comes first, then the one in the local row, then
            // nothing. An applied "Lot Wise" mode blanks the column. With no applied mode the
            // comparison is false, so both turnover and lot are shown.
            const QString turnover = mode == u"Lot Wise" ? QString() : [&] {
                const QString effective =
                    UserFormStateBrokerageGetters::effectiveBrokerageTurnoverForSave(state, name).trimmed();
                return !effective.isEmpty() ? effective : local ? local->turnoverWise : QString();
            }();
            const QString lot = mode == u"Turnover Wise" ? QString() : [&] {
                const QString effective =
                    UserFormStateBrokerageGetters::effectiveBrokerageLotForSave(state, name).trimmed();
                return !effective.isEmpty() ? effective : local ? local->symbolWiseBrk : QString();
            }();
            // The type label follows the applied mode, then the row's own type if it has one, and
            // last the form's general view mode.
            const QString fallback = mode.value_or(local && !local->brokerageType.isEmpty() ? local->brokerageType
                                                                                            : state.brokerageViewMode);
            rows.append({name,
                         BrokerageTradeSettingsUtil::draftBrokerageTypeLabel(std::nullopt, fallback, std::nullopt),
                         summaryDash(turnover), summaryDash(lot)});
        }
    }
    if (rows.isEmpty()) {
        section.blocks.append(summaryNote(QStringLiteral("No brokerage data configured")));
        return section;
    }
    section.blocks.append(summaryTable(brokerageSummaryColumns(), rows));
    return section;
}

// Reads the form only, never the draft. An exchange needs to be both allowed and applied, so
// values typed but not yet applied do not show up here.
SummarySection ProfileSummaryRows::equity(const UserFormState& state) {
    SummarySection section{QStringLiteral("Equity Settings"), {}};
    QList<EquitySummaryRow> rows;
    for (const QString& name : UserFormBrokerageRequests::allowedEquityExchanges(state)) {
        if (!state.appliedEquityExchanges.contains(name))
            continue;
        const EquitySettingValues values = state.equityExchangeData.value(name);
        rows.append({name, summaryDash(values.intradayPerCr), summaryDash(values.carryForwardPerCr),
                     summaryDash(values.interestPct), summaryDash(values.interestStartDay),
                     QString::number(state.appliedEquitySymbols.value(name).size())});
    }
    SummaryBlock table = summaryTable(equitySummaryColumns(), rows);
    // The text is set whether or not there are rows. With no rows the table is still added, so its
    // headings are kept, unlike the sections that put a note in its place.
    table.text = QStringLiteral("No equity settings applied");
    section.blocks.append(table);
    return section;
}

// Gives one row for each exchange with its file, import status and symbol count. The names come
// from the allowed non-binary exchanges, or from the drafted ids when there are none.
SummarySection ProfileSummaryRows::spread(const UserFormState& state) {
    SummarySection section{QStringLiteral("Spread Settings"), {}};
    QStringList names;
    for (const QString& name : UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(state))
        if (!name.trimmed().isEmpty() && name.trimmed() != u"-")
            names.append(name);
    if (names.isEmpty())
        for (const QJsonObject& entry : mapList(summaryPayload(state, "exchange_allow").value(u"exchanges"))) {
            const QString name = exchangeNameForId(state, summaryIdText(entry.value(u"exchange_id")));
            if (!name.trimmed().isEmpty())
                names.append(name);
        }
    if (names.isEmpty()) {
        section.blocks.append(summaryNote(QStringLiteral("No spread settings configured")));
        return section;
    }
    // Counts the drafted symbols by exchange id: three entries with exchange_id 4 give 4 a count
    // of 3. Entries without an id are not counted.
    OrderedMap<QString, int> counts;
    for (const QJsonObject& entry : mapList(summaryPayload(state, "spread_settings").value(u"symbols"))) {
        const QString id = summaryIdText(entry.value(u"exchange_id"));
        if (!id.isEmpty())
            counts.insert(id, counts.value(id) + 1);
    }
    const QList<ExchangeAllowItem>& lookup =
        state.confirmedAllowedExchanges.isEmpty() ? state.exchangeAllowItems : state.confirmedAllowedExchanges;
    QList<SpreadSummaryRow> rows;
    for (const QString& name : names) {
        // The name itself stands in as the id when no list knows the exchange. The found flag
        // makes the first match final, so the allowed items take precedence over the setting
        // options.
        QString id = name;
        bool found = false;
        for (const ExchangeAllowItem& item : lookup)
            if (!found && ExchangeNameRules::exchangeNamesMatch(item.exchangeName, name))
                id = item.exchangeId, found = true;
        for (const ExchangeSettingOption& option : state.exchangeSettingOptions)
            if (!found && ExchangeNameRules::exchangeNamesMatch(option.name, name))
                id = QString::number(option.id), found = true;
        int count = !id.trimmed().isEmpty() ? counts.value(id.trimmed()) : 0;
        // A second try by name, for when the id found above is not the one the draft counted
        // under. The counted ids are turned into names and compared, and the first match gives the
        // count.
        if (count <= 0)
            for (const QString& counted : counts.keys())
                if (ExchangeNameRules::exchangeNamesMatch(exchangeNameForId(state, counted), name)) {
                    count = counts.value(counted);
                    break;
                }
        // Either sign is enough: symbols in the draft, or the exchange listed as imported in the
        // state. The second covers an import whose symbols are not in the draft.
        bool imported = count > 0;
        for (const QString& done : state.importedSpreadExchanges)
            imported = imported || ExchangeNameRules::exchangeNamesMatch(done, name);
        QString file;
        for (const QString& key : state.spreadSettingFiles.keys())
            if (ExchangeNameRules::exchangeNamesMatch(key, name)) {
                // Keeps only what follows the last slash or backslash, so "C:\files\a.csv" gives
                // "a.csv" whichever separator the path uses.
                file = state.spreadSettingFiles.value(key).trimmed().section(
                    QRegularExpression(QStringLiteral("[/\\\\]")), -1);
                break;
            }
        // Imported outranks a chosen file, so an exchange whose file is still selected after the
        // import reads "Imported".
        const QString status = imported          ? QStringLiteral("Imported")
                               : !file.isEmpty() ? QStringLiteral("CSV selected")
                                                 : QStringLiteral("Not imported");
        // A count of zero shows "-". A row can therefore say "Imported" beside "-" when only the
        // state's list knows of the import.
        rows.append({name, summaryDash(file), status, count < 1 ? QStringLiteral("-") : QString::number(count)});
    }
    section.blocks.append(summaryTable(spreadSummaryColumns(), rows));
    return section;
}

// A drafted broker_user_id decides as soon as the key is present: a null there means no broker,
// even if the form holds one. The form's id is used only when the section or the key is absent.
// Both an empty id and "0" mean none, and an id without a known label, such as 12, gives "ID 12".
QString ProfileSummaryRows::brokerLabel(const UserFormState& state) {
    const QJsonObject payload = summaryPayload(state, "client_broker_fees");
    const QString id = summaryHasSection(state, "client_broker_fees") && payload.contains(u"broker_user_id")
                           ? summaryIdText(payload.value(u"broker_user_id"))
                           : state.brokerUserId.trimmed();
    if (id.isEmpty() || id == u"0")
        return {};
    const QString label = state.brokerLabelsById.value(id).trimmed();
    return label.isEmpty() ? QStringLiteral("ID ") + id : label;
}

SummarySection ProfileSummaryRows::broker(const UserFormState& state) {
    SummarySection section{QStringLiteral("Broker Settings"), {}};
    const QString label = brokerLabel(state);
    if (!label.isEmpty()) {
        SummaryBlock line;
        line.kind = Kind::text;
        line.text = QStringLiteral("Broker: ") + label;
        section.blocks.append(line);
    }
    // Builds one cell from the parts that apply, each on its own line, or "-" when neither does.
    // The three cells of a row are built with the same flags, so their lines stay level.
    const auto parts = [](bool turnover, const QString& t, bool lot, const QString& l) {
        QStringList lines;
        if (turnover)
            lines << QStringLiteral("T/O: ") + summaryDash(t);
        if (lot)
            lines << QStringLiteral("Lot: ") + summaryDash(l);
        return lines.isEmpty() ? QStringLiteral("-") : lines.join(QLatin1Char('\n'));
    };
    QList<BrokerFeeSummaryRow> rows;
    // One fee row: the client's brokerage of the exchange beside the broker's fee and their sum.
    const auto addRow = [&](const QString& name, const QString& exchange, const QString& brokerTurnover,
                            const QString& brokerLot) {
        // The client's own brokerage decides which parts the whole row shows. With turnover "100",
        // lot "0" and a broker turnover fee of "20", the cells read "T/O: 100", "T/O: 20" and
        // "T/O: 120", and the lot part is left out of all three.
        const QString turnover =
            UserFormStateBrokerageGetters::effectiveBrokerageTurnoverForSave(state, exchange).trimmed();
        const QString lot = UserFormStateBrokerageGetters::effectiveBrokerageLotForSave(state, exchange).trimmed();
        const bool showsTurnover = !exchange.isEmpty() && !turnover.isEmpty() && turnover != u"0";
        const bool showsLot = !exchange.isEmpty() && !lot.isEmpty() && lot != u"0";
        rows.append({name, parts(showsTurnover, turnover, showsLot, lot),
                     parts(showsTurnover, brokerTurnover, showsLot, brokerLot),
                     parts(showsTurnover, sumValues(turnover, brokerTurnover), showsLot, sumValues(lot, brokerLot))});
    };
    const QJsonObject payload = summaryPayload(state, "client_broker_fees");
    if (!payload.isEmpty()) {
        if (payload.value(u"default").isObject()) {
            const QJsonObject fee = payload.value(u"default").toObject();
            addRow(QStringLiteral("Default"), QString(), fieldValue(fee.value(u"broker_per_cr")),
                   fieldValue(fee.value(u"broker_per_lot")));
        }
        for (const QJsonObject& entry : mapList(payload.value(u"exchanges"))) {
            const QString name = exchangeNameForId(state, summaryIdText(entry.value(u"exchange_id")));
            const QList<QJsonObject> symbols = mapList(entry.value(u"symbols"));
            // An entry with symbols gives one row for each symbol and none for the exchange
            // itself.
            if (symbols.isEmpty()) {
                addRow(name, name, fieldValue(entry.value(u"broker_per_cr")),
                       fieldValue(entry.value(u"broker_per_lot")));
                continue;
            }
            for (const QJsonObject& symbol : symbols) {
                const QString id = summaryIdText(symbol.value(u"symbol_id"));
                // The symbol's name is searched in the options of all exchanges, as the entry
                // gives only an id. Without a match, id 42 shows as "Symbol 42".
                QString symbolName = id.isEmpty() ? QStringLiteral("-") : QStringLiteral("Symbol ") + id;
                for (const QString& key : state.brokerageSymbolOptions.keys())
                    for (const BrokerageSymbolOption& option : state.brokerageSymbolOptions.value(key))
                        if (!id.isEmpty() && option.id == id)
                            symbolName = option.name;
                // The first argument is only the row's label. The exchange name goes second
                // because the client's brokerage is looked up by exchange, also for a symbol's
                // row.
                addRow(symbolName, name, fieldValue(symbol.value(u"broker_per_cr")),
                       fieldValue(symbol.value(u"broker_per_lot")));
            }
        }
    }
    // The form's applied fees are used only when the draft gave no row at all, so rows of the two
    // sources never mix.
    if (rows.isEmpty())
        for (const QString& exchange : state.appliedBrokerFeeExchanges) {
            const ClientBrokerFeeValues values = state.brokerFeeExchangeData.value(exchange);
            addRow(exchange, exchange, values.brokeragePct, values.brokerLotWise);
        }
    // The note can follow the broker line added above. A caller that wants to know whether there
    // are fees must look for a table block, as sections() does.
    if (rows.isEmpty()) {
        section.blocks.append(summaryNote(QStringLiteral("No exchanges selected for broker fees")));
        return section;
    }
    section.blocks.append(summaryTable(brokerFeeSummaryColumns(), rows));
    return section;
}

// The order of the calls below is the order shown, and the tests on the user type decide which
// sections exist at all. sectionTitles() follows from the same list.
QList<SummarySection> ProfileSummaryRows::sections(const UserFormState& state) {
    QList<SummarySection> out;
    const QString kind = state.userType;
    const bool draft = draftMode(state);
    if (kind == u"Master's Client" && !state.isEditMode) {
        const QString master = summaryMasterName(state);
        if (!master.isEmpty() && master != u"-") {
            SummaryBlock line;
            line.kind = Kind::text;
            line.text = master;
            out.append({QStringLiteral("Master"), {line}});
        }
    }
    out.append(personalDetails(state));
    if (kind == u"Master") {
        // The rental section is left out when the rules give no lines, so it never appears with an
        // empty block.
        const QList<QPair<QString, QString>> lines = RentalQuotaSectionRules::previewLines(state.rentalQuota);
        if (!lines.isEmpty()) {
            SummaryBlock boxes;
            boxes.kind = Kind::labelledBoxes;
            for (const auto& [label, value] : lines)
                boxes.rows.append({label, value});
            out.append({QStringLiteral("Rental"), {boxes}});
        }
    }
    // Shared by the Admin path and the later one, which choose the source differently. An empty
    // result becomes a note, so the section stays visible.
    const auto triggers = [&](bool fromDraft) {
        const QStringList on = enabledTriggerLabels(state, fromDraft);
        QList<std::pair<QString, bool>> chips;
        for (const QString& label : on)
            chips.append({label, true});
        return SummarySection{
            QStringLiteral("Trigger Settings"),
            {on.isEmpty() ? summaryNote(QStringLiteral("No trigger settings selected")) : summaryChips(chips)}};
    };
    // An Admin's summary ends here, with only the personal details and the triggers. Anything
    // added below this return does not reach an Admin.
    if (kind == u"Admin") {
        out.append(triggers(draft));
        return out;
    }
    if (kind == u"Master" || kind == u"Client") {
        const QJsonObject p = summaryPayload(state, "profit_loss_sharing");
        // In draft mode a missing share shows "-" and the form's value is not used. summaryIdText
        // serves here as a plain number or text reader: a drafted 40 gives "40".
        const QString pl = draft ? summaryIdText(p.value(u"pl_share_pct")) : state.plSharing;
        const QString brk = draft ? summaryIdText(p.value(u"brokerage_share_pct")) : state.brokerageSharing;
        SummaryBlock boxes;
        boxes.kind = Kind::labelledBoxes;
        boxes.rows = {{QStringLiteral("PL Sharing"), summarySharingValue(pl)},
                      {QStringLiteral("Brokerage Sharing"), summarySharingValue(brk)}};
        out.append({QStringLiteral("Profit & Loss Sharing Details"), {boxes}});
    }
    out.append(exchangeAllowed(state));
    if (kind == u"Master")
        out.append(exchangeSettings(state));
    out.append(highLowLimits(state));
    // The extra test lets a draft without this section fall back to the form's triggers. With
    // draft alone the section would say that none are selected.
    out.append(triggers(draft && summaryHasSection(state, "trigger_settings")));
    // Brokerage and equity each appear only if an allowed exchange of their kind exists. With both
    // kinds allowed, both sections are shown.
    if (UserFormBrokerageRequests::hasAllowedNonEquityExchange(state))
        out.append(brokerage(state));
    if (!UserFormBrokerageRequests::allowedEquityExchanges(state).isEmpty())
        out.append(equity(state));
    // The broker section is built first and judged afterwards: it is kept if a broker is named or
    // a fee table came out. Otherwise it would hold only the note.
    if (summaryIsClientKind(kind)) {
        const SummarySection fees = broker(state);
        const bool hasRows = std::any_of(fees.blocks.begin(), fees.blocks.end(),
                                         [](const SummaryBlock& b) { return b.kind == Kind::table; });
        if (!brokerLabel(state).isEmpty() || hasRows)
            out.append(fees);
    }
    // The spread section belongs to a Master in draft mode; in the other cases it is not built.
    if (kind == u"Master" && draft)
        out.append(spread(state));
    return out;
}

// Builds the full sections and keeps the titles, so the two can never disagree. It costs as much
// as sections() itself, so a caller that needs both should take the titles from one result.
QStringList ProfileSummaryRows::sectionTitles(const UserFormState& state) {
    QStringList titles;
    for (const SummarySection& section : sections(state))
        titles.append(section.title);
    return titles;
}

} // namespace brakenvale
