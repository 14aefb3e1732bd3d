#pragma once

#include <QWidget>

namespace brakenvale {

// Behind the sign-in page: a diagonal blue gradient, a faint dot grid every 22 pixels and four
// soft round glows. Ignores pointer input of its own.
class LoginBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit LoginBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The left half of the wide sign-in page: the brand header, a still market illustration drawn
// here in place of the animated one, and the risk notice.
class LoginShowcasePanel : public QWidget {
    Q_OBJECT
public:
    explicit LoginShowcasePanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace brakenvale
