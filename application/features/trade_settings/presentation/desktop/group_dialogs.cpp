/*
 * Builds the dialogs for adding and editing a group, editing a symbol's limits and importing
 * symbols from a CSV file. An opener packs its data by value into a content builder for
 * CommonDialog, which supplies the function that closes the dialog. Button handlers read the
 * widgets when clicked, check the input, call the bloc and close without waiting for the outcome.
 * The two edit dialogs ask for confirmation before the bloc is called. The bloc is held through a
 * guarded pointer, as it may be gone by the time a button is pressed.
 */
#include "features/trade_settings/presentation/desktop/group_dialogs.h"

#include "core/widgets/common/labelled_field.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/trade_settings/presentation/group_bloc.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace brakenvale::trade_settings {

namespace {

void gdWarn(QWidget* context, const QString& message) {
    AppToast::show(context, {.message = message, .tone = SnackBarTone::warning});
}

// The hint also serves as the accessible name. The line editor is named after the field plus
// "Edit", so "groupName" holds "groupNameEdit".
CustomInputField* gdField(const QString& name, const QString& hint, QWidget* parent) {
    CustomInputField::Options options;
    options.hint = hint;
    options.fillWidth = true;
    auto* field = new CustomInputField(options, parent);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    field->lineEdit()->setAccessibleName(hint);
    return field;
}

// A Yes/No choice that starts at the given value. The handler writes the chosen value back to the
// group, so that the later reading by gdYesChosen matches the user's click.
AppRadioGroup* gdYesNo(bool value, QWidget* parent) {
    auto* group = new AppRadioGroup(
        {RadioOption{true, QStringLiteral("Yes")}, RadioOption{false, QStringLiteral("No")}}, value, {}, parent);
    group->setObjectName(QStringLiteral("defaultGroupChoice"));
    QObject::connect(group, &AppRadioGroup::chosen, group,
                     [group](const QVariant& chosen) { group->setGroupValue(chosen); });
    return group;
}

// Depends on "Yes" being the first option in gdYesNo: index 0 is yes, and whatever else is
// selected counts as no. Swapping the options there would turn the answer round.
bool gdYesChosen(const AppRadioGroup* group) {
    return group->selectedIndex() == 0;
}

// The caption becomes part of the object name, as in "groupDialogAdd", so changing a caption also
// changes the name by which the button can be found.
CustomActionButton* gdButton(const QString& text, QWidget* parent) {
    auto* button = new CustomActionButton({.text = text, .width = 120}, parent);
    button->setObjectName(QStringLiteral("groupDialog") + text);
    return button;
}

CommonDialogOptions gdDialog(const QString& title, double width) {
    CommonDialogOptions options;
    options.title = title;
    options.width = width;
    // The built-in buttons are switched off because the dialog bodies bring their own, whose
    // handlers can refuse to close.
    options.showButtons = false;
    // The title serves as the duplicate key, which suits dialogs with a fixed title; openImport,
    // whose title varies, sets its own.
    options.duplicateKey = title;
    return options;
}

} // namespace

// Names that are missing or blank after trimming are left out. NSE and "Gold" give "Import Group
// Data — NSE / Gold"; with one of them alone the slash goes too, and with neither the base title
// stands by itself.
QString GroupDialogs::importTitle(const std::optional<QString>& exchangeName, const std::optional<QString>& groupName) {
    const QString exchange = exchangeName.value_or(QString()).trimmed();
    const QString group = groupName.value_or(QString()).trimmed();
    const QString base = QStringLiteral("Import Group Data");
    if (!exchange.isEmpty() && !group.isEmpty())
        return base + QStringLiteral(" \u2014 ") + exchange + QStringLiteral(" / ") + group;
    if (!exchange.isEmpty() || !group.isEmpty())
        return base + QStringLiteral(" \u2014 ") + (exchange.isEmpty() ? group : exchange);
    return base;
}

// Judges the name alone, not the content: " Limits.CSV " passes, "limits.csv.txt" does not.
bool GroupDialogs::isCsvFileName(const QString& name) {
    return name.trimmed().toLower().endsWith(QStringLiteral(".csv"));
}

// Reads a whole number, or gives nothing when the text is blank, is not a whole number or does not
// fit 64 bits. "250" gives 250, while "12.5" and "1,000" give nothing. An entered 0 is a value,
// not a missing one.
std::optional<qint64> GroupDialogs::limitOf(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

void GroupDialogs::openCreate(GroupBloc* bloc, QWidget* context, const QList<GroupExchangeOption>& options,
                              bool exchangeLocked, const std::optional<QString>& initialExchangeId) {
    // Must come before first() below, which needs a list that is not empty.
    if (options.isEmpty()) {
        gdWarn(context, QStringLiteral("No exchanges loaded. Refresh the group list."));
        return;
    }
    QString selected = options.first().name;
    // The first option is the fallback: it stays selected when no initial exchange is given or
    // when its id is not among the options.
    if (initialExchangeId) {
        for (const GroupExchangeOption& o : options) {
            if (o.exchangeId == *initialExchangeId) {
                selected = o.name;
                break;
            }
        }
    }
    QPointer<GroupBloc> holder(bloc);
    CommonDialogOptions dialog = gdDialog(QStringLiteral("Add Group"), 650);
    // The captures are copies, since the widgets and handlers made here are used after the
    // opener's reference parameters may have ended.
    dialog.contentBuilder = [holder, options, exchangeLocked, selected](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* first = new QHBoxLayout;
        // Shared between the drop-down's handler, which writes it, and the Add handler, which
        // reads it. A plain captured copy would stay at the exchange selected when the dialog was
        // built.
        auto chosen = std::make_shared<QString>(selected);
        // A locked exchange is shown as read-only text. Nothing writes to the shared choice in
        // this case, so Add uses the exchange selected at the start.
        if (exchangeLocked) {
            auto* locked = gdField(QStringLiteral("groupExchangeLocked"), QStringLiteral("Exchange"), body);
            locked->lineEdit()->setText(selected);
            locked->lineEdit()->setReadOnly(true);
            first->addWidget(locked, 1);
        } else {
            QStringList names;
            for (const GroupExchangeOption& o : options)
                names.append(o.name);
            auto* dropdown =
                new AppDropdown({.hint = QStringLiteral("Exchange"), .value = selected, .items = names}, body);
            dropdown->setObjectName(QStringLiteral("groupExchange"));
            QObject::connect(dropdown, &AppDropdown::changed, dropdown, [chosen, dropdown](const QString& value) {
                *chosen = value;
                // The value is set on the drop-down as well, so what it shows and what Add will
                // send stay the same.
                dropdown->setValue(value);
            });
            first->addWidget(dropdown, 1);
        }
        auto* name = gdField(QStringLiteral("groupName"), QStringLiteral("Group Name"), body);
        first->addWidget(name, 1);
        column->addLayout(first);
        auto* second = new QHBoxLayout;
        second->addWidget(new QLabel(QStringLiteral("Default Group"), body));
        AppRadioGroup* isDefault = gdYesNo(false, body);
        second->addWidget(isDefault);
        second->addStretch(1);
        second->addWidget(new QLabel(QStringLiteral("Hide"), body));
        auto* hide = new AppSwitch(false, {}, body);
        hide->setObjectName(QStringLiteral("groupHide"));
        // The switch gets its new value back here, since Add reads it later through value().
        QObject::connect(hide, &AppSwitch::changed, hide, [hide](bool value) { hide->setValue(value); });
        second->addWidget(hide);
        column->addLayout(second);
        CustomActionButton* add = gdButton(QStringLiteral("Add"), body);
        column->addWidget(add, 0, Qt::AlignHCenter);
        QObject::connect(
            add, &QAbstractButton::clicked, add,
            [holder, options, exchangeLocked, chosen, name, isDefault, hide, close] {
                // The choice is kept as a name, while the bloc needs an id, so the name is looked
                // up in the options again; the first match counts.
                std::optional<QString> exchangeId;
                for (const GroupExchangeOption& o : options) {
                    if (o.name == *chosen) {
                        exchangeId = o.exchangeId;
                        break;
                    }
                }
                const QString trimmed = name->lineEdit()->text().trimmed();
                // With a blank name, no usable exchange id or no bloc left, the click does nothing
                // and the dialog stays open with its entries. The id test also has to precede the
                // dereferences below.
                if (!exchangeId || exchangeId->isEmpty() || trimmed.isEmpty() || !holder)
                    return;
                std::optional<GroupBloc::Reopen> reopen;
                // A reopen target is passed just for a locked exchange, made of the same id and
                // name that the group is added under; otherwise it stays empty.
                if (exchangeLocked)
                    reopen = GroupBloc::Reopen{*exchangeId, *chosen};
                holder->addGroup(AddGroupParams{*exchangeId, trimmed, gdYesChosen(isDefault), hide->value()}, reopen);
                close();
            });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

void GroupDialogs::openEdit(GroupBloc* bloc, QWidget* context, const Group& group, const QString& exchangeId,
                            const QString& exchangeName, const std::optional<QString>& reloadExchangeId,
                            const std::optional<QString>& reloadExchangeName) {
    // Guarded, because the confirmation may be answered long after the dialog was opened.
    QPointer<GroupBloc> holder(bloc);
    CommonDialogOptions dialog = gdDialog(QStringLiteral("Edit Group"), 650);
    dialog.contentBuilder = [holder, group, exchangeId, exchangeName, reloadExchangeId,
                             reloadExchangeName](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->addWidget(new QLabel(QStringLiteral("Exchange"), body));
        // An exchange without a name shows a dash. It is plain text, as a group's exchange cannot
        // be changed here.
        column->addWidget(new QLabel(exchangeName.isEmpty() ? QStringLiteral("\u2014") : exchangeName, body));
        auto* name = gdField(QStringLiteral("groupName"), QStringLiteral("Group Name"), body);
        name->lineEdit()->setText(group.groupName);
        column->addWidget(name);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Default Group"), body));
        // Starts from the group's present setting, so an untouched choice sends the same value
        // back.
        AppRadioGroup* isDefault = gdYesNo(group.isDefault, body);
        row->addWidget(isDefault);
        row->addStretch(1);
        column->addLayout(row);
        CustomActionButton* update = gdButton(QStringLiteral("Update"), body);
        column->addWidget(update, 0, Qt::AlignHCenter);
        QObject::connect(
            update, &QAbstractButton::clicked, update,
            [holder, group, exchangeId, reloadExchangeId, reloadExchangeName, name, isDefault, close, body] {
                const QString trimmed = name->lineEdit()->text().trimmed();
                // The ids come from the caller and the name from the user, yet all three are
                // checked together and share one warning. The dialog stays open, so a blank name
                // can be corrected.
                if (exchangeId.isEmpty() || group.id.isEmpty() || trimmed.isEmpty()) {
                    gdWarn(body, QStringLiteral("Missing exchange, group, or name."));
                    return;
                }
                // This dialog has no control for hiding, so the group's present hidden state is
                // sent back unchanged. The values are fixed here, before the question is asked,
                // and so are the ones confirmed.
                const UpdateGroupParams params{exchangeId, group.id, trimmed, gdYesChosen(isDefault), group.isHidden};
                std::optional<GroupBloc::Reopen> reopen;
                // The exchange to reopen is given separately from the one the group belongs to.
                // Without its id nothing is reopened; without its name an empty one is used.
                if (reloadExchangeId)
                    reopen = GroupBloc::Reopen{*reloadExchangeId, reloadExchangeName.value_or(QString())};
                // The edit dialog closes in the confirmed callback, so it remains open with its
                // entries until then. It closes even if the bloc has gone, in which case nothing
                // is sent.
                ConfirmActionDialog::confirmUpdate(body, [holder, params, reopen, close] {
                    if (holder)
                        holder->updateGroup(params, reopen);
                    close();
                });
            });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

void GroupDialogs::openEditSymbol(GroupBloc* bloc, QWidget* context, const GroupSymbol& symbol) {
    QPointer<GroupBloc> holder(bloc);
    CommonDialogOptions dialog = gdDialog(QStringLiteral("Edit symbol"), 560);
    // The symbol is copied whole, both to fill the entries and to serve later as the base of the
    // changed one.
    dialog.contentBuilder = [holder, symbol](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* grid = new QGridLayout(body);
        // The label given here becomes the entry's hint and accessible name; the visible caption
        // is added separately in the grid below, so the two texts need to be kept alike.
        auto entry = [body](const QString& name, const QString& label, const QString& text) {
            CustomInputField* field = gdField(name, label, body);
            field->lineEdit()->setText(text);
            return field;
        };
        CustomInputField* name = entry(QStringLiteral("symbolName"), QStringLiteral("Symbol name"), symbol.symbolName);
        CustomInputField* qtyMax =
            entry(QStringLiteral("quantityMax"), QStringLiteral("Quantity max"), QString::number(symbol.quantityMax));
        CustomInputField* lotMax =
            entry(QStringLiteral("lotMax"), QStringLiteral("Lot max"), QString::number(symbol.lotMax));
        CustomInputField* breakQty = entry(QStringLiteral("breakQuantity"), QStringLiteral("Break quantity"),
                                           QString::number(symbol.breakQuantity));
        CustomInputField* breakUpLot =
            entry(QStringLiteral("breakUpLot"), QStringLiteral("Break up lot"), QString::number(symbol.breakUpLot));
        // The name spans both columns, and the four limits fill the two rows under it in pairs.
        grid->addWidget(makeLabelledField(QStringLiteral("Symbol name"), name, body), 0, 0, 1, 2);
        grid->addWidget(makeLabelledField(QStringLiteral("Quantity max"), qtyMax, body), 1, 0);
        grid->addWidget(makeLabelledField(QStringLiteral("Lot max"), lotMax, body), 1, 1);
        grid->addWidget(makeLabelledField(QStringLiteral("Break quantity"), breakQty, body), 2, 0);
        grid->addWidget(makeLabelledField(QStringLiteral("Break up lot"), breakUpLot, body), 2, 1);
        CustomActionButton* update = gdButton(QStringLiteral("Update"), body);
        grid->addWidget(update, 3, 0, 1, 2, Qt::AlignHCenter);
        QObject::connect(update, &QAbstractButton::clicked, update,
                         [holder, symbol, name, qtyMax, lotMax, breakQty, breakUpLot, close, body] {
                             const QString trimmed = name->lineEdit()->text().trimmed();
                             // The limits are parsed on the click, so the texts as they stand at
                             // that moment count.
                             const std::optional<qint64> q = limitOf(qtyMax->lineEdit()->text());
                             const std::optional<qint64> l = limitOf(lotMax->lineEdit()->text());
                             const std::optional<qint64> bq = limitOf(breakQty->lineEdit()->text());
                             const std::optional<qint64> bl = limitOf(breakUpLot->lineEdit()->text());
                             // The tests on the limits ask whether a number was read, not whether
                             // it is nonzero, so 0 passes. One bad entry refuses the whole update,
                             // and a blank name gets the same message as a bad number.
                             if (trimmed.isEmpty() || !q || !l || !bq || !bl) {
                                 gdWarn(body, QStringLiteral("Enter valid numbers for all fields."));
                                 return;
                             }
                             // Begins with the original symbol, so that fields without an entry
                             // here, its identity among them, go back as they came.
                             GroupSymbol changed = symbol;
                             changed.symbolName = trimmed;
                             changed.quantityMax = *q;
                             changed.lotMax = *l;
                             changed.breakQuantity = *bq;
                             changed.breakUpLot = *bl;
                             // The finished copy is captured, so typing in the entries after this
                             // point does not change what is saved.
                             ConfirmActionDialog::confirmUpdate(body, [holder, changed, close] {
                                 if (holder)
                                     holder->updateGroupSymbol(changed);
                                 close();
                             });
                         });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

void GroupDialogs::openImport(GroupBloc* bloc, QWidget* context, FilePickerDialog* picker,
                              const std::optional<QString>& exchangeId, const std::optional<QString>& groupId,
                              const std::optional<QString>& exchangeName, const std::optional<QString>& groupName) {
    QPointer<GroupBloc> holder(bloc);
    // An import needs both ids. This is worked out once, for the extra hint in the text and for
    // the check on Import, which protects the dereferences of both ids.
    const bool ready = exchangeId && !exchangeId->isEmpty() && groupId && !groupId->isEmpty();
    CommonDialogOptions dialog = gdDialog(importTitle(exchangeName, groupName), 500);
    // The title changes with exchange and group, so a fixed key replaces the one taken from it;
    // import dialogs for different groups then share one key.
    dialog.duplicateKey = QStringLiteral("import_group_data");
    dialog.contentBuilder = [holder, picker, ready, exchangeId, groupId, exchangeName,
                             groupName](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        const QString exchange = exchangeName.value_or(QString()).trimmed();
        const QString group = groupName.value_or(QString()).trimmed();
        // Says where the file will go, following the same rule as importTitle: both names with a
        // slash, or the one that is known. With neither, the line is left out.
        if (!exchange.isEmpty() || !group.isEmpty()) {
            auto* line =
                new QLabel(QStringLiteral("Uploading CSV for: ") + (!exchange.isEmpty() && !group.isEmpty()
                                                                        ? exchange + QStringLiteral(" / ") + group
                                                                        : (exchange.isEmpty() ? group : exchange)),
                           body);
            QFont bold = line->font();
            bold.setBold(true);
            line->setFont(bold);
            column->addWidget(line);
        }
        const QStringList lines{
            QStringLiteral("Please make sure required fields given below before creating group - कृपया समूह बनाने से पहले "
                           "नीचे दिए गए आवश्यक फ़ील्ड सुनिश्चित करें"),
            QStringLiteral("1. MCX, CE/PE: Lot Max, BreakUp Lot"),
            QStringLiteral("2. NSE, GIFT, OTHERS, CDS, COMEX, USSTOCK, CRYPTO, FOREX: Quantity Max, Breakup Quantity")};
        for (const QString& text : lines) {
            auto* label = new QLabel(text, body);
            label->setWordWrap(true);
            column->addWidget(label);
        }
        QStringList muted{QStringLiteral("Use a .csv file only \u2014 the import API accepts comma-separated values.")};
        // Without both ids the dialog still opens, but tells the user how to reach a place from
        // which the import can run.
        if (!ready)
            muted.append(QStringLiteral("CSV import API runs from a group\u2019s symbol list: open an exchange, tap a "
                                        "group name, then Import Data."));
        for (const QString& text : muted) {
            auto* label = new QLabel(text, body);
            label->setWordWrap(true);
            QFont small = label->font();
            small.setPointSizeF(small.pointSizeF() * 0.9);
            label->setFont(small);
            label->setEnabled(false); // the muted look of the theme
            column->addWidget(label);
        }
        auto* row = new QHBoxLayout;
        // Two layers with different tasks: the shared pointer lets the picker's handler and the
        // Import handler see the same value, and the optional inside it tells whether a file is
        // chosen.
        auto picked = std::make_shared<std::optional<PickedFile>>();
        AppFilePicker* filePicker = nullptr;
        // Without a picker the browse field is not made. The choice then stays empty, and Import
        // keeps answering with the request to choose a file.
        if (picker) {
            filePicker = new AppFilePicker(*picker,
                                           {.extensions = {QStringLiteral("csv")},
                                            .placeholder = QStringLiteral("Browse CSV file"),
                                            .readBytes = true,
                                            .lockWindow = true},
                                           body);
            filePicker->setObjectName(QStringLiteral("groupImportFile"));
            // The handler stores whatever the picker reports, so an empty report also clears a
            // file chosen earlier.
            QObject::connect(filePicker, &AppFilePicker::filePicked, filePicker,
                             [picked](const std::optional<PickedFile>& file) { *picked = file; });
            row->addWidget(filePicker, 1);
        }
        CustomActionButton* import = gdButton(QStringLiteral("Import"), body);
        row->addWidget(import);
        column->addLayout(row);
        CustomActionButton* closeButton = gdButton(QStringLiteral("Close"), body);
        column->addWidget(closeButton, 0, Qt::AlignHCenter);
        QObject::connect(closeButton, &QAbstractButton::clicked, closeButton, [close] { close(); });
        QObject::connect(import, &QAbstractButton::clicked, import,
                         [holder, picked, ready, exchangeId, groupId, close, body] {
                             // The inner optional is tested here, not the shared pointer, which is
                             // always set. It has to come first, as the steps below read the file.
                             if (!*picked) {
                                 gdWarn(body, QStringLiteral("Choose a file first."));
                                 return;
                             }
                             const PickedFile& file = **picked;
                             // The name is checked again although the picker was given the csv
                             // extension, so the import does not rest on the picker's filter.
                             if (!isCsvFileName(file.name)) {
                                 gdWarn(body, QStringLiteral("Only .csv files are accepted for this import."));
                                 return;
                             }
                             // Comes before the parameters are built, where both ids are
                             // dereferenced; with one missing, that would read an empty optional.
                             if (!ready) {
                                 gdWarn(body, QStringLiteral("Open a group\u2019s symbol screen to import CSV for that "
                                                             "group."));
                                 return;
                             }
                             // Either a path or some content is enough. A file with a path but no
                             // bytes goes through, and so does one with bytes but no path; empty
                             // bytes count as none.
                             const bool hasBytes = file.bytes && !file.bytes->isEmpty();
                             if (file.path.isEmpty() && !hasBytes) {
                                 gdWarn(body, QStringLiteral("Could not read the selected file."));
                                 return;
                             }
                             // Path and bytes are both passed on, with an empty array where no
                             // bytes were read. The dialog closes afterwards whether or not the
                             // bloc was still there.
                             if (holder)
                                 holder->importCsv(ImportGroupSymbolsCsvParams{
                                     *exchangeId, *groupId, file.name, file.path, file.bytes.value_or(QByteArray())});
                             close();
                         });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

} // namespace brakenvale::trade_settings
