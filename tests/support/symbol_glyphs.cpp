/*
 * Finds texts in a widget tree that hold characters from the symbol and emoji ranges, in two
 * passes. The first asks labels, buttons and menus for their texts and can name the widget; the
 * second renders the tree onto a device that records text instead of drawing it, which also
 * catches what widgets paint themselves. The assertion at the end turns the combined list into a
 * test result.
 */
#include "tests/support/symbol_glyphs.h"

#include "tests/support/fixed_metrics_paint_device.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>
#include <QWidget>

namespace brakenvale::test {

namespace {

// Works on whole code points: an emoji such as U+1F600 takes two UTF-16 units, and neither unit
// alone falls in the ranges.
bool holdsSymbolGlyph(const QString& text) {
    const QList<uint> codes = text.toUcs4();
    return std::any_of(codes.cbegin(), codes.cend(), [](uint c) { return needsSymbolFont(char32_t(c)); });
}

// Records the texts drawn on it and draws nothing.
class TextRecordingEngine final : public QPaintEngine {
public:
    // Claims every feature so that QPainter passes its drawing on as it is and does not emulate
    // what an engine lacks.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts.append(item.text()); }
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
};

class TextRecordingDevice final : public FixedMetricsPaintDevice {
public:
    explicit TextRecordingDevice(QSize size) : FixedMetricsPaintDevice(size) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QStringList& texts() const { return m_engine.texts; }

private:
    // Mutable because `paintEngine` is const yet has to hand out an engine that can be written to.
    mutable TextRecordingEngine m_engine;
};

QString symbolGlyphsWidgetName(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

} // namespace

bool needsSymbolFont(char32_t c) {
    // The right arrow U+2192 falls in the first range, while the minus U+2212 and infinity U+221E
    // lie in the gap between 0x21FF and 0x2300.
    return (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2300 && c <= 0x23FF) || (c >= 0x25A0 && c <= 0x27BF) ||
           (c >= 0x2900 && c <= 0x2BFF) || (c >= 0x1F000 && c <= 0x1FAFF) || c == 0xFE0F;
}

QStringList textsNeedingSymbolFont(QWidget* root) {
    QStringList out;
    QList<QWidget*> widgets{root};
    widgets.append(root->findChildren<QWidget*>());
    for (QWidget* widget : widgets) {
        // Visibility is judged relative to `root`, so the check also works when `root` itself has
        // not been shown.
        if (!widget->isVisibleTo(root) && widget != root)
            continue;
        QStringList shown;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            shown << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            shown << button->text();
        if (const auto* menu = qobject_cast<const QMenu*>(widget))
            for (const QAction* action : menu->actions())
                shown << action->text();
        for (const QString& text : shown)
            if (holdsSymbolGlyph(text))
                out << symbolGlyphsWidgetName(widget) + QStringLiteral(": ") + text;
    }
    // The texts the widgets paint, in whatever font each uses; a private code point of the icon
    // font is no symbol character, so those pass by themselves.
    TextRecordingDevice device(root->size());
    // Draws the children without the window background. A label's text can be listed twice, once
    // under its name and once as painted.
    root->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    for (const QString& text : device.texts())
        if (holdsSymbolGlyph(text))
            out << QStringLiteral("painted: ") + text;
    return out;
}

::testing::AssertionResult drawsNoSymbolGlyph(QWidget* root) {
    const QStringList found = textsNeedingSymbolFont(root);
    if (found.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "texts that need a symbol font:\n  "
                                         << found.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace brakenvale::test
