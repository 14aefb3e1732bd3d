/*
 * Shows role counts as a row of clickable chips and turns a click into a filter request. The
 * constructor makes one chip for each table entry the options allow, and `setInputs` then recounts
 * and pushes count, label, enabled state and selection into them. A click only emits
 * `filterChanged`; the highlight moves when the owner answers with a new `setInputs` call.
 * `m_chosen` ties the two together: `setInputs` writes it and the click handlers read it.
 */
#include "features/user_directory/presentation/desktop/user_hierarchy_role_counts_footer.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace brakenvale {

namespace {

// `name` becomes the chip's object name, and `one` is the label for a count of exactly 1, `many`
// for every other count, 0 included.
struct FooterChipKind {
    const char* name;
    UserHierarchyRoleFilter filter;
    ColorRole color;
    const char* one;
    const char* many;
};

// The order here is the order of the chips from left to right. `setInputs` finds a chip's labels
// by its filter, so each filter belongs here once; with two entries for one filter the later one's
// labels would win.
const FooterChipKind kFooterChips[] = {
    {"footer_chip_admin", UserHierarchyRoleFilter::admin, ColorRole::roleAdmin, "Admin", "Admins"},
    {"footer_chip_main_master", UserHierarchyRoleFilter::mainMaster, ColorRole::roleMainMaster, "Main Master",
     "Main Master"},
    {"footer_chip_master", UserHierarchyRoleFilter::master, ColorRole::roleSubMaster, "Master", "Masters"},
    {"footer_chip_client", UserHierarchyRoleFilter::client, ColorRole::roleClient, "Client", "Clients"},
    {"footer_chip_my_clients", UserHierarchyRoleFilter::myClients, ColorRole::roleMyClients, "My Clients",
     "My Clients"},
};

// One chip: the count in bold above the label (cut with an ellipsis), in the role's colour;
// faded when disabled, tinted with a border in its colour when chosen.
class FooterRoleChip final : public QAbstractButton {
public:
    FooterRoleChip(ColorRole color, QWidget* parent) : QAbstractButton(parent), m_color(color) {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
        // The ignored width policy keeps a chip's own size hint out of the layout, so a long label
        // can't make its chip wider than the others.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    void setCount(qint64 count, const QString& label) {
        m_count = QString::number(count);
        m_label = label;
        // The button text is never painted; it joins both parts, such as "3 Masters", to serve as
        // the accessible name, while `paintEvent` draws them separately.
        setText(m_count + u' ' + label);
        setAccessibleName(text());
        update();
    }
    void setChosen(bool chosen) {
        // An unchanged selection returns early and costs no repaint, as `setInputs` calls this for
        // every chip each time.
        if (m_chosen == chosen)
            return;
        m_chosen = chosen;
        update();
    }
    bool chosen() const { return m_chosen; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = palette.color(m_color);
        // The half pixels centre the border on a pixel row so that it stays sharp. Of the 44
        // pixels of height, the box takes 4.5 to 39.5; the text area inside it is 31 high, 15.5
        // for each of the two lines.
        const QRectF box = QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5);
        if (m_chosen) {
            p.setPen(QPen(color, 1.4));
            p.setBrush(withOpacity(color, 0.14));
            p.drawRoundedRect(box, 6, 6);
        }
        // Only the text fades when the chip is disabled; the tint and border above keep the full
        // colour.
        const QColor ink = isEnabled() ? color : withOpacity(color, 0.4);
        p.setPen(ink);
        QFont bold = font();
        bold.setPixelSize(13);
        bold.setWeight(QFont::Bold);
        QFont plain = font();
        plain.setPixelSize(11);
        const QRectF text = box.adjusted(4, 2, -4, -2);
        const QRectF top(text.left(), text.top(), text.width(), text.height() / 2);
        const QRectF bottom(text.left(), top.bottom(), text.width(), text.height() / 2);
        p.setFont(bold);
        p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, m_count);
        p.setFont(plain);
        p.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop,
                   QFontMetrics(plain).elidedText(m_label, Qt::ElideRight, int(bottom.width())));
    }

private:
    ColorRole m_color;
    QString m_count;
    QString m_label;
    bool m_chosen = false;
};

} // namespace

UserHierarchyRoleCountsFooter::UserHierarchyRoleCountsFooter(UserHierarchyRoleCountsFooterOptions options,
                                                             QWidget* parent)
    : QWidget(parent), m_options(options) {
    setObjectName(QStringLiteral("user_hierarchy_role_counts_footer"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 1, 8, 0);
    layout->setSpacing(6);
    for (const FooterChipKind& kind : kFooterChips) {
        // Three roles depend on an option; master and client fall through to true.
        const bool shown = kind.filter == UserHierarchyRoleFilter::admin        ? m_options.showAdmins
                           : kind.filter == UserHierarchyRoleFilter::mainMaster ? m_options.showMainMaster
                           : kind.filter == UserHierarchyRoleFilter::myClients  ? m_options.showMyClients
                                                                                : true;
        if (!shown)
            continue;
        auto* chip = new FooterRoleChip(kind.color, this);
        chip->setObjectName(QString::fromLatin1(kind.name));
        const UserHierarchyRoleFilter filter = kind.filter;
        // `filter` is copied into the handler, but `m_chosen` is read at the time of the click.
        // With client chosen, clicking client emits none and clicking master emits master.
        connect(chip, &QAbstractButton::clicked, this,
                [this, filter] { Q_EMIT filterChanged(m_chosen == filter ? std::nullopt : std::optional(filter)); });
        layout->addWidget(chip, 1);
        m_chips.append({filter, chip});
    }
    // Gives each chip its label and state before the owner has supplied any users.
    setInputs({}, std::nullopt, std::nullopt);
}

void UserHierarchyRoleCountsFooter::setInputs(const QList<UserHierarchyNode>& nodes,
                                              const std::optional<UserHierarchyApiCounts>& serverCounts,
                                              std::optional<UserHierarchyRoleFilter> chosen) {
    if (m_options.masterDownline) {
        m_counts = UserHierarchyRoleCounts::fromMasterDownline(nodes);
    } else {
        // The nodes are counted even when server counts are there, because the my-clients figure
        // is taken from this count and handed on to `fromApiCounts`.
        m_counts = UserHierarchyRoleCounts::fromNodes(nodes);
        if (serverCounts)
            m_counts = UserHierarchyRoleCounts::fromApiCounts(*serverCounts, m_counts.myClientCount);
    }
    m_chosen = chosen;
    for (const auto& [filter, button] : m_chips) {
        const FooterChipKind* kind = nullptr;
        for (const FooterChipKind& k : kFooterChips)
            if (k.filter == filter)
                kind = &k;
        // The cast holds because the constructor puts nothing but `FooterRoleChip` objects into
        // `m_chips`; their kinds come from the same table, so the search above finds an entry.
        auto* chip = static_cast<FooterRoleChip*>(button);
        const qint64 count = m_counts.countOf(filter);
        chip->setCount(count, QString::fromLatin1(count == 1 ? kind->one : kind->many));
        chip->setEnabled(count > 0);
        // An empty `chosen` equals no filter, so every chip is then drawn unselected.
        chip->setChosen(chosen == filter);
    }
}

QAbstractButton* UserHierarchyRoleCountsFooter::chip(UserHierarchyRoleFilter filter) const {
    for (const auto& [f, button] : m_chips)
        if (f == filter)
            return button;
    return nullptr;
}

void UserHierarchyRoleCountsFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(ThemePalette::of(this).color(ColorRole::divider), 1));
    // The line at 0.5 fills the topmost pixel row, which the layout's top margin of 1 keeps free
    // of chips.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

} // namespace brakenvale
