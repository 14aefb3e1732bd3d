#pragma once

#include "core/widgets/desktop/screens/wizard_frame.h"
#include "features/user_wizard/presentation/create_user_wizard_advance.h"
#include "features/users/domain/user_form_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale {

class CreateUserDialogHeader;
class UserFormBloc;

// The user wizard's state holder as the kit's wizard frame sees it: pages from the step titles,
// the primary action of `CreateUserWizardAdvance`, Back, the edit's step jumps, and the inline
// review that follows a successful draft validation (the profile summary until its own screen
// exists is an empty body, and Submit works from it).
class UserFormWizardDriver final : public WizardFrameDriver {
    Q_OBJECT

public:
    explicit UserFormWizardDriver(std::shared_ptr<UserFormBloc> bloc, QObject* parent = nullptr);
    ~UserFormWizardDriver() override;

    QList<WizardFramePage> pages() const override;
    int currentPage() const override;
    QString bodyKey() const override;
    QWidget* createBody(QWidget* parent) override;
    QString primaryLabel() const override;
    bool canPressPrimary() const override;
    bool busy() const override;
    bool backShown() const override;
    QString inlineMessage() const override;
    bool loading() const override;
    bool pageTappable(int index) const override;
    void primary() override;
    void back() override;
    void tapPage(int index) override;

    bool reviewOpen() const { return m_reviewOpen; }
    const CreateUserWizardAdvance& advance() const { return *m_advance; }
    UserFormBloc& bloc() const { return *m_bloc; }
    // Whether the personal details are complete enough to go on; unset: the shared requirements.
    void setRequirementsAllow(std::function<bool(const UserFormState&)> allows) { m_allows = std::move(allows); }
    // The dialog is still on screen (a scheduled follow-up press checks it).
    void setShownCheck(std::function<bool()> shown) { m_shown = std::move(shown); }
    void setShowSummaryDialog(std::function<void()> show) { m_showSummary = std::move(show); }

Q_SIGNALS:
    // The holder reported success (a created user, or a saved edit); once per wizard.
    void succeeded(const UserFormState& state);

private:
    void onState();
    void send(UserFormEvent event);

    std::shared_ptr<UserFormBloc> m_bloc;
    std::unique_ptr<CreateUserWizardAdvance> m_advance;
    UserFormState m_last;
    bool m_reviewOpen = false;
    bool m_succeeded = false;
    std::function<bool(const UserFormState&)> m_allows;
    std::function<bool()> m_shown;
    std::function<void()> m_showSummary;
};

struct UserFormWizardOptions {
    QString title{};
    // The header's minimise button (a create wizard of the draft session); none without it.
    std::function<void()> onMinimize{};
    std::function<void()> onClose{};
};

// A wizard dialog's content: its header over the kit's frame driven by the holder.
class UserFormWizard final : public QWidget {
    Q_OBJECT

public:
    UserFormWizard(std::shared_ptr<UserFormBloc> bloc, UserFormWizardOptions options, QWidget* parent = nullptr);

    WizardFrame* frame() const { return m_frame; }
    UserFormWizardDriver* driver() const { return m_driver; }
    CreateUserDialogHeader* header() const { return m_header; }
    QAbstractButton* minimizeButton() const { return m_minimize; }
    // The Admin edit title follows the typed user name.
    static QString adminEditTitle(const QString& username);

protected:
    // Tab and Shift+Tab go round the wizard's own controls, never to the page or the shell behind
    // it: the page's fields and buttons in their order, then the header's minimise and close.
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;

private:
    // The wizard's Tab stops in their order: the page's body, its Back and Next, the header's.
    QWidgetList tabStops(QWidget** firstOfBody = nullptr) const;
    // A page that opens with the keyboard nowhere (no field its step guides to) gives it to the
    // page's first stop, once the step's own start has had its turn.
    void startKeyboardOnPage();
    QString shownPage() const;
    void endEntranceOnNewPage();

    UserFormWizardDriver* m_driver = nullptr;
    WizardFrame* m_frame = nullptr;
    CreateUserDialogHeader* m_header = nullptr;
    QAbstractButton* m_minimize = nullptr;
    QString m_shownPage; // the page the frame shows, or loading
};

} // namespace brakenvale
