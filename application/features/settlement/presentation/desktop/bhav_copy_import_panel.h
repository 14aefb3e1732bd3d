#pragma once

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace brakenvale {

class AppDatePicker;
class AppDropdown;
class AppFilePicker;
class CustomActionButton;
class FilePickerDialog;
class SettlementProgressBloc;
struct SettlementProgressState;
class WizardInlineMessage;
enum class WizardMessageTone;

// The price file's import: "Import Manually" uploads a CSV or spreadsheet for the exchange and
// trading day chosen, "Import Automatic" asks the server to take the day's prices from its feed
// (for one exchange or "ALL"), and a link saves the sample format. Each outcome is shown in the
// message strip above the two cards until the next action. Both date pickers show one day; each
// day set is reported through `onTradeDateChanged`.
class BhavCopyImportPanel : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        std::optional<QDate> initialTradeDate{};
        // The last day a file may be dated; today when not given.
        std::optional<QDate> lastTradeDate{};
        std::function<void(QDate)> onTradeDateChanged;
    };

    BhavCopyImportPanel(std::shared_ptr<SettlementProgressBloc> bloc, FilePickerDialog& picker, Settings settings,
                        QWidget* parent = nullptr);

    QDate tradeDate() const { return m_tradeDate; }
    bool isDownloadingSample() const { return m_downloadingSample; }
    QString inlineMessage() const;

    // The import's message with its unmatched names: the first three, then " +N more".
    static QString importSuccessText(const struct BhavCopyImportResult& result);

private:
    // What a state reports on the message line, told apart so that each is said once.
    enum class Report { nothing, failed, imported, updated, sampleSaved };
    static Report reportOf(const SettlementProgressState& s);

    void render();
    void onState();
    void setTradeDate(QDate date);
    void importManual();
    void importAutomatic();
    void downloadSample();
    void showInline(const QString& message, WizardMessageTone tone);
    std::optional<QString> resolvedManualExchange() const;
    QStringList automaticItems() const;
    QString selectedAutomaticExchange() const;

    std::shared_ptr<SettlementProgressBloc> m_bloc;
    Settings m_settings;
    std::optional<QString> m_manualExchange;
    QString m_automaticExchange = QStringLiteral("ALL");
    QDate m_tradeDate;
    bool m_downloadingSample = false;
    Report m_lastReport = Report::nothing; // what the state last seen reports

    WizardInlineMessage* m_message = nullptr;
    AppDropdown* m_manualChoice = nullptr;
    AppDropdown* m_automaticChoice = nullptr;
    AppDatePicker* m_manualDate = nullptr;
    AppDatePicker* m_automaticDate = nullptr;
    AppFilePicker* m_file = nullptr;
    CustomActionButton* m_import = nullptr;
    CustomActionButton* m_importData = nullptr;
    QAbstractButton* m_sample = nullptr;
};

} // namespace brakenvale
