#include "features/market_watch/presentation/desktop/panels/ticker_strip.h"

#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"
#include "core/widgets/common/animation_beat.h"
#include "core/widgets/desktop/table/live_cell_text.h"
#include "features/market_watch/domain/market_keys.h"
#include "features/market_watch/presentation/desktop/panels/panel_lookups.h"
#include "features/market_watch/presentation/market_watch_bloc.h"
#include "features/market_watch/presentation/market_watch_events.h"
#include "features/market_watch/presentation/spot_index_ticker_bloc.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace brakenvale {

namespace {

constexpr double kTickerStripSpeed = 42;
constexpr int kTickerStripMinPeriodMs = 10'000;
// On every twelfth beat of the UI thread's animation beat, a step of about 24 whole pixels every
// 576 ms at the strip's 42 px/s: the tiles move in steps a person reads as they stand, and the
// window at rest draws the strip on the wakes its quotes make anyway. A beat that falls due
// within half a step of a tick's wake runs on it (AnimationBeat), so with quotes
// ticking twice a second the strip steps on each tick, about 21 pixels, and wakes the program
// for nothing else. The connection dot draws on the same beats, so both repaint in one pass.
constexpr int kTickerStripEveryBeats = 12;
constexpr int kTickerStripFrameMs = AnimationBeat::kBeatMs * kTickerStripEveryBeats;
constexpr double kTickerStripFade = 18;
constexpr int kTickerStripHeight = 28;
constexpr double kTileGap = 22;

// The tiles' texts in the bold font, measured and drawn from the font's glyph table, without a
// layout: prices change on every tick and a new set of quotes is measured and drawn again, so a
// text costs glyph look-ups, not shaping. A text the table cannot draw (a label in another
// script) is laid out by the painter; its advance is measured once and kept. Advances are whole
// pixels, so that the segment is a whole number of pixels wide and its copies meet at the same
// columns wherever the scroll stands.
class TileTexts {
public:
    int advance(const QPaintDevice* device, const QFont& bold, const QString& text) {
        if (const std::optional<double> fast = m_glyphs.width(device, bold, text))
            return int(std::lround(*fast));
        if (const auto it = m_laidOut.constFind(text); it != m_laidOut.constEnd())
            return *it;
        if (m_laidOut.size() >= kKept)
            m_laidOut.clear();
        return *m_laidOut.insert(text, QFontMetrics(bold, device).horizontalAdvance(text));
    }
    void draw(QPainter& painter, const QFont& bold, QPointF baseline, const QString& text) {
        m_glyphs.drawAt(painter, bold, baseline, text);
    }
    void clear() { m_laidOut.clear(); }

private:
    static constexpr qsizetype kKept = 512;
    LiveCellText m_glyphs;
    QHash<QString, int> m_laidOut;
};

QString tickerKey(const QString& symbol) {
    return market_keys::liveQuoteKey(symbol);
}

struct FoundQuote {
    double bid = 0;
    double ask = 0;
    double last = 0;
    double changePercent = 0;
};

// The entry's quote as the order ticket finds one (the program's one symbol matcher: the exact
// key first, never a neighbouring instrument such as GOLDM for GOLD), else the best matching row.
std::optional<FoundQuote> quoteForKey(const MarketWatchData& state, const QString& key) {
    TradeMarketSnapshot snapshot;
    snapshot.items = state.items;
    snapshot.filteredItems = state.filteredItems;
    snapshot.watchlistData = state.watchlistData;
    snapshot.liveQuotesBySymbol = state.liveQuotesBySymbol;
    if (const std::optional<MarketQuoteTick> quote = liveQuoteForSymbol(snapshot, key))
        return FoundQuote{quote->bid, quote->ask, quote->last, quote->changePercent};
    if (const std::optional<MarketItem> row = findMarketWatchItem(snapshot, QString(), key))
        return FoundQuote{row->buyPrice, row->sellPrice, row->ltp, row->netChangePercent};
    return std::nullopt;
}

// The money text of a positive price with its thousands grouped the western way (1,234.50).
QString thousandsGrouped(double value) {
    QString text = realToFixed(value);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    for (qsizetype at = (point < 0 ? text.size() : point) - 3; at > 0; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text;
}

QString trimmedDecimals(double value) {
    QString text = thousandsGrouped(value);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

// A text of the segment as it was drawn: where, in which colour.
struct SegmentPart {
    QString text;
    QColor colour;
    double x = 0;
    int advance = 0;
    bool operator==(const SegmentPart&) const = default;
};

} // namespace

QString MarketTickerQuote::formatPrice(double value) {
    if (!(value > 0))
        return QStringLiteral("--");
    if (value >= 1000)
        return thousandsGrouped(value);
    if (value >= 1)
        return trimmedDecimals(value);
    return NumberFormatter::formatMarketWatchPrice(value);
}

QString MarketTickerQuote::formattedBid() const {
    return formatPrice(bid > 0 ? bid : last);
}

QString MarketTickerQuote::formattedAsk() const {
    return formatPrice(ask > 0 ? ask : last);
}

QString MarketTickerQuote::formattedPercent() const {
    return (changePercent > 0 ? QStringLiteral("+") : QString()) + realToFixed(std::fabs(changePercent)) +
           QLatin1Char('%');
}

QList<MarketTickerQuote> mapSpotIndexQuotes(const QList<SpotIndexEntry>& entries, const MarketWatchState& state) {
    const MarketWatchData* loaded = loadedStateForReaders(state);
    QList<MarketTickerQuote> out;
    for (const SpotIndexEntry& entry : entries) {
        MarketTickerQuote quote;
        const QString key = tickerKey(entry.symbol);
        quote.label = (entry.title.trimmed().isEmpty() ? entry.symbol : entry.title).trimmed();
        if (loaded && !key.isEmpty()) {
            if (const std::optional<FoundQuote> found = quoteForKey(*loaded, key)) {
                quote.bid = found->bid;
                quote.ask = found->ask;
                quote.changePercent = found->changePercent;
                if (found->last > 0)
                    quote.last = found->last;
                else if (found->bid > 0 && found->ask > 0)
                    quote.last = (found->bid + found->ask) / 2;
                else if (found->bid > 0)
                    quote.last = found->bid;
                else
                    quote.last = found->ask;
            }
        }
        if (!quote.label.isEmpty())
            out.append(quote);
    }
    return out;
}

int tickerPeriodMs(double segmentWidth, double speed) {
    if (speed <= 0)
        return kTickerStripMinPeriodMs;
    return std::max(kTickerStripMinPeriodMs, int(std::lround(segmentWidth / speed * 1000.0)));
}

int tickerSegmentCount(double visibleWidth, double segmentWidth) {
    if (segmentWidth <= 0)
        return 2;
    // The whole number just above (visible + segment) / segment, plus one.
    return std::max(2, int(std::floor((visibleWidth + segmentWidth) / segmentWidth)) + 2);
}

class MarketWatchTickerStrip::Impl {
public:
    explicit Impl(std::function<void()> frame) : frames(kTickerStripEveryBeats, std::move(frame)) {}

    QList<MarketTickerQuote> quotes;
    QStringList labels;
    double speed = kTickerStripSpeed;
    double segmentWidth = 0;
    int periodMs = 0;
    double progress = 0;
    bool placeholder = false;
    AnimationBeat frames;
    TileTexts texts; // in the strip's font made bold
    // One segment of tiles drawn once and copied side by side on every frame; drawn again when
    // the quotes, the palette, the font or the pixel ratio change. Over a backdrop of one colour
    // the segment is drawn on that colour, and a frame is opaque copies and the two fades.
    QPixmap segment;
    bool segmentStale = true; // the quotes changed since it was drawn: drawn again, in place
    bool segmentHasBackdrop = false;
    QPixmap fadeLeft;
    QPixmap fadeRight;
    int shownOffset = INT_MIN; // the whole-pixel scroll offset last painted
    QElapsedTimer sinceFrame;  // since the last frame of the running scroll (invalid: none yet)
    // The nearest ancestor that fills its background: the strip paints that background itself,
    // so that a frame repaints the strip alone and none of the widgets behind it.
    QPointer<QWidget> backdrop;

    std::vector<SegmentPart> segmentParts; // the texts the segment shows, where it drew them
    QColor segmentBackdrop;                // the colour it was drawn on, when solid

    void dropPictures() {
        segmentParts.clear();
        segment = QPixmap();
        fadeLeft = QPixmap();
        fadeRight = QPixmap();
    }
};

MarketWatchTickerStrip::MarketWatchTickerStrip(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>([this] { frame(); })) {
    setObjectName(QStringLiteral("MarketWatchTickerStrip"));
    setFixedHeight(kTickerStripHeight);
    // Opaque once shown over an ancestor that fills its background (see showEvent).
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

MarketWatchTickerStrip::~MarketWatchTickerStrip() = default;

namespace {

double tileWidth(const QPaintDevice* device, const QFont& bold, TileTexts& texts, const MarketTickerQuote& q) {
    return texts.advance(device, bold, q.label) + texts.advance(device, bold, q.formattedBid()) +
           texts.advance(device, bold, q.formattedAsk()) + texts.advance(device, bold, q.formattedPercent()) + 3 * 8 +
           kTileGap;
}

} // namespace

void MarketWatchTickerStrip::setQuotes(const QList<MarketTickerQuote>& quotes) {
    if (quotes == d->quotes && !d->segment.isNull() && !d->segmentStale)
        return; // the same picture
    d->quotes = quotes;
    d->segmentStale = true;
    QStringList labels;
    for (const MarketTickerQuote& q : quotes)
        labels.append(q.label);
    // Every set of quotes is measured, not only a new set of labels: prices that arrive after
    // the first "--" make the tiles wider, and segments drawn at the old width would overlap.
    // The scroll's progress is kept.
    d->labels = labels;
    QFont bold = font();
    bold.setBold(true);
    double width = 0;
    for (const MarketTickerQuote& q : quotes)
        width += tileWidth(this, bold, d->texts, q);
    if (width > 0 && std::fabs(width - d->segmentWidth) > 1) {
        d->segmentWidth = width;
        d->periodMs = tickerPeriodMs(d->segmentWidth, d->speed);
    }
    if (quotes.isEmpty()) {
        d->segmentWidth = 0;
        d->periodMs = 0;
    }
    if (d->quotes.isEmpty() || d->segmentWidth <= 0) {
        d->frames.stop();
        d->sinceFrame.invalidate();
        d->progress = 0;
    } else if (isVisible()) {
        d->frames.start();
    }
    // While it scrolls, the next frame shows the new quotes (within a beat): a repaint of its
    // own would draw the whole strip once more between two frames.
    d->shownOffset = INT_MIN;
    if (!d->frames.isActive())
        update();
}

const QList<MarketTickerQuote>& MarketWatchTickerStrip::quotes() const {
    return d->quotes;
}

void MarketWatchTickerStrip::setSpeed(double pixelsPerSecond) {
    d->speed = pixelsPerSecond;
    d->periodMs = d->segmentWidth > 0 ? tickerPeriodMs(d->segmentWidth, d->speed) : 0;
}

double MarketWatchTickerStrip::segmentWidth() const {
    return d->segmentWidth;
}

int MarketWatchTickerStrip::periodMs() const {
    return d->periodMs;
}

double MarketWatchTickerStrip::progress() const {
    return d->progress;
}

void MarketWatchTickerStrip::frame() {
    // The beat's frames come half a step to a step apart (on wakes the program has anyway): the
    // scroll moves by the time since the last frame, so that its speed stays the same.
    const qint64 since = d->sinceFrame.isValid() ? d->sinceFrame.restart() : kTickerStripFrameMs;
    if (!d->sinceFrame.isValid())
        d->sinceFrame.start();
    advance(int(std::clamp<qint64>(since, 0, 2 * kTickerStripFrameMs)));
}

void MarketWatchTickerStrip::advance(int ms) {
    if (d->periodMs <= 0)
        return;
    d->progress = std::fmod(d->progress + double(ms) / d->periodMs, 1.0);
    if (window()->isMinimized()) {
        d->frames.stop(); // a minimised window shows nothing; the show event starts it again
        d->sinceFrame.invalidate();
        return;
    }
    // Painted on the beat's own pass: a posted repaint would wake the event loop once more for
    // nothing else.
    if (int(std::lround(d->segmentWidth * d->progress)) != d->shownOffset)
        AnimationBeat::paint(*this);
}

void MarketWatchTickerStrip::setPlaceholder(bool placeholder) {
    if (placeholder == d->placeholder)
        return; // every new set of quotes sets it again
    d->placeholder = placeholder;
    update();
}

bool MarketWatchTickerStrip::isPlaceholder() const {
    return d->placeholder;
}

QSize MarketWatchTickerStrip::sizeHint() const {
    return {600, kTickerStripHeight};
}

void MarketWatchTickerStrip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* backdrop = parentWidget();
    while (backdrop && !backdrop->autoFillBackground() && !backdrop->isWindow())
        backdrop = backdrop->parentWidget();
    d->backdrop = backdrop && backdrop->autoFillBackground() ? backdrop : nullptr;
    setAttribute(Qt::WA_OpaquePaintEvent, d->backdrop != nullptr);
    d->dropPictures();
    if (!d->quotes.isEmpty() && d->segmentWidth > 0)
        d->frames.start();
}

void MarketWatchTickerStrip::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    d->frames.stop();
    d->sinceFrame.invalidate();
}

void MarketWatchTickerStrip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::StyleChange)
        d->dropPictures();
    if (event->type() == QEvent::FontChange)
        d->texts.clear();
}

int MarketWatchTickerStrip::frameIntervalMs() const {
    return d->frames.intervalMs();
}

bool MarketWatchTickerStrip::isScrolling() const {
    return d->frames.isActive();
}

namespace {

// One segment of tiles as the strip shows it: label, bid, ask and change of every quote, on
// `backdrop` where one is given. Drawn into `picture` in place when it has the size (new prices
// of the same width), so that a tick makes no new picture; there only the texts that differ from
// `drawn` (what the picture shows) are cleared and drawn again: a tick changes a few prices, not
// the labels.
void tickerSegmentPicture(QPixmap& picture, std::vector<SegmentPart>& drawn, const QList<MarketTickerQuote>& quotes,
                          const QFont& font, const QPaintDevice* measured, TileTexts& texts,
                          const ThemePalette& palette, double width, int height, qreal ratio,
                          const std::optional<QColor>& backdrop) {
    const QSize size(int(std::ceil(width * ratio)) + 1, qRound(height * ratio));
    bool whole = true;
    if (picture.size() != size || picture.devicePixelRatio() != ratio) {
        picture = QPixmap(size);
        picture.setDevicePixelRatio(ratio);
    } else {
        whole = drawn.empty();
    }
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const double baseline = height / 2.0 + fm.ascent() / 2.0 - 1;
    const QColor labelColour = palette.role(VisualRole::brandInk);
    // Text tones, not the fill tones: a price reads at 4.5:1 on the bar in both themes.
    const QColor buy = palette.role(VisualRole::accentText);
    const QColor sell = palette.role(VisualRole::negative);
    std::vector<SegmentPart> parts;
    parts.reserve(std::size_t(quotes.size()) * 4);
    double x = 0;
    for (const MarketTickerQuote& q : quotes) {
        const std::pair<QString, QColor> tile[]{{q.label, labelColour},
                                                {q.formattedBid(), buy},
                                                {q.formattedAsk(), sell},
                                                {q.formattedPercent(), q.changePercent >= 0 ? buy : sell}};
        // Each text where the strip measured it, so that the tiles fill the segment's width.
        for (const auto& [text, colour] : tile) {
            const int advance = texts.advance(measured, bold, text);
            parts.push_back(SegmentPart{text, colour, x, advance});
            x += advance + 8;
        }
        x += kTileGap - 8;
    }
    // In place only where every text keeps its place and width: a text of another width moves
    // the ones after it.
    if (!whole && drawn.size() == parts.size()) {
        for (std::size_t i = 0; i < parts.size() && !whole; ++i)
            whole = parts[i].x != drawn[i].x || parts[i].advance != drawn[i].advance;
    } else {
        whole = true;
    }
    if (whole)
        picture.fill(backdrop.value_or(Qt::transparent));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(bold);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const SegmentPart& part = parts[i];
        if (!whole) {
            if (part == drawn[i])
                continue;
            // The text's own room, with what its glyphs may reach of the gaps beside it.
            const QRectF room(part.x - 2, 0, part.advance + 5, height);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(room, backdrop.value_or(Qt::transparent));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        p.setPen(part.colour);
        texts.draw(p, bold, QPointF(part.x, baseline), part.text);
    }
    drawn = std::move(parts);
}

// One end's fade between the bar's colour and clear: clear towards the right when `clearsToRight`.
QPixmap tickerFade(const QColor& back, double fade, int height, qreal ratio, bool clearsToRight) {
    QPixmap picture(int(std::ceil(fade * ratio)), qRound(height * ratio));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    QColor clear = back;
    clear.setAlpha(0);
    QLinearGradient gradient(0, 0, fade, 0);
    gradient.setColorAt(0, clearsToRight ? back : clear);
    gradient.setColorAt(1, clearsToRight ? clear : back);
    p.fillRect(QRectF(0, 0, fade, height), gradient);
    return picture;
}

} // namespace

void MarketWatchTickerStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto fillBackdrop = [&] {
        if (!d->backdrop)
            return;
        p.setBrushOrigin(-mapTo(d->backdrop, QPoint(0, 0)));
        p.fillRect(rect(), d->backdrop->palette().brush(d->backdrop->backgroundRole()));
        p.setBrushOrigin(0, 0);
    };
    if (d->placeholder) {
        fillBackdrop();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemePalette::of(this).role(VisualRole::loaderBone));
        double x = 8;
        for (int group = 0; group < 6; ++group) {
            for (int bar = 0; bar < 3; ++bar) {
                const double w = bar == 0 && group % 2 == 1 ? 56 : 34;
                p.drawRoundedRect(QRectF(x, 9, w, 10), 5, 5);
                x += w + 6;
            }
            x += 18;
        }
        return;
    }
    if (d->quotes.isEmpty()) {
        fillBackdrop();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const double segmentWidth = std::max(1.0, d->segmentWidth);
    if (d->segmentStale || d->segment.isNull() || d->segment.devicePixelRatio() != ratio ||
        d->segment.height() != qRound(height() * ratio)) {
        std::optional<QColor> solid;
        if (d->backdrop) {
            const QBrush brush = d->backdrop->palette().brush(d->backdrop->backgroundRole());
            if (brush.style() == Qt::SolidPattern && brush.color().alpha() == 255)
                solid = brush.color();
        }
        const ThemePalette palette = ThemePalette::of(this);
        if (solid.has_value() != d->segmentHasBackdrop || (solid && d->segmentBackdrop != *solid))
            d->segmentParts.clear(); // drawn on another backdrop: drawn whole
        d->segmentBackdrop = solid.value_or(QColor());
        tickerSegmentPicture(d->segment, d->segmentParts, d->quotes, font(), this, d->texts, palette, segmentWidth,
                             height(), ratio, solid);
        d->segmentStale = false;
        d->segmentHasBackdrop = solid.has_value();
        if (d->fadeLeft.isNull() || d->fadeLeft.devicePixelRatio() != ratio ||
            d->fadeLeft.height() != qRound(height() * ratio)) {
            const QColor back = palette.role(VisualRole::surface);
            d->fadeLeft = tickerFade(back, kTickerStripFade, height(), ratio, true);
            d->fadeRight = tickerFade(back, kTickerStripFade, height(), ratio, false);
        }
    }
    if (!d->segmentHasBackdrop)
        fillBackdrop();
    // Whole pixels, so that the segment is copied, never resampled; copies left to right, each
    // covering the column its neighbour's picture leaves over.
    const int shift = d->segmentWidth > 0 ? int(std::lround(d->segmentWidth * d->progress)) : 0;
    d->shownOffset = shift;
    const int count = tickerSegmentCount(width(), segmentWidth);
    for (int i = 0; i < count; ++i) {
        const double x = std::round(i * segmentWidth) - shift;
        if (x >= width())
            break;
        if (x + segmentWidth + 1 > 0)
            p.drawPixmap(QPointF(x, 0), d->segment);
    }
    // Both ends fade into the bar; the fade takes no pointer events of its own.
    p.drawPixmap(QPointF(0, 0), d->fadeLeft);
    p.drawPixmap(QPointF(width() - kTickerStripFade, 0), d->fadeRight);
}

class SpotIndexTickerSection::Impl {
public:
    SpotIndexTickerSection* q = nullptr;
    std::shared_ptr<SpotIndexTickerBloc> spotIndex;
    QPointer<MarketWatchBloc> marketWatch;
    MarketWatchTickerStrip* strip = nullptr;
    std::optional<bool> reported;
    std::optional<bool> pending;
    bool hadLoaded = false;
    QHash<QString, MarketQuoteTick> lastQuotes; // of the entries' keys

    const QList<SpotIndexEntry>* entries() const {
        const SpotIndexTickerState& state = spotIndex->state();
        return state.status == LoadStatus::loaded ? &state.entries : nullptr;
    }

    // The symbols this section holds live quotes for, in the market watch's session `heldEpoch`
    // (a session reset drops them there).
    QStringList held;
    quint64 heldEpoch = 0;

    bool holds() const { return !held.isEmpty() && marketWatch && heldEpoch == marketWatch->sessionEpoch(); }

    // Holds the entries' symbols, then lets go of what it held before: the market watch counts
    // each holder's holds, so every new hold replaces the last and symbols still shown stay.
    void subscribe() {
        const QList<SpotIndexEntry>* list = entries();
        if (list && list->isEmpty())
            release();
        if (!list || list->isEmpty() || !marketWatch || marketWatch->isClosed())
            return;
        QStringList symbols;
        for (const SpotIndexEntry& e : *list)
            symbols.append(e.symbol);
        const QStringList previous = holds() ? held : QStringList();
        marketWatch->add(SubscribeSymbolsForLiveQuotesEvent{symbols});
        held = symbols;
        heldEpoch = marketWatch->sessionEpoch();
        if (!previous.isEmpty())
            marketWatch->add(ReleaseLiveQuotesSymbolsEvent{previous});
    }

    void release() {
        if (holds() && !marketWatch->isClosed())
            marketWatch->add(ReleaseLiveQuotesSymbolsEvent{held});
        held.clear();
    }

    void report(bool takesSpace) {
        if (pending == takesSpace || (!pending && reported == takesSpace))
            return;
        pending = takesSpace;
        QPointer<SpotIndexTickerSection> self(q);
        QTimer::singleShot(0, q, [self] {
            if (!self || !self->d->pending)
                return;
            const bool value = *self->d->pending;
            self->d->pending.reset();
            if (self->d->reported == value)
                return;
            self->d->reported = value;
            Q_EMIT self->takesSpaceChanged(value);
        });
    }

    // Whether a live quote of one of the entries changed since the last rebuild.
    bool quotesChanged() {
        QHash<QString, MarketQuoteTick> now;
        const MarketWatchData* loaded = marketWatch ? loadedStateForReaders(marketWatch->state()) : nullptr;
        if (loaded && entries())
            for (const SpotIndexEntry& e : *entries()) {
                const QString key = tickerKey(e.symbol);
                const auto it = loaded->liveQuotesBySymbol.constFind(key);
                if (it != loaded->liveQuotesBySymbol.constEnd())
                    now.insert(key, *it);
            }
        if (now == lastQuotes && !lastQuotes.isEmpty())
            return false;
        lastQuotes = now;
        return true;
    }

    void render(bool force) {
        const SpotIndexTickerState& state = spotIndex->state();
        if (state.status == LoadStatus::initial || state.status == LoadStatus::loading) {
            report(true);
            strip->setPlaceholder(true);
            strip->setVisible(true);
            return;
        }
        const QList<SpotIndexEntry>* list = entries();
        if (!list || list->isEmpty()) {
            report(false);
            strip->setVisible(false);
            return;
        }
        if (!force && !quotesChanged())
            return;
        const QList<MarketTickerQuote> quotes =
            mapSpotIndexQuotes(*list, marketWatch ? marketWatch->state() : MarketWatchState{});
        report(true);
        strip->setVisible(true);
        strip->setPlaceholder(quotes.isEmpty());
        strip->setQuotes(quotes);
    }
};

SpotIndexTickerSection::SpotIndexTickerSection(std::shared_ptr<SpotIndexTickerBloc> spotIndex,
                                               MarketWatchBloc& marketWatch, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>()) {
    d->q = this;
    d->spotIndex = std::move(spotIndex);
    d->marketWatch = &marketWatch;
    setObjectName(QStringLiteral("SpotIndexTickerSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    d->strip = new MarketWatchTickerStrip(this);
    d->strip->setSpeed(kTickerStripSpeed);
    column->addWidget(d->strip);
    d->hadLoaded = loadedStateForReaders(marketWatch.state()) != nullptr;
    connect(d->spotIndex.get(), &SpotIndexTickerBloc::stateChanged, this, [this] {
        if (d->entries())
            d->subscribe();
        d->render(true);
    });
    connect(&marketWatch, &MarketWatchBloc::stateChanged, this, [this] {
        const bool hasLoaded = d->marketWatch && loadedStateForReaders(d->marketWatch->state());
        if (hasLoaded && !d->hadLoaded && d->entries())
            d->subscribe();
        d->hadLoaded = hasLoaded;
        if (d->entries())
            d->render(false);
    });
    d->render(true);
    d->spotIndex->add(LoadSpotIndexTickerEvent{});
}

SpotIndexTickerSection::~SpotIndexTickerSection() {
    d->release();
}

MarketWatchTickerStrip* SpotIndexTickerSection::strip() const {
    return d->strip;
}

std::optional<bool> SpotIndexTickerSection::takesSpace() const {
    return d->reported;
}

} // namespace brakenvale
