#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace brakenvale {

class ThemePalette;

struct BvScaffoldOptions {
    std::optional<QColor> background{};
    bool fixedLight = false; // the light page colour whatever the theme
    bool backAllowed = true;
    // Told of every back attempt and whether it left the page.
    std::function<void(bool left)> onBack;
};

// The page frame of the mobile-styled pages: an optional top bar over the body on the page
// colour, behind a back gate. Escape and the Back key are the desktop's back attempts.
class BvScaffold : public QWidget {
    Q_OBJECT

public:
    // The scaffold takes ownership of `body` and `topBar`.
    explicit BvScaffold(QWidget* body, QWidget* topBar = nullptr, BvScaffoldOptions options = {},
                        QWidget* parent = nullptr);

    // A back attempt: reported to the back callback; when back is allowed, `leaveRequested`
    // follows. Returns whether the page may be left.
    bool attemptBack();

    QColor backgroundColor() const;
    static QColor backgroundColor(const BvScaffoldOptions& options, bool dark);
    static QColor backgroundColor(const BvScaffoldOptions& options, const ThemePalette& palette);

Q_SIGNALS:
    void leaveRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    BvScaffoldOptions m_options;
};

} // namespace brakenvale
