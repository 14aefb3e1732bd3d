/*
 * Builds two tabs of a user's settings from bloc state: a table of group settings, and two cards
 * showing how profit and loss and brokerage are shared. Both tabs work alike: the constructor
 * connects to the bloc, sends the load request and renders, and from then on a state or theme
 * change discards the view and builds a new one. One helper makes the loading and failure notes
 * for both. For the cards, share texts become whole-number weights and then bar segments, while
 * the lines below the bar print the texts as they came. Each tab closes its bloc when destroyed.
 */
#include "features/user_details/presentation/desktop/user_settings_tab_screens.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/number_readers.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/user_details/presentation/desktop/user_group_settings_columns.h"
#include "features/user_details/presentation/desktop/user_settings_tab_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {

namespace {

using user_settings_tab::colouredNote;

// A settings tab's note for a state that loads ("Loading...") or failed ("Error: ..."); none for
// any other state.
template <class State>
QLabel* settingsTabStatusNote(const State& state, QWidget* parent) {
    // The label is created under the given parent, so a caller only has to place it in a layout; a
    // null result tells the caller to go on and look at the state itself.
    if (state.status == LoadStatus::loading)
        return colouredNote(QStringLiteral("Loading..."), parent, VisualRole::muted);
    // A failure without a message still gives a note, which then reads just "Error: ".
    if (state.status == LoadStatus::failure)
        return colouredNote(QStringLiteral("Error: ") + state.errorMessage.value_or(QString()), parent,
                            VisualRole::negative);
    return nullptr;
}

// Matches without regard to case or outer spaces, so " Self " gets the accent. Any name that is
// not one of the three keys, an empty one included, falls through to the upline colour. The bar
// and the card lines both call this, which keeps an entry's dot and its segment in the same
// colour.
QColor sharePersonColor(const QString& person, const ThemePalette& palette) {
    const QString key = person.trimmed().toLower();
    if (key == u"self")
        return palette.role(VisualRole::accent);
    if (key == u"downline")
        return palette.color(ColorRole::shareDownline);
    if (key == u"remaining")
        return palette.color(ColorRole::mutedText);
    return palette.color(ColorRole::shareUpline);
}

// The thin rounded bar of one card: one segment per qualifying entry, the track when none.
class UserShareBar final : public QWidget {
public:
    UserShareBar(QList<UserShareSegment> segments, QWidget* parent) : QWidget(parent), m_segments(std::move(segments)) {
        // The height goes with the corner radius of 5 in paintEvent: half of 10, so the ends are
        // full half circles. Changing one means changing the other.
        setFixedHeight(10);
        setObjectName(QStringLiteral("user_share_bar"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Read at each paint, so a repaint after a theme switch uses the new colours.
        const ThemePalette palette = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bar = QRectF(rect());
        QPainterPath clip;
        clip.addRoundedRect(bar, 5, 5);
        // The clip rounds the outer ends only; segments are plain rectangles and meet each other
        // with straight edges.
        p.setClipPath(clip);
        // The track goes down first. Segments cover its whole width when there are some, so it
        // shows only for an empty list.
        p.fillRect(bar, palette.color(ColorRole::hoverFill));
        double total = 0;
        for (const UserShareSegment& s : m_segments)
            total += s.weight;
        double x = bar.left();
        for (const UserShareSegment& s : m_segments) {
            // Widths are relative to the sum of the weights, not to 100, so the segments fill the
            // bar whatever they add up to: weights 30 and 10 on a bar 200 wide give 150 and 50.
            // With no segments the loop body never runs, so a total of 0 is never divided by.
            const double w = bar.width() * s.weight / total;
            p.fillRect(QRectF(x, bar.top(), w, bar.height()), sharePersonColor(s.person, palette));
            x += w;
        }
    }

private:
    QList<UserShareSegment> m_segments;
};

} // namespace

// Example: "12.5%" loses its sign, reads as 12.5 and gives 13; "0.4%" gives 0, which
// userShareSegments then drops. The result is not limited to a range here.
int userSharePercentWeight(const QString& share) {
    QString text = share;
    text.remove(u'%');
    const std::optional<double> value = realFromText(text);
    if (!value)
        return 0;
    return int(std::round(*value)); // halves away from zero
}

QList<UserShareSegment> userShareSegments(const QList<UserSharingInfo>& entries) {
    QList<UserShareSegment> out;
    for (const UserSharingInfo& entry : entries) {
        // Leaving this entry out lets the others spread over the full bar: with shares of 40, 40
        // and a remaining 20, the two segments take half each.
        if (entry.person.trimmed().toLower() == u"remaining")
            continue;
        const int weight = userSharePercentWeight(entry.share);
        if (weight < 1)
            continue;
        // Weights below 1 are already gone, so in effect only the upper bound acts: a share of
        // "150%" counts as 100. Entries with the same person are not merged and stay separate
        // segments.
        out.append({entry.person, std::clamp(weight, 1, 100)});
    }
    return out;
}

UserGroupSettingsTab::UserGroupSettingsTab(std::shared_ptr<UserGroupSettingsBloc> bloc, const User& user,
                                           std::function<void(const UserGroupSettingsSelection&)> onView,
                                           QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_onView(std::move(onView)) {
    setObjectName(QStringLiteral("user_group_settings_tab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Connected before the load request goes out, so a state change made while add() runs is not
    // missed; the render() after it draws whatever state the bloc holds by then.
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserGroupSettingsTab::render);
    m_bloc->add(LoadUserGroupSettings{user.id});
    render();
    // Built before it reaches the dialog's window, and the theme can flip while it shows.
    new ThemeFollower(this, [this] { render(); });
}

UserGroupSettingsTab::~UserGroupSettingsTab() {
    m_bloc->close();
}

void UserGroupSettingsTab::render() {
    // The old view takes its children with it, the table among them, so m_table must be cleared
    // here. table() therefore returns null unless the loaded branch below sets it again.
    delete m_view;
    m_table = nullptr;
    m_view = new QWidget(this);
    auto* box = new QVBoxLayout(m_view);
    box->setContentsMargins(0, 0, 0, 0);
    const UserGroupSettingsState& state = m_bloc->state();
    if (QLabel* note = settingsTabStatusNote(state, m_view)) {
        box->addWidget(note);
    } else if (state.status == LoadStatus::loaded) {
        auto* bar = new QHBoxLayout;
        bar->addStretch();
        auto* count = new QLabel(QStringLiteral("RECORD %1").arg(state.settings.size()), m_view);
        count->setObjectName(QStringLiteral("user_group_settings_count"));
        setTextRole(count, VisualRole::mutedText);
        bar->addWidget(count);
        box->addLayout(bar);

        // The column callbacks hold the tab through a QPointer, which turns null when the tab is
        // destroyed; the view callback checks it, and also that a handler was given.
        QPointer<UserGroupSettingsTab> self = this;
        // Held by shared pointer because the cell and sort functions below capture it and go on
        // using it after render() has returned.
        const auto columns =
            std::make_shared<const TableColumnDescriptions<UserGroupSettings>>(userGroupSettingsColumns(
                {.nameColor = [self] { return ThemePalette::of(self).role(VisualRole::accentText); },
                 .view =
                     [self](const UserGroupSettingsSelection& selection) {
                         if (self && self->m_onView)
                             self->m_onView(selection);
                     }}));
        ViewDataTableOptions options;
        options.columns = columns->columns();
        m_table = new ViewDataTable(std::move(options), m_view);
        m_table->setObjectName(QStringLiteral("user_group_settings_table"));
        TableRows<UserGroupSettings>::Functions fn;
        fn.rowKey = [](const UserGroupSettings& row) { return row.id; };
        fn.cellBuilder = [columns](const UserGroupSettings& row, const ViewTableColumn& column) {
            return columns->cell(row, column);
        };
        fn.sortValue = [columns](const UserGroupSettings& row, const QString& column) {
            return columns->sortKey(row, column);
        };
        std::vector<UserGroupSettings> rows(state.settings.begin(), state.settings.end());
        // The counter belongs to the tab, not to the table, so it keeps rising across rebuilds:
        // the first table gets 1, the next one 2.
        m_table->setRows(std::make_shared<TableRows<UserGroupSettings>>(std::move(rows), std::move(fn)),
                         ++m_generation);
        box->addWidget(m_table, 1);
    }
    // Reached for every status. One that is neither loading, failed nor loaded adds an empty view.
    m_layout->addWidget(m_view);
}

UserSharingDetailsTab::UserSharingDetailsTab(std::shared_ptr<UserSharingBloc> bloc, const User& user, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)) {
    setObjectName(QStringLiteral("user_sharing_details_tab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserSharingDetailsTab::render);
    m_bloc->add(LoadUserSharingDetails{user.id});
    render();
    new ThemeFollower(this, [this] { render(); });
}

UserSharingDetailsTab::~UserSharingDetailsTab() {
    m_bloc->close();
}

// Returns a card without a parent; the caller must put it in a layout, which gives it one. Colours
// are written into style sheets as fixed text, so a theme switch reaches them only through a new
// render().
QWidget* UserSharingDetailsTab::card(const QString& title, const QString& subtitle,
                                     const QList<UserSharingInfo>& entries) {
    const ThemePalette palette = ThemePalette::of(this);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("user_sharing_card"));
    // The rule names the object because QLabel is itself a QFrame: a rule for the frame type would
    // put the border around the labels inside as well.
    card->setStyleSheet(QStringLiteral("#user_sharing_card{background:%1;border:1px solid %2;border-radius:12px;}")
                            .arg(palette.role(VisualRole::surface).name(), palette.role(VisualRole::border).name()));
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(16, 16, 16, 16);
    box->setSpacing(8);
    auto* heading = new QLabel(title, card);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(
        QStringLiteral("color:%1;font-weight:bold;font-size:15px;").arg(palette.role(VisualRole::title).name()));
    auto* sub = new QLabel(subtitle, card);
    sub->setAlignment(Qt::AlignCenter);
    sub->setStyleSheet(QStringLiteral("color:%1;").arg(palette.role(VisualRole::muted).name()));
    box->addWidget(heading);
    box->addWidget(sub);
    box->addWidget(new UserShareBar(userShareSegments(entries), card));
    auto* head = new QHBoxLayout;
    auto* person = new QLabel(QStringLiteral("Person"), card);
    auto* share = new QLabel(QStringLiteral("Share"), card);
    for (QLabel* l : {person, share})
        l->setStyleSheet(QStringLiteral("color:%1;").arg(palette.role(VisualRole::muted).name()));
    head->addWidget(person);
    head->addStretch();
    head->addWidget(share);
    box->addLayout(head);
    // Every entry gets a line, including the "remaining" and zero shares that the bar leaves out.
    for (const UserSharingInfo& entry : entries) {
        const bool self = entry.person.trimmed().toLower() == u"self";
        const QColor color = sharePersonColor(entry.person, palette);
        auto* line = new QFrame(card);
        line->setObjectName(QStringLiteral("user_sharing_line"));
        // Only the user's own line is filled and outlined. The colours are written as HexArgb
        // because the default name() drops the alpha, which would make the 35% outline opaque.
        if (self)
            line->setStyleSheet(
                QStringLiteral("#user_sharing_line{background:%1;border:1px solid %2;border-radius:8px;}")
                    .arg(palette.color(ColorRole::selectedFill).name(QColor::HexArgb),
                         withOpacity(color, 0.35).name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(8, 6, 8, 6);
        auto* dot = new QLabel(QStringLiteral("\u25CF"), line);
        dot->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
        auto* who = new QLabel(entry.person, line);
        // Plain text keeps QLabel from guessing a format and rendering a name that contains tags
        // as rich text; the share label below does the same.
        who->setTextFormat(Qt::PlainText);
        auto* what = new QLabel(entry.share, line);
        what->setTextFormat(Qt::PlainText);
        const QString textColor = self ? color.name() : palette.role(VisualRole::text).name();
        who->setStyleSheet(
            QStringLiteral("color:%1;%2").arg(textColor, self ? QStringLiteral("font-weight:bold;") : QString()));
        what->setStyleSheet(QStringLiteral("color:%1;").arg(textColor));
        row->addWidget(dot);
        row->addWidget(who);
        row->addStretch();
        row->addWidget(what);
        box->addWidget(line);
    }
    // Takes up the spare height, so the lines stay at the top when the card beside this one is
    // taller.
    box->addStretch();
    return card;
}

void UserSharingDetailsTab::render() {
    delete m_view;
    m_view = new QWidget(this);
    auto* box = new QVBoxLayout(m_view);
    box->setContentsMargins(0, 0, 0, 0);
    const UserSharingState& state = m_bloc->state();
    if (QLabel* note = settingsTabStatusNote(state, m_view)) {
        box->addWidget(note);
    } else if (state.status == LoadStatus::loaded) {
        // The message needs both lists empty. With only one empty, both cards appear and the empty
        // one has a bare track and no lines.
        if (state.plSharing.isEmpty() && state.brokerageSharing.isEmpty()) {
            box->addWidget(colouredNote(QStringLiteral("No sharing details available"), m_view, VisualRole::muted));
        } else {
            auto* scroll = new QScrollArea(m_view);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            auto* cards = new QWidget;
            auto* row = new QHBoxLayout(cards);
            // Equal stretch factors share the spare width evenly between the two cards.
            row->addWidget(card(QStringLiteral("PL Sharing"),
                                QStringLiteral("Profit & loss split across upline, self, and downline"),
                                state.plSharing),
                           1);
            row->addWidget(card(QStringLiteral("Brokerage Sharing"),
                                QStringLiteral("Brokerage split across upline, self, and downline"),
                                state.brokerageSharing),
                           1);
            // The scroll area takes ownership of the widget here. The layout is filled beforehand,
            // since a layout added after setWidget() would leave the cards hidden.
            scroll->setWidget(cards);
            box->addWidget(scroll);
        }
    }
    m_layout->addWidget(m_view);
}

} // namespace brakenvale
