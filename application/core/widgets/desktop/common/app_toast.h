#pragma once

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

namespace brakenvale {

enum class SnackBarTone { neutral, success, error, warning };
enum class ModernToastKind { success, error, warning, info };

ModernToastKind toastKindFor(SnackBarTone tone);
QString defaultToastTitle(SnackBarTone tone);
QColor toastAccent(ModernToastKind kind);

struct ToastOptions {
    QString message{};
    SnackBarTone tone = SnackBarTone::neutral;
    QString actionLabel{};
    std::optional<QColor> accentColor{};
    std::optional<QMargins> margin{};
    // A notice the person must have read (what a damaged file lost): it stays until closed; a
    // toast shown over it takes its place while it lasts, and the notice comes back after.
    bool staysUntilClosed = false;
};

// The title and message line a toast shows for its options.
struct ToastTexts {
    QString title{};
    QString message{};
};
ToastTexts toastTexts(const ToastOptions& options);

// The card width rule: available room, reserved width and the measured title and message.
// `measure(text, size, bold, room)` gives the laid-out width of a text at most `room` wide.
double toastCardWidth(double windowWidth, double marginLeft, double marginRight, const ToastTexts& texts,
                      bool compact);

// The one visible toast of a window. A new toast replaces the current one at once; each lasts
// the window's toast duration (4 s). Error toasts pass the window's suppression filter first.
class AppToast {
public:
    // Deferred: shown after the current event turn, when `context` still exists.
    static void show(QWidget* context, ToastOptions options);
    // At once.
    static void showNow(QWidget* context, ToastOptions options);
    static void dismiss(QWidget* context);
    // Dismisses the current toast of the window of `page` when a widget of `page` (or `page`
    // itself) raised it: what a page said goes with the page when the person leaves it. A toast
    // raised elsewhere (the session's notices, the connection), or by a widget of the page held in
    // a widget whose boolean property `chromeProperty` is set (the top bar the session keeps on
    // every page), stays; a notice that stays until closed, shown under a passing page toast,
    // comes back.
    static void dismissRaisedWithin(QWidget* page, const char* chromeProperty = nullptr);
    // The card shown now in the window of `context`, or null.
    static QWidget* current(QWidget* context);
    // Marks `widget` (a ticket's place button) as one no toast covers while it shows in an open
    // dialog of its window: a toast that would lie over it goes above it, or below it where there
    // is no room above.
    static void keepClear(QWidget* widget);
};

// The toast card; also used directly by order dialogs.
class ModernToastCard : public QWidget {
    Q_OBJECT

public:
    struct Options {
        ModernToastKind kind = ModernToastKind::info;
        QString title{};
        QString message{};
        std::optional<QColor> accentColor{};
        std::chrono::milliseconds duration{4000};
        std::optional<bool> dark{};
    };

    explicit ModernToastCard(Options options, QWidget* parent = nullptr);

    const Options& options() const { return m_options; }
    // The height that shows the whole title and message at `width`, wrapped (at most ten lines
    // of message).
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    // Takes `width` and the height that shows all of its text.
    void fitToWidth(int width);

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF closeRect() const;
    Options m_options;
    QPointF m_pressAt;
    qint64 m_shownAtMs = -1;
};

} // namespace brakenvale
