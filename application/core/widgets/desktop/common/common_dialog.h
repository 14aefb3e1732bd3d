#pragma once

#include "core/widgets/desktop/common/dialog_geometry.h"

#include <QColor>
#include <QFrame>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <optional>

namespace brakenvale {

class WindowContext;

// Named parameters of `CommonDialog::show`, in the order of the frame's fields.
struct CommonDialogOptions {
    QString title{};
    QWidget* content = nullptr; // taken over by the dialog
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
    bool isDarkMode = false;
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

    ~CommonDialog() override;

    QString title() const { return m_options.title; }
    bool isResizable() const { return m_resizable; }
    bool isModal() const { return m_options.modal; }
    bool allowsClose() const { return m_options.allowClose; }
    // Gives the keyboard to the dialog: its first text field, else its first focusable control.
    void focusFirstField();
    QWidget* body() const { return m_body; }
    QRectF frameRect() const { return m_rect; }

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
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CommonDialog(QWidget* window, CommonDialogOptions options);
    void build();
    void applyRect(const QRectF& rect);
    DialogGeometry geometryRules() const;
    std::optional<ResizeEdge> edgeAt(QPoint pos) const;
    void removeSelf();
    bool dark() const;
    void mountBarrier();
    bool isInside(const QObject* object) const;
    friend class DialogHeaderWidget;

    CommonDialogOptions m_options;
    bool m_resizable = false;
    QRectF m_rect;
    QWidget* m_body = nullptr;
    QWidget* m_header = nullptr;
    std::optional<ResizeEdge> m_resizeEdge{};
    bool m_dragging = false;
    QPointF m_lastPos;
    bool m_removedSent = false;
    QPointer<QWidget> m_barrier;
};

} // namespace brakenvale
