/*
 * Shows one symbol's settings in a form and turns the entries into an edited copy of the record
 * for the caller to save. The text fields are read when "Update" is pressed, while the radio
 * choices are collected as they are made in a shared SymbolEditEntries that starts from the
 * record's own values. edited() joins both onto the original record or returns a message, which is
 * shown as a toast and leaves the form open. An accepted record goes to the save callback in a
 * coroutine, and the dialog closes only if that answers true.
 */
#include "features/symbol_settings/presentation/desktop/symbol_edit_dialog.h"
#include "features/symbol_settings/symbol_edit_opener.h"

#include "core/utils/number_readers.h"
#include "core/widgets/common/labelled_field.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/cell_content.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace brakenvale::symbol_settings {

namespace {

// Makes a text field filled with the current value. The label is set only as the accessible name;
// the visible one is added by makeLabelledField() in show(). The inner line edit is named after
// the field, so "symbolEditTitle" holds "symbolEditTitleEdit".
CustomInputField* sedField(const QString& name, const QString& label, const QString& hint, const QString& text,
                           QWidget* parent, bool readOnly = false) {
    CustomInputField::Options options;
    options.hint = hint;
    options.fillWidth = true;
    options.readOnly = readOnly;
    auto* field = new CustomInputField(options, parent);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    field->lineEdit()->setAccessibleName(label);
    field->lineEdit()->setText(text);
    return field;
}

// A radio group that moves its own selection when an option is chosen.
AppRadioGroup* sedChoice(const QString& name, QList<RadioOption> options, const QVariant& value, QWidget* parent) {
    auto* group = new AppRadioGroup(std::move(options), value, {}, parent);
    group->setObjectName(name);
    // Moves only what the group shows. The value to be saved is recorded by a second connection to
    // the same signal, made in show().
    QObject::connect(group, &AppRadioGroup::chosen, group,
                     [group](const QVariant& chosen) { group->setGroupValue(chosen); });
    return group;
}

// Each text is both value and label, so what is chosen is saved exactly as it reads on the screen.
QList<RadioOption> sedTextOptions(const QStringList& values) {
    QList<RadioOption> out;
    for (const QString& v : values)
        out.append(RadioOption{v, v});
    return out;
}

// The values are real booleans, not the texts "Yes" and "No", which is why the handlers in show()
// can read them with toBool().
QList<RadioOption> sedYesNo() {
    return {RadioOption{true, QStringLiteral("Yes")}, RadioOption{false, QStringLiteral("No")}};
}

} // namespace

QString SymbolEditDialog::title(const SymbolSetting& setting) {
    return QStringLiteral("Symbol Edit - ") + setting.symbol;
}

// Works on plain values and touches no widget. The caller tells the outcomes apart by the type
// held: a SymbolSetting is the record to save, a QString the refusal to show.
std::variant<SymbolSetting, QString> SymbolEditDialog::edited(const SymbolSetting& setting,
                                                              const SymbolEditEntries& entries) {
    // Read before anything is copied, so a refused lot size ends the call with no half-edited
    // record.
    const std::optional<double> read = realFromText(entries.lotSize);
    if (!read)
        return QStringLiteral("Enter a valid lot size.");
    const double lot = *read;
    // Starts from a full copy, so whatever the form does not offer, such as the cut time, reaches
    // the save unchanged.
    SymbolSetting out = setting;
    // Blanks around the text are dropped, so " Gold " is saved as "Gold"; blanks inside it stay.
    out.title = entries.title.trimmed();
    out.symbol = entries.symbol.trimmed();
    out.imageUrl = entries.imageUrl.trimmed();
    out.lotSize = lot;
    out.tickSize = entries.tickSize;
    out.tradeAttribute = entries.tradeAttribute;
    out.allowTrade = entries.allowTrade;
    out.defaultInWatchlist = entries.defaultInWatchlist;
    out.status = entries.status;
    return out;
}

void SymbolEditDialog::show(QWidget* context, const SymbolSetting& setting, OnSave onSave) {
    CommonDialogOptions dialog;
    dialog.title = title(setting);
    dialog.width = 820;
    dialog.showButtons = false;
    dialog.duplicateKey = QStringLiteral("symbol_edit");
    dialog.contentPadding = QMargins(12, 10, 12, 10);
    // The record is captured by value: show() has it only by reference, while the builder and the
    // press handler need it later.
    dialog.contentBuilder = [setting, onSave = std::move(onSave)](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("symbolEditDialog"));
        auto* grid = new QGridLayout(body);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(10);
        CustomInputField* titleField = sedField(QStringLiteral("symbolEditTitle"), QStringLiteral("Title"),
                                                QStringLiteral("Display title"), setting.title, body);
        CustomInputField* symbolField = sedField(QStringLiteral("symbolEditSymbol"), QStringLiteral("Symbol"),
                                                 QStringLiteral("Symbol code"), setting.symbol, body);
        CustomInputField* lotField = sedField(QStringLiteral("symbolEditLotSize"), QStringLiteral("Lot Size"),
                                              QStringLiteral("50"), numberCellText(setting.lotSize, {}), body);
        // A lot size is a whole number: the field takes digits only, as they are typed.
        lotField->lineEdit()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), lotField->lineEdit()));
        CustomInputField* imageField =
            sedField(QStringLiteral("symbolEditImageUrl"), QStringLiteral("Image URL"),
                     QStringLiteral("https://example.com/symbol.png"), setting.imageUrl, body);
        CustomInputField* sizeField = sedField(QStringLiteral("symbolEditSize"), QStringLiteral("Size"),
                                               QStringLiteral("0.10"), setting.tickSize, body);
        // The edit body carries no cut time: shown, never edited.
        const QString cutTime =
            setting.cutTime.trimmed().isEmpty() ? QStringLiteral("15:30") : setting.cutTime.trimmed();
        // A blank cut time is shown as "15:30", but only on screen. The press handler does not
        // read this field, so a record with a blank cut time still has a blank one after the edit.
        CustomInputField* cutField = sedField(QStringLiteral("symbolEditCutTime"), QStringLiteral("Cut Time"),
                                              QStringLiteral("15:30"), cutTime, body, true);
        // The grid has four columns. Title, symbol and lot size take two each, the image URL all
        // four, and the radio groups below one each.
        grid->addWidget(makeLabelledField(QStringLiteral("Title"), titleField, body), 0, 0, 1, 2);
        grid->addWidget(makeLabelledField(QStringLiteral("Symbol"), symbolField, body), 0, 2, 1, 2);
        grid->addWidget(makeLabelledField(QStringLiteral("Lot Size"), lotField, body), 1, 0, 1, 2);
        grid->addWidget(makeLabelledField(QStringLiteral("Image URL"), imageField, body), 2, 0, 1, 4);

        auto* attribute =
            sedChoice(QStringLiteral("symbolEditTradeAttribute"),
                      sedTextOptions({QStringLiteral("full"), QStringLiteral("close"), QStringLiteral("block")}),
                      setting.tradeAttribute, body);
        auto* allow = sedChoice(QStringLiteral("symbolEditAllowTrade"), sedYesNo(), setting.allowTrade, body);
        auto* watch =
            sedChoice(QStringLiteral("symbolEditDefaultInWatchlist"), sedYesNo(), setting.defaultInWatchlist, body);
        auto* status =
            sedChoice(QStringLiteral("symbolEditStatus"),
                      sedTextOptions({QStringLiteral("Open"), QStringLiteral("Close")}), setting.status, body);
        grid->addWidget(makeLabelledField(QStringLiteral("Trade Attribute"), attribute, body), 3, 0);
        grid->addWidget(makeLabelledField(QStringLiteral("Allow Trade"), allow, body), 3, 1);
        grid->addWidget(makeLabelledField(QStringLiteral("Default In Watchlist"), watch, body), 3, 2);
        grid->addWidget(makeLabelledField(QStringLiteral("Status"), status, body), 3, 3);
        grid->addWidget(makeLabelledField(QStringLiteral("Size"), sizeField, body), 4, 0);
        grid->addWidget(makeLabelledField(QStringLiteral("Cut Time"), cutField, body), 4, 1);

        auto* update = new CustomActionButton(
            {.text = QStringLiteral("Update"), .width = 140, .loadingText = QStringLiteral("Updating\u2026")}, body);
        update->setObjectName(QStringLiteral("symbolEditUpdate"));
        grid->addWidget(update, 5, 0, 1, 4, Qt::AlignHCenter);

        // The chosen values, kept apart from the groups' looks: a value no option matches stays.
        auto chosen = std::make_shared<SymbolEditEntries>();
        // The groups report only a new choice, so the record's own values have to be put in first.
        // Without this, saving with the groups untouched would write false for both flags and
        // empty texts for the trade attribute and status.
        chosen->tradeAttribute = setting.tradeAttribute;
        chosen->allowTrade = setting.allowTrade;
        chosen->defaultInWatchlist = setting.defaultInWatchlist;
        chosen->status = setting.status;
        // Each handler holds a share of the entries, which therefore live as long as the
        // connections do. Body is the context object, so the connections end with the dialog's
        // content.
        QObject::connect(attribute, &AppRadioGroup::chosen, body,
                         [chosen](const QVariant& v) { chosen->tradeAttribute = v.toString(); });
        QObject::connect(allow, &AppRadioGroup::chosen, body,
                         [chosen](const QVariant& v) { chosen->allowTrade = v.toBool(); });
        QObject::connect(watch, &AppRadioGroup::chosen, body,
                         [chosen](const QVariant& v) { chosen->defaultInWatchlist = v.toBool(); });
        QObject::connect(status, &AppRadioGroup::chosen, body,
                         [chosen](const QVariant& v) { chosen->status = v.toString(); });

        QObject::connect(
            update, &QAbstractButton::clicked, body,
            [setting, onSave, close, chosen, titleField, symbolField, imageField, lotField, sizeField, update, body] {
                // Works on a copy: the texts of this press are added to it, and the shared entries
                // keep only the radio choices for the next try.
                SymbolEditEntries entries = *chosen;
                entries.title = titleField->lineEdit()->text();
                entries.symbol = symbolField->lineEdit()->text();
                entries.imageUrl = imageField->lineEdit()->text();
                entries.lotSize = lotField->lineEdit()->text();
                entries.tickSize = sizeField->lineEdit()->text();
                // Starts from the record the dialog was opened with, so a second press after a
                // failed save builds on the same original and not on the first result.
                auto result = edited(setting, entries);
                // The refusal is dealt with before the button changes its look, so the user can
                // correct the entry and press again at once.
                if (const QString* refusal = std::get_if<QString>(&result)) {
                    AppToast::show(body, {.message = *refusal, .tone = SnackBarTone::warning});
                    return;
                }
                // With no callback, or with a save still waiting for its answer, the checked
                // record is dropped and nothing is sent.
                if (!onSave || update->isLoading())
                    return;
                update->setLoading(true);
                // Everything is passed in as a parameter, which the coroutine keeps in its own
                // frame; captures would be lost with this local lambda when the handler returns
                // during the wait.
                auto run = [](OnSave save, SymbolSetting record, QPointer<CustomActionButton> button,
                              std::function<void()> closeDialog) -> QCoro::Task<> {
                    // The record is moved on to the callback and must not be read after this line.
                    const bool done = co_await save(std::move(record));
                    // Null when the dialog was destroyed while the save was under way; there is no
                    // button to restore and nothing to close then.
                    if (!button)
                        co_return;
                    // Restored for either answer, so a save answered with false leaves the form
                    // usable with everything still filled in.
                    button->setLoading(false);
                    if (done)
                        closeDialog();
                };
                // The get cannot fail here, as the refusal has already returned above. The task is
                // let go: a QCoro task starts at once and finishes without its handle.
                run(onSave, std::get<SymbolSetting>(std::move(result)), QPointer<CustomActionButton>(update), close);
            });
        return body;
    };
    CommonDialog::show(context, std::move(dialog));
}

// Lets other code open the dialog through a plain function, without naming the dialog class.
void openSymbolEditDialog(QWidget* context, const SymbolSetting& setting, SymbolEditSave onSave) {
    SymbolEditDialog::show(context, setting, std::move(onSave));
}

} // namespace brakenvale::symbol_settings
