// The trade margin tab's rows from the user's, the administrator's and the parent's trade
// settings and the catalogue, its view modes, and the body its save sends.
#include "features/user_details/domain/user_trade_margin.h"
#include "features/user_details/domain/user_trade_margin_update.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using trade_settings::TradeSetting;

// Given a symbol id, the setting belongs to that symbol and not to the exchange as a whole. A null
// carry-forward amount leaves that field at its default.
TradeSetting adminExchange(int id, const char* name, const char* type, const char* pct, const char* cfAmt = nullptr,
                           std::optional<int> symbolId = std::nullopt) {
    TradeSetting setting;
    setting.id = QString::number(id);
    setting.exchangeId = id;
    setting.symbolId = symbolId;
    setting.exchange = QString::fromUtf8(name);
    setting.marginType = QString::fromUtf8(type);
    setting.intMarginPercentage = QString::fromUtf8(pct);
    if (cfAmt)
        setting.cfMarginAmt = QString::fromUtf8(cfAmt);
    return setting;
}

// The type is optional here so that a test can tell an entry without a type from one whose type is
// blank; the two are treated differently for symbol rows.
UserDetailsTradeSettingEntry tradeEntry(qint64 id, std::optional<QString> type, std::optional<double> pct,
                                        std::optional<double> cfAmt = std::nullopt) {
    UserDetailsTradeSettingEntry entry;
    entry.exchangeId = id;
    entry.values.marginType = std::move(type);
    entry.values.marginPct = pct;
    entry.values.cfMarginAmt = cfAmt;
    return entry;
}

// Follows the mapper's steps in the order they build on each other: the administrator's settings
// become entries, these are combined with the user's, and the rows are then made with the allowed
// types and floors of administrator and parent.
TEST(UserTradeMarginRows, ExchangeRowsFromTheUserTheAdministratorAndTheParent) {
    // Holds the awkward cases: exchange 1 twice, margins "-" and "x" that are not numbers, and a
    // second setting of exchange 2 that belongs to symbol 44.
    const QList<TradeSetting> admin{adminExchange(1, "nse", "Amount Wise", "10", "7"),
                                    adminExchange(1, "NSE-again", "Both", "99"), adminExchange(2, "MCX", "", "-"),
                                    adminExchange(3, "CDS", "Percentage Wise", "x"),
                                    adminExchange(2, "MCX", "Both", "5", nullptr, 44)};
    const QList<UserDetailsTradeSettingEntry> adminEntries =
        UserTradeMarginMapper::entriesFromAdminTradeSettings(admin);
    ASSERT_EQ(adminEntries.size(), 3) << "one per exchange, symbol settings left out";
    // The first setting of an exchange wins, so exchange 1 is "AMOUNT" from "Amount Wise" and the
    // later "Both" with 99 is ignored.
    EXPECT_EQ(adminEntries[0].values.marginType, QStringLiteral("AMOUNT"));
    EXPECT_EQ(adminEntries[1].values.marginType, QStringLiteral("PERCENTAGE"));
    EXPECT_FALSE(adminEntries[1].values.marginPct) << "\"-\" is no value";
    EXPECT_FALSE(adminEntries[2].values.marginPct);

    // The user: a blank type on exchange 1 (the administrator's type shows), its own entry on 4,
    // none on 2; exchange 9 is allowed but nobody knows it.
    const QList<UserDetailsTradeSettingEntry> user{tradeEntry(1, QStringLiteral("  "), 20),
                                                   tradeEntry(4, QStringLiteral("BOTH"), 1)};
    // Six allowed ids give four entries: the second 1 is a duplicate and 0 is no exchange.
    // Exchange 9 stays, although neither the user nor the administrator has an entry for it.
    const QList<UserDetailsTradeSettingEntry> entries =
        UserTradeMarginMapper::combinedEntriesFromDetailsAndAdmin({1, 2, 4, 9, 1, 0}, user, admin);
    ASSERT_EQ(entries.size(), 4);
    // The parent holds exchanges 2 and 9: its entry replaces the administrator's floors whole.
    const QList<UserDetailsTradeSettingEntry> parent{tradeEntry(2, QStringLiteral("BOTH"), 3),
                                                     tradeEntry(9, QStringLiteral("AMOUNT"), std::nullopt, 2.5)};
    // The names show the fallbacks: " nse " is trimmed, while 4 has an empty name and 9 none at
    // all, so both rows show their id as the name.
    const QList<UserTradeMargin> rows =
        UserTradeMarginMapper::fromAllExchangeEntries(UserTradeMarginMapper::allowedMarginTypes(adminEntries, parent),
                                                      entries, QHash<int, QString>{{1, " nse "}, {2, "MCX"}, {4, ""}},
                                                      UserTradeMarginMapper::parentFloorEntries(adminEntries, parent));

    QStringList order;
    for (const UserTradeMargin& row : rows)
        order.append(row.id + u'=' + row.exchange);
    // Sorted by the name shown, so the rows named by their ids, "4" and "9", come before MCX and
    // nse.
    EXPECT_EQ(order, (QStringList{"exchange_4=4", "exchange_9=9", "exchange_2=MCX", "exchange_1=nse"}));
    const UserTradeMargin& nse = rows[3];
    EXPECT_EQ(nse.marginTypeLabel, QStringLiteral("Amount Wise"));
    EXPECT_TRUE(nse.isApplied);
    // The user's saved type is blank, so the applied label too is filled from the administrator's
    // type.
    EXPECT_EQ(nse.appliedMarginTypeLabel, QStringLiteral("Amount Wise"));
    EXPECT_EQ(nse.intradayMarginPercentage, 20) << "the user's value first";
    EXPECT_EQ(nse.carryForwardMarginAmount, 7) << "else the administrator's";
    EXPECT_EQ(nse.parentMarginPct, 10);
    const UserTradeMargin& mcx = rows[2];
    EXPECT_FALSE(mcx.isApplied);
    // The user has no entry here and the administrator's "-" is no value, so the row falls to 0
    // while the parent's floor of 3 still stands.
    EXPECT_EQ(mcx.intradayMarginPercentage, 0);
    EXPECT_EQ(mcx.allowedMarginTypeLabel, QStringLiteral("Both")) << "the parent's type";
    EXPECT_EQ(mcx.parentMarginPct, 3);
    const UserTradeMargin& unknown = rows[1];
    // Nobody gives exchange 9 a type of its own, so the label falls back to percentage. The
    // parent's "AMOUNT" affects only the allowed type.
    EXPECT_EQ(unknown.marginTypeLabel, QStringLiteral("Percentage Wise"));
    EXPECT_FALSE(unknown.isApplied);
    EXPECT_FALSE(unknown.parentMarginPct);
    // The parent's entry has a carry-forward amount and no percentage, so one floor has a hint and
    // the other stays empty.
    EXPECT_EQ(unknown.parentCfMarginAmtHint(), QStringLiteral("2.5"));
    EXPECT_EQ(unknown.allowedMarginTypeLabel, QStringLiteral("Amount Wise"));
    EXPECT_EQ(rows[0].marginTypeLabel, QStringLiteral("Both"));
    // Exchange 4 is known from the user's entry alone. With no administrator or parent entry there
    // is no allowed type to show.
    EXPECT_FALSE(rows[0].allowedMarginTypeLabel);
}

TEST(UserTradeMarginRows, LabelsValuesAndHints) {
    struct Case {
        std::optional<QString> type;
        const char* label;
        // Whether the variant that may return nothing does so for this type.
        bool none;
    };
    // A missing or blank type reads as percentage in one function and as nothing in the other.
    // Case and outer spaces do not matter, but the whole word must match: "FIXED AMOUNT" is not an
    // amount, yet it is still a type, so both functions give "Percentage Wise".
    const Case cases[] = {{std::nullopt, "Percentage Wise", true},
                          {QStringLiteral(" "), "Percentage Wise", true},
                          {QStringLiteral(" amount "), "Amount Wise", false},
                          {QStringLiteral("BOTH"), "Both", false},
                          {QStringLiteral("FIXED AMOUNT"), "Percentage Wise", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(UserTradeMarginMapper::marginTypeApiToUi(c.type), QString::fromUtf8(c.label));
        EXPECT_EQ(!UserTradeMarginMapper::marginTypeApiToUiOrNull(c.type).has_value(), c.none);
    }
    EXPECT_EQ(UserTradeMarginMapper::nullableParseMarginValue(QStringLiteral(" 2.5 ")), 2.5);
    EXPECT_FALSE(UserTradeMarginMapper::nullableParseMarginValue(QStringLiteral("abc")));
    // A whole number loses its decimals, and a floor of 0 gives no hint because it limits nothing.
    EXPECT_EQ(UserTradeMargin::positiveFloorHint(5.0), QStringLiteral("5"));
    EXPECT_EQ(UserTradeMargin::positiveFloorHint(2.5), QStringLiteral("2.5"));
    EXPECT_FALSE(UserTradeMargin::positiveFloorHint(0));
    EXPECT_FALSE(UserTradeMargin::positiveFloorHint(std::nullopt));
}

// The margin type and percentage are text, as the catalogue holds them, and may be left out for a
// symbol that brings no margin of its own.
UserSettingsCatalogSymbol catalogueSymbol(qint64 id, const char* title, const char* symbol, const char* type = "",
                                          const char* pct = "") {
    UserSettingsCatalogSymbol setting;
    setting.symbolId = id;
    setting.title = QString::fromUtf8(title);
    setting.symbol = QString::fromUtf8(symbol);
    setting.marginType = QString::fromUtf8(type);
    setting.marginPercentage = QString::fromUtf8(pct);
    return setting;
}

// Exchange 7 with a value for the exchange and for one symbol, on the user's side and the
// parent's, over six catalogue symbols of which four can become rows.
TEST(UserTradeMarginRows, SymbolRowsOverTheCatalogue) {
    // The user's entry has 4 for the exchange and 9 for symbol 102, with no type. The parent's
    // floor has 2 for the exchange and 3 for symbol 101.
    UserDetailsTradeSettingEntry entry = tradeEntry(7, std::nullopt, 4);
    UserDetailsTradeSettingSymbolEntry own;
    own.symbolId = 102;
    own.values.marginPct = 9;
    entry.symbols = {own};
    entry.isApplied = true;
    UserDetailsTradeSettingEntry floor = tradeEntry(7, QStringLiteral("BOTH"), 2, 1.5);
    UserDetailsTradeSettingSymbolEntry parentSymbol;
    parentSymbol.symbolId = 101;
    parentSymbol.values.marginPct = 3;
    floor.symbols = {parentSymbol};
    // The title is preferred, so 101 shows as Gold and not GLD; a blank title gives way to the
    // symbol, as for zinc. Id 0 is dropped, and so is 105, which has neither name.
    const QList<UserSettingsCatalogSymbol> symbols{catalogueSymbol(103, "  ", "zinc", "AMOUNT"),
                                                   catalogueSymbol(101, "Gold", "GLD"),
                                                   catalogueSymbol(102, "", "Copper", "", "1"),
                                                   catalogueSymbol(0, "None", "N"),
                                                   catalogueSymbol(105, "", " "),
                                                   catalogueSymbol(104, "", " Alu ", "", "6")};
    const QList<UserTradeMargin> rows = UserTradeMarginMapper::symbolRowsFromAdminSymbols(
        QStringLiteral("BOTH"), entry, 7, QStringLiteral("MCX"), floor, symbols);
    QStringList seen;
    // Each row is written as id=name/type/percentage/applied, so one comparison covers the order
    // and the four values most likely to go wrong.
    for (const UserTradeMargin& row : rows)
        seen.append(row.id + u'=' + row.symbol + u'/' + row.marginTypeLabel + u'/' +
                    QString::number(row.intradayMarginPercentage) + u'/' + (row.isApplied ? u'A' : u'-'));
    // A symbol without a name is left out; no exchange type: the symbol's own, else "Percentage
    // Wise"; values: the user's symbol, the exchange entry, then the catalogue; applied only
    // where the user's entry names the symbol.
    EXPECT_EQ(seen, (QStringList{"7_104=Alu/Percentage Wise/4/-", "7_102=Copper/Percentage Wise/9/A",
                                 "7_101=Gold/Percentage Wise/4/-", "7_103=zinc/Amount Wise/4/-"}));
    // This is Gold, 101, the one symbol the parent has an entry for; Alu below has none and takes
    // the exchange's floor.
    EXPECT_EQ(rows[2].parentMarginPct, 3) << "the parent's symbol first";
    EXPECT_EQ(rows[0].parentMarginPct, 2) << "else the parent's exchange";
    EXPECT_EQ(rows[0].parentCfMarginAmt, 1.5);
    EXPECT_EQ(rows[0].allowedMarginTypeLabel, QStringLiteral("Both"));

    // An exchange type (even blank) wins over the symbol's; an entry without symbols applies to all.
    entry.values.marginType = QStringLiteral(" ");
    // With no symbols named and no percentage left, the entry covers the whole exchange and the
    // values have to come from the catalogue.
    entry.symbols.clear();
    entry.values.marginPct.reset();
    const QList<UserTradeMargin> all = UserTradeMarginMapper::symbolRowsFromAdminSymbols(
        std::nullopt, entry, 7, QStringLiteral("MCX"), std::nullopt, symbols);
    ASSERT_EQ(all.size(), 4);
    // This is zinc, whose own type is "AMOUNT". The blank exchange type counts as present, hides
    // it and reads as percentage.
    EXPECT_EQ(all[3].marginTypeLabel, QStringLiteral("Percentage Wise"));
    EXPECT_TRUE(all[3].isApplied);
    EXPECT_FALSE(all[3].appliedMarginTypeLabel) << "a blank saved type names none";
    // Copper had 9 from the user's symbol entry before; now its catalogue value of 1 is what
    // remains.
    EXPECT_EQ(all[1].intradayMarginPercentage, 1);
    EXPECT_EQ(all[0].intradayMarginPercentage, 6) << "the catalogue's own margin last";
    EXPECT_FALSE(all[0].parentMarginPct);
}

// The same row can be judged by two rules: one outside the client flow, where the allowed type
// decides if there is one, and one for the client flow.
TEST(UserTradeMarginViewModes, WhichRowsAViewShowsAndHowTheirTypeReads) {
    const QString P = QStringLiteral("Percentage Wise"), A = QStringLiteral("Amount Wise"), B = QStringLiteral("Both");
    struct Case {
        std::optional<QString> allowed;
        QString row;
        QString mode;
        bool operations;
        bool client;
    };
    // With "Both" allowed, a percentage row also shows under amounts. An amount-only row with a
    // percentage label is hidden under percentages by the first rule but shown by the client's.
    // Without an allowed type the row's own label decides, and a blank one does not match amounts.
    // "Percentage" is understood as "Percentage Wise" and beats the row's amount label.
    const Case cases[] = {
        {B, P, B, true, false}, // "Both" is a mode of its own only outside the client flow
        {B, P, A, true, true},
        {std::nullopt, QStringLiteral("AMOUNT"), A, true, true},
        {A, P, P, false, true}, // the client flow takes either label
        {std::nullopt, QString(), P, true, true},
        {std::nullopt, QStringLiteral(" "), A, false, false},
        {QStringLiteral("Percentage"), A, P, true, true},
    };
    for (const Case& c : cases) {
        // Puts the inputs in the failure message, with "-" for a missing allowed type, since the
        // cases have no names.
        SCOPED_TRACE(QString(c.allowed.value_or("-") + u'|' + c.row + u'|' + c.mode).toStdString());
        EXPECT_EQ(TradeMarginSettingsUtil::matchesViewModeFromOperations(c.allowed, c.row, c.mode), c.operations);
        EXPECT_EQ(TradeMarginSettingsUtil::matchesViewModeForClientFlow(c.row, c.mode, c.allowed), c.client);
    }
    // In the "Both" view the two labels are joined with a slash instead of showing the word
    // "Both".
    EXPECT_EQ(TradeMarginSettingsUtil::displayMarginType(P, B, std::nullopt),
              QStringLiteral("Percentage Wise / Amount Wise"));
    // A row that is "Both", or is allowed to be, reads as the side on view. In the last of these
    // three the row allows amounts only, so it keeps its own percentage label even in the amount
    // view.
    EXPECT_EQ(TradeMarginSettingsUtil::displayMarginType(B, A, std::nullopt), A);
    EXPECT_EQ(TradeMarginSettingsUtil::displayMarginType(P, A, QStringLiteral("BOTH")), A);
    EXPECT_EQ(TradeMarginSettingsUtil::displayMarginType(P, A, A), P);
    // With no saved type the row's own type is compared with the view. The last check shows that
    // matching types are not enough: the row must also be applied.
    EXPECT_TRUE(TradeMarginSettingsUtil::isClientAppliedOnView(std::nullopt, true, QStringLiteral("AMOUNT"), A));
    EXPECT_FALSE(TradeMarginSettingsUtil::isClientAppliedOnView(P, true, A, A)) << "the saved type decides";
    EXPECT_FALSE(TradeMarginSettingsUtil::isClientAppliedOnView(A, false, A, A));
}

// The four numbers are the intraday percentage and amount, then the carry-forward percentage and
// amount. Mixing up two of them would still compile.
UserTradeMargin marginRow(const char* id, qint64 exchangeId, bool exchangeRow, const char* label, double pct,
                          double amt, double cfPct, double cfAmt) {
    UserTradeMargin row;
    row.id = QString::fromUtf8(id);
    row.exchangeId = exchangeId;
    row.isExchangeRow = exchangeRow;
    row.marginTypeLabel = QString::fromUtf8(label);
    row.intradayMarginPercentage = pct;
    row.intradayMarginAmount = amt;
    row.carryForwardMarginPercentage = cfPct;
    row.carryForwardMarginAmount = cfAmt;
    return row;
}

// Takes the payload out of the whole request, so the expected texts leave out what surrounds it.
// QJsonObject sorts its keys, which makes the compact text comparable.
QString bodyText(const UpdateUserTradeSettingsSectionRequest& request) {
    return QString::fromUtf8(
        QJsonDocument(request.toJson().value(QLatin1String("payload")).toObject()).toJson(QJsonDocument::Compact));
}

TEST(UserTradeMarginSaveBody, TheSelectedRowsBecomeOneTradeSettingsBody) {
    // The values are chosen so that each number in a body can be traced to its row. Exchange 7 has
    // an exchange row and two symbols, while exchange 9 has symbol rows alone.
    const QList<UserTradeMargin> rows{
        marginRow("exchange_3", 3, true, "Percentage Wise", 10, 5000, 20, 0),
        marginRow("exchange_7", 7, true, "Amount Wise", 0, 300, 0, 40),
        marginRow("exchange_4", 4, true, "Both", 0, 70, 6, 8),
        marginRow("7_101", 7, false, "Amount Wise", 1, 11, 0, 0),
        marginRow("7_102", 7, false, "Amount Wise", 2, 22, 0, 5),
        marginRow("9_5", 9, false, "Both", 3, 33, 4, 0),
        marginRow("9_6", 9, false, "Both", 8, 88, 0, 0),
    };
    struct Case {
        const char* name;
        // True for the combined list of exchange and symbol rows that a master saves, false for a
        // client.
        bool combined;
        const char* mode;
        QStringList ids;
        // The bulk values replace the rows' intraday ones, and only the one that fits the margin
        // type is used.
        std::optional<double> bulkAmt;
        std::optional<double> bulkPct;
        const char* body;
    };
    // In the symbols case exchange 7 was not selected, yet its row supplies type and 300; symbols
    // keep the selection's order and drop their percentages. For exchange 9 the unselected 9_6
    // supplies 8 and 88. In the bulk case 2 is sent as the percentage and the amount 1 is dropped,
    // while exchange 3 keeps its own carry-forward 20. A zero carry-forward is left out, but a
    // zero intraday value is sent.
    const Case cases[] = {
        {"a master applies Both: the zero carry-forward amount left out",
         true,
         "Both",
         {"exchange_3"},
         {},
         {},
         R"({"exchanges":[{"cf_margin_pct":20,"exchange_id":3,"margin_amt":5000,"margin_pct":10,"margin_type":"BOTH"}]})"},
        {"a client in Amount Wise: no percentage keys",
         false,
         "Amount Wise",
         {"exchange_7"},
         {},
         {},
         R"({"exchanges":[{"cf_margin_amt":40,"exchange_id":7,"margin_amt":300,"margin_type":"AMOUNT"}]})"},
        {"a client's Both row with no side is saved as a percentage; intraday zero sent",
         false,
         "",
         {"exchange_4"},
         {},
         {},
         R"({"exchanges":[{"cf_margin_pct":6,"exchange_id":4,"margin_pct":0,"margin_type":"PERCENTAGE"}]})"},
        {"symbols without their exchange row take the exchange row's type and intraday values",
         true,
         "Amount Wise",
         {"7_102", "7_101"},
         {},
         {},
         R"({"exchanges":[{"exchange_id":7,"margin_amt":300,"margin_type":"AMOUNT","symbols":[)"
         R"({"cf_margin_amt":5,"margin_amt":22,"symbol_id":102},{"margin_amt":11,"symbol_id":101}]}]})"},
        {"an exchange the tab holds no row of: the first unselected symbol row gives its values",
         true,
         "Both",
         {"9_5"},
         {},
         {},
         R"({"exchanges":[{"exchange_id":9,"margin_amt":88,"margin_pct":8,"margin_type":"BOTH","symbols":[)"
         R"({"cf_margin_pct":4,"margin_amt":33,"margin_pct":3,"symbol_id":5}]}]})"},
        {"bulk values of the type; exchanges in the order of their first id; bad ids ignored",
         true,
         "Percentage Wise",
         {"abc", "0_5", "exchange_7", "exchange_3"},
         1,
         2,
         R"({"exchanges":[{"exchange_id":7,"margin_pct":2,"margin_type":"PERCENTAGE"},)"
         R"({"cf_margin_pct":20,"exchange_id":3,"margin_pct":2,"margin_type":"PERCENTAGE"}]})"},
        {"nothing valid selected", true, "Both", {"abc", "0_5", "exchange_99"}, {}, {}, R"({"exchanges":[]})"},
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, as all of them run through the same comparison
        // below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bodyText(UserTradeMarginUpdateMapper::buildRequest(c.combined, c.bulkAmt, c.bulkPct,
                                                                     QString::fromUtf8(c.mode), rows, c.ids)),
                  QString::fromUtf8(c.body));
    }
}

TEST(UserTradeMarginSaveBody, MarginTypeOfASavedRowAndRowIds) {
    const UserTradeMargin both = marginRow("exchange_1", 1, true, "Both", 0, 0, 0, 0);
    // A blank view mode leaves the decision to the row, so a combined save keeps "Both".
    EXPECT_EQ(UserTradeMarginUpdateMapper::resolveMarginTypeUi(both, QStringLiteral(" "), true),
              QStringLiteral("Both"));
    // Outside the combined list "Both" cannot be saved: it becomes a percentage unless the view
    // mode is on the amount side.
    EXPECT_EQ(UserTradeMarginUpdateMapper::resolveMarginTypeUi(both, QStringLiteral("Both"), false),
              QStringLiteral("Percentage Wise"));
    EXPECT_EQ(UserTradeMarginUpdateMapper::resolveMarginTypeUi(both, QStringLiteral("Amount Wise"), false),
              QStringLiteral("Amount Wise"));
    EXPECT_EQ(UserTradeMarginUpdateMapper::parseRowId(QStringLiteral("exchange_4")),
              (UserTradeMarginRowRef{4, std::nullopt, true}));
    // A symbol part that is not a number leaves the symbol empty but keeps the exchange, and the
    // row does not count as an exchange row.
    EXPECT_EQ(UserTradeMarginUpdateMapper::parseRowId(QStringLiteral("4_x")),
              (UserTradeMarginRowRef{4, std::nullopt, false}));
    // An id needs a positive exchange: 0 is refused even with the right prefix, and so is an id
    // with nothing before the underscore.
    EXPECT_FALSE(UserTradeMarginUpdateMapper::parseRowId(QStringLiteral("exchange_0")));
    EXPECT_FALSE(UserTradeMarginUpdateMapper::parseRowId(QStringLiteral("_5")));
}

} // namespace
} // namespace brakenvale
