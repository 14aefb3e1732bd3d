/*
 * Shows the sharing report either as a page or, when a user id is given, as the content of that
 * user's dialog. The chooser, the range picker and the buttons only add load events to the bloc;
 * each state it reports comes back through `render` to `showState`, which fills the widgets.
 * `m_shown` is a copy of the state while a report is loaded and null otherwise, and viewing again,
 * opening a user and exporting all depend on it. A tap on a master's name opens another such
 * screen through `openDetail`.
 */
#include "features/settlement_reports/presentation/desktop/settlement_sharing_screen.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_date_range_picker_dialog.h"
#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/settlement_reports/presentation/desktop/settlement_dialog_export.h"
#include "features/settlement_reports/presentation/desktop/settlement_report_export.h"
#include "features/settlement_reports/presentation/desktop/settlement_sharing_exports.h"
#include "features/settlement_reports/presentation/desktop/shared_settlement_table.h"
#include "features/settlement_reports/presentation/settlement_sharing_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale {

namespace {

// Shared by the dialog's title and the title of its export, so both begin alike.
constexpr char kSharingDialogPrefix[] = "Settlement Sharing User: ";

// Tells the card rows where to find their values in a sharing record; the card's middle figure is
// `percentWise` here, matching the "% Wise" label the cards are given.
SettlementCardReaders<SettlementSharingEntry> sharingReaders() {
    SettlementCardReaders<SettlementSharingEntry> r;
    r.userId = [](const SettlementSharingEntry& e) { return e.userId; };
    r.username = [](const SettlementSharingEntry& e) { return e.username; };
    r.userType = [](const SettlementSharingEntry& e) { return e.userType; };
    r.pnl = [](const SettlementSharingEntry& e) { return e.pnl; };
    r.middle = [](const SettlementSharingEntry& e) { return e.percentWise; };
    r.total = [](const SettlementSharingEntry& e) { return e.total; };
    return r;
}

} // namespace

// The presence of `userId` decides between dialog and page for the object name, the row labels,
// the export's columns and its title, and it goes along with each load. `newBloc` is called on the
// member because the parameter has been moved from; it must be set, which `openDetail` checks
// before it builds a screen.
SettlementSharingScreen::SettlementSharingScreen(SettlementSharingServices services, std::optional<QString> userId,
                                                 QString username, SettlementSharingPeriod period, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_userId(std::move(userId)), m_username(std::move(username)),
      m_bloc(m_services.newBloc()) {
    setObjectName(m_userId ? QStringLiteral("settlement_sharing_dialog") : QStringLiteral("settlement_sharing_page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(8);
    m_bar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    m_period = new AppDropdown({.hint = QStringLiteral("This Week"), .width = 320, .height = 35}, m_bar);
    m_period->setObjectName(QStringLiteral("sharing_period"));
    m_period->setItems({QStringLiteral("This Week"), QStringLiteral("Previous Week"), QStringLiteral("Custom Period")});
    bar->addWidget(m_period, 0, Qt::AlignBottom);
    m_periodShown = new QLabel(m_bar);
    m_periodShown->setObjectName(QStringLiteral("sharing_period_shown"));
    m_periodShown->setTextFormat(Qt::PlainText);
    bar->addWidget(m_periodShown, 0, Qt::AlignBottom);
    bar->addStretch(1);
    // The callbacks below are held by other objects, so they reach the screen through this
    // pointer, which turns null when the screen is destroyed.
    QPointer<SettlementSharingScreen> self(this);
    ViewResetButtons::Options buttons;
    // Goes back to the current week whatever is chosen, but stays with the same user.
    buttons.onReset = [self] {
        if (self)
            self->m_bloc->add(LoadSettlementSharingReport{QStringLiteral("This Week"), self->m_userId});
    };
    // Loads the period on display again. While a load runs or after it failed there is none, and
    // the button does nothing.
    buttons.onView = [self] {
        if (self && self->m_shown)
            self->m_bloc->add(LoadSettlementSharingReport{self->m_shown->period, self->m_userId});
    };
    bar->addWidget(new ViewResetButtons(buttons, m_bar), 0, Qt::AlignBottom);
    connect(m_period, &AppDropdown::changed, this, [this](const QString& item) { choose(item); });
    column->addWidget(m_bar);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("sharing_summary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setAlignment(Qt::AlignCenter);
    column->addWidget(m_summary);
    m_body = new SettlementReportBody(QStringLiteral("sharing_message"), this);
    QVBoxLayout* content = m_body->contentColumn();
    m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), m_body->content());
    content->addWidget(m_count, 0, Qt::AlignLeft);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);
    // Opens the user for the period the cards show, so the dialog's figures cover the same days;
    // the user type and share that come with the tap are not needed.
    const SharedSettlementTable::UserTap tap = [self](const QString& id, const QString& name, const QString&, double) {
        if (self && self->m_shown)
            openDetail(self, self->m_services, id, name, self->m_shown->period);
    };
    m_profit = new SharedSettlementTable({.title = QStringLiteral("PROFIT"),
                                          .profitSide = true,
                                          .pnlLabel = QStringLiteral("Net P&L"),
                                          .middleLabel = QStringLiteral("% Wise"),
                                          .onUserTap = tap},
                                         m_body->content());
    m_loss = new SharedSettlementTable({.title = QStringLiteral("LOSS"),
                                        .profitSide = false,
                                        .pnlLabel = QStringLiteral("Net P&L"),
                                        .middleLabel = QStringLiteral("% Wise"),
                                        .onUserTap = tap},
                                       m_body->content());
    cards->addWidget(m_profit, 1);
    cards->addWidget(m_loss, 1);
    content->addLayout(cards, 1);
    column->addWidget(m_body, 1);
    // Connected before the first load is added, so no state that load brings is missed; the
    // `render` in between draws the bloc's starting state.
    connect(m_bloc.get(), &SettlementSharingReportBloc::stateChanged, this, [this] { render(); });
    render();
    m_bloc->add(LoadSettlementSharingReport{std::move(period), m_userId});
}

// Closes the bloc while the child widgets still exist; they are destroyed only after this body has
// run.
SettlementSharingScreen::~SettlementSharingScreen() {
    if (m_bloc)
        m_bloc->close();
}

void SettlementSharingScreen::render() {
    showState(m_bloc->state());
}

// Turns the chosen text into a period. "Custom Period" loads nothing yet, as the picker has to
// supply the dates first, and an empty choice is ignored.
void SettlementSharingScreen::choose(const QString& item) {
    if (item.isEmpty())
        return;
    if (item == u"Custom Period") {
        chooseRange();
        return;
    }
    // Starts as a period known only by its name, which is what "This Week" and "Previous Week"
    // stay. A listed week is replaced below by one that carries its id.
    SettlementSharingPeriod period(item);
    // Weeks are recognised by comparing names, so this must build them with the same function as
    // the chooser's list in `showState`; with another format no week would match and its id would
    // be lost.
    for (const SettlementPeriod& w : m_bloc->state().weeks)
        if (settlementWeekName(w.periodStart, w.periodEnd) == item)
            period = SettlementSharingPeriod::week(w.settlementPeriodId, item);
    m_bloc->add(LoadSettlementSharingReport{std::move(period), m_userId});
}

void SettlementSharingScreen::chooseRange() {
    QPointer<SettlementSharingScreen> self(this);
    CustomDateRangePickerDialog* picker = CustomDateRangePickerDialog::open(this);
    if (!picker)
        return;
    // Runs when the picker finishes, after this method has returned; until then the report on
    // screen stays as it is.
    connect(picker, &CustomDateRangePickerDialog::finished, this, [self](std::optional<DateRange> range) {
        if (!self)
            return;
        // A range needs both ends valid; one with a single usable date is treated like a
        // dismissal.
        if (!range || !range->start.isValid() || !range->end.isValid()) {
            // Dismissed: the chooser goes back to what is shown.
            self->render();
            return;
        }
        self->m_bloc->add(
            LoadSettlementSharingReport{SettlementSharingPeriod::range(range->start, range->end), self->m_userId});
    });
}

// Adds the period only when a report is loaded and has a start: for user "ram" with start A and
// end B the title is "Settlement Sharing User: ram A to B", otherwise it ends after the name.
QString SettlementSharingScreen::exportTitle() const {
    const QString base =
        m_userId ? QString::fromLatin1(kSharingDialogPrefix) + m_username : QStringLiteral("Settlement With % Sharing");
    if (!m_shown || m_shown->report.periodStart.isEmpty())
        return base;
    return base + u' ' + m_shown->report.periodStart + QStringLiteral(" to ") + m_shown->report.periodEnd;
}

void SettlementSharingScreen::showState(const SettlementSharingReportState& s) {
    const bool loaded = s.status == LoadStatus::loaded;
    // Set before anything else, and cleared as soon as a new load starts, so a tap or an export
    // cannot use a report that is no longer on display.
    m_shown = loaded ? std::make_unique<SettlementSharingReportState>(s) : nullptr;
    // The chooser offers the standing choices and every open or closed week by its name, and
    // reads what was last asked for.
    QStringList items{QStringLiteral("This Week"), QStringLiteral("Previous Week")};
    for (const SettlementPeriod& w : s.weeks)
        items.append(settlementWeekName(w.periodStart, w.periodEnd));
    items.append(QStringLiteral("Custom Period"));
    // The list is replaced only when it differs, for instance when the weeks have arrived. The
    // value is set after it, so that the chooser already has the items of this state.
    if (items != m_period->options().items)
        m_period->setItems(items);
    // In the initial state nothing has been asked for, so the chooser's value is left alone.
    if (s.status != LoadStatus::initial)
        m_period->setValue(s.period.shownText());
    m_periodShown->setText(loaded ? s.report.periodText() : QString());
    // A failed load keeps the week choice on screen, so another week can be chosen from there.
    m_bar->setVisible(loaded || s.status == LoadStatus::failure);
    m_summary->setVisible(loaded);
    m_body->setVisible(s.status != LoadStatus::initial);
    if (s.status == LoadStatus::loading) {
        m_body->showLoading();
        return;
    }
    if (s.status == LoadStatus::failure) {
        m_body->showMessage(s.message);
        return;
    }
    // Only the initial state ends here; its body was hidden above.
    if (!loaded)
        return;
    const double figure = s.report.summaryPnl();
    // The sign is taken before rounding, so -0.4 still gets the negative tone. NaN counts as not
    // negative and is written as 0 by `summaryText`.
    const bool negative = !std::isnan(figure) && figure < 0;
    // The theme's tone, followed when the theme switches.
    setTextRole(m_summary, negative ? VisualRole::negative : VisualRole::accentText);
    m_summary->setText(QStringLiteral("↑ ↓ P&L  ") + summaryText(figure));
    const bool parenthesised = m_userId.has_value();
    const SettlementCardReaders<SettlementSharingEntry> readers = sharingReaders();
    // The last argument names the side and has to match the `profitSide` its card was built with.
    m_profit->setRows(settlementCardRows(s.report.profitList, readers, parenthesised, true));
    m_loss->setRows(settlementCardRows(s.report.lossList, readers, parenthesised, false));
    // One count for both cards: 3 profit rows and 2 loss rows show as 5 records.
    m_count->setCount(int(s.report.profitList.size() + s.report.lossList.size()));
    m_body->showContent();
}

// Rounds to a whole number with halves away from zero: 1234.5 becomes "1235" and -2.5 becomes
// "-3".
QString SettlementSharingScreen::summaryText(double value) {
    return QString::number(std::isnan(value) ? 0.0 : std::round(value), 'f', 0);
}

// Returns null without opening anything when there is no widget to open over or no way to make a
// bloc.
CommonDialog* SettlementSharingScreen::openDetail(QWidget* context, SettlementSharingServices services,
                                                  const QString& userId, const QString& username,
                                                  const SettlementSharingPeriod& period) {
    if (!context || !services.newBloc)
        return nullptr;
    // The export button is made before the screen exists, so both share this holder: it is empty
    // until the content builder fills it, and an export started before that ends at once. It holds
    // a QPointer, so it empties again when the screen is destroyed.
    auto holder = std::make_shared<QPointer<SettlementSharingScreen>>();
    CommonDialogOptions dialog;
    dialog.title = QString::fromLatin1(kSharingDialogPrefix) + username;
    dialog.width = 1100;
    dialog.height = 800;
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.contentPadding = QMargins(0, 0, 0, 0);
    dialog.titleActions = {settlementDialogExportButton(holder, &SettlementSharingScreen::exportReport)};
    // Takes everything by value, as the builder belongs to the dialog's options and must not rely
    // on this call's reference parameters.
    dialog.contentBuilder = [services, userId, username, period, holder](std::function<void()>) -> QWidget* {
        auto* screen = new SettlementSharingScreen(services, userId, username, period);
        *holder = screen;
        return screen;
    };
    return CommonDialog::show(context, std::move(dialog));
}

// With no report loaded or no exporter the result is a plain false, not a failure, so the dialog's
// button shows no error toast.
QCoro::Task<Result<bool>> SettlementSharingScreen::exportReport(TableExportService::Format format) {
    if (!m_shown || !m_services.exporter)
        co_return Result<bool>(false);
    const QString title = exportTitle();
    // The profit rows then the loss rows, in the page's or the dialog's columns.
    const TableColumnDescriptions<SettlementSharingEntry> file =
        m_userId ? settlementSharingDialogExport() : settlementSharingPageExport();
    // Holds its own copy of the column descriptions, so the function does not depend on the local
    // `file`.
    const std::function<QString(const SettlementSharingEntry&, const ViewTableColumn&)> text =
        [file](const SettlementSharingEntry& r, const ViewTableColumn& c) { return file.exportText(r, c); };
    const QList<ViewTableColumn> columns = file.exportColumns();
    // Title, columns and rows are all handed over before the wait. A new load may replace
    // `m_shown` meanwhile, and nothing after the wait touches a member, so this coroutine does not
    // need the screen to finish.
    auto pending = exportProfitThenLoss(*m_services.exporter, format, text, columns, m_shown->report.profitList,
                                        m_shown->report.lossList, title);
    Result<bool> done = co_await pending;
    co_return done;
}

} // namespace brakenvale
