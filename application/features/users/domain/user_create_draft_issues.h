#pragma once

#include "features/users/domain/user_create_draft.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace brakenvale {

// What a draft the server returned says of itself, read from its "validation_errors" and its
// sections as the server sent them. Never fails: what is not of the expected shape is left out.

// The server's complaints about a draft: its "issues", then each invalid section's, trimmed,
// blanks and nulls left out.
QStringList userFormDraftValidationMessages(const UserCreateDraft& draft);
// Those complaints for people, one per line; "Failed to submit user. Please try again." when none.
QString userFormDraftValidationErrorMessage(const UserCreateDraft& draft);
// The section keys its "missing_sections" names, in order (a key that is no text reads as "").
QStringList userCreateDraftMissingSections(const UserCreateDraft& draft);
// The exchange ids its "spread_settings" symbols name, trimmed; blank and null ids left out.
QSet<QString> userCreateDraftSpreadExchangeIds(const UserCreateDraft& draft);

} // namespace brakenvale
