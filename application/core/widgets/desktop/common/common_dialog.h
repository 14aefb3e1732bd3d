#pragma once

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/dialog_geometry.h"

#include <QColor>
#include <QFrame>
#include <QMargins>
#include <QPointer>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

namespace brakenvale {

class WindowContext;

// Named parameters of `CommonDialog::show`, in the order of the frame's fields.
struct CommonDialogOptions {
    QString title{};
    QWidget* content = nullptr; // taken over by the dialog; deleted when none is made (a copy is open)
    // Used when `content` is null; receives the close function that removes the dialog
    // without running `onClose`.
    std::function<QWidget*(std::function<void()> close)> contentBuilder{};
    std::function<void()> onCancel{};
    std::function<void()> onSave{};
    std::function<void()> onClose{};
    // Runs whenever the dialog leaves the window, by any path (its own close, a registry close,
    // a replacement). Owners that keep an "open" flag clear it here.
    std::function<void()> onRemoved{};
    std::optional<double> width{};
    std::optional<double> height{};
    std::optional<double> minWidth{};
    std::optional<double> minHeight{};
    std::optional<bool> resizable{};
    std::optional<QColor> backgroundColor{};
    std::optional<QColor> headerColor{};
    bool showButtons = true;
    bool forceDark = false; // the dark theme whatever the window's theme
    QString cancelText = QStringLiteral("Cancel");
    QString saveText = QStringLiteral("Save");
    std::optional<QMargins> contentPadding{};
    std::optional<double> buttonWidth{};
    std::optional<double> buttonHeight{};
    bool scrollable = true;
    bool autoPop = true;
    QList<QWidget*> titleActions{};
    bool allowClose = true;
    bool showHeader = true;
    bool spreadButtons = false;
    bool dragFromBody = true;
    std::optional<QString> duplicateKey{};
    std::optional<bool> preventDuplicate{};
    // A modal dialog takes every mouse and keyboard input of its window until it leaves: a
    // barrier covers the page beneath it and keys, shortcuts and focus stay inside it.
    bool modal = false;
    // The card covers the whole window and follows its size, its content taking all of it (the
    // order ticket); position, width and height are then ignored.
    bool fillsWindow = false;
};

// The one dialog frame of the desktop screens: an overlay entry of the window (no barrier),
// movable by its header (and body when not resizable), resizable from its edges, kept inside
// the window. The window's registry remembers open dialogs in opening order and by key.
class CommonDialog : public QFrame {
    Q_OBJECT

public:
    // Opens a dialog in the window of `context`; returns it, or the existing one when a
    // dialog of the same key was brought to the front instead.
    static CommonDialog* show(QWidget* context, CommonDialogOptions options);

    // Closes the newest dialog without callbacks; false when none was open.
    static bool closeRecent(QWidget* context);
    // Closes every dialog of the window without callbacks.
    static void closeAll(QWidget* context);
    // Closes the dialogs of the mutually exclusive user actions, except `key`.
    static void closeByDuplicateKeysExcept(QWidget* context, const QString& key);
    // Closes the given dialogs (those still open) without callbacks.
    static void closeDialogs(const QList<QPointer<CommonDialog>>& dialogs);
    // Open dialogs of the window, oldest first.
    static QList<CommonDialog*> openDialogs(QWidget* context);

    // Shows a picker above every dialog of the window: `picker` gets a host placed on top of
    // the overlay (after the next frame) to open its own pop-up in, and the picker's result
    // is the result. Nothing when `context` is gone, the host went away, or the picker
    // failed; the host is removed in every case.
    template <class T>
    static QCoro::Task<std::optional<T>> showPickerOnTop(QWidget* context,
                                                         std::function<QCoro::Task<std::optional<T>>(QWidget*)> picker);

    static constexpr int kEntranceMs = 240;
    // A window shortcut with this property set to true still reaches the window while a modal
    // dialog holds its input (the window's Escape key, which decides for itself what to close).
    static constexpr const char* kReachesModalDialogs = "bvReachesModalDialogs";
    // A question built of its own content marks its answering button with this property set to
    // true: the keyboard starts on it, as on the default answer of the dialog's own buttons.
    static constexpr const char* kAnswerButton = "bvAnswerButton";

    ~CommonDialog() override;

    QString title() const { return m_options.title; }
    bool isResizable() const { return m_resizable; }
    bool isModal() const { return m_options.modal; }
    bool allowsClose() const { return m_options.allowClose; }
    // Gives the keyboard to the dialog: its first text field, else its answer (its ring showing,
    // since Enter presses it), else its first focusable control.
    void focusFirstField();
    QWidget* body() const { return m_body; }
    // The card as drawn in the window: the stored place clamped to the window's current size.
    QRectF frameRect() const { return m_drawn; }
    // Entrance progress from 0 to 1 (1 once it has played).
    double entranceProgress() const;
    // Ends the entrance at once (screenshots).
    void finishEntrance();

    // The frame close function: runs `onClose` and removes the dialog, unless `allowClose`
    // is false (then nothing happens).
    void closeFromFrame();
    // Moves by `delta` (the content's own drag handle uses this).
    void moveBy(QPointF delta);
    // The content would like `width`; honoured only when resizable.
    void requestPreferredWidth(double width);
    // One resize step (exposed for pointer handling and tests).
    void resizeBy(ResizeEdge edge, QPointF delta);

Q_SIGNALS:
    void removed();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab go round the dialog's own controls and never to the page behind it.
    bool focusNextPrevChild(bool next) override;
    // Closed holding the keyboard, the dialog hands it back to where it was when the dialog
    // opened.
    void hideEvent(QHideEvent* event) override;

private:
    CommonDialog(QWidget* window, CommonDialogOptions options);
    void build();
    void recolourTexts();
    // Stores `rect` (clamped) as the dialog's place and size, then draws it.
    void applyRect(const QRectF& rect);
    // Draws the stored place in the window as it is now: clamped again, a fixed width
    // recomputed, a dialog without a height as tall as its content.
    void placeInWindow();
    bool followsContent() const { return !m_resizable && !m_options.height; }
    double contentHeight() const;
    void placeHandles();
    void startEntrance();
    DialogGeometry geometryRules() const;
    void removeSelf();
    ThemePalette themePalette() const;
    void mountBarrier();
    bool isInside(const QObject* object) const;
    friend class DialogHeaderWidget;

    // Room around the card for the resize handles, which lie half outside it.
    static constexpr int kHandleRoom = 7;
    // Picker host: an overlay entry on top of every dialog (implemented in the .cpp).
    static QWidget* openPickerHost(QWidget* context);
    static QCoro::Task<bool> afterNextFrame(QPointer<QWidget> host);
    static void closePickerHost(QWidget* host);
    static void pickerFailed(const char* what);

    CommonDialogOptions m_options;
    bool m_resizable = false;
    QRectF m_rect;  // stored: changed only by moves, resizes and the preferred width
    QRectF m_drawn; // m_rect as the window's current size allows
    QWidget* m_body = nullptr;
    QWidget* m_padded = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_bar = nullptr;
    QList<QWidget*> m_handles;
    class DialogEntranceEffect* m_entrance = nullptr;
    bool m_dragging = false;
    bool m_movedByPerson = false;               // a card moved by the person keeps its place as it grows
    std::optional<ThemePalette> m_textsPalette; // the theme the plain texts were last coloured for
    QPointF m_lastPos;
    bool m_removedSent = false;
    QPointer<QWidget> m_barrier;
    bool m_placing = false;
    // Where the keyboard was when the dialog opened, then where it was when the dialog holding it
    // then had opened, and so on: the first of them still shown takes it back at the close.
    QList<QPointer<QWidget>> m_focusTrail;
};

template <class T>
QCoro::Task<std::optional<T>> CommonDialog::showPickerOnTop(
    QWidget* context, std::function<QCoro::Task<std::optional<T>>(QWidget*)> picker) {
    QPointer<QWidget> host = openPickerHost(context);
    if (!host)
        co_return std::nullopt;
    auto frame = afterNextFrame(host);
    const bool ready = co_await frame;
    std::optional<T> out;
    if (ready) {
        try {
            auto task = picker(host.data());
            out = co_await task;
        } catch (const std::exception& e) {
            pickerFailed(e.what());
            out.reset();
        } catch (...) {
            pickerFailed("not a standard exception");
            out.reset();
        }
    }
    closePickerHost(host.data());
    co_return out;
}

} // namespace brakenvale
