/*
 * Answers identity questions inside the handler and moves the two slow package calls to a detached
 * thread that shares ownership of the package services. Results go back as plain values or maps,
 * failures as one of two error codes. A restart is registered and answered before the relaunch
 * begins, because the relaunch ends the process.
 */
#include "host/channels/windows_update_channel.h"

#include "core/platform/platform_plugins.h"
#include "host/host_logging.h"

#include <QPointer>

#include <exception>
#include <thread>

namespace brakenvale::host {
namespace {

// Only a server failure passes its own message to the caller; the other kinds share one fixed text
// and their message is dropped.
void replyWithFailure(MethodReply& reply, const Failure& failure) {
    if (failure.kind() == FailureKind::server)
        reply.error(QStringLiteral("WINRT_ERROR"), failure.message());
    else
        reply.error(QStringLiteral("UNKNOWN_ERROR"), QStringLiteral("Windows update call failed"));
}

// The worker owns what it needs (the service, the URL, the reply) and answers exactly once.
void runOnWorker(std::shared_ptr<PackageServices> packages, QString method, QString url, MethodReply reply) {
    // Nothing joins this thread, so everything it uses is moved into the lambda. Its share of
    // `packages` keeps the services alive even if the handler is replaced during a download.
    std::thread([packages = std::move(packages), method = std::move(method), url = std::move(url),
                 reply = std::move(reply)]() mutable {
        try {
            // The else branch takes any other name as a download, which relies on the handler
            // passing just these two methods.
            if (method == QLatin1String("checkForUpdate")) {
                const auto check = packages->checkForUpdate();
                if (check.isOk())
                    reply.success(updateCheckMap(check.value()));
                else
                    replyWithFailure(reply, check.failure());
            } else {
                const auto downloaded = packages->downloadUpdate(url);
                if (downloaded.isOk())
                    reply.success(downloaded.value());
                else
                    replyWithFailure(reply, downloaded.failure());
            }
        } catch (const std::exception&) {
            // An exception that left the thread's function would end the whole program through
            // `std::terminate`; a standard one becomes an error reply instead.
            reply.error(QStringLiteral("UNKNOWN_ERROR"), QStringLiteral("Windows update call failed"));
        }
    }).detach();
}

} // namespace

QVariantMap identityMap(const PackageIdentity& identity) {
    return {{QStringLiteral("packaged"), identity.packaged},
            {QStringLiteral("familyName"), identity.familyName},
            {QStringLiteral("fullName"), identity.fullName}};
}

// Extends the identity map, so a check's answer carries "packaged", "familyName" and "fullName"
// beside its own three keys.
QVariantMap updateCheckMap(const PackageUpdateCheck& check) {
    QVariantMap map = identityMap(check.identity);
    map.insert(QStringLiteral("availability"), check.availability);
    map.insert(QStringLiteral("source"), check.source);
    map.insert(QStringLiteral("updateReady"), check.updateReady);
    return map;
}

void registerWindowsUpdateChannel(PlatformMessenger& messenger, std::shared_ptr<PackageServices> packages,
                                  AppcastFrontEnd& appcast, const ProgramDetails& details, Relauncher& relauncher) {
    // Runs once at registration, ahead of any call. A false result just leaves out the log line,
    // and the channel is registered either way.
    if (appcast.setAppDetails(details.company, details.application, details.version))
        qCInfo(lcHost) << "Appcast framework loaded";

    // The handler is kept by the messenger and may outlast the relauncher; the QPointer then reads
    // as null, which "restartAndApply" tests before using it.
    QPointer<Relauncher> relaunch(&relauncher);
    messenger.setMethodHandler(native_channels::windowsUpdate(), [packages, relaunch](const MethodCall& call, MethodReply reply) {
        const QString& method = call.method;
        if (method == QLatin1String("isPackaged")) {
            reply.success(packages->identity().packaged);
        } else if (method == QLatin1String("getIdentity")) {
            reply.success(identityMap(packages->identity()));
        } else if (method == QLatin1String("checkForUpdate") || method == QLatin1String("downloadUpdate")) {
            // `method` refers into the call, which need not outlive this handler; `runOnWorker`
            // takes its strings by value, so the thread has its own. The URL is read for both
            // methods, but only the download uses it.
            runOnWorker(packages, method, method_args::text(call.arguments, QStringLiteral("appInstallerUrl")),
                        std::move(reply));
        } else if (method == QLatin1String("restartAndApply")) {
            packages->registerApplicationRestart();
            // The caller cannot count on this answer: the process ends right after.
            reply.success();
            if (relaunch)
                relaunch->relaunch();
        } else {
            reply.notImplemented();
        }
    });
}

} // namespace brakenvale::host
