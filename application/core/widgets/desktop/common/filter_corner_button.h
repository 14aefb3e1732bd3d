#pragma once

#include <QAbstractButton>

namespace brakenvale {

// The top-bar button that folds and unfolds the header filters of the window: a 32 x 32
// rounded square, filled with the accent gradient while the filters are shown ("Hide filters"),
// faint and outlined while they are folded ("Show filters"). A click toggles the window's
// header filter value; every panel and button of the window follows it.
class FilterCornerButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit FilterCornerButton(QWidget* parent = nullptr);

    bool filtersShown() const;
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void attach();

    QMetaObject::Connection m_connection;
};

} // namespace brakenvale
