/*
 * Supplies what the wizard's steps are built from: a base view that redraws on state changes,
 * makers for fields and labels, and two helper objects found by name among Qt children. A step
 * view calls start() once it is built; from then on state comes in through render and events go
 * out through send. Text set from the state is flagged on the line edit, so that it is not
 * reported as an edit by the person. Fields registered in the bridge can be focused from another
 * step, and the pulse marks a focused field while it is switched on.
 */
#include "features/user_wizard/presentation/desktop/user_form_step_widgets.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/user_wizard/presentation/user_form_bloc.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

#include <cmath>

namespace brakenvale {

namespace {
constexpr auto kStepContextName = "userFormStepContext";
constexpr auto kEnterBridgeName = "createUserEnterBridge";
constexpr auto kHiddenEye = "visibility_off";
constexpr auto kShownEye = "visibility";
} // namespace

// Lookup and creation share the object name, so repeated calls for one bloc give the same source,
// and a view can connect to changed() before a context has been set.
UserFormStepContextSource* UserFormStepContextSource::of(UserFormBloc& bloc) {
    if (auto* found =
            bloc.findChild<UserFormStepContextSource*>(QLatin1String(kStepContextName), Qt::FindDirectChildrenOnly))
        return found;
    auto* source = new UserFormStepContextSource(&bloc);
    source->setObjectName(QLatin1String(kStepContextName));
    return source;
}

// Replaces the context as a whole and signals without comparing. To change one part, copy
// context(), alter the copy and pass it back.
void UserFormStepContextSource::setContext(UserFormStepContext context) {
    m_context = std::move(context);
    Q_EMIT changed();
}

// Walks up from the parent and takes the first bridge that is a direct child of an ancestor. The
// first caller thus decides where the bridge lives, and later callers share it only if that home
// is among their ancestors. A widget without a parent becomes the home itself; null gives null.
CreateUserEnterBridge* CreateUserEnterBridge::read(QWidget* widget) {
    for (QWidget* at = widget ? widget->parentWidget() : nullptr; at; at = at->parentWidget())
        if (auto* found =
                at->findChild<CreateUserEnterBridge*>(QLatin1String(kEnterBridgeName), Qt::FindDirectChildrenOnly))
            return found;
    QWidget* home = widget && widget->parentWidget() ? widget->parentWidget() : widget;
    if (!home)
        return nullptr;
    auto* bridge = new CreateUserEnterBridge(home);
    bridge->setObjectName(QLatin1String(kEnterBridgeName));
    return bridge;
}

// A second field under the same key replaces the first.
void CreateUserEnterBridge::registerField(const QString& key, QWidget* field) {
    m_fields.insert(key, field);
}

// When a step is rebuilt, its new field may register before the old one leaves; comparing the
// widget keeps the old one from removing the new entry.
void CreateUserEnterBridge::unregisterField(const QString& key, QWidget* field) {
    if (auto it = m_fields.find(key); it != m_fields.end() && it.value() == field)
        m_fields.erase(it);
}

bool CreateUserEnterBridge::has(const QString& key) const {
    return field(key) != nullptr;
}

// The entries are QPointers, so a field destroyed without unregistering reads as null here, and
// has() and focus() treat its key as unknown.
QWidget* CreateUserEnterBridge::field(const QString& key) const {
    return m_fields.value(key).data();
}

bool CreateUserEnterBridge::focus(const QString& key) {
    QWidget* target = field(key);
    if (!target)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    // Only the nearest enclosing scroll area is moved; a target outside of one is just focused. A
    // viewport 600 high gives a margin of 180.
    for (QWidget* at = target->parentWidget(); at; at = at->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(at)) {
            // Brought to 0.3 of the visible height.
            const int margin = int(scroll->viewport()->height() * 0.3);
            scroll->ensureWidgetVisible(target, 0, margin);
            break;
        }
    }
    return true;
}

DesktopFieldPulse::DesktopFieldPulse(CustomInputField* field) : QObject(field), m_field(field) {
    field->lineEdit()->installEventFilter(this);
}

void DesktopFieldPulse::setPulsing(bool on) {
    if (on == m_on)
        return;
    m_on = on;
    show();
}

// Focus is only observed, and the event still goes on to the line edit.
bool DesktopFieldPulse::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        show();
    return QObject::eventFilter(watched, event);
}

// Runs after a change of guidance as well as of focus; m_shown keeps a repeated call from
// restarting an animation that is already running.
void DesktopFieldPulse::show() {
    // A field being destroyed takes the focus from its line edit on the way: by then it is only a
    // QWidget, and nothing of it may be asked.
    if (!qobject_cast<CustomInputField*>(static_cast<QObject*>(m_field)))
        return;
    const bool shown = m_on && m_field->lineEdit()->hasFocus();
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (!shown) {
        if (m_animation)
            m_animation->stop();
        // Stopping the animation leaves its last tone on the border, so the override has to be
        // lifted as well.
        m_field->setBorderOverride(std::nullopt, std::nullopt);
        return;
    }
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setDuration(kPeriodMs);
        m_animation->setLoopCount(-1);
        m_animation->setEasingCurve(QEasingCurve::InOutSine);
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { apply(value.toDouble()); });
    }
    apply(0);
    m_animation->start();
}

// The wave is 0 at phase 0, 1 at 0.5 and 0 again at 1, so the endless loop joins without a jump.
// At phase 0.25 it is 0.5, which gives an opacity of 0.725 and a width of 1.8.
void DesktopFieldPulse::apply(double phase) {
    // Up and back within one period: the accent from a light to a full tone, 1.4 to 2.2 wide.
    const double wave = 0.5 - 0.5 * std::cos(phase * 2 * M_PI);
    const QColor accent = ThemePalette::of(m_field).role(VisualRole::accent);
    m_field->setBorderOverride(withOpacity(accent, 0.45 + 0.55 * wave), 1.4 + 0.8 * wave);
}

CustomInputField* makeUserFormField(const UserFormFieldSetup& setup, QWidget* parent) {
    CustomInputFieldOptions options;
    options.hint = setup.hint;
    options.obscure = setup.obscure;
    options.formatters = setup.formatters;
    options.enabled = setup.enabled;
    options.height = 35;
    options.fillWidth = true;
    options.showErrorText = false;
    options.floatingLabel = setup.floatingLabel;
    options.floatingLabelText = setup.caption;
    // For a password the eye takes the place of any suffix icon named in the setup.
    options.suffixIcon = setup.obscure ? QString::fromLatin1(kHiddenEye) : setup.suffixIcon;
    auto* field = new CustomInputField(std::move(options), parent);
    field->setObjectName(setup.key + QStringLiteral("_field"));
    field->lineEdit()->setObjectName(setup.key + QStringLiteral("_input"));
    field->lineEdit()->setAccessibleName(setup.hint);
    if (setup.obscure) {
        QObject::connect(field, &CustomInputField::suffixPressed, field, [field] {
            const bool hide = !field->options().obscure;
            field->setObscure(hide);
            field->setSuffixIcon(QString::fromLatin1(hide ? kHiddenEye : kShownEye));
        });
    }
    return field;
}

namespace {
constexpr auto kSettingTextProperty = "userFormSettingText";
} // namespace

void setUserFormFieldText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text)
        return;
    // While this is set, the handlers of onUserFormFieldEdited only note the new text. It has to
    // be cleared afterwards, or later typing would be ignored.
    edit->setProperty(kSettingTextProperty, true);
    edit->setText(text);
    edit->setCursorPosition(int(text.size()));
    edit->setProperty(kSettingTextProperty, false);
}

void onUserFormFieldEdited(CustomInputField* field, QObject* receiver, std::function<void(const QString&)> handler) {
    QLineEdit* edit = field->lineEdit();
    // With "12" in the box, a refused "a" leaves "12", which equals this last text, so the handler
    // is not called.
    auto last = std::make_shared<QString>(edit->text());
    QObject::connect(field, &CustomInputField::changed, receiver, [edit, last, handler = std::move(handler)] {
        // The text is noted even though no handler runs: if the state put "5" over "12" unnoticed,
        // typing "12" again would look like no change.
        if (edit->property(kSettingTextProperty).toBool()) {
            *last = edit->text();
            return;
        }
        const QString now = edit->text();
        if (now == *last)
            return;
        *last = now;
        // The last text is already updated here, so a handler that changes the box itself is
        // compared with the new text.
        handler(now);
    });
}

QLabel* makeUserFormLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    setTextRole(label, VisualRole::text);
    return label;
}

QLabel* makeUserFormHintLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    setTextRole(label, VisualRole::mutedText);
    // Hidden explicitly, so showing the step does not bring the line up; the caller shows it when
    // it has a text.
    label->hide();
    return label;
}

namespace {

// A step's rounded panel: its outline in the border role of the theme it is drawn in. Drawn, not
// styled: a style sheet here would style every text inside it, past the roles they follow.
class UserFormPanel final : public QFrame {
public:
    explicit UserFormPanel(QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("userFormStepPanel"));
        setFrameShape(QFrame::NoFrame);
        // Keeps the panel's layout off the outline, which is one pixel wide.
        setContentsMargins(1, 1, 1, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemePalette::of(this).role(VisualRole::border), 1));
        p.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width, so that the outline is not cut off at the widget's
        // edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

QWidget* makeUserFormPanel(QWidget* parent) {
    return new UserFormPanel(parent);
}

// With rows 40 high and `most` at 400, 2 rows need 176 and get 200, 5 rows get 296, and 10 rows
// need 496 and get 400. A `most` below 200 counts as 200, since clamp needs its upper bound no
// lower than its lower one.
int userFormTableHeight(int rows, int rowHeight, int most) {
    // The header (two lines at most), the footer and the frame.
    constexpr int kChrome = 96;
    constexpr int kLeast = 200;
    return std::clamp(kChrome + std::max(rows, 0) * rowHeight, kLeast, std::max(most, kLeast));
}

// Nothing is drawn yet: a virtual call from this constructor would not reach the subclass's
// render, hence the separate start().
UserFormStepView::UserFormStepView(UserFormBloc& bloc, QWidget* parent)
    : QWidget(parent), m_bloc(&bloc), m_guard(&bloc) {}

void UserFormStepView::start() {
    // Listens before the first drawing, so that an event the drawing sends gets its reply drawn;
    // a change that arrives while a drawing runs is drawn right after it.
    connect(m_bloc, &StateHolder::stateChanged, this, [this] {
        if (m_guard.isNull())
            return;
        // A flag, not a queue: several changes during one drawing lead to a single further drawing
        // of the latest state.
        if (m_rendering) {
            m_changedWhileRendering = true;
            return;
        }
        renderLatest();
    });
    m_last = m_bloc->state();
    m_rendering = true;
    render(std::nullopt, m_last);
    m_rendering = false;
    if (m_changedWhileRendering && !m_guard.isNull())
        renderLatest();
}

// The flag is cleared before the state is read, so a change during render sets it again and the
// loop runs once more instead of nesting.
void UserFormStepView::renderLatest() {
    do {
        m_changedWhileRendering = false;
        UserFormState next = m_bloc->state();
        // m_last moves on before render, so lastState() already gives the new state inside it.
        // `previous` is the state last drawn, and states in between may have been skipped.
        const UserFormState previous = std::exchange(m_last, next);
        m_rendering = true;
        render(previous, m_last);
        m_rendering = false;
    } while (m_changedWhileRendering && !m_guard.isNull());
}

// An event sent after the holder is gone is dropped silently.
void UserFormStepView::send(const UserFormEvent& event) {
    if (!m_guard.isNull())
        m_bloc->add(event);
}

void UserFormStepView::prepareOverAllowedExchanges(UserFormEvent prepare) {
    // The timer is bound to this view, so nothing runs if the view is destroyed first; the holder
    // can still go on its own, hence the check inside.
    QTimer::singleShot(0, this, [this, prepare = std::move(prepare)] {
        if (!blocAlive())
            return;
        send(RestoreAllowedExchangesEvent{});
        send(prepare);
        // Read after both events are sent, so that whatever they have already changed counts in
        // deciding whether to load.
        const UserFormState& state = bloc().state();
        if (state.exchangeAllowItems.isEmpty() && !state.isLoadingExchangeGroups)
            send(LoadExchangeAllowDataEvent{false});
    });
}

} // namespace brakenvale
