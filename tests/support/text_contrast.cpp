/*
 * Judges from drawn pixels whether texts and focus rings stand out enough from what lies behind
 * them. Collectors walk a window, an item view, a menu or a combo box popup and turn each text
 * they find into a named rectangle in the coordinates of the window that will be drawn. The
 * checkers then grab that window once, hand each rectangle to a measuring function and gather
 * those below the minimum into one failure message. Rectangles stay in logical pixels until a
 * measuring function scales them by the picture's device pixel ratio, so areas must be collected
 * against the same window that is later grabbed. All the measuring rests on one contrast ratio,
 * which compares the focus drawings pixel by pixel as well.
 */
#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace brakenvale::test {

namespace {

// Each channel is turned from its gamma-coded value into linear light before the weighted sum. The
// weights add up to 1, so black gives 0 and white gives 1. Alpha is not read.
double contrastLuminance(const QColor& colour) {
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QString contrastShortText(const QString& text) {
    QString one = text.simplified();
    // A text of exactly 32 characters stays whole; a longer one becomes 31 characters and an
    // ellipsis, so the result never exceeds 32. Line breaks are already single spaces by now,
    // which keeps each failure entry on one line.
    if (one.size() > 32)
        one = one.left(31) + QChar(0x2026);
    return one;
}

QString contrastWidgetName(const QWidget* widget, const QString& text) {
    const QString name =
        widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
    return name + QStringLiteral(" \"") + contrastShortText(text) + QLatin1Char('"');
}

// The part of `inner` (widget coordinates) that shows on screen, in `window` coordinates.
QRect contrastShownArea(const QWidget* window, const QWidget* widget, const QRect& inner) {
    // The visible region is already clipped by the widget's ancestors, so a text scrolled partly
    // out keeps just its visible part and one scrolled out entirely gives an empty rectangle. The
    // bounding rectangle is used, so a hole in the middle of the region is not cut out.
    const QRect shown = inner & widget->visibleRegion().boundingRect();
    if (shown.isEmpty())
        return {};
    // Only the corner is mapped, as widgets within one window differ by an offset alone. `mapTo`
    // needs `window` to be the widget itself or one of its ancestors.
    return QRect(widget->mapTo(window, shown.topLeft()), shown.size());
}

// The text a widget shows, or nothing when it shows none this helper knows of.
QString contrastShownText(const QWidget* widget, QRect* inner) {
    *inner = widget->contentsRect();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // A label showing a picture has no text pixels to judge, so it counts as having no text.
        if (!label->pixmap().isNull())
            return {};
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        // Inside the rounded corners, where only the fill and the text show.
        *inner = widget->rect().adjusted(6, 6, -6, -6);
        return button->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        *inner = widget->rect().adjusted(2, 2, -2, -2);
        // An empty field is measured by its placeholder, which is thus held to the same minimum as
        // entered text.
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    }
    // QPlainTextEdit does not derive from QTextEdit, so each needs its own branch. The viewport's
    // geometry is in the edit's own coordinates, which leaves the frame and scroll bars outside
    // the area.
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        *inner = plain->viewport()->geometry().adjusted(2, 2, -2, -2);
        return plain->toPlainText().isEmpty() ? plain->placeholderText() : plain->toPlainText();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        *inner = rich->viewport()->geometry().adjusted(2, 2, -2, -2);
        return rich->toPlainText().isEmpty() ? rich->placeholderText() : rich->toPlainText();
    }
    return {};
}

} // namespace

// The order of the arguments does not matter, as the lighter one always goes on top. The added
// 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21, and two equal
// colours give 1.
double contrastRatio(const QColor& a, const QColor& b) {
    const double la = contrastLuminance(a);
    const double lb = contrastLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString focusRingShortfall(const QImage& focused, const QImage& unfocused, const QRect& box, int depth, double minimum,
                           double share) {
    const QImage on = focused.convertToFormat(QImage::Format_RGB32);
    const QImage off = unfocused.convertToFormat(QImage::Format_RGB32);
    if (on.size() != off.size())
        return QStringLiteral("the two drawings differ in size");
    // `box` comes in logical pixels while the images hold device pixels. At a ratio of 2, a box at
    // 10,5 of 100x30 is read at 20,10 as 200x60, and a depth of 4 becomes a band of 8.
    const double ratio = on.devicePixelRatio();
    const QRect area(QPoint(qRound(box.x() * ratio), qRound(box.y() * ratio)),
                     QSize(qRound(box.width() * ratio), qRound(box.height() * ratio)));
    const int band = std::max(1, qRound(depth * ratio));
    if (!on.rect().contains(area) || area.width() < 4 * band || area.height() < 4 * band)
        return QStringLiteral("the box %1,%2 %3x%4 lies outside the drawing or is too small")
            .arg(box.x())
            .arg(box.y())
            .arg(box.width())
            .arg(box.height());
    // Compares the same pixel in both drawings, not the ring with its surroundings, so a border
    // that is there without focus too does not count. One changed pixel anywhere in the band is
    // enough, which lets a thin ring sit at any depth within it.
    const auto shows = [&](QPoint edge, QPoint inward) {
        for (int d = 0; d < band; ++d) {
            const QPoint at = edge + inward * d;
            if (contrastRatio(on.pixelColor(at), off.pixelColor(at)) >= minimum)
                return true;
        }
        return false;
    };
    // Per side: the points read, the points without the ring, and the first of those.
    struct Side {
        const char* name;
        int points = 0;
        int missing = 0;
        QPoint first{};
    };
    std::array<Side, 4> sides{Side{"top"}, Side{"bottom"}, Side{"left"}, Side{"right"}};
    // The counter is raised only when the ring is absent, and its value before the raise tells
    // whether this is the first such point.
    const auto read = [&](Side& side, QPoint edge, QPoint inward) {
        ++side.points;
        if (!shows(edge, inward) && side.missing++ == 0)
            side.first = edge;
    };
    const int step = std::max(1, qRound(4 * ratio));
    // Starting and stopping two bands from the corners keeps the ring of the adjoining sides from
    // being taken for this one. A side 100 pixels long from 0, at ratio 1 and depth 4, is read at
    // 8, 12 and so on to 88, which is 21 points.
    for (int x = area.left() + 2 * band; x <= area.right() - 2 * band; x += step) {
        read(sides[0], QPoint(x, area.top()), QPoint(0, 1));
        read(sides[1], QPoint(x, area.bottom()), QPoint(0, -1));
    }
    for (int y = area.top() + 2 * band; y <= area.bottom() - 2 * band; y += step) {
        read(sides[2], QPoint(area.left(), y), QPoint(1, 0));
        read(sides[3], QPoint(area.right(), y), QPoint(-1, 0));
    }
    QStringList faults;
    for (const Side& side : sides)
        if (side.missing > side.points * (1 - share))
            faults << QStringLiteral("no focus ring at %1 of %2 points of the %3 edge, first at %4,%5 (needs %6:1)")
                          .arg(side.missing)
                          .arg(side.points)
                          .arg(QLatin1String(side.name))
                          .arg(side.first.x())
                          .arg(side.first.y())
                          .arg(minimum);
    return faults.join(QStringLiteral("; "));
}

MeasuredText measureText(const QImage& picture, const QRect& area) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const double ratio = image.devicePixelRatio();
    // The corner is rounded down and the size up, so a fractional scale does not shrink the area:
    // at 1.5, a left of 3 and a width of 5 become 4 and 8. The intersection keeps the pixel loops
    // inside the image.
    const QRect box = QRect(QPoint(int(std::floor(area.left() * ratio)), int(std::floor(area.top() * ratio))),
                            QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)))) &
                      image.rect();
    MeasuredText out;
    // An area outside the picture keeps the default ratio of 1, so it fails any minimum above 1
    // instead of passing unmeasured.
    if (box.isEmpty())
        return out;
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Forcing the top byte to opaque makes the key depend on red, green and blue alone.
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    out.background = QColor::fromRgb(background);
    out.ink = out.background;
    // The ink is the single strongest colour, so the blended pixels at a glyph's edge do not lower
    // the result. An area of one flat colour keeps that colour as its ink, at ratio 1.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        const QColor colour = QColor::fromRgb(it.key());
        const double r = contrastRatio(out.background, colour);
        if (r > out.ratio) {
            out.ratio = r;
            out.ink = colour;
        }
    }
    return out;
}

MeasuredText measureTextOnFill(const QImage& picture, const QRect& area) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const double ratio = image.devicePixelRatio();
    const QRect box = QRect(QPoint(int(std::floor(area.left() * ratio)), int(std::floor(area.top() * ratio))),
                            QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)))) &
                      image.rect();
    MeasuredText out;
    // Below three pixels either way there is no interior left once the edge is taken off, so the
    // result stays at ratio 1.
    if (box.width() < 3 || box.height() < 3)
        return out;
    const auto pixel = [&image](int x, int y) {
        return QColor::fromRgb(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] | 0xFF000000u);
    };
    QList<QColor> edge;
    for (int x = box.left(); x <= box.right(); ++x)
        edge << pixel(x, box.top()) << pixel(x, box.bottom());
    // The corners were taken with the top and bottom rows, so the side columns start one pixel in
    // and end one pixel early.
    for (int y = box.top() + 1; y < box.bottom(); ++y)
        edge << pixel(box.left(), y) << pixel(box.right(), y);
    // The ink is sought against one edge pixel, the top left corner, and only afterwards compared
    // with the whole edge.
    const QColor reference = edge.first();
    out.ink = reference;
    double farthest = 1;
    for (int y = box.top() + 1; y < box.bottom(); ++y)
        for (int x = box.left() + 1; x < box.right(); ++x) {
            const QColor colour = pixel(x, y);
            const double r = contrastRatio(reference, colour);
            if (r > farthest) {
                farthest = r;
                out.ink = colour;
            }
        }
    // Starts at the highest possible ratio and drops to the worst edge pixel. White text on a fill
    // whose edge runs from luminance 0.1 to 0.2 gives 1.05 / 0.15 = 7 at one end and 1.05 / 0.25 =
    // 4.2 at the other, and 4.2 is reported.
    out.ratio = 21;
    out.background = reference;
    for (const QColor& colour : edge) {
        const double r = contrastRatio(out.ink, colour);
        if (r < out.ratio) {
            out.ratio = r;
            out.background = colour;
        }
    }
    return out;
}

namespace {

// The rows a widget paints itself and publishes as `paintedRowTexts` (one text a row, top to
// bottom) and `paintedRowHeight`: each row's band inside its side padding, where the pixels of
// its text are read against the row's own background.
void contrastPaintedRows(const QWidget* window, const QWidget* widget, QList<TextArea>& out) {
    const QVariant texts = widget->property("paintedRowTexts");
    const int height = widget->property("paintedRowHeight").toInt();
    // Widgets that publish no such properties end here, which lets the caller try this on every
    // widget it visits.
    if (!texts.isValid() || height <= 0)
        return;
    const QStringList rows = texts.toStringList();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).trimmed().isEmpty())
            continue;
        // Rows are taken to start at the widget's top with equal heights: row 2 at height 24 in a
        // widget 200 wide is the band 8,50 of 184x20.
        const QRect area =
            contrastShownArea(window, widget, QRect(0, i * height, widget->width(), height).adjusted(8, 2, -8, -2));
        if (area.width() >= 3 && area.height() >= 3)
            out.append({contrastWidgetName(widget, rows.at(i)) + QStringLiteral(" row %1").arg(i), area});
    }
}

} // namespace

QList<TextArea> visibleTextAreas(const QWidget* window, const QWidget* subtree) {
    QList<TextArea> out;
    // `findChildren` returns descendants at every depth but not the widget itself, so `subtree` is
    // put in first.
    QList<const QWidget*> widgets{subtree};
    for (const QWidget* child : subtree->findChildren<QWidget*>())
        widgets.append(child);
    for (const QWidget* widget : widgets) {
        // Leaves out what is explicitly hidden somewhere below `window`, such as the pages of a
        // stack that are not current.
        if (!widget->isVisibleTo(window))
            continue;
        contrastPaintedRows(window, widget, out);
        QRect inner;
        const QString text = contrastShownText(widget, &inner);
        if (text.trimmed().isEmpty())
            continue;
        const QRect area = contrastShownArea(window, widget, inner);
        if (area.width() < 3 || area.height() < 3)
            continue;
        out.append({contrastWidgetName(widget, text), area});
    }
    return out;
}

QList<TextArea> itemTextAreas(const QWidget* window, const QAbstractItemView* view, int rows) {
    QList<TextArea> out;
    const QAbstractItemModel* model = view->model();
    if (model == nullptr)
        return out;
    const QWidget* viewport = view->viewport();
    // Asks for top-level rows alone, so the children of a tree's entries are not visited.
    for (int row = 0; row < std::min(rows, model->rowCount()); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            // A tick box or a mark alone is a control, not text.
            if (!std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
                continue;
            // `visualRect` answers in viewport coordinates, so the viewport, not the view, is the
            // widget to map from. A cell scrolled out of sight ends up empty and is dropped below.
            const QRect area = contrastShownArea(window, viewport, view->visualRect(index).adjusted(1, 1, -1, -1));
            if (area.width() >= 3 && area.height() >= 3)
                out.append(
                    {QStringLiteral("cell %1,%2 \"%3\"").arg(row).arg(column).arg(contrastShortText(text)), area});
        }
    if (const auto* table = qobject_cast<const QTableView*>(view)) {
        const QHeaderView* header = table->horizontalHeader();
        if (header->isVisible())
            for (int section = 0; section < header->count(); ++section) {
                const QString text = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
                if (text.trimmed().isEmpty() || header->isSectionHidden(section))
                    continue;
                // The section's position already takes horizontal scrolling into account. A
                // section at 100, 80 wide in a header 30 high, is read at 102,2 as 76x26.
                const QRect inner(header->sectionViewportPosition(section) + 2, 2, header->sectionSize(section) - 4,
                                  header->height() - 4);
                const QRect area = contrastShownArea(window, header->viewport(), inner);
                if (area.width() >= 3 && area.height() >= 3)
                    out.append({QStringLiteral("header \"%1\"").arg(contrastShortText(text)), area});
            }
    }
    return out;
}

namespace {

::testing::AssertionResult contrastMeasuredBy(MeasuredText (*measure)(const QImage&, const QRect&), QWidget* window,
                                              const QList<TextArea>& areas, double minimum, QImage* picture) {
    // One drawing serves all areas, and it is handed out before any check, so the caller has it
    // even when the result is a failure.
    const QImage drawn = window->grab().toImage();
    if (picture != nullptr)
        *picture = drawn;
    // An empty list fails, so a collector that found nothing cannot make a test pass.
    if (areas.isEmpty())
        return ::testing::AssertionFailure() << "no text to measure";
    QStringList faint;
    for (const TextArea& text : areas) {
        const MeasuredText measured = measure(drawn, text.area);
        // The small allowance keeps a ratio that equals the minimum from failing through
        // floating-point rounding.
        if (measured.ratio + 1e-9 < minimum)
            faint.append(QStringLiteral("%1 at %2,%3: %4 on %5 is %6:1")
                             .arg(text.name)
                             .arg(text.area.x())
                             .arg(text.area.y())
                             .arg(measured.ink.name(), measured.background.name())
                             .arg(measured.ratio, 0, 'f', 2));
    }
    if (faint.isEmpty())
        return ::testing::AssertionSuccess() << areas.size() << " texts measured";
    return ::testing::AssertionFailure() << faint.size() << " of " << areas.size() << " texts below " << minimum
                                         << ":1\n  " << faint.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace

::testing::AssertionResult textsReadable(QWidget* window, const QList<TextArea>& areas, double minimum,
                                         QImage* picture) {
    return contrastMeasuredBy(&measureText, window, areas, minimum, picture);
}

::testing::AssertionResult textsOnFillReadable(QWidget* window, const QList<TextArea>& areas, double minimum) {
    return contrastMeasuredBy(&measureTextOnFill, window, areas, minimum, nullptr);
}

::testing::AssertionResult allTextsReadable(QWidget* window, const QWidget* subtree, const QList<TextArea>& extra,
                                            double minimum) {
    QList<TextArea> areas = visibleTextAreas(window, subtree != nullptr ? subtree : window);
    areas.append(extra);
    return textsReadable(window, areas, minimum);
}

QList<TextArea> menuTextAreas(const QMenu* menu) {
    QList<TextArea> out;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || action->text().trimmed().isEmpty())
            continue;
        // The inset keeps the entry's outermost pixels out of the colour count.
        const QRect area = menu->actionGeometry(action).adjusted(2, 2, -2, -2);
        if (area.width() >= 3 && area.height() >= 3)
            out.append({QStringLiteral("menu entry \"%1\"").arg(contrastShortText(action->text())), area});
    }
    return out;
}

QWidget* openComboList(QComboBox* box, QList<TextArea>* areas, int rows) {
    box->showPopup();
    // Pending events are handled before the view's geometry is read, so that layout work queued by
    // opening the popup is done. The popup is still open on return, and new areas are added after
    // those already in the list.
    QCoreApplication::processEvents();
    QAbstractItemView* view = box->view();
    QWidget* popup = view->window();
    areas->append(itemTextAreas(popup, view, rows));
    return popup;
}

::testing::AssertionResult popupReadsInTheme(QWidget* popup, const QList<TextArea>& areas, bool dark) {
    QImage picture;
    ::testing::AssertionResult readable = textsReadable(popup, areas, 4.5, &picture);
    // Faint text is reported first; the theme's side is checked only once every area reads well,
    // on the same drawing.
    if (!readable)
        return readable;
    // The popup's own background, the commonest colour over the whole of it (an entry under the
    // pointer or the current one has the selection's fill).
    const QColor background = measureText(picture, QRect(QPoint(0, 0), popup->size())).background;
    // Lightness runs from 0 to 255 and is split in the middle: a #202020 background has 32, which
    // passes for the dark theme and fails for the light one.
    if ((background.lightness() < 128) == dark)
        return ::testing::AssertionSuccess() << areas.size() << " entries measured";
    return ::testing::AssertionFailure() << "drawn on " << background.name().toStdString() << " in the "
                                         << (dark ? "dark" : "light") << " theme";
}

} // namespace brakenvale::test
