#pragma once

#include <QString>

namespace brakenvale {

class ApiEnvironmentState;

// The support address shown to people who need help: the environment file's "SUPPORT_EMAIL"
// (trimmed, quotes removed), or empty when it is not set. No address is built in.
class CorvantisContactDetails {
public:
    explicit CorvantisContactDetails(const ApiEnvironmentState& environment) : m_environment(environment) {}
    QString email() const;

private:
    const ApiEnvironmentState& m_environment;
};

} // namespace brakenvale
