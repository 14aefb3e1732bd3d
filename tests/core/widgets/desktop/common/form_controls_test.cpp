/*
 * Drives the desktop form widgets with simulated mouse and keyboard input and checks what they
 * report, how they lay themselves out and how readable they are once painted. Widgets that take
 * input sit in a window from makeWindow, which owns them as their parent, so raw pointers to them
 * are not deleted by hand unless a case must clear the window. Behaviour is read from signal spies
 * and accessors, appearance from grabbed pixels measured against contrast ratios in both themes.
 * The file picker runs against a fake dialog whose coroutine waits on a timer, so the state in the
 * middle of a pick can be inspected before the answer is let through.
 */
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_radio_button.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_step_indicator.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/common/filter_corner_button.h"
#include "core/widgets/desktop/common/header_filter_panel.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "tests/support/painted_text_contrast.h"
#include "tests/support/run_task.h"
#include "tests/support/signal_once.h"
#include "tests/support/text_contrast.h"
#include "widget_test_window.h"

#include <QApplication>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brakenvale;
using brakenvale::test::makeWindow;
namespace wt = brakenvale::widget_tokens;

// The checkbox is controlled by its owner: a click emits the opposite of the current value and
// leaves the value itself alone. Starting from false, the click reports true while value() still
// reads false.
TEST(AppCheckbox, ReportsNegatedValueOnlyWhileEnabled) {
    auto win = makeWindow();
    auto* box = new AppCheckbox(false, {.label = "Allow trading"}, win.get());
    box->resize(box->sizeHint());
    box->show();
    QSignalSpy spy(box, &AppCheckbox::changed);
    QTest::mouseClick(box, Qt::LeftButton, {}, {box->width() - 3, box->height() / 2}); // on the label
    ASSERT_EQ(spy.size(), 1);
    // takeFirst also empties the spy, so the count of 0 at the end speaks for the click on the
    // disabled box alone.
    EXPECT_TRUE(spy.takeFirst().first().toBool());
    EXPECT_FALSE(box->value()); // unchanged until the owner sets it
    box->setCheckboxEnabled(false);
    QTest::mouseClick(box, Qt::LeftButton, {}, {4, box->height() / 2});
    EXPECT_EQ(spy.size(), 0);
}

// Radio buttons report a click even when it changes nothing, so an owner must accept a value it
// already holds. The single button here has the value "full" in a group whose value is "full" too.
TEST(AppRadio, ReportsValuesAlsoWhenAlreadyChosen) {
    auto win = makeWindow();
    auto* button = new AppRadioButton("full", "full", "Full", win.get());
    button->resize(button->sizeHint());
    button->show();
    QSignalSpy buttonSpy(button, &AppRadioButton::chosen);
    QTest::mouseClick(button, Qt::LeftButton, {}, {5, button->height() / 2});
    ASSERT_EQ(buttonSpy.size(), 1);
    EXPECT_EQ(buttonSpy.first().first().toString(), "full");

    auto* group = new AppRadioGroup({{true, "True"}, {false, "False"}}, true, {}, win.get());
    group->resize(group->sizeHint());
    group->show();
    QSignalSpy spy(group, &AppRadioGroup::chosen);
    // The click lands 2 px inside the right edge of the option's rectangle and 8 px below its top,
    // so the whole row of the option has to react, not just its circle. Option 1 carries false and
    // option 0 true, hence the order of the two reports below.
    for (int i : {1, 0}) // the label end and the chosen option
        QTest::mouseClick(group, Qt::LeftButton, {}, group->optionRect(i).topRight().toPoint() + QPoint(-2, 8));
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0].first(), QVariant(false));
    EXPECT_EQ(spy[1].first(), QVariant(true));
    EXPECT_EQ(group->selectedIndex(), 0);
    // A group value that matches no option is allowed and leaves nothing selected, reported as
    // index -1.
    group->setGroupValue("block");
    EXPECT_EQ(group->selectedIndex(), -1);
}

// The wizard's bulk bar of radio buttons without a mouse: Tab goes from one to the next and
// Space reports the one the keyboard is on.
TEST(AppRadio, TabReachesEachButtonAndSpaceChoosesIt) {
    // The group value is "Both", so the second button, which Space is pressed on, starts out not
    // chosen.
    auto win = makeWindow({560, 60});
    auto* row = new QHBoxLayout(win.get());
    QList<AppRadioButton*> radios;
    for (const char* caption : {"Profit Square off", "Time Restriction", "Both"})
        radios.append(new AppRadioButton(QString::fromLatin1(caption), QStringLiteral("Both"),
                                         QString::fromLatin1(caption), win.get()));
    for (AppRadioButton* radio : radios)
        row->addWidget(radio);
    win->show();
    // Keyboard focus belongs to the active window; without activation and a pass of the event
    // loop, hasFocus() below could stay false although setFocus was called.
    win->activateWindow();
    QApplication::processEvents();
    radios[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(radios[0]->hasFocus()) << "a radio button takes the keyboard";
    QTest::keyClick(radios[0], Qt::Key_Tab);
    ASSERT_TRUE(radios[1]->hasFocus()) << "Tab goes on to the next one";
    // The spy is attached after Tab has moved on, so the one report it counts comes from Space and
    // not from focus arriving.
    QSignalSpy spy(radios[1], &AppRadioButton::chosen);
    QTest::keyClick(radios[1], Qt::Key_Space);
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.first().first().toString(), QStringLiteral("Time Restriction"));
}

// The options not chosen read as choices one can make: plain text at 4.5:1 on the tinted bar they
// stand on (the wizard's bulk bar), not the grey of a disabled control, in both themes.
TEST(AppRadio, OptionsNotChosenLookEnabledInBothThemes) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto win = makeWindow({560, 60}, dark);
        auto* bar = new QWidget(win.get());
        // A plain child widget leaves its background unpainted by default; with this flag it fills
        // itself with the palette's Window colour, which is replaced by the tint below.
        bar->setAutoFillBackground(true);
        QPalette tint = bar->palette();
        const ThemePalette palette = ThemePalette::of(win.get());
        tint.setColor(QPalette::Window, palette.color(ColorRole::selectedFill));
        bar->setPalette(tint);
        bar->setGeometry(0, 0, 560, 60);
        bar->show();
        auto* row = new QHBoxLayout(bar);
        QList<AppRadioButton*> radios;
        for (const char* caption : {"Profit Square off", "Time Restriction", "Both"})
            radios.append(new AppRadioButton(QString::fromLatin1(caption), QStringLiteral("Both"),
                                             QString::fromLatin1(caption), bar));
        for (AppRadioButton* radio : radios)
            row->addWidget(radio);
        win->show();
        QApplication::processEvents();
        QList<test::TextArea> labels;
        for (AppRadioButton* radio : radios) {
            ASSERT_TRUE(radio->isEnabled());
            // The first 26 px are left out so that the radio circle does not count as text ink.
            // The rectangle is mapped to window coordinates because the picture is taken of the
            // whole window.
            const QRect label(radio->mapTo(win.get(), QPoint(26, 0)), QSize(radio->width() - 26, radio->height()));
            labels.append({radio->accessibleName(), label});
        }
        QImage picture;
        EXPECT_TRUE(test::textsReadable(win.get(), labels, 4.5, &picture));
        const QColor text = palette.role(VisualRole::text);
        // The third button, "Both", is the chosen one and may look different, so the comparison
        // covers the first two.
        for (int i = 0; i < 2; ++i) {
            const test::MeasuredText shown = test::measureText(picture, labels[i].area);
            // Passing 4.5:1 is not enough, since a muted grey could reach it too. The ink must
            // also lie within 24 steps, on the 0 to 255 lightness scale, of the theme's normal
            // text colour.
            EXPECT_LT(std::abs(shown.ink.lightness() - text.lightness()), 24)
                << labels[i].name.toStdString() << " draws " << shown.ink.name().toStdString() << ", the text is "
                << text.name().toStdString();
        }
    }
}

// A plain editable cell (a table's line edit drawn by the platform style) has an outline a person
// can find at 3:1 on the card it sits on, in both themes, read from its pixels: never the frame
// the platform darkens from the card's own colour (#131313 on #1A1A1A in the dark theme).
TEST(PlainLineEdit, TheOutlineReadsAtThreeToOneOnItsCardInBothThemes) {
    for (const bool dark : {false, true}) {
        for (const VisualRole ground : {VisualRole::surface, VisualRole::surfaceRaised}) {
            SCOPED_TRACE(::testing::Message() << (dark ? "dark" : "light") << " ground " << int(ground));
            auto win = makeWindow({200, 80}, dark);
            auto* card = new QWidget(win.get());
            card->setGeometry(win->rect());
            card->setAutoFillBackground(true);
            QPalette tint = card->palette();
            tint.setColor(QPalette::Window, ThemePalette::of(win.get()).role(ground));
            card->setPalette(tint);
            auto* edit = new QLineEdit(card);
            edit->setGeometry(20, 20, 120, 30);
            edit->setFocusPolicy(Qt::NoFocus); // the outline at rest, not the focus's
            card->show();
            QApplication::processEvents();
            const QImage picture = win->grab().toImage();
            // The field spans x 20 to 139 and y 20 to 49, so (8, 35) lies on the bare card, level
            // with the middle of the field's left edge.
            const QColor around = picture.pixelColor(8, 35);
            double best = 1;
            // The left edge is at x 20. Scanning from 2 px outside it to 4 px inside finds the
            // outline wherever the style puts it, and the strongest contrast counts. The scan
            // starts from 1, the ratio of two equal colours.
            for (int x = 18; x <= 24; ++x)
                best = std::max(best, test::contrastRatio(picture.pixelColor(x, 35), around));
            EXPECT_GE(best, 3.0) << "the outline of the field on " << around.name().toStdString();
        }
    }
}

// The current step is drawn as a chip wider than the 18 px marker of the other steps. Five steps
// have four connectors, and a connector counts as done once the steps have moved past it.
TEST(AppStepIndicator, ChipAndConnectors) {
    const QStringList labels{"Stop Feeder", "Bhav Copy", "Sync Symbol", "Run Settlement", "Start Market (Optional)"};
    AppStepIndicator first(0, 5, labels);
    EXPECT_GT(first.markerRect(0).width(), 18); // the chip
    EXPECT_EQ(first.markerRect(1).width(), 18);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(first.connectorDone(i));
    // A current step equal to the step count means that everything is finished: no index from 0 to
    // 4 is current, so no chip is drawn and all four connectors are done.
    AppStepIndicator done(5, 5, labels);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(done.markerRect(i).width(), 18);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(done.connectorDone(i));
    EXPECT_EQ(done.connectorRect(0).width(), 30);
}

// The error flag and the error text are separate inputs: the flag alone reddens the border, the
// text alone shows nothing, and a message appears when both are set. The window must be active
// first, since the border width depends on focus.
TEST(CustomInputField, ErrorTextAndBorders) {
    auto win = makeWindow();
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    auto* field = new CustomInputField({.hint = "Name", .maxLength = 64, .hasError = true}, win.get());
    field->show();
    auto* error = test::find<QLabel>(field, "CustomInputField-error");
    EXPECT_FALSE(field->errorTextShown()); // no text: red border, no message
    EXPECT_EQ(field->borderColor(), wt::errorRed());
    field->lineEdit()->setFocus();
    // With the flag set but no message, focus still thickens the border to 1.4; once a message is
    // given the width drops to 1.0, with the focus unchanged.
    EXPECT_EQ(field->borderWidth(), 1.4);
    field->setError(true, "Name is required");
    EXPECT_TRUE(field->errorTextShown());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Name is required");
    EXPECT_EQ(field->borderWidth(), 1.0); // red error border stays thin while focused
    field->setError(false, "Name is required");
    EXPECT_FALSE(error->isVisible()); // an error text without the error flag shows nothing

    QSignalSpy changed(field, &CustomInputField::changed);
    // 65 keys go into a field limited to 64 characters. The last one is refused and changes no
    // text, so it emits no signal either: 64 characters, 64 reports.
    QTest::keyClicks(field->lineEdit(), QString(65, QLatin1Char('a')));
    EXPECT_EQ(field->lineEdit()->text().size(), 64);
    EXPECT_EQ(changed.size(), 64);
    QSignalSpy submitted(field, &CustomInputField::submitted);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submitted.size(), 1);

    field->setFieldEnabled(false);
    EXPECT_FALSE(field->lineEdit()->isEnabled());
    // The error flag was cleared above, so the disabled field shows the ordinary border colour at
    // 0.6 opacity and not the red.
    EXPECT_EQ(field->borderColor(), withOpacity(wt::chromeBorder(false), 0.6));
}

// The box a field draws around its text reads at 3:1 against the ground beside it, at rest, on the
// page and on the surfaces a form sits on, in both themes, and is drawn round the text where a
// layout gives the field more height than it asks for (a row of a search line): measured from the
// drawn pixels by the reader the contrast sweep uses, which names a field drawn in the dividers'
// grey.
TEST(CustomInputField, ItsDrawnOutlineReadsAgainstTheGroundBesideIt) {
    for (const bool dark : {false, true}) {
        auto win = makeWindow({420, 200}, dark);
        const ThemePalette palette(dark);
        for (const VisualRole ground : {VisualRole::pageBackground, VisualRole::surface, VisualRole::surfaceRaised}) {
            // A height of 0 keeps the field's own size; 60 stretches it as a taller row in a
            // layout would. With two themes and three grounds this makes twelve cases.
            for (const int height : {0, 60}) {
                SCOPED_TRACE(QStringLiteral("%1 on #%2, %3 px high")
                                 .arg(dark ? "dark" : "light")
                                 .arg(int(ground))
                                 .arg(height)
                                 .toStdString());
                auto* card = new QWidget(win.get());
                card->setAutoFillBackground(true);
                QPalette fill = card->palette();
                fill.setColor(QPalette::Window, palette.role(ground));
                card->setPalette(fill);
                card->setGeometry(0, 0, 420, 200);
                auto* field = new CustomInputField({.hint = "Remark"}, card);
                field->move(40, 40);
                // The keyboard elsewhere: a focused field draws its focus outline instead.
                auto* elsewhere = new QPushButton(QStringLiteral("Save"), card);
                elsewhere->move(40, 140);
                card->show();
                if (height > 0)
                    field->resize(field->width(), height);
                elsewhere->setFocus();
                QApplication::processEvents();
                // An empty list of faults would also result if the reader found no box at all. The
                // count of 1 shows that the field's outline was really measured.
                int measured = 0;
                QStringList faults;
                for (const test::ContrastShortfall& shortfall : test::edgeShortfalls(win.get(), &measured))
                    faults << test::describe(shortfall);
                EXPECT_EQ(measured, 1);
                EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();

                // The counter-check: the same field with the faint divider colour as its border
                // must now be reported, which shows that the reader can fail a field.
                field->setBorderOverride(palette.role(VisualRole::border), std::nullopt);
                QApplication::processEvents();
                const QList<test::ContrastShortfall> faint = test::edgeShortfalls(win.get());
                // This has to be an ASSERT, because first() on an empty list is invalid. Leaving
                // early here skips the delete below, but the window still owns the card and frees
                // it.
                ASSERT_EQ(faint.size(), 1);
                EXPECT_EQ(faint.first().text.widget, "brakenvale::CustomInputField#CustomInputField");
                EXPECT_EQ(faint.first().text.text, "border");
                // The card goes with its field and button before the next case, which shares the
                // window; a leftover field would raise the measured count above 1.
                delete card;
            }
        }
    }
}

namespace {

// A dialog the test answers by firing `gate`.
class FakeFileDialog : public FilePickerDialog {
public:
    QTimer gate;
    int opened = 0;
    bool lastReadBytes = false;
    // The default is a successful result with no file inside, which is how a cancel looks to the
    // picker.
    Result<std::optional<PickedFile>> answer = std::optional<PickedFile>();

    // Single shot, so one start of the gate releases one pick and cannot fire again into a later
    // one.
    FakeFileDialog() { gate.setSingleShot(true); }

    // The call is recorded before the coroutine suspends, so a test can check `opened` while the
    // pick is still pending. `answer` is read after the gate has fired, so it may be set at any
    // time up to then.
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool readBytes, bool) override {
        ++opened;
        lastReadBytes = readBytes;
        auto fired = brakenvale::test::SignalOnce(&gate, &QTimer::timeout);
        co_await std::move(fired);
        co_return Result<std::optional<PickedFile>>(answer);
    }
};

} // namespace

// One picker goes through four steps in turn, and each relies on the file left by the one before:
// a successful pick, a cancel, a file over the limit, then the clear button.
TEST(AppFilePicker, PicksCancelsClearsAndRefusesLargeFiles) {
    auto win = makeWindow();
    FakeFileDialog dialog;
    auto* picker = new AppFilePicker(
        dialog, {.extensions = {"csv"}, .placeholder = "Choose a file", .height = 38, .readBytes = true}, win.get());
    picker->resize(300, 38);
    picker->show();
    QStringList events;
    QObject::connect(picker, &AppFilePicker::pickingChanged, [&](bool on) { events << (on ? "picking" : "done"); });
    QObject::connect(picker, &AppFilePicker::filePicked,
                     [&](const std::optional<PickedFile>& f) { events << (f ? f->name : QStringLiteral("none")); });

    dialog.answer =
        std::optional(PickedFile{.name = "clients.csv", .path = "/tmp/clients.csv", .size = 3, .bytes = "a,b"});
    // The fake dialog stays suspended until the gate is started, so the reading state below can be
    // checked without a race.
    QTest::mouseClick(picker, Qt::LeftButton);
    EXPECT_EQ(picker->displayText(), "Reading file...");
    QTest::mouseClick(picker, Qt::LeftButton); // ignored while picking
    EXPECT_EQ(dialog.opened, 1);
    EXPECT_TRUE(dialog.lastReadBytes);
    dialog.gate.start(0);
    ASSERT_TRUE(test::waitUntil([&] { return !picker->isPicking(); }));
    // The order matters: the picker reports that picking has ended before it hands over the file,
    // so a filePicked handler already sees an idle picker.
    EXPECT_EQ(events, (QStringList{"picking", "done", "clients.csv"}));
    EXPECT_EQ(picker->displayText(), "clients.csv");

    events.clear();
    dialog.answer = std::optional<PickedFile>(); // cancelled
    QTest::mouseClick(picker, Qt::LeftButton);
    dialog.gate.start(0);
    ASSERT_TRUE(test::waitUntil([&] { return !picker->isPicking(); }));
    // A cancel emits no filePicked at all. An empty file would have been logged as "none", and
    // that is kept for the clear button.
    EXPECT_EQ(events, (QStringList{"picking", "done"}));
    EXPECT_EQ(picker->pickedFile()->name, "clients.csv"); // the earlier file stays

    events.clear();
    // One byte over the limit, with no bytes supplied, so the refusal has to come from the stated
    // size.
    dialog.answer = std::optional(PickedFile{.name = "huge.csv", .size = FilePickerDialog::kMaxFileBytes + 1});
    // pickFile is called directly here to get hold of its result, which a mouse click does not
    // return. The pick is started first, then the gate is armed, and runTask waits for the
    // outcome.
    auto pending = picker->pickFile();
    dialog.gate.start(0);
    const auto outcome = test::runTask(std::move(pending));
    ASSERT_TRUE(outcome && outcome->isFailure());
    EXPECT_TRUE(outcome->failure().message().contains("larger than 50 MB"));
    EXPECT_EQ(picker->pickedFile()->name, "clients.csv");
    EXPECT_TRUE(AppToast::current(picker)); // the refusal is shown

    events.clear();
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->clearButtonRect().center().toPoint());
    EXPECT_EQ(events, QStringList{"none"});
    EXPECT_EQ(picker->displayText(), "Choose a file");
    // The three openings are the pick, the cancel and the refused file; the click made during the
    // first pick and the one on the clear button add none.
    EXPECT_EQ(dialog.opened, 3); // the close button opens no dialog
}

// The corner button folds a filter panel wrapped in a HeaderFilterScope and leaves one outside it
// alone, though both sit in the same window. The panels are given no link to the button.
TEST(HeaderFilterPanel, FoldsOnlyInsideTheScope) {
    auto win = makeWindow();
    auto* column = new QVBoxLayout(win.get());
    auto* framed = new HeaderFilterPanel(new QLabel("bar"));
    column->addWidget(new HeaderFilterScope(framed));
    auto* plain = new HeaderFilterPanel(new QLabel("dialog bar"));
    column->addWidget(plain);
    auto* button = new FilterCornerButton;
    column->addWidget(button);
    QCoreApplication::processEvents(); // children of a shown window are shown queued
    EXPECT_TRUE(framed->inScope());
    EXPECT_FALSE(plain->inScope());
    EXPECT_EQ(button->toolTip(), "Hide filters");

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(framed->cardShown());
    // The folded panel is not simply empty: a widget named "filters_closed" is visible while the
    // card is hidden.
    EXPECT_TRUE(test::find<QWidget>(framed, "filters_closed")->isVisible());
    EXPECT_TRUE(plain->cardShown()); // outside the frame the bar always shows
    EXPECT_EQ(button->toolTip(), "Show filters");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(framed->cardShown());
    EXPECT_EQ(button->toolTip(), "Hide filters");

    auto other = makeWindow();
    EXPECT_TRUE(FilterCornerButton(other.get()).filtersShown()); // per window
}
