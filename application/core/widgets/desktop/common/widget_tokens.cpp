#include "core/widgets/desktop/common/widget_tokens.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"

namespace brakenvale::widget_tokens {

namespace {
QColor argb(quint32 value) {
    return QColor::fromRgba(value);
}
} // namespace

QColor fieldFill(bool dark) {
    return themeColor(ColorRole::hoverFill, dark);
}
QColor chromeBorder(bool dark) {
    return themeColor(ColorRole::divider, dark);
}
QColor accent(bool dark) {
    return themeColor(ColorRole::accent, dark);
}
QColor accentDeep(bool dark) {
    return themeColor(ColorRole::headerGradientEnd, dark);
}
QColor primaryText(bool dark) {
    return themeColor(ColorRole::cellText, dark);
}
QColor mutedText(bool dark) {
    return themeColor(ColorRole::mutedText, dark);
}
QColor surface(bool dark) {
    return themeColor(ColorRole::cardSurface, dark);
}
QColor navy() {
    return fixedColor(ColorRole::brandDeepBlue);
}
QColor weekendRed() {
    return fixedColor(ColorRole::priceFall);
}
// One grey in both themes: it marks what cannot be used (days out of range, a closed box) and is
// drawn faint, never as text that must be read.
QColor paleGrey() {
    return argb(0xFF788088);
}
QColor inactiveGrey() {
    return fixedColor(ColorRole::exportRule);
}
QColor errorRed() {
    return argb(0xFFF44336);
}
QColor weekdayBand() {
    return argb(0xFFC6DBE8);
}
QColor exportPillFill() {
    return argb(0xFFE8F4FA);
}
QColor white() {
    return fixedColor(ColorRole::onAccent);
}
QColor black() {
    return fixedColor(ColorRole::shadow);
}

QColor toastSuccess() {
    return argb(0xFF16A34A);
}
QColor toastError() {
    return argb(0xFFE5304A);
}
QColor toastWarning() {
    return argb(0xFFF59E0B);
}
QColor toastInfo() {
    return argb(0xFF3B6CF6);
}

QColor pdfBadgeStart() {
    return argb(0xFFFF6B5E);
}
QColor pdfBadgeEnd() {
    return argb(0xFFE11D48);
}
QColor sheetBadgeStart() {
    return argb(0xFF34D399);
}
QColor sheetBadgeEnd() {
    return argb(0xFF059669);
}

QColor mix(const QColor& a, const QColor& b, double t) {
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
                            float(lerp(a.blueF(), b.blueF())), float(lerp(a.alphaF(), b.alphaF())));
}

} // namespace brakenvale::widget_tokens

namespace brakenvale::widget_tokens {

TextStyle openSans(const OpenSansStyle& request) {
    OpenSansArgs args;
    args.color = request.color;
    args.fontSize = request.fontSize;
    args.fontWeight = request.fontWeight;
    args.letterSpacing = request.letterSpacing;
    TextStyle style = kNormalTextStyleOpenSans(args);
    if (request.letterSpacing != 0)
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, request.letterSpacing);
    return style;
}

} // namespace brakenvale::widget_tokens

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace brakenvale::widget_tokens {

namespace {

// Whether the person last moved through the controls with Tab (rather than the mouse): the
// rings show from a Tab press until the next press of a mouse button or a touch.
class KeyboardNavigationWatch : public QObject {
public:
    bool tabbing = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                tabbing = true;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            tabbing = false;
            break;
        default:
            break;
        }
        return false;
    }
};

// Installed on the application as it starts, before any window exists: installed on the first
// paint instead, the Tab presses that reach a control before anything was painted (a window
// shown and tabbed through at once) would be missed, and the first stop would wear no ring.
KeyboardNavigationWatch* keyboardNavigationWatch() {
    static QPointer<KeyboardNavigationWatch> watch;
    QCoreApplication* app = QCoreApplication::instance();
    if (!watch && app) {
        watch = new KeyboardNavigationWatch;
        watch->setParent(app);
        app->installEventFilter(watch);
    }
    return watch;
}

void startKeyboardNavigationWatch() {
    keyboardNavigationWatch();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startKeyboardNavigationWatch)

bool showsFocusRing(const QWidget* widget) {
    const KeyboardNavigationWatch* watch = keyboardNavigationWatch();
    return widget && widget->hasFocus() && watch && watch->tabbing;
}

void showFocusRings() {
    if (KeyboardNavigationWatch* watch = keyboardNavigationWatch())
        watch->tabbing = true;
    // The control that has the keyboard wears its ring at once; a control the style draws (a
    // style-sheet button) shows its focus once its window is marked as moved through by the
    // keyboard, as Qt marks it on a Tab press.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        focused->update();
    }
}

void paintFocusRing(QPainter& painter, const QRectF& box, double radius, bool dark) {
    paintFocusRing(painter, box, radius, ThemePalette(dark));
}

void paintFocusRing(QPainter& painter, const QRectF& box, double radius, const ThemePalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette.role(VisualRole::focus), 2));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter.setPen(QPen(palette.role(VisualRole::focusInner), 1));
    painter.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), std::max(0.0, radius - 2), std::max(0.0, radius - 2));
    painter.restore();
}

} // namespace brakenvale::widget_tokens

namespace brakenvale::widget_tokens {

QString thinScrollBarStyle(bool dark) {
    return thinScrollBarStyle(ThemePalette(dark));
}

QString thinScrollBarStyle(const ThemePalette& palette) {
    const QColor handle = palette.role(VisualRole::scrollHandle);
    const QColor hover = palette.role(VisualRole::scrollHandleHover);
    return QStringLiteral(
               "QScrollBar:vertical { width: 6px; background: transparent; margin: 2px 0; }"
               "QScrollBar:horizontal { height: 6px; background: transparent; margin: 0 2px; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
               "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 24px; }"
               "QScrollBar::handle:hover { background: %2; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(handle.name(QColor::HexArgb), hover.name(QColor::HexArgb));
}

} // namespace brakenvale::widget_tokens
