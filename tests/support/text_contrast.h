#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

class QAbstractItemView;
class QComboBox;
class QMenu;
class QWidget;

namespace brakenvale::test {

// The contrast ratio of two opaque colours by their relative luminance (1 to 21).
double contrastRatio(const QColor& a, const QColor& b);

// One text area to measure, in the coordinates of the picture it is measured on.
struct TextArea {
    QString name;
    QRect area;
};

// What a picture shows in one text area: its background is the commonest colour there, its ink
// the pixel that stands out most from that background (the core of a glyph stroke).
struct MeasuredText {
    QColor background;
    QColor ink;
    double ratio = 1;
};
MeasuredText measureText(const QImage& picture, const QRect& area);

// What a picture shows in an area filled with a gradient, where no one colour of the fill is the
// commonest: the ink is the pixel that stands out most from the area's edge, and the background
// the edge pixel that stands out least from the ink (the lightest stop under white text). The
// area lies inside the fill, its edge clear of the text.
MeasuredText measureTextOnFill(const QImage& picture, const QRect& area);

// Where a focus indicator fails to show along the edge of `box`: `focused` and `unfocused` are the
// same drawing of a window with and without the keyboard on the widget at `box` (in the window's
// coordinates). At points along each side, clear of the corners, the band of `depth` pixels inside
// the edge is read, and the ring shows at a point when some pixel of the band changes by `minimum`
// or more between the two drawings. Empty when it shows at `share` of the points of every side (a
// mark of the widget's own that reaches its edge, an axis label, may stand under a few); else, per
// side that falls short, how many points lack it and the first of them.
QString focusRingShortfall(const QImage& focused, const QImage& unfocused, const QRect& box, int depth = 4,
                           double minimum = 3, double share = 0.9);

// The visible texts of `subtree` (labels, buttons, line and text edits with their text or
// placeholder, group titles) and the rows a painted list publishes as its `paintedRowTexts` and
// `paintedRowHeight` properties, in the coordinates of `window`, each named by its object name
// and text. Parts cut off by a scroll area are left out.
QList<TextArea> visibleTextAreas(const QWidget* window, const QWidget* subtree);

// The cells of the first `rows` rows of `view` that hold text, and its header sections, in the
// coordinates of `window`.
QList<TextArea> itemTextAreas(const QWidget* window, const QAbstractItemView* view, int rows = 4);

// Draws `window` and measures every area: success when each reaches `minimum`; the failure
// names each text below it with its measured colours. `picture`, when given, receives the drawing.
::testing::AssertionResult textsReadable(QWidget* window, const QList<TextArea>& areas, double minimum = 4.5,
                                         QImage* picture = nullptr);

// The same for texts on gradient fills, measured by `measureTextOnFill`.
::testing::AssertionResult textsOnFillReadable(QWidget* window, const QList<TextArea>& areas, double minimum = 4.5);

// The same for every visible text of `subtree` (the whole window when none is given) and the
// `extra` areas a painted control shows its texts in.
::testing::AssertionResult allTextsReadable(QWidget* window, const QWidget* subtree = nullptr,
                                            const QList<TextArea>& extra = {}, double minimum = 4.5);

// The entries of an open menu (the menu is its own window, so these are in its coordinates).
QList<TextArea> menuTextAreas(const QMenu* menu);

// Opens the list of `box` and returns the window it shows in; its first `rows` entries, in that
// window's coordinates, go to `areas`.
QWidget* openComboList(QComboBox* box, QList<TextArea>* areas, int rows = 4);

// Draws an open popup (a window of its own) and checks that each area reads at 4.5:1 or better
// and sits on a background of the theme's side: dark in the dark theme, light in the light one.
::testing::AssertionResult popupReadsInTheme(QWidget* popup, const QList<TextArea>& areas, bool dark);

} // namespace brakenvale::test
