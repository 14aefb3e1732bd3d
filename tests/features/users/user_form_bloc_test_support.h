#pragma once

// The user form state holder tests' harness and kinds.

#include "features/user_wizard/presentation/user_form_bloc.h"

#include "core/security/memory_secure_storage.h"
#include "core/session/session_cache_cleaner.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/user_wizard/data/create_user_draft_offline_codec.h"
#include "features/user_wizard/data/create_user_draft_offline_store.h"
#include "tests/features/users/offline_draft_engine.h"
#include "tests/features/users/user_form_fixtures.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace brakenvale {

using namespace test;

const QString kMasterKind = QStringLiteral("Master");

const QString kClientKind = QStringLiteral("Client");

// A holder that starts from `before`, with the fakes and the trading stand-in; records states.
struct UserFormHarness {
    UserFormFakes fakes;
    std::shared_ptr<RecordingTradingHandlers> trading = std::make_shared<RecordingTradingHandlers>();
    std::unique_ptr<UserFormBloc> bloc;
    int emitted = 0;

    explicit UserFormHarness(std::optional<UserFormState> before = std::nullopt,
                             const std::function<void(UserFormFakes&)>& setup = {}) {
        // The log pointer and the lambda below both point into this harness, so it must stay at
        // one address while the holder lives.
        trading->log = &fakes.log;
        if (setup)
            setup(fakes);
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        if (before)
            slot->set(*before);
        bloc = std::make_unique<UserFormBloc>(fakes.services(slot), trading);
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { ++emitted; });
    }
    const UserFormState& state() const { return bloc->state(); }
    void settle(int ms = 20) {
        // The condition is never true, so the wait runs its full time.
        waitUntil([] { return false; }, std::chrono::milliseconds(ms));
    }
};

template <class E>
QString tradingLine() {
    // Names an event by its position in UserFormEvent; E must be default constructible.
    return QStringLiteral("trading(%1)").arg(UserFormEvent(E{}).index());
}

inline UserFormState with(UserFormState s, const std::function<void(UserFormState&)>& change) {
    change(s);
    return s;
}

} // namespace brakenvale
