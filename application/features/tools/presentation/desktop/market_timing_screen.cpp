/*
 * Shows an exchange's trading day: a page offers the exchanges, and choosing one opens a dialog
 * with a calendar, a status card and the month's holidays. The choice travels through the shared
 * MarketTimingSelection, which is set before the dialog is shown and which the dialog's content
 * follows by swapping its panel. Page and dialog each make their own bloc; widgets add events to
 * it and redraw on stateChanged. Each redraw compares with what was shown last, so that widgets
 * are rebuilt only when something visible has changed.
 */
#include "features/tools/presentation/desktop/market_timing_screen.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_calendar.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "features/tools/presentation/market_timing_bloc.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale::tools {

// The signal goes out even when the value is the same as before; the dialog's content compares
// keys itself and ignores a repeat.
void MarketTimingSelection::set(Value value) {
    m_value = std::move(value);
    Q_EMIT changed();
}

namespace {

namespace wt = widget_tokens;

// A fixed colour, for text on a card's fill, where the theme's own text colours would not fit.
// Lines wrap, since long exchange and holiday names must fit a narrow card.
QLabel* timingText(const QString& text, QColor color, int pixelSize, QFont::Weight weight, QWidget* parent,
                   const QString& name = {}) {
    PlainLabelOptions options;
    options.color = color;
    options.pixelSize = pixelSize;
    options.weight = weight;
    options.wordWrap = true;
    options.objectName = name;
    QLabel* label = makePlainLabel(text, options, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The same in a role's colour of the theme the label shows in.
QLabel* timingText(const QString& text, VisualRole role, int pixelSize, QFont::Weight weight, QWidget* parent,
                   const QString& name = {}) {
    PlainLabelOptions options;
    options.role = role;
    options.pixelSize = pixelSize;
    options.weight = weight;
    options.wordWrap = true;
    options.objectName = name;
    QLabel* label = makePlainLabel(text, options, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Deleting a layout item does not delete its widget, so both are deleted, the widget first while
// the item can still name it. Only direct widgets are handled: a nested layout has no widget(),
// and its contents would stay behind. The layouts cleared here hold widgets only.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

bool isWeekendDay(const QDate& day) {
    // Qt numbers Saturday 6 and Sunday 7; an invalid date gives 0 and is no weekend.
    return day.dayOfWeek() >= 6;
}

// A card of the status area: a rounded fill (blue open, red closed) with the day's badge
// straddling its top edge. White text reads at 4.5:1 on both fills.
class MarketTimingCard : public QWidget {
public:
    // Shared by the layout and the painting, which must agree on where the badge ends.
    static constexpr int kBadgeHeight = 24;

    MarketTimingCard(bool open, const QString& badge, QWidget* parent) : QWidget(parent), m_open(open), m_badge(badge) {
        setObjectName(open ? QStringLiteral("market_timing_open_card") : QStringLiteral("market_timing_closed_card"));
        setFixedWidth(300);
        m_column = new QVBoxLayout(this);
        // The top margin is 24 / 2 + 14 = 26 pixels, so the first line starts 2 pixels below the
        // badge, which ends at 24.
        m_column->setContentsMargins(16, kBadgeHeight / 2 + 14, 16, 14);
        m_column->setSpacing(6);
    }

    QVBoxLayout* column() const { return m_column; }
    QLabel* addLine(const QString& text, int pixelSize, QFont::Weight weight, const QString& name = {}) {
        QLabel* label = timingText(text, wt::white(), pixelSize, weight, this, name);
        m_column->addWidget(label);
        return label;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The palette is looked up at each paint, so a repaint after a theme change takes the new
        // colours without rebuilding the card.
        const ThemePalette palette = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = palette.role(m_open ? VisualRole::accentFill : VisualRole::negativeFill);
        // The fill starts 12 pixels down, half the badge's height, which leaves the badge's upper
        // half outside the fill.
        const QRectF body = QRectF(rect()).adjusted(0, kBadgeHeight / 2.0, 0, 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(body, 12, 12);
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        // The width is measured in the font set just above and has 12 pixels of room on either
        // side: a text 70 wide gives a badge of 94, starting at 150 - 47 = 103 in the 300 wide
        // card.
        const double w = QFontMetricsF(font).horizontalAdvance(m_badge) + 24;
        const QRectF badge(width() / 2.0 - w / 2, 0, w, kBadgeHeight);
        painter.setBrush(palette.role(m_open ? VisualRole::accentFillDeep : VisualRole::negativeFill));
        // The outline in the surface colour sets the badge off from the body; on a closed card
        // both have the same fill.
        painter.setPen(QPen(palette.role(VisualRole::surface), 2));
        painter.drawRoundedRect(badge, kBadgeHeight / 2.0, kBadgeHeight / 2.0);
        painter.setPen(wt::white());
        painter.drawText(badge, Qt::AlignCenter, m_badge);
    }

private:
    bool m_open;
    QString m_badge;
    QVBoxLayout* m_column = nullptr;
};

// The calendar, the day's status and the month's holidays of one exchange.
class MarketTimingContentPanel : public QWidget {
public:
    MarketTimingContentPanel(std::shared_ptr<MarketTimingBloc> bloc, qint64 exchangeId, QString exchangeName,
                             QDate date, std::function<QDate()> today, QWidget* parent)
        : QWidget(parent), m_bloc(std::move(bloc)), m_exchangeId(exchangeId), m_name(std::move(exchangeName)),
          m_selected(date), m_today(std::move(today)) {
        setObjectName(QStringLiteral("market_timing_panel"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        if (!m_name.trimmed().isEmpty())
            column->addWidget(timingText(m_name.trimmed(), VisualRole::title, 16, QFont::Bold, this,
                                         QStringLiteral("market_timing_exchange")));
        AppCalendarOptions options;
        options.initialMonth = QDate(date.year(), date.month(), 1);
        options.selectedDate = date;
        // Both builders read the bloc's state when the calendar calls them, so new holidays or a
        // new timing need only a refresh of the calendar, not new options.
        options.colorBuilder = [this](QDate day) { return selectedFill(day); };
        options.dayColorBuilder = [this](QDate day) { return dayText(day); };
        m_calendar = new AppCalendar(options, this);
        column->addWidget(m_calendar);
        m_holidayLine = timingText(QStringLiteral("Holidays could not be loaded."), VisualRole::negative, 12,
                                   QFont::Normal, this, QStringLiteral("market_timing_holidays_failed"));
        // Kept in the layout but hidden; followState shows it while the state says the holidays
        // failed.
        m_holidayLine->hide();
        column->addWidget(m_holidayLine);
        column->addSpacing(12);
        m_status = new QWidget(this);
        m_status->setObjectName(QStringLiteral("market_timing_status"));
        m_statusLayout = new QVBoxLayout(m_status);
        m_statusLayout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_status);
        column->addStretch();

        connect(m_calendar, &AppCalendar::dateSelected, this, [this](QDate day) {
            // The day is stored before the calendar is told, so the panel and the calendar agree
            // on it from here on. The timing is then asked for the new day, and the status follows
            // through the bloc's state.
            m_selected = day;
            m_calendar->setSelectedDate(day);
            m_bloc->add(GetMarketTimingEvent{m_exchangeId, m_name, m_selected});
        });
        connect(m_calendar, &AppCalendar::monthChanged, this, [this](QDate first) {
            // Turning the month reads only that month's holidays; the selected day and its timing
            // stay.
            m_bloc->add(LoadHolidaysEvent{m_exchangeId, first.month(), first.year()});
        });
        // Taken before connecting, so that the first state change has a state to be compared with.
        m_shown = m_bloc->state();
        connect(m_bloc.get(), &MarketTimingBloc::stateChanged, this, [this] { follow(); });
        // The first reads once the panel has been drawn.
        QTimer::singleShot(0, this, [this] {
            // The day is read when the timer fires, so a pick made before then is respected. The
            // timer is bound to the panel and does not fire once the panel is gone.
            m_bloc->add(GetMarketTimingEvent{m_exchangeId, m_name, m_selected});
            m_bloc->add(LoadHolidaysEvent{m_exchangeId, m_selected.month(), m_selected.year()});
        });
        renderStatus();
    }

private:
    std::optional<MarketHoliday> holidayOf(const QDate& day) const {
        return marketHolidayForDate(m_bloc->state().holidaysByDate, day);
    }

    QColor selectedFill(const QDate& day) const {
        const MarketTimingState& s = m_bloc->state();
        // A holiday or a weekend gives the closed fill whatever the timing says. Any other day
        // gets the open fill until a timing says that it is closed, so a weekday starts in the
        // accent colour while its timing is loading.
        const bool closed = holidayOf(day) || isWeekendDay(day) || (s.timing && !s.timing->isOpen);
        return ThemePalette::of(this).role(closed ? VisualRole::negativeFill : VisualRole::accentFill);
    }

    std::optional<QColor> dayText(const QDate& day) const {
        if (holidayOf(day) || isWeekendDay(day))
            return ThemePalette::of(this).role(VisualRole::negative);
        return std::nullopt;
    }

    void follow() {
        // The status and the calendar's days are made again as the timing and the holidays come:
        // the keyboard on what is made again goes back into the dialog, not to nothing.
        const bool held = isAncestorOf(QApplication::focusWidget());
        // Whether the panel held the keyboard has to be known before this call, because rebuilding
        // deletes widgets and the focus goes with them.
        followState();
        // If the focus is still inside the panel, nothing is moved. Otherwise the nearest dialog
        // above takes it; outside a CommonDialog the search ends without effect.
        if (held && !isAncestorOf(QApplication::focusWidget()))
            for (QWidget* up = parentWidget(); up; up = up->parentWidget())
                if (auto* dialog = qobject_cast<CommonDialog*>(up)) {
                    dialog->focusFirstField();
                    break;
                }
    }

    void followState() {
        // The old state is copied and m_shown replaced before an event is added, so that if the
        // event changes the state at once, the nested call compares with this state and not with
        // an older one.
        const MarketTimingState previous = m_shown;
        m_shown = m_bloc->state();
        const MarketTimingState& now = m_shown;
        if (marketTimingNeedsRefresh(previous.latestMarketStatus, now.latestMarketStatus, m_name, m_selected,
                                     m_today()))
            m_bloc->add(GetMarketTimingEvent{m_exchangeId, m_name, m_selected});
        // The month's marks and the chosen day's fill follow the holidays and the timing.
        if (previous.holidaysByDate != now.holidaysByDate || previous.timing != now.timing)
            m_calendar->setSelectedDate(m_selected);
        m_holidayLine->setVisible(now.holidaysFailed);
        // Only these four parts change what the status area shows. A change in anything else, such
        // as a market status message, leaves the card in place instead of building it again.
        if (previous.holidaysByDate != now.holidaysByDate || previous.timing != now.timing ||
            previous.timingLoading != now.timingLoading || previous.error != now.error)
            renderStatus();
    }

    // Builds the status area from nothing, and the order of the cases is their rank: a holiday,
    // then loading, then an error, then no timing yet, and last the day's timing.
    void renderStatus() {
        clearLayout(m_statusLayout);
        const MarketTimingState& s = m_bloc->state();
        const QString badge = marketTimingBadgeText(m_selected);
        const QString name = m_name.trimmed();
        // The holiday comes first because it is known from the month's list alone: its card shows
        // while the timing is still loading or after that read has failed.
        if (const std::optional<MarketHoliday> holiday = holidayOf(m_selected)) {
            auto* card = new MarketTimingCard(false, badge, m_status);
            // Replaces the closed card's name given by the constructor, so that a holiday can be
            // told from an ordinary closed day.
            card->setObjectName(QStringLiteral("market_timing_holiday_card"));
            if (!name.isEmpty())
                card->addLine(name, 14, QFont::Bold);
            card->addLine(marketTimingClosedLabel(QStringLiteral("HOLIDAY")), 14, QFont::Bold,
                          QStringLiteral("market_timing_status_line"));
            const QString holidayName = holiday->name.trimmed();
            card->addLine(QStringLiteral("Name"), 11, QFont::Normal);
            card->addLine(holidayName.isEmpty() ? QStringLiteral("Holiday") : holidayName, 13, QFont::DemiBold,
                          QStringLiteral("market_timing_holiday_name"));
            card->addLine(QStringLiteral("Date"), 11, QFont::Normal);
            card->addLine(formatMarketHolidayDate(holiday->isoDate), 13, QFont::DemiBold);
            m_statusLayout->addWidget(card, 0, Qt::AlignHCenter);
            return;
        }
        // Tested before the timing, so sessions read for the day shown before do not stay under
        // the new day's badge while its own are read.
        if (s.timingLoading) {
            CardLoaderOptions options;
            options.itemCount = 1;
            options.padding = QMarginsF();
            auto* loader = new CardLoaderList(options, m_status);
            loader->setObjectName(QStringLiteral("market_timing_loading"));
            // As wide as a card. The loader, the error and the empty gap are all 100 pixels high,
            // so the area keeps its height between them.
            loader->setFixedSize(300, 100);
            m_statusLayout->addWidget(loader, 0, Qt::AlignHCenter);
            return;
        }
        // An error shows only when there is no timing; with both present, the timing's card is
        // drawn.
        if (s.error && !s.timing) {
            QLabel* text = timingText(*s.error, VisualRole::negative, 13, QFont::Normal, m_status,
                                      QStringLiteral("market_timing_error"));
            text->setFixedHeight(100);
            m_statusLayout->addWidget(text);
            return;
        }
        if (!s.timing) {
            auto* gap = new QWidget(m_status);
            gap->setFixedHeight(100);
            m_statusLayout->addWidget(gap);
            return;
        }
        auto* card = new MarketTimingCard(s.timing->isOpen, badge, m_status);
        if (!name.isEmpty())
            card->addLine(name, 14, QFont::Bold);
        if (s.timing->isOpen) {
            card->addLine(QString::fromLatin1(kMarketOpen), 14, QFont::Bold,
                          QStringLiteral("market_timing_status_line"));
            // One line for each session in the order of the entity, such as "09:15 AM  to  03:30
            // PM".
            for (const TimingSlot& slot : s.timing->timings)
                card->addLine(slot.start + QStringLiteral("  to  ") + slot.end, 13, QFont::DemiBold,
                              QStringLiteral("market_timing_slot"));
        } else {
            card->addLine(marketTimingClosedLabel(s.timing->status), 14, QFont::Bold,
                          QStringLiteral("market_timing_status_line"));
        }
        m_statusLayout->addWidget(card, 0, Qt::AlignHCenter);
    }

    std::shared_ptr<MarketTimingBloc> m_bloc;
    qint64 m_exchangeId;
    QString m_name;
    QDate m_selected;
    std::function<QDate()> m_today;
    // The state last followed, kept only to find what has changed; drawing reads the bloc itself.
    MarketTimingState m_shown;
    AppCalendar* m_calendar = nullptr;
    QLabel* m_holidayLine = nullptr;
    QWidget* m_status = nullptr;
    QVBoxLayout* m_statusLayout = nullptr;
};

// The dialog's content: its own holder while open, and a panel per exchange that follows the
// selection (the same exchange keeps its panel and the day picked in it).
class MarketTimingDialogContent : public QWidget {
public:
    explicit MarketTimingDialogContent(const MarketTimingScreenServices& services)
        : m_services(services), m_bloc(services.makeBloc()) {
        setObjectName(QStringLiteral("market_timing_dialog"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        // Without a selection there is nothing to follow, and the dialog stays empty.
        if (m_services.selection)
            connect(m_services.selection, &MarketTimingSelection::changed, this, [this] { follow(); });
        // MarketTimingDialog::show sets the selection before this content exists, so that first
        // change has to be picked up here and not by the signal.
        follow();
    }

private:
    void follow() {
        const std::optional<MarketTimingSelection::Value> chosen =
            m_services.selection ? m_services.selection->value() : std::nullopt;
        // The key is made of id and name, such as "7-A", and leaves the date out. Choosing the
        // same exchange again therefore changes nothing, even with another date in the selection.
        const QString key = chosen ? QString::number(chosen->exchangeId) + u'-' + chosen->exchangeName : QString();
        // The panel is tested as well because an empty key equals the initial one while there is
        // no panel yet.
        if (key == m_key && m_panel)
            return;
        m_key = key;
        // The old panel goes before the new one is made, which ends its connections to the bloc
        // they would otherwise share; deleting null on the first pass does nothing.
        delete m_panel;
        m_panel = nullptr;
        if (!chosen)
            return;
        m_panel = new MarketTimingContentPanel(m_bloc, chosen->exchangeId, chosen->exchangeName, chosen->date,
                                               m_services.today, this);
        m_column->addWidget(m_panel);
    }

    MarketTimingScreenServices m_services;
    std::shared_ptr<MarketTimingBloc> m_bloc;
    QVBoxLayout* m_column = nullptr;
    QPointer<QWidget> m_panel;
    QString m_key;
};

// The page around the dialog: it loads the exchanges into a dropdown and opens the dialog for the
// chosen one. Its bloc serves the exchange list alone, as the timing is read by the dialog's own.
class MarketTimingPage : public QWidget {
public:
    MarketTimingPage(const MarketTimingScreenServices& services, QWidget* parent)
        : QWidget(parent), m_services(services), m_bloc(services.makeBloc()) {
        setObjectName(QStringLiteral("market_timing_page"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(16);
        AppDropdownOptions options;
        options.label = QStringLiteral("Exchange");
        options.hint = QStringLiteral("Exchange");
        options.width = 200;
        m_dropdown = new AppDropdown(options, this);
        m_dropdown->setObjectName(QStringLiteral("market_timing_exchange_choice"));
        auto* top = new QHBoxLayout;
        top->addWidget(m_dropdown);
        top->addStretch();
        column->addLayout(top);
        m_body = new QWidget(this);
        m_bodyLayout = new QVBoxLayout(m_body);
        m_bodyLayout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_body, 1);
        connect(m_dropdown, &AppDropdown::changed, this, [this](const QString& name) { choose(name); });
        connect(m_bloc.get(), &MarketTimingBloc::stateChanged, this, [this] { render(); });
        // Added after connecting, so no state change is missed; the render below draws the page at
        // once, whether or not the state has changed by then.
        m_bloc->add(LoadMarketTimingExchangesEvent{});
        render();
    }

private:
    void choose(const QString& name) {
        if (name.isEmpty())
            return;
        m_chosen = name;
        m_dropdown->setValue(name);
        // The dropdown gives only a name, and the dialog needs the id. A name without an id stays
        // selected but opens nothing.
        const auto id = m_bloc->state().exchangeIdsByName.constFind(name);
        if (id == m_bloc->state().exchangeIdsByName.cend())
            return;
        // Copied out of the hash, because the timer runs later, when a new state may have replaced
        // the hash and left the iterator dangling.
        const qint64 exchangeId = *id;
        QPointer<QWidget> self(this);
        const MarketTimingScreenServices services = m_services;
        // Once the frame of the choice has been drawn.
        QTimer::singleShot(0, this, [self, name, exchangeId, services] {
            if (self)
                MarketTimingDialog::show(self, name, exchangeId, services);
        });
    }

    void render() {
        const MarketTimingState& s = m_bloc->state();
        m_dropdown->setEnabled(!s.exchangesLoading);
        // The items are set only when the list differs, so other state changes do not disturb the
        // dropdown.
        if (m_items != s.exchanges) {
            m_items = s.exchanges;
            m_dropdown->setItems(m_items);
        }
        // One message for each case: an error shows only when there are no exchanges to offer, so
        // a list already loaded stays usable. While loading the text is empty, as the loader takes
        // its place.
        QString message;
        if (s.exchangesLoading)
            message.clear();
        else if (s.error && s.exchanges.isEmpty())
            message = *s.error;
        else if (s.exchanges.isEmpty())
            message = QStringLiteral("No exchanges found.");
        else
            message = QStringLiteral("Select an exchange to view market timing.");
        const bool loading = s.exchangesLoading;
        // Skips the rebuild when the same thing is already drawn. The count makes sure that the
        // first call draws, even if its message and loading flag equal the members' starting
        // values.
        if (m_renderedLoading == loading && m_renderedMessage == message && m_bodyLayout->count() > 0)
            return;
        m_renderedLoading = loading;
        m_renderedMessage = message;
        clearLayout(m_bodyLayout);
        if (loading) {
            CardLoaderOptions options;
            options.itemCount = 4;
            options.fitToHeight = true;
            auto* loader = new CardLoaderList(options, m_body);
            loader->setObjectName(QStringLiteral("market_timing_loading"));
            m_bodyLayout->addWidget(loader);
            return;
        }
        QLabel* text = timingText(message, VisualRole::mutedText, 14, QFont::DemiBold, m_body,
                                  QStringLiteral("market_timing_empty"));
        m_bodyLayout->addWidget(text, 1, Qt::AlignCenter);
    }

    MarketTimingScreenServices m_services;
    std::shared_ptr<MarketTimingBloc> m_bloc;
    AppDropdown* m_dropdown = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QStringList m_items;
    QString m_chosen;
    bool m_renderedLoading = false;
    QString m_renderedMessage;
};

} // namespace

void MarketTimingDialog::show(QWidget* context, const QString& exchangeName, qint64 exchangeId,
                              const MarketTimingScreenServices& services) {
    // Set before the dialog is shown: content built below reads it in its constructor, and content
    // already open switches to the new exchange through the changed signal.
    if (services.selection)
        services.selection->set({exchangeId, exchangeName, services.today ? services.today() : QDate::currentDate()});
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Market Timing");
    dialog.width = 380;
    dialog.height = 620;
    dialog.resizable = false;
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.contentPadding = QMargins();
    dialog.duplicateKey = QStringLiteral("market_timing");
    dialog.preventDuplicate = true;
    // The builder captures a copy, since it may run after this function has returned and the
    // caller's reference has ended.
    const MarketTimingScreenServices shown = services;
    dialog.contentBuilder = [shown](std::function<void()>) -> QWidget* { return new MarketTimingDialogContent(shown); };
    CommonDialog::show(context, std::move(dialog));
}

QWidget* makeMarketTimingPage(const MarketTimingScreenServices& services, QWidget* parent) {
    // The parent owns the page; without one, the caller has to delete it.
    return new MarketTimingPage(services, parent);
}

} // namespace brakenvale::tools
