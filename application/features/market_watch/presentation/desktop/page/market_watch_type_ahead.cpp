/*
 * Gathers typed characters into a short-lived query and finds the rows it, a selection or an
 * exchange and symbol refer to. Key presses are filtered to single ASCII letters and digits,
 * appended to the buffer and dropped again by a single-shot timer. Matching compares text with
 * white space and case removed, so a query typed without blanks still finds a title that has them.
 * The lookups return copies of rows, searching the filtered list before the full one.
 */
#include "features/market_watch/presentation/desktop/page/market_watch_type_ahead.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>

namespace brakenvale {

MarketWatchTypeAheadController::MarketWatchTypeAheadController(std::chrono::milliseconds resetAfter)
    : m_resetAfter(resetAfter) {}

MarketWatchTypeAheadController::~MarketWatchTypeAheadController() {
    // The timer has no parent, so it is deleted here; its timeout handler captures this and must
    // not outlive the controller. Deleting null is harmless when nothing was ever typed.
    delete m_timer.data();
}

std::optional<QString> MarketWatchTypeAheadController::absorbCharacter(const QString& text) {
    if (text.size() != 1)
        return std::nullopt;
    const char16_t c = text.at(0).unicode();
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    // A rejected character leaves both the buffer and a running countdown as they were.
    if (!letter && !digit)
        return std::nullopt;
    if (!m_timer) {
        m_timer = new QTimer();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.data(), &QTimer::timeout, m_timer.data(), [this] { reset(); });
    }
    // Each accepted character restarts the full wait, so typing "g" then "o" within it returns
    // "G", then "GO".
    m_timer->stop();
    m_buffer.append(text.toUpper());
    m_timer->start(m_resetAfter);
    return m_buffer;
}

std::optional<QString> MarketWatchTypeAheadController::absorbCharacter(const QKeyEvent& event) {
    const std::optional<QString> c = characterFromEvent(event);
    return c ? absorbCharacter(*c) : std::nullopt;
}

void MarketWatchTypeAheadController::reset() {
    if (m_timer)
        m_timer->stop();
    m_buffer.clear();
}

bool MarketWatchTypeAheadController::hasBlockingModifier(Qt::KeyboardModifiers modifiers) {
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
}

std::optional<QString> MarketWatchTypeAheadController::characterFromEvent(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress || hasBlockingModifier(event.modifiers()) || event.text().isEmpty())
        return std::nullopt;
    return event.text();
}

QString normalizeMarketWatchSearchText(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString out = text;
    return out.remove(blanks).toLower();
}

bool marketWatchItemMatchesTypeAhead(const QString& label, const MarketItem& row, const QString& query) {
    const QString q = normalizeMarketWatchSearchText(query);
    // Every string contains the empty string, so without this test a blank query would match every
    // row.
    if (q.isEmpty())
        return false;
    const QString candidates[] = {row.symbol, label, row.title, row.exchange + row.symbol,
                                  row.exchange + QLatin1Char(' ') + row.symbol};
    for (const QString& candidate : candidates)
        if (normalizeMarketWatchSearchText(candidate).contains(q))
            return true;
    return false;
}

int findMarketWatchTypeAheadIndex(const QList<MarketItem>& rows, const std::function<QString(const MarketItem&)>& label,
                                  const QString& query, int start) {
    const int n = int(rows.size());
    if (query.isEmpty() || n == 0)
        return -1;
    // Any negative start means "before the first row"; clamping to -1 makes the scan begin at 0
    // and keeps the remainder below from going negative.
    if (start < 0)
        start = -1;
    for (int i = 0; i < n; ++i) {
        // With n = 5 and start = 3 the order is 4, 0, 1, 2, 3, so repeating a search moves on to
        // the next match before returning to the current row.
        const int candidate = (start + 1 + i) % n;
        const MarketItem& row = rows[candidate];
        if (marketWatchItemMatchesTypeAhead(label ? label(row) : row.symbol, row, query))
            return candidate;
    }
    return -1;
}

QString marketWatchRowLabel(const MarketItem& row) {
    const QString title = row.title.trimmed();
    return title.isEmpty() ? row.symbol : title;
}

std::optional<MarketItem> resolveSelectedMarketWatchItem(const MarketWatchData& loaded) {
    if (!loaded.selectedItemId || *loaded.selectedItemId == QLatin1String("__top__"))
        return std::nullopt;
    // The full list comes second so that a selected row hidden by the filter is still found.
    for (const QList<MarketItem>* rows : {&loaded.filteredItems, &loaded.items})
        for (const MarketItem& row : *rows)
            if (row.id == *loaded.selectedItemId)
                return row;
    return std::nullopt;
}

namespace {
QString lookupKey(const QString& text) {
    return text.trimmed().toUpper().remove(QLatin1Char(' '));
}
} // namespace

std::optional<MarketItem> findMatchingMarketWatchItem(const MarketWatchData& loaded, const QString& exchange,
                                                      const QString& symbol) {
    const QString wantedSymbol = lookupKey(symbol);
    // Without this, an empty symbol would match a row whose own symbol is empty.
    if (wantedSymbol.isEmpty())
        return std::nullopt;
    const QString wantedExchange = lookupKey(exchange);
    // With no exchange given, the first row with the symbol wins, so list order decides between
    // exchanges.
    for (const QList<MarketItem>* rows : {&loaded.filteredItems, &loaded.items})
        for (const MarketItem& row : *rows)
            if (lookupKey(row.symbol) == wantedSymbol &&
                (wantedExchange.isEmpty() || lookupKey(row.exchange) == wantedExchange))
                return row;
    return std::nullopt;
}

} // namespace brakenvale
