#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace brakenvale {

// A one-shot timer the debouncer schedules through; tests give one they fire by hand.
class DebounceTimer {
public:
    virtual ~DebounceTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

// The default timer: a single-shot QTimer on the calling thread's event loop, or one from the
// source set below.
std::unique_ptr<DebounceTimer> makeQtDebounceTimer();
// Where every default timer of the process comes from from now on (tests: timers on a clock they
// hold); an empty source puts the QTimer back. Set on the UI thread before the boxes are made.
void setDebounceTimerSource(std::function<std::unique_ptr<DebounceTimer>()> source);

// Sits between a search box and the search it starts: waits until typing pauses, ignores texts
// shorter than `minLength`, never repeats the last search, and clears the search (calls
// `onSearch("")`) when the box is emptied. At most one timer is pending.
class SearchInputDebouncer {
public:
    static constexpr std::chrono::milliseconds kDefaultDelay{400};

    SearchInputDebouncer(std::chrono::milliseconds delay, int minLength,
                         std::function<void(const QString&)> onSearch,
                         std::unique_ptr<DebounceTimer> timer = makeQtDebounceTimer());

    void onChanged(const QString& text);
    // Enter: searches at once when the text is long enough and new.
    void submit(const QString& text);
    // Cancels the pending search and forgets the last query, without searching.
    void reset();

    const QString& lastQuery() const { return m_lastQuery; }

private:
    void clearNow();

    std::chrono::milliseconds m_delay;
    int m_minLength;
    std::function<void(const QString&)> m_onSearch;
    std::unique_ptr<DebounceTimer> m_timer;
    QString m_lastQuery;
};

} // namespace brakenvale
