#pragma once

#include "core/state/bloc.h"
#include "features/users/domain/broker_repository.h"

#include <memory>
#include <optional>

namespace brakenvale {

struct SubmitCreateBrokerEvent {
    QString name{};
    QString username{};
    QString password{};
    QString confirmPassword{};
    bool operator==(const SubmitCreateBrokerEvent&) const = default;
};
struct ResetCreateBrokerEvent {
    bool operator==(const ResetCreateBrokerEvent&) const = default;
};

struct CreateBrokerState {
    bool isSubmitting = false;
    std::optional<QString> error{};
    bool isSuccess = false;
    std::optional<QString> successMessage{};
    bool operator==(const CreateBrokerState&) const = default;
};

// The broker form's state holder: checks the entries, creates the broker, reports the server's
// message. A press while a creation runs does nothing.
class CreateBrokerBloc final : public Bloc<CreateBrokerState, SubmitCreateBrokerEvent, ResetCreateBrokerEvent> {
    Q_OBJECT
public:
    explicit CreateBrokerBloc(std::shared_ptr<CreateBroker> createBroker, QObject* parent = nullptr);

    // The first message that keeps the entries from being sent; none when they may be.
    static std::optional<QString> validate(const SubmitCreateBrokerEvent& event);

private:
    QCoro::Task<> onSubmit(SubmitCreateBrokerEvent event, Emitter<CreateBrokerState> emit);

    std::shared_ptr<CreateBroker> m_createBroker;
};

} // namespace brakenvale
