/*
 * Shows one notification list drawn from two sources: the pages held by the bloc and the live list
 * of the account stream. A change in either calls render(), which deletes the content widget and
 * builds the cards again from both. Scrolling near the end sends the bloc a load-more event, and
 * the state that follows leads to the next render. A process-wide pointer to the open content lets
 * show() reload it before the common dialog deals with the duplicate.
 */
#include "features/market_watch/presentation/desktop/panels/market_watch_notification_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/market_watch/presentation/desktop/panels/market_watch_notification_bloc.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace brakenvale {

namespace {

// Distance from the end, in scroll bar units, at which more is requested: with a maximum of 1000,
// a value of 880 is enough.
constexpr int kNotificationEndSlack = 120;

// The open dialog's content (one per process, like the dialog key).
QPointer<MarketWatchNotificationDialog>& openNotificationContent() {
    // A QPointer turns null by itself when the widget is destroyed. It is handed out by reference
    // because the constructor and destructor assign through it.
    static QPointer<MarketWatchNotificationDialog> open;
    return open;
}

// Puts the card's title and body on the clipboard; a check mark for 2 s after. Both marks are
// glyphs of the icon font, which ships with the program.
class CopyNotificationButton final : public QPushButton {
public:
    CopyNotificationButton(QString text, QWidget* parent)
        : QPushButton(AppFonts::iconText(IconGlyph::contentCopy), parent), m_text(std::move(text)) {
        setObjectName(QStringLiteral("copyNotification"));
        setFont(AppFonts::iconFont(16));
        QPalette colours = palette();
        colours.setColor(QPalette::ButtonText, ThemePalette::of(parent).role(VisualRole::mutedText));
        setPalette(colours);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Copy"));
        connect(this, &QPushButton::clicked, this, [this] {
            QApplication::clipboard()->setText(m_text);
            setText(AppFonts::iconText(IconGlyph::check));
            // Disabled while the check mark shows, so a second click cannot start a second timer.
            setEnabled(false);
            QPointer<CopyNotificationButton> self(this);
            // The button is the timer's context, so a render that deletes it within the 2 s also
            // cancels the callback. The button made in its place starts with the copy mark.
            QTimer::singleShot(2000, this, [self] {
                if (!self)
                    return;
                self->setText(AppFonts::iconText(IconGlyph::contentCopy));
                self->setEnabled(true);
            });
        });
    }

private:
    QString m_text;
};

QLabel* notificationGlyph(IconGlyph glyph, double pixelSize, const QColor& colour, const QString& name,
                          QWidget* parent) {
    QLabel* label = makePlainLabel(AppFonts::iconText(glyph),
                                   PlainLabelOptions{.color = colour, .font = AppFonts::iconFont(pixelSize)}, parent);
    label->setObjectName(name);
    return label;
}

// The card's property naming the notification it shows.
constexpr const char* kNotificationIdProperty = "notificationId";

QWidget* notificationCard(const MarketWatchNotification& n, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("notificationCard"));
    // render() reads this back to find the same notification among the newly made cards.
    card->setProperty(kNotificationIdProperty, n.id);
    card->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 6, 8);
    const ThemePalette palette = ThemePalette::of(parent);
    row->addWidget(notificationGlyph(IconGlyph::notifications, 18, palette.role(VisualRole::accentText),
                                     QStringLiteral("notificationIcon"), card),
                   0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(makePlainLabel(n.title, PlainLabelOptions{.weight = QFont::DemiBold, .wordWrap = true}, card));
    text->addWidget(makePlainLabel(n.body, PlainLabelOptions{.wordWrap = true}, card));
    auto* stamp = new QHBoxLayout;
    stamp->setSpacing(4);
    stamp->addStretch(1);
    stamp->addWidget(notificationGlyph(IconGlyph::schedule, 12, palette.role(VisualRole::mutedText),
                                       QStringLiteral("notificationTimeIcon"), card));
    // Only the time of day, in local time like the grouping; the date stands in the day heading
    // above the cards.
    QLabel* time = makePlainLabel(n.createdAt.toLocalTime().toString(QStringLiteral("h:mm:ss AP")),
                                  PlainLabelOptions{.color = palette.role(VisualRole::mutedText)}, card);
    time->setObjectName(QStringLiteral("notificationTime"));
    stamp->addWidget(time);
    text->addLayout(stamp);
    row->addLayout(text, 1);
    row->addWidget(new CopyNotificationButton(n.title + QLatin1Char('\n') + n.body, card), 0, Qt::AlignTop);
    return card;
}

} // namespace

// Live entries are walked first, so for a shared id the stored copy is the one skipped. Stored a
// and b with live a give the live a and the stored b. An id repeated within one list is dropped
// too, while entries with an empty id cannot be compared and are all kept.
QList<MarketWatchNotification> mergeNotificationLists(const QList<MarketWatchNotification>& stored,
                                                      const QList<MarketWatchNotification>& live) {
    QList<MarketWatchNotification> out;
    QSet<QString> seen;
    for (const QList<MarketWatchNotification>* list : {&live, &stored}) {
        for (const MarketWatchNotification& n : *list) {
            if (!n.id.isEmpty()) {
                if (seen.contains(n.id))
                    continue;
                seen.insert(n.id);
            }
            out.append(n);
        }
    }
    // Stable, so entries with equal times keep the order they were gathered in, live before
    // stored.
    std::stable_sort(out.begin(), out.end(), [](const MarketWatchNotification& a, const MarketWatchNotification& b) {
        return a.createdAt > b.createdAt;
    });
    return out;
}

// Compares calendar days, not elapsed hours: seen at 00:01, a notification from 23:59 is already
// "Yesterday". A day after `today` falls through to the written date.
QString notificationDayLabel(const QDateTime& createdAt, const QDate& today) {
    const QDate day = createdAt.toLocalTime().date();
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return day.toString(QStringLiteral("dd/MM/yy"));
}

QList<QPair<QString, QList<MarketWatchNotification>>>
groupNotificationsByDay(const QList<MarketWatchNotification>& list, const QDate& today) {
    QList<QPair<QString, QList<MarketWatchNotification>>> groups;
    for (const MarketWatchNotification& n : list) {
        const QString label = notificationDayLabel(n.createdAt, today);
        // Looks through all groups rather than just the last one, so an unsorted list still gives
        // one group per label.
        auto it = std::find_if(groups.begin(), groups.end(), [&label](const auto& g) { return g.first == label; });
        if (it == groups.end())
            groups.append({label, {n}});
        else
            it->second.append(n);
    }
    return groups;
}

// What the dialog keeps between renders. The bloc is owned, the live registry is not; `content` is
// replaced by each render, and `lines` is refilled along with it as a text copy of what is shown.
class MarketWatchNotificationDialog::Impl {
public:
    MarketWatchNotificationDialog* q = nullptr;
    MarketWatchNotificationServices services;
    std::unique_ptr<MarketWatchNotificationBloc> bloc;
    QPointer<AccountStreamRegistry> live;
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QStringList lines;

    // Gives an empty list once the registry is gone or when there was none, so callers need no
    // check of their own.
    QList<MarketWatchNotification> liveList() const {
        return live ? live->notifications() : QList<MarketWatchNotification>{};
    }
    // Asked anew for each list shown, so after midnight the next render moves "Today" to
    // "Yesterday".
    QDate today() const { return services.today ? services.today() : QDate::currentDate(); }
    void render();
    void showList(const QList<MarketWatchNotification>& list, bool trailing, bool spinner);
    void showCentered(QWidget* widget);
};

// Equal stretches above and below centre the widget vertically. The cast relies on the content
// having a QVBoxLayout, which render() gives it before calling here.
void MarketWatchNotificationDialog::Impl::showCentered(QWidget* widget) {
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    layout->addStretch(1);
    layout->addWidget(widget, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void MarketWatchNotificationDialog::Impl::showList(const QList<MarketWatchNotification>& list, bool trailing,
                                                   bool spinner) {
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    for (const auto& [label, entries] : groupNotificationsByDay(list, today())) {
        QLabel* day = makePlainLabel(label, PlainLabelOptions{.weight = QFont::Bold}, content);
        day->setObjectName(QStringLiteral("notificationDay"));
        layout->addWidget(day);
        lines.append(label);
        for (const MarketWatchNotification& n : entries) {
            layout->addWidget(notificationCard(n, content));
            lines.append(n.title);
        }
    }
    // Without the spinner the row is blank but keeps its minimum height, so the list's end moves
    // little when loading starts or stops. `lines` tells the two cases apart.
    if (trailing) {
        QLabel* tail = makePlainLabel(spinner ? QStringLiteral("Loading…") : QString(),
                                      PlainLabelOptions{.alignment = Qt::AlignCenter}, content);
        tail->setObjectName(QStringLiteral("notificationTrailingRow"));
        tail->setMinimumHeight(28);
        layout->addWidget(tail);
        lines.append(spinner ? QStringLiteral("[loading more]") : QStringLiteral("[more]"));
    }
    layout->addStretch(1);
}

void MarketWatchNotificationDialog::Impl::render() {
    // Read before the content is deleted, because the bar's range depends on that widget.
    const int keep = scroll->verticalScrollBar()->value();
    // The cards are made again on every change (a page read, a live notification): the keyboard on
    // one of them goes to the same notification's card as made again, not to nothing.
    std::optional<QString> keyboardOn;
    if (QWidget* focused = QApplication::focusWidget(); focused && content->isAncestorOf(focused)) {
        // Empty means that the focus was in the content but on no card with an id; no value means
        // it was elsewhere and must stay there. The walk up the parents replaces the empty text
        // with the card's id.
        keyboardOn = QString();
        for (QWidget* up = focused; up && up != content; up = up->parentWidget())
            if (up->objectName() == QLatin1String("notificationCard"))
                keyboardOn = up->property(kNotificationIdProperty).toString();
    }
    delete content;
    // Made inside the dialog, so that its cards take the colours of the window's theme.
    content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    lines.clear();
    const QList<MarketWatchNotification> liveNow = liveList();
    const MarketWatchNotificationState& state = bloc->state();
    if (state.status == LoadStatus::loading) {
        // A load has just emptied the stored list, so until its reply comes the live notifications
        // stand alone; the skeleton appears only when there are none.
        if (liveNow.isEmpty()) {
            layout->addWidget(new CardLoaderList(CardLoaderOptions{.itemCount = 4}, content));
            lines.append(QStringLiteral("[skeleton]"));
            layout->addStretch(1);
        } else {
            showList(liveNow, false, false);
        }
    } else if (state.status == LoadStatus::failure) {
        // The error text takes the place of the list only if there is nothing live to show.
        if (liveNow.isEmpty()) {
            const QString message = state.errorMessage.value_or(QString());
            showCentered(
                makePlainLabel(message, PlainLabelOptions{.alignment = Qt::AlignCenter, .wordWrap = true}, content));
            lines.append(message);
        } else {
            showList(liveNow, false, false);
        }
    } else if (state.status == LoadStatus::loaded) {
        const QList<MarketWatchNotification> merged = mergeNotificationLists(state.notifications, liveNow);
        if (merged.isEmpty()) {
            showCentered(makePlainLabel(QStringLiteral("Nothing to show yet"),
                                        PlainLabelOptions{.alignment = Qt::AlignCenter}, content));
            lines.append(QStringLiteral("Nothing to show yet"));
        } else {
            showList(merged, state.isLoadingMore || state.hasNextPage, state.isLoadingMore);
        }
    }
    scroll->setWidget(content);
    // Must follow setWidget, since the range comes from the new content. The bar limits the value
    // to that range: 900 kept with a new maximum of 400 ends at 400. A changed value also runs the
    // near-end check.
    scroll->verticalScrollBar()->setValue(keep);
    if (keyboardOn) {
        // The scroll area takes the focus when the card is gone or had no id, which keeps the
        // keyboard inside the dialog.
        QWidget* again = scroll;
        for (QWidget* card : content->findChildren<QWidget*>(QStringLiteral("notificationCard")))
            if (!keyboardOn->isEmpty() && card->property(kNotificationIdProperty).toString() == *keyboardOn)
                if (auto* copy = card->findChild<QWidget*>(QStringLiteral("copyNotification")))
                    again = copy;
        again->setFocus(Qt::OtherFocusReason);
    }
}

MarketWatchNotificationDialog::MarketWatchNotificationDialog(MarketWatchNotificationServices services, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>()) {
    d->q = this;
    d->services = std::move(services);
    d->bloc = d->services.makeBloc ? d->services.makeBloc() : nullptr;
    d->live = d->services.live;
    setObjectName(QStringLiteral("MarketWatchNotificationDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    d->scroll = new QScrollArea(this);
    d->scroll->setWidgetResizable(true);
    d->scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(d->scroll);
    d->content = new QWidget;
    new QVBoxLayout(d->content);
    d->scroll->setWidget(d->content);
    // With no bloc the dialog stays blank: nothing is connected, and it is not entered as the open
    // one.
    if (!d->bloc)
        return;
    connect(d->bloc.get(), &MarketWatchNotificationBloc::stateChanged, this, [this] { d->render(); });
    if (d->live)
        connect(d->live, &AccountStreamRegistry::changed, this, [this] { d->render(); });
    connect(d->scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar* bar = d->scroll->verticalScrollBar();
        // A maximum of 0 means that everything fits, and value 0 would otherwise count as the end.
        // The handler may fire many times near the end; loadMore() ignores the events that come
        // while a page is loading or when none is left.
        if (bar->maximum() > 0 && value >= bar->maximum() - kNotificationEndSlack)
            d->bloc->add(LoadMoreMarketWatchNotifications{});
    });
    openNotificationContent() = this;
    // Drawn by hand, as no signal has arrived yet. The bloc starts in the loading state, so the
    // skeleton or the live list is there before the first request goes out.
    d->render();
    d->bloc->add(LoadMarketWatchNotifications{});
}

MarketWatchNotificationDialog::~MarketWatchNotificationDialog() {
    // Cleared only if it still points here, because a dialog made later may have taken the slot.
    if (openNotificationContent() == this)
        openNotificationContent() = nullptr;
    // Closed while Impl still exists, since a state change arriving now would be drawn through it.
    if (d->bloc)
        d->bloc->close();
}

MarketWatchNotificationBloc* MarketWatchNotificationDialog::bloc() const {
    return d->bloc.get();
}

void MarketWatchNotificationDialog::scrollToEnd() {
    QScrollBar* bar = d->scroll->verticalScrollBar();
    // A bar with no range cannot move and raises no valueChanged, so the event is sent directly.
    // Otherwise moving the bar sets off the near-end check.
    if (bar->maximum() <= 0) {
        // A list shorter than the dialog is at its end already.
        if (d->bloc)
            d->bloc->add(LoadMoreMarketWatchNotifications{});
        return;
    }
    bar->setValue(bar->maximum());
}

// Also holds the markers "[skeleton]", "[more]" and "[loading more]", and the error or empty-list
// text when that is shown instead of cards.
QStringList MarketWatchNotificationDialog::shownLines() const {
    return d->lines;
}

CommonDialog* MarketWatchNotificationDialog::show(QWidget* context, const MarketWatchNotificationServices& services) {
    if (!context)
        return nullptr;
    // The reload goes to the bloc of the content already open; the duplicate key below then
    // concerns the dialog around it.
    if (MarketWatchNotificationDialog* open = openNotificationContent();
        open && open->bloc() && !open->bloc()->isClosed())
        open->bloc()->add(LoadMarketWatchNotifications{});
    CommonDialogOptions options;
    options.title = QString::fromLatin1(kTitle);
    options.duplicateKey = QString::fromLatin1(kDuplicateKey);
    options.preventDuplicate = true;
    options.width = 420;
    options.height = 620;
    options.showButtons = false;
    // The content brings its own scroll area, whose bar drives the loading of further pages.
    options.scrollable = false;
    options.contentPadding = QMargins(0, 0, 0, 0);
    // Captures the services by value, so the builder does not depend on the caller's struct. A
    // bloc is made only when the builder runs.
    options.contentBuilder = [services](std::function<void()>) -> QWidget* {
        return new MarketWatchNotificationDialog(services);
    };
    return CommonDialog::show(context, std::move(options));
}

} // namespace brakenvale
