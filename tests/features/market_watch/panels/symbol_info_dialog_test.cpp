/*
 * Checks the rows of the symbol info dialog and how it gathers the data for them. The row tests
 * call symbolInfoRows directly with hand-made sources. The fixture tests open the real dialog over
 * fakes, wait for its loading to end and then read its rows, so the state and the answers must be
 * in place before openFor. The last test draws the dialog in both themes and measures whether its
 * header is dark enough for a white title.
 */
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/market_watch/presentation/desktop/panels/symbol_info_dialog.h"
#include "tests/features/market_watch/panels/panel_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brakenvale {
namespace {

using namespace panels_test;

// Takes the first row with the label. An absent row gives a marker text, so a failed check tells
// it apart from a row whose value is empty.
QString rowValue(const QList<QPair<QString, QString>>& rows, const QString& label) {
    for (const auto& [l, v] : rows)
        if (l == label)
            return v;
    return QStringLiteral("<missing>");
}

// The relative luminance of a colour (sRGB, as the contrast ratio of WCAG defines it).
double relativeLuminance(const QColor& colour) {
    // Turns a gamma-encoded channel into linear light: 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4,
    // about 0.214. The weights below add up to 1, so black gives 0 and white 1.
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The context's two flags decide first which of its values show. With neither flag set, a
// percentage above zero still counts, and only then does the record's pair of texts get its turn.
TEST(SymbolInfoRows, TradeMarginByItsSources) {
    struct Case {
        const char* name;
        std::optional<SymbolTradeMarginSettings> context;
        // The record's own texts; an empty one means the record has no such value, which differs
        // from "0".
        const char* pct;
        const char* amt;
        const char* shown;
    };
    // In the record, "0" is a given percentage and hides the amount of 500, while an empty
    // percentage lets the same amount show.
    const Case cases[] = {
        {"percentage only", SymbolTradeMarginSettings{12.5, 500, true, false}, "", "", "12.5"},
        {"amount only", SymbolTradeMarginSettings{12.5, 500, false, true}, "", "", "500"},
        {"both", SymbolTradeMarginSettings{10, 500, true, true}, "", "", "10 / 500"},
        {"neither: the percentage set", SymbolTradeMarginSettings{7, 500, false, false}, "", "", "7"},
        {"neither and zero: the record", SymbolTradeMarginSettings{}, "5", "900", "5 / 900"},
        {"record percentage 0 with an amount", std::nullopt, "0", "500", "0"},
        {"record amount only", std::nullopt, "", "500", "500"},
        {"nothing", std::nullopt, "", "", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolInfoSources sources;
        // Without a context in the case, the sources keep none at all, which is a different path
        // from a context whose settings are all zero.
        if (c.context) {
            sources.context = SymbolTradeContext{};
            sources.context->marginSettings = *c.context;
        }
        sources.record = SymbolSetting{};
        sources.record->marginPercentage = QString::fromLatin1(c.pct);
        sources.record->marginAmount = QString::fromLatin1(c.amt);
        EXPECT_EQ(rowValue(symbolInfoRows(sources, false), QStringLiteral("Trade Margin")),
                  QString::fromLatin1(c.shown));
    }
}

TEST(SymbolInfoRows, DatesNumbersAndTheLoadingState) {
    // Both forms come out day first with a two-digit year: 2026-09-05 becomes 05/09/26. Text that
    // is no date passes through unchanged.
    EXPECT_EQ(symbolInfoDdMmYy(QStringLiteral("05/09/2026")), QStringLiteral("05/09/26"));
    EXPECT_EQ(symbolInfoDdMmYy(QStringLiteral("2026-09-05T10:00:00Z")), QStringLiteral("05/09/26"));
    EXPECT_EQ(symbolInfoDdMmYy(QStringLiteral("soon")), QStringLiteral("soon"));
    EXPECT_EQ(formatMarginNumber(25), QStringLiteral("25"));
    EXPECT_EQ(formatMarginNumber(12.5), QStringLiteral("12.5"));
    SymbolInfoSources sources;
    sources.item = panelRow(QStringLiteral("r"), QStringLiteral("MCX"), QStringLiteral("GOLD"));
    sources.item.lotSize = 100;
    // The second argument says that loading is still going on. Values the item already has show at
    // once, and those still awaited show "...".
    const auto loading = symbolInfoRows(sources, true);
    EXPECT_EQ(rowValue(loading, QStringLiteral("Lotsize")), QStringLiteral("100"));
    EXPECT_EQ(rowValue(loading, QStringLiteral("Trade Margin")), QStringLiteral("..."));
    EXPECT_EQ(rowValue(loading, QStringLiteral("Max Lot")), QStringLiteral("..."));
    EXPECT_EQ(rowValue(loading, QStringLiteral("Exchange Name")), QStringLiteral("MCX"));
    // A lot size of 0 counts as not yet known: it shows "..." while loading and turns into a plain
    // "0" only once loading is over.
    sources.item.lotSize = 0;
    EXPECT_EQ(rowValue(symbolInfoRows(sources, true), QStringLiteral("Lotsize")), QStringLiteral("..."));
    const auto done = symbolInfoRows(sources, false);
    EXPECT_EQ(rowValue(done, QStringLiteral("Lotsize")), QStringLiteral("0"));
    EXPECT_EQ(rowValue(done, QStringLiteral("Trade Attribute")), QStringLiteral("N/A"));
    EXPECT_EQ(rowValue(done, QStringLiteral("Expiry Date")), QStringLiteral("N/A"));
    EXPECT_EQ(rowValue(done, QStringLiteral("Odd Lot Trade")), QStringLiteral("No"));
}

// Wires the dialog's services to members that a test sets before it opens the dialog and reads
// afterwards. The constructor body runs once all members exist, so it may take their addresses.
class SymbolInfoDialogTest : public ::testing::Test {
protected:
    SymbolInfoDialogTest() {
        services.marketWatch = &market.bloc;
        services.symbolSettings = &settings;
        // A coroutine lambda reaches its captures through the lambda object. This body never
        // awaits, so it is done with `this` before the call returns; an added co_await would make
        // it depend on the lambda outliving the wait.
        services.tradeContext = [this](qint64 id) -> QCoro::Task<Result<SymbolTradeContext>> {
            // Recorded before the answer is looked at, so failed requests count too.
            contextCalls.append(id);
            if (!contextAnswer)
                co_return Result<SymbolTradeContext>(Failure(FailureKind::server, QStringLiteral("down")));
            co_return Result<SymbolTradeContext>(*contextAnswer);
        };
    }
    SymbolInfoDialog* openFor(const MarketItem& item) {
        // show() returns the surrounding frame; the content with the rows is a child of it.
        // Waiting matters because rows read during loading may still hold "...".
        CommonDialog* frame = SymbolInfoDialog::show(window.get(), services, item);
        auto* dialog = frame->findChild<SymbolInfoDialog*>();
        test::waitUntil([dialog] { return !dialog->isLoading(); });
        return dialog;
    }

    std::unique_ptr<QWidget> window = panelWindow();
    PanelMarketWatch market;
    market_watch_test::FakeSymbolSettings settings;
    SymbolInfoServices services;
    // Left empty, every context request fails, so a test that wants a context has to set one.
    std::optional<SymbolTradeContext> contextAnswer;
    QList<qint64> contextCalls;
};

TEST_F(SymbolInfoDialogTest, AKnownRecordWithAnIdLoadsOnlyTheTradeContext) {
    MarketWatchData state;
    SymbolSetting gold;
    gold.symbolId = 7;
    gold.symbol = QStringLiteral("GOLD");
    gold.exchangeName = QStringLiteral("MCX");
    // The loaded state already holds this record with id 7, which is why the settings service is
    // expected to get no call.
    state.exchangeSymbols = {gold};
    market.load(state);
    SymbolTradeContext context;
    context.lotSize = 100;
    context.oddLot = true;
    context.tradeAttribute = QStringLiteral("Intraday");
    // The limits sit in the nested group symbol, and the Max Lot and Max Qty. rows are expected to
    // show them from there.
    context.groupSymbol.lotMax = 50;
    context.groupSymbol.quantityMax = 5000;
    contextAnswer = context;
    MarketItem row = panelRow(QStringLiteral("r"), QStringLiteral("MCX"), QStringLiteral("GOLD"));
    row.symbolId = 7;
    SymbolInfoDialog* dialog = openFor(row);
    EXPECT_EQ(settings.calls, 0);
    EXPECT_EQ(contextCalls, (QList<qint64>{7}));
    EXPECT_EQ(rowValue(dialog->rows(), QStringLiteral("Odd Lot Trade")), QStringLiteral("Yes"));
    EXPECT_EQ(rowValue(dialog->rows(), QStringLiteral("Max Lot")), QStringLiteral("50"));
    EXPECT_EQ(rowValue(dialog->rows(), QStringLiteral("Max Qty.")), QStringLiteral("5000"));
    EXPECT_EQ(rowValue(dialog->rows(), QStringLiteral("Trade Attribute")), QStringLiteral("Intraday"));
}

TEST_F(SymbolInfoDialogTest, AnUnknownRowAsksForItsRecordThenItsContext) {
    market.load(MarketWatchData{});
    SymbolSetting found;
    // The row carries no id of its own, so the 12 seen in the context request can only come from
    // this record.
    found.symbolId = 12;
    found.symbol = QStringLiteral("SILVER");
    found.lotSize = 30;
    found.tradeAttribute = QStringLiteral("DELIVERY");
    // The outer Result says whether the service answered, the inner optional whether it found a
    // record.
    settings.answer = Result<std::optional<SymbolSetting>>(std::optional<SymbolSetting>(found));
    SymbolInfoDialog* dialog = openFor(panelRow(QStringLiteral("r"), QStringLiteral("MCX"), QStringLiteral("SILVER")));
    EXPECT_EQ(settings.calls, 1);
    EXPECT_EQ(contextCalls, (QList<qint64>{12}));
    // The context failed: the record's values stand.
    EXPECT_EQ(rowValue(dialog->rows(), QStringLiteral("Lotsize")), QStringLiteral("30"));
    // The record's "DELIVERY" is shown with only its first letter in upper case.
    EXPECT_EQ(rowValue(dialog->rows(), QStringLiteral("Trade Attribute")), QStringLiteral("Delivery"));
}

TEST_F(SymbolInfoDialogTest, ARecordWithoutAnIdLoadsNoContextAndEveryFailureFallsBack) {
    market.load(MarketWatchData{});
    // Here the service succeeds with a record that has no id, so there is nothing to request a
    // context with.
    settings.answer = Result<std::optional<SymbolSetting>>(std::optional<SymbolSetting>(SymbolSetting{}));
    SymbolInfoDialog* dialog = openFor(panelRow(QStringLiteral("r"), QStringLiteral("MCX"), QStringLiteral("X")));
    EXPECT_TRUE(contextCalls.isEmpty());
    EXPECT_EQ(rowValue(dialog->rows(), QStringLiteral("Max Lot")), QStringLiteral("0"));
    settings.answer.reset(); // the record service fails
    // The pointer is taken anew, since the second dialog takes the place of the first. With no
    // record and no context, the name comes from the row itself.
    dialog = openFor(panelRow(QStringLiteral("r2"), QStringLiteral("MCX"), QStringLiteral("Y")));
    EXPECT_EQ(rowValue(dialog->rows(), QStringLiteral("Symbol Name")), QStringLiteral("Y"));
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1); // the title replaces the first
}

TEST(SymbolInfoGallery, BothThemes) {
    test::GalleryShots shots;
    for (const bool dark : {false, true}) {
        auto window = panelWindow(dark, {600, 640});
        PanelMarketWatch market;
        market.load(MarketWatchData{});
        SymbolInfoServices services;
        // Only the market watch is given; loading has to end without the other two services.
        services.marketWatch = &market.bloc;
        MarketItem row = panelRow(QStringLiteral("r"), QStringLiteral("MCX"), QStringLiteral("GOLD"));
        row.lotSize = 100;
        CommonDialog* dialog = SymbolInfoDialog::show(window.get(), services, row);
        auto* content = window->findChild<SymbolInfoDialog*>();
        test::waitUntil([content] { return !content->isLoading(); });
        // Ends the entrance and handles pending events before the grab, so the measured pixels are
        // those of the dialog at rest.
        dialog->finishEntrance();
        settle();
        // The title is drawn in white: its header must be dark enough to read it on.
        const QImage drawn = dialog->grab().toImage();
        double lightest = 0;
        // Samples every fourth pixel of one line near the top, keeping away from both ends, and
        // keeps the lightest, the worst background for white text.
        for (int x = 48; x < drawn.width() - 60; x += 4)
            lightest = std::max(lightest, relativeLuminance(drawn.pixelColor(x, 6)));
        // White has luminance 1, hence 1.05 on top. A ratio of 3 allows a header luminance of up
        // to 0.30, as 1.05 / 0.35 = 3; at 0.2 the ratio is 4.2.
        EXPECT_GE(1.05 / (lightest + 0.05), 3.0) << "white title on a header of luminance " << lightest;
        EXPECT_TRUE(shots.save(window.get(),
                               dark ? QStringLiteral("symbol_info_dark") : QStringLiteral("symbol_info_light"),
                               {dialog->geometry()}));
    }
}

} // namespace
} // namespace brakenvale
