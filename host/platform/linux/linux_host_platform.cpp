// The host's system services on Linux: what a desktop there offers, and otherwise the answers
// of a machine without the service (no package identity, no appcast framework).
#include "host/host_logging.h"
#include "host/platform/host_platform.h"

#include "core/platform/deferred_sound_sink.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace brakenvale::host {
namespace {

// The application identity comes from the desktop file name; there is no console to attach
// and no component model to initialise.
class LinuxProcessSetup final : public ProcessSetup {
public:
    void beforeApplication() override {}
    void afterEventLoop() override {}
};

// On X11, window managers that draw GTK-style frames read the theme variant of the window;
// elsewhere (Wayland, offscreen) the compositor decides and nothing is asked.
class LinuxWindowChrome final : public WindowChrome {
public:
    void setDarkTitleBar(QWidget& window) override {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return;
        xcb_connection_t* connection = x11->connection();
        const auto id = static_cast<xcb_window_t>(window.winId());
        const xcb_atom_t variant = atom(connection, "_GTK_THEME_VARIANT");
        const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
        if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
            return;
        static const char dark[] = "dark";
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, variant, utf8, 8,
                            static_cast<uint32_t>(std::strlen(dark)), dark);
        xcb_flush(connection);
    }

private:
    static xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
        const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        if (!reply)
            return XCB_ATOM_NONE;
        const xcb_atom_t value = reply->atom;
        std::free(reply);
        return value;
    }
};

// Linux builds are never installed as Windows packages: the answers of an unpackaged program.
class UnpackagedServices final : public PackageServices {
public:
    PackageIdentity identity() override { return {}; }
    Result<PackageUpdateCheck> checkForUpdate() override { return PackageUpdateCheck{}; }
    Result<bool> downloadUpdate(const QString&) override { return false; }
    void registerApplicationRestart() override {}
};

class AbsentAppcast final : public AppcastFrontEnd {
public:
    bool setAppDetails(const QString&, const QString&, const QString&) override {
        qCInfo(lcHost) << "The appcast update framework (WinSparkle) is not available here; skipped";
        return false;
    }
};

} // namespace

HostPlatform makeHostPlatform() {
    HostPlatform platform;
    platform.processSetup = std::make_unique<LinuxProcessSetup>();
    platform.windowChrome = std::make_unique<LinuxWindowChrome>();
    platform.packageServices = std::make_shared<UnpackagedServices>();
    platform.appcast = std::make_unique<AbsentAppcast>();
    return platform;
}

std::unique_ptr<SoundSink> makeSystemSoundSink() {
    return std::make_unique<DeferredSoundSink>(DeferredSoundSink::defaultModulePath());
}

} // namespace brakenvale::host
