/*
 * Fills two display-only panels of the order ticket: four margin figures in tiles that rearrange
 * to the width, and the open position of the ticket's symbol with its average price. search()
 * looks the position up through one of two coroutines, for the whole book or for one client, and
 * positionsChanged() keeps it current afterwards. Each search takes a number from m_loadNumber,
 * and an answer whose number is no longer the latest is dropped, so a slow read cannot overwrite a
 * newer symbol or client. Both panels colour their labels in paintEvent(), which keeps them in
 * step with the theme.
 */
#include "features/order_entry/presentation/desktop/trade_ticket_panels.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"
#include "core/widgets/common/plain_label.h"
#include "features/order_entry/domain/trade_symbol_resolution.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

// Called on each paint. Setting a palette schedules another repaint, so without the early return
// the panel would keep repainting itself.
void setLabelColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    if (p.color(QPalette::WindowText) == colour)
        return;
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// Writes the size without its sign and puts the side behind it: 1500 gives "1,500 BUY", -20 gives
// "20 SELL" and 0 a bare "0". A value within 1e-9 of a whole number counts as whole, so rounding
// noise brings no decimals.
QString netQuantityText(double qty) {
    const double magnitude = std::abs(qty);
    QString text = std::abs(magnitude - std::round(magnitude)) > 1e-9
                       ? realToFixed(magnitude)
                       : NumberFormatter::formatWithCommas(qint64(std::llround(magnitude)));
    if (qty > 0)
        text += QStringLiteral(" BUY");
    else if (qty < 0)
        text += QStringLiteral(" SELL");
    return text;
}

} // namespace

QString tradeMarginAmountText(double value) {
    return value == 0 ? QStringLiteral("0") : NumberFormatter::formatPrice(value);
}

// A value within 1e-12 of a whole number is printed as an integer: 25.0 reads "25", and 1000000 is
// not written with an exponent, which the shortest form below may choose.
QString tradeMarginNumberText(double value) {
    if (std::abs(value - std::round(value)) < 1e-12)
        return QString::number(std::llround(value));
    // The shortest text that reads back as the same number.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

TradeMarginStatsRow::TradeMarginStatsRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("trade_margin_stats_row"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    for (int i = 0; i < 4; ++i) {
        auto* tile = new QWidget(this);
        // Tiles of one width whatever their texts; a value still too long for its tile is cut.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        QLabel* caption =
            makePlainLabel(QString(), {.pixelSize = 13, .alignment = Qt::AlignHCenter, .wordWrap = true}, tile);
        QLabel* value = makePlainLabel(
            QString(), {.pixelSize = 18, .weight = QFont::DemiBold, .alignment = Qt::AlignHCenter, .elide = true},
            tile);
        caption->setObjectName(QStringLiteral("margin_caption_%1").arg(i));
        value->setObjectName(QStringLiteral("margin_value_%1").arg(i));
        column->addWidget(caption);
        column->addWidget(value);
        m_tiles.append(tile);
        m_captions.append(caption);
        m_values.append(value);
    }
    // The loop leaves the tiles outside the grid; arrangeTiles(), called at the end of
    // setFigures(), is what places them.
    setFigures(std::nullopt, false, 0, 0, 0);
}

// Runs after each change of the texts or the width, as both decide the number of columns. With a
// widest value of 90 and a gap of 10, four columns need 4 * 90 + 3 * 10 = 390 pixels and two need
// 190, so a row 360 wide gets two. Four are used while the row has no width yet.
void TradeMarginStatsRow::arrangeTiles() {
    auto* grid = static_cast<QGridLayout*>(layout());
    int widest = 0;
    for (QLabel* value : m_values)
        widest = std::max(widest, value->fontMetrics().horizontalAdvance(value->text()));
    const int gap = grid->horizontalSpacing();
    const int room = contentsRect().width();
    // Four tiles a row where the widest value fits, else two, else one a row: a long figure (a
    // nine-digit quantity's margin) is shown whole rather than cut.
    const int columns = room <= 0 || 4 * widest + 3 * gap <= room ? 4 : 2 * widest + gap <= room ? 2 : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget* tile : m_tiles)
        grid->removeWidget(tile);
    for (int i = 0; i < m_tiles.size(); ++i)
        grid->addWidget(m_tiles[i], i / columns, i % columns);
    // All four stretches are set, because a column no longer in use would otherwise keep its share
    // of the width.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, c < columns ? 1 : 0);
}

void TradeMarginStatsRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeTiles();
}

// Without a context the captions come from a default symbol and the figures are 0; while loading,
// the captions stay and each figure reads "...". The texts must be set before arrangeTiles(),
// which measures them.
void TradeMarginStatsRow::setFigures(const std::optional<SymbolTradeContext>& context, bool loading, qint64 quantity,
                                     double lot, double price) {
    const SymbolTradeGroupSymbol group = context ? context->groupSymbol : SymbolTradeGroupSymbol{};
    const QString dots = QStringLiteral("...");
    m_captions[0]->setText(QStringLiteral("Free Margin"));
    m_values[0]->setText(loading ? dots : tradeMarginAmountText(context ? context->marginSummary.freeMargin : 0));
    m_captions[1]->setText(QStringLiteral("Req Margin"));
    const double required = context ? calculateRequiredMargin(quantity, context->marginSettings, lot, price) : 0;
    m_values[1]->setText(loading ? dots : NumberFormatter::formatPrice(required));
    m_captions[2]->setText(group.breakupLabel());
    m_values[2]->setText(loading ? dots : tradeMarginNumberText(context ? group.displayBreakup() : 0));
    m_captions[3]->setText(group.maxLabel());
    m_values[3]->setText(loading ? dots : tradeMarginNumberText(context ? group.displayMax() : 0));
    arrangeTiles();
}

QString TradeMarginStatsRow::caption(int index) const {
    return m_captions.value(index) ? m_captions[index]->text() : QString();
}

QString TradeMarginStatsRow::valueText(int index) const {
    return m_values.value(index) ? m_values[index]->text() : QString();
}

void TradeMarginStatsRow::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    for (QLabel* c : m_captions)
        setLabelColour(c, palette.role(VisualRole::muted));
    for (QLabel* v : m_values)
        setLabelColour(v, palette.role(VisualRole::title));
}

TradeNetPositionSummary::TradeNetPositionSummary(NetPositionSource* source, QWidget* parent,
                                                 ClientPositions clientPositions)
    : QWidget(parent), m_source(source), m_clientPositions(std::move(clientPositions)) {
    setObjectName(QStringLiteral("trade_net_position_summary"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    m_openCaption = makePlainLabel(QStringLiteral("Open P"), {.pixelSize = 12}, this);
    m_open = makePlainLabel(
        QStringLiteral("0"),
        {.pixelSize = 14, .weight = QFont::DemiBold, .objectName = QStringLiteral("net_position_open")}, this);
    m_averageCaption =
        makePlainLabel(QStringLiteral("Avg Pricing"), {.pixelSize = 12, .alignment = Qt::AlignRight}, this);
    m_average = makePlainLabel(QStringLiteral("0"),
                               {.pixelSize = 14,
                                .weight = QFont::DemiBold,
                                .alignment = Qt::AlignRight,
                                .objectName = QStringLiteral("net_position_average")},
                               this);
    left->addWidget(m_openCaption);
    left->addWidget(m_open);
    right->addWidget(m_averageCaption);
    right->addWidget(m_average);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    setVisible(false);
    if (source)
        connect(source, &NetPositionSource::positionsChanged, this, &TradeNetPositionSummary::positionsChanged);
}

// Collects the names to look for, trimmed and without blanks or exact repeats. Spellings that
// differ in case both stay: a lookup of " ABC " and "ABC" with the symbol "ABC" and the title
// "Abc" gives "ABC" and "Abc".
QStringList TradeNetPositionSummary::effectiveLookupSymbols(const QStringList& lookup, const QString& symbol,
                                                            const QString& title) {
    QStringList out;
    for (const QString& s : lookup + QStringList{symbol, title}) {
        const QString t = s.trimmed();
        if (!t.isEmpty() && !out.contains(t))
            out.append(t);
    }
    return out;
}

// A position fits when its symbol or title equals one of the names, ignoring case, or passes
// symbolsLooselyMatch(). The names are not trimmed here, so they should come from
// effectiveLookupSymbols(). A blank target exchange switches the exchange test off.
bool TradeNetPositionSummary::matches(const NetPosition& position, const QString& exchange, const QStringList& lookup,
                                      bool exchangeRequired) {
    if (exchangeRequired && !exchange.trimmed().isEmpty() &&
        position.exchange.trimmed().compare(exchange.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    const QString title = position.symbolTitle.trimmed();
    const QString display = title.isEmpty() ? position.symbol.trimmed() : title;
    for (const QString& s : lookup) {
        if (position.symbol.trimmed().compare(s, Qt::CaseInsensitive) == 0 ||
            title.compare(s, Qt::CaseInsensitive) == 0 || display.compare(s, Qt::CaseInsensitive) == 0 ||
            symbolsLooselyMatch(position.symbol, s) || symbolsLooselyMatch(display, s) ||
            (!title.isEmpty() && symbolsLooselyMatch(title, s)))
            return true;
    }
    return false;
}

// Goes through the rows up to twice: a fitting row on the target's exchange wins wherever it
// stands, and only without one does the first row with a fitting symbol count. With the same
// symbol on exchanges X and Y, in that order, a target on Y gets the second row and a target on Z
// the first.
std::optional<NetPosition> TradeNetPositionSummary::bestMatch(const QList<NetPosition>& rows, const QString& exchange,
                                                              const QStringList& lookup) {
    for (bool exchangeRequired : {true, false})
        for (const NetPosition& p : rows)
            if (matches(p, exchange, lookup, exchangeRequired))
                return p;
    return std::nullopt;
}

bool TradeNetPositionSummary::hasSymbol() const {
    return !m_symbol.trimmed().isEmpty() || !m_title.trimmed().isEmpty() || (m_symbolId && *m_symbolId >= 1) ||
           !m_lookup.isEmpty();
}

// Sorted so that the same names in another order give the same key: "B" and "A" on exchange X
// become "X|A,B".
QString TradeNetPositionSummary::lookupKey(const QStringList& lookup) const {
    QStringList sorted = lookup;
    sorted.sort();
    return m_exchange.trimmed() + u'|' + sorted.join(u',');
}

void TradeNetPositionSummary::setTarget(const QString& exchange, const QString& symbol, const QString& title,
                                        std::optional<qint64> symbolId, const QStringList& lookupSymbols) {
    // Both comparisons must come before the fields are overwritten. A new title or symbol id alone
    // starts no search.
    const bool targetChanged = exchange != m_exchange || symbol != m_symbol;
    const bool lookupChanged = lookupSymbols != m_lookup;
    m_exchange = exchange;
    m_symbol = symbol;
    m_title = title;
    m_symbolId = symbolId;
    m_lookup = lookupSymbols;
    setVisible(hasSymbol());
    if (!hasSymbol())
        return;
    if (targetChanged) {
        // Never show the previous symbol's position, not even for a moment.
        m_position.reset();
        m_lastKey.clear();
        refreshLabels();
        search(true);
    } else if (lookupChanged) {
        // The symbol is the same and only its other names changed, so a shown position that still
        // fits may stay.
        search(false);
    }
    // The live merges run while the ticket shows a symbol (after the first search, which has
    // started the read when there was none).
    if (m_source && !m_follow.isActive())
        m_follow = m_source->follow();
}

void TradeNetPositionSummary::setClient(bool forClient, std::optional<qint64> profileId) {
    // Ids below 1 count as no client. This comes before the comparison so that 0 and an absent id
    // are the same state.
    if (profileId && *profileId < 1)
        profileId.reset();
    if (forClient == m_forClient && profileId == m_client)
        return;
    m_forClient = forClient;
    m_client = profileId;
    // Never the previous client's position, not even for a moment.
    m_position.reset();
    m_lastKey.clear();
    // Outdates any read still out, even when no new search follows, as in client mode without a
    // client.
    ++m_loadNumber;
    m_loading = false;
    refreshLabels();
    if (hasSymbol())
        search(true);
}

// Unforced, it skips the read when a position is shown and either the key is unchanged or the
// position fits the new names, whatever its exchange. Forced, it passes over both shortcuts, for a
// new target or client or a changed row.
void TradeNetPositionSummary::search(bool forced) {
    const QStringList lookup = effectiveLookupSymbols(m_lookup, m_symbol, m_title);
    if (lookup.isEmpty()) {
        m_loading = false;
        refreshLabels();
        return;
    }
    const QString key = lookupKey(lookup);
    if (!forced && key == m_lastKey && m_position)
        return;
    if (!forced && m_position && matches(*m_position, m_exchange, lookup, false)) {
        m_lastKey = key;
        return;
    }
    // Without a chosen client there is nothing to read, and the book's position must not stand in
    // for the client's.
    if (m_forClient && !m_client) {
        m_loading = false;
        refreshLabels();
        return;
    }
    const int number = ++m_loadNumber;
    // A position already shown stays until the answer comes; the dash appears only when there is
    // none to keep.
    if (!m_position) {
        m_loading = true;
        refreshLabels();
    }
    if (m_forClient)
        runClientSearch(QPointer<TradeNetPositionSummary>(this), m_clientPositions, *m_client, number, key, m_exchange,
                        lookup);
    else
        runSearch(QPointer<TradeNetPositionSummary>(this), m_source, number, key, m_exchange, lookup);
}

// Takes its arguments by value, since references into the caller could dangle once the coroutine
// waits, and the panel as a QPointer, since it may be deleted meanwhile.
QCoro::Task<> TradeNetPositionSummary::runClientSearch(QPointer<TradeNetPositionSummary> self, ClientPositions read,
                                                       qint64 profileId, int number, QString key, QString exchange,
                                                       QStringList lookup) {
    std::optional<NetPosition> answer;
    bool answered = false;
    if (read) {
        auto reading = read(profileId);
        const Result<QList<NetPosition>> result = co_await reading;
        answered = result.isOk();
        if (answered)
            answer = bestMatch(result.value(), exchange, lookup);
    }
    // Nothing of the panel may be touched before this check: it may be gone, or a newer search or
    // a change of client may have taken the number.
    if (!self || self->m_loadNumber != number)
        co_return;
    self->m_loading = false;
    // A read that failed keeps what is shown; one that found nothing shows a flat position.
    if (answered) {
        self->m_position = answer;
        self->m_lastKey = answer ? key : QString();
    }
    self->refreshLabels();
}

// Searches rows that are already loaded without waiting, and otherwise awaits a refresh. Unlike in
// the client's search, a read that finds no row leaves m_position as it was.
QCoro::Task<> TradeNetPositionSummary::runSearch(QPointer<TradeNetPositionSummary> self,
                                                 QPointer<NetPositionSource> source, int number, QString key,
                                                 QString exchange, QStringList lookup) {
    std::optional<NetPosition> answer;
    if (source && source->isLoaded()) {
        answer = bestMatch(source->positions(), exchange, lookup);
    } else if (source) {
        auto reading = source->refresh();
        const Result<QList<NetPosition>> result = co_await reading;
        if (result.isOk())
            answer = bestMatch(result.value(), exchange, lookup);
    }
    if (!self || self->m_loadNumber != number)
        co_return;
    self->m_loading = false;
    if (answer) {
        self->m_position = answer;
        self->m_lastKey = key;
    }
    self->refreshLabels();
}

// The rows moved (a fill, a close, a read, a sign-out): the shown position follows them, and a
// position that closed shows "0".
void TradeNetPositionSummary::positionsChanged() {
    if (!m_source || !hasSymbol())
        return;
    if (m_forClient) {
        // A change of the book's row of the symbol may be the client's: read the client's again.
        const QStringList lookup = effectiveLookupSymbols(m_lookup, m_symbol, m_title);
        const std::optional<NetPosition> bookRow =
            m_source->isLoaded() ? bestMatch(m_source->positions(), m_exchange, lookup) : std::nullopt;
        // Only a change in this symbol's row starts a client read, so movements of other symbols
        // cost none.
        if (bookRow != m_bookRow) {
            m_bookRow = bookRow;
            if (m_client)
                search(true);
        }
        return;
    }
    const QStringList lookup = effectiveLookupSymbols(m_lookup, m_symbol, m_title);
    if (lookup.isEmpty())
        return;
    if (!m_source->isLoaded()) {
        // Emptied: nothing of the ended session stays on screen.
        if (m_position) {
            m_position.reset();
            m_lastKey.clear();
            refreshLabels();
        }
        return;
    }
    ++m_loadNumber; // a search still out reads what is held now anyway
    m_loading = false;
    m_position = bestMatch(m_source->positions(), m_exchange, lookup);
    m_lastKey = m_position ? lookupKey(lookup) : QString();
    refreshLabels();
}

// Tells whether an order can only shrink the open position: with +10 open, selling 4 or 10 does,
// selling 12 would turn it round and buying 4 adds to it. The answer is no while a read is out,
// without a position, and for a quantity that is zero, negative or NaN.
bool TradeNetPositionSummary::onlyReduces(bool isSell, double quantity) const {
    if (m_loading || !m_position || !(quantity > 0))
        return false;
    const double open = m_position->netQty;
    return open != 0 && (open > 0) == isSell && quantity <= std::abs(open);
}

QString TradeNetPositionSummary::openText() const {
    return m_open->text();
}

QString TradeNetPositionSummary::averageText() const {
    return m_average->text();
}

void TradeNetPositionSummary::refreshLabels() {
    if (m_loading) {
        m_open->setText(QStringLiteral("—"));
        m_average->setText(QStringLiteral("—"));
    } else if (!m_position) {
        m_open->setText(QStringLiteral("0"));
        m_average->setText(QStringLiteral("0"));
    } else {
        m_open->setText(netQuantityText(m_position->netQty));
        m_average->setText(m_position->netAvgPrice != 0 ? NumberFormatter::formatPrice(m_position->netAvgPrice)
                                                        : QStringLiteral("0"));
    }
    // Needed because paintEvent() picks the colour for the side, which follows m_position and
    // m_loading and not the label's text.
    update();
}

void TradeNetPositionSummary::paintEvent(QPaintEvent*) {
    const ThemePalette palette = ThemePalette::of(this);
    const QColor muted = palette.role(VisualRole::muted);
    setLabelColour(m_openCaption, muted);
    setLabelColour(m_averageCaption, muted);
    // Counts as 0 while loading, so the dash is muted instead of taking the colour of a side.
    const double qty = m_position && !m_loading ? m_position->netQty : 0;
    setLabelColour(m_open, qty > 0   ? palette.role(VisualRole::accentText)
                           : qty < 0 ? palette.role(VisualRole::negative)
                                     : muted);
    setLabelColour(m_average, palette.role(VisualRole::title));
}

} // namespace brakenvale
