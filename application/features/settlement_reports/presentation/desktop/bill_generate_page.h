#pragma once

#include <QPointer>
#include <QTextBrowser>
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
    QString role{};
    QString profileId{}; // as stored
    QString username{};
    // The name the server writes for the user, as its user lists do; blank when it gave none.
    QString name{};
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

// A bill's HTML as rich text. The HTML is our server's, yet it is shown only through `safeHtml`:
// scripts, styles, frames and embedded objects go whole, images, forms and fetching tags go, event
// attributes and every address but a followable link's go; and the view itself loads nothing by
// address. A link opens only when it is http or https to a host, or mailto; never a file.
class BillTextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit BillTextView(QWidget* parent = nullptr);

    static QString safeHtml(const QString& html);
    static bool opensLink(const QUrl& url);
    QVariant loadResource(int type, const QUrl& name) override;
};

// The bill panel: the bill shown in the window (`BillTextView`); "Open in Browser" writes it to the
// session's private bill folder and opens it with the desktop's program for it (the same file on
// every press), for printing.
class BillHtmlPanel : public QWidget {
    Q_OBJECT
public:
    BillHtmlPanel(QString html, std::shared_ptr<SettlementBillFiles> files, FileOpener* opener,
                  QWidget* parent = nullptr);

    void openBill(bool byButton);
    const QString& filePath() const { return m_path; }
    QLabel* heading() const { return m_heading; }
    QLabel* error() const { return m_error; }
    BillTextView* view() const { return m_view; }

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
    BillTextView* m_view = nullptr;
};

// "Bill Generate": the period, (administrators) the user type and username, (masters) the
// username (itself first), the bill type, Reset and Generate; below, the hint or the bill panel of the bill on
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
    // A master's username list leads with the master itself: its own bill is one it may generate.
    void offerOwnBill();
    QString ownName() const;
    void rememberChoices();
    // The person's choice of username, kept by the holder.
    void chooseUser(const std::optional<QString>& name);
    // A holder kept from an earlier build: the username it holds is the box's choice again.
    void restoreBillUser();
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
    bool m_ownChosen = false; // a master chose its own name
    bool m_restoringUser = false; // the kept bill's user, until the person chooses
};

} // namespace brakenvale
