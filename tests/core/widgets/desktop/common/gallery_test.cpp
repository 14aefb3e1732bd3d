// Renders the shared controls offscreen in both themes to PNG files (into BRAKENVALE_SHOTS_DIR for
// checking by eye, else a temporary folder), and checks each picture: the window's size, and
// every control placed on it painted.
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_radio_button.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_step_indicator.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/common/dialog_connectivity.h"
#include "core/widgets/desktop/common/filter_corner_button.h"
#include "core/widgets/desktop/common/header_filter_panel.h"
#include "core/widgets/desktop/common/no_internet_desktop_dialog.h"
#include "core/widgets/desktop/common/svg_icon.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/text_contrast.h"
#include "widget_test_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

// Answers that no check is running and ignores recheck requests, so the no-internet dialog stays
// in one fixed state while it is pictured. A real source could change the dialog between the two
// themes.
class StillConnectivity : public DialogConnectivity {
public:
    bool isChecking() const override { return false; }
    void requestRecheck() override {}
};

// A function-local static is built on the first call and then shared, so the saves of both tests
// in this file go through one object.
const test::GalleryShots& galleryShots() {
    static const test::GalleryShots shots;
    return shots;
}

// The window as it settles: a dialog's entrance draws nothing on its first frame, and which frame
// of it a grab meets depends on how busy the machine is.
void save(QWidget* window, const QString& name, bool dark) {
    // Posted layout and resize work runs first, so the areas collected below are the controls'
    // final ones.
    QCoreApplication::processEvents();
    for (CommonDialog* dialog : window->findChildren<CommonDialog*>())
        dialog->finishEntrance();
    // The theme goes into the picture's name so the two passes do not share one: "confirm" becomes
    // "confirm_light" and then "confirm_dark". The expected areas are read from the window at this
    // moment, so whatever is visible on it has to be painted.
    EXPECT_TRUE(galleryShots().save(window, QStringLiteral("%1_%2").arg(name, dark ? "dark" : "light"),
                                    test::visibleChildAreas(window)));
}

} // namespace

// Takes five pictures per theme on one window, ten in all. Each scene takes down its dialogs,
// toast or controls before the next begins, because anything left over would cover the new scene
// or be counted among the controls that must be painted.
TEST(Gallery, RendersControlsInBothThemes) {
    // Comes before any control is built, so texts are measured and drawn with the registered fonts
    // from the start.
    AppFonts::registerAll();
    for (bool dark : {false, true}) {
        auto win = test::makeWindow({1000, 640}, dark);
        win->setAutoFillBackground(true);
        QPalette pal = win->palette();
        // fromRgba keeps the alpha byte, and the leading FF makes the fill opaque, so the picture
        // has a solid page colour behind the controls.
        pal.setColor(QPalette::Window, dark ? QColor::fromRgba(0xFF101010) : QColor::fromRgba(0xFFF5F7FB));
        win->setPalette(pal);

        auto* row = new QWidget(win.get());
        // The controls are created without a parent. Adding them to a layout installed on `row`
        // makes `row` their parent, so the single `delete row` further down frees them all.
        auto* layout = new QHBoxLayout(row);
        layout->addWidget(new CustomActionButton({.text = "Apply", .width = 118, .height = 38}));
        auto* loading = new CustomActionButton({.text = "Apply", .width = 118, .height = 38});
        // The same button as the one before it, in its loading state, so both states stand side by
        // side at the same size.
        loading->setLoading(true);
        layout->addWidget(loading);
        layout->addWidget(new CustomOutlinedActionButton({.text = "Cancel", .width = 118, .height = 38}));
        layout->addWidget(new AppSwitch(true));
        layout->addWidget(new AppSwitch(false));
        auto* tabs = new AppTabBar({"Open", "Executed", "Rejected"}, 1);
        // Pinned to its own size hint so the row's layout can't stretch or squeeze the tabs.
        tabs->setFixedWidth(tabs->sizeHint().width());
        layout->addWidget(tabs);
        for (const char* icon : {"assets/desktop/icons/market/search.svg", "assets/desktop/icons/x/sell.svg",
                                 "assets/desktop/icons/common/money_bag.svg", "assets/desktop/icons/common/server.svg"})
            layout->addWidget(new SvgIcon({.assetPath = icon, .size = 24}));
        row->move(10, 10);
        // No layout of the window manages `row`, so it has to take its size from its contents
        // here. The explicit show() is needed because a child added to an already visible window
        // stays hidden.
        row->adjustSize();
        row->show();

        CommonDialog::show(win.get(), {.title = "Edit Settings", .content = new QLabel("Body text of the dialog"),
                                       .width = 420, .height = 260});
        AppToast::showNow(win.get(), {.message = "Margin saved for the client.", .tone = SnackBarTone::success});
        save(win.get(), "dialog_toast_buttons", dark);

        // The dialog and the toast both go before the confirmation opens, otherwise they would
        // appear in its picture too. The row of buttons stays beneath it.
        CommonDialog::closeAll(win.get());
        AppToast::dismiss(win.get());
        // The empty callback is enough because nothing presses the confirm button; only the look
        // of the dialog is checked.
        ConfirmActionDialog::confirmSave(win.get(), [] {});
        save(win.get(), "confirm", dark);
        CommonDialog::closeAll(win.get());

        // The dialog receives the address of this local, so the object must stay alive until the
        // dialog is dismissed. Both happen within the same pass of the loop.
        StillConnectivity connectivity;
        // The returned value is held in a local to the end of the pass, and nothing reads it.
        // Being declared after `connectivity`, it is destroyed before it.
        auto pending = NoInternetDesktopDialog::show(win.get(), &connectivity);
        save(win.get(), "no_internet", dark);
        NoInternetDesktopDialog::dismiss(win.get());
        // The form below is placed at the same corner (10, 10), so the row has to go first or the
        // two would overlap.
        delete row;

        // Form controls and dropdowns.
        class NoDialog : public FilePickerDialog {
            // Finishes at once with an empty optional, meaning no file was picked, so no native
            // file dialog can open during the test.
            QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
                co_return std::optional<PickedFile>();
            }
        } noDialog;
        auto* form = new QWidget(win.get());
        auto* column = new QVBoxLayout(form);
        auto* filters = new QWidget;
        auto* bar = new QHBoxLayout(filters);
        bar->addWidget(new AppDropdown({.type = AppDropdownType::search, .hint = "Exchange", .value = "NSE",
                                        .items = {"NSE", "BSE", "MCX"}, .width = 170, .showAllOption = true}));
        // The value "all" is not among the items, so with showAllOption set this field shows a
        // choice from outside the list, while the one before it shows a listed item.
        bar->addWidget(new AppDropdown({.type = AppDropdownType::simple, .hint = "Type", .value = "all",
                                        .items = {"Buy", "Sell"}, .width = 150, .showAllOption = true}));
        bar->addWidget(new AppDropdown({.type = AppDropdownType::multiSelect, .hint = "Symbol",
                                        .selectedValues = QStringList{"GOLD", "SILVER"},
                                        .items = {"GOLD", "SILVER", "COPPER"}, .width = 170}));
        // Multi-select like the previous field but with chipsInField set, so one picture holds
        // both ways of showing several chosen values.
        bar->addWidget(new AppDropdown({.type = AppDropdownType::multiSelect, .hint = "Segments",
                                        .selectedValues = QStringList{"Futures", "Options"},
                                        .items = {"Futures", "Options", "Spot"}, .width = 220, .chipsInField = true}));
        bar->addWidget(new FilterCornerButton);
        auto* scope = new HeaderFilterScope(new HeaderFilterPanel(filters));
        column->addWidget(scope);
        auto* inputs = new QHBoxLayout;
        auto* name = new CustomInputField({.hint = "Client name"});
        inputs->addWidget(name);
        auto* bad = new CustomInputField({.hint = "Amount", .hasError = true, .errorText = "Enter an amount"});
        // The error look comes from the options above, not from a check of this text; "12a" only
        // gives the field some content to draw.
        bad->lineEdit()->setText("12a");
        inputs->addWidget(bad);
        inputs->addWidget(new CustomInputField({.hint = "Password", .obscure = true, .suffixIcon = "visibility",
                                                .prefixIconAsset = "assets/desktop/icons/market/search.svg"}));
        // Widgets put into a layout that has no widget yet get their parent when it joins a parent
        // layout, here `form` through `column`. The same holds for `choices` below.
        column->addLayout(inputs);
        auto* choices = new QHBoxLayout;
        choices->addWidget(new AppCheckbox(true, {.label = "Allow trading"}));
        choices->addWidget(new AppCheckbox(false, {.label = "Disabled", .enabled = false}));
        choices->addWidget(new AppRadioGroup({{"on", "On"}, {"off", "Off"}}, "on"));
        choices->addWidget(new AppRadioButton("full", "close", "Full"));
        auto* picker = new AppFilePicker(noDialog, {.extensions = {"csv"}, .placeholder = "Choose a CSV file"});
        picker->setFixedWidth(240);
        choices->addWidget(picker);
        column->addLayout(choices);
        column->addWidget(new AppStepIndicator(2, 5, {"Stop Feeder", "Bhav Copy", "Sync Symbol", "Run Settlement",
                                                      "Start Market (Optional)"}));
        // The width of 980 leaves 10 pixels on either side of the 1000-pixel window. The form ends
        // at y = 310 of 640, which leaves the lower half for an open list.
        form->setGeometry(10, 10, 980, 300);
        form->show();
        // Lets the layouts place the fields before one is opened, so the list opens from the
        // field's final position.
        QCoreApplication::processEvents();
        auto* exchange = form->findChild<AppDropdown*>();
        exchange->open();
        save(win.get(), "dropdowns_forms", dark);
        // Dropdowns are found in the order they were added to the bar, so index 2 is the "Symbol"
        // multi-select. Adding or moving a dropdown in front of it changes which one is opened
        // here.
        auto* symbols = form->findChildren<AppDropdown*>().at(2);
        symbols->open();
        save(win.get(), "dropdown_multi", dark);
        // The open list is dismissed while its dropdown still exists, before the form is deleted.
        AppDropdown::dismissAnyOpen(win.get());
        delete form;
    }
}

namespace {

// A window painted in its theme's page background, as the shell paints behind its pages.
std::unique_ptr<QWidget> readableWindow(bool dark) {
    auto win = test::makeWindow({1000, 640}, dark);
    win->setAutoFillBackground(true);
    QPalette pal = win->palette();
    // Read from the window itself, so it follows the theme makeWindow gave it. The readability
    // checks need the real page colour, as contrast depends on what lies behind the text.
    pal.setColor(QPalette::Window, ThemePalette::of(win.get()).role(VisualRole::pageBackground));
    win->setPalette(pal);
    return win;
}

// The rows an open dropdown paints, in the window's coordinates.
QList<test::TextArea> dropdownRowAreas(const QWidget* window, const AppDropdown* dropdown) {
    QList<test::TextArea> out;
    // With no card or list there is nothing to measure, and the empty result then fails the
    // caller's row count check instead of dereferencing null.
    const AppDropdownList* list = dropdown->card() != nullptr ? dropdown->card()->list() : nullptr;
    if (list == nullptr)
        return out;
    for (int row = 0; row < list->rows().size(); ++row) {
        // A ticking row's text begins after its checkbox, which is no text.
        const int skip = list->rows()[row].checkbox ? 34 : 4;
        // Trims the row to where its text can be, then cuts it to the visible part of the list. A
        // ticking row of 200 by 36 at the origin becomes 162 by 32, starting at (34, 2); a row
        // scrolled out of sight becomes empty and is left out.
        const QRect area = list->rowRect(row).adjusted(skip, 2, -4, -2) & list->visibleRegion().boundingRect();
        if (!area.isEmpty())
            out.append(
                {QStringLiteral("dropdown row %1").arg(row), QRect(list->mapTo(window, area.topLeft()), area.size())});
    }
    return out;
}

} // namespace

// Checks contrast first in a dialog and then in each open dropdown. Dropdown rows are painted by
// the list rather than being labels, so their areas are handed to the check explicitly.
TEST(Gallery, EveryTextOfADialogAndAnOpenDropdownReadsInBothThemes) {
    AppFonts::registerAll();
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto win = readableWindow(dark);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->addWidget(new QLabel("Are you sure you want to delete this trade?"));
        column->addWidget(new QLabel("Reason"));
        auto* reason = new QPlainTextEdit;
        // The editor is left empty so that the placeholder, which Qt draws in a colour of its own,
        // is what shows.
        reason->setPlaceholderText("Enter reason");
        column->addWidget(reason);
        CommonDialog* dialog =
            CommonDialog::show(win.get(), {.title = "Delete Trade", .content = body, .width = 420, .height = 300});
        // save() would finish the entrance as well, but the readability check comes before it and
        // needs the dialog fully drawn.
        dialog->finishEntrance();
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::allTextsReadable(win.get(), dialog));
        save(win.get(), "readable_dialog", dark);
        CommonDialog::closeAll(win.get());
        // Lets the closing dialog's posted events run before the dropdowns are set up in the same
        // window.
        QCoreApplication::processEvents();

        auto* bar = new QWidget(win.get());
        auto* row = new QHBoxLayout(bar);
        auto* simple = new AppDropdown({.type = AppDropdownType::simple,
                                        .hint = "Type",
                                        .value = "Buy",
                                        .items = {"Buy", "Sell", "Limit"},
                                        .width = 170,
                                        .showAllOption = true});
        auto* multi = new AppDropdown({.type = AppDropdownType::multiSelect,
                                       .hint = "Symbol",
                                       .selectedValues = QStringList{"GOLD"},
                                       .items = {"GOLD", "SILVER", "COPPER"},
                                       .width = 190});
        row->addWidget(simple);
        row->addWidget(multi);
        bar->setGeometry(10, 10, 500, 60);
        bar->show();
        QCoreApplication::processEvents();
        for (AppDropdown* dropdown : {simple, multi}) {
            dropdown->open();
            // qWait keeps the event loop running, so the animation advances; a plain sleep would
            // freeze it.
            QTest::qWait(260); // the reveal
            const QList<test::TextArea> rows = dropdownRowAreas(win.get(), dropdown);
            // Both dropdowns have three items, so fewer rows means the list did not open as
            // expected. Without this check, an empty list could let the contrast check pass with
            // no row looked at.
            ASSERT_GE(rows.size(), 3);
            EXPECT_TRUE(test::allTextsReadable(win.get(), bar, rows));
            save(win.get(), dropdown == simple ? "readable_dropdown" : "readable_dropdown_multi", dark);
            AppDropdown::dismissAnyOpen(win.get());
            // Gives the closing list the same time to finish before the next dropdown opens or the
            // window is destroyed.
            QTest::qWait(260);
        }
    }
}
