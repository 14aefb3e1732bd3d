/*
 * Builds the popup card of a dropdown as one column of optional search box, optional select-all
 * row and scrolling list, and paints the shadow and rounded box behind them. Opening and closing
 * go through a graphics effect on the whole card: an animation writes its progress into the
 * effect, which turns it into opacity and a small shift. The effect is dropped after a full
 * opening and kept after a closing, so a later run knows where to start.
 */
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/themes/theme_palette.h"

#include "core/themes/desktop_chrome.h"
#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "core/widgets/desktop/common/widget_tokens.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace brakenvale {

namespace wt = widget_tokens;

// Draws the card at opacity t, shifted up by (1 - t) of 4% of its height.
class DropdownRevealEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    double progress() const { return m_progress; }
    void setProgress(double t) {
        m_progress = t;
        update();
    }

protected:
    // The shift is taken from the logical height, so it does not depend on the screen's pixel
    // density: at progress 0.25 a card 200 high is drawn 0.75 * 0.04 * 200 = 6 higher.
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(m_progress);
        painter->translate(0, -(1 - m_progress) * 0.04 * pixmap.deviceIndependentSize().height());
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    double m_progress = 1;
};

namespace {

// The rounded search box of the card: icon and a borderless line edit.
class SearchFrame : public QWidget {
public:
    SearchFrame(ThemePalette palette, QColor iconColor, QLineEdit* edit)
        : m_palette(palette), m_iconColor(iconColor), m_edit(edit) {
        setFixedHeight(26);
        auto* row = new QHBoxLayout(this);
        // The icon is painted, not laid out, so the left margin keeps its place free: 8 before it,
        // 16 for it and 6 after it make 30.
        row->setContentsMargins(8 + 16 + 6, 0, 8, 0);
        row->addWidget(edit);
        // The icon's enabled state depends on whether the text is empty, so the frame has to
        // repaint when the edit's text changes.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_palette.role(VisualRole::border), 1));
        p.setBrush(m_palette.role(VisualRole::surfaceRaised));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        SvgIcon::paint(p, QRectF(8, (height() - 16) / 2.0, 16, 16),
                       {.assetPath = QStringLiteral("assets/desktop/icons/market/search.svg"),
                        .enabled = !m_edit->text().isEmpty(),
                        .size = 16,
                        .color = m_iconColor,
                        .disabledColor = m_iconColor},
                       m_palette);
    }

private:
    ThemePalette m_palette;
    QColor m_iconColor;
    QLineEdit* m_edit;
};

QPalette transparentPalette(QPalette pal, const ThemePalette& palette) {
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, palette.role(VisualRole::text));
    // The hint reads at 4.5:1 on the card and on its hover fill alike.
    pal.setColor(QPalette::PlaceholderText, palette.role(VisualRole::mutedText));
    return pal;
}

} // namespace

// Parts that are not asked for stay null, so users of searchBox() and selectAllRow() must check.
// The widgets are made without a parent and get one from the layouts.
AppDropdownCard::AppDropdownCard(const Options& options, QWidget* parent) : QWidget(parent), m_options(options) {
    setObjectName(QStringLiteral("AppDropdown-overlay"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kShadowInset + 1, kShadowInset + 2, kShadowInset + 1, kShadowInset + 2);
    column->setSpacing(0);
    if (options.search) {
        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("AppDropdown-search"));
        m_search->setFrame(false);
        m_search->setPlaceholderText(options.searchHint);
        m_search->setFont(wt::openSans({.fontSize = 12, .fontWeight = 500}).font);
        m_search->setPalette(transparentPalette(m_search->palette(), options.palette));
        auto* frame = new SearchFrame(options.palette, options.borderColor, m_search);
        auto* holder = new QWidget;
        auto* margins = new QVBoxLayout(holder);
        margins->setContentsMargins(6, 2, 6, 2);
        margins->addWidget(frame);
        column->addWidget(holder);
    }
    if (options.selectAll) {
        m_selectAll = new AppDropdownList(options.palette, CheckboxSide::before);
        m_selectAll->setObjectName(QStringLiteral("AppDropdown-selectAll"));
        m_selectAll->setFocusPolicy(Qt::NoFocus);
        column->addWidget(m_selectAll);
    }
    m_list = new AppDropdownList(options.palette, options.checkboxSide);
    m_list->setObjectName(QStringLiteral("AppDropdown-items"));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("AppDropdown-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    // setWidget makes the list fill its own background; the transparent Window colour it inherits
    // from here keeps it from covering the painted box.
    m_scroll->setPalette(transparentPalette(m_scroll->palette(), options.palette));
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The card is as tall as its rows (none at all included): the list asks for no height of its
    // own, which would squeeze the search box above it.
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll, 1);
}

// A row above the view is aligned to its top, one below to its bottom, and a row in full view
// moves nothing. With rows of 26, a view of 100 and offset 0, row 5 ends at 156, so the offset
// becomes 56. The bar's range comes from the last layout, so rows and card size must be settled
// first.
void AppDropdownCard::ensureRowVisible(int row) {
    if (row < 0 || !m_list)
        return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int extent = m_list->rowHeight();
    const int top = row * extent;
    const int offset = bar->value();
    const int visible = m_scroll->viewport()->height();
    int target = offset;
    if (top < offset)
        target = top;
    else if (top + extent > offset + visible)
        target = top + extent - visible;
    bar->setValue(std::clamp(target, 0, bar->maximum()));
}

void AppDropdownCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kShadowInset, kShadowInset, -kShadowInset, -kShadowInset);
    paintShadow(p, box, 10, DesktopChrome::menuShadow(m_options.palette));
    p.setPen(QPen(m_options.palette.role(VisualRole::border), 1));
    p.setBrush(m_options.palette.role(VisualRole::surface));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

} // namespace brakenvale

namespace brakenvale {

void AppDropdownCard::playReveal(bool opening, int ms, std::function<void()> done) {
    // Without an effect the run starts from the far end; with one it goes on from the current
    // progress, so closing a card that is 0.6 open fades from 0.6 without a jump.
    if (!m_reveal) {
        m_reveal = new DropdownRevealEffect(this);
        m_reveal->setProgress(opening ? 0 : 1);
        setGraphicsEffect(m_reveal);
    }
    // An animation stopped before its end does not emit finished, so the `done` of an interrupted
    // run is not called.
    if (m_revealAnimation)
        m_revealAnimation->stop();
    auto* animation = new QVariantAnimation(this);
    m_revealAnimation = animation;
    animation->setDuration(std::max(0, ms));
    animation->setStartValue(m_reveal->progress());
    animation->setEndValue(opening ? 1.0 : 0.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_reveal)
            m_reveal->setProgress(v.toDouble());
    });
    connect(animation, &QAbstractAnimation::finished, this, [this, animation, opening, done = std::move(done)] {
        // The animation deletes itself once stopped, so the pointer is cleared here before a later
        // call could stop a dead object.
        if (m_revealAnimation == animation)
            m_revealAnimation = nullptr;
        if (opening && m_reveal) {
            // setGraphicsEffect deletes the old effect, so the pointer has to be cleared as well.
            // After a closing the effect stays at 0 and keeps the card invisible.
            m_reveal = nullptr;
            setGraphicsEffect(nullptr); // drawn plainly once shown
        }
        if (done)
            done();
    });
    // With a duration of 0 the run ends inside this call, so `done` can run before playReveal
    // returns and the connections must already stand.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

double AppDropdownCard::revealProgress() const {
    return m_reveal ? m_reveal->progress() : 1.0;
}

} // namespace brakenvale
