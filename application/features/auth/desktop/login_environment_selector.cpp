/*
 * Shows the three API environments as one segmented bar and stores the one the user picks. A click
 * runs select(), which moves the selection, repaints the segments, awaits the save and then calls
 * the change callback. The segments keep no selected state of their own but ask the selector
 * whenever they paint. Colours are requested with the dark flag off, so the bar looks the same in
 * either theme.
 */
#include "features/auth/desktop/login_environment_selector.h"

#include "core/network/api_environment_state.h"
#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/app_semantics.h"
#include "features/auth/desktop/custom_button.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

struct Choice {
    ApiEnvironment environment;
    const char* text;
    const char* identifier;
};
// The order here is the order on the bar from left to right. SegmentBar draws its separators for
// exactly three segments, so a change in the number of entries needs a change there too.
constexpr Choice kChoices[] = {
    {ApiEnvironment::uat, "UAT", "uat_env"},
    {ApiEnvironment::stage, "STAGE", "stage_env"},
    {ApiEnvironment::prod, "PROD", "prod_env"},
};

} // namespace

class LoginEnvironmentSelector::Segment : public QAbstractButton {
public:
    Segment(const Choice& choice, LoginEnvironmentSelector* owner) : QAbstractButton(owner), m_owner(owner), m_choice(choice) {
        setText(QString::fromLatin1(choice.text));
        applySemantics(this, QString::fromLatin1(choice.identifier), text());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    ApiEnvironment environment() const { return m_choice.environment; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Read from the owner at paint time, so after a change of selection an update() of the
        // segments is enough.
        const bool selected = m_owner->selected() == m_choice.environment;
        const QColor accent = themeColor(ColorRole::accent, false);
        if (selected) {
            QLinearGradient fill(0, 0, 0, height());
            fill.setColorAt(0, mixedColor(accent, 0.22));
            fill.setColorAt(0.5, accent);
            fill.setColorAt(1, mixedColor(accent, -0.25));
            painter.fillRect(rect(), fill);
        } else {
            painter.fillRect(rect(), isDown() ? themeColor(ColorRole::selectedFill, false)
                                              : themeColor(ColorRole::hoverFill, false));
        }
        QFont font = this->font();
        font.setPixelSize(14);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
        painter.setFont(font);
        painter.setPen(selected ? themeColor(ColorRole::onAccent, false) : themeColor(ColorRole::mutedText, false));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    // Kept apart from parentWidget(), which is the bar once the selector's constructor has moved
    // the segment there.
    LoginEnvironmentSelector* m_owner;
    Choice m_choice;
};

namespace {

// The rounded bar that clips the segments and draws their separators.
class SegmentBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor border = themeColor(ColorRole::divider, false);
        painter.setPen(QPen(border, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The pen is 1.5 wide and centred on the outline, so an inset of 0.75 keeps the whole
        // stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
        painter.setPen(QPen(withOpacity(border, 0.6), 1));
        // Separators stand at the thirds: a bar 300 wide gets them at 100 and 200. The loop leaves
        // out 0 and 3, where the border already is.
        const double step = width() / 3.0;
        for (int i = 1; i < 3; ++i)
            painter.drawLine(QPointF(step * i, 2), QPointF(step * i, height() - 2));
    }
};

} // namespace

LoginEnvironmentSelector::LoginEnvironmentSelector(const ApiEnvironmentState& environment, ApiEnvironmentStore store,
                                                   std::function<void()> onChanged, QWidget* parent)
    : QWidget(parent), m_store(std::move(store)), m_onChanged(std::move(onChanged)), m_selected(environment.current()) {
    setObjectName(QStringLiteral("login_environment_selector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* caption = new QLabel(QStringLiteral("Environment"), this);
    QFont captionFont = caption->font();
    captionFont.setPixelSize(12);
    captionFont.setWeight(QFont::DemiBold);
    caption->setFont(captionFont);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, themeColor(ColorRole::mutedText, false));
    caption->setPalette(palette);
    column->addWidget(caption);

    auto* bar = new SegmentBar(this);
    bar->setFixedHeight(40);
    auto* row = new QHBoxLayout(bar);
    // The bar paints beneath its children, so these margins and the one-pixel gaps between
    // segments are what leave the border and separators visible.
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    for (const Choice& choice : kChoices) {
        auto* segment = new Segment(choice, this);
        segment->setParent(bar);
        m_segments.append(segment);
        row->addWidget(segment, 1);
        // Nothing waits for the task that select() returns, so select() itself must cope with the
        // selector going away during the save.
        connect(segment, &QAbstractButton::clicked, this, [this, segment] { select(segment->environment()); });
    }
    column->addWidget(bar);
}

QCoro::Task<> LoginEnvironmentSelector::select(ApiEnvironment environment) {
    // A click on the segment already selected neither saves nor calls the callback.
    if (environment == m_selected)
        co_return;
    // Set before the save, so the bar answers the click at once and a second click on the same
    // segment is ignored while the save is pending.
    m_selected = environment;
    for (Segment* segment : m_segments)
        segment->update();
    QPointer<LoginEnvironmentSelector> self(this);
    // The copy lives in the coroutine frame, so the pending save does not depend on a member of a
    // widget that may be destroyed.
    ApiEnvironmentStore store = m_store;
    co_await store.save(environment);
    // The QPointer is null if the selector was destroyed during the save; going on would read
    // m_onChanged from a dead object.
    if (!self)
        co_return;
    // Called only after the save has ended, so a listener does not run ahead of it.
    if (m_onChanged)
        m_onChanged();
}

} // namespace brakenvale
