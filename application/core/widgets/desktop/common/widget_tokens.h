#pragma once

#include <QColor>

namespace brakenvale {

// Colours of the shared controls that the theme does not name (yet). Kept in one place so that
// no control holds a colour literal; each says what it is for. Pairs take the dark flag.
namespace widget_tokens {

QColor fieldFill(bool dark);    // 0xFF242424 / 0xFFEEF1F7: inputs, dropdown fields, bars
QColor chromeBorder(bool dark); // 0xFF333333 / 0xFFE5E8F1
QColor accent(bool dark);       // 0xFF5B8BFF / 0xFF2F6BFF
QColor accentDeep(bool dark);   // second stop of the accent gradient: 0xFF2F6BFF / 0xFF1B4FD6
QColor primaryText(bool dark);  // 0xFFE8EAED / 0xFF121729
QColor mutedText(bool dark);    // 0xFF9AA0A6 / 0xFF6A7390
QColor surface(bool dark);      // 0xFF1A1A1A / white
QColor navy();                  // 0xFF1F4A66, the deep header blue
QColor weekendRed();            // 0xFFFF0000
QColor paleGrey();              // 0xFF788088
QColor inactiveGrey();          // 0xFFBDBDBD
QColor errorRed();              // 0xFFF44336, input field errors
QColor weekdayBand();           // 0xFFC6DBE8
QColor exportPillFill();        // 0xFFE8F4FA
QColor white();
QColor black();

// Toasts.
QColor toastSuccess(); // 0xFF16A34A
QColor toastError();   // 0xFFE5304A
QColor toastWarning(); // 0xFFF59E0B
QColor toastInfo();    // 0xFF3B6CF6

// Export badges, gradient stops.
QColor pdfBadgeStart();   // 0xFFFF6B5E
QColor pdfBadgeEnd();     // 0xFFE11D48
QColor sheetBadgeStart(); // 0xFF34D399
QColor sheetBadgeEnd();   // 0xFF059669

// `a` mixed `t` (0..1) of the way towards `b`.
QColor mix(const QColor& a, const QColor& b, double t);

} // namespace widget_tokens
} // namespace brakenvale

#include "core/themes/text_styles.h"

#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace brakenvale {
class ThemePalette;
}

namespace brakenvale::widget_tokens {

// The few arguments of the Open Sans style the controls use, each with its default, so that
// controls name only what they change.
struct OpenSansStyle {
    QColor color = QColor::fromRgba(0xFF000000);
    double fontSize = 16;
    int fontWeight = 500;
    double letterSpacing = 0;
};

TextStyle openSans(const OpenSansStyle& request);

// The style sheet of the thin scroll bars of menus, lists and pages: a 6-pixel rounded handle on
// a clear track, no arrow buttons (instead of the platform's wide bar).
QString thinScrollBarStyle(bool dark);
QString thinScrollBarStyle(const ThemePalette& palette);

// The keyboard focus ring every custom-drawn control draws while it has the focus: an accent
// line around `box` with a light inner line, so it shows on accent fills and on plain ones.
void paintFocusRing(QPainter& painter, const QRectF& box, double radius, bool dark);
// The same ring in the colours of `palette` (the theme in force where it is drawn).
void paintFocusRing(QPainter& painter, const QRectF& box, double radius, const ThemePalette& palette);

// Whether `widget` wears its focus ring now: it has the focus, and the person moves through the
// controls with Tab (pressed since the last mouse press). A control focused by a click, by the
// window or by the program after a mouse action draws none, unless the program calls
// `showFocusRings` as it gives the keyboard to it.
bool showsFocusRing(const QWidget* widget);
// The rings show from now until the next mouse press, as after a Tab press: for a control the
// program gives the keyboard to where Enter acts on it (a dialog's default answer), so that the
// person sees what Enter does.
void showFocusRings();

} // namespace brakenvale::widget_tokens
