#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace brakenvale {

// The part of the session state the page frame reads.
struct ShellSessionView {
    // Signed in (or must change the password) with user data present.
    bool signedIn = false;
    bool demo = false;
    std::optional<QString> userName{};
    // The role of the user's role record: none without user data, "" when the record or its
    // role is missing.
    std::optional<QString> role{};
    std::optional<QString> userId{};
    // The name as the server writes it (blank when it gave none); `userName` is the one signed in with.
    QString name{};

    bool operator==(const ShellSessionView&) const = default;
};

// The session state as the shell sees it, with a signal on every change. The composition root
// adapts the session controller to it; tests use a fake.
class ShellSession : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual ShellSessionView view() const = 0;

Q_SIGNALS:
    void changed();
};

// What the books ask of the session. Without a session, a client's (the narrowest view).
// A client's session: signed in with the role "client" (any case, spaces around ignored).
bool sessionIsClient(const ShellSession* session);
// An administrator's or super administrator's session: prices are shown with their spread.
bool sessionSeesSpread(const ShellSession* session);
// The signed-in user's role, trimmed and in lower case; empty without a session, when signed out
// or without a role.
QString sessionRoleText(const ShellSession* session);

} // namespace brakenvale
