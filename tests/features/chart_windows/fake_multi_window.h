/*
 * Stands in for the platform's window layer by keeping windows in a list and logging requests made
 * through the MultiWindow overrides. Tests seed windows with add, run the code under test, then
 * read the logs and window state directly. Createwindow goes through add as well, so both kinds
 * share one id sequence. Hiding only clears a flag, so a hidden window is still listed and can
 * still be called.
 */
#pragma once

#include "core/platform/multi_window.h"

#include <QCoroTimer>
#include <QHash>
#include <QStringList>

#include <chrono>
#include <functional>

namespace brakenvale::test {

// A multi-window facility in memory: windows with their arguments, a handler per window that
// answers calls (none: the engine has not installed one), and what was asked of it.
class FakeMultiWindow final : public MultiWindow {
public:
    using Handler = std::function<MethodResult(const QString& method)>;

    struct Window {
        qint64 id = 0;
        QString arguments;
        Handler handler;
        bool visible = true;
    };

    QList<Window> list;
    QStringList calls; // "<id>:<method>", in order
    QList<qint64> shown;
    QList<qint64> hidden;
    QStringList created;
    qint64 ownId = 0;
    // How long creating a window takes; past the launcher's limit it never finishes in time.
    std::chrono::milliseconds createDelay{0};
    // Consulted once per createWindow, after the delay. Returning an empty Handler gives a window
    // whose calls fail with kUnregistered.
    std::function<Handler(const QString& arguments)> handlerForNewWindow = [](const QString&) {
        return [](const QString&) { return MethodResult::success(); };
    };
    MethodHandler ownHandler;
    qint64 nextId = 1;

    // The pointer refers into list, so don't hold it across an append or a co_await.
    Window* find(qint64 id) {
        for (Window& window : list) {
            if (window.id == id)
                return &window;
        }
        return nullptr;
    }

    // Leaves created untouched, so seeded windows stay distinct from requested ones. With nextId
    // at 1, two adds give ids 1 and 2.
    qint64 add(
        const QString& arguments, Handler handler = [](const QString&) { return MethodResult::success(); }) {
        const qint64 id = nextId++;
        list.append(Window{id, arguments, std::move(handler), true});
        return id;
    }

    QCoro::Task<Result<QList<WindowListing>>> windows() override {
        QList<WindowListing> listed;
        for (const Window& window : list)
            listed.append(WindowListing{window.id, window.arguments});
        co_return listed;
    }
    QCoro::Task<Result<qint64>> createWindow(QString arguments) override {
        if (createDelay.count() > 0)
            co_await QCoro::sleepFor(createDelay);
        created.append(arguments);
        co_return add(arguments, handlerForNewWindow(arguments));
    }
    // An unknown id is still logged and still succeeds.
    QCoro::Task<Result<Unit>> show(qint64 id) override {
        shown.append(id);
        if (Window* window = find(id))
            window->visible = true;
        co_return Unit{};
    }
    QCoro::Task<Result<Unit>> hide(qint64 id) override {
        hidden.append(id);
        if (Window* window = find(id))
            window->visible = false;
        co_return Unit{};
    }
    QCoro::Task<Result<qint64>> ownWindowId() override { co_return qint64(ownId); }
    void setCallHandler(MethodHandler handler) override { ownHandler = std::move(handler); }
    QCoro::Task<MethodResult> invoke(qint64 id, QString method, QVariant) override {
        // Logged before the lookup, so failed calls appear too, such as "7:ping" with no window 7.
        calls.append(QString::number(id) + QLatin1Char(':') + method);
        // Even a zero delay suspends, so the window is looked up only afterwards and changes made
        // meanwhile count.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        Window* window = find(id);
        if (!window || !window->handler)
            co_return MethodResult::error(QString::fromLatin1(kUnregistered), QStringLiteral("no handler"));
        co_return window->handler(method);
    }
};

} // namespace brakenvale::test
