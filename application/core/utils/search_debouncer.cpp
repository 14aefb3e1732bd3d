/*
 * Delays searches behind a replaceable timer and remembers the last query, so that an unchanged
 * one is not sent again. A change in the text first stops the timer, then may clear at once,
 * schedule a search or schedule a clear; Enter takes the same checks without the wait. An empty
 * last query means that no search stands.
 */
#include "core/utils/search_debouncer.h"

#include <QTimer>

namespace brakenvale {

namespace {

class QtDebounceTimer : public DebounceTimer {
public:
    QtDebounceTimer() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_fire)
                m_fire();
        });
    }

    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        // Replaces the earlier callback, and starting again restarts the countdown, so only the
        // latest request can fire.
        m_fire = std::move(fire);
        m_timer.start(delay);
    }

    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

std::function<std::unique_ptr<DebounceTimer>()>& debounceTimerSource() {
    // Built on first use and handed out by reference, so the setter and the factory work on the
    // same object.
    static std::function<std::unique_ptr<DebounceTimer>()> source;
    return source;
}

} // namespace

std::unique_ptr<DebounceTimer> makeQtDebounceTimer() {
    if (const auto& source = debounceTimerSource())
        return source();
    return std::make_unique<QtDebounceTimer>();
}

void setDebounceTimerSource(std::function<std::unique_ptr<DebounceTimer>()> source) {
    debounceTimerSource() = std::move(source);
}

SearchInputDebouncer::SearchInputDebouncer(std::chrono::milliseconds delay, int minLength,
                                           std::function<void(const QString&)> onSearch,
                                           std::unique_ptr<DebounceTimer> timer)
    : m_delay(delay), m_minLength(minLength), m_onSearch(std::move(onSearch)),
      m_timer(std::move(timer)) {}

// Silent when no search stands, so emptying an unused box does not call onSearch.
void SearchInputDebouncer::clearNow() {
    if (m_lastQuery.isEmpty())
        return;
    m_lastQuery.clear();
    m_onSearch(QString());
}

void SearchInputDebouncer::onChanged(const QString& text) {
    m_timer->stop();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        clearNow();
        return;
    }
    if (trimmed.size() >= m_minLength) {
        m_timer->start(m_delay, [this, trimmed] {
            // Compared when the timer fires, not when it is set: after a search for "gold", typing
            // "golds" and going back to "gold" within the delay searches nothing.
            if (trimmed.size() >= m_minLength && trimmed != m_lastQuery) {
                m_lastQuery = trimmed;
                m_onSearch(trimmed);
            }
        });
        return;
    }
    // Too short to search, yet an old search still stands: with a minimum of 3, going from "gold"
    // to "go" clears it after the delay, unless more typing comes first.
    if (!m_lastQuery.isEmpty())
        m_timer->start(m_delay, [this] { clearNow(); });
}

void SearchInputDebouncer::submit(const QString& text) {
    m_timer->stop();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        clearNow();
        return;
    }
    if (trimmed.size() >= m_minLength && trimmed != m_lastQuery) {
        m_lastQuery = trimmed;
        m_onSearch(trimmed);
    }
}

void SearchInputDebouncer::reset() {
    m_timer->stop();
    m_lastQuery.clear();
}

} // namespace brakenvale
