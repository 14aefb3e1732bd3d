#pragma once

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>

class QLabel;

namespace brakenvale {

// The empty state of lists and tables: the empty-state picture over a message. The picture
// scales with the room it is given.
class EmptyDataLottie : public QWidget {
    Q_OBJECT

public:
    struct Layout {
        double size = 0; // the square the picture is fitted in
        QSizeF window{}; // the part of it that shows: size × 0.58 size, centred
    };

    explicit EmptyDataLottie(const QString& message = {}, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    Layout currentLayout() const;

    // The picture's size for an available width and height (none: unbounded, counted as 320
    // and 400): min(0.48 W, 0.42 H) clamped to 96..200.
    static Layout layoutFor(std::optional<double> width, std::optional<double> height);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Picture;
    void relayout();
    void applyTheme();

    Picture* m_picture;
    QLabel* m_message;
    QPointer<QObject> m_themeController;
};

} // namespace brakenvale
