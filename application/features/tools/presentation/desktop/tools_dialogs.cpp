/*
 * Builds the contents of the notification, about, shortcuts and total volume dialogs, and a
 * centred placeholder page. Each show function fills in the dialog options and gives CommonDialog
 * a builder that creates the content widget. The about content is built once from its version
 * text, while the other three keep a shared store or bloc, listen to its change signal and redraw
 * from its current state. User input goes back to that store or bloc. The two bloc-backed contents
 * connect before they send their first event, then render once themselves, so they show a state
 * whether or not the signal has fired.
 */
#include "features/tools/presentation/desktop/tools_dialogs.h"

#include "core/storage/notification_settings_store.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/tools/presentation/tools_blocs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brakenvale::tools {

namespace {

// Shared label builder for the texts in this code. Wrapping is on by default, so callers that need
// a single line turn it off on the returned label, which is why it returns QLabel rather than
// QWidget. An empty `name` is passed on as the object name.
QLabel* toolsText(const QString& text, VisualRole role, int pixelSize, QFont::Weight weight, QWidget* parent,
                  const QString& name = {}) {
    PlainLabelOptions options;
    options.role = role;
    options.pixelSize = pixelSize;
    options.weight = weight;
    options.wordWrap = true;
    options.objectName = name;
    return makePlainLabel(text, options, parent);
}

// A rounded card on the raised surface with a border in `borderRole`.
class ToolsTile : public QFrame {
public:
    // The tile draws its whole background in paintEvent, so the style sheet background stays off.
    explicit ToolsTile(QWidget* parent) : QFrame(parent) { setAttribute(Qt::WA_StyledBackground, false); }
    // Stores the role and opacity and schedules a repaint; the colour itself is looked up while
    // painting. `opacity` runs from 0 to 1, as setAlphaF expects.
    void setBorderRole(VisualRole role, double opacity) {
        m_role = role;
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The palette is read on every paint instead of being kept, so a repaint after a theme
        // change picks up the new colours.
        const ThemePalette palette = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = palette.role(m_role);
        // This replaces the alpha of the role's colour and does not multiply it, so a translucent
        // role becomes fully opaque at 1.0.
        border.setAlphaF(m_opacity);
        painter.setPen(QPen(border, 1));
        painter.setBrush(palette.role(VisualRole::surfaceRaised));
        // A 1 px pen is centred on its path, so the rectangle is moved in by half a pixel to keep
        // the line sharp and inside the widget. A 100 × 40 tile draws its outline from (0.5, 0.5)
        // to (99.5, 39.5).
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    VisualRole m_role = VisualRole::border;
    double m_opacity = 1.0;
};

// A small round mark in the tint of a shortcut (its own accent when untinted).
class ShortcutMark : public QWidget {
public:
    // The tint is fixed for the life of the mark; a changed shortcut gets a new mark when
    // ShortcutsContent rebuilds its grid.
    ShortcutMark(ShortcutTint tint, QWidget* parent) : QWidget(parent), m_tint(tint) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Buy and sell have their own roles, and every other tint falls through to the muted one.
        const VisualRole role = m_tint == ShortcutTint::buy    ? VisualRole::accent
                                : m_tint == ShortcutTint::sell ? VisualRole::negative
                                                               : VisualRole::muted;
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.role(role));
        // A 14 px circle with 5 px left on each side fills the fixed 24 px square: 5 + 14 + 5.
        painter.drawEllipse(QRectF(5, 5, 14, 14));
    }

private:
    ShortcutTint m_tint;
};

// One switch in the notification dialog. `label` is both the visible title and the switch's
// accessible name, and `name` is its object name. The texts are string literals read with
// fromLatin1, so they must stay within Latin-1.
struct NotificationRow {
    NS kind;
    const char* label;
    const char* description;
    const char* name;
};

// The rows appear in this order under "Order Alerts". An entry added here gets its tile, its
// switch and its redraw without further wiring.
constexpr NotificationRow kOrderAlertRows[] = {
    {NS::marketOrder, "Market Order", "Alerts when market orders are placed or updated.", "notifyMarketOrder"},
    {NS::pendingOrder, "Pending Order", "Notifications for new and updated pending orders.", "notifyPendingOrder"},
    {NS::executePendingOrder, "Execute Pending Order", "Alert when a pending order is executed.",
     "notifyExecutePendingOrder"},
    {NS::deletePendingOrder, "Delete Pending Order", "Notify when a pending order is cancelled or removed.",
     "notifyDeletePendingOrder"},
};
// Kept apart from the array because it sits under its own heading; it goes through the same tile()
// as the others.
constexpr NotificationRow kSoundRow{NS::treadingSound, "Trading Sound",
                                    "Play sound effects for order and trade events.", "notifyTradingSound"};

// The five switches over the store; each shows the store's value, redrawn on its announcements.
class NotificationSettingsContent : public QWidget {
public:
    // Accepts a null store: the switches then show as off and toggling them writes nothing. The
    // rows are built first because tile() fills m_tiles, which the closing redraw() walks to set
    // the borders.
    NotificationSettingsContent(std::shared_ptr<NotificationSettingsStore> store, QWidget* parent = nullptr)
        : QWidget(parent), m_store(std::move(store)) {
        setObjectName(QStringLiteral("notificationSettings"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(10);
        auto* banner = new ToolsTile(this);
        auto* bannerRow = new QHBoxLayout(banner);
        bannerRow->setContentsMargins(14, 12, 14, 12);
        auto* bell =
            toolsText(AppFonts::iconText(IconGlyph::notifications), VisualRole::accentText, 22, QFont::Normal, banner);
        // The glyph needs the icon font, so this replaces the font chosen by toolsText, at the
        // same 22 px size.
        bell->setFont(AppFonts::iconFont(22));
        bannerRow->addWidget(bell, 0, Qt::AlignTop);
        auto* bannerTexts = new QVBoxLayout;
        bannerTexts->addWidget(
            toolsText(QStringLiteral("Stay in the Loop"), VisualRole::title, 16, QFont::Bold, banner));
        bannerTexts->addWidget(
            toolsText(QStringLiteral("Manage order alerts and trading sounds for your Brakenvale experience."),
                      VisualRole::mutedText, 12, QFont::Normal, banner));
        bannerRow->addLayout(bannerTexts, 1);
        column->addWidget(banner);

        auto* scroll = new QScrollArea(this);
        // The list follows the viewport's width, which lets the wrapped descriptions reflow
        // instead of scrolling sideways.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget(scroll);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        rows->addWidget(toolsText(QStringLiteral("Order Alerts"), VisualRole::title, 12, QFont::Bold, list));
        for (const NotificationRow& row : kOrderAlertRows)
            rows->addWidget(tile(row, list));
        rows->addWidget(toolsText(QStringLiteral("Trading Experience"), VisualRole::title, 12, QFont::Bold, list));
        rows->addWidget(tile(kSoundRow, list));
        rows->addStretch(1);
        // The scroll area takes ownership of the list here, after its layout and rows are in
        // place.
        scroll->setWidget(list);
        column->addWidget(scroll, 1);
        if (m_store)
            connect(m_store.get(), &NotificationSettingsStore::changed, this, [this] { redraw(); });
        redraw();
    }

private:
    // Builds one row, wires its switch to the store and records it in m_tiles so that redraw() can
    // reach it. The border keeps its default until redraw() runs, so a tile added after
    // construction would need another redraw().
    QWidget* tile(const NotificationRow& row, QWidget* parent) {
        auto* tile = new ToolsTile(parent);
        auto* line = new QHBoxLayout(tile);
        line->setContentsMargins(12, 10, 12, 10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(toolsText(QString::fromLatin1(row.label), VisualRole::title, 13, QFont::Bold, tile));
        texts->addWidget(
            toolsText(QString::fromLatin1(row.description), VisualRole::mutedText, 12, QFont::Normal, tile));
        line->addLayout(texts, 1);
        auto* toggle = new AppSwitch(m_store && m_store->isEnabled(row.kind), {}, tile);
        toggle->setObjectName(QString::fromLatin1(row.name));
        toggle->setAccessibleName(QString::fromLatin1(row.label));
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        const NS kind = row.kind;
        // The connection holds the store weakly, so a switch never prolongs its life. Once the
        // store is gone, lock() returns null and the toggle writes nothing.
        std::weak_ptr<NotificationSettingsStore> weakStore = m_store;
        connect(toggle, &AppSwitch::changed, this, [weakStore, kind](bool value) {
            if (std::shared_ptr<NotificationSettingsStore> store = weakStore.lock())
                store->setEnabled(kind, value); // the store announces, and the switch follows it
        });
        m_tiles.append({kind, tile, toggle});
        return tile;
    }

    // Brings every switch and border in line with the store, not just the one that changed, since
    // the slot is given no kind to narrow it down. A row that is on gets the accent border at half
    // opacity, one that is off the normal border at full opacity.
    void redraw() {
        for (const auto& [kind, tile, toggle] : m_tiles) {
            const bool on = m_store && m_store->isEnabled(kind);
            toggle->setValue(on);
            tile->setBorderRole(on ? VisualRole::accent : VisualRole::border, on ? 0.5 : 1.0);
        }
    }

    // Plain pointers are enough: the tile and its switch belong to the widget tree, and no row is
    // removed while the content lives.
    struct Tile {
        NS kind;
        ToolsTile* tile;
        AppSwitch* toggle;
    };
    // Shared ownership keeps the store alive for as long as the content is open; it may be null.
    std::shared_ptr<NotificationSettingsStore> m_store;
    QList<Tile> m_tiles;
};

// Returns a widget without a parent, so the caller must take ownership of it. Nothing here updates
// later: the version is the one passed in when the content is built.
QWidget* aboutContent(const QString& versionText) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("aboutContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* hero = new ToolsTile(content);
    auto* heroRow = new QHBoxLayout(hero);
    heroRow->setContentsMargins(14, 12, 14, 12);
    auto* names = new QVBoxLayout;
    names->addWidget(toolsText(QStringLiteral("Brakenvale"), VisualRole::accentText, 22, QFont::Bold, hero));
    QLabel* tagline = toolsText(QStringLiteral("Trading & exchange management platform"), VisualRole::mutedText, 12,
                                QFont::Normal, hero);
    // Undoes the wrapping toolsText turns on, keeping the tagline on one line.
    tagline->setWordWrap(false);
    names->addWidget(tagline);
    heroRow->addLayout(names, 1);
    // The same resolved text feeds the pill and the VERSION tile. "2.1.0" gives "v2.1.0" and
    // "2.1.0"; a blank version gives "v—" and "—".
    const QString shown = AboutDialogBox::shownVersion(versionText);
    heroRow->addWidget(toolsText(QStringLiteral("v") + shown, VisualRole::accentText, 12, QFont::DemiBold, hero,
                                 QStringLiteral("aboutVersionPill")),
                       0, Qt::AlignVCenter);
    column->addWidget(hero);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    // The braced list of pairs lives until the loop ends, so binding its elements by reference is
    // valid. Equal stretch gives both tiles the same share of the width.
    for (const auto& [label, value] : {std::pair{QStringLiteral("COMPONENT"), QStringLiteral("Brakenvale")},
                                       std::pair{QStringLiteral("VERSION"), shown}}) {
        auto* tile = new ToolsTile(content);
        auto* texts = new QVBoxLayout(tile);
        texts->setContentsMargins(12, 10, 12, 10);
        texts->addWidget(toolsText(label, VisualRole::mutedText, 10, QFont::DemiBold, tile));
        texts->addWidget(toolsText(value, VisualRole::title, 14, QFont::Bold, tile));
        tiles->addWidget(tile, 1);
    }
    column->addLayout(tiles);
    column->addStretch(1);
    return content;
}

// Shows the shortcuts in two columns, rebuilt from the bloc's state on each change. The bloc must
// not be null, as it is used without a check.
class ShortcutsContent : public QWidget {
public:
    explicit ShortcutsContent(std::shared_ptr<ShortcutsBloc> bloc) : m_bloc(std::move(bloc)) {
        setObjectName(QStringLiteral("shortcutsContent"));
        m_grid = new QGridLayout(this);
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setHorizontalSpacing(12);
        m_grid->setVerticalSpacing(8);
        // Connected before the event is added, so a state change made while the event is being
        // handled is not missed. The render() below covers the case where no signal has come yet.
        connect(m_bloc.get(), &ShortcutsBloc::stateChanged, this, [this] { render(); });
        m_bloc->add(GetShortcutsEvent{});
        render();
    }

private:
    // Empties the grid and fills it again from the current state. Failure shows a centred message,
    // empty when the state carries none; the initial and loading states leave the grid blank.
    void render() {
        // takeAt(0) returns null once the grid is empty, which ends the loop. The layout owns
        // neither the taken item nor its widget, so both are deleted here; otherwise old tiles
        // would stay visible behind the new ones.
        while (QLayoutItem* item = m_grid->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const ShortcutsState& state = m_bloc->state();
        if (state.status == LoadStatus::failure) {
            QLabel* text =
                toolsText(state.errorMessage.value_or(QString()), VisualRole::mutedText, 13, QFont::Normal, this);
            text->setAlignment(Qt::AlignCenter);
            // Spans both columns so that the message is centred across the whole grid.
            m_grid->addWidget(text, 0, 0, 1, 2);
            return;
        }
        if (state.status != LoadStatus::loaded)
            return;
        for (qsizetype i = 0; i < state.shortcuts.size(); ++i) {
            const ShortcutEntity& shortcut = state.shortcuts.at(i);
            auto* tile = new ToolsTile(this);
            tile->setObjectName(QStringLiteral("shortcutTile"));
            tile->setMinimumHeight(42);
            auto* row = new QHBoxLayout(tile);
            row->setContentsMargins(10, 6, 10, 6);
            row->addWidget(new ShortcutMark(shortcutTint(shortcut.title), tile));
            QLabel* title = toolsText(shortcut.title, VisualRole::title, 13, QFont::Medium, tile);
            title->setWordWrap(false);
            row->addWidget(title, 1);
            QLabel* keys = toolsText(shortcut.keyComb, VisualRole::accentText, 13, QFont::DemiBold, tile);
            keys->setWordWrap(false);
            row->addWidget(keys);
            // Fills row by row: index 0 goes to (0, 0), 1 to (0, 1) and 2 to (1, 0). With five
            // shortcuts the last one stands alone at (2, 0).
            m_grid->addWidget(tile, int(i / 2), int(i % 2));
        }
    }

    std::shared_ptr<ShortcutsBloc> m_bloc;
    QGridLayout* m_grid = nullptr;
};

// The blue card of one total, with white text on the accent fill.
class TotalVolumeCard : public QFrame {
public:
    // Copies what it needs from `volume` into labels and keeps no reference to it. A new total
    // therefore needs a new card, which is how TotalVolumeContent::render() uses it.
    TotalVolumeCard(const TotalVolumeEntity& volume, QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("totalVolumeCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(6);
        column->addWidget(whiteText(volume.exchange + QStringLiteral(" Total Volume"), 18, QFont::Medium, 1.0,
                                    QStringLiteral("totalVolumeTitle")));
        // The week line needs both ends; with either one empty it is left out and the divider
        // moves up.
        if (!volume.weekStart.isEmpty() && !volume.weekEnd.isEmpty())
            column->addWidget(whiteText(volume.weekStart + QStringLiteral(" to ") + volume.weekEnd, 12, QFont::Normal,
                                        1.0, QStringLiteral("totalVolumeWeek")));
        // This frame only reserves a 1 px row in the layout. Its visible line is painted by the
        // card, at the frame's geometry.
        m_divider = new QFrame(this);
        m_divider->setFixedHeight(1);
        m_divider->setObjectName(QStringLiteral("totalVolumeDivider"));
        column->addWidget(m_divider);
        auto* figures = new QHBoxLayout;
        figures->addWidget(whiteText(volume.turnover, 16, QFont::DemiBold, 1.0, QStringLiteral("totalVolumeTurnover")),
                           1, Qt::AlignBottom);
        figures->addWidget(
            whiteText(volume.turnoverCompact, 16, QFont::DemiBold, 1.0, QStringLiteral("totalVolumeCompact")), 0,
            Qt::AlignBottom);
        column->addLayout(figures);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gradient runs from corner to corner and is rebuilt from the present size, so it
        // stretches with the card.
        QLinearGradient fill(rect().topLeft(), rect().bottomRight());
        fill.setColorAt(0, palette.role(VisualRole::accentFill));
        fill.setColorAt(1, palette.role(VisualRole::accentFillDeep));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        // White at 51 of 255 is 20 % opacity. The divider is a direct child of the card, so its
        // geometry is already in the card's coordinates, and the pen is still off, so the line
        // gets no outline.
        painter.setBrush(QColor(255, 255, 255, 51));
        painter.drawRect(m_divider->geometry());
    }

private:
    // Uses a fixed white instead of a theme role because the card's fill is an accent in any
    // theme. `opacity` from 0 to 1 is scaled to an alpha and cut to a whole number: 1.0 gives 255,
    // 0.5 gives 127.
    QLabel* whiteText(const QString& text, int pixelSize, QFont::Weight weight, double opacity, const QString& name) {
        PlainLabelOptions options;
        options.color = QColor(255, 255, 255, int(opacity * 255));
        options.pixelSize = pixelSize;
        options.weight = weight;
        options.objectName = name;
        return makePlainLabel(text, options, this);
    }

    QFrame* m_divider = nullptr;
};

// An exchange dropdown above an area that shows the loading card, the total or an error. The
// dropdown stays in place across renders and only the area below is rebuilt, so a render set off
// by the dropdown's own signal never deletes its sender. The bloc must not be null.
class TotalVolumeContent : public QWidget {
public:
    explicit TotalVolumeContent(std::shared_ptr<TotalVolumeBloc> bloc) : m_bloc(std::move(bloc)) {
        setObjectName(QStringLiteral("totalVolumeContent"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(12);
        AppDropdownOptions options;
        options.hint = QStringLiteral("Select Exchange");
        options.value = m_selected;
        m_dropdown = new AppDropdown(options, this);
        m_dropdown->setObjectName(QStringLiteral("totalVolumeExchange"));
        m_column->addWidget(m_dropdown);
        m_area = new QWidget(this);
        m_areaLayout = new QVBoxLayout(m_area);
        m_areaLayout->setContentsMargins(0, 0, 0, 0);
        m_column->addWidget(m_area);
        // An empty value is ignored, keeping the last choice. m_selected is set before the event
        // is added, because a render during that call compares the dropdown with m_selected and
        // would otherwise put the old choice back.
        connect(m_dropdown, &AppDropdown::changed, this, [this](const QString& value) {
            if (value.isEmpty())
                return;
            m_selected = value;
            m_dropdown->setValue(value);
            m_bloc->add(GetTotalVolumeEvent{value});
        });
        connect(m_bloc.get(), &TotalVolumeBloc::stateChanged, this, [this] { render(); });
        // Only the exchange list is requested at the start; this widget sends GetTotalVolumeEvent
        // only from the dropdown's handler.
        m_bloc->add(GetTotalVolumeExchangesEvent{});
        render();
    }

private:
    // The exchange list is checked first: while it is loading or has failed, the dropdown is
    // hidden and the volume status is not looked at. Otherwise the dropdown is shown and the area
    // follows the volume status.
    void render() {
        while (QLayoutItem* item = m_areaLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const TotalVolumeState& state = m_bloc->state();
        if (state.exchangeStatus == LoadStatus::loading) {
            m_dropdown->hide();
            m_areaLayout->addWidget(loadingCard());
            return;
        }
        if (state.exchangeStatus == LoadStatus::failure) {
            m_dropdown->hide();
            m_areaLayout->addWidget(toolsText(state.errorMessage, VisualRole::negative, 13, QFont::Normal, m_area,
                                              QStringLiteral("totalVolumeError")));
            return;
        }
        m_dropdown->show();
        // The items are handed over only when the list differs from the last one given, so a
        // change in the volume alone leaves the dropdown's list untouched.
        if (m_items != state.exchanges) {
            m_items = state.exchanges;
            m_dropdown->setItems(m_items);
        }
        // Set only when it differs: setting it again redraws an open list under the pointer.
        if (m_dropdown->options().value != m_selected)
            m_dropdown->setValue(m_selected);
        switch (state.status) {
        case LoadStatus::loading:
            m_areaLayout->addWidget(loadingCard());
            break;
        case LoadStatus::loaded:
            // A loaded state may hold no total; the area then stays empty.
            if (state.totalVolume)
                m_areaLayout->addWidget(new TotalVolumeCard(*state.totalVolume, m_area));
            break;
        case LoadStatus::failure: {
            QLabel* text = toolsText(state.errorMessage, VisualRole::negative, 13, QFont::Normal, m_area,
                                     QStringLiteral("totalVolumeError"));
            text->setAlignment(Qt::AlignCenter);
            m_areaLayout->addWidget(text);
            break;
        }
        case LoadStatus::initial:
            break;
        }
    }

    // An empty tile of fixed height that stands in while the exchanges or a total are loading. The
    // caller must add it to m_areaLayout, which is where render() finds it to delete it.
    QWidget* loadingCard() {
        auto* card = new ToolsTile(m_area);
        card->setObjectName(QStringLiteral("totalVolumeLoading"));
        card->setFixedHeight(132);
        return card;
    }

    std::shared_ptr<TotalVolumeBloc> m_bloc;
    QVBoxLayout* m_column = nullptr;
    AppDropdown* m_dropdown = nullptr;
    QWidget* m_area = nullptr;
    QVBoxLayout* m_areaLayout = nullptr;
    // The list last given to the dropdown, kept for comparison in render(); it must change
    // together with setItems().
    QStringList m_items;
    // The chosen exchange, and the source of truth for the dropdown's value. It starts at kAll and
    // is replaced only by a non-empty pick.
    QString m_selected = QString::fromLatin1(TotalVolumeConstants::kAll);
};

} // namespace

void NotificationSettingsDialog::show(QWidget* context, std::shared_ptr<NotificationSettingsStore> store) {
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Notification Settings");
    dialog.width = 520;
    dialog.height = 560;
    dialog.showButtons = false;
    // The content has its own scroll area around the rows, which keeps the banner fixed above
    // them.
    dialog.scrollable = false;
    dialog.contentPadding = QMargins(0, 0, 0, 0);
    // The builder holds its own reference to the store, so the store outlives this call even if
    // the caller lets go of it. The callback passed to the builder is not used.
    dialog.contentBuilder = [store](std::function<void()>) -> QWidget* {
        return new NotificationSettingsContent(store);
    };
    CommonDialog::show(context, std::move(dialog));
}

// Only the test trims: blank or whitespace-only text becomes a dash, and other text is returned as
// given, including any spaces around it.
QString AboutDialogBox::shownVersion(const QString& versionText) {
    return versionText.trimmed().isEmpty() ? QStringLiteral("\u2014") : versionText;
}

void AboutDialogBox::show(QWidget* context, QString versionText) {
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("About");
    dialog.width = 520;
    dialog.height = 230;
    dialog.showButtons = false;
    dialog.contentPadding = QMargins(0, 0, 0, 0);
    dialog.contentBuilder = [versionText](std::function<void()>) -> QWidget* { return aboutContent(versionText); };
    CommonDialog::show(context, std::move(dialog));
}

void ShortcutsDialog::show(QWidget* context, std::function<std::shared_ptr<ShortcutsBloc>()> bloc) {
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Short Cuts");
    dialog.width = 680;
    dialog.showButtons = false;
    dialog.contentPadding = QMargins(16, 16, 16, 16);
    // The factory is called when the content is built, not when show() is entered, and the content
    // then shares ownership of the bloc. An empty factory would throw std::bad_function_call at
    // that point.
    dialog.contentBuilder = [bloc = std::move(bloc)](std::function<void()>) -> QWidget* {
        return new ShortcutsContent(bloc());
    };
    CommonDialog::show(context, std::move(dialog));
}

void TotalVolumeDialog::show(QWidget* context, std::function<std::shared_ptr<TotalVolumeBloc>()> bloc) {
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Total Volume");
    dialog.width = 400;
    dialog.showButtons = false;
    dialog.contentPadding = QMargins(20, 20, 20, 20);
    // As in the shortcuts dialog, the bloc comes from the factory while the content is being
    // built, so its first event is sent only once there is a widget to show the result.
    dialog.contentBuilder = [bloc = std::move(bloc)](std::function<void()>) -> QWidget* {
        return new TotalVolumeContent(bloc());
    };
    CommonDialog::show(context, std::move(dialog));
}

// The page belongs to `parent`; with a null parent the caller owns it. The text is centred both
// within the label and within the page, so wrapped lines stay centred too.
QWidget* makeToolsPlaceholderPage(const QString& text, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    QLabel* label =
        toolsText(text, VisualRole::mutedText, 16, QFont::DemiBold, page, QStringLiteral("toolsPlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 1, Qt::AlignCenter);
    return page;
}

} // namespace brakenvale::tools
