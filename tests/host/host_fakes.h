/*
 * Replaces the parts of a host that would touch the machine (process exit and relaunch, sound,
 * window chrome, setup and appcast) with doubles that record or do nothing. HostFixture moves one
 * of each into a HostDependencies, keeps raw pointers to those a test inspects, and builds a Host
 * from the whole. A test then drives the host through its messengers and reads what the doubles
 * took down.
 */
#pragma once

#include "core/platform/process_control.h"
#include "core/platform/sound_sink.h"
#include "host/host.h"

#include <QFileInfo>

#include <vector>

namespace brakenvale::host::test {

// Records what would run instead of ending the test process.
class RecordingProcessControl : public ProcessControl {
public:
    struct Start {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    // The spaces in the folder name and in the second argument show whether a relaunch passes each
    // on in one piece.
    QString path = QStringLiteral("/opt/Brake Nvale/brakenvale");
    QStringList args = {QStringLiteral("--flag"), QStringLiteral("two words")};
    std::vector<Start> starts;
    std::vector<int> exits;

    QString executablePath() const override { return path; }
    QStringList arguments() const override { return args; }
    bool startDetached(const QString& program, const QStringList& arguments, const QString& dir) override {
        starts.push_back({program, arguments, dir});
        return true;
    }
    // Returns to its caller, unlike a real exit, so code after the call still runs and repeated
    // exits add up in the list.
    void exitProcess(int code) override { exits.push_back(code); }
};

// Takes every request it may play; like the system's short-sound playback it refuses files
// other than WAV for single sounds.
class RecordingSoundSink : public SoundSink {
public:
    std::vector<SoundRequest> played;

    QCoro::Task<bool> play(SoundRequest request) override {
        // The suffix check is case-sensitive: a single request for "a.WAV" is refused and leaves
        // no entry in `played`.
        if (request.mode == SoundMode::single && !request.filePath.endsWith(QLatin1String(".wav")))
            co_return false;
        played.push_back(request);
        co_return true;
    }
};

class NullChrome : public WindowChrome {
public:
    int darkened = 0;
    void setDarkTitleBar(QWidget&) override { ++darkened; }
};

class NullSetup : public ProcessSetup {
public:
    void beforeApplication() override {}
    void afterEventLoop() override {}
};

class NullAppcast : public AppcastFrontEnd {
public:
    bool setAppDetails(const QString&, const QString&, const QString&) override { return false; }
};

// A host with recording doubles and a relaunch without delay.
struct HostFixture {
    // Borrowed: the doubles belong to the dependencies moved into `host`, so these pointers must
    // not be used after it is reset.
    RecordingProcessControl* process = nullptr;
    RecordingSoundSink* sound = nullptr;
    NullChrome* chrome = nullptr;
    std::unique_ptr<Host> host;

    explicit HostFixture(std::shared_ptr<PackageServices> packages = {}, SoundFolders folders = {}) {
        HostDependencies deps = {};
        deps.platform = makeHostPlatform();
        deps.platform.processSetup = std::make_unique<NullSetup>();
        auto nullChrome = std::make_unique<NullChrome>();
        // Taken before the move below, which leaves nullChrome empty.
        chrome = nullChrome.get();
        deps.platform.windowChrome = std::move(nullChrome);
        deps.platform.appcast = std::make_unique<NullAppcast>();
        // Without a package double the services from makeHostPlatform() stay in place.
        if (packages)
            deps.platform.packageServices = std::move(packages);
        auto recording = std::make_unique<RecordingProcessControl>();
        process = recording.get();
        deps.process = std::move(recording);
        auto sink = std::make_unique<RecordingSoundSink>();
        sound = sink.get();
        deps.sound = std::move(sink);
        deps.soundFolders = std::move(folders);
        deps.relaunchDelay = std::chrono::milliseconds(0);
        host = std::make_unique<Host>(std::move(deps));
    }

    // The registry must already hold a messenger, as the pointer is dereferenced straight away;
    // the tests call createMainWindow() first.
    PlatformMessenger& mainMessenger() { return *host->mainEngine().registry().get<PlatformMessenger>(); }
};

} // namespace brakenvale::host::test
