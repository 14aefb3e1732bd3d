/*
 * Shows three environments as a row of buttons and saves the one the user picks. A click goes to
 * select(), which updates the selection, lets the segments redraw, awaits the save and then calls
 * the change callback; setSelected() changes just the display. Segments keep no selection of their
 * own but ask the selector, so m_selected must be set before followSelection() is called. When the
 * environment state hides the selector, no segments are built and setVisible() keeps the widget
 * hidden.
 */
#include "features/auth/presentation/desktop/login_environment_selector.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "features/auth/presentation/desktop/sign_in_colors.h"

#include "core/network/api_environment_state.h"
#include "core/themes/theme_colors.h"
#include "core/utils/responsive_size.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "features/auth/presentation/desktop/custom_button.h"
#include "features/auth/presentation/desktop/login_input_field.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace brakenvale {
namespace {

struct Choice {
    ApiEnvironment environment;
    const char* text;
    const char* identifier;
};
// The order here is the order in the row, in both variants. SegmentBar draws its separators at
// thirds of its width, which matches these three entries.
constexpr Choice kChoices[] = {
    {ApiEnvironment::uat, "UAT", "uat_env"},
    {ApiEnvironment::stage, "STAGE", "stage_env"},
    {ApiEnvironment::prod, "PROD", "prod_env"},
};

} // namespace

// One button of the row. It is created with the selector as parent and then moved into the pill or
// bar, so it keeps m_owner to reach the selection and the variant, while parentWidget() gives the
// container. As a descendant of the selector it is deleted along with it.
class LoginEnvironmentSelector::Segment : public QAbstractButton {
public:
    Segment(const Choice& choice, LoginEnvironmentSelector* owner)
        : QAbstractButton(owner), m_owner(owner), m_choice(choice) {
        setText(QString::fromLatin1(choice.text));
        applySemantics(this, QString::fromLatin1(choice.identifier), text());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    ApiEnvironment environment() const { return m_choice.environment; }

    // Follows the selection over 180 ms (mobile variant).
    void followSelection() {
        const double target = m_owner->selected() == m_choice.environment ? 1.0 : 0.0;
        // Jumps straight to the target where there is nothing to animate: the desktop look ignores
        // m_blend, and a segment not yet visible, as in the selector's constructor, opens in its
        // final state.
        if (m_owner->variant() != LoginEnvironmentSelectorVariant::mobile || !isVisible()) {
            m_blend = target;
            update();
            return;
        }
        if (!m_animation) {
            m_animation = new QVariantAnimation(this);
            m_animation->setDuration(180);
            m_animation->setEasingCurve(QEasingCurve::OutCubic);
            connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                m_blend = value.toDouble();
                update();
            });
        }
        // Restarts from the current blend and not from 0 or 1, so a change in mid-course does not
        // jump: a segment at 0.4 on its way to 1 goes back from 0.4 to 0.
        m_animation->stop();
        m_animation->setStartValue(m_blend);
        m_animation->setEndValue(target);
        m_animation->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_owner->variant() == LoginEnvironmentSelectorVariant::mobile)
            paintMobile();
        else
            paintDesktop();
    }

private:
    void paintMobile() {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemePalette theme = ThemePalette::of(this);
        const QColor highlight = CompactAuthPalette::accent(theme);
        // Leaves 2 pixels below the box for the shadow: a 36-pixel segment has a 34-pixel box.
        const QRectF box = QRectF(rect()).adjusted(1, 0, -1, -2);
        if (m_blend > 0) {
            painter.setPen(Qt::NoPen);
            for (int ring = 1; ring <= 3; ++ring) {
                // Three translucent, growing shapes, moved down 2 pixels, make a soft shadow. At
                // full blend their opacities are 0.18 / 2 = 0.09, 0.06 and 0.045, and they add up
                // closest to the box.
                painter.setBrush(withOpacity(highlight, 0.18 * m_blend / (ring + 1)));
                painter.drawRoundedRect(box.translated(0, 2).adjusted(-ring, -ring + 1, ring, ring), 9 + ring,
                                        9 + ring);
            }
            painter.setBrush(withOpacity(highlight, m_blend));
            painter.drawRoundedRect(box, 9, 9);
        }
        QFont font = this->font();
        font.setPixelSize(12);
        font.setWeight(QFont::ExtraBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        painter.setFont(font);
        const QColor rest = theme.color(ColorRole::secondaryText);
        const QColor on = theme.color(ColorRole::onAccent);
        // The text colour does not blend; it switches once the highlight is at least half opaque.
        painter.setPen(m_blend >= 0.5 ? on : rest);
        painter.drawText(box, Qt::AlignCenter, text());
        if (widget_tokens::showsFocusRing(this))
            widget_tokens::paintFocusRing(painter, box, 9, theme);
    }

    // The desktop look shows only on the desktop sign-in page, which always draws light.
    void paintDesktop() {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The fills stay inside the bar's rounded outline, so the end segments keep its corners.
        if (const QWidget* bar = parentWidget()) {
            // The outline is in the bar's coordinates, and shifting it by -pos() brings it into
            // the segment's. For a first segment at (2, 2) the left edge at 0.75 becomes -1.25, so
            // just the rounded corners cut into the fill.
            QPainterPath outline;
            outline.addRoundedRect(QRectF(bar->rect()).adjusted(0.75, 0.75, -0.75, -0.75).translated(-QPointF(pos())),
                                   10, 10);
            painter.setClipPath(outline);
        }
        const bool selected = m_owner->selected() == m_choice.environment;
        const QColor accent = signInColor(ColorRole::accent);
        if (selected) {
            QLinearGradient fill(0, 0, 0, height());
            // Shaded from the accent down, never lighter: the label reads on it as on the accent.
            fill.setColorAt(0, accent);
            fill.setColorAt(0.5, mixedColor(accent, -0.12));
            fill.setColorAt(1, mixedColor(accent, -0.25));
            painter.fillRect(rect(), fill);
        } else {
            painter.fillRect(rect(),
                             isDown() ? signInColor(ColorRole::selectedFill) : signInColor(ColorRole::hoverFill));
        }
        QFont font = this->font();
        font.setPixelSize(14);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
        painter.setFont(font);
        painter.setPen(selected ? signInColor(ColorRole::onAccent) : signInColor(ColorRole::mutedText));
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (widget_tokens::showsFocusRing(this))
            widget_tokens::paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 8, false);
    }

    LoginEnvironmentSelector* m_owner;
    Choice m_choice;
    QVariantAnimation* m_animation = nullptr;
    double m_blend = 0;
};

namespace {

// The rounded bar that clips the segments and draws their separators.
class SegmentBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The segments are children and paint over this, so the outline and the lines show where
    // buildDesktop() leaves 2-pixel margins and 1-pixel gaps. At a width of 300 the lines stand at
    // 100 and 200.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor border = signInColor(ColorRole::divider);
        painter.setPen(QPen(border, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
        painter.setPen(QPen(withOpacity(border, 0.6), 1));
        const double step = width() / 3.0;
        for (int i = 1; i < 3; ++i)
            painter.drawLine(QPointF(step * i, 2), QPointF(step * i, height() - 2));
    }
};

// The rounded pill that holds the mobile segments.
class SegmentPill : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemePalette::of(this).color(ColorRole::hoverFill));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

LoginEnvironmentSelector::LoginEnvironmentSelector(const ApiEnvironmentState& environment, ApiEnvironmentStore store,
                                                   std::function<void()> onChanged, QWidget* parent,
                                                   LoginEnvironmentSelectorVariant variant)
    : QWidget(parent), m_variant(variant), m_locked(!environment.showLoginEnvironmentSelector()),
      m_store(std::move(store)), m_onChanged(std::move(onChanged)), m_selected(environment.current()) {
    setObjectName(QStringLiteral("login_environment_selector"));
    if (m_locked) {
        // Production is locked: nothing to choose, so nothing is built and nothing is drawn.
        setFixedSize(0, 0);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QWidget::setVisible(false);
        return;
    }
    if (m_variant == LoginEnvironmentSelectorVariant::mobile)
        buildMobile();
    else
        buildDesktop();
    // Must follow the build, which fills m_segments. The first followSelection() sets the initial
    // look without animation. The task from select() is dropped: a QCoro task starts at once and
    // runs on without its handle.
    for (Segment* segment : m_segments) {
        segment->followSelection();
        connect(segment, &QAbstractButton::clicked, this, [this, segment] { select(segment->environment()); });
    }
}

void LoginEnvironmentSelector::buildMobile() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* pill = new SegmentPill(this);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    for (const Choice& choice : kChoices) {
        auto* segment = new Segment(choice, this);
        segment->setParent(pill);
        segment->setFixedHeight(34 + 2);
        m_segments.append(segment);
        row->addWidget(segment, 1);
    }
    column->addWidget(pill);
}

// show() comes through here too, so a locked selector stays hidden whatever is asked.
void LoginEnvironmentSelector::setVisible(bool visible) {
    QWidget::setVisible(visible && !m_locked);
}

// The mobile height depends on the size of the top-level window, so it is set on showing and
// replaces the 36 pixels from buildMobile(). At a scale of 1.2, 34 becomes 40.8, rounds to 41 and
// gives 43 with the shadow.
void LoginEnvironmentSelector::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_variant != LoginEnvironmentSelectorVariant::mobile)
        return;
    // 34 times the window's height scale, plus the room of the shadow.
    const int height = qRound(ResponsiveSize(window()->size()).h(34)) + 2;
    for (Segment* segment : m_segments)
        segment->setFixedHeight(height);
}

// Neither saves nor calls the change callback; an equal value is ignored.
void LoginEnvironmentSelector::setSelected(ApiEnvironment environment) {
    if (environment == m_selected)
        return;
    m_selected = environment;
    for (Segment* segment : m_segments)
        segment->followSelection();
}

void LoginEnvironmentSelector::buildDesktop() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* caption = new QLabel(QStringLiteral("Environment"), this);
    QFont captionFont = caption->font();
    captionFont.setPixelSize(12);
    captionFont.setWeight(QFont::DemiBold);
    caption->setFont(captionFont);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, signInColor(ColorRole::mutedText));
    caption->setPalette(palette);
    column->addWidget(caption);

    auto* bar = new SegmentBar(this);
    bar->setFixedHeight(40);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    for (const Choice& choice : kChoices) {
        auto* segment = new Segment(choice, this);
        segment->setParent(bar);
        m_segments.append(segment);
        row->addWidget(segment, 1);
    }
    column->addWidget(bar);
}

QCoro::Task<> LoginEnvironmentSelector::select(ApiEnvironment environment) {
    if (environment == m_selected)
        co_return;
    // Set before the save, so the row responds at once and a second click on the same segment
    // returns above.
    m_selected = environment;
    for (Segment* segment : m_segments)
        segment->followSelection();
    // The widget may be destroyed while the save is awaited. This guard tells so afterwards,
    // before any member is touched again, and the store is copied into the coroutine so that the
    // save does not depend on the member.
    QPointer<LoginEnvironmentSelector> self(this);
    ApiEnvironmentStore store = m_store;
    co_await store.save(environment);
    if (!self)
        co_return;
    // The callback comes after the awaited save, not before it, and may be empty.
    if (m_onChanged)
        m_onChanged();
}

} // namespace brakenvale
