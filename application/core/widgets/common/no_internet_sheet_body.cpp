/*
 * Builds and paints the sheet that tells the user the connection is lost, from small hand-painted
 * widgets stacked in a column. Retry only sends a request to the connectivity source; the button
 * changes when the source reports its checking flag back through the state signal. Text colours
 * are written into the label palettes and refreshed when the sheet is shown and when the theme
 * flips. The body itself paints nothing, so only the panel and its children are visible.
 */
#include "core/widgets/common/no_internet_sheet_body.h"

#include "core/themes/box_shadow.h"
#include "core/themes/color_plt.h"
#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/mobile/bv_button.h"
#include "core/widgets/mobile/mobile_palette.h"
#include "core/widgets/mobile/sheet_safe_bottom.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

constexpr double kTopRadius = 24;
constexpr double kSheetGap = 12;
constexpr int kSignSize = 72;
constexpr int kIconSize = 34;

// The drag handle: a fully rounded 40 × 4 bar.
class DragHandle : public QWidget {
public:
    // The corner radius of 2 used in painting is half of this height; a change to the height needs
    // a matching radius to keep the ends round.
    explicit DragHandle(QWidget* parent) : QWidget(parent) { setFixedSize(40, 4); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 2, 2);
        painter.fillPath(path, ThemePalette::of(this).role(VisualRole::sheetHandle));
    }
};

// The offline sign: a tinted circle holding a Wi-Fi-off glyph.
class OfflineSign : public QWidget {
public:
    explicit OfflineSign(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("noInternetSign"));
        setFixedSize(kSignSize, kSignSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor red = MobilePalette::offlineRed();
        // The one-unit outline is centred on the ellipse's edge, so half a unit of inset on each
        // side keeps it from being cut off at the widget's border.
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient fill(circle.topLeft(), circle.bottomRight());
        fill.setColorAt(0, withOpacity(red, 0.18));
        fill.setColorAt(1, withOpacity(MobilePalette::offlineSignShade(), 0.12));
        painter.setBrush(fill);
        painter.setPen(QPen(withOpacity(red, 0.25), 1));
        painter.drawEllipse(circle);

        // Wi-Fi waves with a slash through them, in a 34-unit square.
        const QRectF icon(QPointF(0, 0), QSizeF(kIconSize, kIconSize));
        // Moves the origin so that the glyph below can be laid out in its own coordinates, from 0
        // to 34, and still land in the middle of the circle.
        painter.translate(rect().center() - icon.center() + QPointF(0.5, 0.5));
        QPen pen(red, 3);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The waves share this centre, at (17, 28) in the glyph's square; the largest radius of 24
        // therefore reaches up to y = 4.
        const QPointF base(icon.center().x(), icon.bottom() - 6);
        for (double radius : {24.0, 16.0, 8.0}) {
            const QRectF arc(base.x() - radius, base.y() - radius, 2 * radius, 2 * radius);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock:
            // this starts at 45 degrees and sweeps 90, a quarter circle centred on the top.
            painter.drawArc(arc, 45 * 16, 90 * 16);
        }
        // The brush was off for the arcs and is filled again for the dot at their centre.
        painter.setBrush(red);
        painter.drawEllipse(base, 1.5, 1.5);
        // With the 34-unit square the slash runs from (5, 4) to (29, 32).
        painter.drawLine(QPointF(icon.left() + 5, icon.top() + 4), QPointF(icon.right() - 5, icon.bottom() - 2));
    }
};

// The sheet panel: rounded top corners, the sheet gradient, a border on three sides and the
// dialog shadow.
class SheetPanel : public QWidget {
public:
    explicit SheetPanel(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("noInternetSheetPanel")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemePalette palette = ThemePalette::of(this);
        // The top and sides are inset by half a unit for the border line; the bottom is not, as no
        // border is drawn there.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
        // Painted first, so that the panel's fill lies over the shadow.
        paintShadow(painter, box, kTopRadius, ColorPlt::mobileDialogShadows(palette));

        QPainterPath outline; // top, left and right sides only
        outline.moveTo(box.bottomLeft());
        outline.lineTo(box.left(), box.top() + kTopRadius);
        // Starts at nine o'clock (180 degrees) and sweeps clockwise to twelve; the negative sweep
        // is what makes it clockwise. The right corner below goes on from twelve to three o'clock.
        outline.arcTo(QRectF(box.left(), box.top(), 2 * kTopRadius, 2 * kTopRadius), 180, -90);
        outline.lineTo(box.right() - kTopRadius, box.top());
        outline.arcTo(QRectF(box.right() - 2 * kTopRadius, box.top(), 2 * kTopRadius, 2 * kTopRadius), 90, -90);
        outline.lineTo(box.bottomRight());
        // The fill needs a closed shape, but closing the outline itself would add a border along
        // the bottom, so a copy is closed.
        QPainterPath shape = outline;
        shape.closeSubpath();

        const QList<QColor> stops = ColorPlt::mobileSheetGradient(palette);
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        // Spreads the colours evenly: three land at 0, 0.5 and 1. A single colour goes to 0, which
        // avoids dividing by zero.
        for (qsizetype i = 0; i < stops.size(); ++i)
            gradient.setColorAt(stops.size() > 1 ? double(i) / double(stops.size() - 1) : 0, stops.at(i));
        painter.fillPath(shape, gradient);
        painter.setPen(QPen(ColorPlt::mobileDialogBorder(palette), 1));
        painter.drawPath(outline);
    }
};

} // namespace

// The order matters towards the end: the retry button and both labels must exist before the
// checking state and the theme are applied, since those methods use them without a null test.
NoInternetSheetBody::NoInternetSheetBody(ConnectivityStateSource& connectivity, QWidget* parent)
    : QWidget(parent), m_connectivity(&connectivity) {
    setObjectName(QStringLiteral("noInternetSheetBody"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    // This margin lies outside the panel, so the strip beneath it stays transparent.
    outer->setContentsMargins(0, 0, 0, qRound(sheetSafeBottomPadding(kSheetGap, 0, sheetNavBarInset(this))));

    auto* panel = new SheetPanel(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(0);
    column->addWidget(new DragHandle(panel), 0, Qt::AlignHCenter);
    column->addSpacing(18);
    column->addWidget(new OfflineSign(panel), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    // The object names of the two labels are how applyTheme finds them; a renamed label must be
    // renamed there too.
    column->addWidget(makePlainLabel(QStringLiteral("No Internet Connection"),
                                     {.font = kNormalTextStyleOpenSans({.fontSize = 18, .fontWeight = 800}).font,
                                      .alignment = Qt::AlignCenter,
                                      .wordWrap = true,
                                      .objectName = QStringLiteral("noInternetTitle")},
                                     panel));
    column->addSpacing(8);
    // The escape is a non-breaking hyphen, which keeps the word whole when the message wraps.
    column->addWidget(makePlainLabel(QStringLiteral("Please check your Wi\u2011Fi or mobile data and try again."),
                                     {.font = kNormalTextStyleOpenSans({.fontSize = 13, .fontWeight = 500}).font,
                                      .alignment = Qt::AlignCenter,
                                      .wordWrap = true,
                                      .objectName = QStringLiteral("noInternetMessage")},
                                     panel));
    column->addSpacing(20);

    BvButtonOptions retry;
    retry.label = QStringLiteral("Retry");
    retry.height = 44;
    retry.radius = 12;
    retry.type = BtnType::filled;
    retry.semanticsId = QStringLiteral("no_internet_retry");
    m_retry = new BvButton(retry, nullptr, panel);
    column->addWidget(m_retry);
    column->addSpacing(6);
    outer->addWidget(panel);

    // The source is held by a guarded pointer, so a tap after it has gone does nothing.
    connect(m_retry, &BvButton::tapped, this, [this] {
        if (m_connectivity)
            m_connectivity->requestRecheck();
    });
    connect(m_connectivity, &ConnectivityStateSource::stateChanged, this,
            [this](const ConnectivityState& state) { applyChecking(state.checking); });
    // A check may already be running when the sheet is built, and no signal would announce it, so
    // the current flag is read once.
    applyChecking(m_connectivity->state().checking);
    applyTheme();
}

void NoInternetSheetBody::applyChecking(bool checking) {
    // Both the remembered flag and the button's own loading state must agree before the work is
    // skipped. A new body with no check running returns here, as both are false.
    if (checking == m_checking && m_retry->options().loading == checking)
        return;
    m_checking = checking;
    m_retry->setDisabled(checking);
    m_retry->setLoading(checking);
}

void NoInternetSheetBody::applyTheme() {
    const QColor text = ThemePalette::of(this).role(VisualRole::title);
    for (const char* name : {"noInternetTitle", "noInternetMessage"}) {
        auto* label = findChild<QLabel*>(QLatin1String(name));
        // Changes one colour in a copy of the label's palette, leaving its other roles as they
        // were.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, text);
        label->setPalette(palette);
    }
}

void NoInternetSheetBody::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The constructor may have run before the body was in its final window, so the colours are
    // resolved again now.
    applyTheme();
    auto* controller = ThemeController::of(this);
    // The sheet can be shown more than once; comparing with the remembered controller avoids a
    // second connection to the same one.
    if (controller && controller != m_themeController) {
        m_themeController = controller;
        connect(controller, &ThemeController::darkChanged, this, [this] {
            applyTheme();
            update();
        });
    }
}

void NoInternetSheetBody::paintEvent(QPaintEvent*) {}

} // namespace brakenvale
