/*
 * Builds the rail: logo with connection dot, tabs with their menus, action buttons and the user
 * section. What has to last (inputs, label mode, open menu, running export or lock) lives in
 * members of `CommonAppBar`, while the widgets are disposable: a change sets the member and calls
 * `rebuild`, which makes the content anew from the members. `setInputs` avoids this where it can
 * by restyling the tabs in place. An open menu belongs to the window and not to the content, so it
 * has to be closed explicitly. Exports and the lock request are coroutines that may outlive the
 * rail and check for it after waiting.
 */
#include "config/top_bar/common_app_bar.h"

#include "core/utils/while_alive.h"
#include "core/widgets/desktop/common/semantic_identifiers.h"

#include "config/top_bar/app_bar_tabs.h"
#include "config/top_bar/dropdown_menu.h"
#include "config/top_bar/rail_buttons.h"
#include "config/top_bar/session_actions.h"
#include "core/navigation/shell_logging.h"
#include "core/navigation/shell_palette.h"
#include "core/network/acting_form.h"
#include "core/themes/theme_palette.h"
#include "core/utils/user_roles.h"
#include "core/widgets/common/connectivity_state_source.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/failure_words.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEasingCurve>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVariantAnimation>

#include <algorithm>
#include <exception>

namespace brakenvale {
namespace wt = widget_tokens;

namespace {

constexpr auto kLockMessage = "Are you sure you want to lock your account? You will be logged out and will need an "
                              "admin to unlock it.";

void logExportFailure(const char* what) {
    qCWarning(lcShell).noquote() << "export failed:" << what;
}

// One tab of the rail: 36 high, rounded, painted by its state.
class RailTab : public QAbstractButton {
public:
    // The object name is made from the label shown, so a tab showing a chosen entry is named after
    // that entry. `expanded` and `hasMenu` hold for the tab's whole life and need a rebuild to
    // change; label, icon and selection can change through `showAs`.
    RailTab(QString label, QString icon, bool expanded, bool selected, bool hasMenu, QWidget* parent)
        : QAbstractButton(parent), m_label(std::move(label)), m_icon(std::move(icon)), m_expanded(expanded),
          m_selected(selected), m_hasMenu(hasMenu) {
        setObjectName(SemanticIdentifiers::navTab(m_label));
        setAccessibleName(m_label);
        setAccessibleDescription(QStringLiteral("button"));
        setFixedHeight(36);
        setCursor(Qt::PointingHandCursor);
        // Reached by Tab (Space opens it) without taking the focus from a field on a click.
        setFocusPolicy(Qt::TabFocus);
        // Collapsed, the tab paints only its icon, so the label is offered as a tooltip.
        if (!expanded)
            setToolTip(m_label);
    }
    // Set by the rail, which keeps track of the hovered tab and works out `active` from that and
    // the open menu.
    std::function<void(bool)> onHover;
    // Highlighted because the pointer is on the tab or its menu is open. It is a plain field and
    // causes no repaint: whoever changes it on a shown tab has to call `update`.
    bool active = false;
    bool selected() const { return m_selected; }
    // The tab as a new selection shows it: its label (the chosen entry's title) and icon.
    void showAs(QString label, QString icon, bool selected) {
        // `showSelection` calls this on all tabs; those the new selection does not touch stop here
        // without a repaint.
        if (label == m_label && icon == m_icon && selected == m_selected)
            return;
        m_label = std::move(label);
        m_icon = std::move(icon);
        m_selected = selected;
        // Object name, accessible name and tooltip follow the label, so that a restyled tab equals
        // the one a rebuild would have made.
        setObjectName(SemanticIdentifiers::navTab(m_label));
        setAccessibleName(m_label);
        if (!m_expanded)
            setToolTip(m_label);
        update();
    }

protected:
    void enterEvent(QEnterEvent* event) override {
        if (onHover)
            onHover(true);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        if (onHover)
            onHover(false);
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read on each paint, so the tab holds no colours that could go stale after a change of
        // theme.
        const ThemePalette palette = ThemePalette::of(this);
        const QColor accent = palette.role(VisualRole::accent);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 11, 11);
        QColor content = palette.role(VisualRole::mutedText);
        // Selection outranks `active`: a selected tab looks the same with and without the pointer
        // on it.
        if (m_selected) {
            QColor glow = accent;
            glow.setAlphaF(0.25f);
            // Painted before the fill and 1.5 lower, so only a thin rim of the glow shows below
            // the tab.
            painter.fillPath(path.translated(0, 1.5), glow);
            QLinearGradient fill(box.topLeft(), box.bottomRight());
            fill.setColorAt(0, palette.role(VisualRole::accentFill));
            fill.setColorAt(1, palette.role(VisualRole::accentFillDeep));
            painter.fillPath(path, fill);
            content = wt::white();
        } else if (active) {
            QColor tint = accent;
            tint.setAlphaF(0.12f);
            painter.fillPath(path, tint);
            content = palette.role(VisualRole::accentText);
        }
        const double iconSize = m_expanded ? 16 : 18;
        // Has to come before the early return below, or collapsed tabs would show no keyboard
        // focus.
        if (widget_tokens::showsFocusRing(this))
            wt::paintFocusRing(painter, box, 11, palette);
        if (!m_expanded) {
            SvgIcon::paintGlyph(painter, box, m_icon, iconSize, content);
            return;
        }
        const QRectF iconBox(box.left() + 12, box.center().y() - iconSize / 2, iconSize, iconSize);
        SvgIcon::paintGlyph(painter, iconBox, m_icon, iconSize, content);
        // `right` is where the label must end. In a tab 180 wide the box ends at 179.5, so `right`
        // starts at 169.5; a chevron takes 155.5 to 169.5 and moves it to 151.5. The icon ends at
        // 28.5 and the text starts at 36.5, which leaves the label 115, or 133 without a chevron.
        double right = box.right() - 10;
        if (m_hasMenu) {
            const QRectF chevron(right - 14, box.center().y() - 7, 14, 14);
            SvgIcon::paintGlyph(painter, chevron, QStringLiteral("chevron_right"), 14, content);
            right = chevron.left() - 4;
        }
        QFont font = this->font();
        font.setPixelSize(13);
        font.setBold(m_selected);
        painter.setFont(font);
        painter.setPen(content);
        const QRectF text(iconBox.right() + 8, box.top(), right - iconBox.right() - 8, box.height());
        // A label too long for its space ends in an ellipsis, measured with the font it is painted
        // in, which is wider when the selection makes it bold.
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(m_label, Qt::ElideRight, static_cast<int>(text.width())));
    }

private:
    QString m_label;
    QString m_icon;
    bool m_expanded;
    bool m_selected;
    bool m_hasMenu;
};

// The application image; a tap toggles the labels.
class RailLogo : public QAbstractButton {
public:
    explicit RailLogo(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("nav_logo"));
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        // Reached by Tab (Space or Enter toggles the labels) without taking the focus on a click.
        setFocusPolicy(Qt::TabFocus);
        // The pixmap is null when the image cannot be loaded; `paintEvent` then draws a
        // substitute.
        m_image = QPixmap(QStringLiteral(":/assets/mobile/icons/pngs/app.png"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemePalette palette = ThemePalette::of(this);
        // The picture keeps to 40 by 40 from the top left whatever the widget's size, because
        // `buildLogo` enlarges the widget to make room for the dot.
        const QRectF box(0, 0, 40, 40);
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        if (!m_image.isNull()) {
            // The connection dot's halo, drawn over the image's corner several times a second,
            // repaints the image beneath it: the image is scaled and rounded once per pixel ratio.
            const qreal ratio = devicePixelRatioF();
            // At a pixel ratio of 1.5 the copy has 60 by 60 pixels but still counts as 40 by 40
            // when drawn, so it stays sharp. On a screen with another ratio the test fails and the
            // copy is made again.
            if (m_rounded.isNull() || m_rounded.devicePixelRatio() != ratio) {
                m_rounded = QPixmap(QSize(40, 40) * ratio);
                m_rounded.setDevicePixelRatio(ratio);
                // A new pixmap starts with undefined content, which would show in the corners
                // outside the rounded clip.
                m_rounded.fill(Qt::transparent);
                QPainter image(&m_rounded);
                image.setRenderHint(QPainter::Antialiasing);
                image.setClipPath(path);
                image.drawPixmap(box.toRect(), m_image);
            }
            painter.drawPixmap(QPoint(0, 0), m_rounded);
            if (widget_tokens::showsFocusRing(this))
                wt::paintFocusRing(painter, QRectF(rect()), 6, palette);
            return;
        }
        // Without the bundled image: the accent square with the initial.
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, palette.role(VisualRole::accentFill));
        fill.setColorAt(1, palette.role(VisualRole::accentFillDeep));
        painter.fillPath(path, fill);
        QFont font = this->font();
        font.setPixelSize(20);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(wt::white());
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("B"));
        if (widget_tokens::showsFocusRing(this))
            wt::paintFocusRing(painter, QRectF(rect()), 6, palette);
    }

private:
    QPixmap m_image;
    QPixmap m_rounded; // m_image scaled into the rounded square
};

// The round avatar with the role's initials; a tap toggles the labels.
class RailAvatar : public QAbstractButton {
public:
    // The tip is set once and stays right because `toggleLabels` rebuilds the rail, and the avatar
    // with it.
    RailAvatar(QString text, bool expanded, QWidget* parent) : QAbstractButton(parent), m_text(std::move(text)) {
        setObjectName(QStringLiteral("nav_user_avatar"));
        const QString tip = expanded ? QStringLiteral("Hide labels") : QStringLiteral("Show labels");
        setToolTip(tip);
        setAccessibleName(tip);
        setFixedSize(34, 34);
        setCursor(Qt::PointingHandCursor);
        // Reached by Tab (Space or Enter toggles the labels) without taking the focus on a click.
        setFocusPolicy(Qt::TabFocus);
    }
    const QString& initials() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemePalette palette = ThemePalette::of(this);
        const QRectF circle(2, 2, 30, 30);
        QLinearGradient fill(circle.topLeft(), circle.bottomRight());
        fill.setColorAt(0, palette.role(VisualRole::accentFill));
        fill.setColorAt(1, palette.role(VisualRole::accentFillDeep));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        QFont font = this->font();
        font.setPixelSize(12);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(wt::white());
        painter.drawText(circle, Qt::AlignCenter, m_text);
        // The dot is centred at (29, 29) with radius 3.5; half the 1.5 pen brings its edge to
        // 33.25, just inside the widget's 34. Its colour does not follow the connection: the
        // logo's dot shows the live state.
        painter.setPen(QPen(palette.role(VisualRole::surface), 1.5));
        painter.setBrush(shell_palette::onlineDot());
        painter.drawEllipse(QPointF(circle.right() - 3, circle.bottom() - 3), 3.5, 3.5);
        if (widget_tokens::showsFocusRing(this))
            wt::paintFocusRing(painter, QRectF(rect()), 10, palette);
    }

private:
    QString m_text;
};

// A tab's icon: its own title's, else the label's (a chosen entry's), else a plain ring.
QString railTabIcon(const AppBarTab& tab, const QString& label) {
    // The tab's own title comes first, so a View tab showing the chosen entry "Trades" keeps the
    // View icon. The titles `AppBarTabs::build` gives all hold a keyword, so the two fallbacks
    // serve only other titles.
    QString icon = AppBarTabs::tabIcon(tab.label);
    if (icon.isEmpty())
        icon = AppBarTabs::tabIcon(label);
    if (icon.isEmpty())
        icon = QStringLiteral("radio_button_unchecked");
    return icon;
}

QFrame* divider(const ThemePalette& palette, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // The colour is written into the style sheet as text, so the line keeps the palette it was
    // built with until the next rebuild.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(palette.role(VisualRole::border).name()));
    return line;
}

} // namespace

// Sets up what outlives a rebuild: the layout, the width animation and the connection to the
// connectivity source. `rebuild` comes last because it reads the inputs and context stored above.
CommonAppBar::CommonAppBar(CommonAppBarInputs inputs, CommonAppBarContext context, QWidget* parent)
    : QFrame(parent), m_in(std::move(inputs)), m_ctx(std::move(context)), m_layout(new QVBoxLayout(this)),
      m_widthAnimation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("common_app_bar"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    setFixedWidth(kCollapsedWidth);
    m_widthAnimation->setDuration(220);
    m_widthAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // Each step sets a fixed width, so a layout around the rail gives or takes the space as the
    // animation runs.
    connect(m_widthAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFixedWidth(value.toInt()); });
    // The source is optional. Without one the rail shows offline, as `updateConnectivity` counts
    // null as not online.
    if (m_ctx.connectivity)
        connect(m_ctx.connectivity, &ConnectivityStateSource::stateChanged, this, &CommonAppBar::updateConnectivity);
    rebuild();
}

// The menu is a child of the window, not of the rail, and would stay on screen after the rail is
// gone. It is closed here, while the members `closeDropdown` uses still exist.
CommonAppBar::~CommonAppBar() {
    closeDropdown();
}

// Takes one of three ways: equal inputs are only stored, a mere change of selection restyles the
// existing tabs, and anything else rebuilds the rail.
void CommonAppBar::setInputs(CommonAppBarInputs inputs) {
    // Both comparisons need the old `m_in` and the old `m_showExportButtons`, so they must be made
    // before either is changed below.
    const bool same = showSameRail(inputs, m_in);
    // A new selection (a page chosen from a tab's menu) restyles the tabs in place; the export
    // pill it collapses is made anew.
    const bool selectionOnly = !same && showSameRailBesidesSelection(inputs, m_in) &&
                               (inputs.selectedIndex == m_in.selectedIndex || !m_showExportButtons) &&
                               m_tabWidgets.size() == m_in.tabs.size();
    // Another page means another thing to export, so the format buttons opened for the last one
    // are folded up.
    if (inputs.selectedIndex != m_in.selectedIndex)
        m_showExportButtons = false;
    // Stored even when the rail looks the same: callbacks and menu entries may be new, and the
    // buttons read them from `m_in` when used.
    m_in = std::move(inputs);
    if (selectionOnly)
        showSelection();
    else if (!same)
        rebuild();
}

void CommonAppBar::showSelection() {
    // Keys are tab indexes. The cast holds because `buildTabs` puts nothing but `RailTab` into the
    // map.
    for (auto it = m_tabWidgets.cbegin(); it != m_tabWidgets.cend(); ++it)
        if (auto* tab = static_cast<RailTab*>(it.value().data()); tab && it.key() < m_in.tabs.size()) {
            const QString label = tabLabel(m_in, it.key());
            tab->showAs(label, railTabIcon(m_in.tabs.at(it.key()), label), it.key() == m_in.selectedIndex);
        }
}

// The chosen entries count as well as the index, since the label of the selected tab comes from
// them.
bool CommonAppBar::showSameRail(const CommonAppBarInputs& a, const CommonAppBarInputs& b) {
    return a.selectedIndex == b.selectedIndex && a.dropdownSelections == b.dropdownSelections &&
           showSameRailBesidesSelection(a, b);
}

// Callbacks cannot be compared with each other, so only their presence is. Menu entries are left
// out on purpose of the comparison's reach: `showDropdown` reads them when a menu opens, so new
// entries need no rebuild, while a tab gaining or losing its menu does, because of the chevron.
bool CommonAppBar::showSameRailBesidesSelection(const CommonAppBarInputs& a, const CommonAppBarInputs& b) {
    const auto sameTabs = [](const QList<AppBarTab>& x, const QList<AppBarTab>& y) {
        return std::equal(x.cbegin(), x.cend(), y.cbegin(), y.cend(), [](const AppBarTab& s, const AppBarTab& t) {
            return s.label == t.label && s.hasDropdown() == t.hasDropdown();
        });
    };
    return a.shownUserName == b.shownUserName && sameTabs(a.tabs, b.tabs) && a.showReloadButton == b.showReloadButton &&
           a.showNotificationButton == b.showNotificationButton && a.showExportButtons == b.showExportButtons &&
           bool(a.onReload) == bool(b.onReload) && bool(a.onNotification) == bool(b.onNotification) &&
           a.userRole == b.userRole && a.shownUserId == b.shownUserId;
}

// Null when no menu is open or when the menu was destroyed from elsewhere, as the pointer clears
// itself.
DropdownMenu* CommonAppBar::openMenu() const {
    return m_menu.data();
}

// With the tab "View" selected and "Trades" chosen from it, the tab reads "Trades"; once another
// tab is selected it reads "View" again, though the choice is still stored. An index out of range
// gives an empty text.
QString CommonAppBar::tabLabel(const CommonAppBarInputs& inputs, int index) {
    if (index < 0 || index >= inputs.tabs.size())
        return {};
    if (index == inputs.selectedIndex) {
        const QString chosen = inputs.dropdownSelections.value(index);
        if (!chosen.isEmpty())
            return chosen;
    }
    return inputs.tabs.at(index).label;
}

// Version 1.4.0 with build 27 gives "1.4.0+27", and with the environment "staging" "1.4.0+27
// staging". Clients and locked production see no environment, and an unknown version gives a dash.
QString CommonAppBar::versionBadge(const std::optional<RailVersion>& version, const std::optional<QString>& role,
                                   bool productionLocked, const QString& environment) {
    if (!version)
        return QStringLiteral("—");
    const QString base = version->version + QStringLiteral("+") + version->build;
    if (role.value_or(QString()).toLower() == QLatin1String("client") || productionLocked)
        return base;
    return base + QStringLiteral(" ") + environment;
}

// Only a prefix at the very start is cut: "Exception: Account busy" becomes "Account busy". If
// nothing but blanks is left, the fixed sentence takes its place, so the toast always has words.
QString CommonAppBar::lockFailureText(const QString& message) {
    static const QRegularExpression leading(QStringLiteral("^Exception:\\s*"));
    QString text = message;
    text.remove(leading);
    return text.trimmed().isEmpty() ? QStringLiteral("Failed to lock account.") : withPlainFailureWords(text);
}

void CommonAppBar::toggleLabels() {
    // Closed before the rebuild, while the tab that may get the keyboard focus back still exists.
    closeDropdown();
    m_showLabels = !m_showLabels;
    m_openDropdownIndex.reset();
    m_widthAnimation->stop();
    // Starts from the present width, not from one of the two end widths, so a second toggle during
    // the animation turns round without a jump. `targetWidth` is asked only after `m_showLabels`
    // has changed.
    m_widthAnimation->setStartValue(width());
    m_widthAnimation->setEndValue(targetWidth());
    m_widthAnimation->start();
    // The content takes its new form at once, while the width is still on its way.
    rebuild();
}

// Replaces the whole content. Pointers to tabs, logo or dot taken before the call are dead after
// it, and anything a widget must remember across it has to be a member of the rail.
void CommonAppBar::rebuild() {
    if (m_content)
        delete m_content.data();
    m_tabWidgets.clear();
    const ThemePalette palette = ThemePalette::of(parentWidget() ? parentWidget() : this);
    // The selector names this one frame: labels are frames too, and a general rule would give each
    // of them the border.
    setStyleSheet(QStringLiteral("QFrame#common_app_bar { background: %1; border: 1px solid %2; border-radius: 18px; }")
                      .arg(palette.role(VisualRole::surface).name(), palette.role(VisualRole::border).name()));
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("common_app_bar_content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(10);
    column->addWidget(buildLogo());
    // The stretch gives all spare height to the tabs, which keeps the actions and the user section
    // at the bottom.
    column->addWidget(buildTabs(), 1);
    column->addWidget(divider(palette, content));
    column->addWidget(buildRightSection());
    column->addWidget(buildUserSection());
    m_content = content;
    m_layout->addWidget(content);
    // Shown at once: a layout would show it only on the next pass of the event loop, and until
    // then a shown rail has no tabs and no log-out button.
    content->show();
    // Sent last, so that a listener finds the new widgets complete and shown.
    Q_EMIT rebuilt();
}

QWidget* CommonAppBar::buildLogo() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* logo = new RailLogo(box);
    connect(logo, &QAbstractButton::clicked, this, &CommonAppBar::toggleLabels);
    // Starts with the offline look; `updateConnectivity` at the end of this function gives it the
    // true one.
    m_dot = new PulsingDot(shell_palette::offlineDot(), ThemePalette::of(this).role(VisualRole::surface), false, logo);
    m_dot->setObjectName(QStringLiteral("nav_connection_dot"));
    // Centred on the image's bottom-right corner, 2 pixels outside it.
    m_dot->setGeometry(42 - 13, 42 - 13, 26, 26);
    // The dot reaches from 29 to 55 in both directions, beyond the 44 the logo gives itself, and
    // as a child it would be cut off there.
    logo->setFixedSize(56, 56);
    m_logo = logo;
    column->addWidget(logo, 0, m_showLabels ? Qt::AlignLeft : Qt::AlignHCenter);
    if (m_showLabels)
        column->addWidget(new HeaderClock(m_ctx.clock, box));
    // Needs `m_dot` and `m_logo` to be set, and renews the tooltip, whose second half depends on
    // the label mode.
    updateConnectivity();
    return box;
}

void CommonAppBar::updateConnectivity() {
    // Any status but online counts as offline, an unsettled one included.
    const bool online = m_ctx.connectivity && m_ctx.connectivity->state().status == ConnectivityStatus::online;
    const ThemePalette palette = ThemePalette::of(this);
    if (m_dot)
        m_dot->setLook(online ? shell_palette::onlineDot() : shell_palette::offlineDot(),
                       palette.role(VisualRole::surface), online);
    if (m_logo)
        m_logo->setToolTip((online ? QStringLiteral("Online") : QStringLiteral("Offline")) +
                           (m_showLabels ? QStringLiteral(" · Hide labels") : QStringLiteral(" · Show labels")));
}

QWidget* CommonAppBar::buildTabs() {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("nav_tab_list"));
    scroll->setFocusPolicy(Qt::NoFocus); // the tabs are the stops, not their list
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Hidden bars do not stop the scrolling: a list taller than the rail still moves with the
    // wheel.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (int i = 0; i < m_in.tabs.size(); ++i) {
        const AppBarTab& tab = m_in.tabs.at(i);
        const QString label = tabLabel(m_in, i);
        auto* button =
            new RailTab(label, railTabIcon(tab, label), m_showLabels, i == m_in.selectedIndex, tab.hasDropdown(), list);
        // A rebuild leaves an open menu open, so the new tab has to take over the highlight. With
        // no menu open the comparison is false for all tabs.
        button->active = m_openDropdownIndex == i;
        // The callback is stored in the button it points to, so the pointer cannot outlive it. On
        // leaving, the tab stays highlighted as long as its menu is open.
        button->onHover = [this, i, button](bool inside) {
            if (inside)
                m_hoveredIndex = i;
            else
                m_hoveredIndex.reset();
            button->active = inside || m_openDropdownIndex == i;
            button->update();
        };
        connect(button, &QAbstractButton::clicked, this, [this, i] { tapTab(i); });
        rows->addWidget(button);
        // Later used to restyle the tabs, to place a menu beside its tab and to give the focus
        // back.
        m_tabWidgets.insert(i, button);
    }
    rows->addStretch();
    scroll->setWidget(list);
    return scroll;
}

// A tab without a menu reports its index to the page; one with a menu opens it, and a second tap
// on the same tab closes it.
void CommonAppBar::tapTab(int index) {
    if (index < 0 || index >= m_in.tabs.size())
        return;
    if (!m_in.tabs.at(index).hasDropdown()) {
        closeDropdown();
        m_openDropdownIndex.reset();
        m_hoveredIndex.reset();
        // Called through a copy, because the callback may lead to `setInputs`, which replaces the
        // function in `m_in` while it is still running.
        if (const auto callback = m_in.onTabSelected)
            callback(index);
        return;
    }
    if (m_openDropdownIndex == index) {
        closeDropdown();
        m_openDropdownIndex.reset();
        return;
    }
    showDropdown(index);
}

void CommonAppBar::showDropdown(int index) {
    const AppBarTab& tab = m_in.tabs.at(index);
    if (!tab.hasDropdown())
        return;
    // There is one `m_menu`, so an earlier menu has to go before the new one takes its place.
    closeDropdown();
    WindowContext* context = WindowContext::of(this);
    // Without a window context or an overlay there is nowhere to put the menu, so nothing opens
    // and no tab is marked as open.
    OverlayHost* overlay = context ? context->overlay() : nullptr;
    if (!overlay || !overlay->window())
        return;
    QWidget* window = overlay->window();
    auto close = whileAlive(this, &CommonAppBar::closeDropdown);
    // Stays empty when nothing was chosen for this tab, which the menu can tell apart from a
    // chosen empty text.
    std::optional<QString> chosen;
    if (m_in.dropdownSelections.contains(index))
        chosen = m_in.dropdownSelections.value(index);
    auto* menu = new DropdownMenu(tab.label, *tab.items, close, chosen, window->height() - 24, window);
    // Used when the tab is not visible: the rail's edge for the present label mode, 80 down.
    // Otherwise the anchor is 10 to the right of the tab's top right corner in window coordinates,
    // so a tab 180 wide at (11, 90) gives (201, 90).
    QPointF anchor(m_showLabels ? kExpandedWidth : kCollapsedWidth, 80);
    if (QWidget* tabWidget = m_tabWidgets.value(index); tabWidget && tabWidget->isVisible())
        anchor = QPointF(tabWidget->mapTo(window, QPoint(tabWidget->width(), 0))) + QPointF(10, 0);
    // Both members are set before the menu enters the overlay, so that a close requested from then
    // on finds the menu and its tab.
    m_menu = menu;
    m_openDropdownIndex = index;
    overlay->insert(menu, true);
    menu->placeFor(anchor);
    if (QWidget* tabWidget = m_tabWidgets.value(index))
        static_cast<RailTab*>(tabWidget)->active = true, tabWidget->update();
}

// May be called at any time, with or without an open menu.
void CommonAppBar::closeDropdown() {
    if (m_menu) {
        DropdownMenu* menu = m_menu.data();
        // Cleared before the focus moves and the menu is removed, so that a second call set off by
        // either finds nothing left to close.
        m_menu.clear();
        // A menu closed holding the keyboard gives it back to its tab, so that a person who chose
        // an entry or pressed Escape goes on from there (and a dialog the entry opens gives it back
        // there as it closes), not from wherever the window's focus chain ran on to.
        if (QWidget* focused = QApplication::focusWidget(); focused && (focused == menu || menu->isAncestorOf(focused)))
            if (QWidget* tabWidget = m_openDropdownIndex ? m_tabWidgets.value(*m_openDropdownIndex) : nullptr;
                tabWidget && tabWidget->isVisible() && tabWidget->isEnabled())
                tabWidget->setFocus(Qt::PopupFocusReason);
        // With no overlay to remove it from, the menu is deleted later and not at once, since one
        // of its own events may have led here.
        if (WindowContext* context = WindowContext::of(menu); context && context->overlay())
            context->overlay()->remove(menu);
        else
            menu->deleteLater();
    }
    if (m_openDropdownIndex) {
        if (QWidget* tabWidget = m_tabWidgets.value(*m_openDropdownIndex)) {
            // The tab keeps its highlight if the pointer is still on it; only the menu's share in
            // `active` ends.
            static_cast<RailTab*>(tabWidget)->active = m_hoveredIndex == *m_openDropdownIndex;
            tabWidget->update();
        }
    }
    // Reset last, because the focus and the highlight above both need the index.
    m_openDropdownIndex.reset();
}

// First collects the buttons in their order, then lays them out in a grid, so that the wrapping
// need not know which of them are present.
QWidget* CommonAppBar::buildRightSection() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("nav_actions"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    QList<QWidget*> items;
    if (m_in.showExportButtons) {
        if (!m_showExportButtons) {
            auto* button = new HeaderIconButton(QStringLiteral("ios_share"), QStringLiteral("Export"), true, box);
            button->setObjectName(QStringLiteral("nav_export_button"));
            // This folded button can show a running export: a page change during the export folds
            // up the format buttons while `m_exportingFormat` stays set.
            button->setBusy(m_exportingFormat.has_value());
            button->setAction([this] {
                if (m_exportingFormat)
                    return;
                m_showExportButtons = true;
                rebuild();
            });
            items << button;
        } else {
            auto* pill = new QFrame(box);
            pill->setObjectName(QStringLiteral("nav_export_pill"));
            const ThemePalette palette = ThemePalette::of(this);
            pill->setStyleSheet(
                QStringLiteral("QFrame#nav_export_pill { background: %1; border: 1px solid %2; "
                               "border-radius: 12px; }")
                    .arg(palette.role(VisualRole::surfaceRaised).name(), palette.role(VisualRole::border).name()));
            // Side by side in the wide rail; the collapsed one is too narrow for two, so there
            // they stand one above the other.
            QBoxLayout* row = nullptr;
            if (m_showLabels) {
                pill->setFixedHeight(38);
                row = new QHBoxLayout(pill);
                row->setContentsMargins(6, 4, 6, 4);
            } else {
                row = new QVBoxLayout(pill);
                row->setContentsMargins(4, 6, 4, 6);
            }
            row->setSpacing(6);
            const auto addFormat = [&](const QString& label, ExportFormat format) {
                auto* button = new ExportFormatButton(label, pill);
                button->setObjectName(format == ExportFormat::pdf ? QStringLiteral("nav_export_pdf")
                                                                  : QStringLiteral("nav_export_xls"));
                // Only the format being exported shows as busy, but neither can be pressed until
                // it is done.
                const bool busy = m_exportingFormat == format;
                button->setUsable(!m_exportingFormat.has_value(), busy);
                button->setAction([this, format] { startExport(format); });
                row->addWidget(button);
            };
            addFormat(QStringLiteral("PDF"), ExportFormat::pdf);
            auto* line = new QFrame(pill);
            if (m_showLabels)
                line->setFixedSize(1, 20);
            else
                line->setFixedSize(20, 1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(palette.role(VisualRole::border).name()));
            row->addWidget(line, 0, Qt::AlignCenter);
            addFormat(QStringLiteral("XLS"), ExportFormat::excel);
            items << pill;
            auto* close = new HeaderIconButton(QStringLiteral("close"), QStringLiteral("Close"), false, box);
            close->setObjectName(QStringLiteral("nav_export_close"));
            close->setAction([this] {
                // The format buttons stay open while an export runs, as they show its progress.
                if (m_exportingFormat)
                    return;
                m_showExportButtons = false;
                rebuild();
            });
            items << close;
        }
    }
    if (m_in.showNotificationButton) {
        auto* button =
            new HeaderIconButton(QStringLiteral("notifications_none"), QStringLiteral("Notifications"), false, box);
        button->setObjectName(QStringLiteral("nav_notification_button"));
        // Only whether there is a callback is settled here, and `setInputs` rebuilds when that
        // changes. Which one to call is read at the press, since a replaced callback causes no
        // rebuild.
        if (m_in.onNotification)
            button->setAction([this] {
                if (const auto notify = m_in.onNotification)
                    notify();
            });
        items << button;
    }
    if (m_in.showReloadButton) {
        auto* button = new HeaderIconButton(QStringLiteral("refresh"), QStringLiteral("Reload"), false, box);
        button->setObjectName(QStringLiteral("nav_reload_button"));
        if (m_in.onReload)
            button->setAction([this] {
                if (const auto reload = m_in.onReload)
                    reload();
            });
        items << button;
    }
    items << new ThemeToggleButton(box);
    // Wrapped in rows: four across when expanded, one when collapsed.
    const int perRow = m_showLabels ? 4 : 1;
    int row = 0;
    int col = 0;
    for (QWidget* item : items) {
        const bool wide = item->objectName() == QLatin1String("nav_export_pill");
        const int span = wide ? std::min(perRow, 2) : 1;
        if (col + span > perRow) {
            ++row;
            col = 0;
        }
        grid->addWidget(item, row, col, 1, span, m_showLabels ? Qt::AlignLeft : Qt::AlignHCenter);
        col += span;
    }
    // The empty column behind the last takes the spare width, so the buttons stay together on the
    // left.
    if (m_showLabels)
        grid->setColumnStretch(perRow, 1);
    return box;
}

void CommonAppBar::startExport(ExportFormat format) {
    // Fire and forget: the task finishes on its own and guards the rail itself.
    [[maybe_unused]] auto task = runExport(format);
}

// Runs one export at a time: marks it in `m_exportingFormat`, waits for the callback, then
// restores the rail whether it succeeded or threw.
QCoro::Task<void> CommonAppBar::runExport(ExportFormat format) {
    if (m_exportingFormat)
        co_return;
    // A copy held by this coroutine. `setInputs` may replace the one in `m_in` during the wait,
    // and a callback that is itself a coroutine lambda needs its captures alive until it ends.
    std::function<QCoro::Task<void>()> callback = format == ExportFormat::pdf ? m_in.onExportPdf : m_in.onExportExcel;
    // A dialog in front that shows a list of its own is what the person is looking at: its list
    // is saved, never the page behind it.
    if (WindowContext* context = WindowContext::of(this)) {
        if (std::optional<WindowContext::DialogExport> front = context->frontDialogExport()) {
            const bool pdf = format == ExportFormat::pdf;
            // `front` ends with this block, so its function is copied into the new callback.
            callback = [run = front->run, pdf] { return run(pdf); };
        }
    }
    // Checked before anything is marked busy, so a missing callback leaves the rail as it was.
    if (!callback)
        co_return;
    // Set and shown before the callback starts, so that a second press during the export is
    // refused.
    m_exportingFormat = format;
    rebuild();
    // The rail may be deleted during the wait; from there on it is reached only through this
    // pointer.
    QPointer<CommonAppBar> self(this);
    // Kept instead of handled in the catch, so that the rail is restored first and in one place
    // for both outcomes.
    std::exception_ptr raised;
    try {
        QCoro::Task<void> running = callback();
        co_await running;
    } catch (...) {
        raised = std::current_exception();
    }
    if (self) {
        self->m_exportingFormat.reset();
        self->m_showExportButtons = false;
        self->rebuild();
    }
    if (raised) {
        // Nothing awaits a button's task, so the failure ends here, logged.
        try {
            // Thrown again only to get at its type: the text can be read from a standard
            // exception, others are logged without one.
            std::rethrow_exception(raised);
        } catch (const std::exception& error) {
            logExportFailure(error.what());
        } catch (...) {
            logExportFailure("unknown error");
        }
    }
}

// Makes the avatar and buttons once for both label modes, then arranges them: in one column when
// collapsed, in a card with a row of buttons below it when expanded.
QWidget* CommonAppBar::buildUserSection() {
    const ThemePalette palette = ThemePalette::of(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("nav_user_section"));
    auto* avatar = new RailAvatar(AppBarTabs::avatarText(m_in.userRole.value_or(QString())), m_showLabels, box);
    connect(avatar, &QAbstractButton::clicked, this, &CommonAppBar::toggleLabels);

    UserActionButton* lock = nullptr;
    if (AppBarTabs::canSelfLock(m_in.userRole.value_or(QString()))) {
        lock = new UserActionButton(shell_palette::lockAmber(), QStringLiteral("lock_person"), box);
        lock->setObjectName(QStringLiteral("self_lock_button"));
        lock->setToolTip(QStringLiteral("Lock account"));
        lock->setAccessibleName(QStringLiteral("Lock account"));
        lock->setBusy(m_isLocking);
        // While a lock request runs the button is shown busy and has no action at all; the rebuild
        // at its end gives the action back.
        if (!m_isLocking)
            lock->setAction([this] { requestSelfLock(); });
    }
    auto* logout = new UserActionButton(palette.role(VisualRole::negative), QStringLiteral("power_settings_new"), box);
    logout->setObjectName(QStringLiteral("logout_button"));
    logout->setToolTip(QStringLiteral("Logout"));
    logout->setAccessibleName(QStringLiteral("Logout"));
    // Captures the actions and not the rail, so signing out does not depend on it.
    logout->setAction([actions = m_ctx.actions] {
        if (actions)
            actions->signOut();
    });

    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!m_showLabels) {
        column->addWidget(avatar, 0, Qt::AlignHCenter);
        if (lock)
            column->addWidget(lock, 0, Qt::AlignHCenter);
        column->addWidget(logout, 0, Qt::AlignHCenter);
        return box;
    }
    auto* card = new QFrame(box);
    card->setObjectName(QStringLiteral("nav_user_card"));
    card->setStyleSheet(QStringLiteral("QFrame#nav_user_card { background: %1; border-radius: 12px; }")
                            .arg(palette.role(VisualRole::surfaceRaised).name()));
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(8, 8, 8, 8);
    cardRow->setSpacing(8);
    // Created on the box for either layout; in the wide rail it moves into the card.
    avatar->setParent(card);
    cardRow->addWidget(avatar, 0, Qt::AlignTop);
    auto* details = new QVBoxLayout;
    details->setSpacing(2);
    auto* name =
        makePlainLabel(m_in.shownUserName.toUpper(),
                       {.color = palette.role(VisualRole::text), .pixelSize = 13, .weight = QFont::Bold}, card);
    name->setObjectName(QStringLiteral("nav_user_name"));
    // Together with the policy below this keeps a long name from asking for more width than the
    // card has to give.
    name->setMinimumWidth(0);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    details->addWidget(name);
    const QString roleLabel = UserRoles::displayTypeFromApiRole(m_in.userRole.value_or(QString()));
    if (!roleLabel.isEmpty()) {
        auto* role = makePlainLabel(
            roleLabel, {.color = palette.role(VisualRole::mutedText), .pixelSize = 11, .weight = QFont::DemiBold},
            card);
        role->setObjectName(QStringLiteral("nav_user_role"));
        details->addWidget(role);
    }
    // An absent or blank id adds no line; " 1042 " is shown as "ID 1042".
    const QString id = m_in.shownUserId.value_or(QString()).trimmed();
    if (!id.isEmpty()) {
        auto* idLabel = makePlainLabel(
            QStringLiteral("ID ") + id,
            {.color = palette.role(VisualRole::mutedText), .pixelSize = 11, .weight = QFont::Normal}, card);
        idLabel->setObjectName(QStringLiteral("nav_user_id"));
        details->addWidget(idLabel);
    }
    auto* badge = makePlainLabel(
        versionBadge(m_ctx.version, m_in.userRole, m_ctx.productionLocked, m_ctx.environmentLabel),
        {.color = palette.role(VisualRole::accentText), .pixelSize = 10, .weight = QFont::DemiBold}, card);
    badge->setObjectName(QStringLiteral("nav_version_badge"));
    details->addWidget(badge);
    cardRow->addLayout(details, 1);
    column->addWidget(card);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    if (lock)
        buttons->addWidget(lock);
    buttons->addWidget(logout);
    buttons->addStretch();
    column->addLayout(buttons);
    return box;
}

void CommonAppBar::requestSelfLock() {
    if (m_isLocking)
        return;
    // The dialog may be answered after the rail is gone, so the answer reaches the rail through a
    // guarded pointer.
    QPointer<CommonAppBar> self(this);
    ConfirmActionDialog::show(
        this, QString::fromLatin1(kLockMessage),
        [self] {
            if (self) [[maybe_unused]]
                auto task = self->performSelfLock();
        },
        QStringLiteral("Lock Account"));
}

QCoro::Task<void> CommonAppBar::performSelfLock() {
    // Tested again after `requestSelfLock`, because time passes while the question is open and
    // another request may have begun.
    if (m_isLocking)
        co_return;
    // Copied out of the context, so that no member has to be read for it after the wait.
    SessionActions* actions = m_ctx.actions;
    if (!actions)
        co_return;
    // The rebuild makes a busy lock button without an action, so no second request can start from
    // it.
    m_isLocking = true;
    rebuild();
    QPointer<CommonAppBar> self(this);
    // The form of the Yes, while the request begins: a Yes again after an outcome not known is
    // answered with what the first one did.
    const ActingForm::Weak form = ActingForm::current();
    QCoro::Task<Result<QString>> request = actions->lockMe();
    const Result<QString> result = co_await request;
    // After the wait the rail may have been deleted; no member may be touched before this test.
    if (!self)
        co_return;
    if (result.isOk()) {
        // The toast is shown through the rail, so it has to come before the sign-out that may
        // remove it.
        ToastOptions toast;
        toast.message = ActingForm::toldOfAnswer(form, result.value(), QStringLiteral("locked your account"));
        toast.tone = SnackBarTone::success;
        AppToast::showNow(this, toast);
        // Signing out may take this page away at once.
        actions->signOut();
    } else {
        ToastOptions toast;
        toast.message = lockFailureText(result.failure().message());
        toast.tone = SnackBarTone::error;
        AppToast::showNow(this, toast);
    }
    // Tested a second time because the sign-out above may have deleted the rail. If it is still
    // there, the lock button becomes usable again after either outcome.
    if (self) {
        self->m_isLocking = false;
        self->rebuild();
    }
}

} // namespace brakenvale
