#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace brakenvale {

class ThemeController;

// The plain page of a route whose feature has not registered its page: the route's title and
// "This page is not available yet." It is usually built before it is placed in a window, so it
// takes the theme of the window that shows it, and follows it when the theme flips.
class RoutePlaceholderPage : public QWidget {
    Q_OBJECT

public:
    RoutePlaceholderPage(const QString& routeName, const QString& title, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followTheme();
    void applyTheme();

    QLabel* m_heading = nullptr;
    QLabel* m_note = nullptr;
    QPointer<ThemeController> m_theme;
    QMetaObject::Connection m_themeConnection;
};

} // namespace brakenvale
