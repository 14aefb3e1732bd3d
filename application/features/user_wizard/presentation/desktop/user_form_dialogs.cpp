/*
 * Opens the dialogs in which a user is created or edited, and ties the life of a form bloc to
 * them. Creating and editing take the same path: make the bloc, give it its step context, add the
 * start event, then build the dialog around a wizard. A create with a draft session leaves that
 * path at the end and hands the bloc to the session. The opener hears back through onComplete,
 * which an edit runs at most once, even when it is closed after saving only some of its parts.
 */
#include "features/user_wizard/presentation/desktop/user_form_dialogs.h"

#include "core/network/acting_form.h"
#include "core/utils/user_roles.h"
#include "core/widgets/common/server_logo_avatar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/user_wizard/presentation/create_user_wizard_pages.h"
#include "features/user_wizard/presentation/desktop/create_user_draft_session.h"
#include "features/user_wizard/presentation/desktop/user_create_success_dialog.h"
#include "features/user_wizard/presentation/desktop/user_form_step_widgets.h"
#include "features/user_wizard/presentation/desktop/user_form_wizard.h"
#include "features/user_wizard/presentation/user_form_bloc.h"

#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTimer>

#include <memory>

namespace brakenvale {

namespace {

// Without a widget to measure, a fixed size stands in, so that sizeFor always has a window to work
// from.
QSize formDialogWindowSize(QWidget* context) {
    QWidget* window = context ? context->window() : nullptr;
    return window ? window->size() : QSize(1280, 800);
}

// The bloc must be set, since openFormDialog reads its state at once. onComplete may be empty and
// is tested before each call. Without a duplicateKey no check for an open dialog is requested, and
// downloadUrl is read only after a create.
struct FormDialogRequest {
    QString kind;
    QString title;
    bool edit = false;
    std::optional<QString> duplicateKey;
    std::shared_ptr<UserFormBloc> bloc;
    std::function<void()> onComplete;
    QString downloadUrl;
};

CommonDialog* openFormDialog(QWidget* context, FormDialogRequest request) {
    std::shared_ptr<UserFormBloc> bloc = request.bloc;
    const UserFormState start = bloc->state();
    const QSize size = UserFormDialogs::sizeFor(request.kind, formDialogWindowSize(context),
                                                CreateUserWizardPages::anyStepNeedsWideLayout(start.stepTitles));
    // The wizard must be able to close its dialog, yet it is made first because it is the dialog's
    // content. The shared pointer is filled once show has returned and becomes null when the
    // dialog is deleted, so a close request outside that span does nothing.
    auto dialogRef = std::make_shared<QPointer<CommonDialog>>();
    UserFormWizardOptions wizardOptions;
    wizardOptions.title = request.title;
    wizardOptions.onClose = [dialogRef] {
        if (*dialogRef)
            (*dialogRef)->closeFromFrame();
    };
    auto* wizard = new UserFormWizard(bloc, std::move(wizardOptions));
    CommonDialogOptions options;
    options.title = request.title;
    options.content = wizard;
    options.showButtons = false;
    options.showHeader = false;
    options.scrollable = false;
    options.modal = true;
    options.contentPadding = QMargins();
    options.width = size.width();
    options.height = size.height();
    options.duplicateKey = request.duplicateKey;
    options.preventDuplicate = request.duplicateKey.has_value();
    // The holder ends with its dialog, whichever way the dialog goes. An edit closed after it
    // stored part of the user (a refusal stopped the rest) tells its opener as a finished one does.
    const bool edit = request.edit;
    // Shared by the removal callback and the success handler, because a successful edit also
    // closes its dialog. Whichever sets it first keeps the other from calling onComplete again.
    auto told = std::make_shared<bool>(false);
    options.onRemoved = [bloc, edit, told, onComplete = request.onComplete] {
        if (edit && !*told && bloc->editWroteSomething() && onComplete) {
            *told = true;
            onComplete();
        }
        // The bloc is closed in a later turn of the event loop and not in the middle of the
        // dialog's removal. The inner function holds its own reference, which keeps the bloc alive
        // until then.
        QTimer::singleShot(0, bloc.get(), [bloc] { bloc->close(); });
    };
    CommonDialog* dialog = CommonDialog::show(context, std::move(options));
    *dialogRef = dialog;
    if (!dialog || UserFormDialogs::wizardOf(dialog) != wizard)
        return dialog; // an open dialog of the same user came to the front
    QObject::connect(wizard->driver(), &UserFormWizardDriver::succeeded, wizard,
                     [dialogRef, edit, told, onComplete = request.onComplete, url = request.downloadUrl,
                      window = QPointer<QWidget>(context ? context->window() : nullptr)](const UserFormState& state) {
                         if (edit) {
                             // The flag is set before the dialog is closed, since the removal
                             // callback may run inside that call and would otherwise report the
                             // edit as well. The earlier value is kept to decide whether this
                             // handler still has to report.
                             const bool toldBefore = *told;
                             *told = true;
                             if (*dialogRef)
                                 (*dialogRef)->closeFromFrame();
                             if (onComplete && !toldBefore)
                                 onComplete();
                             // A save answered for an earlier press of it is told as that press's;
                             // when only some steps were, the others were saved now.
                             const QString done = QStringLiteral("User Details Saved Successfully");
                             // If the whole save was answered for an earlier press, only that
                             // wording appears. If no step was, the plain message does. If the
                             // steps Bank and Limits were, the plain message is followed by a
                             // second sentence built from "saved Bank, Limits".
                             const QString text =
                                 state.editSavedByEarlierPress
                                     ? ActingForm::toldOfAnswer(true, done, QStringLiteral("saved these user details"))
                                 : state.editEarlierPressSteps.isEmpty()
                                     ? done
                                     : done + QStringLiteral(". ") +
                                           ActingForm::toldOfAnswer(
                                               true, QString(),
                                               QStringLiteral("saved ") +
                                                   state.editEarlierPressSteps.join(QStringLiteral(", ")));
                             // The toast goes to the opener's window because the dialog is on its
                             // way out. That window is also the timer's context, so the toast is
                             // dropped if it is destroyed first.
                             QTimer::singleShot(0, window, [window, text] {
                                 AppToast::show(window, {.message = text, .tone = SnackBarTone::success});
                             });
                             return;
                         }
                         // After a create the form dialog stays open beneath the success dialog
                         // and is closed only from that dialog's callback. The state is copied
                         // into the function because the signal's reference need not outlive the
                         // signal.
                         QTimer::singleShot(0, window, [dialogRef, onComplete, url, window, state] {
                             if (!*dialogRef)
                                 return;
                             UserCreateSuccessDialog::showFromFormState(window, state, url, [dialogRef, onComplete] {
                                 if (*dialogRef)
                                     (*dialogRef)->closeFromFrame();
                                 if (onComplete)
                                     onComplete();
                             });
                         });
                     });
    return dialog;
}

} // namespace

// The returned function gives an empty pixmap while an image is still to come, so it has to be
// called again once the cache reports it ready. Copies of the function share the set of asked
// addresses, and copying the step context therefore starts no second fetch.
std::function<QPixmap(const QString& logo)> userFormLogoPixmap(NetworkImageCache* cache, const QString& apiBase) {
    QPointer<NetworkImageCache> guard = cache;
    // Each address is fetched once per wizard: a failed one keeps its placeholder instead of
    // being asked for again on every frame.
    auto asked = std::make_shared<QSet<QString>>();
    return [guard, apiBase, asked](const QString& logo) -> QPixmap {
        const std::optional<QString> url = ServerLogoAvatar::resolveUrl(logo, apiBase);
        if (!guard || !url)
            return {};
        // The logo is fitted into an 18 by 18 square without distortion: an image of 36 by 18
        // becomes 18 by 9.
        if (const std::optional<QImage> image = guard->image(*url))
            return QPixmap::fromImage(image->scaled(18, 18, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        if (!asked->contains(*url)) {
            asked->insert(*url);
            guard->load(*url);
        }
        return {};
    };
}

QString UserFormDialogs::createTitle(const QString& kind) {
    return QStringLiteral("Create ") + kind;
}

QString UserFormDialogs::editTitle(const QString& kind, const QString& username) {
    if (kind == QLatin1String("Admin"))
        return UserFormWizard::adminEditTitle(username);
    return QStringLiteral("Edit ") + kind;
}

// The Admin form has a fixed size, whatever the window or the width its steps ask for.
QSize UserFormDialogs::sizeFor(const QString& kind, const QSize& window, bool wide) {
    if (kind == QLatin1String("Admin"))
        return UserFormEditLayout::narrow;
    return UserFormEditLayout::dialogSize(window, wide);
}

// Both callers run this before they add the start event, so role, servers and logos are in place
// when the bloc begins its work.
void UserFormDialogs::attachStepContext(UserFormBloc& bloc, const CreateUserStartContext& session,
                                        const UserFormDialogDeps& deps) {
    UserFormStepContext context;
    context.session.role = session.role;
    for (const CreateUserServer& server : session.servers)
        context.servers.append({server.id.trimmed().toLongLong(), server.name, server.logo});
    context.sessionServerId = session.sessionServerId;
    context.filePicker = deps.filePicker;
    UserFormStepContextSource* source = UserFormStepContextSource::of(bloc);
    if (NetworkImageCache* cache = deps.logoCache) {
        context.logoPixmap = userFormLogoPixmap(cache, deps.logoApiBase ? deps.logoApiBase() : QString());
        // A logo that arrives is drawn: the views follow the context.
        QPointer<UserFormStepContextSource> guard = source;
        QObject::connect(cache, &NetworkImageCache::imageReady, source, [guard] {
            // Setting the same context again is what makes the views redraw; nothing in it has
            // changed.
            if (guard)
                guard->setContext(guard->context());
        });
    }
    if (deps.searchServers) {
        QPointer<UserFormStepContextSource> guard = source;
        const auto search = deps.searchServers;
        context.searchServers = [guard, search](const QString& text) {
            search(text, [guard](const QList<CreateUserServer>& found) {
                // A reply can arrive after the wizard is gone, and is then dropped.
                if (!guard)
                    return;
                // The reply starts from the context as it is now and replaces only the servers, so
                // whatever else was set while the search ran is kept.
                UserFormStepContext next = guard->context();
                next.servers.clear();
                for (const CreateUserServer& server : found)
                    next.servers.append({server.id.trimmed().toLongLong(), server.name, server.logo});
                guard->setContext(std::move(next));
            });
        };
    }
    // The function is copied out because the next line moves the context away. The first search
    // must follow setContext: a reply that came at once would otherwise be overwritten by the
    // initial server list.
    const auto searchNow = context.searchServers;
    source->setContext(std::move(context));
    // A session that chooses a server gets the list afresh when the wizard opens.
    if (searchNow && !UserRoles::isMasterSessionRole(session.role))
        searchNow(QString());
}

// A null result is not necessarily a failure. It is also returned when a draft session brings back
// its existing form or takes over the new one, so callers cannot judge success by it.
CommonDialog* UserFormDialogs::showCreate(QWidget* context, const QString& kind, const UserFormDialogDeps& deps,
                                          std::function<void()> onComplete) {
    if (!deps.makeBloc)
        return nullptr;
    // Asked before makeBloc, so that no bloc is made just to be thrown away when a draft is
    // already there.
    if (deps.draftSession && deps.draftSession->reopenExisting())
        return nullptr;
    std::shared_ptr<UserFormBloc> bloc = deps.makeBloc();
    const CreateUserStartContext session = deps.session ? deps.session() : CreateUserStartContext{};
    attachStepContext(*bloc, session, deps);
    bloc->add(createUserStartEvent(kind, session));
    if (deps.draftSession) {
        deps.draftSession->open(std::move(bloc), createTitle(kind), std::nullopt, false, std::move(onComplete));
        return nullptr;
    }
    return openFormDialog(context, {kind, createTitle(kind), false, std::nullopt, std::move(bloc),
                                    std::move(onComplete), deps.downloadUrl ? deps.downloadUrl() : QString()});
}

// Gives null when the user's type has no edit form or no bloc can be made.
CommonDialog* UserFormDialogs::showEdit(QWidget* context, const User& user, const UserFormDialogDeps& deps,
                                        std::function<void()> onComplete) {
    const std::optional<QString> kind = UserRoles::formUserTypeForEdit(user.type);
    if (!kind || !deps.makeBloc)
        return nullptr;
    const QVariantMap data = UserEditFlowRules::buildEditUserData(user);
    const CreateUserStartContext session = deps.session ? deps.session() : CreateUserStartContext{};
    // Both stay empty for an Admin, which is edited without a parent; the other kinds take them
    // from the session.
    std::optional<QString> parent;
    std::optional<QString> parentRole;
    if (*kind != QLatin1String("Admin")) {
        parent = session.sessionParentProfileId;
        parentRole = mapSessionRoleToApiParentRole(session.role);
    }
    std::shared_ptr<UserFormBloc> bloc = deps.makeBloc();
    attachStepContext(*bloc, session, deps);
    bloc->add(UserEditFlowRules::buildEditInitEvent(data, *kind, parent, parentRole));
    // A second request for the same user brings its dialog back; a Master's Client has its own frame.
    std::optional<QString> key;
    // The kind is lower-cased and the user name kept as it is: an Admin called u100 gets
    // edit_admin_u100.
    if (*kind != QLatin1String("Master's Client"))
        key = QStringLiteral("edit_") + kind->toLower() + QLatin1Char('_') + user.userName;
    return openFormDialog(context, {*kind, editTitle(*kind, user.userName), true, key, std::move(bloc),
                                    std::move(onComplete), QString()});
}

// openFormDialog compares this result with its own new wizard to learn whether the dialog it got
// back is the one it asked for.
UserFormWizard* UserFormDialogs::wizardOf(CommonDialog* dialog) {
    return dialog ? dialog->findChild<UserFormWizard*>() : nullptr;
}

} // namespace brakenvale
