#pragma once

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

namespace brakenvale {

// A live price in a box that flashes when the price moves: the fall colour when it fell, the
// rise colour when it rose, plain again a moment after the last move. The screen calls
// `setPrice` with every new price, as it would rebuild the box.
class AnimatedPriceBox : public QWidget {
    Q_OBJECT

public:
    enum class Flash { none, fall, rise };

    static constexpr std::chrono::milliseconds kFlashDuration{800};

    // `width` and `height` default to 110 and 45 design units.
    explicit AnimatedPriceBox(const QString& text, std::optional<double> value = std::nullopt,
                              std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt,
                              QWidget* parent = nullptr);

    // The new price. With a value, moves are read from the values; without one, from the texts
    // (grouping commas ignored; "-", empty or unreadable texts are no price).
    void setPrice(const QString& text, std::optional<double> value = std::nullopt);

    QString text() const { return m_text; }
    Flash flash() const { return m_flash; }
    // How long a flash lasts after the last move; tests shorten it.
    void setFlashDuration(std::chrono::milliseconds duration);

    // A price text as a number: every "," removed and trimmed; none for "", "-" or a text that
    // is not a finite real number.
    static std::optional<double> parsePriceText(const QString& text);
    // The flash for a move from `last` to `next`: none unless both exist and differ.
    static Flash flashFor(std::optional<double> last, std::optional<double> next);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startFlash(Flash flash);

    QString m_text;
    std::optional<double> m_lastValue;
    Flash m_flash = Flash::none;
    QTimer m_flashTimer;
    QSize m_size;
};

} // namespace brakenvale
