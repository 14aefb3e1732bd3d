/*
 * Builds wizard states directly and runs step views over them in a shown window, with a real bloc
 * on fake services. A test takes a state from wizardState or readyClient, adjusts it and hands it
 * to StepsHarness, which passes it to the bloc through the restored-state slot. show then creates
 * a step view over that same bloc, and state reads back what events did to it. The bloc must
 * outlive the views, since they are built with a reference to it.
 */
#pragma once

// The wizard step tests' harness and the states they start from.

#include "features/user_wizard/presentation/desktop/broker_form_dialog.h"
#include "features/user_wizard/presentation/desktop/personal_details_step_view.h"
#include "features/user_wizard/presentation/desktop/user_form_other_step_views.h"
#include "features/user_wizard/presentation/desktop/user_form_step_rules.h"
#include "features/user_wizard/presentation/desktop/user_form_step_views.h"

#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/user_wizard/presentation/create_broker_bloc.h"
#include "features/users/domain/rental_quota_rules.h"
#include "tests/features/users/user_form_fixtures.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {

using namespace test;

using namespace std::chrono_literals;

const QString kMaster = QStringLiteral("Master");

const QString kClient = QStringLiteral("Client");

const QString kMastersClient = QStringLiteral("Master's Client");

const QString kAdmin = QStringLiteral("Admin");

// Starts at the first step title with the quota marked as loaded, so a test need not wait for a
// quota read.
inline UserFormState wizardState(const QString& kind, bool edit) {
    UserFormState state;
    state.userType = kind;
    state.isEditMode = edit;
    state.stepTitles = UserFormState::getStepTitles(kind);
    state.currentStep = 0;
    state.rentalQuota.loaded = true;
    return state;
}

// A new Client of an administrator with the server and master chosen: the step is ready.
inline UserFormState readyClient() {
    // Id 11 appears in the selection, the options and the label map; change it in all three
    // together.
    UserFormState state = wizardState(kClient, false);
    state.selectedServer = QStringLiteral("Alpha");
    state.selectedServerId = QStringLiteral("5");
    state.selectedMaster = QStringLiteral("11");
    state.masterOptions = {QStringLiteral("11")};
    state.masterLabelsById.insert(QStringLiteral("11"), QStringLiteral("M11 (Meera)"));
    return state;
}

// A real holder over the fakes, started from a given state, with the views in a shown window.
struct StepsHarness {
    UserFormFakes fakes;
    std::unique_ptr<UserFormBloc> bloc;
    std::unique_ptr<QWidget> window;

    explicit StepsHarness(const UserFormState& start, UserFormStepSessionRole session = {QStringLiteral("ADMIN")}) {
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        // The state goes into the slot before the bloc is built, because the bloc receives the
        // slot with its services.
        slot->set(start);
        bloc = std::make_unique<UserFormBloc>(fakes.services(slot));
        UserFormStepContext context;
        context.session = session;
        context.sessionServerId = QStringLiteral("7");
        context.servers = {
            {5, QStringLiteral("Alpha"), {}}, {7, QStringLiteral("Beta"), {}}, {9, QStringLiteral("Gamma"), {}}};
        UserFormStepContextSource::of(*bloc)->setContext(context);
        window = std::make_unique<QWidget>();
        window->resize(1100, 900);
        (new ThemeController(false))->attachTo(window.get());
    }
    ~StepsHarness() {
        // The window goes first: its step views still refer to the bloc.
        window.reset();
        bloc.reset();
    }
    // The view is created under the harness window, which owns it, so the caller must not delete
    // it. Returns null when the view made for the title is not a View.
    template <class View>
    View* show(const QString& title) {
        QWidget* view = createUserFormStepView(title, *bloc, window.get());
        view->resize(1000, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        return qobject_cast<View*>(view);
    }
    const UserFormState& state() const { return bloc->state(); }
    void settle(int ms = 20) {
        // The condition never holds, so this waits out the full time. It suits checks that have no
        // state change to wait for.
        waitUntil([] { return false; }, std::chrono::milliseconds(ms));
    }
};

} // namespace brakenvale
