/*
 * Parses draft replies written as JSON text and flattens a draft's validation issues into a list
 * of strings, so that tests can compare both with plain values.
 */
#pragma once

// The draft replies and issues the create-user draft tests share.

#include "core/di/engine.h"
#include "core/session/session_hub.h"
#include "features/users/data/create_broker_remote_data_source.h"
#include "features/users/data/trigger_setting_definitions_remote_data_source.h"
#include "features/users/data/user_create_draft_model.h"
#include "features/users/data/user_create_draft_remote_data_source.h"
#include "features/users/data/user_create_draft_repository_impl.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/data/user_details_repository_impl.h"
#include "features/users/domain/user_create_draft_repository.h"
#include "features/users/domain/user_form_sharing_rules.h"
#include "features/users/users_module.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"
#include "tests/core/request/request_test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {

// Text that does not parse fails the test without stopping it and is printed with the failure; the
// caller then goes on with an empty object.
inline QJsonObject draftJson(const char* text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// A draft without validationErrors, or whose errors hold no issues, gives an empty list. An issue
// that is not a string still counts, as an empty entry.
inline QStringList draftIssues(const UserCreateDraft& draft) {
    QStringList out;
    for (const QJsonValue& issue : draft.validationErrors.value_or(QJsonObject()).value(u"issues").toArray())
        out.append(issue.toString());
    return out;
}

} // namespace brakenvale
