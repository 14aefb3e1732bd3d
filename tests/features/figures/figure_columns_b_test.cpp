// Every table of the settings views, settlement, settlement reports, surveillance, symbol and trade
// settings, trades and the user screens writes each amount, quantity and price of its rows by the
// shared formatter of its kind, on screen and in its file, or by the rule its screen names, said
// here with the reason. The list of tables is read from the sources, so a new column description
// with no entry here fails.
#include "core/utils/number_format.h"
#include "features/settings_views/presentation/desktop/client_breakdown_columns.h"
#include "features/settings_views/presentation/desktop/settings_view_columns.h"
#include "features/settlement/presentation/desktop/bill_comparison_columns.h"
#include "features/settlement/presentation/desktop/master_sharing_columns.h"
#include "features/settlement/presentation/desktop/operations_accounting_columns.h"
#include "features/settlement_reports/presentation/desktop/settlement_card_columns.h"
#include "features/settlement_reports/presentation/desktop/settlement_sharing_exports.h"
#include "features/settlement_reports/presentation/desktop/settlement_statement_exports.h"
#include "features/settlement_reports/presentation/desktop/users_bill_summary_columns.h"
#include "features/surveillance/presentation/desktop/surveillance_inbox_columns.h"
#include "features/surveillance/presentation/desktop/surveillance_settings_columns.h"
#include "features/surveillance/presentation/surveillance_alert_columns.h"
#include "features/symbol_settings/presentation/desktop/date_settings_columns.h"
#include "features/symbol_settings/presentation/desktop/script_settings_columns.h"
#include "features/symbol_settings/presentation/desktop/symbol_settings_columns.h"
#include "features/trade_settings/presentation/desktop/group_page.h"
#include "features/trade_settings/presentation/desktop/trade_settings_columns.h"
#include "features/user_activity/presentation/desktop/user_accounting_columns.h"
#include "features/user_activity/presentation/desktop/user_credit_columns.h"
#include "features/user_activity/presentation/desktop/user_pending_orders_columns.h"
#include "features/user_activity/presentation/desktop/user_rejection_log_columns.h"
#include "features/user_activity/user_details_table_export.h"
#include "features/user_details/presentation/desktop/user_brokerage_columns.h"
#include "features/user_details/presentation/desktop/user_group_settings_columns.h"
#include "features/user_details/presentation/desktop/user_quantity_settings_columns.h"
#include "features/user_details/presentation/desktop/user_trade_margin_columns.h"
#include "features/user_directory/presentation/desktop/inactive_user_columns.h"
#include "features/user_wizard/presentation/desktop/user_form_brokerage_step_columns.h"
#include "features/user_wizard/presentation/desktop/user_form_equity_step_columns.h"
#include "tests/features/figures/figure_texts.h"
#include "tests/support/gtest_qt_printers.h"
#include "tests/support/source_sites.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// Folder names under application/features/ whose sources the first test below scans for functions
// that return a column description. A feature folder missing from this list is not scanned, so its
// tables could lack an entry unnoticed. A folder listed here must yield at least one such
// function, or that test fails.
const QStringList kFolders{"settings_views", "settlement", "settlement_reports", "surveillance", "symbol_settings",
                           "trade_settings", "trades",     "user_activity",      "user_details", "user_directory",
                           "user_wizard"};

// Whole, fractional, negative, large and small: sizes and amounts; and prices as they quote.
const std::vector<double> kFigures{100, 342000, -13113.5, 0.5, 12345678.25};
// The three prices differ in how many places they need: none, one and four. 0.8567 has more places
// than the two-place number rule keeps, so it shows whether a column cuts a price by the rule it
// names or by another one.
const std::vector<double> kPrices{342000, 71211.7, 0.8567};
// Limits held as whole numbers.
const std::vector<double> kWhole{0, 100, 342000, -25};

// What a column writes of a value on screen and in its file: the shared formatter of its kind,
// or the rule its screen names (`why`).
struct Writes {
    // Must be set in every case, because the last test calls it without a check and an empty
    // std::function throws when called. The order of the three members also counts: callers fill
    // them by designated initialisers, which C++ accepts only in the order of declaration.
    std::function<QString(double)> shown{};
    std::function<QString(double)> file{}; // none: what the screen shows
    // Printed when the file's text differs. It may be empty, in which case the failure says "the
    // shared text", but it must not be null, since the last test reads its first character.
    const char* why = "";
};

// Builds the expectation for a column that follows the shared formatter of its kind. The lambdas
// copy the kinds, because the result is stored in a case and called long after this function has
// returned. Without a second kind the file member stays empty and the exported text is held to the
// screen's.
Writes shared(Figure kind, std::optional<Figure> file = std::nullopt) {
    Writes w{.shown = [kind](double v) { return figureText(kind, v); }};
    if (file)
        w.file = [file](double v) { return figureText(*file, v); };
    return w;
}

// The number cell's rule (whole without places, any other with two, never grouped), which these
// screens name for their amounts.
Writes numberRule(const char* why) {
    // The expected text comes from quantityText itself. By the rule, 342000 is written 342000 and
    // -13113.5 is written -13113.50, with no separators in either.
    return {.shown = [](double v) { return quantityText(v); }, .why = why};
}

// A field typed into on screen (its cell is blank under the editor); the file writes `file`.
Writes edited(std::function<QString(double)> file, const char* why) {
    // A null QString compares equal to an empty one, so the screen check holds for a blank cell
    // whichever of the two the column returns. The file still has to write the figure, which is
    // why its writer is required here and not optional as in shared().
    return {.shown = [](double) { return QString(); }, .file = std::move(file), .why = why};
}

// One value tried in one column: `figure` gets the text the column really writes, `writes` gives
// the text it should be. A column tried with the five values of kFigures has five of these, all
// with the same writer.
struct ColumnCase {
    FigureCase figure{};
    Writes writes{};
};

// One function that returns a column description: its columns (every layout it makes; none for a
// description only its screen's file reaches), a case for each figure column, and the columns
// aligned as numbers that hold no figure of their own, each with its reason.
struct Entry {
    // Compared letter for letter with the names the source scan returns, so a member function
    // needs its class in front, as in GroupPage::groupColumns. A renamed function fails twice: its
    // new name has no entry and its old name is no longer found.
    QString function{};
    // When set, the second test walks these columns and matches them with the cases and exemptions
    // by column id. When left empty that walk is skipped, and only the function's name and the
    // presence of a reason are checked.
    std::function<QList<ViewTableColumn>()> columns{};
    // Each case's column id must be found among `columns` when that is set. Cases may come from
    // one layout only, since the ids of all layouts are gathered together before the match.
    std::vector<ColumnCase> cases{};
    // Keyed by column id, with the reason as the value. The tests read the keys alone, and a key
    // that is no column of the description fails, so an exemption cannot outlive the column it
    // excuses.
    QMap<QString, QString> notFigures{};
    // Where it has no cases: why (no figure, the cases are elsewhere, the screen's file only).
    QString note{};
};

// Turns the test's double into whatever type the row's field has. For a whole-number field the
// cast drops the fraction, so 0.5 would be stored as 0 while the expected text is still made from
// 0.5. Fields of that sort are therefore tried with kWhole and not with kFigures.
template <class Field>
Field fieldOf(double v) {
    // A DecimalAmount is made by fromReal, which can give no value; the default amount then stands
    // in. The expected text is still made from the original double, so such a value would normally
    // show up as a mismatch. The branch is chosen at compile time, so each field type compiles
    // only the conversion it supports.
    if constexpr (std::is_same_v<Field, DecimalAmount>)
        return DecimalAmount::fromReal(v).value_or(DecimalAmount());
    else
        return Field(v);
}

// A row that is `base` with `v` in `field`.
template <class Row, class Field>
std::function<Row(double)> holding(Field Row::*field, Row base = {}) {
    // Field pointer and base row are captured by value, and each call starts from a new copy of
    // the base. Cases therefore share no row, and the function stays valid after the block that
    // built it ends. The base carries what a column needs besides the figure, such as the row's
    // type.
    return [field, base](double v) {
        Row row = base;
        row.*field = fieldOf<Field>(v);
        return row;
    };
}

// Appends one case for each value, all with the same column and writer. Callers must name Row
// explicitly: the compiler cannot deduce it from a lambda passed where a std::function is
// expected.
template <class Row>
void add(std::vector<ColumnCase>& out, const char* table, std::function<TableColumnDescriptions<Row>()> columns,
         const char* column, std::function<Row(double)> rowOf, const std::vector<double>& values,
         const Writes& writes) {
    // Figure::money is passed for every column, quantities and prices included. The kind does not
    // decide the outcome here, because the tests below take the expected text from `writes` and
    // use only the column, value, shown and exported members of the figure.
    for (const double v : values)
        out.push_back({figure<Row>(table, column, v, Figure::money, columns, rowOf), writes});
}

// Joins the columns of several layouts of one description into a single list. An id may then occur
// more than once: the second test keeps ids in a set but looks at the numeric flag of each
// occurrence, so a column aligned as a number in just one layout still needs a case or an
// exemption.
template <class Row>
QList<ViewTableColumn> columnsOf(const std::vector<TableColumnDescriptions<Row>>& layouts) {
    QList<ViewTableColumn> out;
    for (const TableColumnDescriptions<Row>& layout : layouts)
        out += layout.columns();
    return out;
}

// Reason given for columns aligned as numbers whose cell holds a text from the server. No
// formatter is applied to them, so there is no expected text to compute from a double.
const char* kReceived = "the server's text as received, kept as it came";

// --- the settings views ---------------------------------------------------------------------

void settingsViews(std::vector<Entry>& out) {
    using namespace settings_views;
    {
        Entry e{.function = "clientBreakdownColumns"};
        // The values are tried in the layout made with false, while `columns` below lists both
        // layouts. A numeric column that only the other layout has would still be caught by the
        // second test.
        const auto columns = [] { return clientBreakdownColumns(false); };
        e.columns = [] {
            return columnsOf<ClientBreakdownRow>({clientBreakdownColumns(false), clientBreakdownColumns(true)});
        };
        add<ClientBreakdownRow>(e.cases, "client breakdown", columns, "brokerFees", holding(&ClientBreakdownRow::fee),
                                kFigures, shared(Figure::money));
        e.notFigures = {{"turnover", kReceived}, {"brokerRate", kReceived}};
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "scriptQuantityColumns"};
        // Sets the flag and the type text together, so that a test row never says quantity in one
        // and lot in the other.
        const auto row = [](bool quantity) {
            ScriptQuantity r;
            r.isQuantity = quantity;
            r.type = quantity ? QStringLiteral("QUANTITY") : QStringLiteral("LOT");
            return r;
        };
        // The description is made from the rows it is given, so three lists are used to reach its
        // layouts: both sorts of row, lots only and quantities only. The figure cases all use the
        // mixed list, whose breakup and max columns serve both sorts.
        const QList<ScriptQuantity> mixed{row(true), row(false)};
        e.columns = [mixed, row] {
            return columnsOf<ScriptQuantity>({scriptQuantityColumns(mixed), scriptQuantityColumns({row(false)}),
                                              scriptQuantityColumns({row(true)})});
        };
        // In the mixed layout one column shows a different field depending on the row: breakupQty
        // and maxQty for a quantity row, breakupLot and maxLot for a lot row. The field and the
        // base row must be picked by the same flag, or the value would sit in a field the column
        // does not read. Five values for two sorts of row give each column ten cases.
        for (const bool quantity : {true, false}) {
            const auto columns = [mixed] { return scriptQuantityColumns(mixed); };
            add<ScriptQuantity>(
                e.cases, "script quantity", columns, "breakup",
                holding(quantity ? &ScriptQuantity::breakupQty : &ScriptQuantity::breakupLot, row(quantity)), kFigures,
                shared(Figure::quantity));
            add<ScriptQuantity>(e.cases, "script quantity", columns, "max",
                                holding(quantity ? &ScriptQuantity::maxQty : &ScriptQuantity::maxLot, row(quantity)),
                                kFigures, shared(Figure::quantity));
        }
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "brokerageColumns"};
        const auto columns = [] { return brokerageColumns(true, true); };
        e.columns = [] { return brokerageColumns(true, true).columns(); };
        // std::round takes halves away from zero, so 0.5 is expected as 1, -13113.5 as -13114 and
        // 12345678.25 as 12345678. quantityText then gets a whole number and adds no places.
        const Writes whole{.shown = [](double v) { return quantityText(std::round(v)); },
                           .why = "the brokerage dialog shows each brokerage rounded whole"};
        add<Brokerage>(e.cases, "brokerage", columns, "brokerageTurnover", holding(&Brokerage::brokerageTurnover),
                       kFigures, whole);
        add<Brokerage>(e.cases, "brokerage", columns, "brokerageLot", holding(&Brokerage::brokerageLot), kFigures,
                       whole);
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "tradeMarginColumns"};
        // Both arguments are true because the cases below name marginAmt as well as marginPct, and
        // the second test demands that each column with a case is among the columns listed.
        const auto columns = [] { return tradeMarginColumns(true, true); };
        e.columns = [] { return tradeMarginColumns(true, true).columns(); };
        add<TradeMargin>(e.cases, "trade margin", columns, "marginAmt", holding(&TradeMargin::marginAmt), kFigures,
                         numberRule("the trade margin dialog names the table's number cell for its margins"));
        add<TradeMargin>(e.cases, "trade margin", columns, "marginPct", holding(&TradeMargin::marginPct), kFigures,
                         numberRule("the trade margin dialog names the table's number cell for its margins"));
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "brokerClientColumns"};
        const auto columns = [] { return brokerClientColumns(); };
        e.columns = [] { return brokerClientColumns().columns(); };
        // These values sit at the edges of the number rule: 12.999 rounds up to the next whole
        // number at two places, -0.0 is a zero with a sign, and 0.004 is not zero but has nothing
        // left at two places. The column must treat them exactly as quantityText does; what that
        // text is does not get fixed here.
        add<BrokerClient>(e.cases, "broker clients", columns, "brokerage", holding(&BrokerClient::fee),
                          {100, 342000, 0.5, 12.999, -0.0, 0.004},
                          numberRule("the broker list writes its fees and their total by the number cell's rule"));
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "brokerColumns"};
        const auto columns = [] { return brokerColumns(); };
        e.columns = [] { return brokerColumns().columns(); };
        add<Broker>(e.cases, "brokers", columns, "totalBrokerage", holding(&Broker::totalBrokerage), kFigures,
                    numberRule("the broker list writes its fees and their total by the number cell's rule"));
        // Both are aligned as numbers, so without these lines the second test would ask for a
        // case.
        e.notFigures = {{"index", "the broker's serial number"}, {"clientsCount", "a count of clients"}};
        out.push_back(std::move(e));
    }
}

// --- settlement and its reports ---------------------------------------------------------------

// Four places, never grouped: the accounting and bill comparison pages name it for their amounts.
Writes fourPlaces(const char* why) {
    // Whole amounts keep their places too: 342000 is expected as 342000.0000 and 0.5 as 0.5000.
    // This is what separates the rule from numberRule, which drops the places of a whole number.
    return {.shown = [](double v) { return realToFixed(v, 4); }, .why = why};
}

void settlement(std::vector<Entry>& out) {
    {
        Entry e{.function = "operationsAccountingColumns"};
        const auto columns = [] { return operationsAccountingColumns(); };
        e.columns = [] { return operationsAccountingColumns().columns(); };
        using S = SettlementRootSummaryModel;
        // The braced list only compiles when all its pairs have one type. std::pair turns the
        // literals of different lengths into const char*, and the member pointers must all point
        // to fields of the same type. A column backed by a field of another type needs its own add
        // call.
        for (const auto& [id, field] :
             {std::pair{"openingBalance", &S::openingBalance}, std::pair{"bookAmount", &S::bookAmount},
              std::pair{"collected", &S::collected}, std::pair{"paid", &S::paid}, std::pair{"received", &S::received},
              std::pair{"pending", &S::pending}, std::pair{"remaining", &S::remaining},
              std::pair{"currentBalance", &S::currentBalance}})
            add<S>(e.cases, "accounting", columns, id, holding(field), kFigures,
                   fourPlaces("the accounting page writes its amounts with exactly four places"));
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "billComparisonColumns"};
        const auto columns = [] { return billComparisonColumns(); };
        e.columns = [] { return billComparisonColumns().columns(); };
        using B = BillComparisonEntry;
        // The id is the column's and the pointer is the field that feeds it, and the two are often
        // spelled differently, as with settlement_brokerage and settlementBrk. A wrong pairing
        // shows up as a text mismatch, because the field the column really reads keeps its
        // default.
        for (const auto& [id, field] :
             {std::pair{"bill_total", &B::billTotal}, std::pair{"bill_brokerage", &B::billBrk},
              std::pair{"bill_net_total", &B::billNetTotal}, std::pair{"settlement_total", &B::settlementTotal},
              std::pair{"settlement_brokerage", &B::settlementBrk},
              std::pair{"settlement_net_total", &B::settlementNetTotal}})
            add<B>(e.cases, "bill comparison", columns, id, holding(field), kFigures,
                   fourPlaces("the bill comparison writes its amounts with exactly four places"));
        out.push_back(std::move(e));
    }
    // There is nothing to try, yet the columns are still supplied. If one of them is later aligned
    // as a number, the second test fails until it gets a case or an exemption.
    out.push_back({.function = "masterSharingColumns",
                   .columns = [] { return masterSharingColumns({}).columns(); },
                   .note = "root masters and the number of masters assigned to each: no figure"});
    // No columns are supplied, so for this function the tests check just that the name is still
    // found in the sources and that a reason is given.
    out.push_back({.function = "bhavCopyPriceColumns",
                   .note = "the price file's prices as the server holds them, kept as it sent them; the "
                           "section's own file reaches the description"});

    {
        // A description used for a file goes through the same two checks as one for a screen. With
        // no separate file writer, its shown text and its exported text are both held to the money
        // formatter.
        Entry e{.function = "settlementStatementPageExport"};
        const auto columns = [] { return settlementStatementPageExport(); };
        e.columns = [] { return settlementStatementPageExport().columns(); };
        using S = SettlementEntry;
        for (const auto& [id, field] :
             {std::pair{"pnl", &S::pnl}, std::pair{"brokerage", &S::brokerage}, std::pair{"interest", &S::interest},
              std::pair{"broker_fee", &S::brokerFee}, std::pair{"total", &S::total}})
            add<S>(e.cases, "statement page file", columns, id, holding(field), kFigures, shared(Figure::money));
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "settlementStatementDialogExport"};
        const auto columns = [] { return settlementStatementDialogExport(); };
        e.columns = [] { return settlementStatementDialogExport().columns(); };
        using S = SettlementEntry;
        // The same five fields of the same row type as in the page's file above, but held to
        // another formatter. The two exports therefore need separate entries, each with its own
        // writer.
        const Writes grouped{.shown = [](double v) { return NumberFormatter::formatIndianDecimal(v, 4); },
                             .why = "a user's statement file writes its amounts grouped with four places, as the "
                                    "statement's cards show them"};
        for (const auto& [id, field] :
             {std::pair{"pnl", &S::pnl}, std::pair{"brokerage", &S::brokerage}, std::pair{"interest", &S::interest},
              std::pair{"broker_fee", &S::brokerFee}, std::pair{"total", &S::total}})
            add<S>(e.cases, "statement dialog file", columns, id, holding(field), kFigures, grouped);
        out.push_back(std::move(e));
    }
    // Both functions take no argument and return the same type, so one loop serves them. `name` is
    // at once the entry's function name, which must match the sources, and the table label of its
    // cases; `make` is copied into the lambdas because they run after the loop has ended.
    for (const auto& [name, make] : {std::pair{"settlementSharingPageExport", &settlementSharingPageExport},
                                     std::pair{"settlementSharingDialogExport", &settlementSharingDialogExport}}) {
        Entry e{.function = name};
        const auto columns = [make] { return make(); };
        e.columns = [make] { return make().columns(); };
        using S = SettlementSharingEntry;
        for (const auto& [id, field] :
             {std::pair{"pnl", &S::pnl}, std::pair{"percentWise", &S::percentWise}, std::pair{"total", &S::total}})
            add<S>(e.cases, name, columns, id, holding(field), kFigures, shared(Figure::money));
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "usersBillSummaryColumns"};
        const auto columns = [] { return usersBillSummaryColumns(); };
        e.columns = [] { return usersBillSummaryColumns().columns(); };
        using U = UsersBillSummaryEntity;
        add<U>(e.cases, "users bill summary", columns, "pnl", holding(&U::pnl), kFigures, shared(Figure::money));
        add<U>(e.cases, "users bill summary", columns, "brk", holding(&U::brokerage), kFigures, shared(Figure::money));
        // The net of a row without brokerage is its P&L.
        add<U>(e.cases, "users bill summary", columns, "netPnl", holding(&U::pnl), kFigures, shared(Figure::money));
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "settlementCardColumns"};
        // Both options are on because interest and broker_fee have cases below and so must be
        // among the columns.
        const SettlementCardLayout layout{.interest = true, .brokerFee = true};
        const auto columns = [layout] { return settlementCardColumns(layout); };
        // Adds the layout of the other side, made by clearing profitSide on a copy. Its columns
        // are checked for ids and numeric alignment, while the amounts are tried in the first
        // layout alone.
        e.columns = [layout] {
            SettlementCardLayout loss = layout;
            loss.profitSide = false;
            return columnsOf<SettlementCardRow>({settlementCardColumns(layout), settlementCardColumns(loss)});
        };
        using R = SettlementCardRow;
        const Writes grouped{.shown = [](double v) { return NumberFormatter::formatIndianDecimal(v, 4); },
                             .why = "the settlement cards show their amounts grouped with four places"};
        for (const auto& [id, field] :
             {std::pair{"pnl", &R::pnl}, std::pair{"middle", &R::middle}, std::pair{"interest", &R::interest},
              std::pair{"broker_fee", &R::brokerFee}, std::pair{"total", &R::total}})
            add<R>(e.cases, "settlement card", columns, id, holding(field), kFigures, grouped);
        out.push_back(std::move(e));
    }
    out.push_back({.function = "SharedSettlementTable::columns",
                   .note = "the settlement cards' columns for a card's layout: settlementCardColumns' cases"});
}

// --- surveillance ------------------------------------------------------------------------------

void surveillance(std::vector<Entry>& out) {
    using namespace brakenvale::surveillance;
    using K = SurveillanceModuleKind;
    // Written out by hand, so a kind that is added later has to be added here as well; until then
    // the columns of its table are not looked at.
    const std::vector<K> kinds{
        K::sameIp,         K::sameDevice,    K::sameTimeTrading,    K::sameSymbolTrading,     K::groupTrading,
        K::oppositeTrades, K::highFrequency, K::marginSurveillance, K::timeBasedSurveillance, K::pnlSurveillance,
        K::profitPercent};
    {
        Entry e{.function = "surveillanceAlertColumns"};
        // The list of kinds is captured by value, because the entry is returned from here and its
        // columns are asked for later, when the local vector is gone.
        e.columns = [kinds] {
            QList<ViewTableColumn> all;
            for (const K kind : kinds)
                all += surveillanceAlertColumns(kind).columns();
            return all;
        };
        // The amounts are tried in the margin surveillance table, whose ids are used below. Cases
        // and exemptions count by id over the joined columns of all the listed kinds, so an id
        // covered here is covered in each kind that uses it. Giving such an id another meaning in
        // one table would therefore need a case made from that table.
        const auto margin = [] { return surveillanceAlertColumns(K::marginSurveillance); };
        for (const auto& [id, field] :
             {std::pair{"usedMargin", &SurveillanceAlert::usedMargin},
              std::pair{"freeMargin", &SurveillanceAlert::freeMargin}, std::pair{"credit", &SurveillanceAlert::credit}})
            add<SurveillanceAlert>(e.cases, "margin surveillance", margin, id, holding(field), kFigures,
                                   shared(Figure::money));
        for (const char* id : {"entry", "exit", "qty"})
            e.notFigures.insert(id, kReceived);
        for (const char* id : {"usage", "cutoff", "profitPct", "threshold"})
            e.notFigures.insert(id, "a percentage");
        for (const char* id : {"id", "dealId"})
            e.notFigures.insert(id, "an id");
        for (const char* id : {"buy", "sell", "buyCnt", "sellCnt", "closed", "limit", "accounts", "trades"})
            e.notFigures.insert(id, "a count");
        out.push_back(std::move(e));
    }
    // No note is needed: an entry passes when it has a case, a note or an exemption, and here each
    // exemption carries its own reason.
    out.push_back(
        {.function = "surveillanceTradeColumns",
         .columns = [] { return surveillanceTradeColumns().columns(); },
         .notFigures = {{"quantity", kReceived}, {"price", kReceived}, {"pnl", kReceived}, {"execution", "an id"}}});
    out.push_back({.function = "surveillanceInboxColumns",
                   .columns = [] { return surveillanceInboxColumns().columns(); },
                   .notFigures = {{"id", "an id"}},
                   .note = "alerts: no figure"});
    // The columns are made with an empty argument and there are no exemptions, so this entry holds
    // only as long as none of them is aligned as a number.
    out.push_back({.function = "surveillanceSettingGroupColumns",
                   .columns = [] { return surveillanceSettingGroupColumns({}).columns(); },
                   .note = "settings typed in place: the value cells are blank under the tab's fields"});
    out.push_back({.function = "surveillanceSettingDetailColumns",
                   .columns = [] { return surveillanceSettingDetailColumns({}).columns(); },
                   .note = "settings typed in place: the value cells are blank under the tab's fields"});
}

// --- symbol and trade settings -----------------------------------------------------------------

void symbolAndTradeSettings(std::vector<Entry>& out) {
    using namespace brakenvale::symbol_settings;
    using namespace brakenvale::trade_settings;
    {
        Entry e{.function = "bonusDividendColumns"};
        const auto columns = [] { return bonusDividendColumns(true); };
        e.columns = [] {
            return columnsOf<BonusDividendEntry>({bonusDividendColumns(true), bonusDividendColumns(false)});
        };
        // llround takes halves away from zero, so 0.5 is expected as 1 and -13113.5 as -13114.
        // Going through qint64 also picks the whole-number overload of QString::number; the one
        // for doubles keeps six significant digits by default and would write 12345678 as
        // 1.23457e+07.
        const Writes whole{.shown = [](double v) { return QString::number(qint64(std::llround(v))); },
                           .why = "the bonus and dividend lists name whole numbers for their sizes and prices"};
        using B = BonusDividendEntry;
        for (const auto& [id, field] :
             {std::pair{"netQty", &B::netQty}, std::pair{"closePrice", &B::closePrice},
              std::pair{"afterEffectNetQty", &B::afterEffectNetQty}, std::pair{"effectPrice", &B::effectPrice}})
            add<B>(e.cases, "bonus", columns, id, holding(field), kFigures, whole);
        e.notFigures = {{"ratio", kReceived}};
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "symbolSettingsColumns"};
        const auto columns = [] { return symbolSettingsColumns(); };
        e.columns = [] { return symbolSettingsColumns().columns(); };
        // lotSize is tried with fractions as well as whole numbers, so the quantity formatter's
        // treatment of both is covered. The size column beside it holds a text and is exempted
        // below.
        add<SymbolSetting>(e.cases, "symbol settings", columns, "lotSize", holding(&SymbolSetting::lotSize), kFigures,
                           shared(Figure::quantity));
        e.notFigures = {{"size", kReceived}};
        out.push_back(std::move(e));
    }
    out.push_back({.function = "banScriptColumns",
                   .columns = [] { return banScriptColumns({}).columns(); },
                   .notFigures = {{"status", "the ban's switch"}},
                   .note = "banned symbols: no figure"});
    out.push_back({.function = "splitScriptColumns",
                   .columns = [] { return splitScriptColumns({}).columns(); },
                   .note = "split symbols and their dates: no figure"});
    out.push_back({.function = "rolloverMappingColumns",
                   .columns = [] { return rolloverMappingColumns().columns(); },
                   .notFigures = {{"active", "the mapping's switch"}},
                   .note = "symbol mappings: no figure"});
    out.push_back({.function = "dateSettingColumns",
                   .columns = [] { return dateSettingColumns().columns(); },
                   .notFigures = {{"expiryDate", "a date"},
                                  {"launchDate", "a date"},
                                  {"closeDate", "a date"},
                                  {"cutDate", "a date"}},
                   .note = "symbols' dates: no figure"});

    const char* settings = "a setting as the server stores it (\"-\" for none), kept as it sent it";
    out.push_back({.function = "tradeSettingsColumns",
                   .columns =
                       [] {
                           QList<ViewTableColumn> all;
                           // Four tabs, each with and without the symbols flag, make eight layouts
                           // joined in one list. The number of tabs is written here by hand, so a
                           // further tab needs the bound raised. With neither cases nor exemptions
                           // in this entry, a numeric column in any of the eight fails the second
                           // test.
                           for (int tab = 0; tab < 4; ++tab)
                               for (const bool symbols : {false, true})
                                   all += tradeSettingsColumns(tab, symbols).columns();
                           return all;
                       },
                   .note = settings});
    out.push_back({.function = "equityTradeSettingsColumns",
                   .columns =
                       [] {
                           QList<ViewTableColumn> all;
                           // Two tabs by two values of the flag: four layouts, under the same
                           // condition that none of their columns is numeric.
                           for (int tab = 0; tab < 2; ++tab)
                               for (const bool symbols : {false, true})
                                   all += equityTradeSettingsColumns(tab, symbols).columns();
                           return all;
                       },
                   .note = settings});
    // This function only puts a column in front of a list it is handed, so it has no figures of
    // its own. It needs an entry all the same, because each function the scan finds must be
    // listed.
    out.push_back({.function = "TradeSettingsSelectionTable::withTickColumn",
                   .note = "a list's columns behind a tick column: the cases of the list it is given"});
    {
        Entry e{.function = "GroupPage::groupSymbolColumns"};
        const auto columns = [] { return GroupPage::groupSymbolColumns(QStringLiteral("G1"), {}); };
        e.columns = [columns] { return columns().columns(); };
        using S = GroupSymbol;
        // These ids are matched with regard to case, and the spelling is not uniform: breakupQty
        // has a small u, breakUpLot a capital one. The limits are tried with kWhole, which
        // includes zero and a negative, so a column that blanks or hides zero where the quantity
        // formatter does not would fail.
        for (const auto& [id, field] :
             {std::pair{"lotSize", &S::lotSize}, std::pair{"lotMax", &S::lotMax}, std::pair{"maxQty", &S::quantityMax},
              std::pair{"breakupQty", &S::breakQuantity}, std::pair{"breakUpLot", &S::breakUpLot}})
            add<S>(e.cases, "group symbols", columns, id, holding(field), kWhole, shared(Figure::quantity));
        out.push_back(std::move(e));
    }
    out.push_back({.function = "GroupPage::groupColumns",
                   .columns =
                       [] {
                           return columnsOf<Group>({GroupPage::groupColumns(0, {}), GroupPage::groupColumns(1, {})});
                       },
                   .notFigures = {{"count", "a count of groups"}},
                   .note = "groups: no figure"});
}

// --- trades and the user screens ---------------------------------------------------------------

const char* kBooks = "a book: its figures are the cases of book_figure_texts_test.cpp";
// Used where a cell is held to quantityText, and also where the file goes through
// UserDetailsTableExport::number. It is printed for a mismatch in the file's text only.
const char* kDetailsRule = "the user details' tables name the number rule: whole without places, any other with two, "
                           "never grouped";

// The first four entries exist to account for names found in the sources. Their figures have cases
// elsewhere, so neither columns nor cases are given here.
void userScreens(std::vector<Entry>& out) {
    out.push_back({.function = "tradesBookColumns", .note = kBooks});
    out.push_back({.function = "userTradesColumns", .note = kBooks});
    out.push_back({.function = "userPositionsColumns", .note = kBooks});
    out.push_back({.function = "UserPositionsTabView::shownColumns",
                   .note = "the user's positions over the tab's quotes: userPositionsColumns"});
    {
        Entry e{.function = "userRejectionLogColumns"};
        const auto columns = [] { return userRejectionLogColumns(); };
        e.columns = [] { return userRejectionLogColumns().columns(); };
        add<UserRejectionLog>(e.cases, "rejection log", columns, "qty", holding(&UserRejectionLog::qty), kWhole,
                              shared(Figure::quantity));
        // Screen and file are named apart because they go through different functions,
        // quantityText for the cell and UserDetailsTableExport::number for the export. The last
        // test holds each text to its own function, so a column that used one for both would fail
        // wherever the two differ.
        add<UserRejectionLog>(e.cases, "rejection log", columns, "price", holding(&UserRejectionLog::price), kPrices,
                              {.shown = quantityText, .file = UserDetailsTableExport::number, .why = kDetailsRule});
        add<UserRejectionLog>(e.cases, "rejection log", columns, "referencePrice",
                              holding(&UserRejectionLog::referencePrice), kPrices,
                              {.shown = quantityText, .file = UserDetailsTableExport::number, .why = kDetailsRule});
        e.notFigures = {{"lot", "the lot as the server sent it without its trailing zeros, which the log names"}};
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "userCreditColumns"};
        const auto columns = [] { return userCreditColumns(); };
        e.columns = [] { return userCreditColumns().columns(); };
        UserCreditTransaction credit;
        // Both columns are tried on a row of this type, which is passed to holding() as the base.
        // The amount is given positive values only, while the balance takes kFigures and with it
        // -13113.5.
        credit.type = QStringLiteral("Credit");
        add<UserCreditTransaction>(e.cases, "credit", columns, "amount",
                                   holding(&UserCreditTransaction::amount, credit), {100, 342000, 0.5, 12345678.25},
                                   numberRule(kDetailsRule));
        add<UserCreditTransaction>(e.cases, "credit", columns, "balance",
                                   holding(&UserCreditTransaction::balance, credit), kFigures,
                                   numberRule(kDetailsRule));
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "userAccountingColumns"};
        const auto columns = [] { return userAccountingColumns({}); };
        e.columns = [] { return userAccountingColumns({}).columns(); };
        using P = SettlementPayment;
        for (const auto& [id, field] : {std::pair{"debit", &P::debitAmount}, std::pair{"credit", &P::creditAmount},
                                        std::pair{"balance", &P::currentBalance}})
            add<P>(e.cases, "accounting", columns, id, holding(field), kFigures, numberRule(kDetailsRule));
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "userPendingOrdersColumns"};
        const auto columns = [] { return userPendingOrdersColumns({}); };
        e.columns = [] { return userPendingOrdersColumns({}).columns(); };
        // Quantity and lot are texts in this row, which holding() cannot fill from a number, so
        // the value is written into them with four places: 0.5 becomes 0.5000 and 342000 becomes
        // 342000.0000. No value in kFigures has more than two places, so nothing is lost on the
        // way and the expected text can still be made from the double.
        const auto sized = [](QString UserPendingOrder::*field) {
            return [field](double v) {
                UserPendingOrder o;
                o.*field = QString::number(v, 'f', 4);
                return o;
            };
        };
        add<UserPendingOrder>(e.cases, "pending orders", columns, "qty", sized(&UserPendingOrder::quantity), kFigures,
                              {.shown = quantityText, .file = UserDetailsTableExport::number, .why = kDetailsRule});
        // The screen applies the number rule to the lot, while the file passes the text through:
        // 0.5 is stored as 0.5000 and must come out of the file as 0.5000. The format used for the
        // file here has to stay the same as the one in `sized`; changing just one of them breaks
        // these cases.
        add<UserPendingOrder>(e.cases, "pending orders", columns, "lot", sized(&UserPendingOrder::lot), kFigures,
                              {.shown = quantityText,
                               .file = [](double v) { return QString::number(v, 'f', 4); },
                               .why = "the pending orders' file names the lot text as the server sent it"});
        add<UserPendingOrder>(e.cases, "pending orders", columns, "price", holding(&UserPendingOrder::price), kPrices,
                              {.shown = quantityText, .file = UserDetailsTableExport::number, .why = kDetailsRule});
        e.notFigures = {{"cmp", "the live price cell the tab hands in; the screen's only"}};
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "userTradeMarginColumns"};
        const auto columns = [] { return userTradeMarginColumns({}); };
        e.columns = [] {
            return columnsOf<UserTradeMarginLook>(
                {userTradeMarginColumns({}), userTradeMarginColumns({.symbols = true})});
        };
        // k selects the field in the chain below and the column id in `ids`, so the two orders
        // must stay in step: 0 is pct, 1 is amt, 2 is cf_pct and 3 is cf_amt. The chain can be
        // assigned to because its four branches are fields of one type.
        for (int k = 0; k < 4; ++k) {
            const auto rowOf = [k](double v) {
                UserTradeMarginLook look;
                look.margin.marginTypeLabel = QStringLiteral("Both");
                (k == 0   ? look.margin.intradayMarginPercentage
                 : k == 1 ? look.margin.intradayMarginAmount
                 : k == 2 ? look.margin.carryForwardMarginPercentage
                          : look.margin.carryForwardMarginAmount) = v;
                return look;
            };
            // A copy, so that the extra value stays out of the shared list. 1e19 is a whole number
            // above 9223372036854775807, the largest a qint64 holds; a writer that printed whole
            // figures by casting them to qint64 first would go wrong on it.
            std::vector<double> values = kFigures;
            values.push_back(1e19); // past a 64-bit whole number
            // Static, so the bytes behind constData() last until the program ends. The cases are
            // used after this block is left, and a pointer into a local array would no longer be
            // valid by then.
            static const QByteArray ids[4] = {"pct", "amt", "cf_pct", "cf_amt"};
            add<UserTradeMarginLook>(e.cases, "trade margin", columns, ids[k].constData(), rowOf, values,
                                     edited(UserDetailsTableExport::number, kDetailsRule));
        }
        out.push_back(std::move(e));
    }
    {
        Entry e{.function = "userQuantitySettingsColumns"};
        using Mode = UserQuantitySettingDisplayMode;
        e.columns = [] {
            return columnsOf<UserQuantitySetting>({userQuantitySettingsColumns({.mode = Mode::mixed}),
                                                   userQuantitySettingsColumns({.mode = Mode::quantity}),
                                                   userQuantitySettingsColumns({.mode = Mode::lot})});
        };
        using Q = UserQuantitySetting;
        // The base row for all six columns. The mixed cases put their value in the quantity
        // fields, so the row has to say QUANTITY; the lot fields are tried in lot mode instead.
        UserQuantitySetting quantityRow;
        quantityRow.type = QStringLiteral("QUANTITY");
        // Returns a function that makes the layout, as add() expects one to call for the columns.
        // Each case needs the mode that has its column: maxQty is looked for in quantity mode,
        // maxLot in lot mode, and max in mixed mode.
        const auto inMode = [](Mode mode) { return [mode] { return userQuantitySettingsColumns({.mode = mode}); }; };
        for (const auto& [mode, id, field] :
             {std::tuple{Mode::quantity, "maxQty", &Q::quantityMax},
              std::tuple{Mode::quantity, "breakupQty", &Q::breakQuantity}, std::tuple{Mode::lot, "maxLot", &Q::lotMax},
              std::tuple{Mode::lot, "breakupLot", &Q::breakUpLot}, std::tuple{Mode::mixed, "max", &Q::quantityMax},
              std::tuple{Mode::mixed, "breakup", &Q::breakQuantity}})
            add<Q>(e.cases, "quantity settings", inMode(mode), id, holding(field, quantityRow), kWhole,
                   shared(Figure::quantity));
        out.push_back(std::move(e));
    }
    // The two rates are numeric columns that are typed into, so they are exempted by id. A further
    // numeric column in this table would still need its own case or reason.
    out.push_back({.function = "userBrokerageColumns",
                   .columns = [] { return userBrokerageColumns({}).columns(); },
                   .notFigures = {{"turnover", "a rate typed into its field; only the screen has the table"},
                                  {"lot", "a rate typed into its field; only the screen has the table"}}});
    out.push_back({.function = "userGroupSettingsColumns",
                   .columns = [] { return userGroupSettingsColumns({}).columns(); },
                   .note = "groups: no figure"});
    out.push_back({.function = "inactiveUserColumns",
                   .columns = [] { return inactiveUserColumns().columns(); },
                   .notFigures = {{"loginId", "an id"}},
                   .note = "users and their logins: no figure"});

    const char* typed = "a step of the user form: the figures are typed into fields over blank cells";
    out.push_back({.function = "brokerageStepColumns",
                   .columns =
                       [] {
                           // Both optional columns are switched on, so the check sees the widest
                           // layout these two switches give. With them off, a change of alignment
                           // in either column could pass unnoticed.
                           BrokerageStepCells cells;
                           cells.turnoverColumn = true;
                           cells.lotColumn = true;
                           return brokerageStepColumns(cells).columns();
                       },
                   .note = typed});
    out.push_back(
        {.function = "equityStepColumns", .columns = [] { return equityStepColumns({}).columns(); }, .note = typed});
    out.push_back({.function = "clientBrokerStepColumns",
                   .columns = [] { return clientBrokerStepColumns({}).columns(); },
                   .note = typed});
    out.push_back({.function = "sortedByName", .note = "the fee steps' columns sorted by name: the steps' entries"});
    const char* summary = "the user form's summary: the settings as the person entered them, kept as entered";
    // Five functions with one reason. With no columns supplied, each entry asserts that its
    // function still exists in the scanned sources.
    for (const char* name : {"exchangeSettingSummaryColumns", "brokerageSummaryColumns", "equitySummaryColumns",
                             "spreadSummaryColumns", "brokerFeeSummaryColumns"})
        out.push_back({.function = name, .note = summary});
}

// Builds the whole list anew on each call, and each of the three tests calls it, so no test can
// see changes made by another. The order of the parts does not matter to the tests. A new part has
// to be called from here, or its functions are reported as having no entry.
std::vector<Entry> entries() {
    std::vector<Entry> out;
    settingsViews(out);
    settlement(out);
    surveillance(out);
    symbolAndTradeSettings(out);
    userScreens(out);
    return out;
}

} // namespace

// Compares two sets of names in both directions: those the scan finds in the sources and those
// listed in entries(). This is what makes the other two tests complete, since they look only at
// what is listed.
TEST(FigureColumnsB, EveryColumnDescriptionOfTheseFeaturesHasItsEntry) {
    QSet<QString> found;
    for (const QString& folder : kFolders) {
        // The names from all folders go into one set, so functions of the same name in two folders
        // count as one and are met by a single entry.
        const QSet<QString> inFolder = columnDescriptionFunctions(QStringLiteral("application/features/") + folder);
        // Without this check a moved or misspelt folder would give an empty set, and the
        // comparison below would have nothing to miss for it.
        EXPECT_FALSE(inFolder.isEmpty()) << folder.toStdString() << ": no description found; the scan lost its way";
        found += inFolder;
    }
    QSet<QString> listed;
    for (const Entry& e : entries()) {
        // Has to come before the insert: the set would merge a second entry of the same name
        // without a trace, and the comparisons below could not tell.
        EXPECT_FALSE(listed.contains(e.function)) << e.function.toStdString() << " has two entries";
        listed.insert(e.function);
    }
    for (const QString& name : found)
        EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " returns a column description and has no entry";
    for (const QString& name : listed)
        EXPECT_TRUE(found.contains(name)) << name.toStdString() << " has an entry and no longer returns a description";
}

// Ties the entries to the real columns by id. Each numeric column must have a case or an
// exemption, and each case and exemption must belong to a column that exists, so neither side can
// drift from the other.
TEST(FigureColumnsB, EveryFigureColumnHasItsCaseAndEveryEntryWithoutOneSaysWhy) {
    for (const Entry& e : entries()) {
        SCOPED_TRACE(e.function.toStdString());
        EXPECT_TRUE(!e.cases.empty() || !e.note.isEmpty() || !e.notFigures.isEmpty())
            << "an entry with no case says why";
        // Comes after the check for a reason, so an entry without columns is still required to
        // explain itself.
        if (!e.columns)
            continue;
        QSet<QString> ids;
        for (const ViewTableColumn& column : e.columns()) {
            ids.insert(column.id);
            // One case with the same id is enough, whatever its value or the layout it was made
            // from. The number of values tried is left to the entry.
            const bool hasCase = std::any_of(e.cases.cbegin(), e.cases.cend(), [&](const ColumnCase& c) {
                return QLatin1String(c.figure.column) == column.id;
            });
            // Numeric alignment is the sign by which a column is taken to hold a figure. A column
            // without it needs no mention, though it may still have cases, which the next loop
            // then checks against the ids.
            if (column.numeric) {
                EXPECT_TRUE(hasCase || e.notFigures.contains(column.id))
                    << column.id.toStdString() << " is aligned as a figure and has no case";
            }
        }
        // Run only after the walk over the columns, when `ids` holds the columns of every layout
        // the entry supplies. Checking inside that walk would reject a case whose column comes
        // later.
        for (const ColumnCase& c : e.cases)
            EXPECT_TRUE(ids.contains(QLatin1String(c.figure.column))) << c.figure.column << " is no column of it";
        for (const QString& id : e.notFigures.keys())
            EXPECT_TRUE(ids.contains(id)) << id.toStdString() << " is no column of it";
    }
}

// Runs each case twice, for the screen and for the file, and compares whole texts, so a difference
// in grouping, places or sign fails. The expectations do not stop at the first mismatch, so one
// run reports all the columns that are off.
TEST(FigureColumnsB, EveryFigureIsWrittenByItsOneText) {
    for (const Entry& e : entries())
        for (const ColumnCase& c : e.cases) {
            // Names the function, the column and the value in each failure. Seventeen significant
            // digits are enough to tell any two doubles apart, so the value printed is the one
            // that was tried and not a rounded form of it.
            SCOPED_TRACE(QStringLiteral("%1 %2 of %3")
                             .arg(e.function, QLatin1String(c.figure.column))
                             .arg(c.figure.value, 0, 'g', 17)
                             .toStdString());
            EXPECT_EQ(c.figure.shown(c.figure.value), c.writes.shown(c.figure.value));
            // An empty file writer means that the file has to repeat the screen's text, so a
            // column whose export differs from its cell fails unless its entry gives the file a
            // writer of its own.
            const QString file = c.writes.file ? c.writes.file(c.figure.value) : c.writes.shown(c.figure.value);
            EXPECT_EQ(c.figure.exported(c.figure.value), file) << (*c.writes.why ? c.writes.why : "the shared text");
        }
}
