#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace brakenvale {

class ThemeFollower;

// The "Reset" and primary ("View") button pair of a list's filter bar, as narrow as its
// content. It only reports clicks; what is reset or viewed is the screen's business. While a
// load runs both buttons are disabled and the primary one shows a spinner; the keyboard of a
// button disabled so waits on the pair and goes back to the button when the load ends. The buttons are
// found by the object names "resetButton" and "viewButton".
class ViewResetButtons : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onReset;
        std::function<void()> onView;
        QString viewLabel = QStringLiteral("View");
        bool isLoading = false;
        double resetWidth = 88;
        double viewWidth = 96;
    };

    explicit ViewResetButtons(Options options, QWidget* parent = nullptr);

    // The screen's load state (and, for screens that rename it while busy, the label).
    void setLoading(bool isLoading, std::optional<QString> viewLabel = std::nullopt);
    bool isLoading() const { return m_options.isLoading; }

    QAbstractButton* resetButton() const { return m_reset; }
    QAbstractButton* viewButton() const { return m_view; }

private:
    Options m_options;
    QAbstractButton* m_reset = nullptr;
    QAbstractButton* m_view = nullptr;
    ThemeFollower* m_theme = nullptr;
    // The button that held the keyboard when a load began, while the pair holds it for it.
    QPointer<QWidget> m_keyboardBack;
};

} // namespace brakenvale
