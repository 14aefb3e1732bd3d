#pragma once

#include <QString>

#include <functional>

class QObject;

namespace brakenvale::keychain {

// The platform's credential store through QtKeychain lives in a module of its own beside the
// executable, loaded when the store is first used (the held credentials' read, after the first
// frame): the program starts without QtKeychain. This is what the store and the module share.
inline constexpr char kKeychainModuleName[] = "brakenvale_keychain";
inline constexpr char kKeychainModuleEntry[] = "brakenvale_keychain_start";

enum class Operation { read, write, remove };

// One operation on one entry of the store's service.
struct Request {
    Operation operation = Operation::read;
    QString service{};
    QString key{};
    QString value{}; // what a write stores
};

enum class Outcome {
    done,
    entryNotFound,
    noStore, // no platform store to talk to, as opposed to one entry failing
    failed,
};

struct Answer {
    Outcome outcome = Outcome::failed;
    QString text{};  // the secret a read found
    QString error{}; // the store's reason, unless done
};

// Starts the operation and returns its job at once. Once the store answers, `answered` runs on
// the calling thread and the job is then deleted (later, through the event loop), so waiting for
// the job's `destroyed` waits for the answer. An answer may come after the caller stopped waiting
// (an unlock prompt answered late): `answered` must own what it touches.
using Entry = QObject* (*)(const Request& request, std::function<void(const Answer&)> answered);

} // namespace brakenvale::keychain
