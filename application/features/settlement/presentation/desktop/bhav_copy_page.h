#pragma once

#include <QWidget>

#include <memory>

class QScrollArea;

namespace brakenvale {

class BhavCopyImportPanel;
class BhavCopyPricesReportSection;
class FilePickerDialog;
class SettlementProgressBloc;

// The "/bhav-copy" page: the import panel in a scrolling area as tall as the panel, at most 42%
// of the window's height, over the price list, both on the page's own state holder, which the
// page closes.
class BhavCopyPage : public QWidget {
    Q_OBJECT
public:
    BhavCopyPage(std::shared_ptr<SettlementProgressBloc> bloc, FilePickerDialog& picker, QWidget* parent = nullptr);
    ~BhavCopyPage() override;

    BhavCopyImportPanel* importPanel() const { return m_panel; }
    BhavCopyPricesReportSection* pricesSection() const { return m_prices; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The area takes the panel's height for its width (a message shown under the cards too), up
    // to its share of the window, so that nothing of the panel is cut while there is room.
    void fitImportArea();

    std::shared_ptr<SettlementProgressBloc> m_bloc;
    QScrollArea* m_scroll = nullptr;
    BhavCopyImportPanel* m_panel = nullptr;
    BhavCopyPricesReportSection* m_prices = nullptr;
};

} // namespace brakenvale
