#include "features/settlement_reports/presentation/desktop/bill_generate_page.h"

#include "core/export/export_file_saver.h"
#include "core/state/page_choices.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/user_roles.h"
#include "core/utils/while_alive.h"
#include "core/widgets/common/app_loading_text.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/sideways_strip.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/account_stream/user_filter_controls.h"
#include "features/settlement_reports/presentation/bill_generate_bloc.h"
#include "features/settlement_reports/presentation/desktop/settlement_bill_files.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSizePolicy>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// The page's keys in the session's page choices.
constexpr char kBillPeriodChoice[] = "bill-generate/period";
constexpr char kBillTypeChoice[] = "bill-generate/billType";

QLabel* billCentred(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

BillTextView::BillTextView(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("bill_html_view"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (opensLink(url))
            QDesktopServices::openUrl(url);
    });
}

QVariant BillTextView::loadResource(int, const QUrl&) {
    // Nothing outside the bill's own text is ever read: no image, style sheet or file by address.
    return {};
}

bool BillTextView::opensLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() ? scheme == u"http" || scheme == u"https"
                                                  : scheme == u"mailto" && !url.path().isEmpty();
}

QString BillTextView::safeHtml(const QString& html) {
    static const QRegularExpression::PatternOptions options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    // Elements whose content is code, style or another document go whole; those that fetch or
    // embed something go as tags; inside the tags that stay, event attributes and styles go.
    static const QRegularExpression blocks(
        QStringLiteral("<(script|style|iframe|object|embed|template|noscript)\\b.*?(</\\1\\s*>|$)"), options);
    static const QRegularExpression tags(QStringLiteral("</?(img|link|meta|base|iframe|object|embed|source|video|"
                                                        "audio|picture|svg|form|input|frame|frameset)\\b[^>]*>"),
                                         options);
    static const QRegularExpression events(QStringLiteral("\\s+on[a-z]+\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
                                           options);
    static const QRegularExpression addresses(
        QStringLiteral("\\s+(href|src|background|action|style)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"), options);
    static const QRegularExpression openingTag(QStringLiteral("<[a-z][^>]*>"), options);
    QString out = html;
    out.remove(blocks);
    out.remove(tags);
    // Attributes are cleaned inside the tags alone, so the bill's text is never touched.
    QString kept;
    qsizetype from = 0;
    for (auto tag = openingTag.globalMatch(out); tag.hasNext();) {
        const QRegularExpressionMatch t = tag.next();
        kept += out.mid(from, t.capturedStart() - from);
        QString cleaned = t.captured(0);
        cleaned.remove(events);
        // A link keeps its address only when it is one a person may follow (checked again on a
        // click); every other address goes.
        QString rebuilt;
        qsizetype at = 0;
        for (auto it = addresses.globalMatch(cleaned); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            rebuilt += cleaned.mid(at, m.capturedStart() - at);
            QString value = m.captured(2);
            if (value.startsWith(u'"') || value.startsWith(u'\''))
                value = value.mid(1, value.size() - 2);
            if (m.captured(1).toLower() == u"href" && opensLink(QUrl(value.trimmed())))
                rebuilt += m.captured(0);
            at = m.capturedEnd();
        }
        kept += rebuilt + cleaned.mid(at);
        from = t.capturedEnd();
    }
    kept += out.mid(from);
    return kept;
}

BillHtmlPanel::BillHtmlPanel(QString html, std::shared_ptr<SettlementBillFiles> files, FileOpener* opener,
                             QWidget* parent)
    : QWidget(parent), m_html(std::move(html)), m_files(std::move(files)), m_opener(opener) {
    setObjectName(QStringLiteral("bill_html_panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_heading = new QLabel(this);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setWordWrap(true);
    m_heading->setObjectName(QStringLiteral("bill_panel_heading"));
    m_heading->setFont(widget_tokens::openSans({.fontSize = 14, .fontWeight = 700}).font);
    setTextRole(m_heading, VisualRole::title);
    row->addWidget(m_heading, 1);
    auto* button = new CustomActionButton(
        {.text = QStringLiteral("Open in Browser"), .width = 160, .loadingText = QStringLiteral("Opening…")}, this);
    button->setObjectName(QStringLiteral("bill_open_in_browser"));
    m_button = button;
    row->addWidget(button);
    column->addLayout(row);
    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setObjectName(QStringLiteral("bill_panel_error"));
    setTextRole(m_error, VisualRole::negative);
    column->addWidget(m_error);
    // The bill as rich text, from the server's HTML through the safe path alone.
    m_view = new BillTextView(this);
    m_view->setHtml(BillTextView::safeHtml(m_html));
    column->addWidget(m_view, 1);
    connect(button, &QAbstractButton::clicked, this, [this] { openBill(true); });
    render();
}

void BillHtmlPanel::openBill(bool byButton) {
    if (m_opening)
        return;
    m_opening = true;
    m_errorText.clear();
    render();
    if (m_path.isEmpty()) {
        const Result<QString> written =
            m_files ? m_files->write(m_html) : Result<QString>(ExportFailure(QStringLiteral("no bill folder")));
        if (written.isFailure()) {
            m_errorText = QStringLiteral("Could not open the bill: ") + written.failure().message();
            m_opening = false;
            m_attempted = m_attempted || byButton;
            render();
            return;
        }
        m_path = written.value();
    }
    const Result<Unit> opened =
        m_opener ? m_opener->open(m_path)
                 : Result<Unit>(ExportFailure(QStringLiteral("there are some errors when open ") + m_path));
    if (opened.isFailure())
        m_errorText = QStringLiteral("It could not be opened in the browser") +
                      (opened.failure().message().isEmpty() ? QStringLiteral(".")
                                                            : QStringLiteral(": ") + opened.failure().message());
    m_opening = false;
    m_attempted = true;
    render();
}

void BillHtmlPanel::render() {
    // "Opened" only when the opener said so; a bill written but not opened says where it was
    // saved, and why it did not open below.
    m_heading->setText(
        m_opening                              ? QStringLiteral("Opening settlement bill…")
        : m_attempted && m_errorText.isEmpty() ? QStringLiteral("Settlement bill opened in your browser.")
        : !m_path.isEmpty() ? QStringLiteral("Settlement bill saved to ") + QDir::toNativeSeparators(m_path) + u'.'
                            : QStringLiteral("Settlement bill"));
    m_error->setText(m_errorText);
    m_error->setVisible(!m_errorText.isEmpty());
    m_button->setLoading(m_opening);
}

BillGeneratePage::Group BillGeneratePage::groupOf(const BillSessionView& session) {
    if (session.signedIn && session.role.toLower() == u"client")
        return Group::client;
    if (UserRoles::isAdminOrSuperAdminSessionRole(session.role))
        return Group::administrator;
    return Group::other;
}

BillGeneratePage::BillGeneratePage(BillGenerateServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_bloc(m_services.newBloc()) {
    setObjectName(QStringLiteral("bill_generate_page"));
    const BillSessionView session = m_services.session ? m_services.session() : BillSessionView{};
    m_group = groupOf(session);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(10);
    // The filter fields scroll sideways when the window is narrower than they are; the buttons
    // after them stay whole, as on the list screens' filter bars.
    auto* bar = new QHBoxLayout;
    bar->setSpacing(10);
    SidewaysStrip strip(this, QStringLiteral("bill_filter_scroller"));
    QHBoxLayout* row = strip.row;
    // No period applies until the list is read and one is chosen (by default the list's first:
    // open periods first, newest first): until then the field shows "Settlement Period" as its
    // placeholder, never "All".
    m_period = new AppDropdown({.hint = QStringLiteral("Settlement Period"),
                                .width = 320,
                                .height = 35,
                                .stackedLabel = false,
                                .floatingLabel = true,
                                .showFilterIcon = true},
                               this);
    m_period->setObjectName(QStringLiteral("bill_period"));
    // Its full width where the bar has room, narrower in a half-screen window: there the bar's
    // fields at their full widths were laid over each other.
    m_period->setMinimumWidth(220);
    m_period->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(m_period, 0, Qt::AlignBottom);
    connect(m_period, &AppDropdown::changed, this, [this](const QString& label) {
        m_bloc->add(SelectBillSettlementPeriodEvent{
            periodIdWithLabel(m_bloc->state().periods, label, &SettlementPeriod::displayLabel)});
    });
    if (m_group == Group::administrator) {
        // A bill is always one user's, so no type reads as chosen before one is: the field shows
        // "User Type" as its placeholder, and the caption above the type once one is picked.
        m_userType = new AppDropdown({.hint = QStringLiteral("User Type"),
                                      .width = 160,
                                      .height = 35,
                                      .stackedLabel = false,
                                      .floatingLabel = true,
                                      .showFilterIcon = true},
                                     this);
        m_userType->setObjectName(QStringLiteral("bill_user_type"));
        m_userType->setItems({QStringLiteral("Master"), QStringLiteral("Client")});
        row->addWidget(m_userType, 0, Qt::AlignBottom);
        connect(m_userType, &AppDropdown::changed, this, [this](const QString& type) {
            const std::optional<QString> chosen = type.isEmpty() ? std::nullopt : std::optional<QString>(type);
            m_restoringUser = false;
            m_bloc->add(SelectBillUserTypeEvent{chosen});
            if (!m_services.users)
                return;
            m_services.users->selectUser(std::nullopt);
            if (chosen && !chosen->trimmed().isEmpty()) {
                [](ViewUserFilterCubit* users, QString userType) -> QCoro::Task<> {
                    ViewUserFilterCubit::LoadRequest request;
                    request.userType = userType;
                    request.force = true;
                    auto task = users->loadUsers(std::move(request));
                    co_await task;
                }(m_services.users, *chosen);
            } else {
                m_services.users->reset();
            }
        });
    }
    if (m_group != Group::client && m_services.users) {
        ViewUsernameFilterOptions options;
        options.width = 200;
        options.height = 35;
        options.autoLoad = m_group == Group::other;
        QPointer<BillGeneratePage> self(this);
        options.onChanged = [self](const std::optional<QString>& name) {
            if (!self)
                return;
            self->m_restoringUser = false;
            self->chooseUser(name);
        };
        m_username = new ViewUsernameFilterDropdown(
            *m_services.users,
            [session]() -> std::optional<ViewFilterSessionView> {
                return ViewFilterSessionView{session.signedIn, session.role};
            },
            options, this);
        m_username->setObjectName(QStringLiteral("bill_username"));
        // Nothing chosen reads as "Username" in the field, not as a blank one.
        m_username->dropdown()->setHint(QStringLiteral("Username"));
        // Shown once a user type is picked, in a place kept for it: the bar does not move.
        QSizePolicy keepPlace = m_username->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        m_username->setSizePolicy(keepPlace);
        row->addWidget(m_username, 0, Qt::AlignBottom);
        resetViewUserFilterForNewScreen(m_services.users);
        restoreBillUser();
        if (m_group == Group::other) {
            // After the dropdown's own handling (connected first), so these add to it: the user
            // filter knows no profile for the master's own name and clears its choice.
            connect(m_services.users, &StateHolder::stateChanged, this, &BillGeneratePage::offerOwnBill);
            connect(m_username->dropdown(), &AppDropdown::changed, this, [this](const QString& name) {
                m_ownChosen = !name.isEmpty() && name.compare(ownName(), Qt::CaseInsensitive) == 0;
                offerOwnBill();
            });
            offerOwnBill();
        }
    }
    m_billType = new AppDropdown({.hint = QStringLiteral("Bill Type"), .width = 140, .height = 35}, this);
    m_billType->setObjectName(QStringLiteral("bill_type"));
    m_billType->setItems({QStringLiteral("Advance"), QStringLiteral("Regular")});
    row->addWidget(m_billType, 0, Qt::AlignBottom);
    connect(m_billType, &AppDropdown::changed, this, [this](const QString& type) {
        m_bloc->add(SelectBillTypeEvent{type.isEmpty() ? std::nullopt : std::optional<QString>(type)});
    });
    row->addStretch(1);
    strip.finish();
    bar->addWidget(strip.scroller, 1, Qt::AlignTop);
    ViewResetButtons::Options buttons;
    buttons.viewLabel = QStringLiteral("Generate");
    QPointer<BillGeneratePage> self(this);
    buttons.onReset = [self] {
        if (!self)
            return;
        self->m_ownChosen = false;
        self->m_restoringUser = false;
        if (self->m_services.users)
            self->m_services.users->reset();
        self->m_bloc->add(ResetBillGenerateEvent{});
    };
    buttons.onView = whileAlive(this, &BillGeneratePage::generate);
    m_buttons = new ViewResetButtons(buttons, this);
    bar->addWidget(m_buttons, 0, Qt::AlignTop);
    column->addLayout(bar);

    m_body = new QStackedWidget(this);
    m_body->addWidget(new AppLoadingText(QStringLiteral("Loading..."), m_body));
    m_text = billCentred(QString(), m_body);
    m_text->setObjectName(QStringLiteral("bill_body_text"));
    m_body->addWidget(m_text);
    column->addWidget(m_body, 1);

    connect(m_bloc.get(), &BillGenerateBloc::stateChanged, this, [this] { render(); });
    // The period and bill type the page was left with in this session (the period read with the
    // list, the open one when the server no longer has it); a holder kept from an earlier build of
    // the page holds them already, with its bill.
    if (m_services.choices && m_bloc->state() == BillGenerateState{}) {
        if (const std::optional<qint64> period = m_services.choices->recalledId(QLatin1String(kBillPeriodChoice)))
            m_bloc->add(SelectBillSettlementPeriodEvent{period});
        if (const std::optional<QString> type = m_services.choices->recalled(QLatin1String(kBillTypeChoice)))
            m_bloc->add(SelectBillTypeEvent{type});
    }
    render();
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->m_bloc->add(LoadBillSettlementPeriodsEvent{});
    });
}

QString BillGeneratePage::ownName() const {
    if (!m_services.session)
        return {};
    // Listed as the server names the user, beside the names of its downline; the name signed in
    // with is upper-cased.
    const BillSessionView session = m_services.session();
    return session.name.trimmed().isEmpty() ? session.username.trimmed() : session.name.trimmed();
}

void BillGeneratePage::offerOwnBill() {
    const QString own = ownName();
    if (own.isEmpty() || !m_username || !m_username->dropdown() || !m_services.users)
        return;
    const ViewUserFilterState& users = m_services.users->state();
    if (users.selectedUserName)
        m_ownChosen = false;
    QStringList names = users.usernames;
    if (!names.contains(own, Qt::CaseInsensitive))
        names.prepend(own);
    m_username->dropdown()->setItems(names);
    if (m_ownChosen)
        m_username->dropdown()->setValue(own);
}

void BillGeneratePage::rememberChoices() {
    if (!m_services.choices)
        return;
    const BillGenerateState& s = m_bloc->state();
    if (s.selectedPeriodId)
        m_services.choices->remember(QLatin1String(kBillPeriodChoice), QString::number(*s.selectedPeriodId));
    m_services.choices->remember(QLatin1String(kBillTypeChoice), s.selectedBillType);
}

// The holder is not closed here: it may outlive the page (kept while the page's tab is open), and
// whoever keeps it closes it.
BillGeneratePage::~BillGeneratePage() = default;

void BillGeneratePage::chooseUser(const std::optional<QString>& name) {
    m_restoringUser = false;
    std::optional<qint64> profile;
    if (m_services.users && name) {
        const ViewUserFilterState& users = m_services.users->state();
        if (users.selectedUserName && users.selectedUserName->compare(*name, Qt::CaseInsensitive) == 0)
            profile = users.selectedProfileId;
    }
    m_bloc->add(SelectBillUserEvent{name, profile});
}

void BillGeneratePage::restoreBillUser() {
    const BillGenerateState& s = m_bloc->state();
    if (!s.chosenUserName || !m_services.users)
        return;
    if (m_group == Group::other && s.chosenUserName->compare(ownName(), Qt::CaseInsensitive) == 0) {
        m_ownChosen = true;
        return;
    }
    // The shared filter is cleared for every page the navigator shows once the page is built: the
    // username is chosen again after that, once, unless the person chose meanwhile.
    m_restoringUser = true;
    m_services.users->selectUser(s.chosenUserName, s.chosenProfileId);
    QPointer<BillGeneratePage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_restoringUser)
            return;
        self->m_restoringUser = false;
        const BillGenerateState& kept = self->m_bloc->state();
        if (kept.chosenUserName && !self->m_services.users->state().selectedUserName)
            self->m_services.users->selectUser(kept.chosenUserName, kept.chosenProfileId);
    });
}

std::optional<qint64> BillGeneratePage::profileToGenerate() const {
    if (m_group == Group::client) {
        bool ok = false;
        const qint64 id = (m_services.session ? m_services.session().profileId : QString()).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(id) : std::nullopt;
    }
    if (m_ownChosen) {
        // The master's own bill: the user filter never lists the signed-in user.
        bool ok = false;
        const qint64 own = (m_services.session ? m_services.session().profileId : QString()).trimmed().toLongLong(&ok);
        return ok && own > 0 ? std::optional<qint64>(own) : std::nullopt;
    }
    if (!m_services.users)
        return std::nullopt;
    const ViewUserFilterState& users = m_services.users->state();
    if (users.selectedProfileId && *users.selectedProfileId > 0)
        return users.selectedProfileId;
    const QString name = users.selectedUserName.value_or(QString()).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    if (users.profileIdsByUsername.contains(name))
        return users.profileIdsByUsername.value(name);
    if (users.profileIdsByUsername.contains(name.toLower()))
        return users.profileIdsByUsername.value(name.toLower());
    return std::nullopt;
}

void BillGeneratePage::generate() {
    const BillGenerateState& s = m_bloc->state();
    if (s.isGenerating)
        return;
    if (m_group == Group::administrator && !s.hasSelectedUserType()) {
        toast(QStringLiteral("Please select User Type first."), true);
        return;
    }
    const std::optional<qint64> profile = profileToGenerate();
    if (profile && *profile > 0) {
        m_bloc->add(GenerateBillEvent{*profile});
        return;
    }
    toast(m_group == Group::client ? QStringLiteral("Unable to resolve your profile. Please re-login and try again.")
                                   : QStringLiteral("Please select a username, then click Generate."),
          true);
}

void BillGeneratePage::toast(const QString& message, bool error) {
    AppToast::show(this, {.message = message, .tone = error ? SnackBarTone::error : SnackBarTone::success});
}

void BillGeneratePage::render() {
    const BillGenerateState& s = m_bloc->state();
    rememberChoices();
    const SettlementPeriodChoices periods =
        settlementPeriodChoices(s.periods, s.selectedPeriod(), &SettlementPeriod::displayLabel);
    m_period->setItems(periods.labels);
    m_period->setValue(periods.selected);
    m_period->setEnabled(!s.periods.isEmpty() && !s.isGenerating);
    if (m_userType) {
        m_userType->setValue(s.selectedUserType);
        m_userType->setEnabled(!s.isGenerating);
        if (m_username) {
            m_username->setVisible(s.hasSelectedUserType());
            if (m_shownUserType != s.selectedUserType) {
                m_shownUserType = s.selectedUserType;
                ViewUsernameFilterOptions options;
                options.width = 200;
                options.height = 35;
                options.userType = s.selectedUserType;
                QPointer<BillGeneratePage> self(this);
                options.onChanged = [self](const std::optional<QString>& name) {
                    if (!self)
                        return;
                    self->m_restoringUser = false;
                    self->chooseUser(name);
                };
                m_username->setOptions(options);
            }
        }
    }
    m_billType->setValue(s.selectedBillType);
    m_billType->setEnabled(!s.isGenerating);
    m_buttons->setLoading(s.isGenerating,
                          s.isGenerating ? QStringLiteral("Generating...") : QStringLiteral("Generate"));

    if (s.generateError && s.generateError != m_toastedError)
        toast(*s.generateError, true);
    m_toastedError = s.generateError;
    if (s.successMessage && s.successMessage != m_toastedSuccess)
        toast(*s.successMessage, false);
    m_toastedSuccess = s.successMessage;

    // The body: the first that applies.
    const bool billShown = !s.isLoadingPeriods && !s.periodsError && !s.isGenerating && s.hasBill();
    if (billShown) {
        const size_t hash = qHash(*s.htmlContent);
        if (!m_panel || hash != m_panelHash) {
            if (m_panel) {
                m_body->removeWidget(m_panel);
                m_panel->deleteLater();
            }
            m_panelHash = hash;
            m_panel = new BillHtmlPanel(*s.htmlContent, m_services.files, m_services.opener, m_body);
            m_body->addWidget(m_panel);
        }
        m_body->setCurrentWidget(m_panel);
        return;
    }
    if (s.isLoadingPeriods) {
        m_body->setCurrentIndex(0);
        return;
    }
    setTextRole(m_text, s.periodsError ? VisualRole::negative : VisualRole::mutedText);
    if (s.periodsError)
        m_text->setText(*s.periodsError);
    else if (s.isGenerating)
        m_text->setText(QStringLiteral("⌛\nGenerating bill, please wait..."));
    else
        // A client's bill is its own: it has no username to choose.
        m_text->setText(m_group == Group::client
                            ? QStringLiteral("Select a settlement period, then click Generate\n"
                                             "to view your settlement bill.")
                            : QStringLiteral("Select a settlement period and username, then click Generate\n"
                                             "to view the settlement bill."));
    m_body->setCurrentWidget(m_text);
}

} // namespace brakenvale
