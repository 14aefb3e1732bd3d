/*
 * Draws the live alerts as one column of widgets that is never updated in place: a state change of
 * the cubit makes rebuild() build a new column, with the panel or the toast above the round
 * button, and drop the old one. Input runs the other way: the buttons call the cubit, while a
 * click on a card goes through openAlert(), which changes the cubit first and opens a route after.
 * place() pins the column to the bottom right corner and masks the parent widget to it. The parent
 * is shown, hidden and masked from here, so it has to be a layer of its own. observe() stands
 * apart and tells the cubit what kind of route is on top.
 */
#include "features/surveillance/presentation/desktop/surveillance_live_alerts_overlay.h"

#include "core/router/navigator.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/pressed_by_keys.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "features/surveillance/domain/surveillance_alert_kinds.h"
#include "features/surveillance/presentation/surveillance_live_alerts_cubit.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace brakenvale::surveillance {

namespace {

constexpr int kRightInset = 20;
constexpr int kBottomInset = 24;
constexpr int kToastWidth = 360;
constexpr int kPanelWidth = 400;
// Caps both the panel's maximum height and the minimum that buildPanel() works out, so the minimum
// cannot pass the maximum.
constexpr int kPanelMaxHeight = 420;

QString glyph(char32_t codePoint) {
    return AppFonts::iconText(IconGlyph(codePoint));
}

// Turns an icon name into its code point. The table is built once, on the first call, and a name
// it lacks gives the warning sign, so an alert with an unlisted icon name still shows something.
char32_t glyphOfIcon(const QString& name) {
    static const QHash<QString, char32_t> glyphs{
        {QStringLiteral("lan"), 0xE335},         {QStringLiteral("devices"), 0xE1B1},
        {QStringLiteral("clock"), 0xE192},       {QStringLiteral("candlestick"), 0xE6E1},
        {QStringLiteral("groups"), 0xE7EF},      {QStringLiteral("swap"), 0xE8D4},
        {QStringLiteral("trending_up"), 0xE8E5}, {QStringLiteral("bolt"), 0xE3E7},
        {QStringLiteral("wallet"), 0xE850},      {QStringLiteral("pie_chart"), 0xE6C4},
        {QStringLiteral("timelapse"), 0xE422},   {QStringLiteral("inventory"), 0xE149},
    };
    return glyphs.value(name, char32_t(IconGlyph::warning));
}
constexpr char32_t kShield = 0xE32A;
constexpr char32_t kChevron = 0xE5CC;

// A card that opens something when clicked anywhere but on its own buttons, or by Space or
// Enter once Tab has brought the keyboard to it.
class ClickCard : public QFrame {
public:
    ClickCard(std::function<void()> onClick, double radius, QWidget* parent)
        : QFrame(parent), m_onClick(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
        PressedByKeys::install(
            this,
            [this] {
                if (m_onClick) {
                    // The handler runs from a local copy, so the function object stays alive until
                    // it returns even if the click ends up destroying the card and its member.
                    const auto onClick = m_onClick;
                    onClick();
                }
            },
            radius);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt keeps sending mouse events to the widget that took the press, so the release may come
        // from outside the card. The rectangle test makes a press that is dragged off the card
        // open nothing. Child buttons take their own clicks, which is why they do not end up here.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick) {
            const auto onClick = m_onClick;
            onClick();
            // Leaves without the base handler, which would ignore the event and let it travel on
            // to the parent. No member is touched after the callback.
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

// Writes a colour for a style sheet with alpha as a fraction: opaque white becomes
// rgba(255,255,255,1).
QString rgba(const QColor& colour) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF());
}

QColor faint(QColor colour, double alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

SurveillanceLiveAlertsOverlay::SurveillanceLiveAlertsOverlay(SurveillanceLiveAlertsCubit& cubit,
                                                             std::function<void(QString)> openRoute, QWidget* parent)
    : QWidget(parent), m_cubit(&cubit), m_openRoute(std::move(openRoute)) {
    setObjectName(QStringLiteral("surveillance_live_alerts"));
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&cubit, &StateHolder::stateChanged, this, &SurveillanceLiveAlertsOverlay::rebuild);
    // Draws the state the cubit has now; the connection alone would leave the widget empty until
    // the next change.
    rebuild();
}

// The connections have `owner` as their context and end with it. The navigator and the cubit may
// go earlier, so the handler holds both weakly and does nothing once either is gone.
void SurveillanceLiveAlertsOverlay::observe(Navigator& navigator, SurveillanceLiveAlertsCubit& cubit, QObject* owner) {
    QPointer<Navigator> nav(&navigator);
    QPointer<SurveillanceLiveAlertsCubit> holder(&cubit);
    const auto sync = [nav, holder] {
        if (!nav || !holder)
            return;
        // Asks for the route on top instead of using what the signal carries, so one handler
        // serves all three signals. An empty stack counts as being outside the surveillance pages.
        const std::optional<RouteInfo> top = nav->topRoute();
        holder->setSurveillanceSection(top && isSurveillanceRoute(top->name));
    };
    QObject::connect(&navigator, &Navigator::didReplace, owner, sync);
    QObject::connect(&navigator, &Navigator::didPop, owner, sync);
    QObject::connect(&navigator, &Navigator::didPush, owner, sync);
    // Sets the flag for the route that is on top already, without waiting for the first
    // navigation.
    sync();
}

// The column is placed from this widget's width and height, so a resize has to place it and cut
// the mask again.
void SurveillanceLiveAlertsOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void SurveillanceLiveAlertsOverlay::openAlert(const LiveSurveillanceAlert& alert) {
    if (!m_cubit)
        return;
    // The copy stays valid whatever the cubit calls below do to the alert list and the cards; the
    // route is worked out from it after them.
    const LiveSurveillanceAlert opened = alert;
    m_cubit->removeAlert(opened);
    m_cubit->closePanel();
    // An alert type without a page of its own opens the settings route.
    const std::optional<QString> route = surveillanceRouteForAlertType(opened.alertType);
    if (m_openRoute)
        m_openRoute(route.value_or(QString::fromLatin1(kSurveillanceSettingRoute)));
}

// The glyph takes 60 percent of the square, so 19.2 points in the 32 unit toast icon and 21.6 in
// the 36 unit row icon. The tile behind it is the same colour at an alpha of 0.12.
QLabel* SurveillanceLiveAlertsOverlay::typeIcon(const QString& code, int size, QWidget* parent) {
    const ThemePalette palette = ThemePalette::of(this);
    auto* icon = new QLabel(glyph(glyphOfIcon(surveillanceAlertIconName(code))), parent);
    icon->setTextFormat(Qt::PlainText);
    icon->setFont(AppFonts::iconFont(size * 0.6));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(size, size);
    icon->setStyleSheet(
        QStringLiteral("QLabel{color:%1;background:%2;border-radius:8px;}")
            .arg(rgba(palette.role(VisualRole::negative)), rgba(faint(palette.role(VisualRole::negative), 0.12))));
    return icon;
}

// Expects a live cubit and a new m_column, which rebuild() makes sure of before it calls any of
// the builders.
QWidget* SurveillanceLiveAlertsOverlay::buildButton() {
    const ThemePalette palette = ThemePalette::of(this);
    const SurveillanceLiveAlertsState& s = m_cubit->state();
    auto* holder = new QWidget(m_column);
    holder->setFixedSize(60, 60);
    auto* button = new QPushButton(glyph(s.panelOpen ? char32_t(IconGlyph::close) : kShield), holder);
    // rebuild() looks for this exact name to find out whether the button held the keyboard and to
    // hand it on, so the name has to change in both places.
    button->setObjectName(QStringLiteral("surveillance_alert_button"));
    button->setAccessibleName(QStringLiteral("Surveillance alerts"));
    button->setFont(AppFonts::iconFont(26));
    // Centred in the 60 unit holder (4 + 52 + 4), which leaves the badge room to overlap the
    // corner. The radius of 26 in the style is half of 52 and makes the button round.
    button->setGeometry(4, 4, 52, 52);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton{color:white;background:%1;border:none;border-radius:26px;}")
                              .arg(rgba(palette.role(VisualRole::accentFill))));
    QPointer<SurveillanceLiveAlertsCubit> holderCubit = m_cubit;
    connect(button, &QPushButton::clicked, this, [holderCubit] {
        if (holderCubit)
            holderCubit->togglePanel();
    });
    // No badge with the panel open, where the alerts themselves are on view, nor for a count of
    // zero.
    if (!s.panelOpen && s.unreadCount() > 0) {
        auto* badge = new QLabel(QString::number(s.unreadCount()), holder);
        badge->setObjectName(QStringLiteral("surveillance_alert_badge"));
        badge->setTextFormat(Qt::PlainText);
        badge->setAlignment(Qt::AlignCenter);
        // The badge lies over the button's corner; clicks on it have to fall through to the
        // button.
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont font = badge->font();
        font.setPixelSize(11);
        font.setBold(true);
        badge->setFont(font);
        badge->setStyleSheet(QStringLiteral("QLabel{color:white;background:%1;border-radius:10px;padding:0 5px;}")
                                 .arg(rgba(palette.role(VisualRole::negativeFill))));
        // The natural width has to be known before the lower limit of 20 is applied. A text 14
        // wide gives a round badge of 20 at x = 60 - 20 = 40; a text 26 wide keeps its width and
        // starts at x = 34, still flush right.
        badge->adjustSize();
        badge->resize(std::max(20, badge->width()), 20);
        badge->move(holder->width() - badge->width(), 0);
    }
    return holder;
}

QWidget* SurveillanceLiveAlertsOverlay::buildToast(const LiveSurveillanceAlert& alert) {
    const ThemePalette palette = ThemePalette::of(this);
    // `alert` refers into the cubit's state, which can change while the card is on screen, so the
    // click handler keeps its own copy.
    const LiveSurveillanceAlert shown = alert;
    auto* card = new ClickCard([this, shown] { openAlert(shown); }, 10, m_column);
    card->setObjectName(QStringLiteral("surveillance_alert_toast"));
    card->setFixedWidth(kToastWidth);
    // The rule names the card. Without the selector the border would pass down to the labels
    // inside it.
    card->setStyleSheet(
        QStringLiteral("#surveillance_alert_toast{background:%1;border:1px solid %2;border-radius:10px;}")
            .arg(rgba(palette.role(VisualRole::surface)), rgba(palette.role(VisualRole::border))));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    row->addWidget(typeIcon(alert.alertType, 32, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(makePlainLabel(
        alert.displayTitle(), {.color = palette.role(VisualRole::title), .weight = QFont::Bold, .elide = true}, card));
    // An alert without a message shows its exchange and symbol instead. Trimming removes the
    // joining space when one of them is empty, so no exchange and symbol "ABC" give "ABC".
    const QString line =
        alert.message.isEmpty() ? QString(alert.exchange + u' ' + alert.displaySymbol()).trimmed() : alert.message;
    QLabel* message = makePlainLabel(line, {.color = palette.role(VisualRole::mutedText), .wordWrap = true}, card);
    // Room for two lines and 2 units more: a line spacing of 16 gives 34. Longer messages are cut
    // there, which keeps the toast low.
    message->setMaximumHeight(message->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(message);
    row->addLayout(texts, 1);
    auto* close = new QPushButton(glyph(char32_t(IconGlyph::close)), card);
    close->setObjectName(QStringLiteral("surveillance_alert_toast_close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setFont(AppFonts::iconFont(16));
    close->setFlat(true);
    close->setFixedSize(24, 24);
    QPointer<SurveillanceLiveAlertsCubit> holder = m_cubit;
    connect(close, &QPushButton::clicked, this, [holder] {
        if (holder)
            holder->dismissToast();
    });
    row->addWidget(close, 0, Qt::AlignTop);
    return card;
}

// The row is made without a parent; buildPanel() has to give it one, and until then nobody owns
// it. Read alerts get a muted stripe and a plain border, unread ones the negative stripe and an
// accent border at half strength.
QWidget* SurveillanceLiveAlertsOverlay::buildRow(const LiveSurveillanceAlert& alert) {
    const ThemePalette palette = ThemePalette::of(this);
    const LiveSurveillanceAlert shown = alert;
    auto* card = new ClickCard([this, shown] { openAlert(shown); }, 8, nullptr);
    card->setObjectName(QStringLiteral("surveillance_alert_row"));
    const QColor stripe = alert.isRead ? palette.role(VisualRole::muted) : palette.role(VisualRole::negative);
    const QColor border =
        alert.isRead ? palette.role(VisualRole::border) : faint(palette.role(VisualRole::accent), 0.5);
    // border-left has to follow border, which would otherwise overwrite the wider stripe.
    card->setStyleSheet(
        QStringLiteral("#surveillance_alert_row{background:%1;border:1px solid %2;border-left:4px solid "
                       "%3;border-radius:8px;}")
            .arg(rgba(palette.role(VisualRole::surface)), rgba(border), rgba(stripe)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 6, 8);
    row->addWidget(typeIcon(alert.alertType, 36, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    head->addWidget(makePlainLabel(alert.displayTitle(),
                                   {.color = palette.role(VisualRole::title), .weight = QFont::Bold, .elide = true},
                                   card),
                    1);
    head->addWidget(makePlainLabel(alert.createdAt.toLocalTime().toString(QStringLiteral("HH:mm:ss")),
                                   {.color = palette.role(VisualRole::mutedText), .pixelSize = 11}, card));
    texts->addLayout(head);
    // Only the parts that exist are joined, so no separator is left dangling: "xyz" and "abc" show
    // as "XYZ · ABC", "abc" alone as "ABC". With neither, the label is left out.
    QStringList chipParts;
    if (!alert.exchange.isEmpty())
        chipParts.append(alert.exchange);
    if (!alert.displaySymbol().isEmpty())
        chipParts.append(alert.displaySymbol());
    if (!chipParts.isEmpty())
        texts->addWidget(makePlainLabel(chipParts.join(QStringLiteral(" · ")).toUpper(),
                                        {.color = palette.role(VisualRole::accentText), .pixelSize = 11}, card),
                         0, Qt::AlignLeft);
    if (!alert.message.isEmpty()) {
        QLabel* message =
            makePlainLabel(alert.message, {.color = palette.role(VisualRole::mutedText), .wordWrap = true}, card);
        message->setMaximumHeight(message->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(message);
    }
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(glyph(kChevron), card);
    chevron->setFont(AppFonts::iconFont(18));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    return card;
}

QWidget* SurveillanceLiveAlertsOverlay::buildPanel() {
    const ThemePalette palette = ThemePalette::of(this);
    const SurveillanceLiveAlertsState& s = m_cubit->state();
    auto* panel = new QFrame(m_column);
    panel->setObjectName(QStringLiteral("surveillance_alert_panel"));
    panel->setFixedWidth(kPanelWidth);
    panel->setMaximumHeight(kPanelMaxHeight);
    panel->setStyleSheet(
        QStringLiteral("#surveillance_alert_panel{background:%1;border:1px solid %2;border-radius:12px;}")
            .arg(rgba(palette.role(VisualRole::surface)), rgba(palette.role(VisualRole::border))));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 10, 12, 12);
    auto* header = new QHBoxLayout;
    auto* shield = new QLabel(glyph(kShield), panel);
    shield->setFont(AppFonts::iconFont(20));
    header->addWidget(shield);
    header->addWidget(makePlainLabel(QStringLiteral("Surveillance Alerts"),
                                     {.color = palette.role(VisualRole::title), .weight = QFont::Bold}, panel),
                      1);
    if (!s.alerts.isEmpty()) {
        auto* clear = new QPushButton(QStringLiteral("Clear"), panel);
        clear->setFlat(true);
        QPointer<SurveillanceLiveAlertsCubit> holder = m_cubit;
        connect(clear, &QPushButton::clicked, this, [holder] {
            if (holder)
                holder->clearAll();
        });
        header->addWidget(clear);
    }
    column->addLayout(header);
    auto* divider = new QFrame(panel);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    // The empty panel ends here, without a scroll area or a minimum height, and so stays as low as
    // its header and one line.
    if (s.alerts.isEmpty()) {
        column->addWidget(makePlainLabel(QStringLiteral("No alerts"),
                                         {.color = palette.role(VisualRole::mutedText), .alignment = Qt::AlignCenter},
                                         panel));
        return panel;
    }
    auto* scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget() takes ownership. The layout is set before that
    // call, as a scroll area needs it to be.
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (const LiveSurveillanceAlert& alert : s.alerts) {
        QWidget* row = buildRow(alert);
        row->setParent(list);
        rows->addWidget(row);
    }
    // Keeps a few rows together at the top instead of spreading them over the free height.
    rows->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // Grows the panel with the list, at 84 units a row and 90 for the rest, until the cap: one
    // alert gives 174, three give 342, and four would give 426 but stop at 420. Beyond that the
    // list scrolls.
    panel->setMinimumHeight(std::min(kPanelMaxHeight, 90 + int(s.alerts.size()) * 84));
    return panel;
}

// The order matters: the old column is detached and its focus noted, the new one is made the
// member before the builders use it as their parent, the keyboard moves over, and only then does
// the old column go.
void SurveillanceLiveAlertsOverlay::rebuild() {
    // A click inside the column may be what changed the state: the old column goes later.
    QWidget* old = std::exchange(m_column, nullptr);
    // The alert button held the keyboard (its press opens or closes the panel): the keyboard
    // goes to the button of the new column before the old one goes, not to the page.
    const QWidget* focused = QApplication::focusWidget();
    const bool buttonHeldKeys = old && focused && old->isAncestorOf(focused) &&
                                focused->objectName() == QLatin1String("surveillance_alert_button");
    const bool ringShown = buttonHeldKeys && widget_tokens::showsFocusRing(focused);
    // Hidden at once, since deleteLater() waits for the event loop and both columns would be on
    // screen until then.
    const auto dropOld = [old] {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    };
    // With nothing to show, m_column stays null, which place() checks for when a resize comes in.
    // The layer is hidden and loses its mask, so no old cut-out is left on it.
    if (!m_cubit || !m_cubit->state().shouldShowOverlay()) {
        dropOld();
        if (parentWidget()) {
            parentWidget()->clearMask();
            parentWidget()->hide();
        }
        return;
    }
    const SurveillanceLiveAlertsState& s = m_cubit->state();
    m_column = new QWidget(this);
    auto* layout = new QVBoxLayout(m_column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // An open panel wins over a toast; the two are not shown together.
    if (s.panelOpen)
        layout->addWidget(buildPanel(), 0, Qt::AlignRight);
    else if (s.latestToast)
        layout->addWidget(buildToast(*s.latestToast), 0, Qt::AlignRight);
    layout->addWidget(buildButton(), 0, Qt::AlignRight);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_column->show();
    // The layer keeps its place among the root view's layers (below the toasts').
    if (parentWidget())
        parentWidget()->show();
    place();
    if (buttonHeldKeys) {
        // The search starts at the new column, so it cannot return the old button of the same
        // name, which still exists at this point.
        if (auto* button = m_column->findChild<QPushButton*>(QStringLiteral("surveillance_alert_button"))) {
            button->setFocus(Qt::OtherFocusReason);
            if (ringShown)
                widget_tokens::showFocusRings();
        }
    }
    dropOld();
}

// The mask is the column's whole rectangle in the parent's coordinates, hence mapTo(). It has to
// be set again whenever the column changes size, or new content would be cut off.
void SurveillanceLiveAlertsOverlay::place() {
    if (!m_column)
        return;
    m_column->adjustSize();
    const QSize size = m_column->sizeHint().expandedTo(m_column->minimumSizeHint());
    // Measured back from the bottom right corner: in a widget of 1280 by 800, a column of 360 by
    // 150 lands at x = 1280 - 20 - 360 = 900 and y = 800 - 24 - 150 = 626.
    const QRect area(QPoint(width() - kRightInset - size.width(), height() - kBottomInset - size.height()), size);
    m_column->setGeometry(area);
    // Clicks outside the cards go to the page below.
    if (parentWidget())
        parentWidget()->setMask(QRegion(mapTo(parentWidget(), area.topLeft()).x(),
                                        mapTo(parentWidget(), area.topLeft()).y(), area.width(), area.height()));
}

} // namespace brakenvale::surveillance
