#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

struct UserFormState;

// What an edit's save can know is refused before it writes anything: an amount below the floor
// its parent (or the administrator's trade settings) sets for an exchange or a symbol, in the
// brokerage and the equity settings, and a share past what the upline leaves. The edit writes its
// held sections one by one, so a refusal the server would give part-way is given here first and
// nothing is written.
class UserFormEditChecks {
public:
    // The first such refusal, in the server's words; none when the edit may be written.
    static std::optional<QString> refusalBeforeWriting(const UserFormState& state);
};

} // namespace brakenvale
