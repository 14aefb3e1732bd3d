/*
 * Shows a drawn tray with an optional message below it, both centred vertically between two
 * stretches. The size of the drawing comes from layoutFor, which resizeEvent applies again
 * whenever the widget's own size changes. Colours come from the theme: the drawing looks them up
 * at each paint, while the message keeps them in its palette and needs applyTheme on every change.
 */
#include "core/widgets/mobile/empty_data_lottie.h"

#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/mobile/mobile_palette.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

constexpr double kUnboundedWidth = 320;
constexpr double kUnboundedHeight = 400;
constexpr double kWindowRatio = 0.58;

} // namespace

// The picture's window. No animation player is available to the desktop build, so the window
// shows a still drawing of an empty tray in place of the animation's first frame.
class EmptyDataLottie::Picture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemePalette palette = ThemePalette::of(this);
        const QColor line = palette.color(ColorRole::mutedText);
        // Leaves 60% of the width and 63% of the height for the tray, placed a little below the
        // middle.
        const QRectF area = QRectF(rect()).adjusted(width() * 0.2, height() * 0.25, -width() * 0.2, -height() * 0.12);
        QPainterPath tray;
        tray.moveTo(area.left(), area.center().y());
        tray.lineTo(area.left() + area.width() * 0.18, area.top());
        tray.lineTo(area.right() - area.width() * 0.18, area.top());
        tray.lineTo(area.right(), area.center().y());
        tray.lineTo(area.right(), area.bottom());
        tray.lineTo(area.left(), area.bottom());
        tray.closeSubpath();
        painter.fillPath(tray, palette.color(ColorRole::hoverFill));
        painter.setPen(QPen(line, 1.5));
        painter.drawPath(tray);
        // Joins the two side corners at half height, which sets the front of the tray apart from
        // its sloping upper part.
        painter.drawLine(QPointF(area.left(), area.center().y()), QPointF(area.right(), area.center().y()));
    }
};

// With neither side given, the size is min(0.48 * 320, 0.42 * 400) = min(153.6, 168) = 153.6, and
// the window is 153.6 by about 89.1. A very small area still yields 96, so the picture can be
// larger than the room.
EmptyDataLottie::Layout EmptyDataLottie::layoutFor(std::optional<double> width, std::optional<double> height) {
    const double w = width.value_or(kUnboundedWidth);
    const double h = height.value_or(kUnboundedHeight);
    const double size = qBound(96.0, qMin(0.48 * w, 0.42 * h), 200.0);
    return {size, QSizeF(size, kWindowRatio * size)};
}

EmptyDataLottie::EmptyDataLottie(const QString& message, QWidget* parent)
    : QWidget(parent), m_picture(new Picture(this)), m_message(new QLabel(this)) {
    setObjectName(QStringLiteral("emptyDataLottie"));
    m_picture->setObjectName(QStringLiteral("emptyDataPicture"));
    m_message->setObjectName(QStringLiteral("emptyDataMessage"));
    // Markup in a message is shown as typed instead of being interpreted.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    OpenSansArgs args;
    args.fontSize = 13;
    args.fontWeight = 600;
    m_message->setFont(kNormalTextStyleOpenSans(args).font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_message);
    layout->addStretch(1);
    setMessage(message);
    applyTheme();
    relayout();
}

void EmptyDataLottie::setMessage(const QString& message) {
    m_message->setText(message.trimmed());
    // A blank message hides the label, so the layout centres the picture alone.
    m_message->setVisible(!message.trimmed().isEmpty());
}

EmptyDataLottie::Layout EmptyDataLottie::currentLayout() const {
    return layoutFor(width(), height());
}

void EmptyDataLottie::relayout() {
    const QSizeF window = currentLayout().window;
    // The fixed size keeps the layout from stretching the picture; it has to be set anew for each
    // size of the widget.
    m_picture->setFixedSize(qRound(window.width()), qRound(window.height()));
}

void EmptyDataLottie::applyTheme() {
    QPalette palette = m_message->palette();
    // Only the text colour is replaced; the label's other palette entries stay as they were.
    palette.setColor(QPalette::WindowText, ThemePalette::of(this).role(VisualRole::emptyStateText));
    m_message->setPalette(palette);
}

void EmptyDataLottie::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void EmptyDataLottie::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyTheme();
    auto* controller = ThemeController::of(this);
    // Showing the widget again finds the same controller and adds no second connection, so one
    // theme change triggers one refresh. The update call also repaints the picture, which lies
    // within this widget's area.
    if (controller && controller != m_themeController) {
        m_themeController = controller;
        connect(controller, &ThemeController::darkChanged, this, [this] {
            applyTheme();
            update();
        });
    }
}

} // namespace brakenvale
