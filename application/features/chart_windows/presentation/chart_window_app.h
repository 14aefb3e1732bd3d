#pragma once

#include "core/session/session_hub.h"
#include "features/chart_windows/domain/chart_window_args.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QStackedLayout;

namespace brakenvale {

class ChartWindowEngineBridge;
class ChartWindowHost;
class LiveQuoteHolds;
class MultiWindow;

// The one screen of a chart window's engine: the chart of the symbol of its launch arguments
// (once the session seeded from them is signed in), "Loading chart…" while it is not yet, and
// "Unable to load chart session" with a way back to the main window when the arguments carry
// no usable session. After its first frame it sets the native window up (title, minimum size,
// the engine bridge as the handler of calls from the main engine, size, centre) and shows it;
// a window whose set-up failed is shown again 2 s after the start.
//
// Arguments of the kind "binary_trade" make it the binary-trading window: the same life, with
// the binary workspace as its content (its title following the selected symbol), "Loading
// binary trade…" and "Unable to load binary session" (no way back) on black, a larger window,
// and the start symbol's live quotes held from the first signed-in start until it goes.
class ChartWindowApp : public QWidget {
    Q_OBJECT
public:
    enum class Screen { loading, noSession, chart };

    struct Dependencies {
        ChartWindowArgs args{};
        std::shared_ptr<ChartWindowHost> host{};
        std::shared_ptr<ChartWindowEngineBridge> bridge{};
        std::shared_ptr<MultiWindow> windows{};
        SessionHub* session = nullptr;
        std::function<bool()> hasAccessToken;
        // The chart of the symbol (built when first shown).
        std::function<QWidget*(const ChartWindowArgs& args, std::function<void()> onBack, QWidget* parent)> makeChart;
        // For the binary kind in place of the chart: the binary workspace of the start symbol,
        // which names its selected symbol's title.
        std::function<QWidget*(const QString& startSymbol, std::function<void(const QString& title)> onTitle,
                               QWidget* parent)>
            makeBinaryWorkspace;
        // The binary window holds its start symbol's quotes with the signed-in session's holds,
        // looked up at each start (none: nothing is held).
        std::function<std::shared_ptr<LiveQuoteHolds>()> quotes;
        std::chrono::milliseconds chromeDelay{50};
        std::chrono::milliseconds showAgainAfter{2000};
    };

    static constexpr QSize kNormalSize{1100, 680};
    static constexpr QSize kMinimumSize{720, 480};
    static constexpr QSize kBinaryNormalSize{1280, 800};
    static constexpr QSize kBinaryMinimumSize{900, 560};

    explicit ChartWindowApp(Dependencies dependencies, QWidget* parent = nullptr);
    ~ChartWindowApp() override;

    Screen screen() const { return m_screen; }
    bool shown() const { return m_shown; }
    bool isBinaryTrade() const { return m_deps.args.isBinaryTrade(); }
    // The symbols whose live quotes this window holds (at most one).
    const QStringList& heldQuotes() const { return m_heldQuotes; }
    // Shows the main window and hides this one (the back button).
    QCoro::Task<> goBackToMainApp();
    // The window's session ends (its window closes next): the content goes with what it holds
    // of the session, the quotes are released, and nothing is built again.
    void endSession();

private:
    void start();
    void selectScreen();
    void startLiveQuotes();
    QSize normalSize() const;
    QCoro::Task<> showWindowWhenReady();
    QCoro::Task<> configureWindowChrome();
    QWidget* buildLoading(const QString& text, bool withBack);
    QWidget* buildContent();

    Dependencies m_deps;
    SessionSnapshot::Status m_status = SessionSnapshot::Status::other;
    Screen m_screen = Screen::loading;
    bool m_shown = false;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_noSession = nullptr;
    QWidget* m_chart = nullptr;
    bool m_sessionEnded = false;
    QStringList m_heldQuotes;
    // The session's holds the quotes are held with: released there, and with it when it has gone.
    std::weak_ptr<LiveQuoteHolds> m_quotesHeldBy;
    // What the window is titled: the arguments' title until the content names another.
    QString m_title;
};

} // namespace brakenvale
