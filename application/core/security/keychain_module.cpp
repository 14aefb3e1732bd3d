// The credential store's module: QtKeychain's jobs, loaded by the program on the store's first use.
#include "core/security/keychain_module.h"

#include <QObject>

#include <qt6keychain/keychain.h>

#include <type_traits>

namespace {

using namespace brakenvale::keychain;

// Returns a job that is not yet started and has no key; the entry function below sets the key and
// the options common to all three operations.
QKeychain::Job* makeJob(const Request& request) {
    switch (request.operation) {
    case Operation::read:
        return new QKeychain::ReadPasswordJob(request.service);
    case Operation::write: {
        auto* job = new QKeychain::WritePasswordJob(request.service);
        job->setTextData(request.value);
        return job;
    }
    case Operation::remove:
        return new QKeychain::DeletePasswordJob(request.service);
    }
    // Reached only by a value outside the enum; a read is the operation that changes nothing in
    // the store.
    return new QKeychain::ReadPasswordJob(request.service);
}

Answer answerOf(QKeychain::Job& job) {
    switch (job.error()) {
    case QKeychain::NoError: {
        // Writes and deletes also end without an error but have no text to give, so the cast fails
        // for them and the answer's text stays empty.
        auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(&job);
        return Answer{.outcome = Outcome::done, .text = read ? read->textData() : QString(), .error = {}};
    }
    case QKeychain::EntryNotFound:
        return Answer{.outcome = Outcome::entryNotFound, .text = {}, .error = job.errorString()};
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return Answer{.outcome = Outcome::noStore, .text = {}, .error = job.errorString()};
    default:
        return Answer{.outcome = Outcome::failed, .text = {}, .error = job.errorString()};
    }
}

} // namespace

extern "C" Q_DECL_EXPORT QObject* brakenvale_keychain_start(const Request& request,
                                                            std::function<void(const Answer&)> answered) {
    // The program finds this function by name and casts the address to Entry, which no compiler
    // can check there; a changed signature stops the build here instead.
    static_assert(std::is_same_v<decltype(&brakenvale_keychain_start), Entry>);
    QKeychain::Job* job = makeJob(request);
    // The job goes once it has answered, never before: the store's library calls back into it
    // however late the answer comes.
    job->setAutoDelete(false);
    // With no secure backend the job must fail rather than store the secret in plain text.
    job->setInsecureFallback(false);
    job->setKey(request.key);
    QObject::connect(job, &QKeychain::Job::finished, job, [answered = std::move(answered)](QKeychain::Job* finished) {
        // Deletion is only queued, so the job is still valid when its answer is read on the next
        // line.
        finished->deleteLater();
        answered(answerOf(*finished));
    });
    job->start();
    return job;
}
