/*
 * Joins the user form's state holder to the kit's wizard frame and wraps that frame, with a
 * header, into one widget. A state change of the holder lands in onState, which keeps a copy, lets
 * the advance helper react to the step from old to new, and then emits changed(). The getters the
 * frame asks answer from that copy and the review flag, not from the holder. Presses go the other
 * way: primary, back and tapPage change the review flag here or add events to the holder, whose
 * next state comes back through onState. The widget adds Tab order, the starting focus of each
 * page and the end of the dialog's entrance, the last two set off by a change of bodyKey().
 */
#include "features/user_wizard/presentation/desktop/user_form_wizard.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "features/user_directory/create_user_dialog_header.h"
#include "features/user_wizard/presentation/create_user_wizard_pages.h"
#include "features/user_wizard/presentation/desktop/profile_summary_view.h"
#include "features/user_wizard/presentation/desktop/user_form_step_rules.h"
#include "features/user_wizard/presentation/desktop/user_form_step_views.h"
#include "features/user_wizard/presentation/user_form_bloc.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// The heading of a page: a tinted tile and the page's title ("Review & Submit" for the review).
class UserWizardPageHeader final : public QWidget {
public:
    explicit UserWizardPageHeader(const QString& title, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("wizard_page_header"));
        auto* row = new QHBoxLayout(this);
        // The tile is painted, not a child widget, so the layout cannot keep room for it: 48 is
        // its width of 36 plus a gap of 12.
        row->setContentsMargins(48, 0, 0, 0);
        auto* label = new QLabel(title == QLatin1String("Review") ? QStringLiteral("Review & Submit") : title, this);
        label->setObjectName(QStringLiteral("wizard_page_title"));
        label->setFont(widget_tokens::openSans({.fontSize = 16, .fontWeight = 700}).font);
        row->addWidget(label, 1);
        // As tall as the tile in paintEvent, which would be cut off in a lower header.
        setFixedHeight(36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = ThemePalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(palette.role(VisualRole::accent), 0.12));
        p.drawRoundedRect(QRectF(0, 0, 36, 36), 10, 10);
    }
};

// The sections whose step views make up the body. The list is empty while the review is open, so
// createBody adds no step under it and inlineMessage asks about no section; it is empty too when
// the current step belongs to no page.
QStringList userWizardSectionsOf(const UserFormState& state, bool reviewOpen) {
    if (reviewOpen)
        return {};
    const auto page =
        CreateUserWizardPages::pageForStep(CreateUserWizardPages::fromTitles(state.stepTitles), state.currentStep);
    return page ? page->sectionTitles : QStringList();
}

} // namespace

UserFormWizardDriver::UserFormWizardDriver(std::shared_ptr<UserFormBloc> bloc, QObject* parent)
    : WizardFrameDriver(parent), m_bloc(std::move(bloc)) {
    CreateUserWizardAdvanceHooks hooks;
    // The hooks do not keep the holder alive. Once it has gone, a sent event is dropped and the
    // state reads as a default UserFormState.
    std::weak_ptr<UserFormBloc> weak = m_bloc;
    hooks.send = [weak](UserFormEvent event) {
        if (std::shared_ptr<UserFormBloc> b = weak.lock())
            b->add(std::move(event));
    };
    hooks.currentState = [weak] {
        std::shared_ptr<UserFormBloc> b = weak.lock();
        return b ? b->state() : UserFormState{};
    };
    // With no check set the dialog counts as shown. The member is read at each call, so
    // setShownCheck works after construction.
    hooks.isShown = [this] { return !m_shown || m_shown(); };
    hooks.showSummaryDialog = [this] {
        if (m_showSummary)
            m_showSummary();
    };
    m_advance = std::make_unique<CreateUserWizardAdvance>(std::move(hooks));
    m_advance->setOnLockChanged([this] { Q_EMIT changed(); });
    // Taken before the first change arrives: onState compares with it, and against a default state
    // the first change could pass for a step change or a new error.
    m_last = m_bloc->state();
    connect(m_bloc.get(), &StateHolder::stateChanged, this, &UserFormWizardDriver::onState);
}

// The callback emits a signal of this object, and m_advance is destroyed only after this body has
// run. Unsetting it here keeps a late lock change from emitting on a driver half torn down.
UserFormWizardDriver::~UserFormWizardDriver() {
    m_advance->setOnLockChanged({});
}

void UserFormWizardDriver::onState() {
    // Both states are copies, so this run goes on comparing its own pair even if a hook or a slot
    // below leads to another onState that replaces m_last.
    const UserFormState previous = m_last;
    const UserFormState state = m_bloc->state();
    m_last = state;
    // Only changes of step, busy state, error or draft validation concern the advance helper.
    // Typing in a field skips it, but still reaches changed() below, since the button may have to
    // open or close.
    const bool relevant = previous.currentStep != state.currentStep ||
                          isNavigationBusy(previous) != isNavigationBusy(state) || previous.error != state.error ||
                          previous.isValidatingDraft != state.isValidatingDraft ||
                          previous.draftPreview != state.draftPreview;
    if (relevant) {
        // Set before changed() goes out, so that the frame already reads the review's key, label
        // and page index when it asks.
        if (CreateUserWizardAdvance::shouldOpenInlineReview(previous, state))
            m_reviewOpen = true;
        m_advance->onTransition(state);
        m_advance->settlePrimaryLock(previous, state);
    }
    Q_EMIT changed();
    // m_succeeded keeps the signal to one per wizard: a state that goes from success to not and
    // back to success emits nothing more.
    if (state.isSuccess && !previous.isSuccess && !m_succeeded) {
        m_succeeded = true;
        Q_EMIT succeeded(state);
    }
}

void UserFormWizardDriver::send(UserFormEvent event) {
    m_bloc->add(std::move(event));
}

QList<WizardFramePage> UserFormWizardDriver::pages() const {
    QList<WizardFramePage> out;
    for (const CreateUserWizardPage& page : CreateUserWizardPages::displayPages(m_last.stepTitles, m_last.isEditMode))
        out.append({page.title, page.isPlaceholder});
    return out;
}

// An index into the list pages() returns. Both must build it from the same titles and edit flag,
// or the frame would mark the wrong page.
int UserFormWizardDriver::currentPage() const {
    return CreateUserWizardPages::displayIndex(
        m_last.currentStep, CreateUserWizardPages::displayPages(m_last.stepTitles, m_last.isEditMode), m_reviewOpen);
}

// Names the body in view; a different key means a different page. The loading key starts with the
// control character \x1f (the escape ends at the l, which is no hex digit), which sets it apart
// from a readable page title.
QString UserFormWizardDriver::bodyKey() const {
    // An edit's page is built once its details are read: the frame shows its loading body until
    // then, so the dialog opens without building a page that waits behind it.
    if (loading())
        return QStringLiteral("\x1floading");
    if (m_reviewOpen)
        return QStringLiteral("review");
    const auto page =
        CreateUserWizardPages::pageForStep(CreateUserWizardPages::fromTitles(m_last.stepTitles), m_last.currentStep);
    return page ? page->title : QString();
}

QWidget* UserFormWizardDriver::createBody(QWidget* parent) {
    auto* body = new QWidget(parent);
    body->setObjectName(QStringLiteral("wizard_page"));
    body->setProperty("pageKey", bodyKey());
    // A bare widget is enough here, since the frame shows its own loading body meanwhile. The key
    // changes when the details arrive, and the page is built then.
    if (loading())
        return body;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    const QStringList sections = userWizardSectionsOf(m_last, m_reviewOpen);
    // A page that holds both of these sections gets no heading above them; neither does a step
    // that belongs to no page, as its title is empty.
    const bool personalAndSharing = sections.contains(QLatin1String("Personal Details")) &&
                                    sections.contains(QLatin1String("Profit & Loss Sharing Details"));
    const auto page =
        CreateUserWizardPages::pageForStep(CreateUserWizardPages::fromTitles(m_last.stepTitles), m_last.currentStep);
    const QString title = m_reviewOpen ? QStringLiteral("Review") : (page ? page->title : QString());
    if (!title.isEmpty() && !personalAndSharing) {
        column->addWidget(new UserWizardPageHeader(title, body));
        column->addSpacing(2);
    }
    for (const QString& title : sections) {
        // A section may have no view: a null result is passed over and the rest of the page is
        // still built.
        if (QWidget* step = createUserFormStepView(title, *m_bloc, body))
            column->addWidget(step);
    }
    if (m_reviewOpen)
        column->addWidget(new ProfileSummaryView(*m_bloc, false, body));
    // Takes up the height left over, so the steps stay at the top and are not spread over the
    // page.
    column->addStretch(1);
    return body;
}

QString UserFormWizardDriver::primaryLabel() const {
    return CreateUserWizardAdvance::labelOf(m_last, m_reviewOpen);
}

// A set m_allows replaces the shared requirements, it does not add to them. Its answer is one
// input of canTap, beside the state and the open review.
bool UserFormWizardDriver::canPressPrimary() const {
    // The personal details keep the button back while a required group is incomplete.
    const bool allows = m_allows ? m_allows(m_last) : PersonalDetailsCreateRequirements::allowsNext(m_last);
    return CreateUserWizardAdvance::canTap(m_last, m_reviewOpen, allows);
}

// The lock can change with no new state from the holder; the constructor's lock callback emits
// changed() so that this is asked again.
bool UserFormWizardDriver::busy() const {
    return isNavigationBusy(m_last) || m_advance->primaryLocked();
}

// True in the same three cases that back() acts on: an open review, an open exchange detail, or a
// page before this one. A change to one belongs in the other too.
bool UserFormWizardDriver::backShown() const {
    return m_reviewOpen || m_last.selectedBrokerageExchange.has_value() ||
           CreateUserWizardPages::previousPageStep(m_last.currentStep, m_last.stepTitles).has_value();
}

// An error of the holder goes first and hides the load problems until it is cleared.
QString UserFormWizardDriver::inlineMessage() const {
    if (m_last.error)
        return *m_last.error;
    // A read of a catalogue that did not end whole is told on the pages that rest on it, for as
    // long as they do.
    return userFormLoadProblemsOn(m_last, userWizardSectionsOf(m_last, m_reviewOpen));
}

bool UserFormWizardDriver::loading() const {
    return m_last.isEditMode && m_last.isLoadingEditDetails;
}

// Only an edit may jump between pages. The range is tested before the list is indexed, and tapPage
// indexes the same list on the strength of this answer: with four pages, index 4 is refused here.
bool UserFormWizardDriver::pageTappable(int index) const {
    if (!m_last.isEditMode)
        return false;
    const auto pages = CreateUserWizardPages::displayPages(m_last.stepTitles, true);
    return index >= 0 && index < pages.size() && !pages[index].isPlaceholder && pages[index].firstStepIndex >= 0;
}

void UserFormWizardDriver::primary() {
    if (m_reviewOpen) {
        // A second press while the form is being submitted sends nothing, so one review does not
        // submit twice.
        if (!m_last.isSubmitting)
            send(SubmitFormEvent{});
        return;
    }
    m_advance->onPrimary(m_last);
}

void UserFormWizardDriver::back() {
    // The holder's step did not move when the review opened, so closing it is a local matter: the
    // page that was validated comes back. No event means no onState, hence the changed() here.
    if (m_reviewOpen) {
        m_reviewOpen = false;
        Q_EMIT changed();
        return;
    }
    if (!m_last.selectedBrokerageExchange) {
        // Comes before the step moves, so that what an earlier Next still has under way is not
        // carried on to the page gone back to.
        m_advance->cancel();
        // To the first step of the page before, not one step: on a page of two steps, one step
        // back would stay on the same page.
        PreviousStepEvent event;
        // With a page of steps 0 and 1 followed by a page of step 2, Back on step 2 goes to step
        // 0. On the first page there is no value and nothing is sent.
        event.toStep = CreateUserWizardPages::previousPageStep(m_last.currentStep, m_last.stepTitles);
        if (!event.toStep)
            return;
        send(event);
    } else {
        // An open exchange detail lies within its step, so Back closes it first and leaves the
        // step alone; the next Back changes the page.
        send(CloseBrokerageExchangeDetailEvent{});
    }
}

void UserFormWizardDriver::tapPage(int index) {
    if (!pageTappable(index))
        return;
    const int step = CreateUserWizardPages::displayPages(m_last.stepTitles, true)[index].firstStepIndex;
    m_advance->cancel();
    m_reviewOpen = false;
    // No jump while navigation is busy, to the step already current, or beyond the last step. The
    // review may have been closed just above, so the frame is told even then.
    if (!m_last.isEditMode || isNavigationBusy(m_last) || step == m_last.currentStep || step < 0 ||
        step >= m_last.totalSteps) {
        Q_EMIT changed();
        return;
    }
    // Sent ahead of the new step: inlineMessage shows whatever error the state holds, so the
    // message of the page left behind would otherwise stand on the page jumped to.
    send(ClearUserFormErrorEvent{});
    send(UpdateStepEvent{step});
    Q_EMIT changed();
}

// Spaces around the name are dropped: " sam " gives "Edit Admin - sam", and a name of spaces alone
// gives "Edit Admin".
QString UserFormWizard::adminEditTitle(const QString& username) {
    const QString name = username.trimmed();
    return name.isEmpty() ? QStringLiteral("Edit Admin") : QStringLiteral("Edit Admin - ") + name;
}

UserFormWizard::UserFormWizard(std::shared_ptr<UserFormBloc> bloc, UserFormWizardOptions options, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("user_form_wizard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_driver = new UserFormWizardDriver(std::move(bloc), this);
    // The guarded pointer turns null once the wizard is destroyed, so a late check answers false
    // and does not touch a dead widget.
    m_driver->setShownCheck([self = QPointer<UserFormWizard>(this)] { return self && self->isVisible(); });
    m_frame = new WizardFrame(m_driver,
                              {.backLabel = QStringLiteral("\u2190  Back"),
                               .nextLabel = QStringLiteral("Next  \u2192"),
                               .busyLabel = QStringLiteral("Loading...")},
                              this);
    m_header = new CreateUserDialogHeader({.title = options.title, .icon = CreateUserDialogHeader::Icon::person});
    if (options.onMinimize) {
        auto* minimize = new QToolButton(m_header);
        minimize->setObjectName(QStringLiteral("dialog_minimize"));
        minimize->setText(QStringLiteral("\u2013"));
        minimize->setToolTip(QStringLiteral("Minimize"));
        minimize->setAccessibleName(QStringLiteral("Minimize"));
        minimize->setAutoRaise(true);
        minimize->setCursor(Qt::PointingHandCursor);
        // Goes in just before the row's last item: in a row of three it takes index 2 and the last
        // item moves to 3.
        if (auto* row = qobject_cast<QHBoxLayout*>(m_header->layout()))
            row->insertWidget(row->count() - 1, minimize);
        // The lambda keeps its own copy of the callback, because options ends with this
        // constructor.
        connect(minimize, &QToolButton::clicked, this, [onMinimize = options.onMinimize] { onMinimize(); });
        m_minimize = minimize;
    }
    if (options.onClose)
        connect(m_header, &CreateUserDialogHeader::closeRequested, this, [onClose = options.onClose] { onClose(); });
    m_frame->setHeader(m_header);
    auto* loadingBody = new QLabel(QStringLiteral("Loading..."));
    loadingBody->setObjectName(QStringLiteral("wizard_loading"));
    loadingBody->setAlignment(Qt::AlignCenter);
    m_frame->setLoadingBody(loadingBody);
    column->addWidget(m_frame, 1);
    // Noted before the connection is made, so that the first changed() on the same page is not
    // taken for a new page.
    m_shownPage = shownPage();
    connect(m_driver, &WizardFrameDriver::changed, this, &UserFormWizard::endEntranceOnNewPage);
}

// Walks the window's focus chain once round from the wizard and sorts the stops into three lists.
// What lies in neither the header nor the body counts as footer.
QWidgetList UserFormWizard::tabStops(QWidget** firstOfBody) const {
    // The stops in the window's focus chain (which the steps order by reading order): the page's
    // body, then its Back and Next, then the header's: a person reaches every field of the page
    // before the wizard's own controls.
    const QWidget* body = m_frame->findChild<QWidget*>(QStringLiteral("wizard_body"));
    QWidgetList page;
    QWidgetList footer;
    QWidgetList header;
    const QWidget* at = this;
    int steps = 0;
    do {
        at = at->nextInFocusChain();
        // The chain runs through the whole window, so widgets outside the wizard are passed over.
        // Visibility is judged relative to the wizard, which finds stops even before it is on
        // screen. A widget with a focus proxy is skipped because the proxy is a stop of its own.
        // The continue goes to the loop's condition, which ends the walk at a null or back at the
        // start.
        if (!at || at == this || !isAncestorOf(at) || !at->isVisibleTo(this) || !at->isEnabled() ||
            !(at->focusPolicy() & Qt::TabFocus) || at->focusProxy())
            continue;
        auto* stop = const_cast<QWidget*>(at);
        if (m_header->isAncestorOf(stop))
            header << stop;
        else if (body && (stop == body || body->isAncestorOf(stop)))
            page << stop;
        else
            footer << stop;
    } while (at && at != this && ++steps < 100000);
    if (firstOfBody) {
        *firstOfBody = nullptr;
        // The body container can be a stop itself, but it is no field to start in. The result
        // stays null when the page has no other stop.
        for (QWidget* stop : std::as_const(page))
            if (stop != body) {
                *firstOfBody = stop;
                break;
            }
    }
    return page + footer + header;
}

bool UserFormWizard::focusNextPrevChild(bool next) {
    QWidget* current = QApplication::focusWidget();
    // Focus outside the wizard is not its concern and takes Qt's usual way.
    if (!current || !isAncestorOf(current))
        return QWidget::focusNextPrevChild(next);
    const QWidgetList stops = tabStops();
    // True tells Qt the key was dealt with: with nowhere to go, the focus stays put and does not
    // slip out behind the wizard.
    if (stops.isEmpty())
        return true;
    const qsizetype here = stops.indexOf(current);
    QWidget* target = nullptr;
    // The step back adds size - 1 and does not subtract 1, so the index never turns negative. With
    // five stops, back from 0 gives (0 + 4) % 5 = 4, and next from 4 gives 5 % 5 = 0.
    if (here < 0)
        target = next ? stops.first() : stops.last(); // a control being hidden: the page's first stop
    else
        target = stops.at((here + (next ? 1 : stops.size() - 1)) % stops.size());
    // The reason is passed on because fields act on it: a line edit selects its text when reached
    // by Tab.
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void UserFormWizard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startKeyboardOnPage();
}

void UserFormWizard::startKeyboardOnPage() {
    // Two turns of the event loop: a start that the step itself queues for the next turn runs
    // before the inner timer looks at the focus. With this as context, a pending timer is dropped
    // when the wizard goes.
    QTimer::singleShot(0, this, [this] {
        QTimer::singleShot(0, this, [this] {
            // The window's own focus, kept while it is inactive: a focus the person left in the
            // form (or its dialog) stays. A focus behind the form (the control that opened it, given
            // back as the dialog before it closed) goes to the form.
            const QWidget* surface = this;
            // The nearest CommonDialog around the wizard counts as the form's surface, so focus on
            // the dialog's own controls is left alone. Without one, the surface is the wizard.
            for (const QWidget* at = parentWidget(); at && !at->isWindow(); at = at->parentWidget())
                if (qobject_cast<const CommonDialog*>(at)) {
                    surface = at;
                    break;
                }
            const QWidget* held = window()->focusWidget();
            if (!isVisible() || (held && (held == surface || surface->isAncestorOf(held))))
                return;
            QWidget* first = nullptr;
            const QWidgetList stops = tabStops(&first);
            // A page without a field falls back to the first stop of any kind, such as a footer
            // button.
            if (QWidget* target = first ? first : (stops.isEmpty() ? nullptr : stops.first()))
                target->setFocus(Qt::OtherFocusReason);
        });
    });
}

QString UserFormWizard::shownPage() const {
    return m_driver->bodyKey();
}

void UserFormWizard::endEntranceOnNewPage() {
    // While its dialog's entrance plays, the whole card is drawn again into the entrance's
    // picture each time its widgets change: a page built then (the edit's details read, a Next
    // pressed at once) would be drawn twice over in the same turn. The new page ends the entrance.
    const QString page = shownPage();
    // changed() comes with every state change, typing included. Without this return each keystroke
    // would queue another start of the keyboard.
    if (page == m_shownPage)
        return;
    m_shownPage = page;
    startKeyboardOnPage();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* dialog = qobject_cast<CommonDialog*>(w)) {
            // Progress below 1 means the entrance still plays. Only the nearest dialog is looked
            // at; those further out are left alone.
            if (dialog->entranceProgress() < 1)
                dialog->finishEntrance();
            return;
        }
    }
}

} // namespace brakenvale
