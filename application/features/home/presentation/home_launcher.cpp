/*
 * Shows the given tabs as a searchable page of tiles. Everything below the greeting is made by
 * rebuild(), which the constructor, each change of the search text and each resize that alters the
 * column count call; it throws the old body away and builds a new one from m_tabs and the query. A
 * tile of a tab without a menu reports the tab's index through m_onTabChosen, while a page tile
 * runs its entry's own onTap. The static helpers work out texts, icons, columns and object names
 * from their arguments alone.
 */
#include "features/home/presentation/home_launcher.h"

#include "core/navigation/shell_palette.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// Only the title is lower-cased here, so the query must arrive lower-cased. An empty query is
// contained in every title, which is how the unfiltered page comes about.
bool matches(const QString& title, const QString& query) { return title.toLower().contains(query); }

// A rounded, hoverable tile: an icon badge in the accent, a title and an optional subtitle.
class LauncherTile : public QWidget {
public:
    LauncherTile(QString title, QString subtitle, QString icon, QColor accent, bool large, std::function<void()> onTap,
                 QWidget* parent)
        : QWidget(parent), m_title(std::move(title)), m_subtitle(std::move(subtitle)), m_icon(std::move(icon)),
          m_accent(std::move(accent)), m_large(large), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setMinimumHeight(large ? 86 : 48);
        setAccessibleName(m_title);
    }

protected:
    // paintEvent() reads this flag for the lift, the tint, the border and the arrow, so each
    // change has to ask for a repaint.
    void enterEvent(QEnterEvent*) override { m_hovered = true; update(); }
    void leaveEvent(QEvent*) override { m_hovered = false; update(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A widget goes on receiving the mouse until the button is released, so the bounds check
        // keeps a press that was dragged off the tile from opening it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The larger top inset makes room for the hover lift: the box starts at 3 and moves up by
        // 2, so its border still lies inside the widget instead of being clipped.
        QRectF box = QRectF(rect()).adjusted(1, m_large ? 3 : 1, -1, -1);
        if (m_large && m_hovered)
            box.translate(0, -2);
        QPainterPath path;
        path.addRoundedRect(box, 14, 14);
        p.fillPath(path, m_hovered && !m_large ? widget_tokens::mix(palette.role(VisualRole::surface), m_accent, 0.08)
                                               : palette.role(VisualRole::surface));
        p.setPen(QPen(m_hovered ? withOpacity(m_accent, m_large ? 0.6 : 0.55) : palette.role(VisualRole::border), 1));
        p.drawPath(path);
        const double edge = m_large ? 46 : 30;
        const QRectF badge(box.left() + 12, box.center().y() - edge / 2, edge, edge);
        QLinearGradient gradient(badge.topLeft(), badge.bottomRight());
        gradient.setColorAt(0, m_accent);
        gradient.setColorAt(1, widget_tokens::mix(m_accent, widget_tokens::black(), 0.25));
        QPainterPath badgePath;
        badgePath.addRoundedRect(badge, edge * 0.3, edge * 0.3);
        p.fillPath(badgePath, gradient);
        SvgIcon::paintGlyph(p, badge, m_icon, edge * 0.52, widget_tokens::white());
        const double textLeft = badge.right() + 12;
        // The 28 pixels taken off the right leave room for the arrow, and the texts are elided to
        // the width that remains.
        const QRectF textBox(textLeft, box.top(), box.right() - textLeft - 28, box.height());
        QFont font = this->font();
        font.setPixelSize(m_large ? 15 : 12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(palette.role(VisualRole::text));
        const QFontMetricsF metrics(font);
        if (m_subtitle.isEmpty()) {
            p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(m_title, Qt::ElideRight, textBox.width()));
        } else {
            p.drawText(textBox.adjusted(0, 0, 0, -textBox.height() / 2 + 2), Qt::AlignBottom | Qt::AlignLeft,
                       metrics.elidedText(m_title, Qt::ElideRight, textBox.width()));
            QFont small = font;
            small.setPixelSize(12);
            small.setBold(false);
            p.setFont(small);
            p.setPen(palette.role(VisualRole::muted));
            p.drawText(textBox.adjusted(0, textBox.height() / 2 + 2, 0, 0), Qt::AlignTop | Qt::AlignLeft,
                       QFontMetricsF(small).elidedText(m_subtitle, Qt::ElideRight, textBox.width()));
        }
        // A large tile always has its arrow, which slides 4 pixels to the right on hover; a small
        // one shows its chevron only while hovered.
        if (m_large || m_hovered) {
            const double shift = m_large && m_hovered ? 4 : 0;
            SvgIcon::paintGlyph(p, QRectF(box.right() - 30 + shift, box.center().y() - 10, 20, 20),
                                m_large ? QStringLiteral("arrow_forward") : QStringLiteral("chevron_right"), 18, m_accent);
        }
    }

private:
    QString m_title;
    QString m_subtitle;
    QString m_icon;
    QColor m_accent;
    bool m_large;
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

} // namespace

// The members are initialised in the order the class declares them, so m_body has to stay declared
// before m_bodyLayout, which is installed on it. The body starts without a parent and is owned by
// the scroll area from setWidget() on.
HomeLauncher::HomeLauncher(QList<AppBarTab> tabs, std::function<void(int)> onTabChosen,
                           std::optional<QString> userName, QWidget* parent)
    : QWidget(parent), m_tabs(std::move(tabs)), m_onTabChosen(std::move(onTabChosen)), m_search(new QLineEdit(this)),
      m_body(new QWidget), m_bodyLayout(new QVBoxLayout(m_body)) {
    setObjectName(QStringLiteral("home_launcher"));
    const ThemePalette palette = ThemePalette::of(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(14);

    auto* band = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    auto* hello = makePlainLabel(
        greeting(userName), {.color = palette.role(VisualRole::text), .pixelSize = 22, .weight = QFont::Bold}, this);
    hello->setObjectName(QStringLiteral("home_greeting"));
    // Counted once over all tabs, so the number does not follow the search.
    auto* count = makePlainLabel(
        QStringLiteral("Choose a page to open — %1 available. Use Home or Esc to come back.").arg(pageCount(m_tabs)),
        {.color = palette.role(VisualRole::muted), .pixelSize = 13, .weight = QFont::Normal}, this);
    count->setObjectName(QStringLiteral("home_page_count"));
    texts->addWidget(hello);
    texts->addWidget(count);
    band->addLayout(texts, 1);
    m_search->setObjectName(QStringLiteral("home_search"));
    m_search->setPlaceholderText(QStringLiteral("Search pages…"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(300);
    band->addWidget(m_search);
    layout->addLayout(band);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_body);
    // QScrollArea::setWidget() turns the background fill of its widget on, so switching it off has
    // to come after that call.
    m_body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(14);
    layout->addWidget(scroll, 1);
    connect(m_search, &QLineEdit::textChanged, this, &HomeLauncher::rebuild);
    rebuild();
    // Focus is requested from the event loop, once the caller has had the chance to place the
    // launcher in a window. With the field as context the call is dropped if the field is gone by
    // then.
    QTimer::singleShot(0, m_search, [search = m_search] { search->setFocus(); });
}

// Empties the body and refills it from top to bottom: the row of quick tiles, a card for each menu
// with entries to show, the "no match" line when neither gave anything, and a stretch that holds
// the rest at the top.
void HomeLauncher::rebuild() {
    // Taking an item out of a layout does not delete its widget, so widgets and items are released
    // separately. The quick tiles sit in a nested layout but are children of m_body, so deleting
    // that layout alone would leave them on the body; hence the inner loop.
    while (QLayoutItem* item = m_bodyLayout->takeAt(0)) {
        // Detached at once so lookups see only the new content; deleted after this turn.
        auto discard = [](QWidget* widget) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        };
        if (QWidget* widget = item->widget())
            discard(widget);
        else if (QLayout* inner = item->layout()) {
            while (QLayoutItem* child = inner->takeAt(0)) {
                if (child->widget())
                    discard(child->widget());
                delete child;
            }
        }
        delete item;
    }
    const ThemePalette palette = ThemePalette::of(this);
    // Normalised once here because matches() and visibleEntries() compare against the query as it
    // is.
    const QString query = m_search->text().trimmed().toLower();
    // Remembered so that resizeEvent() can tell whether a new width changes the grid.
    m_columns = currentColumns();
    auto* quick = new QHBoxLayout;
    quick->setSpacing(12);
    bool anyShown = false;
    // The index is the tab's place in the full list, not among the tiles shown. It goes to the
    // callback and picks the accent, so a search changes neither: with tab 0 filtered out, tab 2
    // still reports 2.
    for (int i = 0; i < m_tabs.size(); ++i) {
        const AppBarTab& tab = m_tabs.at(i);
        if (tab.hasDropdown() || !matches(tab.label, query))
            continue;
        auto* tile = new LauncherTile(tab.label, quickTileSubtitle(tab.label), sectionIcon(tab.label),
                                      shell_palette::launcherAccent(i), true, [this, i] {
                                          if (m_onTabChosen)
                                              m_onTabChosen(i);
                                      },
                                      m_body);
        tile->setObjectName(QStringLiteral("home_quick_tile_") + sanitized(tab.label));
        quick->addWidget(tile, 1);
        anyShown = true;
    }
    // The row has no owner until it is added to the body's layout, so an unused one must be
    // deleted here.
    if (quick->count() > 0)
        m_bodyLayout->addLayout(quick);
    else
        delete quick;

    for (int i = 0; i < m_tabs.size(); ++i) {
        const AppBarTab& tab = m_tabs.at(i);
        if (!tab.hasDropdown())
            continue;
        const auto entries = visibleEntries(tab, query);
        // A menu without entries gets no card either, even when nothing is searched for.
        if (entries.isEmpty())
            continue;
        anyShown = true;
        const QColor accent = shell_palette::launcherAccent(i);
        const QString icon = sectionIcon(tab.label);
        auto* card = new QFrame(m_body);
        card->setObjectName(QStringLiteral("home_section_") + sanitized(tab.label));
        // The rule is bound to the card's object name because QLabel is a QFrame too: a plain
        // QFrame rule would draw the border around the labels inside the card. sanitized() leaves
        // only letters, digits and underscores, which keeps the selector valid.
        card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                                .arg(card->objectName(), palette.role(VisualRole::surface).name(),
                                     palette.role(VisualRole::border).name()));
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(14, 12, 14, 14);
        auto* header = new QHBoxLayout;
        header->addWidget(makePlainLabel(
            tab.label, {.color = palette.role(VisualRole::text), .pixelSize = 15, .weight = QFont::Bold}, card));
        // Counts the entries shown, so unlike the number under the greeting it shrinks with the
        // search.
        auto* pill = makePlainLabel(QString::number(entries.size()),
                                    {.color = accent, .pixelSize = 11, .weight = QFont::Bold}, card);
        pill->setObjectName(QStringLiteral("home_section_count_") + sanitized(tab.label));
        header->addWidget(pill);
        header->addStretch();
        cardLayout->addLayout(header);
        auto* grid = new QGridLayout;
        grid->setSpacing(10);
        const int columns = m_columns;
        for (int e = 0; e < entries.size(); ++e) {
            const MenuItemData& entry = entries.at(e);
            auto* tile = new LauncherTile(entry.label, {}, pageIcon(entry.label, icon), accent, false, entry.onTap, card);
            tile->setObjectName(QStringLiteral("home_page_tile_") + sanitized(entry.label));
            // Fills the grid row by row: with 3 columns, entry 4 goes to row 1, column 1. The
            // column count is at least 1, so the division is defined.
            grid->addWidget(tile, e / columns, e % columns);
        }
        cardLayout->addLayout(grid);
        m_bodyLayout->addWidget(card);
    }
    if (!anyShown) {
        // Quotes the text as typed, not the normalised query.
        auto* none =
            makePlainLabel(QStringLiteral("No pages match \"%1\"").arg(m_search->text()),
                           {.color = palette.role(VisualRole::muted), .pixelSize = 14, .weight = QFont::Bold}, m_body);
        none->setObjectName(QStringLiteral("home_no_match"));
        none->setAlignment(Qt::AlignCenter);
        m_bodyLayout->addWidget(none);
    }
    m_bodyLayout->addStretch();
}

// A launcher 1000 wide leaves 916, which makes 4 columns. The floor of 0 covers widths smaller
// than the deductions, such as before the first layout.
int HomeLauncher::currentColumns() const {
    // The card's inner width: the launcher less its margins, the card's padding and a scroll bar.
    return columnsFor(std::max(0, width() - 40 - 28 - 16));
}

// The tiles stretch with the grid by themselves, so a rebuild is needed only when the column count
// changes; rebuilding at each step of a drag would recreate all tiles for nothing.
void HomeLauncher::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (currentColumns() != m_columns)
        rebuild();
}

// A missing name and one made of spaces both give the greeting without a name.
QString HomeLauncher::greeting(const std::optional<QString>& userName) {
    const QString name = userName ? userName->trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("Welcome back") : QStringLiteral("Welcome back, ") + name;
}

// A tab with a menu counts for its entries and not for itself: one plain tab and one menu of five
// make 6.
int HomeLauncher::pageCount(const QList<AppBarTab>& tabs) {
    int count = 0;
    for (const auto& tab : tabs)
        count += tab.hasDropdown() ? static_cast<int>(tab.items->size()) : 1;
    return count;
}

QString HomeLauncher::quickTileSubtitle(const QString& title) {
    const QString lower = title.toLower();
    if (lower.contains(QLatin1String("market")))
        return QStringLiteral("Live prices, orders and watchlists");
    if (lower.contains(QLatin1String("dashboard")))
        return QStringLiteral("Account overview and reports");
    return QStringLiteral("Open ") + title;
}

// The first table word contained in the title wins, so the order of the rows matters: "Market
// Report" gets candlestick_chart because "market" stands before "report".
QString HomeLauncher::sectionIcon(const QString& title) {
    static const std::pair<const char*, const char*> icons[] = {
        {"market", "candlestick_chart"}, {"dashboard", "space_dashboard"}, {"view", "visibility"},
        {"user", "groups"},              {"report", "assessment"},         {"tool", "home_repair_service"},
        {"operation", "settings"},       {"surveillance", "radar"},        {"binary", "show_chart"},
    };
    const QString lower = title.toLower();
    for (const auto& [word, icon] : icons) {
        if (lower.contains(QLatin1String(word)))
            return QString::fromLatin1(icon);
    }
    return QStringLiteral("apps");
}

// Works like sectionIcon(), by substring and first hit, with the section's icon as the fallback. A
// word that contains another must stand before it: "inactivity" before "activity", and "script"
// before "ip". Likewise "Login History" gets the history icon because "history" comes before
// "log".
QString HomeLauncher::pageIcon(const QString& label, const QString& sectionIconName) {
    static const std::pair<const char*, const char*> icons[] = {
        {"create user", "person_add"}, {"in-active", "person_off"},   {"search", "person_search"},
        {"password", "lock_reset"},    {"mfa", "verified_user"},      {"shortcut", "keyboard"},
        {"about", "info"},             {"support", "support_agent"},  {"announcement", "campaign"},
        {"notification", "notifications_active"}, {"message", "chat_bubble"}, {"rules", "gavel"},
        {"timing", "schedule"},        {"date", "calendar_today"},    {"expiry", "event_busy"},
        {"ban", "block"},              {"spread", "compare_arrows"},  {"pending", "pending_actions"},
        {"deleted", "delete"},         {"rejected", "cancel"},        {"rejection", "report"},
        {"manual", "edit_note"},       {"deals", "handshake"},        {"broker", "work"},
        {"margin", "account_balance_wallet"}, {"position", "pie_chart"}, {"p&l", "trending_up"},
        {"profit", "trending_up"},     {"settlement", "account_balance"}, {"bill", "receipt_long"},
        {"credit", "credit_card"},     {"accounting", "calculate"},   {"bhav", "table_chart"},
        {"history", "history"},        {"log", "receipt"},            {"inactivity", "bedtime"},
        {"activity", "timeline"},      {"script", "description"},     {"ip", "lan"},
        {"device", "devices"},         {"server", "dns"},             {"group", "groups"},
        {"frequency", "speed"},        {"opposite", "swap_vert"},     {"bulk", "inventory_2"},
        {"token", "token"},            {"symbol", "label"},           {"exchange", "public"},
        {"setting", "tune"},           {"trade", "swap_horiz"},
    };
    const QString lower = label.toLower();
    for (const auto& [word, icon] : icons) {
        if (lower.contains(QLatin1String(word)))
            return QString::fromLatin1(icon);
    }
    return sectionIconName;
}

// Tiles of 200 with gaps of 10 need 210 * n - 10, so one gap is added before dividing: 620 gives
// exactly 3 columns, 619 gives 2. The clamp keeps one column in the narrowest window and stops at
// eight in a wide one.
int HomeLauncher::columnsFor(double innerWidth) {
    const int columns = static_cast<int>(std::floor((innerWidth + 10) / (200 + 10)));
    return std::clamp(columns, 1, 8);
}

// The check for a menu comes first because tab.items is dereferenced below. With the query "rep" a
// tab titled "Reports" returns its whole menu, including entries without "rep"; an empty query
// takes the same branch.
QList<MenuItemData> HomeLauncher::visibleEntries(const AppBarTab& tab, const QString& query) {
    if (!tab.hasDropdown())
        return {};
    if (matches(tab.label, query))
        return *tab.items;
    QList<MenuItemData> out;
    for (const auto& item : *tab.items) {
        if (matches(item.label, query))
            out << item;
    }
    return out;
}

// A run of other characters becomes a single underscore, so removing one at each end is enough: "
// P&L Report " turns into "_p_l_report_" and then "p_l_report". Titles that differ only in such
// characters or in case share a name.
QString HomeLauncher::sanitized(const QString& value) {
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    QString out = value.toLower().replace(separators, QStringLiteral("_"));
    if (out.startsWith(QLatin1Char('_')))
        out.remove(0, 1);
    if (out.endsWith(QLatin1Char('_')))
        out.chop(1);
    return out;
}

} // namespace brakenvale
