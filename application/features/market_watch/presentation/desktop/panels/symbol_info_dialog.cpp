/*
 * Builds the rows of trading terms for one market watch item and shows them in a dialog that fills
 * in as its sources arrive. The constructor lays the rows out at once from the item alone, then
 * starts a coroutine that looks for a symbol record and, by its id, for a trade context. Its
 * callback stores both in the Impl, ends the loading state, rewrites the value labels and emits
 * loaded(). symbolInfoRows makes the rows for both passes, so labels and values pair up by
 * position. A QPointer guards the steps after a suspension, because the dialog may be closed while
 * a request runs.
 */
#include "features/market_watch/presentation/desktop/panels/symbol_info_dialog.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/market_watch/domain/symbol_settings_datasource.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kLoadingText{"..."};

// Each candidate is tested and returned trimmed; the fallback comes back as it is, even when
// empty.
QString firstText(std::initializer_list<QString> texts, const QString& fallback) {
    for (const QString& text : texts)
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    return fallback;
}

// First letter upper-cased, the rest lower-cased.
QString capitalised(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    return t.left(1).toUpper() + t.mid(1).toLower();
}

// An empty result means "not known yet" and occurs only while loading; orLoading turns it into the
// dots. The same holds for the two functions below.
QString lotSizeText(const SymbolInfoSources& s, bool loading) {
    if (s.context && s.context->lotSize > 0)
        return QString::number(s.context->lotSize);
    // The record's lot size is rounded down before it is shown: 25.5 gives "25".
    if (s.record && s.record->lotSize > 0)
        return formatMarginNumber(std::floor(s.record->lotSize));
    if (s.item.lotSize >= 1)
        return QString::number(s.item.lotSize);
    return loading ? QString() : QStringLiteral("0");
}

// The context's enabled flags decide first, then its non-zero numbers, then the record's texts.
QString tradeMarginText(const SymbolInfoSources& s, bool loading) {
    if (s.context) {
        const SymbolTradeMarginSettings& m = s.context->marginSettings;
        // A margin that is the only one enabled is shown even when it is 0, so a zero here doesn't
        // fall through to the record.
        if (m.marginPctEnabled && !m.marginAmtEnabled)
            return formatMarginNumber(m.marginPct);
        if (m.marginAmtEnabled && !m.marginPctEnabled)
            return formatMarginNumber(m.marginAmt);
        // With both enabled the percentage comes first: 5 and 200 give "5 / 200".
        if (m.marginPctEnabled && m.marginAmtEnabled)
            return formatMarginNumber(m.marginPct) + QStringLiteral(" / ") + formatMarginNumber(m.marginAmt);
        // With neither flag set, a number that was filled in still counts; two zeros leave the
        // answer to the record.
        if (m.marginPct != 0)
            return formatMarginNumber(m.marginPct);
        if (m.marginAmt != 0)
            return formatMarginNumber(m.marginAmt);
    }
    const QString pct = s.record ? s.record->marginPercentage.trimmed() : QString();
    const QString amt = s.record ? s.record->marginAmount.trimmed() : QString();
    if (!pct.isEmpty() && !amt.isEmpty() && pct != QLatin1String("0") && amt != QLatin1String("0"))
        return pct + QStringLiteral(" / ") + amt;
    if (!pct.isEmpty())
        return pct;
    if (!amt.isEmpty())
        return amt;
    return loading ? QString() : QStringLiteral("0");
}

// The context's text keeps its own spelling, while the record's is recapitalised: "DELIVERY"
// becomes "Delivery".
QString tradeAttributeText(const SymbolInfoSources& s, bool loading) {
    if (s.context && !s.context->tradeAttribute.trimmed().isEmpty())
        return s.context->tradeAttribute.trimmed();
    if (s.record && !s.record->tradeAttribute.trimmed().isEmpty())
        return capitalised(s.record->tradeAttribute);
    return loading ? QString() : QStringLiteral("N/A");
}

// A value already found from a weaker source shows during loading; only an empty one becomes dots.
QString orLoading(const QString& value, bool loading) {
    return value.isEmpty() && loading ? kLoadingText : value;
}

// Limits come from the trade context alone, so nothing can stand in for them while loading.
QString limitText(bool loading, double value) {
    return loading ? kLoadingText : formatMarginNumber(value);
}

// The record among the loaded exchange symbols: by symbol id, else by symbol and exchange.
std::optional<SymbolSetting> settingFromExchangeSymbols(const MarketWatchData* state, const MarketItem& item) {
    if (!state)
        return std::nullopt;
    // An id that matches no loaded symbol doesn't end the search: the names below are tried next.
    if (item.symbolId && *item.symbolId > 0)
        for (const SymbolSetting& s : state->exchangeSymbols)
            if (s.symbolId == *item.symbolId)
                return s;
    const QString symbol = item.symbol.trimmed().toLower();
    const QString exchange = item.exchange.trimmed().toLower();
    for (const SymbolSetting& s : state->exchangeSymbols) {
        if (s.symbol.trimmed().toLower() != symbol)
            continue;
        // An item without an exchange takes the first record with its symbol, so the list's order
        // decides there.
        if (exchange.isEmpty() || s.exchangeName.trimmed().toLower() == exchange)
            return s;
    }
    return std::nullopt;
}

std::optional<qint64> exchangeIdOf(const MarketWatchData* state, const QString& exchange) {
    const QString name = exchange.trimmed().toLower();
    if (!state || name.isEmpty())
        return std::nullopt;
    // An entry with the right name but no positive id is passed over and the search goes on.
    for (const TradeSetting& t : state->tradeExchanges)
        if (t.exchangeName.trimmed().toLower() == name && t.exchangeId > 0)
            return t.exchangeId;
    return std::nullopt;
}

} // namespace

QString formatMarginNumber(double value) {
    // The bound stays below 2^53 (about 9.007e15), where a double still holds every whole number,
    // and keeps the cast within qint64. Infinity and NaN take the other branch, since casting them
    // to an integer is undefined.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString symbolInfoDdMmYy(const QString& text) {
    // The slash form is only cut, not checked as a date: "5/8/2025" gives "5/8/25".
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() == 3 && parts[2].size() == 4)
        return parts[0] + QLatin1Char('/') + parts[1] + QLatin1Char('/') + parts[2].right(2);
    // The time is dropped before parsing: "2025-08-05T00:00:00" is read as "2025-08-05" and gives
    // "05/08/25".
    const QDate date = QDate::fromString(text.section(QLatin1Char('T'), 0, 0), Qt::ISODate);
    if (date.isValid())
        return date.toString(QStringLiteral("dd/MM/yy"));
    return text;
}

// The number and order of rows must not depend on the sources or on `loading`: the dialog creates
// its labels from one call and refills them by index from another.
QList<QPair<QString, QString>> symbolInfoRows(const SymbolInfoSources& s, bool loading) {
    const SymbolTradeContext* c = s.context ? &*s.context : nullptr;
    const SymbolSetting* r = s.record ? &*s.record : nullptr;
    // The context's expiry is shown as received; only the record's and the item's are put into the
    // short form.
    QString expiry = c ? c->expiryDate.trimmed() : QString();
    if (expiry.isEmpty() && r && !r->expiryDate.trimmed().isEmpty())
        expiry = symbolInfoDdMmYy(r->expiryDate.trimmed());
    if (expiry.isEmpty() && s.item.expiry && s.item.expiry->isValid())
        expiry = s.item.expiry->toString(QStringLiteral("dd/MM/yy"));
    if (expiry.isEmpty())
        expiry = QStringLiteral("N/A");
    // Without a context this is a default group, and its numbers are what the limit rows show once
    // loading is over.
    const SymbolTradeGroupSymbol group = c ? c->groupSymbol : SymbolTradeGroupSymbol{};
    return {
        {QStringLiteral("Exchange Name"),
         firstText({c ? c->exchangeName : QString(), r ? r->exchangeName : QString()}, s.item.exchange)},
        {QStringLiteral("Symbol Name"),
         firstText({c ? c->symbol : QString(), r ? r->symbol : QString()}, s.item.symbol)},
        {QStringLiteral("Expiry Date"), expiry},
        {QStringLiteral("Lotsize"), orLoading(lotSizeText(s, loading), loading)},
        {QStringLiteral("Trade Margin"), orLoading(tradeMarginText(s, loading), loading)},
        {QStringLiteral("Trade Attribute"), orLoading(tradeAttributeText(s, loading), loading)},
        {QStringLiteral("Odd Lot Trade"),
         loading ? kLoadingText : (c && c->oddLot ? QStringLiteral("Yes") : QStringLiteral("No"))},
        {QStringLiteral("Max Qty."), limitText(loading, group.quantityMax)},
        {QStringLiteral("Breakup Qty."), limitText(loading, group.breakQuantity)},
        {QStringLiteral("Max Lot"), limitText(loading, group.lotMax)},
        {QStringLiteral("Breakup Lot"), limitText(loading, group.breakUpLot)},
    };
}

// `values` follows the order of symbolInfoRows; the labels belong to their parent widgets.
// `loading` goes from true to false once and never back.
class SymbolInfoDialog::Impl {
public:
    SymbolInfoServices services;
    SymbolInfoSources sources;
    bool loading = true;
    QList<QLabel*> values;
};

namespace {

// The parameters are taken by value so that the coroutine keeps its own copies across suspensions.
// `done` runs at most once, and not at all when the dialog is gone. A failed request just leaves
// its source empty.
QCoro::Task<>
loadSymbolInfo(QPointer<SymbolInfoDialog> dialog, SymbolInfoServices services, MarketItem item,
               std::function<void(std::optional<SymbolSetting>, std::optional<SymbolTradeContext>)> done) {
    // Only the plain loaded state lends its records and exchanges.
    const MarketWatchData* state = services.marketWatch ? plainLoadedStateOf(services.marketWatch->state()) : nullptr;
    // Both reads of `state` come before the first co_await; the bloc may replace its state during
    // a wait, so don't use the pointer further down.
    std::optional<SymbolSetting> record = settingFromExchangeSymbols(state, item);
    const std::optional<qint64> exchangeId = exchangeIdOf(state, item.exchange);
    // The item's own positive id wins over the record's; 0 stands for no id.
    auto idOf = [&item](const std::optional<SymbolSetting>& r) -> qint64 {
        if (item.symbolId && *item.symbolId > 0)
            return *item.symbolId;
        return r ? r->symbolId : 0;
    };
    qint64 symbolId = idOf(record);
    // The service is asked only when the loaded symbols had no match.
    if (!record && services.symbolSettings) {
        auto lookup = services.symbolSettings->findSymbolSetting(item.exchange, exchangeId, item.symbol,
                                                                 item.symbolId.value_or(0));
        Result<std::optional<SymbolSetting>> found = co_await lookup;
        if (!dialog)
            co_return;
        if (found.isOk())
            record = found.value();
        // Worked out again, because the record just found may supply the id that the item lacks.
        symbolId = idOf(record);
    }
    std::optional<SymbolTradeContext> context;
    // Without an id of at least 1 there is nothing to ask for, and the context stays absent.
    if (symbolId >= 1 && services.tradeContext) {
        auto load = services.tradeContext(symbolId);
        Result<SymbolTradeContext> loaded = co_await load;
        if (!dialog)
            co_return;
        if (loaded.isOk())
            context = loaded.value();
    }
    if (dialog)
        done(std::move(record), std::move(context));
}

} // namespace

SymbolInfoDialog::SymbolInfoDialog(SymbolInfoServices services, MarketItem item, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>()) {
    d->services = std::move(services);
    // Must be set before the rows are built below, as the first pass has no other source.
    d->sources.item = item;
    setObjectName(QStringLiteral("SymbolInfoDialog"));
    // The names and values in the theme's text colour, whatever the window's palette says.
    const auto recolour = [this] {
        QPalette shown = palette();
        shown.setColor(QPalette::WindowText, ThemePalette::of(this).role(VisualRole::text));
        setPalette(shown);
    };
    recolour();
    new ThemeFollower(this, recolour);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(0);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("symbolInfoDivider"));
    column->addWidget(divider);
    // In this first pass exchange, symbol and expiry already come from the item; the terms still
    // unknown show dots.
    for (const auto& [label, value] : symbolInfoRows(d->sources, true)) {
        auto* line = new QWidget(this);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 8, 0, 8);
        row->addWidget(makePlainLabel(label, PlainLabelOptions{}, line));
        row->addStretch(1);
        QLabel* shown = makePlainLabel(value, PlainLabelOptions{.weight = QFont::DemiBold}, line);
        row->addWidget(shown);
        d->values.append(shown);
        column->addWidget(line);
        auto* rule = new QFrame(this);
        rule->setFrameShape(QFrame::HLine);
        // Disabled, so that it is drawn in the palette's disabled colours, unlike the divider on
        // top.
        rule->setEnabled(false);
        column->addWidget(rule);
    }
    QPointer<SymbolInfoDialog> self(this);
    // A QCoro task starts at once and runs on without its returned object. If nothing has to be
    // waited for, the callback runs before this constructor returns, so isLoading() is the way to
    // tell whether loaded() has already been emitted.
    loadSymbolInfo(self, d->services, item,
                   [self](std::optional<SymbolSetting> record, std::optional<SymbolTradeContext> context) {
                       if (!self)
                           return;
                       // Sources and flag are stored before the signal, so that a slot on loaded()
                       // gets the final rows from rows().
                       self->d->sources.record = std::move(record);
                       self->d->sources.context = std::move(context);
                       self->d->loading = false;
                       const QList<QPair<QString, QString>> rows = symbolInfoRows(self->d->sources, false);
                       // Only values are rewritten; the names set in the constructor stay.
                       for (int i = 0; i < rows.size() && i < self->d->values.size(); ++i)
                           self->d->values[i]->setText(rows[i].second);
                       Q_EMIT self->loaded();
                   });
}

// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
SymbolInfoDialog::~SymbolInfoDialog() = default;

bool SymbolInfoDialog::isLoading() const {
    return d->loading;
}

QList<QPair<QString, QString>> SymbolInfoDialog::rows() const {
    // Computed afresh from the sources, not read back from the labels.
    return symbolInfoRows(d->sources, d->loading);
}

CommonDialog* SymbolInfoDialog::show(QWidget* context, const SymbolInfoServices& services, const MarketItem& item) {
    if (!context)
        return nullptr;
    // The title is the key: a second open replaces the first.
    for (CommonDialog* open : CommonDialog::openDialogs(context))
        if (open->title() == QLatin1String(kTitle))
            CommonDialog::closeDialogs({QPointer<CommonDialog>(open)});
    CommonDialogOptions options;
    options.title = QString::fromLatin1(kTitle);
    // Loading starts with this construction, before the frame is on screen.
    options.content = new SymbolInfoDialog(services, item);
    options.width = 360;
    options.showButtons = false;
    // No padding from the frame: the content's own layout already keeps 16 pixels at the sides.
    options.contentPadding = QMargins(0, 0, 0, 0);
    const ThemePalette palette = ThemePalette::of(context);
    // The frame writes the title in white, so the header is the deep end of the accent in
    // either theme (the raised surface is near white in the light one).
    options.headerColor = palette.role(VisualRole::accentDeep);
    options.backgroundColor = palette.role(VisualRole::surface);
    return CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
