#include "features/trades/presentation/manual_trade_dialog.h"

#include "core/themes/theme_palette.h"
#include "core/utils/number_readers.h"
#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/trades/presentation/manual_trade_time_picker_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

const QRegularExpression& manualTradeDecimal() {
    static const QRegularExpression decimal(QStringLiteral("^\\d*\\.?\\d{0,6}$"));
    return decimal;
}

QWidget* manualTradeCaptioned(const ThemePalette& /*palette*/, const QString& caption, QWidget* control,
                              QWidget* parent, QLabel** label = nullptr) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* text =
        makePlainLabel(caption, {.role = VisualRole::title, .pixelSize = 12, .weight = QFont::DemiBold}, box);
    column->addWidget(text);
    control->setParent(box);
    column->addWidget(control);
    if (label)
        *label = text;
    return box;
}

QWidget* manualTradeSwitchRow(const ThemePalette& /*palette*/, const QString& caption, AppSwitch* toggle,
                              QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel* text = makePlainLabel(caption, {.role = VisualRole::text, .pixelSize = 12}, row);
    text->setMinimumWidth(10);
    line->addWidget(text, 1);
    toggle->setParent(row);
    line->addWidget(toggle);
    return row;
}

void manualTradeSync(QLineEdit* edit, const QString& text) {
    // A field the person is typing in is left alone.
    if (edit && !edit->hasFocus() && edit->text() != text)
        edit->setText(text);
}

std::optional<QDate> manualTradeDay(const std::optional<QDateTime>& at) {
    return at ? std::optional<QDate>(at->date()) : std::nullopt;
}

} // namespace

CommonDialog* ManualTradeDialog::show(QWidget* context, ManualTradeDialogServices services) {
    CommonDialogOptions options;
    options.title = QStringLiteral("Manual Trade");
    options.showButtons = false;
    options.resizable = false;
    options.scrollable = true; // the form is taller than a small window
    const double windowWidth = context && context->window() ? context->window()->width() : 400;
    options.width = std::min(400.0, windowWidth * 0.92);
    QPointer<QWidget> launcher(context);
    options.contentBuilder = [launcher, services](std::function<void()>) -> QWidget* {
        return new ManualTradeDialog(launcher, services);
    };
    return CommonDialog::show(context, std::move(options));
}

ManualTradeDialog::ManualTradeDialog(QWidget* launcher, ManualTradeDialogServices services, QWidget* parent)
    : QWidget(parent), m_launcher(launcher), m_services(std::move(services)) {
    setObjectName(QStringLiteral("manualTradeDialog"));
    // The content is built before the dialog places it in the window: colours come from the
    // window it was opened from.
    const ThemePalette palette = ThemePalette::of(launcher);
    m_bloc = new ManualTradeBloc(m_services.deps ? m_services.deps() : ManualTradeBloc::Deps{}, this);
    m_last = m_bloc->state();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    m_loader = makePlainLabel(QStringLiteral("Loading..."), {.alignment = Qt::AlignCenter}, this);
    m_loader->setObjectName(QStringLiteral("manualTradeLoader"));
    m_loader->setFixedHeight(220);
    column->addWidget(m_loader);

    m_form = new QWidget(this);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(10);
    column->addWidget(m_form);

    m_user = new AppDropdown({.type = AppDropdownType::search,
                              .hint = QStringLiteral("Username"),
                              .searchHint = QStringLiteral("Search User"),
                              .stackedLabel = false});
    m_exchange = new AppDropdown({.type = AppDropdownType::search,
                                  .hint = QStringLiteral("Exchange"),
                                  .searchHint = QStringLiteral("Search Exchange"),
                                  .stackedLabel = false});
    m_symbol = new AppDropdown({.type = AppDropdownType::search,
                                .hint = QStringLiteral("Symbol"),
                                .searchHint = QStringLiteral("Search Symbol"),
                                .stackedLabel = false});
    m_displayFor = new AppDropdown({.type = AppDropdownType::simple,
                                    .hint = QStringLiteral("Trade Display for"),
                                    .items = ManualTradeTradeDisplayFor::values(),
                                    .stackedLabel = false});
    m_user->setObjectName(QStringLiteral("manualTradeUser"));
    m_exchange->setObjectName(QStringLiteral("manualTradeExchange"));
    m_symbol->setObjectName(QStringLiteral("manualTradeSymbol"));
    m_displayFor->setObjectName(QStringLiteral("manualTradeDisplayFor"));
    form->addWidget(manualTradeCaptioned(palette, QStringLiteral("Username"), m_user, m_form));
    form->addWidget(manualTradeCaptioned(palette, QStringLiteral("Exchange"), m_exchange, m_form));
    form->addWidget(manualTradeCaptioned(palette, QStringLiteral("Symbol"), m_symbol, m_form));
    form->addWidget(manualTradeCaptioned(palette, QStringLiteral("Trade Display for"), m_displayFor, m_form));
    connect(m_user, &AppDropdown::changed, this,
            [this](const QString& v) { update(QStringLiteral("selectedUser"), v); });
    connect(m_exchange, &AppDropdown::changed, this,
            [this](const QString& v) { update(QStringLiteral("selectedExchange"), v); });
    connect(m_symbol, &AppDropdown::changed, this, [this](const QString& v) {
        if (!m_bloc->state().isLoadingSymbols) // while symbols load, choosing does nothing
            update(QStringLiteral("selectedSymbol"), v);
    });
    connect(m_displayFor, &AppDropdown::changed, this,
            [this](const QString& v) { update(QStringLiteral("tradeDisplayFor"), v); });

    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(8);
    m_qty = new CustomInputField({.hint = QStringLiteral("0"), .fillWidth = true});
    m_qty->lineEdit()->setObjectName(QStringLiteral("manualTradeQty"));
    m_qty->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d*$")), m_qty));
    connect(m_qty, &CustomInputField::changed, this, [this](const QString& t) { update(QStringLiteral("qty"), t); });
    auto* lotBox = new QWidget;
    auto* lotRow = new QHBoxLayout(lotBox);
    lotRow->setContentsMargins(0, 0, 0, 0);
    lotRow->setSpacing(2);
    auto* minus = new QToolButton(lotBox);
    minus->setText(QStringLiteral("-"));
    minus->setObjectName(QStringLiteral("manualTradeLotMinus"));
    auto* plus = new QToolButton(lotBox);
    plus->setText(QStringLiteral("+"));
    plus->setObjectName(QStringLiteral("manualTradeLotPlus"));
    m_lot = new QLineEdit(QStringLiteral("1"), lotBox);
    m_lot->setObjectName(QStringLiteral("manualTradeLot"));
    m_lot->setAlignment(Qt::AlignCenter);
    m_lot->setFrame(false);
    m_lot->setValidator(new QRegularExpressionValidator(manualTradeDecimal(), m_lot));
    lotRow->addWidget(minus);
    lotRow->addWidget(m_lot, 1);
    lotRow->addWidget(plus);
    connect(minus, &QToolButton::clicked, this, [this] { update(QStringLiteral("decrementLot"), QVariant()); });
    connect(plus, &QToolButton::clicked, this, [this] { update(QStringLiteral("incrementLot"), QVariant()); });
    connect(m_lot, &QLineEdit::textEdited, this, [this](const QString& t) { update(QStringLiteral("lot"), t); });
    m_price = new CustomInputField({.hint = QStringLiteral("0"), .fillWidth = true});
    m_price->lineEdit()->setObjectName(QStringLiteral("manualTradePrice"));
    m_price->lineEdit()->setText(QStringLiteral("0"));
    m_price->lineEdit()->setValidator(new QRegularExpressionValidator(manualTradeDecimal(), m_price));
    connect(m_price, &CustomInputField::changed, this,
            [this](const QString& t) { update(QStringLiteral("price"), t); });
    numbers->addWidget(manualTradeCaptioned(palette, QStringLiteral("Qty"), m_qty, m_form), 1);
    numbers->addWidget(manualTradeCaptioned(palette, QStringLiteral("Lot"), lotBox, m_form), 1);
    numbers->addWidget(manualTradeCaptioned(palette, QStringLiteral("Price"), m_price, m_form), 1);
    form->addLayout(numbers);

    m_brk = new AppSwitch(false);
    m_brk->setObjectName(QStringLiteral("manualTradeBrk"));
    m_sameTime = new AppSwitch(true);
    m_sameTime->setObjectName(QStringLiteral("manualTradeSameTime"));
    connect(m_brk, &AppSwitch::changed, this, [this](bool on) { update(QStringLiteral("isBrkCalculated"), on); });
    connect(m_sameTime, &AppSwitch::changed, this,
            [this](bool on) { update(QStringLiteral("useSameOrderAndExecutionTime"), on); });
    form->addWidget(manualTradeSwitchRow(palette, QStringLiteral("Is Brk Calculated Or Not"), m_brk, m_form));
    form->addWidget(manualTradeSwitchRow(palette, QStringLiteral("Order & Execution time same"), m_sameTime, m_form));

    const auto timeField = [this](const char* name, const QString& field) {
        auto* input = new CustomInputField(
            {.hint = QStringLiteral("Select Time"), .suffixIcon = QStringLiteral("calendar_today"), .fillWidth = true});
        input->lineEdit()->setObjectName(QString::fromLatin1(name));
        connect(input, &CustomInputField::changed, this, [this, field](const QString& t) { update(field, t); });
        connect(input, &CustomInputField::suffixPressed, this, [this, field] { pickTime(field); });
        return input;
    };
    const auto dateField = [this](const char* name, const QString& field) {
        auto* picker = new AppDatePicker({.width = std::numeric_limits<double>::infinity(),
                                          .firstDate = QDate(2000, 1, 1),
                                          .lastDate = QDate(2100, 1, 1),
                                          .today = [] { return QDate::currentDate(); }});
        picker->setObjectName(QString::fromLatin1(name));
        connect(picker, &AppDatePicker::dateSelected, this,
                [this, field](QDate day) { update(field, QDateTime(day, QTime(0, 0))); });
        return picker;
    };
    m_orderTime = timeField("manualTradeOrderTime", QStringLiteral("selectedTime"));
    m_orderDate = dateField("manualTradeOrderDate", QStringLiteral("selectedDate"));
    auto* orderRow = new QHBoxLayout;
    orderRow->setSpacing(8);
    orderRow->addWidget(manualTradeCaptioned(palette, QStringLiteral("Time"), m_orderTime, m_form, &m_timeCaption), 1);
    orderRow->addWidget(manualTradeCaptioned(palette, QStringLiteral("Date"), m_orderDate, m_form, &m_dateCaption), 1);
    form->addLayout(orderRow);
    m_executionRow = new QWidget(m_form);
    auto* executionRow = new QHBoxLayout(m_executionRow);
    executionRow->setContentsMargins(0, 0, 0, 0);
    executionRow->setSpacing(8);
    m_executionTime = timeField("manualTradeExecutionTime", QStringLiteral("selectedExecutionTime"));
    m_executionDate = dateField("manualTradeExecutionDate", QStringLiteral("selectedExecutionDate"));
    executionRow->addWidget(
        manualTradeCaptioned(palette, QStringLiteral("Execution Time"), m_executionTime, m_executionRow), 1);
    executionRow->addWidget(
        manualTradeCaptioned(palette, QStringLiteral("Execution Date"), m_executionDate, m_executionRow), 1);
    form->addWidget(m_executionRow);

    const auto textField = [this](const char* name, const QString& hint, const QString& field) {
        auto* input = new CustomInputField({.hint = hint, .fillWidth = true});
        input->lineEdit()->setObjectName(QString::fromLatin1(name));
        connect(input, &CustomInputField::changed, this, [this, field](const QString& t) { update(field, t); });
        return input;
    };
    m_device = textField("manualTradeDevice", QStringLiteral("Device Type"), QStringLiteral("device"));
    m_ip = textField("manualTradeIp", QStringLiteral("IP Address"), QStringLiteral("ipAddress"));
    m_deviceId = textField("manualTradeDeviceId", QStringLiteral("Device ID"), QStringLiteral("deviceId"));
    auto* deviceRow = new QHBoxLayout;
    deviceRow->setSpacing(8);
    deviceRow->addWidget(manualTradeCaptioned(palette, QStringLiteral("Device Type"), m_device, m_form), 1);
    deviceRow->addWidget(manualTradeCaptioned(palette, QStringLiteral("IP Address"), m_ip, m_form), 1);
    form->addLayout(deviceRow);
    form->addWidget(manualTradeCaptioned(palette, QStringLiteral("Device ID"), m_deviceId, m_form));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    // The fills made for white text, in the theme the buttons are painted in: the plain accent
    // gives white only 4.49:1.
    m_buy = new CustomActionButton({.text = QStringLiteral("Buy"), .fillRole = VisualRole::accentFill}, m_form);
    m_sell = new CustomActionButton({.text = QStringLiteral("Sell"), .fillRole = VisualRole::negativeFill}, m_form);
    m_buy->setObjectName(QStringLiteral("manualTradeBuy"));
    m_sell->setObjectName(QStringLiteral("manualTradeSell"));
    actions->addWidget(m_buy, 1);
    actions->addWidget(m_sell, 1);
    form->addSpacing(12);
    form->addLayout(actions);
    connect(m_buy, &QAbstractButton::clicked, this, [this] {
        if (!m_bloc->state().isLoading)
            m_bloc->submitTrade(true);
    });
    connect(m_sell, &QAbstractButton::clicked, this, [this] {
        if (!m_bloc->state().isLoading)
            m_bloc->submitTrade(false);
    });

    connect(m_bloc, &StateHolder::stateChanged, this, [this] {
        const ManualTradeState previous = m_last;
        m_last = m_bloc->state();
        render(m_last);
        react(previous, m_last);
    });
    render(m_last);
    [[maybe_unused]] auto loading = m_bloc->loadData();
}

ManualTradeDialog::~ManualTradeDialog() {
    m_bloc->close();
}

QLineEdit* ManualTradeDialog::qtyEdit() const {
    return m_qty->lineEdit();
}
QLineEdit* ManualTradeDialog::priceEdit() const {
    return m_price->lineEdit();
}

void ManualTradeDialog::update(const QString& field, const QVariant& value) {
    m_bloc->updateField(field, value);
}

void ManualTradeDialog::render(const ManualTradeState& s) {
    const bool firstLoad = s.isLoading && s.users.isEmpty();
    m_loader->setVisible(firstLoad);
    m_form->setVisible(!firstLoad);
    m_form->setEnabled(!s.isLoading);
    if (m_user->options().items != s.users)
        m_user->setItems(s.users);
    m_user->setValue(s.selectedUser);
    if (m_exchange->options().items != s.exchanges)
        m_exchange->setItems(s.exchanges);
    m_exchange->setValue(s.selectedExchange);
    if (m_symbol->options().items != s.symbols)
        m_symbol->setItems(s.symbols);
    m_symbol->setValue(s.selectedSymbolLabel());
    m_displayFor->setValue(s.selectedTradeDisplayFor);
    manualTradeSync(m_qty->lineEdit(), s.qty);
    manualTradeSync(m_lot, s.lot);
    manualTradeSync(m_price->lineEdit(), s.price);
    manualTradeSync(m_device->lineEdit(), s.selectedDevice);
    manualTradeSync(m_deviceId->lineEdit(), s.deviceId);
    manualTradeSync(m_ip->lineEdit(), s.ipAddress);
    // The time fields follow the state even while focused: they send their own text.
    if (m_orderTime->lineEdit()->text() != s.selectedTime)
        m_orderTime->lineEdit()->setText(s.selectedTime);
    if (m_executionTime->lineEdit()->text() != s.selectedExecutionTime)
        m_executionTime->lineEdit()->setText(s.selectedExecutionTime);
    m_orderDate->setSelectedDate(manualTradeDay(s.selectedDate));
    m_executionDate->setSelectedDate(manualTradeDay(s.selectedExecutionDate));
    m_brk->setValue(s.isBrkCalculated);
    m_sameTime->setValue(s.useSameOrderAndExecutionTime);
    m_executionRow->setVisible(!s.useSameOrderAndExecutionTime);
    m_timeCaption->setText(s.useSameOrderAndExecutionTime ? QStringLiteral("Time") : QStringLiteral("Order Time"));
    m_dateCaption->setText(s.useSameOrderAndExecutionTime ? QStringLiteral("Date") : QStringLiteral("Order Date"));
}

void ManualTradeDialog::react(const ManualTradeState& previous, const ManualTradeState& s) {
    const QString client = s.selectedUser.value_or(QString()).trimmed();
    QWidget* context = m_launcher ? m_launcher.data() : window();
    if (s.error && s.error != previous.error) {
        if (m_services.playFail)
            m_services.playFail();
        const QString message = *s.error;
        QPointer<QWidget> where(context);
        auto show = m_services.showError;
        QTimer::singleShot(0, context, [where, show, client, message] {
            if (where && show)
                show(where, client, message);
        });
        m_bloc->clearError();
        return;
    }
    if (s.pendingIsBuy && s.pendingIsBuy != previous.pendingIsBuy) {
        ManualTradeConfirmDialog::show(context, m_bloc, s, *s.pendingIsBuy);
        m_bloc->dismissPendingConfirm();
        return;
    }
    if (s.successMessage && s.successIsBuy && s.successMessage != previous.successMessage) {
        if (m_services.playSuccess)
            m_services.playSuccess();
        ManualTradeSuccess success;
        success.clientName = client;
        success.exchange = s.selectedExchange.value_or(QString());
        success.isBuy = *s.successIsBuy;
        success.earlier = s.successEarlier;
        bool ok = false;
        const qint64 quantity = s.qty.toLongLong(&ok);
        if (ok)
            success.quantity = quantity;
        if (const std::optional<double> price = realFromText(s.price))
            success.price = *price;
        success.symbol = s.selectedSymbolLabel().value_or(s.selectedSymbol.value_or(QString()));
        QPointer<QWidget> where(context);
        auto show = m_services.showSuccess;
        QTimer::singleShot(0, context, [where, show, success] {
            if (where && show)
                show(where, success);
        });
        m_bloc->clearSuccess();
    }
}

void ManualTradeDialog::pickTime(const QString& field) {
    QPointer<ManualTradeDialog> self(this);
    QWidget* context = m_launcher ? m_launcher.data() : this;
    const QString text =
        field == u"selectedTime" ? m_bloc->state().selectedTime : m_bloc->state().selectedExecutionTime;
    const std::optional<QDateTime> parsed = ManualTradeTimePickerDialog::parseTime(text);
    const QDateTime initial = parsed ? *parsed : QDateTime::currentDateTime();
    auto run = [](QPointer<ManualTradeDialog> self, QWidget* context, QDateTime initial,
                  QString field) -> QCoro::Task<> {
        auto picking = ManualTradeTimePickerDialog::pick(context, initial);
        const std::optional<QDateTime> chosen = co_await picking;
        if (chosen && self && !self->m_bloc->isClosed())
            self->update(field, ManualTradeTimeText::format(chosen->time()));
    };
    [[maybe_unused]] auto picking = run(self, context, initial, field);
}

QList<QPair<QString, QString>> ManualTradeConfirmDialog::rows(const ManualTradeState& s, bool buy) {
    const auto day = [](const std::optional<QDateTime>& at) {
        return at ? at->toString(QStringLiteral("dd/MM/yy")) : QString();
    };
    QList<QPair<QString, QString>> out{
        {QStringLiteral("Client"), s.selectedUser.value_or(QString())},
        {QStringLiteral("Exchange"), s.selectedExchange.value_or(QString())},
        {QStringLiteral("Symbol"), s.selectedSymbol.value_or(QString())},
        {QStringLiteral("Side"), buy ? QStringLiteral("BUY") : QStringLiteral("SELL")},
        {QStringLiteral("Qty"), s.qty},
        {QStringLiteral("Lot"), s.lot},
        {QStringLiteral("Price"), s.price},
        {QStringLiteral("Trade Display for"), ManualTradeTradeDisplayFor::label(s.selectedTradeDisplayFor)},
        {QStringLiteral("Is Brk Calculated or Not"),
         s.isBrkCalculated ? QStringLiteral("Allowed") : QStringLiteral("Not Allowed")}};
    if (s.useSameOrderAndExecutionTime) {
        out << QPair<QString, QString>{QStringLiteral("Date"), day(s.selectedDate)}
            << QPair<QString, QString>{QStringLiteral("Time"), s.selectedTime};
    } else {
        out << QPair<QString, QString>{QStringLiteral("Order Date"), day(s.selectedDate)}
            << QPair<QString, QString>{QStringLiteral("Order Time"), s.selectedTime}
            << QPair<QString, QString>{QStringLiteral("Execution Date"), day(s.selectedExecutionDate)}
            << QPair<QString, QString>{QStringLiteral("Execution Time"), s.selectedExecutionTime};
    }
    out << QPair<QString, QString>{QStringLiteral("Device"), s.selectedDevice}
        << QPair<QString, QString>{QStringLiteral("Device ID"), s.deviceId}
        << QPair<QString, QString>{QStringLiteral("IP Address"), s.ipAddress};
    return out;
}

CommonDialog* ManualTradeConfirmDialog::show(QWidget* context, ManualTradeBloc* bloc, const ManualTradeState& state,
                                             bool buy) {
    CommonDialogOptions options;
    options.title = QStringLiteral("Confirm Order");
    options.cancelText = QStringLiteral("No");
    options.saveText = QStringLiteral("Yes");
    options.spreadButtons = true;
    options.buttonHeight = 35;
    options.buttonWidth = 140;
    QPointer<ManualTradeBloc> holder(bloc);
    options.onSave = [holder, buy] {
        if (holder && !holder->isClosed() && !holder->state().isLoading) [[maybe_unused]]
            auto placing = holder->confirmTrade(buy);
    };
    const QList<QPair<QString, QString>> values = rows(state, buy);
    const QColor border = ThemePalette::of(context).role(VisualRole::border);
    options.contentBuilder = [values, buy, border](std::function<void()>) -> QWidget* {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("manualTradeConfirm"));
        auto* column = new QVBoxLayout(content);
        column->setSpacing(10);
        QLabel* question =
            makePlainLabel(QStringLiteral("Are You Sure you want to ") +
                               (buy ? QStringLiteral("Buy") : QStringLiteral("Sell")) + QStringLiteral(" this Order ?"),
                           {.pixelSize = 14, .alignment = Qt::AlignCenter, .wordWrap = true}, content);
        question->setObjectName(QStringLiteral("manualTradeConfirmQuestion"));
        column->addWidget(question);
        auto* box = new QFrame(content);
        box->setObjectName(QStringLiteral("manualTradeConfirmRows"));
        box->setFrameShape(QFrame::StyledPanel);
        QPalette framed = box->palette();
        framed.setColor(QPalette::Mid, border);
        box->setPalette(framed);
        auto* grid = new QGridLayout(box);
        grid->setVerticalSpacing(4);
        for (int i = 0; i < values.size(); ++i) {
            grid->addWidget(makePlainLabel(values[i].first, {.role = VisualRole::muted, .pixelSize = 12}, box), i, 0);
            QLabel* value = makePlainLabel(values[i].second, {.pixelSize = 12, .alignment = Qt::AlignRight}, box);
            value->setObjectName(QStringLiteral("confirm_") + values[i].first);
            grid->addWidget(value, i, 1);
        }
        column->addWidget(box);
        return content;
    };
    CommonDialog* dialog = CommonDialog::show(context, std::move(options));
    // Yes is the press of the form that asked: pressed again, it goes under the first key.
    actsForItsOpener(dialog);
    return dialog;
}

} // namespace brakenvale
