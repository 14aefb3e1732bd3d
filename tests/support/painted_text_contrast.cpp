#include "tests/support/painted_text_contrast.h"

#include "tests/support/fixed_metrics_paint_device.h"
#include "tests/support/text_contrast.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRadioButton>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace brakenvale::test {

namespace {

// A glyph of the shipped icon font: reached by its ligature name ("search") or its private code
// point.
bool paintedIsIconGlyph(const QString& text, const QFont& font) {
    if (font.family().contains(QLatin1String("Material"), Qt::CaseInsensitive))
        return true;
    const QList<uint> codes = text.toUcs4();
    return !codes.isEmpty() &&
           std::all_of(codes.cbegin(), codes.cend(), [](uint c) { return (c >= 0xE000 && c <= 0xF8FF) || c == ' '; });
}

bool paintedHoldsWord(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// A picture of one colour on a clear ground (a glyph or a tinted icon), small enough to be an
// icon: a logo, a photo or a filled swatch is none.
bool paintedIsGlyphPicture(const QImage& picture, const QRectF& target) {
    if (target.width() < 6 || target.height() < 6 || target.width() > 64 || target.height() > 64)
        return false;
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    int clear = 0;
    QColor first;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) < 16) {
                ++clear;
                continue;
            }
            if (qAlpha(pixel) < 160)
                continue;
            const QColor colour = QColor::fromRgb(pixel);
            if (inked++ == 0) {
                first = colour;
                continue;
            }
            if (std::abs(colour.red() - first.red()) > 24 || std::abs(colour.green() - first.green()) > 24 ||
                std::abs(colour.blue() - first.blue()) > 24)
                return false;
        }
    }
    return inked > 4 && clear > (image.width() * image.height()) / 5;
}

struct RecordedText {
    QString text;
    QRectF area;           // in the drawn widget's coordinates, cut to the painter's clip
    double lineHeight = 0; // of the whole line, uncut
    bool large = false;
    bool icon = false;
    QRectF line;       // the whole line, uncut, in the drawn widget's coordinates
    QRectF clipped;    // the line cut to the painter's own clip alone (the widget's bounds left out)
    double pixels = 0; // the size the glyphs are drawn at, in device pixels
};

// Records where texts and glyph pictures are drawn, and draws nothing.
class PaintedTextEngine final : public QPaintEngine {
public:
    PaintedTextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF&) override {
        if (paintedIsGlyphPicture(pixmap.toImage(), target))
            record(QStringLiteral("icon"), target, false, true);
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override {
        if (paintedIsGlyphPicture(image, target))
            record(QStringLiteral("icon"), target, false, true);
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QString text = item.text();
        const QFont font = item.font();
        // A text of symbols alone (a dash, an arrow, a cross) reads as the icon font's glyphs do:
        // it carries meaning alone on a control (a minimise button), and is left out elsewhere
        // (rules, bullets, separators).
        const bool icon = paintedIsIconGlyph(text, font) || (!paintedHoldsWord(text) && !text.trimmed().isEmpty());
        // A text drawn in a clear ink (a label kept for its place, another layer drawing what it
        // says) shows nothing to read.
        if (painter() != nullptr && (painter()->pen().color().alpha() == 0 || painter()->opacity() <= 0))
            return;
        const double scale = painter() != nullptr ? std::abs(painter()->deviceTransform().m22()) : 1.0;
        const double pixels = QFontInfo(font).pixelSize() * scale;
        const bool bold = font.weight() >= QFont::Bold;
        const bool large = pixels >= 24 || (bold && pixels >= 18.66);
        record(text, QRectF(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent()), large, icon,
               pixels);
    }
    Type type() const override { return QPaintEngine::User; }

    QList<RecordedText> texts;

private:
    void record(const QString& text, const QRectF& logical, bool large, bool icon, double pixels = 0) {
        QRectF area = logical;
        QPainter* p = painter();
        if (p != nullptr)
            area = p->deviceTransform().mapRect(logical);
        const QRectF line = area;
        const double lineHeight = area.height();
        QRectF clipped = area;
        if (p != nullptr && p->hasClipping()) {
            const QRectF clip = p->deviceTransform().mapRect(p->clipBoundingRect());
            area &= clip;
            // The painter's own clip (a cell's bounds): an edge of the clip on the widget's edge
            // is the widget's bounds, which it gets drawn alone, and cuts nothing here.
            QRectF own = clip;
            const QRectF bounds(QPointF(0, 0), QSizeF(paintDevice()->width(), paintDevice()->height()));
            constexpr double far = 1 << 20;
            if (own.left() <= bounds.left() + 0.5)
                own.setLeft(-far);
            if (own.top() <= bounds.top() + 0.5)
                own.setTop(-far);
            if (own.right() >= bounds.right() - 0.5)
                own.setRight(far);
            if (own.bottom() >= bounds.bottom() - 0.5)
                own.setBottom(far);
            clipped &= own;
        }
        if (!systemClip().isEmpty())
            area &= QRectF(systemClip().boundingRect());
        if (keepAll || (area.width() >= 2 && area.height() >= 3))
            texts.append({text, area, lineHeight, large, icon, line, clipped, pixels});
    }

public:
    // Keeps a text however little of it shows (a line cut to nothing by its widget).
    bool keepAll = false;
};

class PaintedTextDevice final : public FixedMetricsPaintDevice {
public:
    explicit PaintedTextDevice(QSize size) : FixedMetricsPaintDevice(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QList<RecordedText>& texts() { return m_engine.texts; }
    void keepAll() { m_engine.keepAll = true; }

private:
    mutable PaintedTextEngine m_engine;
};

// A control a person presses or types into: an icon alone on it names what it does.
bool paintedIsControl(const QWidget* widget) {
    return widget->inherits("QAbstractButton") || (widget->focusPolicy() & Qt::ClickFocus) != 0 ||
           widget->cursor().shape() == Qt::PointingHandCursor;
}

QString paintedWidgetName(const QWidget* widget) {
    const QString type = QString::fromLatin1(widget->metaObject()->className());
    return widget->objectName().isEmpty() ? type : type + QLatin1Char('#') + widget->objectName();
}

// Whether what lies on top at `point` of `window` is `widget` or of its line (a child drawn over
// its own ground, or a parent when the widget lets the mouse through).
bool paintedShowsOnTop(QWidget* window, const QWidget* widget, const QPoint& point) {
    QWidget* top = window->childAt(point);
    if (top == nullptr)
        return widget == window;
    return top == widget || widget->isAncestorOf(top) || top->isAncestorOf(widget);
}

// The widget `held` refers to when it is one whose texts are read: it still exists, shows in
// `window` (not a window of its own) and is enabled and drawn active. Drawing a widget may
// polish, lay out or let go of others (a panel built on its first show, a strip that replaces
// its parts), so each is taken up only while it still exists.
QWidget* readableWidget(const QPointer<QWidget>& held, const QWidget* window) {
    QWidget* widget = held.data();
    if (widget == nullptr)
        return nullptr;
    // A widget of a window of its own inside this one (a popup's content) is that window's.
    if (widget != window && (widget->isWindow() || !window->isAncestorOf(widget) || !widget->isVisibleTo(window)))
        return nullptr;
    if (!widget->isEnabled() || widget->property("inactive").toBool())
        return nullptr;
    return widget;
}

// The window and every widget inside it, held so that one let go of meanwhile is seen to be.
QList<QPointer<QWidget>> heldWidgets(QWidget* window) {
    QList<QPointer<QWidget>> widgets{window};
    for (QWidget* child : window->findChildren<QWidget*>())
        widgets.append(child);
    return widgets;
}

} // namespace

QList<PaintedText> paintedTexts(QWidget* window) {
    QList<PaintedText> out;
    for (const QPointer<QWidget>& held : heldWidgets(window)) {
        QWidget* widget = readableWidget(held, window);
        if (widget == nullptr)
            continue;
        const QRect shown = widget->visibleRegion().boundingRect();
        if (shown.isEmpty())
            continue;
        PaintedTextDevice device(widget->size());
        widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        if (held.isNull())
            continue;
        // An icon beside a text of the same widget only decorates it; alone on a control it
        // carries the meaning (a close or a minimise button).
        const bool iconsMean =
            paintedIsControl(widget) && std::none_of(device.texts().cbegin(), device.texts().cend(),
                                                     [](const RecordedText& recorded) { return !recorded.icon; });
        for (const RecordedText& recorded : device.texts()) {
            if (recorded.icon && !iconsMean)
                continue;
            const QRect inside = recorded.area.toAlignedRect() & shown;
            // A line less than half of which shows (a row scrolled out at a list's edge) is read
            // once it is brought in, not there.
            if (inside.width() < 2 || inside.height() < 3 || inside.height() * 2 < recorded.lineHeight)
                continue;
            const QRect area(widget->mapTo(window, inside.topLeft()), inside.size());
            // A text another widget lies over, even in part (a page's row under a dialog's edge),
            // is not read there.
            const QRect core = area.adjusted(1, 1, -1, -1);
            if (!paintedShowsOnTop(window, widget, area.center()) ||
                !paintedShowsOnTop(window, widget, core.topLeft()) ||
                !paintedShowsOnTop(window, widget, core.topRight()) ||
                !paintedShowsOnTop(window, widget, core.bottomLeft()) ||
                !paintedShowsOnTop(window, widget, core.bottomRight()))
                continue;
            PaintedText text;
            text.widget = paintedWidgetName(widget);
            text.text = recorded.icon ? QStringLiteral("icon") : recorded.text.simplified();
            // A little of the ground around the glyphs, inside the part shown.
            const QRect padded =
                QRect(widget->mapTo(window, shown.topLeft()), shown.size()) & area.adjusted(-2, -2, 2, 2);
            text.area = padded;
            text.icon = recorded.icon;
            text.minimum = recorded.icon || recorded.large ? 3.0 : 4.5;
            out.append(text);
        }
    }
    return out;
}

namespace {

// The background is the commonest colour of the area, near colours taken together (the steps of
// a gradient behind the text count as one ground, at their mean); the ink is the pixel farthest
// from it.
MeasuredText paintedMeasure(const QImage& image, const QRect& area) {
    MeasuredText out;
    const QRect box = area & image.rect();
    if (box.isEmpty())
        return out;
    struct Bucket {
        int count = 0;
        qint64 red = 0, green = 0, blue = 0;
    };
    QHash<int, Bucket> buckets;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = line[x];
            Bucket& bucket = buckets[((qRed(pixel) >> 3) << 10) | ((qGreen(pixel) >> 3) << 5) | (qBlue(pixel) >> 3)];
            ++bucket.count;
            bucket.red += qRed(pixel);
            bucket.green += qGreen(pixel);
            bucket.blue += qBlue(pixel);
        }
    }
    const Bucket* most = nullptr;
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it)
        if (most == nullptr || it->count > most->count)
            most = &it.value();
    out.background =
        QColor(int(most->red / most->count), int(most->green / most->count), int(most->blue / most->count));
    out.ink = out.background;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor colour = QColor::fromRgb(line[x]);
            const double r = contrastRatio(out.background, colour);
            if (r > out.ratio) {
                out.ratio = r;
                out.ink = colour;
            }
        }
    }
    return out;
}

} // namespace

QList<ContrastShortfall> contrastShortfalls(QWidget* window, int* measured) {
    const QList<PaintedText> texts = paintedTexts(window);
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<ContrastShortfall> out;
    for (const PaintedText& text : texts) {
        const MeasuredText found = paintedMeasure(picture, text.area);
        if (found.ratio + 1e-9 < text.minimum)
            out.append({text, found.ink, found.background, found.ratio});
    }
    if (measured != nullptr)
        *measured = int(texts.size());
    return out;
}

namespace {

// The points of a tile compared with a neighbour's: across its left edge and its top edge at
// their middles, and inside two of its corners.
QList<QPoint> tilePoints(const QSize& size) {
    return {QPoint(0, size.height() / 2), QPoint(1, size.height() / 2), QPoint(2, size.height() / 2),
            QPoint(size.width() / 2, 1),  QPoint(size.width() / 2, 2),  QPoint(6, 6),
            QPoint(size.width() - 8, 8)};
}

// The outline a field shows (at rest, unless `what` says otherwise), read across its left edge at
// `middle` (in the window's coordinates): the pixel of the edge's first three farthest from the
// ground three pixels outside it, which its parent paints. False when either lies outside the
// picture or under another widget.
bool readOutline(QWidget* window, const QImage& picture, QWidget* field, int middle, QList<ContrastShortfall>& out,
                 const QString& what = QStringLiteral("border")) {
    const QPoint origin = field->mapTo(window, QPoint(0, 0));
    const QPoint ground(origin.x() - 3, middle);
    if (!picture.rect().contains(ground) || !picture.rect().contains(QPoint(origin.x() + 2, middle)) ||
        !paintedShowsOnTop(window, field, QPoint(origin.x() + 1, middle)) ||
        !paintedShowsOnTop(window, field->parentWidget(), ground))
        return false;
    const QColor around = picture.pixelColor(ground);
    QColor ink = around;
    double best = 1;
    for (int x = origin.x(); x <= origin.x() + 2; ++x) {
        const QColor edge = picture.pixelColor(x, middle);
        if (const double r = contrastRatio(edge, around); r > best) {
            best = r;
            ink = edge;
        }
    }
    if (best + 1e-9 < 3.0)
        out.append({{paintedWidgetName(field), what, QRect(origin, field->size()), 3.0, false}, ink, around, best});
    return true;
}

} // namespace

QList<ContrastShortfall> edgeShortfalls(QWidget* window, int* measured) {
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inside = picture.rect();
    QList<ContrastShortfall> out;
    int count = 0;
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly() || !edit->hasFrame() || edit->hasFocus() ||
            edit->width() < 24 || edit->height() < 16 || !edit->parentWidget())
            continue;
        if (readOutline(window, picture, edit, edit->mapTo(window, QPoint(0, edit->height() / 2)).y(), out))
            ++count;
    }
    // A field that draws its own rounded box around a frameless line edit (the desktop screens'
    // input field, and the sign-in form's): its box is the line edit's parent, and the outline is
    // read at the box's middle. The sign-in field marks the keyboard by its outline alone, so its
    // focused outline is read too ("focused border").
    for (QWidget* field : window->findChildren<QWidget*>()) {
        const bool signIn = field->inherits("brakenvale::CustomInputFieldAuth");
        if (!(signIn || field->inherits("brakenvale::CustomInputField")) || !field->isVisible() ||
            !field->parentWidget())
            continue;
        auto* edit = signIn ? field->findChild<QLineEdit*>()
                            : field->findChild<QLineEdit*>(QStringLiteral("CustomInputField-edit"));
        if (!edit || !edit->isVisible() || !edit->isEnabled() || edit->isReadOnly() || (edit->hasFocus() && !signIn) ||
            field->width() < 24 || !edit->parentWidget())
            continue;
        const QWidget* box = edit->parentWidget();
        if (readOutline(window, picture, field, box->mapTo(window, QPoint(0, box->height() / 2)).y(), out,
                        edit->hasFocus() ? QStringLiteral("focused border") : QStringLiteral("border")))
            ++count;
    }
    for (QAbstractButton* chosen : window->findChildren<QAbstractButton*>()) {
        if (!chosen->isVisible() || !chosen->isCheckable() || !chosen->isChecked() ||
            qobject_cast<QCheckBox*>(chosen) || qobject_cast<QRadioButton*>(chosen) || !chosen->parentWidget())
            continue;
        for (QAbstractButton* other :
             chosen->parentWidget()->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other == chosen || !other->isVisible() || !other->isEnabled() || !other->isCheckable() ||
                other->isChecked() || other->size() != chosen->size() || other->metaObject() != chosen->metaObject())
                continue;
            const QPoint a = chosen->mapTo(window, QPoint(0, 0));
            const QPoint b = other->mapTo(window, QPoint(0, 0));
            double best = 1;
            QColor ink;
            QColor ground;
            bool read = false;
            for (const QPoint& p : tilePoints(chosen->size())) {
                if (!inside.contains(a + p) || !inside.contains(b + p) || !paintedShowsOnTop(window, chosen, a + p) ||
                    !paintedShowsOnTop(window, other, b + p))
                    continue;
                read = true;
                const QColor mine = picture.pixelColor(a + p);
                const QColor theirs = picture.pixelColor(b + p);
                if (const double r = contrastRatio(mine, theirs); r >= best) {
                    best = r;
                    ink = mine;
                    ground = theirs;
                }
            }
            if (!read)
                continue;
            ++count;
            if (best + 1e-9 < 3.0)
                out.append({{paintedWidgetName(chosen), QStringLiteral("chosen ") + chosen->text().section(u'\n', 0, 0),
                             QRect(a, chosen->size()), 3.0, false},
                            ink,
                            ground,
                            best});
        }
    }
    if (measured != nullptr)
        *measured = count;
    return out;
}

namespace {

// Whether `widget` is the viewport of a scroll area: what it shows beyond its edges the scroll
// bars bring in.
bool isScrolledView(const QWidget* widget) {
    const auto* area =
        widget->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    return area != nullptr && area->viewport() == widget;
}

} // namespace

QList<LaidText> laidTexts(QWidget* window, const std::function<bool(const QWidget*)>& scrollsWithView) {
    const auto scrolls = [&](const QWidget* widget) {
        return isScrolledView(widget) || (scrollsWithView && scrollsWithView(widget));
    };
    QList<LaidText> out;
    for (const QPointer<QWidget>& held : heldWidgets(window)) {
        QWidget* widget = readableWidget(held, window);
        if (widget == nullptr)
            continue;
        // What shows of the widget, and what of it the boxes around it leave up to the nearest
        // scrolled view.
        const QPoint origin = widget->mapTo(window, QPoint(0, 0));
        const QRect own(origin, widget->size());
        QRect shown = own;
        QRect reach = own;
        bool scrolled = false;
        // The window's own holder (the button a popup drops from) lies outside it.
        for (const QWidget* around = widget == window ? nullptr : widget->parentWidget(); around != nullptr;
             around = around->parentWidget()) {
            const QRect box(around->mapTo(window, QPoint(0, 0)), around->size());
            shown &= box;
            scrolled = scrolled || scrolls(around);
            if (!scrolled)
                reach &= box;
            if (around == window)
                break;
        }
        if (shown.isEmpty())
            continue;
        PaintedTextDevice device(widget->size());
        device.keepAll();
        widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        if (held.isNull())
            continue;
        for (const RecordedText& recorded : device.texts()) {
            LaidText text;
            text.widget = widget;
            text.text = recorded.text.simplified();
            text.line = recorded.line.toAlignedRect().translated(origin);
            text.painted = recorded.clipped.toAlignedRect().translated(origin);
            text.shown = recorded.area.toAlignedRect().translated(origin) & shown;
            text.reachable = text.painted & reach;
            // What a scrolled view draws past its own bounds scrolling brings in; what the boxes
            // around it cut of what lies inside them, it does not.
            if (scrolls(widget) && text.reachable == (text.painted & own))
                text.reachable = text.painted;
            text.pixels = recorded.pixels;
            text.icon = recorded.icon;
            out.append(text);
        }
    }
    return out;
}

QString describe(const ContrastShortfall& shortfall) {
    QString shown = shortfall.text.text;
    if (shown.size() > 40)
        shown = shown.left(39) + QChar(0x2026);
    return QStringLiteral("%1 \"%2\" at %3,%4: %5 on %6 is %7:1 (needs %8)")
        .arg(shortfall.text.widget, shown)
        .arg(shortfall.text.area.x())
        .arg(shortfall.text.area.y())
        .arg(shortfall.ink.name(), shortfall.background.name())
        .arg(shortfall.ratio, 0, 'f', 2)
        .arg(shortfall.text.minimum, 0, 'g', 2);
}

} // namespace brakenvale::test
