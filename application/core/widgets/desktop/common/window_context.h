#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace brakenvale {

class CommonDialog;
class OverlayHost;

// What the shared controls keep once per top-level window: the overlay layer, the open-dialog
// registry, the confirm and no-internet flags, the current toast and its timer, the header
// filter toggle and the set of open dropdown lists. Found from any widget through its window,
// created on first use; two windows never share one.
class WindowContext : public QObject {
    Q_OBJECT

public:
    // Error-toast suppression: true means "do not show this error message". Wired by the
    // composition root to the session-end rule; none set means nothing is suppressed.
    using ToastSuppression = std::function<bool(const QString& message)>;

    static WindowContext* of(const QWidget* widget);

    OverlayHost* overlay() const { return m_overlay; }

    // Open-dialog registry, oldest first.
    struct TrackedDialog {
        QPointer<CommonDialog> dialog{};
        std::function<void()> onClose{};
    };
    QList<QPointer<CommonDialog>> activeDialogs;
    QHash<QString, TrackedDialog> openByDuplicateKey;

    // What the rail's export saves while a dialog that shows a list of its own is in front of the
    // page: that dialog's list, the newest first, for as long as its `owner` lives; none, the
    // page's. `run` is handed true for the PDF, false for the spreadsheet.
    struct DialogExport {
        QPointer<QObject> owner{};
        std::function<QCoro::Task<void>(bool pdf)> run;
    };
    QList<DialogExport> dialogExports;
    // The newest dialog export whose owner lives (those gone are forgotten); none when no such
    // dialog is open.
    std::optional<DialogExport> frontDialogExport();

    bool confirmOpen = false;
    bool noInternetShowing = false;

    // Toasts.
    QPointer<QWidget> currentToast;
    // The widget that raised the current toast and each widget holding it, so that the toast can
    // be told to belong to a page even once the raiser itself is gone.
    QList<QPointer<QWidget>> currentToastRaisers{};
    QTimer toastTimer;
    std::chrono::milliseconds toastDuration{4000};
    ToastSuppression toastSuppression;
    // Shows again the notice that stays until closed, when a passing toast took its place.
    std::function<void()> heldNotice;

    // Dropdowns: force-close operations of the open lists, and the keyboard travel flag.
    QHash<QObject*, std::function<void()>> openDropdowns;
    bool openOnFocusArrival = false;

    // Header filters shown (true at start).
    bool headerFiltersVisible() const { return m_headerFiltersVisible; }
    void setHeaderFiltersVisible(bool visible);
    bool toggleHeaderFilters();

Q_SIGNALS:
    void headerFiltersVisibleChanged(bool visible);

private:
    explicit WindowContext(QWidget* window);

    OverlayHost* m_overlay;
    bool m_headerFiltersVisible = true;
};

} // namespace brakenvale
