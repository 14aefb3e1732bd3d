#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace brakenvale {

class ThemePalette;

// An icon from a vector asset path such as "assets/desktop/icons/market/search.svg". For the
// base names of a fixed table it draws the matching Material glyph instead, coloured by a tone;
// otherwise it draws the asset (bundled as a Qt resource under ":/assets/..."), tinted with the
// colour when one is given. A missing asset leaves an empty box.
class SvgIcon : public QWidget {
    Q_OBJECT

public:
    enum class Tone { accent, buy, sell };
    struct Glyph {
        QString name{}; // Material ligature name
        Tone tone = Tone::accent;
        double scale = 0.8;
    };

    struct Options {
        QString assetPath{};
        bool enabled = true;
        double size = 16;
        std::optional<QColor> color{};
        std::optional<QColor> disabledColor{};
    };

    explicit SvgIcon(Options options, QWidget* parent = nullptr);

    void setEnabledLook(bool enabled);
    QSize sizeHint() const override;

    static QString baseName(const QString& path);
    static std::optional<Glyph> substitution(const QString& baseName);

    // Draws `options` into `box` (for painters of composite controls).
    static void paint(QPainter& painter, const QRectF& box, const Options& options, const ThemePalette& palette);
    // Draws one Material glyph by name, centred in `box` at `pixelSize`.
    static void paintGlyph(QPainter& painter, const QRectF& box, const QString& name,
                           double pixelSize, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
};

} // namespace brakenvale
