/*
 * Holds the behaviour the sign-in pages share: server search and pick, reactions to session
 * changes, code submission and legal links. A state change enters through onStateChanged, which
 * compares the stored state with the new one in reactToSignInState, redraws, then prompts or
 * toasts. User input goes the other way, through the handlers to SignInActions, whose answers are
 * read back from viewState. The page must have set m_mfaStep and m_serverPicker before the first
 * state change arrives, as both are used without a null check.
 */
#include "features/auth/presentation/desktop/sign_in_page_support.h"

#include "core/widgets/desktop/common/failure_words.h"
#include "core/widgets/desktop/common/thin_scroll_bar.h"
#include "features/auth/presentation/desktop/sign_in_colors.h"

#include "core/network/api_environment_state.h"
#include "core/themes/theme_colors.h"
#include "core/utils/soft_assert.h"
#include "core/utils/url_opener.h"
#include "core/widgets/common/server_logo_avatar_widget.h"
#include "core/widgets/mobile/bv_text_field_dropdown.h"
#include "features/auth/presentation/desktop/login_desktop.h"
#include "features/auth/presentation/desktop/login_mfa_step.h"
#include "features/auth/presentation/desktop/sign_in_logging.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace brakenvale {

QString SignInServerChoice::idOf(const QVariant& option) {
    return option.toMap().value(QStringLiteral("id")).toString();
}

QString SignInServerChoice::nameOf(const QVariant& option) {
    return option.toMap().value(QStringLiteral("name")).toString();
}

// The comparison ignores case and outer spaces: with "Alpha" chosen, " alpha " keeps the pick,
// while "Alph" drops it and starts a search for "Alph".
void SignInServerChoice::onTextChanged(const QString& text, SignInActions& actions) {
    const QString trimmed = text.trimmed();
    if (!m_id.isEmpty() && trimmed.toLower() != m_name.trimmed().toLower()) {
        m_id.clear();
        m_name.clear();
    }
    // Forgetting the query here lets the same text search again: "abc", then "ab", then "abc"
    // sends two searches, whereas "abc" followed by "abc " sends one.
    if (trimmed.size() < 3) {
        m_lastQuery.clear();
        return;
    }
    if (trimmed == m_lastQuery)
        return;
    m_lastQuery = trimmed;
    actions.searchServer(trimmed);
}

void SignInServerChoice::choose(const QVariant& option) {
    m_id = idOf(option);
    m_name = nameOf(option);
}

void SignInServerChoice::clear() {
    m_id.clear();
    m_name.clear();
    m_lastQuery.clear();
}

namespace {

// The list is taken by value so that it lives in the coroutine's own frame and not in the
// caller's.
QCoro::Task<QVariantList> readyOptions(QVariantList options) {
    co_return options;
}

} // namespace

// The callbacks are copied into the picker's lambdas, so whatever they refer to must outlive the
// picker. `fieldText` and `servers` must be callable; only `searchFailed` may be empty.
void configureServerPicker(BvTextFieldDropdownOptions& picker, const SignInPageDependencies& deps,
                           std::function<QString()> fieldText, std::function<QList<SignInServer>()> servers,
                           std::function<bool()> searchFailed) {
    picker.fieldId = QStringLiteral("server_input");
    picker.emptyText = [fieldText, searchFailed] {
        const bool asked = fieldText().trimmed().size() >= 3;
        return asked && searchFailed && searchFailed() ? kServerSearchFailedText : QString();
    };
    picker.fieldLabel = QStringLiteral("Select Server");
    picker.optionLabel = [](const QVariant& option) { return SignInServerChoice::nameOf(option); };
    picker.optionId = [](const QVariant& option) { return serverOptionIdentifier(SignInServerChoice::nameOf(option)); };
    // The edit value passed in is ignored; the text is read from `fieldText()` at each load, with
    // the same three-character limit as the search. The lambda is no coroutine itself, so its
    // captures are not needed once it has returned the task.
    picker.optionLoader = [fieldText, servers](EditValue) {
        QVariantList options;
        if (fieldText().trimmed().size() >= 3) {
            for (const SignInServer& server : servers())
                options.append(QVariantMap{{QStringLiteral("id"), server.id},
                                           {QStringLiteral("name"), server.name},
                                           {QStringLiteral("logo"), server.logo}});
        }
        return readyOptions(std::move(options));
    };
    if (NetworkImageCache* cache = deps.imageCache) {
        const ApiEnvironmentState* environment = deps.environment;
        // Cache and environment are held as plain pointers and must outlive the picker. The base
        // address is read for each row built, so rows made after a change of environment use the
        // new one.
        picker.optionLeading = [cache, environment](const QVariant& option) -> QWidget* {
            ServerLogoAvatarWidget::Options logo;
            const QString address = option.toMap().value(QStringLiteral("logo")).toString();
            if (!address.trimmed().isEmpty())
                logo.logo = address;
            logo.apiBase = environment ? environment->url() : QString();
            logo.size = 18;
            // Created without a parent, so the caller has to take it over.
            return new ServerLogoAvatarWidget(cache, logo);
        };
    }
}

// The area is returned without a parent; the caller must place it in a widget or delete it.
QScrollArea* makeSignInScrollArea() {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    QPalette clear = scroll->palette();
    clear.setColor(QPalette::Window, signInColor(ColorRole::transparent));
    scroll->setPalette(clear);
    scroll->viewport()->setPalette(clear);
    scroll->viewport()->setAutoFillBackground(false);
    // A thin drawn bar over the backdrop, never the platform's wide one.
    useThinScrollBar(scroll->verticalScrollBar(), ThemePalette(false));
    return scroll;
}

// Compares two snapshots and has no side effects. A toast needs a non-empty message and a change:
// failure "X" followed by exception "X" stays silent, but failure "X", loading, failure "X" toasts
// twice, because loading lies between. While a code is required, a changed message is enough.
SignInStateReaction reactToSignInState(const SignInViewState& previous, const SignInViewState& current) {
    const auto isFailure = [](SignInStatus status) {
        return status == SignInStatus::failure || status == SignInStatus::exception;
    };
    SignInStateReaction reaction;
    const SignInStatus status = current.status;
    reaction.clearMfaCode = status == SignInStatus::mfaRequired && previous.status != SignInStatus::mfaRequired;
    if (status == SignInStatus::mustChangePassword && previous.status != SignInStatus::mustChangePassword) {
        reaction.promptPasswordChange = current.user.has_value();
        // Returning here keeps an error message that arrives with the password demand from being
        // toasted beside the prompt.
        return reaction;
    }
    const bool newMessage = current.errorMessage != previous.errorMessage;
    const bool mfaError = status == SignInStatus::mfaRequired && newMessage;
    const bool failure = isFailure(status) && (!isFailure(previous.status) || newMessage);
    if ((mfaError || failure) && !current.errorMessage.isEmpty())
        reaction.toast = current.errorMessage;
    return reaction;
}

void openSignInLegalLink(const ApiEnvironmentState* environment, UrlLauncher* launcher, const QString& key) {
    const QString address = environment ? environment->readEnv(key) : QString();
    if (address.isEmpty() || !launcher) {
        // Only the key is logged, so the line can be matched to the missing setting.
        signInLog(QStringLiteral("legal link %1 is not configured").arg(key));
        return;
    }
    const Result<bool> opened = launcher->open(address);
    if (!opened.isOk() || !opened.value())
        signInLog(QStringLiteral("legal link %1 could not be opened").arg(key));
}

SignInPage::SignInPage(SignInPageDependencies dependencies, QWidget* parent)
    : QWidget(parent), m_deps(std::move(dependencies)) {
    BV_SOFT_ASSERT(m_deps.actions && m_deps.environment, "the sign-in page needs its actions and environment");
    // Read through m_deps, as the parameter has been moved from. This snapshot is what the first
    // state change is compared with.
    m_state = m_deps.actions->viewState();
}

void SignInPage::onStateChanged() {
    // The old state must be copied before it is overwritten, since every comparison below needs
    // both.
    const SignInViewState previous = m_state;
    m_state = m_deps.actions->viewState();
    const SignInStateReaction reaction = reactToSignInState(previous, m_state);
    if (reaction.clearMfaCode)
        m_mfaStep->codeField()->clear();
    const auto hadSession = [](SignInStatus status) {
        return status == SignInStatus::loggedIn || status == SignInStatus::mustChangePassword;
    };
    // Only the end of an open session empties the field; a failed attempt, such as loading to
    // failure, leaves the password to be corrected.
    if (hadSession(previous.status) && m_state.status == SignInStatus::unauthenticated) {
        if (QLineEdit* password = passwordInput())
            password->clear();
    }
    render();
    // The one-time-code step takes the keyboard as it appears (once it is shown).
    if (reaction.clearMfaCode) {
        // The focus call waits for the next turn of the event loop. By then the field may be gone
        // or hidden again, hence the guarded pointer and the visibility test.
        QPointer<QLineEdit> code = m_mfaStep->codeField();
        QTimer::singleShot(0, this, [code] {
            if (code && code->isVisible())
                code->setFocus(Qt::OtherFocusReason);
        });
    }
    // The servers are not handed over here; the loader set in configureServerPicker reads them.
    // The failure flag counts too, because the text of an empty list depends on it.
    if (m_state.servers != previous.servers || m_state.serverSearchFailed != previous.serverSearchFailed)
        m_serverPicker->setOptions({});
    m_serverPicker->setLoading(m_state.status == SignInStatus::loadingServer);
    if (reaction.promptPasswordChange && m_deps.mandatoryPasswordPrompt)
        m_deps.mandatoryPasswordPrompt(this, true, m_state.user);
    if (reaction.toast)
        toast(*reaction.toast);
}

// Only a running sign-in blocks this; a server search (`loadingServer`) does not.
void SignInPage::handleDemoLogin() {
    if (isLoading())
        return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    m_deps.actions->demoLogin();
}

void SignInPage::handleMfaVerify() {
    // Stops a second press from sending the code again while the first is being answered.
    if (m_state.mfaSubmitting)
        return;
    // A hidden code step counts as no code, so it ends in the toast below.
    const QString code = m_mfaStep->isVisible() ? m_mfaStep->code() : QString();
    if (code.size() != 6) {
        toast(QStringLiteral("Enter the 6-digit code from your authenticator app."));
        return;
    }
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    m_deps.actions->loginMfa(code);
}

void SignInPage::onServerSearchChanged(const QString& text) {
    m_server.onTextChanged(text, *m_deps.actions);
}

void SignInPage::onServerChosen(const QVariant& option) {
    m_server.choose(option);
}

// The pick and the last query are both forgotten, so the same server name typed again starts a new
// search.
void SignInPage::onEnvironmentChanged() {
    if (m_deps.resetUserFilter)
        m_deps.resetUserFilter();
    m_server.clear();
    QLineEdit* field = serverInput();
    field->clear();
    // `field` is also the timer's context object, so the call is dropped if the field is destroyed
    // first. Even with a delay of 0, focus is set only after control returns to the event loop.
    QTimer::singleShot(environmentFocusDelayMs(), field, [field] { field->setFocus(); });
}

void SignInPage::openLegal(const QString& key) {
    openSignInLegalLink(m_deps.environment, m_deps.urlLauncher, key);
}

void SignInPage::toast(const QString& text) {
    // Reworded before the choice, so an injected toast and the page's own show the same text.
    const QString message = withPlainFailureWords(text);
    if (m_deps.errorToast) {
        m_deps.errorToast(this, message);
        return;
    }
    showOwnToast(message);
}

} // namespace brakenvale
