#pragma once

#include <QAbstractButton>

namespace brakenvale {

// The pill-shaped action button of the compact pages ("Verify", "Register"): a horizontal blue
// gradient, the label centred in white and a round badge with a forward arrow at its end. While
// loading it reads "Please wait..." and takes no taps.
class LoginGradientButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    // `identifier` names the button for accessibility clients and tests.
    LoginGradientButton(const QString& label, const QString& identifier, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // The text drawn now.
    QString displayText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_loading = false;
};

} // namespace brakenvale
