#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace brakenvale::test {

// One text (or glyph icon) a window shows, found from what its widgets paint rather than from
// what they hold: labels, buttons, fields and their placeholders, and every row, cell, header,
// chip and badge a widget or its delegate paints itself. `area` is in the window's coordinates,
// cut to the part of the widget on screen.
struct PaintedText {
    QString widget; // object name, or class name when it has none
    QString text;
    QRect area;
    // Large text (24 px, or 18.66 px bold) and icons that carry meaning read at 3:1; the rest at 4.5:1.
    double minimum = 4.5;
    bool icon = false;
};

// The texts the visible widgets of `window` paint, each widget drawn alone into a recorder of
// where its texts and its single-colour glyph pictures go. A glyph, a glyph picture or a text of
// symbols alone (a dash, an arrow) is an icon, read where it stands alone on a control. Left out:
// texts of disabled widgets and of controls drawn inactive (an `inactive` property set), texts
// with no letter or digit elsewhere (rules, bullets, separators), and texts another widget lies
// over, even in part (a page under an open dialog or list).
QList<PaintedText> paintedTexts(QWidget* window);

// One text below its minimum, with the colours measured from the window's drawn pixels: the
// background is the commonest colour of its area, the ink the pixel farthest from it.
struct ContrastShortfall {
    PaintedText text;
    QColor ink;
    QColor background;
    double ratio = 1;
};

// Draws `window` and measures every text `paintedTexts` finds on it; the ones below their
// minimum are returned, and how many were measured goes to `measured`.
QList<ContrastShortfall> contrastShortfalls(QWidget* window, int* measured = nullptr);

// The edges and states `window` draws that a person finds by their colour, measured from its
// drawn pixels at 3:1: the resting outline of each editable line edit that draws its frame, and
// of each input field that draws its own box around a frameless one, against the ground just
// outside it ("border"; the sign-in field's also while it has the keyboard, "focused border",
// since its outline is all that marks the focus), and each chosen option of a row of checkable tiles against each tile
// beside it that is not chosen ("chosen ..."), at the same points of their edges and grounds. A
// widget another lies over at a point read is left out there; how many were measured goes to
// `measured`.
QList<ContrastShortfall> edgeShortfalls(QWidget* window, int* measured = nullptr);

// "widget "text" at x,y: #ink on #background is 1.23:1 (needs 4.5)".
QString describe(const ContrastShortfall& shortfall);

// One text a visible widget of a window draws, as it is laid out, whether or not another widget
// lies over it. Areas are in the window's coordinates.
struct LaidText {
    QPointer<QWidget> widget;
    QString text;
    // The part of the line a person can see: cut to the widget, the painter's clip and every
    // widget around it up to the window.
    QRect shown;
    // The whole line as drawn, uncut, and cut to the painter's clip alone (a cell's bounds).
    QRect line;
    QRect painted;
    // The part of the line left once the widget's own bounds and the painter's clip cut it, and
    // the boxes around it up to the nearest scrolled view (beyond which scrolling brings it in).
    QRect reachable;
    double pixels = 0; // the size its glyphs are drawn at, in device pixels
    bool icon = false; // a glyph, a glyph picture or a text of symbols alone
};

// Every text and glyph the visible, enabled widgets of `window` draw, each widget drawn alone.
// A scroll area's viewport moves what it shows through its bounds, as do the widgets
// `scrollsWithView` names (a header row that follows a table's sideways scroll).
QList<LaidText> laidTexts(QWidget* window, const std::function<bool(const QWidget*)>& scrollsWithView = {});

} // namespace brakenvale::test
