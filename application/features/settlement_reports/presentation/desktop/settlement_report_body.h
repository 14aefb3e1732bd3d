#pragma once

#include <QStackedWidget>

class QLabel;
class QVBoxLayout;

namespace brakenvale {

// What a settlement report shows under its bar, one at a time: "Loading...", a centred message
// (a plain-text label named `messageName`), or the report itself, laid out in `contentColumn()`
// (a column without margins).
class SettlementReportBody final : public QStackedWidget {
    Q_OBJECT
public:
    SettlementReportBody(const QString& messageName, QWidget* parent = nullptr);

    QWidget* content() const { return widget(contentPage); }
    QVBoxLayout* contentColumn() const { return m_column; }
    QLabel* message() const { return m_message; }

    void showLoading() { setCurrentIndex(loadingPage); }
    void showMessage(const QString& text);
    void showContent() { setCurrentIndex(contentPage); }

private:
    enum Page { loadingPage, messagePage, contentPage };
    QLabel* m_message = nullptr;
    QVBoxLayout* m_column = nullptr;
};

} // namespace brakenvale
