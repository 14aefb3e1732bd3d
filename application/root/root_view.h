#pragma once

#include "root/session_listeners.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QStackedWidget;

namespace brakenvale {

class ConnectionStatusCubit;
class SocketBootstrap;
class SocketManager;

// The layers of the frame above every page, bottom first. Each is a full-size, transparent
// widget that lets clicks through until its feature puts content into it.
enum class FrameLayer {
    noInternet,
    deviceSecurity,
    createUserDraft,
    updateBanner,
    supportAlerts,
    surveillanceAlerts,
    toasts,
};
inline constexpr int kFrameLayerCount = 7;

// The root of the main window once start-up has succeeded: the page area where the navigator
// shows the named routes (a plain start page for "/" until a navigator is set), the frame
// layers above it, and the session listeners that start the live session at sign-in, restart
// it at a switch of account and end it at sign-out. The application-wide state holders are
// owned here; each feature adds its holder and its listener steps when it is in place.
class RootView : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<SocketBootstrap> socketBootstrap{};
        std::shared_ptr<SocketManager> socketManager{};
    };

    explicit RootView(Dependencies dependencies, QWidget* parent = nullptr);
    ~RootView() override;

    // The navigator with its routes replaces the start page; the root keeps it.
    void setNavigator(QWidget* navigator);
    QWidget* currentPage() const;

    QWidget* layer(FrameLayer which) const { return m_layers[int(which)]; }
    // Puts `content` into a layer (filling it) and lets the layer take clicks.
    void setLayerContent(FrameLayer which, QWidget* content);

    SessionListeners& sessionListeners() { return m_listeners; }
    // The session state holder tells every change here.
    void onSessionChanged(const SessionSnapshot& previous, const SessionSnapshot& next);

    // The aggregate connection status, built on first use.
    ConnectionStatusCubit& connectionStatus();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildStartPage();

    Dependencies m_deps;
    QStackedWidget* m_pages;
    QWidget* m_startPage;
    std::array<QWidget*, kFrameLayerCount> m_layers{};
    SessionListeners m_listeners;
    std::unique_ptr<ConnectionStatusCubit> m_connectionStatus;
};

} // namespace brakenvale
