#pragma once

#include "core/state/bloc.h"
#include "features/auth/presentation/mfa_totp_event.h"
#include "features/auth/presentation/mfa_totp_state.h"

#include <memory>

namespace brakenvale {

class MfaTotpRepository;

// The state behind the authenticator settings dialog: the protection's status, an enrolment in
// progress, and confirming or turning off with a code. Events are handled as they arrive; the
// dialog offers no action while a request runs. No failure leaves the holder: actions taken
// from the loaded state keep the screen and add an error message, a failed status load ends in
// the failure state. One per dialog, closed with it.
class MfaTotpBloc : public Bloc<MfaTotpState, LoadMfaTotpStatusEvent, StartMfaTotpEnrollEvent, CancelMfaTotpEnrollEvent,
                                ConfirmMfaTotpEvent, DisableMfaTotpEvent, ClearMfaTotpMessageEvent> {
public:
    explicit MfaTotpBloc(std::shared_ptr<MfaTotpRepository> repository, QObject* parent = nullptr);

private:
    using Emit = Emitter<MfaTotpState>;
    enum class CodeAction { confirm, disable };

    QCoro::Task<> load(Emit emit);
    QCoro::Task<> startEnroll(Emit emit);
    QCoro::Task<> submitCode(CodeAction action, QString code, Emit emit);

    std::shared_ptr<MfaTotpRepository> m_repository;
};

} // namespace brakenvale
