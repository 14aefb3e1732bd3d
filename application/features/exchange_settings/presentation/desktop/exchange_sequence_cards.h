#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace brakenvale {
class ThemePalette;
}

namespace brakenvale::exchange_settings {

// The page's on/off switch as a drawing, for cards and table cells (the table's cells are no
// widgets): an accent track when on, dimmed when disabled.
void paintExchangeSettingsSwitch(QPainter& p, const QRectF& area, bool on, bool enabled, const ThemePalette& palette);

// The cards of the page's two ordered lists (exchanges, and one exchange's default symbols), one
// under the other, each with its number, name and update time, and for symbols a checkbox in
// front and a "Watchlist" switch at the end. While draggable, the whole card is the handle:
// press on a card, move, and release over the place it should take. A tap without a drag on the
// checkbox or the switch reports it. A drop is reported as a list reports it: a card moved
// downwards reports the index after the card it was released on, one moved upwards the index of
// that card, so the owner lowers a downward index by one. Releasing on the card's own place, or
// a press that never moved far enough to start a drag, reports nothing.
// The cards are one Tab stop: Up and Down move the ringed card, Ctrl+Up and Ctrl+Down move it one
// place (reported as a drop) while draggable; on a symbol's card Left and Right ring its checkbox
// or its switch, which Space or Enter presses as a tap does.
class ExchangeSequenceCards : public QWidget {
    Q_OBJECT
public:
    struct Card {
        qint64 id = 0;
        int number = 0; // shown with two digits, "01"
        QString name{};
        QString updatedOn{};
        std::optional<bool> checked{};  // a checkbox in front (symbols)
        std::optional<bool> switchOn{}; // a "Watchlist" switch at the end (symbols)
        bool switchEnabled = true;
    };

    explicit ExchangeSequenceCards(QWidget* parent = nullptr);

    void setCards(QList<Card> cards, bool draggable);
    const QList<Card>& cards() const { return m_cards; }
    bool isDraggable() const { return m_draggable; }
    QRect cardRect(int index) const;
    QRect checkRect(int index) const;
    QRect switchRect(int index) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void dropped(int oldIndex, int newIndex);
    void checkToggled(qint64 id);
    void switchToggled(qint64 id, bool value); // the value asked for, the opposite of the shown one

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class KeyPart { checkbox, watchlist };

    int cardAt(int y) const;
    int keyCard() const;
    KeyPart keyPartOf(const Card& card) const;

    QList<Card> m_cards;
    bool m_draggable = false;
    std::optional<int> m_pressed; // the card under the press
    int m_pressY = 0;
    std::optional<int> m_dragY;    // the pointer while a drag runs
    std::optional<qint64> m_keyId; // the card the keyboard rings, followed when the cards come anew
    KeyPart m_keyPart = KeyPart::checkbox;
};

} // namespace brakenvale::exchange_settings
