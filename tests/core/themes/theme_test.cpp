/*
 * Pins the look of the application: which theme a widget gets, the exact colours and amounts of
 * each theme, the contrast of texts on their fills, the default text styles and the painting of
 * shadows. A widget's theme comes from the controller attached to its window, and is light when
 * there is none; the colour helpers and the palette are asked either through a widget or with a
 * plain dark flag. The tables hold literal values, so a changed colour must be changed here too,
 * and the contrast tests then tell whether texts still read on it. The font registration is state
 * shared by the process, so its test puts it back to none at the end.
 */
#include "core/themes/app_colors.h"
#include "core/themes/box_shadow.h"
#include "core/themes/color_plt.h"
#include "core/themes/desktop_chrome.h"
#include "core/themes/open_sans.h"
#include "core/themes/text_styles.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_controller.h"
#include "core/themes/theme_palette.h"
#include "tests/support/text_contrast.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPicture>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(ThemeController, FoundFromNestedWidgetsAndSignalsOnlyRealChanges) {
    QWidget window;
    // Two levels below the window, so the lookup has to climb past a parent that has no controller
    // of its own.
    auto* inner = new QWidget(new QWidget(&window));
    EXPECT_FALSE(AppColors::isDarkMode(inner)); // no controller: light
    auto* controller = new ThemeController(false);
    controller->attachTo(&window);
    EXPECT_EQ(ThemeController::of(inner), controller);
    QSignalSpy spy(controller, &ThemeController::darkChanged);
    // The controller was made light, so this sets the value it already has and must stay silent;
    // the toggle after it is the one real change, hence a count of 1.
    controller->setDark(false);
    EXPECT_EQ(spy.count(), 0);
    controller->toggle();
    // An ASSERT, because the next line indexes the first signal and would read past the end of an
    // empty spy.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(AppColors::isDarkMode(inner));
    EXPECT_EQ(AppColors::textColor(inner), QColor(Qt::white));

    // Made after the first window went dark, so a mode kept for the whole application instead of
    // for a window would show up here as dark.
    QWidget otherWindow; // each window has its own mode
    EXPECT_FALSE(AppColors::isDarkMode(&otherWindow));
}

// Menus and a combo box's list open as windows of their own, which Qt gives the application's
// palette: they take the theme of the window they open from, also after the theme flips, and
// a popup whose owner set its own palette keeps it.
TEST(ThemeController, PopupsOfAWindowTakeItsThemeEachTimeTheyShow) {
    QWidget window;
    window.resize(500, 400);
    auto* controller = new ThemeController(true);
    controller->attachTo(&window);
    auto* box = new QComboBox(&window);
    box->addItems({QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("11")});
    box->setGeometry(20, 20, 120, 28);
    auto* menu = new QMenu(&window);
    menu->addAction(QStringLiteral("1 Minute"));
    menu->addAction(QStringLiteral("5 Minutes"));
    auto* own = new QMenu(&window);
    own->addAction(QStringLiteral("Chart light"));
    // Set once, before the first show. The loop never repeats it, so the light theme has to
    // outlast three shows and the window's changes of mode.
    ThemeController::themePopup(own, false);
    window.show();
    // The controller starts dark, so the first pass checks a popup with no flip before it, the
    // second a flip to light and the third a flip back. The same menu and list are reused, which
    // catches colours left over from the pass before.
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        controller->setDark(dark);
        menu->popup(window.mapToGlobal(QPoint(20, 60)));
        // Lets the events of the popup's opening be handled before its colours are looked at.
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::popupReadsInTheme(menu, test::menuTextAreas(menu), dark));
        // Each popup is closed before the next one opens, so that one is examined at a time.
        menu->hide();
        QList<test::TextArea> rows;
        QWidget* list = test::openComboList(box, &rows, 3);
        // Guards the check that follows: with no rows found there would be no text to judge. The
        // three rows are the three items added above.
        EXPECT_EQ(rows.size(), 3);
        EXPECT_TRUE(test::popupReadsInTheme(list, rows, dark));
        box->hidePopup();
        own->popup(window.mapToGlobal(QPoint(20, 60)));
        QCoreApplication::processEvents();
        // Expects light on the dark passes as well, where the other two popups are expected dark.
        EXPECT_TRUE(test::popupReadsInTheme(own, test::menuTextAreas(own), false)) << "its owner's light theme";
        own->hide();
    }
}

// The colour used has alpha 0, so light must hand it back with its alpha untouched, while dark
// replaces it with opaque white whatever was passed in.
TEST(AppColors, ReadableTextKeepsTheColourInLightTheme) {
    const QColor transparent = QColor::fromRgba(0x00123456);
    EXPECT_EQ(AppColors::readableText(false, transparent).rgba(), transparent.rgba());
    EXPECT_EQ(AppColors::readableText(true, transparent), QColor(Qt::white));
    EXPECT_EQ(AppColors::textColor(false).rgba(), 0xFF25295Cu);
    EXPECT_EQ(AppColors::supportiveTextColor(true).rgba(), 0xFF9AA0A6u);
}

// Holds the mapping from a filter's label to its kind. Capitals do not matter ("FROM DATE" is a
// date), two labels may share a kind ("Trade Type" and "Side"), and an empty or unmatched label
// falls back to generic.
TEST(DesktopChrome, FilterKindFromLabel) {
    const struct {
        const char* label;
        DesktopFilterKind kind;
    } cases[] = {
        {"Select User", DesktopFilterKind::user}, {"Select Exchange", DesktopFilterKind::exchange},
        {"Symbol", DesktopFilterKind::symbol},    {"Trade Type", DesktopFilterKind::type},
        {"Side", DesktopFilterKind::type},        {"Status", DesktopFilterKind::generic},
        {"Total", DesktopFilterKind::date},       {"", DesktopFilterKind::generic},
        {"FROM DATE", DesktopFilterKind::date},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DesktopChrome::filterKindFor(QString::fromLatin1(c.label)), c.kind);
    }
    // The text form carries the type's name before the value's, so code that compares or stores it
    // must expect the prefix.
    EXPECT_EQ(toString(DesktopFilterKind::symbol), QStringLiteral("DesktopFilterKind.symbol"));
}

TEST(DesktopChrome, AccentsAndShadows) {
    for (bool dark : {false, true}) {
        FilterAccent generic = DesktopChrome::filterAccent(DesktopFilterKind::generic, dark);
        const FilterAccent date = DesktopChrome::filterAccent(DesktopFilterKind::date, dark);
        EXPECT_EQ(generic.icon, FilterIcon::filterList);
        // Generic and date accents may differ in their icon alone. With the icon copied over,
        // comparing the whole struct covers the remaining fields that its equality looks at.
        generic.icon = date.icon;
        EXPECT_EQ(generic, date);
    }
    EXPECT_EQ(DesktopChrome::filterAccent(DesktopFilterKind::user, true).accent.rgba(), 0xFFF5A94Bu);
    EXPECT_TRUE(DesktopChrome::cardShadow(true).isEmpty());
    // Checked before the index below, since a card has no shadow at all in dark and an empty list
    // must not be indexed.
    ASSERT_EQ(DesktopChrome::cardShadow(false).size(), 1);
    EXPECT_EQ(DesktopChrome::cardShadow(false)[0].blurRadius, 18);
    // An opacity of 0.6 becomes the 8-bit alpha 153 (0.6 * 255).
    EXPECT_EQ(DesktopChrome::menuShadow(true)[0].color.alpha(), qRound(0.6 * 255));
}

// The tolerance leaves room for alpha rounded to 8 bits: 0.16 * 255 = 40.8 is kept as 41, which
// reads back as about 0.161. It is still tight enough to tell the dark soft fill, 0.16, from the
// dark icon chip, 0.14. In light the two share 0.1.
TEST(ColorPlt, SoftFillAlphas) {
    const QColor base = QColor::fromRgba(0xFF4A86B8);
    EXPECT_NEAR(ColorPlt::mobileAccentSoftFill(true, base).alphaF(), 0.16, 0.005);
    EXPECT_NEAR(ColorPlt::mobileIconChipFill(true, base).alphaF(), 0.14, 0.005);
    EXPECT_NEAR(ColorPlt::mobileAccentSoftFill(false, base).alphaF(), 0.1, 0.005);
    EXPECT_NEAR(ColorPlt::mobileIconChipFill(false, base).alphaF(), 0.1, 0.005);
    EXPECT_EQ(ColorPlt::mobileFormFieldFill(false), QColor(Qt::white));
}

TEST(TextStyles, OpenSansDefaults) {
    const TextStyle style = kNormalTextStyleOpenSans();
    EXPECT_EQ(style.color, QColor(Qt::black));
    EXPECT_EQ(style.font.pixelSize(), 16);
    EXPECT_EQ(style.font.weight(), QFont::Medium);
    EXPECT_EQ(style.font.family(), QStringLiteral("Open Sans"));
    EXPECT_EQ(kNormalTextStyle(12).shadowBlur, 10);
}

// Open Sans is registered by the first style that names it, once, and by no style of another
// family; before the fonts are set up (no registration handed in) nothing is registered.
TEST(TextStyles, OpenSansIsRegisteredOnceByTheFirstStyleNamingIt) {
    // Static, so that the lambda below can count without capturing anything.
    static int registrations = 0;
    setOpenSansRegistration(nullptr);
    // Asking for the font with no registration set must do nothing, and must not use up the one
    // time either: the registration handed in next still has to run.
    useOpenSans();
    setOpenSansRegistration([] { ++registrations; });
    OpenSansArgs other;
    other.fontFamily = QStringLiteral("Inter");
    // A style of another family leaves the count at 0, so the registration is tied to the family
    // named and not to the function called.
    kNormalTextStyleOpenSans(other);
    EXPECT_EQ(registrations, 0);
    kNormalTextStyleOpenSans();
    EXPECT_EQ(registrations, 1);
    kNormalTextStyle(12);
    useOpenSans();
    EXPECT_EQ(registrations, 1);
    // The registration outlives this test, so it is cleared to keep later tests in the process
    // from running the counter.
    setOpenSansRegistration(nullptr);
}

// A state's name must lead back to the same state, and an unknown name gives no value instead of
// some default state. The light buy colour is the same value as the light accent role in the
// palette table below.
TEST(VisualState, NamesRoundTripAndPickThemeColours) {
    for (VisualState s :
         {VisualState::buy, VisualState::negative, VisualState::upTick, VisualState::stale, VisualState::link}) {
        EXPECT_EQ(visualStateFromName(visualStateName(s)), s);
    }
    EXPECT_FALSE(visualStateFromName(u"bogus").has_value());
    // A figure below zero, a sell and a rejection are drawn in the theme's one red.
    for (const VisualState s : {VisualState::negative, VisualState::rejected})
        for (const bool dark : {false, true})
            EXPECT_EQ(visualStateColor(s, dark), ThemePalette(dark).role(VisualRole::negative));
    EXPECT_EQ(visualStateColor(VisualState::buy, false).rgba(), 0xFF2F6BFFu);
}

// The values the widgets drew before they asked for roles; a role that drifts shows here.
TEST(ThemePalette, RolesHaveTheirValueInEachTheme) {
    struct Case {
        VisualRole role;
        QRgb light;
        QRgb dark;
    };
    // Values are written as alpha, red, green, blue. Most are opaque; the washes carry their
    // strength in the alpha, as negativeWash does with 0x14, 20 of 255 or about 8%, in light and
    // 0x29, 41 of 255 or about 16%, in dark. A light popupBorder has alpha 0, so it draws nothing.
    const Case cases[] = {
        {VisualRole::pageBackground, 0xFFF3F5FA, 0xFF121212},
        {VisualRole::surface, 0xFFFFFFFF, 0xFF1A1A1A},
        {VisualRole::surfaceRaised, 0xFFEEF1F7, 0xFF242424},
        {VisualRole::text, 0xFF121729, 0xFFE8EAED},
        {VisualRole::title, 0xFF25295C, 0xFFFFFFFF},
        {VisualRole::muted, 0xFF5B6482, 0xFF9AA0A6},
        {VisualRole::accent, 0xFF2F6BFF, 0xFF5B8BFF},
        {VisualRole::negative, 0xFFBA2129, 0xFFFF5B63},
        {VisualRole::negativeWash, 0x14E23A41, 0x29FF5B63},
        {VisualRole::negativeFooterTint, 0x0DE23A41, 0x14FF5B63},
        {VisualRole::border, 0xFFE5E8F1, 0xFF333333},
        {VisualRole::overlay, 0x59000000, 0x8C000000},
        {VisualRole::focusInner, 0xFFFFFFFF, 0xFF121729},
        {VisualRole::scrollHandle, 0x460F172A, 0x46FFFFFF},
        {VisualRole::brandInk, 0xFF1F4A66, 0xFFFFFFFF},
        {VisualRole::brandAccent, 0xFF1F4A66, 0xFF5B8BFF},
        {VisualRole::weekendText, 0xFFFF0000, 0xFFFF5B63},
        {VisualRole::weekdayBand, 0xFFC6DBE8, 0xFF242424},
        {VisualRole::popupBorder, 0x00000000, 0xFF333333},
        {VisualRole::authAccent, 0xFF173A5E, 0xFF5B8BFF},
        {VisualRole::mobileScaffold, 0xFFF2F4FA, 0xFF121212},
        {VisualRole::loaderBone, 0xFFE2E6F0, 0xFF2E2E2E},
        // The quote table's rows, the dashboard's charts, the trading chart's controls and the
        // mobile-styled button and field.
        {VisualRole::quoteBannedRow, 0xFFFFB3B3, 0xFF8B0000},
        {VisualRole::quoteStripeRow, 0xFFF6F8FD, 0xFF1F1F1F},
        {VisualRole::quoteGridLine, 0xFFDDE2EC, 0xFF33363D},
        {VisualRole::dashboardBarTrack, 0x092F6BFF, 0x06FFFFFF},
        {VisualRole::dashboardDeletedTop, 0xFFFFB547, 0xFFFFC56B},
        {VisualRole::dashboardDeletedBottom, 0xFFE88A00, 0xFFF59E0B},
        {VisualRole::dashboardCancelledTop, 0xFFFF6B73, 0xFFFF8A92},
        {VisualRole::dashboardCancelledBottom, 0xFFDC2F3A, 0xFFFF4D5A},
        {VisualRole::dashboardSuccessTop, 0xFF5B8BFF, 0xFF7FA6FF},
        {VisualRole::dashboardSuccessBottom, 0xFF2449D8, 0xFF4C6FFF},
        {VisualRole::dashboardWeeklyFirst, 0xFF2F6BFF, 0xFF7FA6FF},
        {VisualRole::dashboardWeeklySecond, 0xFF6E5BFF, 0xFF8B7BFF},
        {VisualRole::dashboardWeeklyThird, 0xFF0FA8A0, 0xFF2DD4BF},
        {VisualRole::dashboardDots, 0xFF000000, 0xFFFFFFFF},
        {VisualRole::chartInk, 0xFF1E293B, 0xFFE2E8F0},
        {VisualRole::chartLabel, 0xFF475569, 0xFF94A3B8},
        {VisualRole::chartCrosshair, 0xFF1E293B, 0xFFFFFFFF},
        {VisualRole::chartCrosshairRing, 0xFFFFFFFF, 0xFF1E293B},
        {VisualRole::chartControlBorder, 0xFFCBD5E1, 0xFF334155},
        {VisualRole::mobilePrimaryLabel, 0xFFFFFFFF, 0xFF121212},
        {VisualRole::mobileHint, 0xFF737373, 0xFFFFFFFF},
        {VisualRole::tradingSurface, 0xFFF8F9FA, 0xFF0A0A0A},
        {VisualRole::tradingCard, 0xFFFFFFFF, 0xFF141414},
        {VisualRole::tradingText, 0xFF131722, 0xFFD1D4DC},
        {VisualRole::tradingBorder, 0xFFE0E3EB, 0xFF2E2E2E},
        {VisualRole::tradingWin, 0xFF2D6594, 0xFF5A94C6},
        {VisualRole::tradingLoss, 0xFFA93C2E, 0xFFE06B5D},
        {VisualRole::tradingNeutral, 0xFF5D6069, 0xFF8A8D97},
        {VisualRole::tradingLink, 0xFF1F6BB0, 0xFF3D9CF0},
    };
    for (const Case& c : cases) {
        // The enum has no printed name here, so a failure shows the role's number: count through
        // the enum's declaration to find it.
        SCOPED_TRACE(static_cast<int>(c.role));
        EXPECT_EQ(ThemePalette(false).role(c.role).rgba(), c.light);
        EXPECT_EQ(ThemePalette(true).role(c.role).rgba(), c.dark);
    }
    EXPECT_EQ(ThemePalette(true).amount(VisualAmount::brandFieldBorderWidth), 1.0);
    EXPECT_EQ(ThemePalette(false).amount(VisualAmount::brandFieldBorderWidth), 1.4);
    struct AmountCase {
        VisualAmount amount;
        double light;
        double dark;
    };
    // Compared exactly, not with a tolerance, so the palette has to return the same double as the
    // literal; a value reached by arithmetic could miss by its last bit.
    const AmountCase amounts[] = {
        {VisualAmount::dashboardTileShadow, 0.04, 0.18},    {VisualAmount::dashboardTileShadowLift, 0.06, 0.17},
        {VisualAmount::dashboardTileFill, 0.9, 0.75},       {VisualAmount::dashboardHeroGlow, 0.09, 0.16},
        {VisualAmount::dashboardCardShadow, 0.06, 0.35},    {VisualAmount::dashboardCardGlowShadow, 0.16, 0.22},
        {VisualAmount::dashboardCardInnerGlow, 0.10, 0.20}, {VisualAmount::dashboardPillFill, 0.08, 0.14},
        {VisualAmount::dashboardAreaShade, 0.22, 0.32},     {VisualAmount::quoteBadgeFill, 0.12, 0.18},
    };
    for (const AmountCase& c : amounts) {
        SCOPED_TRACE(static_cast<int>(c.amount));
        EXPECT_EQ(ThemePalette(false).amount(c.amount), c.light);
        EXPECT_EQ(ThemePalette(true).amount(c.amount), c.dark);
    }
}

// The texts of the trading chart's controls, of binary trading (on the window's surface and on its
// cards), of a filled mobile button, a mobile field's hint and the red of losses and errors read at
// 4.5:1 on what they are drawn on, in both themes.
TEST(ThemePalette, ChartTradingAndMobileButtonTextsReadOnTheirFills) {
    struct Case {
        VisualRole text;
        VisualRole fill;
    };
    // A new text role, or an old one drawn on a new fill, needs its own row, since only the pairs
    // listed are measured. The mobilePrimaryButton fill has no row in the value table above, so in
    // these tests its colour is held by contrast alone.
    const Case cases[] = {
        {VisualRole::chartInk, VisualRole::surface},
        {VisualRole::chartLabel, VisualRole::surface},
        {VisualRole::mobilePrimaryLabel, VisualRole::mobilePrimaryButton},
        {VisualRole::tradingText, VisualRole::tradingSurface},
        {VisualRole::tradingWin, VisualRole::tradingSurface},
        {VisualRole::tradingLoss, VisualRole::tradingSurface},
        {VisualRole::tradingNeutral, VisualRole::tradingSurface},
        {VisualRole::tradingLink, VisualRole::tradingSurface},
        {VisualRole::tradingText, VisualRole::tradingCard},
        {VisualRole::tradingWin, VisualRole::tradingCard},
        {VisualRole::tradingLoss, VisualRole::tradingCard},
        {VisualRole::tradingNeutral, VisualRole::tradingCard},
        {VisualRole::tradingLink, VisualRole::tradingCard},
        {VisualRole::mobileHint, VisualRole::surface},
        {VisualRole::negative, VisualRole::surface},
        {VisualRole::negative, VisualRole::surfaceRaised},
        {VisualRole::negative, VisualRole::pageBackground},
    };
    for (const bool dark : {false, true}) {
        const ThemePalette palette(dark);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "role " << int(c.text) << (dark ? " dark" : " light"));
            // Some pairs have little to spare. By the usual WCAG formula the light mobileHint,
            // 0x737373 on white, comes to about 4.74, while a slightly paler 0x777777 would give
            // about 4.48 and fail.
            EXPECT_GE(test::contrastRatio(palette.role(c.text), palette.role(c.fill)), 4.5);
        }
    }
}

TEST(ThemePalette, FollowsTheWindowsController) {
    QWidget window;
    auto* inner = new QWidget(&window);
    EXPECT_FALSE(ThemePalette::of(inner).isDark()); // no controller: light
    auto* controller = new ThemeController(true);
    controller->attachTo(&window);
    EXPECT_EQ(ThemePalette::of(inner).role(VisualRole::surface).rgba(), 0xFF1A1A1Au);
    controller->setDark(false);
    // The palette is fetched again after the flip. The test does not promise that a palette object
    // kept from before would change with the window.
    EXPECT_EQ(ThemePalette::of(inner).role(VisualRole::surface).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(ThemePalette::of(inner).role(VisualRole::negative).rgba(), 0xFFBA2129u);
}

// The user screens draw role and status names as text on the card surface and on the role's own
// tint at its deepest (a chosen chip), and the alerts their statuses on a paler tint of their
// own: each reads at 4.5:1 or better in both themes.
TEST(ThemeColors, RoleAndStatusTextsReadOnTheirSurfacesInBothThemes) {
    for (const ColorRole role :
         {ColorRole::roleAdmin, ColorRole::roleMainMaster, ColorRole::roleSubMaster, ColorRole::roleClient,
          ColorRole::roleBroker, ColorRole::roleMyClients, ColorRole::statusActive, ColorRole::statusInactive,
          ColorRole::treeConnector, ColorRole::shareUpline}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "role " << int(role) << (dark ? " dark" : " light"));
            const QColor text = themeColor(role, dark);
            const QColor surface = themeColor(ColorRole::cardSurface, dark);
            // Blends each channel from the surface towards the text by kRoleChipTint, which equals
            // painting the text's colour over the surface at that opacity. For example, with a
            // share of 0.1, a surface channel of 1.0 and a text channel of 0.2 give 0.92. The tint
            // lies nearer to the text than the plain surface does, so deepening the share lowers
            // the second contrast below and may break it first.
            const QColor tint = QColor::fromRgbF(surface.redF() + (text.redF() - surface.redF()) * kRoleChipTint,
                                                 surface.greenF() + (text.greenF() - surface.greenF()) * kRoleChipTint,
                                                 surface.blueF() + (text.blueF() - surface.blueF()) * kRoleChipTint);
            EXPECT_GE(test::contrastRatio(text, surface), 4.5);
            EXPECT_GE(test::contrastRatio(text, tint), 4.5);
        }
    }
}

// A shadow painted on a raster device is drawn once and copied on later paints; the copy lands
// where its layers would, at whole and fractional places alike (a PDF or a picture gets the
// layers themselves).
TEST(BoxShadow, ACopiedShadowMatchesItsLayers) {
    // Dark and short, so that a copy off by half a pixel shows.
    const Shadow shadow{BoxShadow{QColor(0, 0, 0, 220), QPointF(0, 4), 8}, BoxShadow{QColor(0, 0, 90, 160), {}, 3}};
    // Whole coordinates, a fractional origin, and a fractional width at a whole origin: the second
    // and third catch a copy that is snapped to whole pixels.
    for (const QRectF box : {QRectF(20, 24, 160, 90), QRectF(20.5, 24.25, 160, 90), QRectF(33, 40, 70.5, 30)}) {
        SCOPED_TRACE(box.x());
        // Recording into a picture yields the layers themselves, which makes the reference
        // independent of the copying under test.
        QPicture layers;
        {
            // The inner scope ends the painter, and with it the recording, before the picture is
            // played back.
            QPainter p(&layers);
            p.setRenderHint(QPainter::Antialiasing);
            paintShadow(p, box, 12, shadow);
        }
        QImage expected(240, 160, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            // Needs no antialiasing hint of its own, because the hint set while recording is part
            // of the picture.
            QPainter p(&expected);
            p.drawPicture(0, 0, layers);
        }
        // Both passes are held to the same reference. Each has a new image and a new painter, so
        // whatever the second pass copies has to outlive the first pass's image.
        for (int paint = 0; paint < 2; ++paint) { // drawn, then copied
            QImage copied(240, 160, QImage::Format_ARGB32_Premultiplied);
            copied.fill(Qt::white);
            {
                QPainter p(&copied);
                p.setRenderHint(QPainter::Antialiasing);
                paintShadow(p, box, 12, shadow);
            }
            int worst = 0;
            for (int y = 0; y < copied.height(); ++y)
                for (int x = 0; x < copied.width(); ++x) {
                    const QRgb a = copied.pixel(x, y), b = expected.pixel(x, y);
                    // Keeps the largest difference of a channel over the whole image, so one
                    // misplaced edge cannot be averaged away. Alpha is left out: both images start
                    // as opaque white and stay opaque.
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                }
            // Three steps of 255 allow for rounding in the blending, which differs between layers
            // drawn one by one and a finished copy.
            EXPECT_LE(worst, 3) << "paint " << paint;
            // Without this, two blank images would match and pass. The pixel lies just under the
            // middle of the box's lower edge, where the shadow shifted 4 down must show: for the
            // first box, x = 100 and y = 114 + 3 = 117.
            EXPECT_NE(copied.pixel(int(box.center().x()), int(box.bottom()) + 3), QColor(Qt::white).rgb())
                << "a shadow was painted";
        }
    }
}

} // namespace
} // namespace brakenvale
