/*
 * Builds the widgets of the form step once, in the constructor, and files them under string keys
 * in `m_cells`, with the text inputs also in `m_fields`. What the user edits goes out as bloc
 * events through `send`, while the form's state decides which cells are on screen. `rowsFor` turns
 * a state into rows of keys, `relayout` moves the existing cells into fresh row widgets to match,
 * and `shapeOf` boils the same conditions down to a string that can be compared. Cells outlive the
 * rows that hold them, so they must be taken out of a row before it is deleted. Servers, session
 * and logos come from a context source shared through the bloc, and its change signal refreshes
 * the selectors.
 */
#include "features/user_wizard/presentation/desktop/personal_details_step_view.h"

#include "core/errors/err_str.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/utils/amount_in_words.h"
#include "core/utils/number_to_text.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/user_wizard/presentation/desktop/personal_details_step_keys.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/domain/rental_quota_rules.h"
#include "features/users/domain/user_creation_defaults.h"
#include "features/users/domain/user_form_personal_details.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

using namespace personal_details_keys;

InputFormatterList pdAmountFormatters() {
    return {digitsOnly(), lengthLimit(kMaxCreditAmountDigits)};
}

// Shared setup for the dropdowns that need no more than hints. The server dropdown is built by
// hand because its `leadingBuilder` has to be in the options before they are moved into the
// constructor.
AppDropdown* pdDropdown(AppDropdownType type, const QString& hint, const QString& searchHint, const QString& name,
                        QWidget* parent) {
    AppDropdownOptions options;
    options.type = type;
    options.hint = hint;
    options.searchHint = searchHint;
    options.height = 35;
    options.stackedLabel = false;
    options.floatingLabel = true;
    auto* dropdown = new AppDropdown(std::move(options), parent);
    dropdown->setObjectName(name);
    return dropdown;
}

// The stand-in of a server without a loaded logo: a rounded tile with the name's first letter.
QPixmap pdLogoPlaceholder(const QString& name, const QWidget* context) {
    const qreal ratio = context ? context->devicePixelRatioF() : 1.0;
    // The pixmap is sized in device pixels and drawn in logical ones: at a ratio of 2 it holds
    // 36x36 pixels, while the painter below still works in 0 to 18. The ratio has to be set on the
    // pixmap before the painter opens on it, or the tile would fill just a corner.
    QPixmap pixmap(QSize(18, 18) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap starts with undefined content, so without this fill the corners outside the
    // rounded path could show garbage.
    pixmap.fill(Qt::transparent);
    const ThemePalette palette = ThemePalette::of(context);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 18, 18), 4, 4);
    p.fillPath(path, palette.color(ColorRole::selectedFill));
    p.setPen(palette.role(VisualRole::accentText));
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    // " alpha" gives "A". A name that is empty or all spaces gives an empty string, which leaves
    // the tile without a letter.
    p.drawText(QRectF(0, 0, 18, 18), Qt::AlignCenter, name.trimmed().left(1).toUpper());
    return pixmap;
}

} // namespace

// The order inside matters: the text fields come first because the hint lines, the device choice
// and the equity box look their cells up in `m_cells`. With `operator[]` on a missing key they
// would get a null cell and dereference it.
PersonalDetailsStepView::PersonalDetailsStepView(UserFormBloc& bloc, QWidget* parent)
    : UserFormStepView(bloc, parent), m_context(UserFormStepContextSource::of(bloc)) {
    setObjectName(QStringLiteral("personalDetailsStep"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_panel = makeUserFormPanel(this);
    outer->addWidget(m_panel);
    m_rows = new QVBoxLayout(m_panel);
    m_rows->setContentsMargins(16, 16, 16, 16);
    m_rows->setSpacing(12);

    // The four password inputs share one formatter and differ in key and hint alone.
    const auto password = [](const char* key, const char* hint) {
        return UserFormFieldSetup{QString::fromLatin1(key), QString::fromLatin1(hint),
                                  PersonalDetailsInputFormatters::userCreationPassword(), true};
    };
    addField({QStringLiteral("name"), QStringLiteral("Name"), PersonalDetailsInputFormatters::freeTextName()});
    addField({QStringLiteral("username"), QStringLiteral("Username"), PersonalDetailsInputFormatters::freeTextName()});
    addField(password("password", "Password"));
    addField(password("confirmPassword", "Password"));
    addField(password("investorPassword", "Investor Password"));
    addField(password("confirmInvestorPassword", "Confirm Investor Password"));
    addField({QStringLiteral("credit"), QStringLiteral("Credit"), pdAmountFormatters()});
    addField({QStringLiteral("creditLimit"), QStringLiteral("Credit Limit Per Client"), pdAmountFormatters()});
    // The hint is taken up by the range, so the field gets its name from a separate caption, which
    // is set on the struct before `addField` reads it.
    UserFormFieldSetup cutOff{QStringLiteral("cutOff"),
                              QStringLiteral("(50-100)"),
                              PersonalDetailsInputFormatters::cutOffPercent(),
                              false,
                              true,
                              QStringLiteral("percent")};
    cutOff.caption = QStringLiteral("Cut Off (%)");
    addField(cutOff);
    addField({kDeviceKey, QStringLiteral("Allowed Device for login"), PersonalDetailsInputFormatters::allowedDevice()});
    addField({QStringLiteral("remark"), QStringLiteral("Remark"), PersonalDetailsInputFormatters::remark()});
    addField({QStringLiteral("equityCredit"), QStringLiteral("Equity Credit"), pdAmountFormatters()});
    addField(
        {QStringLiteral("equityLeverage"), QStringLiteral("Equity Leverage (e.g. 5)"), {digitsOnly(), lengthLimit(4)}});
    addField(
        {QStringLiteral("equityCreditLimit"), QStringLiteral("Equity Credit Limit Per Client"), pdAmountFormatters()});
    // An amount's hints come and go as it is typed: they keep their space while hidden, so the
    // rows below stay under the pointer and the keyboard.
    const auto keepPlace = [](QLabel* line, int lines) {
        // `sizePolicy()` returns a copy, so the change takes effect only once it is set back on
        // the label.
        QSizePolicy policy = line->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        line->setSizePolicy(policy);
        // The height is worked out once from the label's current font: with a line spacing of 15,
        // two lines reserve 30 pixels whether or not there is text. A font changed after this
        // would need the height set again.
        line->setFixedHeight(lines * line->fontMetrics().lineSpacing());
    };
    // These are the same three keys that `addField` routes to `onCeilingFieldChanged`. Equity
    // credit gets a words line below but no parent hint. This loop runs before the words loop, so
    // a hint sits above the words in its cell.
    for (const char* key : {"credit", "creditLimit", "equityCreditLimit"}) {
        auto* hint = makeUserFormHintLine(m_cells[QString::fromLatin1(key)]);
        hint->setObjectName(QString::fromLatin1(key) + QStringLiteral("_parentHint"));
        keepPlace(hint, 1);
        m_cells[QString::fromLatin1(key)]->layout()->addWidget(hint);
        m_parentHints.insert(QString::fromLatin1(key), hint);
    }
    for (const char* key : {"credit", "creditLimit", "equityCredit", "equityCreditLimit"}) {
        auto* words = makeUserFormHintLine(m_cells[QString::fromLatin1(key)]);
        words->setObjectName(QString::fromLatin1(key) + QStringLiteral("_words"));
        // Room for the longest amount's words on two lines.
        keepPlace(words, 2);
        words->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_cells[QString::fromLatin1(key)]->layout()->addWidget(words);
        m_wordLines.insert(QString::fromLatin1(key), words);
    }

    // Allowed devices: a choice "1" to N under a parent maximum, the text field otherwise.
    QWidget* deviceCell = m_cells[kDeviceKey];
    m_deviceChoice = pdDropdown(AppDropdownType::simple, QStringLiteral("Allowed Device for login"), QString(),
                                QStringLiteral("allowedDevice_choice"), deviceCell);
    m_deviceChoice->hide();
    // Index 0 is the text field that `addField` put in, so the choice lands right under it and
    // above the hint line added next. The cast holds because `addField` gives its cells a
    // QVBoxLayout, and `insertWidget` does not exist on plain QLayout.
    static_cast<QVBoxLayout*>(deviceCell->layout())->insertWidget(1, m_deviceChoice);
    m_deviceLine = makeUserFormHintLine(deviceCell);
    m_deviceLine->setObjectName(QStringLiteral("allowedDevice_parentHint"));
    deviceCell->layout()->addWidget(m_deviceLine);
    connect(m_deviceChoice, &AppDropdown::changed, this, [this](const QString& value) {
        send(UpdateFormFieldEvent{kDeviceKey, value});
    });

    // Leverage.
    auto* leverageCell = new QWidget(m_panel);
    auto* leverageColumn = new QVBoxLayout(leverageCell);
    leverageColumn->setContentsMargins(0, 0, 0, 0);
    leverageColumn->setSpacing(2);
    m_leverage = pdDropdown(AppDropdownType::search, QStringLiteral("Leverage"), QStringLiteral("Search"),
                            QStringLiteral("leverage_choice"), leverageCell);
    leverageColumn->addWidget(m_leverage);
    m_leverageLine = makeUserFormHintLine(leverageCell);
    m_leverageLine->setObjectName(QStringLiteral("leverage_line"));
    leverageColumn->addWidget(m_leverageLine);
    m_cells.insert(kLeverageKey, leverageCell);
    // A change is dropped while the state has no leverage options, whether they are still loading
    // or simply absent, so a value reported by an unfilled dropdown does not reach the form.
    connect(m_leverage, &AppDropdown::changed, this, [this](const QString& value) {
        const UserFormState& state = lastState();
        const bool loading = state.isLoadingLeverageOptions && state.leverageOptions.isEmpty();
        if (loading || state.leverageOptions.isEmpty())
            return;
        send(UpdateFormFieldEvent{kLeverageKey, value});
    });

    // Server and master.
    AppDropdownOptions serverOptions;
    serverOptions.type = AppDropdownType::search;
    serverOptions.hint = QStringLiteral("Select Server");
    serverOptions.searchHint = QStringLiteral("Search");
    serverOptions.height = 35;
    serverOptions.stackedLabel = false;
    serverOptions.floatingLabel = true;
    // Finds the picture in two steps, from server name to logo in `m_serverLogos` and from logo to
    // pixmap through the context. An unknown name, an unset loader or a null pixmap each end in
    // the lettered placeholder. Since the lookup runs when the builder is called, a logo that
    // arrives later shows at the next repaint.
    serverOptions.leadingBuilder = [this](const QString& name) {
        const QString logo = m_serverLogos.value(name);
        if (!logo.isEmpty() && context().logoPixmap) {
            const QPixmap picture = context().logoPixmap(logo);
            if (!picture.isNull())
                return picture;
        }
        return pdLogoPlaceholder(name, this);
    };
    m_server = new AppDropdown(std::move(serverOptions), m_panel);
    m_server->setObjectName(QStringLiteral("server_choice"));
    // The dropdown is its own cell here, with no wrapper widget; the two master dropdowns are
    // filed the same way.
    m_cells.insert(kServerKey, m_server);
    connect(m_server, &AppDropdown::changed, this, [this](const QString& chosen) {
        const QString name = chosen.trimmed();
        // The id is looked up from the trimmed name, using both the state's map and the context's
        // server list. If neither yields one, the event still carries the name, with an empty id.
        const auto id = UserCreationServerOptions::idForName(name, lastState().serverIdByName, context().servers);
        send(SelectCreateUserServerEvent{name, id.value_or(QString())});
    });
    connect(m_server, &AppDropdown::searchTextEdited, this, &PersonalDetailsStepView::onServerSearch);
    m_master = pdDropdown(AppDropdownType::search, QStringLiteral("Select server first"),
                          QStringLiteral("Search & Add"), QStringLiteral("master_choice"), m_panel);
    m_cells.insert(kMasterKey, m_master);
    m_masterOnly = pdDropdown(AppDropdownType::search, QStringLiteral("Master"), QStringLiteral("Search"),
                              QStringLiteral("masterOnly_choice"), m_panel);
    m_cells.insert(kMasterOnlyKey, m_masterOnly);
    // Both master dropdowns write the same form field. `always` separates them: a change in
    // `m_master` is ignored while the state has no master options, whereas one in `m_masterOnly`
    // is sent regardless. A label with no matching id is sent as an empty string, which clears the
    // selection.
    const auto chooseMaster = [this](const QString& label, bool always) {
        const UserFormState& state = lastState();
        if (!always && state.masterOptions.isEmpty())
            return;
        const auto id = UserFormMasterChoice::idForLabel(state, label);
        send(UpdateFormFieldEvent{QStringLiteral("selectedMaster"), id.value_or(QString())});
    };
    connect(m_master, &AppDropdown::changed, this,
            [chooseMaster](const QString& label) { chooseMaster(label, false); });
    connect(m_masterOnly, &AppDropdown::changed, this,
            [chooseMaster](const QString& label) { chooseMaster(label, true); });

    // Investor password switch.
    auto* investorRow = new QWidget(m_panel);
    auto* investorLayout = new QHBoxLayout(investorRow);
    investorLayout->setContentsMargins(0, 0, 0, 0);
    investorLayout->addStretch(1);
    investorLayout->addWidget(makeUserFormLabel(QStringLiteral("Investor Password"), investorRow));
    m_investorSwitch = new AppSwitch(false, {}, investorRow);
    m_investorSwitch->setObjectName(QStringLiteral("investorPassword_switch"));
    investorLayout->addWidget(m_investorSwitch);
    m_cells.insert(kInvestorSwitchKey, investorRow);
    connect(m_investorSwitch, &AppSwitch::changed, this, [this](bool on) {
        // Switching off empties both inputs before the event goes out, so text typed earlier does
        // not reappear in them when the row comes back. Switching on leaves them as they are.
        if (!on) {
            setUserFormFieldText(m_fields[QStringLiteral("investorPassword")]->lineEdit(), QString());
            setUserFormFieldText(m_fields[QStringLiteral("confirmInvestorPassword")]->lineEdit(), QString());
        }
        send(UpdateFormFieldEvent{QStringLiteral("investorPasswordEnabled"), on});
    });

    // The equity box.
    m_equityBox = makeUserFormPanel(m_panel);
    m_equityBox->setObjectName(QStringLiteral("userFormStepPanel"));
    auto* equityColumn = new QVBoxLayout(m_equityBox);
    equityColumn->setContentsMargins(12, 10, 12, 12);
    equityColumn->addWidget(makeUserFormLabel(QStringLiteral("Equity"), m_equityBox));
    auto* equityRow = new QHBoxLayout;
    equityRow->setSpacing(12);
    equityRow->addWidget(m_cells[QStringLiteral("equityCredit")], 1);
    equityRow->addWidget(m_cells[QStringLiteral("equityLeverage")], 1);
    equityColumn->addLayout(equityRow);
    m_equityLimitCell = m_cells[QStringLiteral("equityCreditLimit")];
    equityColumn->addWidget(m_equityLimitCell);
    // These three cells move into the box for good. `relayout` skips cells whose parent is
    // `m_equityBox`, so they have to be shown here; changing a widget's parent hides it.
    for (const char* key : {"equityCredit", "equityLeverage", "equityCreditLimit"})
        m_cells[QString::fromLatin1(key)]->setParent(m_equityBox), m_cells[QString::fromLatin1(key)]->show();
    // The box as a whole is a cell too, so `relayout` places it by one key and its contents travel
    // along.
    m_cells.insert(kEquityKey, m_equityBox);

    // The rental seats of a Master.
    m_rental = new QWidget(m_panel);
    m_rental->setObjectName(QStringLiteral("rentalQuotaSection"));
    auto* rentalColumn = new QVBoxLayout(m_rental);
    rentalColumn->setContentsMargins(0, 4, 0, 0);
    rentalColumn->setSpacing(4);
    m_rentalLoading = makeUserFormHintLine(m_rental);
    m_rentalLoading->setText(QStringLiteral("Checking seat balance..."));
    rentalColumn->addWidget(m_rentalLoading);
    m_rentalSwitchRow = new QWidget(m_rental);
    auto* switchLayout = new QHBoxLayout(m_rentalSwitchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    auto* rentalLabel = makeUserFormLabel(QStringLiteral("Rental"), m_rentalSwitchRow);
    QFont labelFont = rentalLabel->font();
    labelFont.setWeight(QFont::DemiBold);
    rentalLabel->setFont(labelFont);
    switchLayout->addWidget(rentalLabel, 1);
    m_rentalSwitch = new AppSwitch(false, {}, m_rentalSwitchRow);
    m_rentalSwitch->setObjectName(QStringLiteral("rental_switch"));
    switchLayout->addWidget(m_rentalSwitch);
    rentalColumn->addWidget(m_rentalSwitchRow);
    connect(m_rentalSwitch, &AppSwitch::changed, this, [this](bool on) {
        send(UpdateFormFieldEvent{QStringLiteral("rentalSwitch"), on});
    });
    m_rentalSeats = new QWidget(m_rental);
    auto* seatsRow = new QHBoxLayout(m_rentalSeats);
    seatsRow->setContentsMargins(0, 0, 0, 0);
    seatsRow->setSpacing(8);
    // Seat fields do not go through `addField`: they are in neither `m_fields` nor `m_cells`, and
    // their edits are sent directly under the key passed in. The lambda may capture by reference
    // because it runs only inside this constructor, but the edit handler outlives it and therefore
    // holds its own copy of the key.
    const auto seatField = [&](const char* key, const char* label) {
        auto* cell = new QWidget(m_rentalSeats);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* caption = makeUserFormLabel(QString::fromLatin1(label), cell);
        caption->setFont(labelFont);
        column->addWidget(caption);
        UserFormFieldSetup setup{QString::fromLatin1(key), QString::fromLatin1(label),
                                 PersonalDetailsInputFormatters::allowedDevice()};
        setup.floatingLabel = false;
        CustomInputField* field = makeUserFormField(setup, cell);
        column->addWidget(field);
        seatsRow->addWidget(cell, 1);
        const QString event = QString::fromLatin1(key);
        onUserFormFieldEdited(field, this, [this, event](const QString& text) {
            send(UpdateFormFieldEvent{event, text});
        });
        return field;
    };
    m_masterSeats = seatField("rentalMasterQuota", "Master seats");
    m_clientSeats = seatField("rentalClientQuota", "Client seats");
    rentalColumn->addWidget(m_rentalSeats);
    m_seatHint = makeUserFormHintLine(m_rental);
    m_seatHint->setObjectName(QStringLiteral("rental_seatHint"));
    rentalColumn->addWidget(m_seatHint);
    m_clientSeatLine = makeUserFormHintLine(m_rental);
    m_clientSeatLine->setObjectName(QStringLiteral("rental_clientSeat"));
    rentalColumn->addWidget(m_clientSeatLine);
    m_rentalMessage = makeUserFormHintLine(m_rental);
    m_rentalMessage->setObjectName(QStringLiteral("rental_message"));
    setTextRole(m_rentalMessage, VisualRole::negative);
    rentalColumn->addWidget(m_rentalMessage);
    m_cells.insert(kRentalKey, m_rental);

    // The cells are children of the panel but sit in no layout yet, so they would pile up in its
    // corner if shown. They stay hidden until `relayout` places them. Cells inside the equity box
    // have another parent and keep their visibility.
    for (QWidget* cell : std::as_const(m_cells))
        if (cell->parentWidget() == m_panel)
            cell->hide();

    // The bridge may be null, in which case the step works without it. Each guided key must belong
    // to a field made by `addField`, since the lookups here and in the destructor dereference the
    // result unchecked.
    m_bridge = CreateUserEnterBridge::read(this);
    if (m_bridge)
        for (const QString& key : pdGuidedKeys())
            m_bridge->registerField(key, m_fields[key]->lineEdit());
    // The event filter is installed with or without a bridge.
    for (const QString& key : pdGuidedKeys())
        m_fields[key]->lineEdit()->installEventFilter(this);
    // New context data can arrive after the form's state has settled, so the selectors are rebuilt
    // from the last known state instead of waiting for the next one.
    connect(m_context, &UserFormStepContextSource::changed, this, [this] {
        refreshSelectors(lastState());
        backfillServerId();
        m_server->update(); // a logo may have arrived
    });
    // Comes last, when the widgets and connections above are in place.
    start();
}

// The destructor body runs before QWidget deletes the children, so the line edits still exist here
// and can be handed to the bridge to undo the registrations made in the constructor.
PersonalDetailsStepView::~PersonalDetailsStepView() {
    if (m_bridge)
        for (const QString& key : pdGuidedKeys())
            m_bridge->unregisterField(key, m_fields[key]->lineEdit());
}

const UserFormStepContext& PersonalDetailsStepView::context() const {
    return m_context->context();
}
UserFormStepSessionRole PersonalDetailsStepView::sessionRole() const {
    // Without a session from the owner, the role the user is created under stands for it (the
    // creator's own role when creating from the user list).
    const UserFormStepSessionRole& given = context().session;
    // One of the three is enough: a session with a blank role but `isAdmin` set is used as given.
    // A role made of spaces counts as blank. If the parent role is missing as well, the fallback
    // carries an empty role.
    if (!given.role.trimmed().isEmpty() || given.isAdmin || given.isSuperadmin)
        return given;
    return {lastState().parentRole.value_or(QString())};
}

// Wraps the field in a cell with a vertical layout, so hint lines and alternative inputs can later
// be added under it and move with it. The key must be unique, as a second insert would replace the
// first entry in both maps.
CustomInputField* PersonalDetailsStepView::addField(const UserFormFieldSetup& setup) {
    auto* cell = new QWidget(m_panel);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    CustomInputField* field = makeUserFormField(setup, cell);
    column->addWidget(field);
    m_fields.insert(setup.key, field);
    m_cells.insert(setup.key, cell);
    // Callers pass temporaries that are gone once this call ends, while the handlers below live as
    // long as the field, so they capture this copy and not `setup`.
    const QString key = setup.key;
    const bool guided = pdGuidedKeys().contains(key);
    if (guided) {
        m_pulses.insert(key, new DesktopFieldPulse(field));
        connect(field, &CustomInputField::submitted, this, [this, key] { enterPressed(key); });
    }
    // Credit, credit limit and equity credit limit take the ceiling handler. Equity credit is an
    // amount too, but goes through the plain text handler with the rest.
    if (key == QStringLiteral("credit") || key == QStringLiteral("creditLimit") ||
        key == QStringLiteral("equityCreditLimit"))
        onUserFormFieldEdited(field, this, [this, key](const QString& text) { onCeilingFieldChanged(key, text); });
    else
        onUserFormFieldEdited(field, this, [this, key](const QString& text) { onTextChanged(key, text); });
    return field;
}

// Gives null for an unknown key without adding an entry. `relayout` uses the result unchecked, so
// whatever key `rowsFor` lists has to be registered in `m_cells`.
QWidget* PersonalDetailsStepView::cellFor(const QString& key) const {
    return m_cells.value(key);
}

// Two states with the same string get the same rows and the same equity limit visibility. Creating
// a Master with the investor password on, the credit limit shown and no equity gives "Master|0110"
// followed by the selector row's number. A new condition in `rowsFor` or `relayout` has to be
// added here too, or a change in it would leave the string the same.
QString PersonalDetailsStepView::shapeOf(const UserFormState& state) const {
    const auto flag = [](bool on) { return on ? QLatin1Char('1') : QLatin1Char('0'); };
    return state.userType + QLatin1Char('|') + flag(state.isEditMode) + flag(state.investorPasswordEnabled) +
           flag(personalDetailsShowsCreditLimit(state, sessionRole())) + flag(showEquityPersonalDetails(state)) +
           QString::number(int(personalDetailsSelectorRow(state, sessionRole())));
}

// Each inner list is one row from left to right. An empty string stands for a blank half, so
// {credit, ""} keeps credit at half width, while a list with a single key spans the full width.
QList<QStringList> PersonalDetailsStepView::rowsFor(const UserFormState& state) const {
    QList<QStringList> rows;
    switch (personalDetailsSelectorRow(state, sessionRole())) {
    case PersonalDetailsSelectorRow::none:
        break;
    case PersonalDetailsSelectorRow::server:
        rows << QStringList{kServerKey, QString()};
        break;
    case PersonalDetailsSelectorRow::serverAndMaster:
        rows << QStringList{kServerKey, kMasterKey};
        break;
    case PersonalDetailsSelectorRow::masterOnly:
        rows << QStringList{kMasterOnlyKey, QString()};
        break;
    }
    const bool creditLimit = personalDetailsShowsCreditLimit(state, sessionRole());
    const QStringList leverageRow =
        creditLimit ? QStringList{kLeverageKey, QStringLiteral("creditLimit")} : QStringList{kLeverageKey, QString()};
    // Appends straight to `rows`, so the place of the call in a branch decides where the switch
    // appears. The two password inputs follow it only while the investor password is enabled.
    const auto investor = [&] {
        rows << QStringList{kInvestorSwitchKey};
        if (state.investorPasswordEnabled)
            rows << QStringList{QStringLiteral("investorPassword"), QStringLiteral("confirmInvestorPassword")};
    };
    const QStringList passwords{QStringLiteral("password"), QStringLiteral("confirmPassword")};
    const QString& kind = state.userType;
    const bool edit = state.isEditMode;
    // The type is compared exactly, so "Master's Client" does not match here. With the credit
    // limit shown and the investor password on, creation gives: name and username, passwords,
    // switch, investor passwords, credit, leverage and credit limit, remark and device.
    if (kind == QStringLiteral("Master") && !edit) {
        rows << QStringList{QStringLiteral("name"), QStringLiteral("username")} << passwords;
        investor();
        rows << QStringList{QStringLiteral("credit"), QString()} << leverageRow
             << QStringList{QStringLiteral("remark"), kDeviceKey};
    } else if (kind == QStringLiteral("Master")) {
        rows << QStringList{QStringLiteral("name")} << leverageRow << QStringList{kDeviceKey};
    } else if (edit && kind == QStringLiteral("Master's Client")) {
        // Among the edit layouts, this is the one that offers credit, passwords and the investor
        // switch; the others stay with name, leverage, device and the cut off or credit limit.
        rows << QStringList{QStringLiteral("name"), QStringLiteral("credit")} << passwords;
        investor();
        rows << QStringList{QStringLiteral("cutOff"), kLeverageKey}
             << QStringList{kDeviceKey, QStringLiteral("remark")};
    } else if (edit) {
        rows << QStringList{QStringLiteral("name")} << QStringList{QStringLiteral("cutOff"), kLeverageKey}
             << QStringList{kDeviceKey, QString()};
    } else {
        // Creation of any type other than Master ends up here, including a type that is empty or
        // unknown.
        rows << QStringList{QStringLiteral("name"), QStringLiteral("username")}
             << QStringList{QStringLiteral("credit"), QString()} << passwords;
        investor();
        rows << QStringList{QStringLiteral("cutOff"), kLeverageKey}
             << QStringList{kDeviceKey, QStringLiteral("remark")};
    }
    if (showEquityPersonalDetails(state))
        rows << QStringList{kEquityKey};
    // Rental is listed for a Master both when creating and when editing, and comes last, after
    // equity if that is shown.
    if (kind == QStringLiteral("Master"))
        rows << QStringList{kRentalKey};
    return rows;
}

void PersonalDetailsStepView::relayout(const UserFormState& state) {
    const QList<QStringList> rows = rowsFor(state);
    // Moving the cells takes the focus from the field being typed in; it is given back below.
    QPointer<QWidget> focused = QApplication::focusWidget();
    // Focus outside this step is left alone, so a layout change here does not pull the cursor away
    // from another part of the window.
    if (focused && !isAncestorOf(focused))
        focused = nullptr;
    // Cells go back to the panel before the old rows are deleted, because a row deletes its
    // children along with itself. Cells in the equity box are passed over; moving them out would
    // leave the box empty.
    for (QWidget* cell : std::as_const(m_cells)) {
        if (cell->parentWidget() != m_equityBox) {
            cell->hide();
            cell->setParent(m_panel);
        }
    }
    // Deleting a row widget also takes it out of `m_rows`. `qDeleteAll` leaves the list holding
    // dangling pointers, hence the clear.
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    QSet<QString> placed;
    for (const QStringList& keys : rows) {
        auto* row = new QWidget(m_panel);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        for (const QString& key : keys) {
            // The stretch has the same factor as a cell, so a cell beside it takes about half the
            // row.
            if (key.isEmpty()) {
                layout->addStretch(1);
                continue;
            }
            QWidget* cell = cellFor(key);
            cell->setParent(row);
            // Neighbours can differ in height because of their hint and words lines; aligning to
            // the top keeps their inputs level.
            layout->addWidget(cell, 1, Qt::AlignTop);
            // Changing the parent hides a widget, so it has to be shown again explicitly.
            cell->show();
            placed.insert(key);
        }
        m_rows->addWidget(row);
        row->show();
        m_rowWidgets << row;
    }
    m_rowKeys = rows;
    // A field left out of the new rows is still hidden and does not get the focus back.
    // `isVisibleTo(this)` looks no further up than the step, so the check also works while the
    // step itself is not on screen.
    if (focused && focused->isVisibleTo(this))
        focused->setFocus(Qt::OtherFocusReason);
    // The equity cells are not moved by the loops above, so the limit's visibility is set
    // separately: it shows for a Master whose credit limit is shown.
    m_equityLimitCell->setVisible(state.userType == QStringLiteral("Master") &&
                                  personalDetailsShowsCreditLimit(state, sessionRole()));
    // The tab order follows the reading order. A cell that is no stop itself (the leverage's
    // column, the investor switch's row) is stood for by the stops it holds: the focus chain
    // ignores an order given to a widget that takes no focus.
    QWidgetList stops;
    // A cell that takes Tab itself is added and its children are not searched. Otherwise its
    // visible descendants that accept Tab are collected, which is how the fields in the equity box
    // and the rental section get their turn.
    const auto addStops = [&stops, this](QWidget* cell) {
        if (!cell)
            return;
        if (cell->focusPolicy() & Qt::TabFocus) {
            stops << cell;
            return;
        }
        for (QWidget* inner : cell->findChildren<QWidget*>())
            if ((inner->focusPolicy() & Qt::TabFocus) && inner->isVisibleTo(this) && !stops.contains(inner))
                stops << inner;
    };
    for (const QStringList& keys : rows)
        for (const QString& key : keys)
            if (!key.isEmpty()) {
                // A field shown as a choice instead (the devices under a parent's maximum) is
                // stood for by its choice.
                QLineEdit* edit = m_fields.contains(key) ? m_fields[key]->lineEdit() : nullptr;
                addStops(edit && edit->isVisibleTo(this) ? edit : cellFor(key));
            }
    // Links neighbours pairwise: stops a, b, c give (a, b) and then (b, c). Starting at 1 means
    // that an empty or single-entry list does nothing.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

} // namespace brakenvale
