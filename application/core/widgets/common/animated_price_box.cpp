/*
 * Paints a price text centred in a fixed-size box and fills the box with a rise or fall colour for
 * a short time after a move. setPrice works out the move, startFlash records it, publishes it as
 * the visual-state property and starts the single-shot timer, and the timer's end puts both back
 * to rest. Painting reads only the stored text and flash, so each change to them is followed by
 * update().
 */
#include "core/widgets/common/animated_price_box.h"

#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/number_readers.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brakenvale {

AnimatedPriceBox::AnimatedPriceBox(const QString& text, std::optional<double> value, std::optional<double> width,
                                   std::optional<double> height, QWidget* parent)
    : QWidget(parent), m_text(text), m_lastValue(value),
      m_size(qRound(width.value_or(110)), qRound(height.value_or(45))) {
    setObjectName(QStringLiteral("animatedPriceBox"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(m_size);
    // The painted price is what a screen reader (and a test reading the screen) hears.
    setAccessibleName(m_text);
    m_flashTimer.setSingleShot(true);
    m_flashTimer.setInterval(kFlashDuration);
    // The timer is a member: a box that has left the screen takes its pending end with it.
    connect(&m_flashTimer, &QTimer::timeout, this, [this] {
        m_flash = Flash::none;
        setProperty(kVisualStateProperty, visualStateName(VisualState::neutral));
        update();
    });
}

void AnimatedPriceBox::setFlashDuration(std::chrono::milliseconds duration) {
    // On a flash already running, this starts the countdown again with the new duration.
    m_flashTimer.setInterval(duration);
}

std::optional<double> AnimatedPriceBox::parsePriceText(const QString& text) {
    return realFromText(text, NumberText::grouped);
}

AnimatedPriceBox::Flash AnimatedPriceBox::flashFor(std::optional<double> last, std::optional<double> next) {
    // An unknown price on either side is no move, so the first value a box receives does not
    // flash; 101.5 to 101.2 falls.
    if (!last || !next || *last == *next)
        return Flash::none;
    return *last > *next ? Flash::fall : Flash::rise;
}

void AnimatedPriceBox::setPrice(const QString& text, std::optional<double> value) {
    Flash move = Flash::none;
    if (value) {
        move = flashFor(m_lastValue, value);
        // Kept even when nothing flashes, as the baseline for the next value; a call without a
        // value leaves it alone.
        m_lastValue = value;
    } else if (text != m_text) {
        // Must run before m_text is overwritten, since the old text is the only record of the
        // previous price here: "1,250" to "1,245" reads as 1250 to 1245, a fall.
        move = flashFor(parsePriceText(m_text), parsePriceText(text));
    }
    m_text = text;
    setAccessibleName(m_text);
    // A call without a move leaves a running flash to end on its own time.
    if (move != Flash::none)
        startFlash(move);
    update();
}

void AnimatedPriceBox::startFlash(Flash flash) {
    m_flash = flash;
    setProperty(kVisualStateProperty,
                visualStateName(flash == Flash::fall ? VisualState::downTick : VisualState::upTick));
    m_flashTimer.start(); // restarts a running flash
    update();
}

QSize AnimatedPriceBox::sizeHint() const {
    return m_size;
}

void AnimatedPriceBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (m_flash != Flash::none) {
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        painter.fillPath(path, fixedColor(m_flash == Flash::fall ? ColorRole::priceFall : ColorRole::priceRise));
    }
    OpenSansArgs args;
    args.fontSize = 16;
    args.fontWeight = 600;
    const TextStyle style = kNormalTextStyleOpenSans(args);
    painter.setFont(style.font);
    // Dark on the bright flashes (white reads below 4.5:1 on them); at rest the deep-blue ink of
    // the window's theme.
    painter.setPen(m_flash != Flash::none ? fixedColor(ColorRole::onPriceFlash)
                                          : ThemePalette::of(this).role(VisualRole::brandInk));
    painter.drawText(box, Qt::AlignCenter, m_text);
}

} // namespace brakenvale
