#pragma once

#include "core/widgets/common/network_image_cache.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/user_wizard/presentation/create_user_start.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QPixmap;
class QWidget;

namespace brakenvale {

class CommonDialog;
class CreateUserDraftSession;
class FilePickerDialog;
class UserFormBloc;
class UserFormWizard;

// What the wizard dialogs need from the engine: a fresh state holder per wizard, the session's
// start data, the download link of the welcome text and the create-user draft session, if any.
struct UserFormDialogDeps {
    std::function<std::shared_ptr<UserFormBloc>()> makeBloc{};
    std::function<CreateUserStartContext()> session{};
    std::function<QString()> downloadUrl{};
    // Searches the session's trading servers (20 at most; empty text: the first page) and hands
    // the list over; unset: the wizard offers the servers of `session` only.
    std::function<void(const QString& text, std::function<void(QList<CreateUserServer>)> found)> searchServers{};
    // The engine's one create wizard; without it a create dialog is an ordinary dialog.
    CreateUserDraftSession* draftSession = nullptr;
    // The engine's picture cache for the servers' logos, and the REST base their paths resolve
    // against; without it every server shows its placeholder.
    QPointer<NetworkImageCache> logoCache{};
    std::function<QString()> logoApiBase{};
    // The spread step's file dialog.
    std::shared_ptr<FilePickerDialog> filePicker{};
};

// The logo picture of a server's logo address (resolved against `apiBase`) from `cache`, 18
// pixels square; a null picture, with the fetch started once, until it has arrived.
std::function<QPixmap(const QString& logo)> userFormLogoPixmap(NetworkImageCache* cache, const QString& apiBase);

// The create and edit dialogs of the four wizard kinds, each a common dialog holding the
// wizard: "Create Admin", "Edit Master", ... An edit of the same user brings its open dialog to
// the front. A dialog owns its state holder and closes it with itself.
class UserFormDialogs {
public:
    static QString createTitle(const QString& kind);
    static QString editTitle(const QString& kind, const QString& username);
    // Admin dialogs keep 700 × 600; the others follow the step and the window.
    static QSize sizeFor(const QString& kind, const QSize& window, bool wide);

    // A new wizard of `kind` started from the session; `onComplete` runs once the success
    // dialog of the created user is closed. With a draft session the held wizard comes back
    // instead when there is one, and a new one is handed to the session (none is returned).
    static CommonDialog* showCreate(QWidget* context, const QString& kind, const UserFormDialogDeps& deps,
                                    std::function<void()> onComplete);
    // The edit wizard of a listed user's kind; nothing for a role that maps to no kind.
    static CommonDialog* showEdit(QWidget* context, const User& user, const UserFormDialogDeps& deps,
                                  std::function<void()> onComplete);
    // What the step views read of the session, given to a new holder before its views exist.
    static void attachStepContext(UserFormBloc& bloc, const CreateUserStartContext& session,
                                  const UserFormDialogDeps& deps = {});
    // The wizard inside an open dialog (tests and the draft session).
    static UserFormWizard* wizardOf(CommonDialog* dialog);
};

} // namespace brakenvale
