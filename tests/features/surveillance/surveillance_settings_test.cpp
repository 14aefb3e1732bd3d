/*
 * Covers surveillance settings from their stored form to the request that saves them. Pure rules
 * come first: time formats, row and dialog payloads, merging a new list into edited rows, grouping
 * by exchange and the table columns built on those groups. Then the trading engine is driven to
 * see when its fills raise an alert, and last the settings source is run against the sandbox
 * server for import, listing and saving. A recurring rule is that an empty whole-number field is
 * reported by its column title and does not silently become 0.
 */
#include "features/surveillance/data/surveillance_setting_remote_data_source.h"
#include "features/surveillance/presentation/desktop/surveillance_setting_dialogs.h"
#include "features/surveillance/presentation/desktop/surveillance_settings_columns.h"
#include "features/surveillance/presentation/surveillance_setting_fields.h"
#include "sandbox/surveillance_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/wallet_routes.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brakenvale::surveillance {
namespace {

using brakenvale::test::runTask;
using F = SurveillanceSettingValueField;

// Builds a SAME_IP setting with just the fields that grouping, syncing and sorting look at.
// Leaving out the last argument gives a setting with no update time.
SurveillanceSetting setting(qint64 id, const char* exchange, const char* symbol, qint64 limit,
                            std::optional<QDateTime> updated = std::nullopt) {
    SurveillanceSetting s;
    s.id = id;
    s.type = QStringLiteral("SAME_IP");
    s.exchangeName = QString::fromLatin1(exchange);
    s.symbolName = QString::fromLatin1(symbol);
    s.tradeFrequencyLimit = limit;
    s.updatedAt = updated;
    return s;
}

TEST(SurveillanceSettingRules, TimesAreShownAndSentInTheirForms) {
    struct Case {
        // The three forms are a chain: the stored text is turned into the shown one, and the shown
        // one into the sent one.
        const char* stored;
        const char* shown;
        const char* sent;
    };
    // 9:05 gains seconds and AM for display, then goes out as 09:05:00 with two-digit hours. Text
    // that is no time, such as " later ", is only trimmed and passes through, so nothing a user
    // typed is lost.
    const Case cases[] = {{"9:05", "9:05:00 AM", "09:05:00"},
                          {"18:30:15", "6:30:15 PM", "18:30:15"},
                          {"6:30:15 pm", "6:30:15 PM", "18:30:15"},
                          {" later ", "later", "later"},
                          {"", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(surveillanceTimeForDisplay(QString::fromLatin1(c.stored)), QString::fromLatin1(c.shown));
        // The input here is the shown text and not the stored one, because that is what stands in
        // an editor when a row is saved.
        EXPECT_EQ(surveillanceTimeForApi(QString::fromLatin1(c.shown)), QString::fromLatin1(c.sent));
    }
    // A decimal field takes one point but not two, and an integer field takes none.
    EXPECT_TRUE(surveillanceFieldAccepts(SurveillanceValueKind::decimal, QStringLiteral("2.5")));
    EXPECT_FALSE(surveillanceFieldAccepts(SurveillanceValueKind::decimal, QStringLiteral("2.5.1")));
    EXPECT_FALSE(surveillanceFieldAccepts(SurveillanceValueKind::integer, QStringLiteral("2.5")));
    EXPECT_EQ(surveillanceTypeLabel(QStringLiteral("BTST_STBT")), u"Btst Stbt");
}

TEST(SurveillanceSettingRules, AnEmptyIntegerIsRefusedAndPayloadsCarryTheirKinds) {
    const SurveillanceSettingsTabInfo& bulk = surveillanceSettingsTabs().at(3);
    // The tab is picked by position, so its type is asserted first; if the tabs were reordered,
    // the test would stop here and not fail on unrelated columns.
    ASSERT_EQ(bulk.type, u"GROUP_TRADING");
    SurveillanceEditableRow row;
    row.id = 4;
    row.isActive = true;
    // One value has blanks around it and the other is empty, to show trimming and refusal in the
    // same row.
    row.values = {{F::qtyThreshold, QStringLiteral(" 2.5 ")}, {F::timeFrameSeconds, QStringLiteral("")}};
    const SurveillanceRowPayload refused = surveillanceRowPayload(row, bulk.type, bulk.columns);
    // The refusal names the column by its title, which a message to the user can show as it is.
    EXPECT_EQ(refused.emptyIntegerColumn, std::optional<QString>(QStringLiteral("TIME WINDOW (SEC)")));
    row.values[F::timeFrameSeconds] = QStringLiteral("30");
    const SurveillanceRowPayload ready = surveillanceRowPayload(row, bulk.type, bulk.columns);
    EXPECT_FALSE(ready.emptyIntegerColumn);
    // The kinds differ on purpose: the decimal threshold travels as the text "2.5", trimmed, while
    // the time window travels as the number 30.
    EXPECT_EQ(ready.payload, (QJsonObject{{"id", 4},
                                          {"type", "GROUP_TRADING"},
                                          {"isActive", true},
                                          {"qtyThreshold", "2.5"},
                                          {"timeFrameSeconds", 30}}));
}

TEST(SurveillanceSettingRules, NumbersNoIntegerHoldsReadAsTheirFallbacks) {
    // A signed 64-bit integer ends near 9.22e18, so 9.3e18 is just too large and the others are
    // far outside on either side. Casting such a double to an integer is undefined in C++, so the
    // reader has to test the range first.
    for (const double number : {-2e21, 9.3e18, 1.7e308, -1.7e308}) {
        SCOPED_TRACE(number);
        const SurveillanceSetting setting = SurveillanceSetting::fromJson({{"id", number},
                                                                           {"tradeFrequencyLimit", number},
                                                                           {"timeFrameSeconds", number},
                                                                           {"exchangeTimeGapSeconds", number}});
        EXPECT_EQ(setting.id, 0);
        EXPECT_EQ(setting.tradeFrequencyLimit, 0);
        EXPECT_EQ(setting.timeFrameSeconds, 0);
        EXPECT_EQ(setting.exchangeTimeGapSeconds, 0);
        EXPECT_EQ(SurveillanceSettingList::fromJson({{"count", number}}).count, 0);
    }
    // Within the range a fraction is cut off and not rounded: 41.7 gives 41.
    EXPECT_EQ(SurveillanceSetting::fromJson({{"id", 41.7}}).id, 41);
    EXPECT_EQ(SurveillanceSettingList::fromJson({{"count", 12.0}}).count, 12);
}

TEST(SurveillanceSettingRules, AnEditSurvivesANewListUnlessItsOwnSaveChangedIt) {
    const QList<SurveillanceSettingValueColumn> columns = surveillanceSettingsTabs().at(0).columns;
    // The rows live on between the syncs, keyed by setting id; each call below changes this same
    // hash.
    QHash<qint64, SurveillanceEditableRow> rows;
    surveillanceSyncRows(rows, {setting(1, "NSE", "", 2), setting(2, "MCX", "", 3)}, columns);
    // Imitates a user's edit. The dirty flag is what protects the typed 9 from the next list; the
    // value alone would be overwritten.
    rows[1].values[F::tradeFrequencyLimit] = QStringLiteral("9");
    rows[1].dirty = true;
    // A sample download or another row's delete brings the same list again.
    surveillanceSyncRows(rows, {setting(1, "NSE", "", 2), setting(2, "MCX", "", 4)}, columns);
    // Row 1 is dirty and keeps 9 although the list says 2. Row 2 is clean and follows the list
    // from 3 to 4.
    EXPECT_EQ(rows.value(1).values.value(F::tradeFrequencyLimit), u"9");
    EXPECT_EQ(rows.value(2).values.value(F::tradeFrequencyLimit), u"4");
    // The last argument holds the ids just saved. Row 1 is named there, so it takes the server's
    // value and stops being dirty; row 2 is no longer in the list and is removed.
    surveillanceSyncRows(rows, {setting(1, "NSE", "", 9)}, columns, {1});
    EXPECT_FALSE(rows.value(1).dirty);
    EXPECT_FALSE(rows.contains(2));
}

TEST(SurveillanceSettingRules, GroupsByExchangeWithTheirPrimarySetting) {
    const QDateTime early = QDateTime::currentDateTime().addDays(-1);
    const QDateTime late = QDateTime::currentDateTime();
    // A blank exchange falls into the group ALL. The groups come out as ALL, MCX, NSE although NSE
    // was met first.
    const QList<SurveillanceExchangeGroup> groups =
        surveillanceExchangeGroups({setting(1, "NSE", "TCS", 2, early), setting(2, "NSE", "INFY", 3, late),
                                    setting(3, " ", "", 4), setting(4, "MCX", "GOLD", 5), setting(5, "MCX", "", 6)});
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups.at(0).exchange, u"ALL");
    EXPECT_EQ(groups.at(1).exchange, u"MCX");
    EXPECT_EQ(groups.at(1).primary.id, 5); // the exchange-wide one
    EXPECT_EQ(groups.at(2).primary.id, 2); // no exchange-wide one: the latest updated
    // The ids keep the order of the input even where the second setting is the primary one.
    EXPECT_EQ(groups.at(2).ids, (QList<qint64>{1, 2}));
}

// The settings tables: who and when show "-" for none and sort by value (never first), the
// edited columns are blank cells under the editors, the exchange opens its detail and only a
// saved setting has actions, which stay off an export.
TEST(SurveillanceSettingColumns, WhoAndWhenSortByValueAndOnlyASavedSettingHasActions) {
    // A fixed UTC instant keeps the order of the times the same on every machine and in every run.
    const QDateTime base = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
    std::vector<SurveillanceSetting> settings;
    for (int i = 0; i < 9; ++i) {
        // Every third setting has no time, and the offsets jump about: ids 1, 2, 4 and 5 get 2, 4,
        // 3 and 0 seconds. Ids 2 and 7 both get 4, so ties are sorted too.
        SurveillanceSetting s = setting(i, "NSE", i % 2 ? "TCS" : "INFY", i,
                                        i % 3 ? std::optional<QDateTime>(base.addSecs((i * 7) % 5)) : std::nullopt);
        // Ids 0, 4 and 8 have no user. The other names repeat, as with admin1 for ids 1 and 7,
        // which gives the sort ties as well as gaps.
        s.updatedByUsername = i % 4 ? QStringLiteral("admin%1").arg(i % 3) : QString();
        settings.push_back(s);
    }
    const QList<SurveillanceSettingValueColumn> values = surveillanceSettingsTabs().at(0).columns;
    std::vector<QList<qint64>> acted;
    // Stands in for the real action cell and records the ids it was called with, so the test can
    // tell both what was shown and for which settings the cell was built.
    const SurveillanceSettingActions actions = [&acted](const SurveillanceSetting&, QList<qint64> ids) {
        acted.push_back(ids);
        return CellContent::textCell(QStringLiteral("Edit   Delete"));
    };
    const TableColumnDescriptions<SurveillanceSetting> detail = surveillanceSettingDetailColumns(values, actions);
    // The check orders by milliseconds and counts a missing time as 0, before the real times,
    // which all lie in 2023.
    brakenvale::test::expectTableOrderByColumn<SurveillanceSetting, qint64>(
        detail, settings, "updatedAt",
        [](const SurveillanceSetting& s) { return s.updatedAt ? s.updatedAt->toMSecsSinceEpoch() : 0; });
    brakenvale::test::expectTableOrderByColumn<SurveillanceSetting, QString>(
        detail, settings, "updatedBy", [](const SurveillanceSetting& s) { return s.updatedByUsername; });
    // Setting 0 has neither a user nor a time, so both cells show the dash.
    EXPECT_EQ(detail.cell(settings[0], detail.find("updatedBy")->column).displayText(), "-");
    EXPECT_EQ(detail.cell(settings[0], detail.find("updatedAt")->column).displayText(), "-");
    EXPECT_EQ(detail.cell(settings[1], detail.find("isActive")->column).displayText(), "");
    // Setting 0 has the id 0, which marks it as not saved, so its action cell stays empty.
    EXPECT_EQ(detail.cell(settings[0], detail.find("actions")->column).displayText(), "");
    EXPECT_EQ(detail.cell(settings[2], detail.find("actions")->column).displayText(), "Edit   Delete");
    // One call, for id 2, is recorded: the callback was not even asked about the unsaved setting.
    EXPECT_EQ(acted, (std::vector<QList<qint64>>{{2}}));
    EXPECT_EQ(detail.screenOnlyIds(), QStringList{"actions"});
    ASSERT_EQ(detail.size(), values.size() + 5);

    QStringList opened;
    const TableColumnDescriptions<SurveillanceExchangeGroup> groups = surveillanceSettingGroupColumns(
        values, [&opened](const QString& exchange) { opened.append(exchange); }, actions);
    const QList<SurveillanceExchangeGroup> grouped =
        surveillanceExchangeGroups({setting(1, "NSE", "", 2), setting(2, "MCX", "GOLD", 3), setting(3, "MCX", "", 4)});
    // Asserted before the indexing below, since at() on a missing group would abort the whole run.
    ASSERT_EQ(grouped.size(), 2);
    brakenvale::test::expectTableOrderByColumn<SurveillanceExchangeGroup, QString>(
        groups, std::vector<SurveillanceExchangeGroup>(grouped.cbegin(), grouped.cend()), "exchange",
        [](const SurveillanceExchangeGroup& g) { return g.exchange; });
    // Index 1 is NSE, as MCX sorts before it. The tap runs the callback at once, so the exchange
    // can be checked on the next line.
    groups.cell(grouped.at(1), groups.find("exchange")->column).onTap();
    EXPECT_EQ(opened, QStringList{grouped.at(1).exchange});
    EXPECT_EQ(groups.cell(grouped.at(0), groups.find("actions")->column).displayText(), "Edit   Delete");
    // A group hands over the ids of all its settings, 2 and 3 for MCX, where a detail row passed
    // only its own. The cell has to be built first, as that is what makes the call.
    EXPECT_EQ(acted.back(), grouped.at(0).ids);
}

class SurveillanceSettingServiceTest : public brakenvale::test::RequestLayerFixture {
protected:
    // The routes and the sign-in are in place before the source is made, so a test can call it
    // straight away.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        sandbox::registerSurveillanceRoutes(server());
        signIn();
        source = std::make_unique<SurveillanceSettingRemoteDataSourceImpl>(layer().apiType(), layer().api());
    }
    std::unique_ptr<SurveillanceSettingRemoteDataSourceImpl> source;
};

// The dialog starts from the detail page's exchange if there is one, otherwise from the bar's. The
// bar's symbol and options carry over only when both name the same exchange.
TEST(SurveillanceSettingDialogRules, TheAddDialogNeverOffersAnotherExchangesSymbol) {
    const QList<SymbolFilterOption> nse{{QStringLiteral("RELIANCE"), QStringLiteral("Reliance"), 7}};
    struct Case {
        const char* what;
        const char* detail;
        const char* barExchange;
        const char* barSymbol;
        QList<SymbolFilterOption> barOptions;
        SurveillanceAddDialogStart start;
    };
    // The closing flag is true where an exchange is set but there are no symbol options for it.
    // "NSE" and "nse" count as the same exchange, and the detail's spelling is kept; with MCX
    // against NSE the symbol and the options are dropped.
    const Case cases[] = {
        {"the exchange list", "", "NSE", "RELIANCE", nse, {"NSE", "RELIANCE", nse, false}},
        {"the list without options", "", "NSE", "", {}, {"NSE", "", {}, true}},
        {"the list without an exchange", "", "", "", {}, {"", "", {}, false}},
        {"the detail of the bar's exchange", "NSE", "nse", "RELIANCE", nse, {"NSE", "RELIANCE", nse, false}},
        {"the detail of another exchange", "MCX", "NSE", "RELIANCE", nse, {"MCX", "", {}, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(surveillanceAddDialogStart(QString::fromLatin1(c.detail), QString::fromLatin1(c.barExchange),
                                             QString::fromLatin1(c.barSymbol), c.barOptions),
                  c.start)
            << c.what;
}

TEST(SurveillanceSettingDialogRules, ADialogSendsOnePayloadByIdOrName) {
    const QList<SurveillanceSettingValueColumn> columns{{F::btstStartTime, QStringLiteral("START TIME"), 170},
                                                        {F::tradeFrequencyLimit, QStringLiteral("MIN ACCOUNTS"), 160}};
    QHash<F, QString> values{{F::btstStartTime, QStringLiteral("9:05:00 AM")},
                             {F::tradeFrequencyLimit, QStringLiteral("4")}};
    // No id means a new setting. The blanks around NSE are trimmed, and the symbol of one blank is
    // left out of the payload altogether.
    SurveillanceRowPayload added =
        surveillanceDialogPayload(std::nullopt, QStringLiteral("BTST_STBT"), true, QStringLiteral(" NSE "),
                                  std::nullopt, QStringLiteral(" "), values, columns);
    EXPECT_FALSE(added.payload.contains(QStringLiteral("id")));
    EXPECT_FALSE(added.payload.contains(QStringLiteral("symbolName")));
    EXPECT_FALSE(added.payload.contains(QStringLiteral("exchangeId")));
    EXPECT_EQ(added.payload.value(QStringLiteral("exchangeName")).toString(), u"NSE");
    // The editor's 9:05:00 AM is turned into the 24-hour form with a leading zero, as in a row
    // payload.
    EXPECT_EQ(added.payload.value(QStringLiteral("btstStartTime")).toString(), u"09:05:00");
    EXPECT_EQ(added.payload.value(QStringLiteral("tradeFrequencyLimit")).toInteger(), 4);
    EXPECT_FALSE(added.emptyIntegerColumn);

    values[F::tradeFrequencyLimit].clear();
    // An existing setting is sent with its id. A known exchange id replaces the name, so the
    // payload never carries both and they cannot disagree.
    SurveillanceRowPayload edited = surveillanceDialogPayload(
        12, QStringLiteral("BTST_STBT"), false, QStringLiteral("NSE"), 1, QStringLiteral("RELIANCE"), values, columns);
    EXPECT_EQ(edited.payload.value(QStringLiteral("id")).toInteger(), 12);
    EXPECT_EQ(edited.payload.value(QStringLiteral("exchangeId")).toInteger(), 1);
    EXPECT_FALSE(edited.payload.contains(QStringLiteral("exchangeName")));
    EXPECT_EQ(edited.payload.value(QStringLiteral("symbolName")).toString(), u"RELIANCE");
    EXPECT_EQ(edited.payload.value(QStringLiteral("isActive")).toBool(), false);
    EXPECT_EQ(edited.emptyIntegerColumn, u"MIN ACCOUNTS") << "an empty count is never sent as 0";
}

// The sandbox's detector over the trading engine: opposite fills of two clients raise alerts.
class SurveillanceDetectorTest : public ::brakenvale::test::SandboxFixture {};

TEST_F(SurveillanceDetectorTest, OppositeFillsOfTwoClientsRaiseOneAlertPerPair) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    sandbox::SurveillanceDesk* desk = sandbox::surveillanceDesk(server());
    // The detector raises other kinds over the same fills; only opposite trades count here.
    const auto opposite = [desk] {
        QList<QJsonObject> out;
        for (const QJsonObject& alert : desk->alerts)
            if (alert.value(QLatin1String("alertType")).toString() == u"OPPOSITE_TRADES")
                out.append(alert);
        return out;
    };
    // The desk may already hold alerts of this kind, so the checks compare with this count and not
    // with 0.
    const qsizetype before = opposite().size();
    // otpclient's master credits it for the margin of both its trades (NIFTY takes 10 %).
    sandbox::walletLedger(server())->book(3, 6, 1'000'000, QStringLiteral("FUTURES"), QStringLiteral("Credit"),
                                          QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("master"));
    // Places one lot for a profile and reports whether the engine took the order. The calls are
    // asserted, because a rejected order would also raise no alert and let the checks for silence
    // pass wrongly.
    const auto place = [engine](int profile, const char* symbol, sandbox::EngineOrderSide side) {
        sandbox::EngineOrderRequest order;
        order.profileId = profile;
        order.symbol = QString::fromLatin1(symbol);
        order.side = side;
        order.lots = 1;
        return engine->place(order).ok();
    };
    ASSERT_TRUE(place(5, "NIFTY", sandbox::EngineOrderSide::buy));
    EXPECT_EQ(opposite().size(), before) << "one fill alone is no pattern";
    ASSERT_TRUE(place(5, "NIFTY", sandbox::EngineOrderSide::sell));
    EXPECT_EQ(opposite().size(), before) << "a client closing its own trade is no pattern";
    ASSERT_TRUE(place(6, "GOLD", sandbox::EngineOrderSide::sell));
    EXPECT_EQ(opposite().size(), before) << "another symbol";
    // Of profile 5's two NIFTY fills, only the buy is opposite to this sell, so exactly one alert
    // is added.
    ASSERT_TRUE(place(6, "NIFTY", sandbox::EngineOrderSide::sell));
    ASSERT_EQ(opposite().size(), before + 1);
    const QJsonObject alert = opposite().last();
    EXPECT_EQ(alert.value(QLatin1String("alertType")).toString(), u"OPPOSITE_TRADES");
    EXPECT_EQ(alert.value(QLatin1String("script")).toString(), u"NIFTY");
    const QJsonArray trades = alert.value(QLatin1String("trades")).toArray();
    ASSERT_EQ(trades.size(), 2);
    // The buy is listed first and the later sell by profile 6 second; the clients follow the same
    // order, with 5 in front.
    EXPECT_EQ(trades.at(0).toObject().value(QLatin1String("side")).toString(), u"BUY");
    EXPECT_EQ(trades.at(1).toObject().value(QLatin1String("profileId")).toInt(), 6);
    const QJsonArray clients = alert.value(QLatin1String("clients")).toArray();
    ASSERT_EQ(clients.size(), 2);
    EXPECT_EQ(clients.at(0).toObject().value(QLatin1String("profileId")).toInt(), 5);
}

TEST_F(SurveillanceSettingServiceTest, ImportSendsAFilePartOfCsvAndListsReadBack) {
    // The arguments are type, file name, path and content. With neither a path nor content there
    // is nothing to send.
    const auto empty = runTask(source->importSettings({QStringLiteral("SAME_IP"), QStringLiteral("a.csv"), {}, {}}));
    ASSERT_TRUE(empty && empty->isFailure());
    EXPECT_EQ(empty->failure().message(), u"File is empty or unreadable.");
    // The refusal comes before any request, so the server has seen no import at all.
    EXPECT_TRUE(server().captured(QStringLiteral("/api/v1/surveillance/settings/type/SAME_IP/import")).isEmpty());
    // A path that is no regular file is never read.
    EXPECT_TRUE(runTask(source->importSettings(
                            {QStringLiteral("SAME_IP"), QStringLiteral("a.csv"), QStringLiteral("/dev/zero"), {}}))
                    ->isFailure());

    // A header and one data row, which is why the reply below speaks of 1 setting. The empty
    // second field leaves the symbol open.
    const QByteArray csv = "exchangeName,symbolName,tradeFrequencyLimit,isActive\nCOMEX,,5,true\n";
    const auto imported =
        runTask(source->importSettings({QStringLiteral("same_ip"), QStringLiteral("SETTINGS.CSV"), {}, csv}));
    ASSERT_TRUE(imported && imported->isOk()) << imported->failure().message().toStdString();
    EXPECT_EQ(imported->value(), u"Imported 1 settings.");
    const auto sent = server().captured(QStringLiteral("/api/v1/surveillance/settings/type/SAME_IP/import"));
    // Only this import was sent; the two refused ones left no trace. The lower-case type was
    // upper-cased for the path, and the upper-case file ending was accepted.
    ASSERT_EQ(sent.size(), 1);
    // The file travels as a multipart form part named "file" with a CSV content type.
    EXPECT_TRUE(sent.first().body.contains("name=\"file\""));
    EXPECT_TRUE(sent.first().body.contains("text/csv"));

    const auto list = runTask(source->getSettingsByType(QStringLiteral("SAME_IP"), std::nullopt, std::nullopt));
    ASSERT_TRUE(list && list->isOk());
    EXPECT_EQ(list->value().count, 3);
    // Both filters are unset and are left out, so the request has no query.
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/surveillance/settings/type/SAME_IP")).last().query.toString(),
              QString());

    controls().answer(QStringLiteral("POST"), QStringLiteral("/api/v1/surveillance/settings/type/SAME_IP/import"), 200,
                      sandbox::TestBody::text, "OK", 1);
    // Unlike the other replies, an import answered with 200 and plain text is a success, and a
    // fixed message is shown in place of a missing one.
    EXPECT_EQ(runTask(source->importSettings({QStringLiteral("SAME_IP"), QStringLiteral("a.csv"), {}, csv}))->value(),
              u"Import completed.");
    controls().answer(QStringLiteral("POST"), QStringLiteral("/api/v1/surveillance/settings"), 200,
                      sandbox::TestBody::json, R"({"success":true})", 1);
    // The reply carries no count, so the number of settings sent, 2, is reported.
    EXPECT_EQ(runTask(source->saveSettings({QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}}}))->value(), 2);
}

} // namespace
} // namespace brakenvale::surveillance
