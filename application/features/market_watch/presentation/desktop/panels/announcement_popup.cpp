/*
 * Turns account stream feed items into modal popups over a window and decides when each one
 * appears. The listener filters an item, defers it by one scheduler step and hands it to a
 * presenter, by default show(), which builds an overlay entry from the wording made by fromFeed().
 * A presenter that answers false sends the item to a pending list that is retried on a timer with
 * a limited budget. Open popups are kept in one process-wide table by key, which prevents doubles
 * and lets announcements be closed together. Session numbers and an alive flag stop deferred steps
 * that have lost their purpose.
 */
#include "features/market_watch/presentation/desktop/panels/announcement_popup.h"

#include "core/router/global_escape_shortcut.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace brakenvale {

namespace {

// The open popups of the process, by key.
QHash<QString, QPointer<QWidget>>& openAnnouncementPopups() {
    // The pointers are weak: a popup deleted along with its window leaves a null value under its
    // key. Readers therefore test the pointer and not whether the key exists.
    static QHash<QString, QPointer<QWidget>> open;
    return open;
}

// A button of the card that wears the theme's focus ring over its own drawing while Tab has
// brought the keyboard to it (the platform's faint focus frame does not read on the card or on
// the header's band). `ringDark` fixes the ring's theme for a button on a fill that is the same
// in both themes; none: the window's theme.
class RingedButton final : public QPushButton {
public:
    RingedButton(const QString& text, double radius, std::optional<bool> ringDark, QWidget* parent)
        : QPushButton(text, parent), m_radius(radius), m_ringDark(ringDark) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!widget_tokens::showsFocusRing(this))
            return;
        QPainter p(this);
        // The condition asks whether a theme was given, not which one. The close button passes
        // false and so gets the fixed light palette, while the action button passes nothing and
        // gets the palette of its window.
        widget_tokens::paintFocusRing(p, QRectF(rect()), m_radius,
                                      m_ringDark ? ThemePalette(*m_ringDark) : ThemePalette::of(this));
    }

private:
    double m_radius;
    std::optional<bool> m_ringDark;
};

// The barrier and the card of one popup: a full-window overlay entry. A dismissible popup goes
// on a barrier click, its close button, its action button, Enter and Escape; the update card stays
// (Escape reaches it and does nothing, so nothing behind it closes either).
class AnnouncementPopupEntry final : public QWidget {
public:
    // The window is the Qt parent as well as the area to cover, so the popup is deleted with it at
    // the latest. The constructor only builds the widgets; show() registers the entry, puts it on
    // the overlay host and gives it the focus.
    AnnouncementPopupEntry(QWidget* window, const AccountStreamFeedItem& item,
                           const AnnouncementPopupPresentation& presentation, std::function<void()> restart)
        : QWidget(window), m_key(MarketWatchAnnouncementPopup::keyFor(item.id)), m_presentation(presentation),
          m_restart(std::move(restart)) {
        setObjectName(MarketWatchAnnouncementPopup::routeNameFor(presentation));
        setProperty(GlobalEscapeShortcut::kClosesOnEscape, true);
        // show() sets the focus on the popup itself and not on a button. Without a focus policy of
        // its own the popup would hear neither Enter nor Escape before the first Tab.
        setFocusPolicy(Qt::StrongFocus);
        m_layout = announcementPopupLayout(window->size());
        m_card = new QWidget(this);
        m_card->setObjectName(QStringLiteral("announcementCard"));
        auto* column = new QVBoxLayout(m_card);
        column->setContentsMargins(0, 0, 0, 16);
        column->setSpacing(10);
        auto* header = new QWidget(m_card);
        header->setObjectName(QStringLiteral("announcementHeader"));
        // paintEvent() draws the coloured band with the same height of 48, so the two numbers have
        // to change together.
        header->setFixedHeight(48);
        auto* headerRow = new QHBoxLayout(header);
        // The left margin clears the icon square painted by paintEvent(): it starts 12 px from the
        // card's edge and is 32 px wide, so it ends at 44, and 56 leaves another 12 px before the
        // badge.
        headerRow->setContentsMargins(56, 0, 12, 0);
        headerRow->addWidget(
            makePlainLabel(presentation.badge, PlainLabelOptions{.color = Qt::white, .weight = QFont::Bold}, header));
        headerRow->addStretch(1);
        if (presentation.dismissible) {
            // The band is the same blue in both themes: the light theme's ring, whose white inner
            // line reads on it.
            auto* close = new RingedButton(QString(), 6, false, header);
            close->setObjectName(QStringLiteral("announcementClose"));
            close->setToolTip(QStringLiteral("Close"));
            close->setAccessibleName(QStringLiteral("Close"));
            AppFonts::showIcon(close, IconGlyph::close, 18);
            QPalette onBand = close->palette();
            onBand.setColor(QPalette::ButtonText, ThemePalette::of(window).color(ColorRole::onAccent));
            close->setPalette(onBand);
            close->setFlat(true);
            close->setCursor(Qt::PointingHandCursor);
            connect(close, &QPushButton::clicked, this, [this] { dismiss(); });
            headerRow->addWidget(close);
        }
        column->addWidget(header);
        auto* body = new QVBoxLayout;
        body->setContentsMargins(16, 0, 16, 0);
        body->setSpacing(8);
        const ThemePalette palette = ThemePalette::of(window);
        if (!presentation.title.isEmpty())
            body->addWidget(makePlainLabel(presentation.title,
                                           PlainLabelOptions{.color = palette.role(VisualRole::accentText),
                                                             .weight = QFont::Bold,
                                                             .wordWrap = true},
                                           m_card));
        // An item without a valid creation time simply gets no time line.
        if (presentation.showTime && item.createdAt.isValid())
            body->addWidget(makePlainLabel(item.createdAt.toLocalTime().toString(QStringLiteral("h:mm AP")),
                                           PlainLabelOptions{.color = palette.role(VisualRole::mutedText)}, m_card));
        if (!presentation.message.isEmpty()) {
            // Created without a parent because its owner depends on the length: the scroll area
            // takes it over in setWidget(), otherwise the card becomes its parent.
            QLabel* message = makePlainLabel(presentation.message, PlainLabelOptions{.wordWrap = true});
            message->setObjectName(QStringLiteral("announcementMessage"));
            if (isLongAnnouncementMessage(presentation.message)) {
                auto* scroll = new QScrollArea(m_card);
                scroll->setWidget(message);
                scroll->setWidgetResizable(true);
                scroll->setFrameShape(QFrame::NoFrame);
                scroll->setMaximumHeight(m_layout.compact ? 260 : 160);
                body->addWidget(scroll);
            } else {
                message->setParent(m_card);
                body->addWidget(message);
            }
        }
        m_button = new RingedButton(presentation.actionLabel, 6, std::nullopt, m_card);
        m_button->setObjectName(QStringLiteral("announcementAction"));
        m_button->setCursor(Qt::PointingHandCursor);
        m_button->setMinimumHeight(36);
        connect(m_button, &QPushButton::clicked, this, [this] { act(); });
        body->addWidget(m_button);
        column->addLayout(body);
        // Both caps leave 160 px beside the scroller for the header, title, time and button: 420
        // against 260 when compact, 320 against 160 otherwise.
        if (isLongAnnouncementMessage(presentation.message))
            m_card->setMaximumHeight(m_layout.compact ? 420 : 320);
        // Comes last because it measures the card, which needs all its rows by then.
        place();
    }

    // Covers the popup that goes without dismiss(), for example when its window is deleted. After
    // a dismiss() this is a second call, which forget() tolerates.
    ~AnnouncementPopupEntry() override { forget(); }

    bool isRestarting() const { return m_restarting; }
    bool isDismissible() const { return m_presentation.dismissible; }

    // The single way out for a dismissible popup, shared by the close button, the action button,
    // the keys, the barrier and closeAnnouncements(). On the update card it does nothing, so
    // callers need not check first.
    void dismiss() {
        if (!m_presentation.dismissible)
            return;
        // The key is freed at once and not at the later deletion, so isOpen() is false straight
        // away and the same id can be shown again.
        forget();
        if (OverlayHost* host = WindowContext::of(parentWidget())->overlay())
            host->remove(this);
        // Deletion waits for the event loop because this often runs inside a handler of the popup
        // or a click of one of its buttons, which still use the object after the call returns.
        deleteLater();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            dismiss(); // nothing for the update card
            event->accept();
            return;
        }
        // Enter answers "Got it"; the update card restarts only on a press of its button.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Auto-repeat is ignored, so an Enter key still held down from the page before does
            // not close a popup that has just taken the focus.
            if (m_presentation.dismissible && !event->isAutoRepeat())
                act();
            // Accepted on the update card too, otherwise the key would travel on to the parent
            // window.
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    // Tab and Shift+Tab go round the card's stops (its buttons, a long message's scroller) in
    // reading order: the keyboard stays in the popup, as the pointer does, rather than reaching
    // the page under the barrier.
    bool focusNextPrevChild(bool next) override {
        // Qt passes a Tab pressed in a child up through its parents' focusNextPrevChild(), so this
        // override also governs the buttons inside the card. The stops are collected anew at each
        // press, since the action button is disabled while a restart is pending.
        QList<QWidget*> stops;
        for (QWidget* w : m_card->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(this) && w->isEnabled())
                stops.append(w);
        // Answering true without moving the focus still counts as handled, so the keyboard does
        // not leave the popup when nothing in it can take the focus.
        if (stops.isEmpty())
            return true;
        const qsizetype at = stops.indexOf(QApplication::focusWidget());
        const qsizetype n = stops.size();
        // Going back adds n - 1 in place of subtracting 1, which keeps the remainder from turning
        // negative: with 3 stops, back from 0 is (0 + 2) % 3 = 2. When the popup itself has the
        // focus the index is -1, and Tab goes to the first stop, Shift+Tab to the last.
        const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
        stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Presses on bare parts of the card arrive here as well, because plain child widgets pass
        // them up; the geometry test tells them from barrier clicks.
        if (!m_card->geometry().contains(event->position().toPoint()))
            dismiss();
        event->accept();
    }
    // The popup paints the barrier and also the card's surface, band and icon; m_card only holds
    // and positions the widgets that lie on top.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0, 0, 0, 115)); // 45% black, both themes
        const ThemePalette palette = ThemePalette::of(this);
        const QRectF card = m_card->geometry();
        p.setPen(palette.role(VisualRole::border));
        p.setBrush(palette.role(VisualRole::surface));
        p.drawRoundedRect(card, 14, 14);
        QPainterPath band;
        // The band is a rounded rectangle 14 px too tall, cut off at 48. The cut removes the lower
        // rounded corners, so the band follows the card's corners at the top and ends in a
        // straight edge below.
        band.addRoundedRect(QRectF(card.left(), card.top(), card.width(), 48 + 14), 14, 14);
        QPainterPath clip;
        clip.addRect(QRectF(card.left(), card.top(), card.width(), 48));
        QLinearGradient gradient(card.topLeft(), card.topRight());
        gradient.setColorAt(0, palette.role(VisualRole::accentFill));
        gradient.setColorAt(1, palette.role(VisualRole::accentFillDeep));
        p.fillPath(band.intersected(clip), gradient);
        // The icon square: a megaphone for announcements, a download arrow for updates.
        const QRectF icon(card.left() + 12, card.top() + 8, 32, 32);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(icon, 8, 8);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        if (m_presentation.isUpdate) {
            // The shaft runs from 8 to 22 px below the square's top, the two strokes of the head
            // meet at its lower end, and the tray lies 3 px beneath at 25.
            p.drawLine(QPointF(icon.center().x(), icon.top() + 8), QPointF(icon.center().x(), icon.bottom() - 10));
            p.drawLine(QPointF(icon.center().x() - 5, icon.bottom() - 15),
                       QPointF(icon.center().x(), icon.bottom() - 10));
            p.drawLine(QPointF(icon.center().x() + 5, icon.bottom() - 15),
                       QPointF(icon.center().x(), icon.bottom() - 10));
            p.drawLine(QPointF(icon.left() + 8, icon.bottom() - 7), QPointF(icon.right() - 8, icon.bottom() - 7));
        } else {
            QPolygonF horn;
            // A trapezium that opens to the right: its left edge is 6 px high, from 13 to 19, and
            // its right edge 18 px, from 7 to 25.
            horn << QPointF(icon.left() + 8, icon.top() + 13) << QPointF(icon.right() - 8, icon.top() + 7)
                 << QPointF(icon.right() - 8, icon.bottom() - 7) << QPointF(icon.left() + 8, icon.bottom() - 13);
            p.drawPolygon(horn);
        }
    }

private:
    // Fits the popup to its parent and centres the card, at construction and at each resize of the
    // popup. The call from resizeEvent() does not loop, since setting an unchanged geometry sends
    // no further resize event. In a 1280 x 800 window the card is 400 wide, starts at x = 440 and
    // may be 752 high at most.
    void place() {
        if (!parentWidget())
            return;
        m_layout = announcementPopupLayout(parentWidget()->size());
        setGeometry(parentWidget()->rect());
        const int width = m_layout.cardWidth;
        m_card->setFixedWidth(width);
        m_card->adjustSize();
        const int height = std::min(m_card->sizeHint().height(), this->height() - 2 * m_layout.verticalInset);
        m_card->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    }

    // Answers the action button, and Enter on a dismissible popup. An announcement just closes.
    // The update card shows its busy text for two seconds, runs the restart callback and, if it is
    // still there afterwards, becomes usable again.
    void act() {
        if (m_presentation.dismissible) {
            dismiss();
            return;
        }
        if (m_restarting)
            return;
        m_restarting = true;
        m_button->setText(QStringLiteral("Restarting..."));
        m_button->setEnabled(false);
        // The callback may bring down the window and this popup with it, so the members are
        // touched afterwards only if the weak pointer still holds. The timer's context object
        // covers the time before: a popup deleted within the two seconds never runs the step.
        QPointer<AnnouncementPopupEntry> self(this);
        QTimer::singleShot(2000, this, [self] {
            if (!self)
                return;
            // The callback is optional in show(); without one the button merely returns to its
            // label after the delay.
            if (self->m_restart)
                self->m_restart();
            // Still here: the restart did not end the process.
            if (self) {
                self->m_restarting = false;
                self->m_button->setText(self->m_presentation.actionLabel);
                self->m_button->setEnabled(true);
            }
        });
    }

    // Removes the key only if it still leads to this popup or to none. A dismissed popup is
    // destroyed later, and by then a new popup for the same id may hold the key and must keep it.
    void forget() {
        auto& open = openAnnouncementPopups();
        if (open.value(m_key) == this || open.value(m_key).isNull())
            open.remove(m_key);
    }

    QString m_key;
    AnnouncementPopupPresentation m_presentation;
    std::function<void()> m_restart;
    AnnouncementPopupLayout m_layout;
    // Card and button belong to Qt's parent chain, so these are plain pointers that the popup does
    // not delete.
    QWidget* m_card = nullptr;
    QPushButton* m_button = nullptr;
    bool m_restarting = false;
};

} // namespace

// The blanks are collapsed last, since the two steps before may leave several in a row:
// "<b>Market</b>&nbsp;closed" becomes " Market  closed" and then "Market closed". A "<" with no
// ">" after it is kept as text.
QString AnnouncementPopupPresentation::stripMarkup(const QString& text) {
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString out = text;
    out.replace(tags, QStringLiteral(" "));
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    out.replace(spaces, QStringLiteral(" "));
    return out.trimmed();
}

// Lower-casing has to come before the replacement, whose pattern would otherwise wipe out
// capitals. "<b>Update</b>: Available!" ends as "update available".
QString AnnouncementPopupPresentation::normalizeTitle(const QString& text) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString out = stripMarkup(text).toLower();
    out.replace(others, QStringLiteral(" "));
    return out.trimmed();
}

// This test decides three things: the wording and mandatory form of the card, whether an item pops
// up on any channel, and whether it outlives the end of a session. It looks for the phrase
// anywhere, so "New update available now" counts.
bool AnnouncementPopupPresentation::matchesUpdateAvailableTitle(const QString& text) {
    return normalizeTitle(text).contains(QLatin1String("update available"));
}

// For an update notice the feed's title only serves to recognise it; the card shows fixed wording,
// with the body as the version. Everything else keeps its own title and the defaults, that is a
// time line and a dismissible card.
AnnouncementPopupPresentation AnnouncementPopupPresentation::fromFeed(const AccountStreamFeedItem& item) {
    AnnouncementPopupPresentation p;
    const QString body = stripMarkup(item.body);
    if (matchesUpdateAvailableTitle(item.title)) {
        p.isUpdate = true;
        p.badge = QStringLiteral("Update Available");
        p.title = QStringLiteral("Update Available");
        // The message of an update card is never empty, so its label is always built, even for a
        // notice without a body.
        p.message = body.isEmpty() ? QStringLiteral("New Version No -") : QStringLiteral("New Version No - ") + body;
        p.actionLabel = QStringLiteral("Restart To Update");
        p.showTime = false;
        p.dismissible = false;
        return p;
    }
    p.badge = QStringLiteral("Announcement");
    p.title = stripMarkup(item.title);
    p.message = body;
    p.actionLabel = QStringLiteral("Got it");
    return p;
}

bool isLongAnnouncementMessage(const QString& message) {
    // 120 characters are still short and 121 are long; four line breaks make five lines. Messages
    // from fromFeed() have their line breaks turned into blanks, so there the length alone
    // decides. The 17 characters put before an update's version count too.
    return message.size() > 120 || message.count(QLatin1Char('\n')) + 1 >= 5;
}

AnnouncementPopupLayout announcementPopupLayout(QSize available) {
    // A window that has no size yet is treated as 1280 x 800, which gives the regular layout with
    // a 400 px card.
    if (available.width() <= 0 || available.height() <= 0)
        available = QSize(1280, 800);
    AnnouncementPopupLayout layout;
    // The shorter side decides, so a wide but low window is compact too.
    layout.compact = std::min(available.width(), available.height()) < 600;
    layout.sideInset = layout.compact ? 16 : 28;
    layout.verticalInset = layout.compact ? 20 : 24;
    const int room = available.width() - 2 * layout.sideInset;
    // A 500 x 900 window is compact and gets 500 - 32 = 468. A window 30 px wide has no room left
    // after the insets, and the card takes the full 30 rather than a negative width.
    layout.cardWidth = room <= 0 ? available.width() : (layout.compact ? room : std::min(room, 400));
    return layout;
}

QString MarketWatchAnnouncementPopup::routeNameFor(const AnnouncementPopupPresentation& presentation) {
    return presentation.dismissible ? QStringLiteral("announcement") : QStringLiteral("mandatory_update_announcement");
}

bool MarketWatchAnnouncementPopup::isOpen(const QString& id) {
    // A key that is absent yields a null pointer just like a popup already deleted, so both read
    // as closed.
    return !openAnnouncementPopups().value(keyFor(id)).isNull();
}

QWidget* MarketWatchAnnouncementPopup::popupFor(const QString& id) {
    return openAnnouncementPopups().value(keyFor(id));
}

void MarketWatchAnnouncementPopup::closeAnnouncements() {
    // Works on a copy of the values, because dismiss() removes keys from the table during the
    // loop.
    const QList<QPointer<QWidget>> open = openAnnouncementPopups().values();
    for (const QPointer<QWidget>& popup : open) {
        if (auto* entry = dynamic_cast<AnnouncementPopupEntry*>(popup.data()); entry && entry->isDismissible())
            entry->dismiss();
    }
}

// The listener takes false as "try again later". An id already open answers true before the window
// is looked at, and the restart callback passed with that call is not used.
bool MarketWatchAnnouncementPopup::show(QWidget* window, const AccountStreamFeedItem& item,
                                        std::function<void()> restart) {
    if (item.title.trimmed().isEmpty() && item.body.trimmed().isEmpty())
        return false;
    const QString key = keyFor(item.id);
    auto& open = openAnnouncementPopups();
    if (!open.value(key).isNull())
        return true;
    // The popup covers the whole top-level window, whichever widget inside it was passed.
    QWidget* top = window ? window->window() : nullptr;
    if (!top || !top->isVisible())
        return false;
    OverlayHost* host = WindowContext::of(top)->overlay();
    if (!host)
        return false;
    auto* entry =
        new AnnouncementPopupEntry(top, item, AnnouncementPopupPresentation::fromFeed(item), std::move(restart));
    open.insert(key, entry);
    host->insert(entry, true);
    entry->show();
    entry->raise();
    entry->setFocus(Qt::PopupFocusReason);
    return true;
}

bool MarketWatchAnnouncementPopupListener::popsUp(const AccountStreamFeedItem& item) {
    return item.channel == AccountStreamChannel::announcements ||
           AnnouncementPopupPresentation::matchesUpdateAvailableTitle(item.title);
}

MarketWatchAnnouncementPopupListener::MarketWatchAnnouncementPopupListener(QWidget* window, QObject* parent)
    : QObject(parent), m_window(window) {
    // Window and restart callback are read when an item is presented, so setWindow() and
    // setRestart() also take effect for items already waiting.
    m_presenter = [this](const AccountStreamFeedItem& item) {
        return MarketWatchAnnouncementPopup::show(m_window, item, m_restart);
    };
    m_scheduler = [this](int delayMs, std::function<void()> step) {
        QTimer::singleShot(delayMs, this, std::move(step));
    };
}

MarketWatchAnnouncementPopupListener::MarketWatchAnnouncementPopupListener(Presenter presenter, Scheduler scheduler,
                                                                           QObject* parent)
    : QObject(parent), m_presenter(std::move(presenter)), m_scheduler(std::move(scheduler)) {}

// A scheduler passed in from outside may hold steps longer than the listener lives. They keep only
// a weak reference to this flag and check it before they touch any member.
MarketWatchAnnouncementPopupListener::~MarketWatchAnnouncementPopupListener() {
    *m_alive = false;
}

void MarketWatchAnnouncementPopupListener::setWindow(QWidget* window) {
    m_window = window;
}

void MarketWatchAnnouncementPopupListener::setRestart(std::function<void()> restart) {
    m_restart = std::move(restart);
}

void MarketWatchAnnouncementPopupListener::deliver(const AccountStreamFeedItem& item) {
    if (!popsUp(item))
        return;
    // Neither title nor body: it can never show, so it is dropped here instead of retried.
    if (item.title.trimmed().isEmpty() && item.body.trimmed().isEmpty())
        return;
    presentLater(item);
}

// The new number disarms announcements whose step is already scheduled, and the purge removes
// those waiting for a retry. Popups already on screen are not affected.
void MarketWatchAnnouncementPopupListener::endSession() {
    ++m_session;
    m_pending.removeIf([](const AccountStreamFeedItem& item) {
        return !AnnouncementPopupPresentation::matchesUpdateAvailableTitle(item.title);
    });
}

void MarketWatchAnnouncementPopupListener::presentLater(const AccountStreamFeedItem& item) {
    std::weak_ptr<bool> alive = m_alive;
    // The number is taken now and compared when the step runs, which is how the step notices that
    // a session ended in between.
    const quint64 session = m_session;
    m_scheduler(0, [this, alive, item, session] {
        if (!alive.lock() || !*alive.lock())
            return;
        if (session != m_session && !AnnouncementPopupPresentation::matchesUpdateAvailableTitle(item.title))
            return; // heard by a session that has ended
        present(item);
    });
}

void MarketWatchAnnouncementPopupListener::present(const AccountStreamFeedItem& item) {
    if (m_shown.contains(item.id))
        return; // each id pops up once for the listener's life
    // Marked before the presenter runs, so the same id delivered again during that call is turned
    // away; a failure takes the mark back.
    m_shown.insert(item.id);
    if (!m_presenter || !m_presenter(item)) {
        m_shown.remove(item.id);
        enqueue(item);
        return;
    }
    // A success gives the items that follow the full retry budget again.
    m_retryCount = 0;
}

// Keeps one entry for each id and schedules a retry while the budget lasts. The budget counts
// queueings and not rounds: one item that keeps failing has about 20 x 250 ms = 5 s, and two of
// them use it up about twice as fast.
void MarketWatchAnnouncementPopupListener::enqueue(const AccountStreamFeedItem& item) {
    for (const AccountStreamFeedItem& pending : std::as_const(m_pending))
        if (pending.id == item.id)
            return;
    m_pending.append(item);
    if (m_retryCount >= kMaxRetries)
        return; // stays pending until a popup succeeds and a later queueing retries
    ++m_retryCount;
    std::weak_ptr<bool> alive = m_alive;
    m_scheduler(kRetryDelayMs, [this, alive] {
        if (alive.lock() && *alive.lock())
            retryPending();
    });
}

void MarketWatchAnnouncementPopupListener::retryPending() {
    // The list is emptied before anything is presented. An item left in it would look like a
    // duplicate to enqueue() after another failure and get no new retry.
    const QList<AccountStreamFeedItem> items = std::exchange(m_pending, {});
    for (const AccountStreamFeedItem& item : items)
        presentLater(item);
}

} // namespace brakenvale
