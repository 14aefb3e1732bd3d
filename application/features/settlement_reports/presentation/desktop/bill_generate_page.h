#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace brakenvale {

class AppDropdown;
class BillGenerateBloc;
class CustomActionButton;
class FileOpener;
class PageChoices;
class SettlementBillFiles;
class ViewResetButtons;
class ViewUserFilterCubit;
class ViewUsernameFilterDropdown;
struct BillGenerateState;

struct BillSessionView {
    bool signedIn = false;
    QString role;
    QString profileId; // as stored
};

struct BillGenerateServices {
    std::function<std::shared_ptr<BillGenerateBloc>()> newBloc{};
    std::function<BillSessionView()> session{};
    ViewUserFilterCubit* users = nullptr; // the engine's shared user filter
    std::shared_ptr<SettlementBillFiles> files{};
    FileOpener* opener = nullptr;
    // The session's page choices: the page starts on the period and bill type it was left with.
    std::shared_ptr<PageChoices> choices{};
};

// The bill panel: the application never renders the bill; it writes it to the session's private
// bill folder and opens it with the desktop's program for it, once when it is shown and again on
// "Open in Browser" (the same file).
class BillHtmlPanel : public QWidget {
    Q_OBJECT
public:
    BillHtmlPanel(QString html, std::shared_ptr<SettlementBillFiles> files, FileOpener* opener,
                  QWidget* parent = nullptr);

    void openBill(bool byButton);
    const QString& filePath() const { return m_path; }
    QLabel* heading() const { return m_heading; }
    QLabel* error() const { return m_error; }

private:
    void render();

    QString m_html;
    std::shared_ptr<SettlementBillFiles> m_files;
    FileOpener* m_opener = nullptr;
    QString m_path;
    QString m_errorText;
    bool m_opening = false;
    bool m_attempted = false;
    QLabel* m_heading = nullptr;
    QLabel* m_error = nullptr;
    CustomActionButton* m_button = nullptr;
};

// "Bill Generate": the period, (administrators) the user type and username, (masters) the
// username, the bill type, Reset and Generate; below, the hint or the bill panel of the bill on
// screen (a new panel only for a bill of another text). Errors of the state holder are toasts.
class BillGeneratePage : public QWidget {
    Q_OBJECT
public:
    enum class Group { client, administrator, other };

    explicit BillGeneratePage(BillGenerateServices services, QWidget* parent = nullptr);
    ~BillGeneratePage() override;

    static Group groupOf(const BillSessionView& session);
    // The profile Generate asks for: the client's own; else the user filter's choice.
    std::optional<qint64> profileToGenerate() const;
    // Generate as the primary button runs it (toasts for what is missing).
    void generate();

    BillGenerateBloc* bloc() const { return m_bloc.get(); }
    BillHtmlPanel* panel() const { return m_panel; }

private:
    void render();
    void rememberChoices();
    void toast(const QString& message, bool error);

    BillGenerateServices m_services;
    std::shared_ptr<BillGenerateBloc> m_bloc;
    Group m_group = Group::other;
    AppDropdown* m_period = nullptr;
    AppDropdown* m_userType = nullptr;
    ViewUsernameFilterDropdown* m_username = nullptr;
    AppDropdown* m_billType = nullptr;
    ViewResetButtons* m_buttons = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_text = nullptr;
    QPointer<BillHtmlPanel> m_panel;
    size_t m_panelHash = 0;
    std::optional<QString> m_toastedError;
    std::optional<QString> m_toastedSuccess;
    std::optional<QString> m_shownUserType;
};

} // namespace brakenvale
