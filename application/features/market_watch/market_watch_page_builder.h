#pragma once

#include <QObject>

#include <memory>
#include <vector>

class QWidget;

namespace brakenvale {

class ServiceRegistry;
struct PageRequest;

namespace market_watch_module {

// What a screen of the session was built with, kept for as long as the screen: the session's
// scope lets go of its objects once its calls are back, which can come before a closed screen is
// deleted (and its parts let go of their quotes and subscriptions then).
class HeldSessionServices final : public QObject {
public:
    HeldSessionServices(std::vector<std::shared_ptr<void>> held, QObject* screen)
        : QObject(screen), m_held(std::move(held)) {}

private:
    std::vector<std::shared_ptr<void>> m_held;
};

// The page of "/market-watch" in the window's frame, with the frame's reload, export and
// market watch tab wired to it. The services it is given raw are kept by its frame for as long
// as the page and its parts live.
QWidget* buildMarketWatchPage(ServiceRegistry& sl, const PageRequest& request);

} // namespace market_watch_module

} // namespace brakenvale
