/*
 * Draws the two market watch tabs and keeps them in step with the watchlist bloc. Control runs in
 * a loop: a tap adds an event to the bloc, the bloc emits a new state, and the widget first
 * reports the move to the page or as a toast, then stores that state, then redraws the tabs from
 * it. A tap therefore never changes the highlight itself. Events that rendering itself calls for,
 * the first load and the fallback to "All", are posted through the event loop instead of being
 * added during the redraw.
 */
#include "features/market_watch/presentation/desktop/panels/watchlist_tabs.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "features/market_watch/presentation/watchlist_bloc.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kFavoritesName{"Favorites"};

// No id for -1 ("All") or for an index past the end of the ids, so callers can pass the selected
// index unchecked.
std::optional<QString> watchlistIdAt(const WatchlistState& state, int index) {
    if (index >= 0 && index < state.watchlistIds.size())
        return state.watchlistIds[index];
    return std::nullopt;
}

// One tab: capitals on one line, a gradient when selected, a border and a hover tint otherwise.
// A Tab stop (a click leaves the keyboard where it was): Space or Enter chooses it, and it wears
// the theme's focus ring while Tab has brought the keyboard to it.
class WatchlistTabButton final : public QWidget {
public:
    WatchlistTabButton(QString label, bool favourite, QWidget* parent)
        : QWidget(parent), m_label(std::move(label)), m_favourite(favourite) {
        // Gives the object names watchlistTab_All and watchlistTab_Favorites, which rest on the
        // label as passed in; the capitals are applied only when measuring and painting.
        setObjectName(QStringLiteral("watchlistTab_") + m_label);
        setAccessibleName(m_label);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }

    // Empty until the owner sets it, so both the mouse and the key handler test it before calling.
    std::function<void()> onTap;
    void setSelected(bool selected) {
        if (m_selected != selected) {
            m_selected = selected;
            update();
        }
    }
    bool isSelected() const { return m_selected; }
    const QString& label() const { return m_label; }

    // Measured in bold whether selected or not, so choosing a tab never moves its neighbour. A
    // label 40 px wide gives 68, or 86 with the 18 px kept for the star.
    QSize sizeHint() const override {
        QFont f = font();
        f.setBold(true);
        const int text = QFontMetrics(f).horizontalAdvance(m_label.toUpper());
        return {text + 28 + (m_favourite ? 18 : 0), 30};
    }

protected:
    void enterEvent(QEnterEvent*) override {
        m_hover = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        m_hover = false;
        update();
    }
    // The press makes this widget receive the release wherever it happens, so the position is
    // checked: dragging off the tab before letting go cancels the tap.
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a primary click taps; a right click does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // Other keys go to the base class, which leaves them unaccepted so that a parent can still
        // use them.
        if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
            QWidget::keyPressEvent(event);
            return;
        }
        event->accept();
        // A held key repeats; the repeats are accepted but ignored, so one press adds one event.
        if (!event->isAutoRepeat() && onTap)
            onTap();
    }
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QWidget::focusOutEvent(event);
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemePalette palette = ThemePalette::of(this);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor textColour;
        if (m_selected) {
            QLinearGradient fill(box.topLeft(), box.bottomRight());
            fill.setColorAt(0, palette.role(VisualRole::accentFill));
            fill.setColorAt(1, palette.role(VisualRole::accentFillDeep));
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(box, 8, 8);
            textColour = Qt::white;
        } else {
            QColor back = palette.role(m_hover ? VisualRole::surfaceRaised : VisualRole::surface);
            p.setPen(palette.role(VisualRole::border));
            p.setBrush(back);
            p.drawRoundedRect(box, 8, 8);
            textColour = palette.role(m_hover ? VisualRole::text : VisualRole::mutedText);
        }
        QFont f = font();
        f.setBold(true);
        f.setWeight(m_selected ? QFont::ExtraBold : QFont::Bold);
        p.setFont(f);
        p.setPen(textColour);
        QRectF textBox = box;
        if (m_favourite) {
            const QPointF c(box.left() + 16, box.center().y());
            QPainterPath star;
            // Ten points 36 degrees apart, alternating between radius 6 (tips) and 2.6 (notches).
            // The start at -90 degrees points up because y grows downwards.
            for (int i = 0; i < 10; ++i) {
                const double r = i % 2 == 0 ? 6.0 : 2.6;
                const double a = -M_PI / 2 + i * M_PI / 5;
                const QPointF point(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
                if (i == 0)
                    star.moveTo(point);
                else
                    star.lineTo(point);
            }
            star.closeSubpath();
            // The outline uses the text colour in both states; only a selected tab fills the star.
            p.setBrush(m_selected ? QBrush(textColour) : QBrush(Qt::NoBrush));
            p.drawPath(star);
            // Matches the 18 px in sizeHint: the label is centred in what remains to the right,
            // clear of the star.
            textBox.setLeft(box.left() + 18);
        }
        p.drawText(textBox, Qt::AlignCenter, m_label.toUpper());
        if (widget_tokens::showsFocusRing(this))
            widget_tokens::paintFocusRing(p, box, 8, palette);
    }

private:
    QString m_label;
    bool m_favourite = false;
    bool m_selected = false;
    bool m_hover = false;
};

// Five rounded pills of alternating widths in the tab row's place.
class WatchlistTabsPlaceholder final : public QWidget {
public:
    using QWidget::QWidget;
    // The pills take 56 + 86 + 56 + 86 + 56 plus four gaps of 8, 342 px in all, so they fit the
    // hinted 360. The height equals that of the tabs, which keeps the row from jumping when they
    // replace it.
    QSize sizeHint() const override { return {360, 30}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ThemePalette::of(this).role(VisualRole::loaderBone));
        double x = 0;
        for (int i = 0; i < 5; ++i) {
            const double w = i % 2 == 1 ? 86 : 56;
            p.drawRoundedRect(QRectF(x, 4, w, height() - 8), 8, 8);
            x += w + 8;
        }
    }
};

} // namespace

bool isFavoritesWatchlistName(const QString& name) {
    return name.trimmed().toLower() == QLatin1String("favorites");
}

int favoritesWatchlistIndex(const WatchlistState& state) {
    for (int i = 0; i < state.watchlists.size(); ++i)
        if (isFavoritesWatchlistName(state.watchlists[i]))
            return i;
    return -1;
}

// The order of the tests matters: errors count in whatever status they arrive, then anything not
// loaded is silent, and the first load counts even when "All" stays selected.
bool watchlistSelectionReported(const WatchlistState& previous, const WatchlistState& next) {
    if (next.status == LoadStatus::failure || next.changeError)
        return true;
    if (next.status != LoadStatus::loaded)
        return false;
    if (!previous.tabsLoaded())
        return true;
    if (previous.selectedIndex != next.selectedIndex)
        return true;
    // The same index can come to mean another list: with ids A, B and index 0 selected, removing A
    // leaves index 0 on B, which the page must hear about.
    return watchlistIdAt(previous, previous.selectedIndex) != watchlistIdAt(next, next.selectedIndex);
}

class WatchlistWidget::Impl {
public:
    WatchlistWidget* q = nullptr;
    // Guarded because the bloc is not owned here and may be destroyed before the widget; each use
    // tests it first.
    QPointer<WatchlistBloc> bloc;
    QHBoxLayout* row = nullptr;
    WatchlistTabsPlaceholder* placeholder = nullptr;
    WatchlistTabButton* all = nullptr;
    WatchlistTabButton* favorites = nullptr;
    // The last state handled, against which report() measures the next one.
    WatchlistState previous;
    // True while a load is queued, so that repeated renders of the initial state queue just one.
    bool loadScheduled = false;

    void render();
    void report(const WatchlistState& next);
    // Runs the step once control is back in the event loop, or not at all if the widget is gone by
    // then.
    void afterFrame(std::function<void(WatchlistWidget*)> step) {
        QPointer<WatchlistWidget> self(q);
        QTimer::singleShot(0, q, [self, step = std::move(step)] {
            if (self)
                step(self);
        });
    }
};

void WatchlistWidget::Impl::render() {
    const WatchlistState& state = bloc ? bloc->state() : WatchlistState{};
    const WatchlistState* shown = state.status == LoadStatus::loaded ? &state : nullptr;
    if (state.status == LoadStatus::initial && !loadScheduled) {
        loadScheduled = true;
        afterFrame([](WatchlistWidget* w) {
            w->d->loadScheduled = false;
            // Checked again because something else may have started the load while this step
            // waited.
            if (w->d->bloc && w->d->bloc->state().status == LoadStatus::initial)
                w->d->bloc->add(LoadWatchlistsEvent{});
        });
    }
    // The placeholder stands for every status but loaded, a failure included.
    placeholder->setVisible(!shown);
    all->setVisible(bool(shown));
    favorites->setVisible(bool(shown));
    if (!shown)
        return;
    const int favIndex = favoritesWatchlistIndex(*shown);
    // Without the test for >= 0, a missing favourites list (-1) would equal the selection of "All"
    // (-1) and light both tabs.
    const bool favSelected = favIndex >= 0 && favIndex == shown->selectedIndex;
    all->setSelected(shown->selectedIndex == -1);
    favorites->setSelected(favSelected);
    QPointer<WatchlistBloc> holder = bloc;
    // Bound anew on each loaded render, since the captured index goes stale when lists are added,
    // removed or moved.
    favorites->onTap = [holder, favIndex] {
        if (!holder)
            return;
        if (favIndex < 0)
            holder->add(EnsureNamedWatchlistEvent{kFavoritesName, true});
        else
            holder->add(SelectWatchlistEvent{favIndex});
    };
    // Only "All" and "Favorites" are tabs here: another named watchlist falls back to "All".
    if (shown->selectedIndex >= 0 && !favSelected) {
        // With lists Growth, Favorites and index 0 selected, neither tab is lit until the bloc has
        // handled this event. The page hears of such a change first, as report() runs before
        // render().
        afterFrame([](WatchlistWidget* w) {
            if (w->d->bloc)
                w->d->bloc->add(SelectWatchlistEvent{-1});
        });
    }
}

void WatchlistWidget::Impl::report(const WatchlistState& next) {
    if (!watchlistSelectionReported(previous, next))
        return;
    // A change error outranks the general message, and a toast replaces the signal: the page keeps
    // its last selection.
    if (const std::optional<QString>& error = next.changeError ? next.changeError : next.errorMessage) {
        AppToast::show(q, ToastOptions{.message = *error, .tone = SnackBarTone::error});
        return;
    }
    const std::optional<QString> id = watchlistIdAt(next, next.selectedIndex);
    Q_EMIT q->watchlistSelected(next.selectedIndex, id.value_or(QString()));
}

WatchlistWidget::WatchlistWidget(WatchlistBloc& bloc, QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {
    d->q = this;
    d->bloc = &bloc;
    setObjectName(QStringLiteral("WatchlistWidget"));
    d->row = new QHBoxLayout(this);
    d->row->setContentsMargins(0, 0, 0, 0);
    d->row->setSpacing(6);
    d->placeholder = new WatchlistTabsPlaceholder(this);
    d->all = new WatchlistTabButton(QStringLiteral("All"), false, this);
    d->favorites = new WatchlistTabButton(kFavoritesName, true, this);
    QPointer<WatchlistBloc> holder(&bloc);
    d->all->onTap = [holder] {
        if (holder)
            holder->add(SelectWatchlistEvent{-1});
    };
    d->row->addWidget(d->placeholder);
    d->row->addWidget(d->all);
    d->row->addWidget(d->favorites);
    d->row->addStretch(1);
    // Taken before connecting, so a selection already loaded at construction is not signalled; the
    // page has to read it from the bloc.
    d->previous = bloc.state();
    connect(&bloc, &WatchlistBloc::stateChanged, this, [this] {
        if (!d->bloc)
            return;
        // A copy, so the state reported and the one stored are the same even if a slot of
        // watchlistSelected moves the bloc on meanwhile.
        const WatchlistState next = d->bloc->state();
        d->report(next);
        d->previous = next;
        d->render();
    });
    d->render();
}

// Defined here because destroying the unique_ptr needs the complete Impl.
WatchlistWidget::~WatchlistWidget() = default;

QList<QWidget*> WatchlistWidget::tabs() const {
    // isVisibleTo ignores whether the window itself is on screen, so the answer is right before
    // the first show too.
    if (d->placeholder->isVisibleTo(this))
        return {};
    return {d->all, d->favorites};
}

bool WatchlistWidget::showsPlaceholder() const {
    return d->placeholder->isVisibleTo(this);
}

} // namespace brakenvale
