// The script and date settings pages over the sandbox when a save's answer was lost and the same
// save is pressed again.
#include "core/network/acting_form.h"
#include "core/utils/env_file.h"
#include "features/symbol_settings/presentation/date_settings_bloc.h"
#include "features/symbol_settings/presentation/script_settings_bloc.h"
#include "features/symbol_settings/symbol_settings_module.h"
#include "features/trade_settings/trade_settings_module.h"
#include "tests/core/request/modules_sandbox_fixture.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QDate>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::symbol_settings {
namespace {

using test::waitUntil;

using SymbolSettingsReplayTest = test::RequestLayerFixture;

// A save whose answer, and the look-up of its outcome, were lost after the server stored it:
// pressed again on the same page it asks under the same key, and the page tells what the earlier
// press did, not a new save.
TEST_F(SymbolSettingsReplayTest, ASavePressedAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierPresss) {
    signIn(QStringLiteral("admin"));
    // Declared before the modules, so it is destroyed after them and is still there for whatever
    // they send while closing.
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    test::ScopedModules mounted(layer(), {makeTradeSettingsModule, makeSymbolSettingsModule});
    std::shared_ptr<ScriptSettingsBloc> scripts = mounted.registry.get<ScriptSettingsBloc>();
    std::shared_ptr<DateSettingsBloc> dates = mounted.registry.get<DateSettingsBloc>();

    scripts->add(LoadScriptSettingsEvent{});
    // The exchanges have to be loaded before one is selected, and the rows of that exchange before
    // a symbol is taken from them.
    ASSERT_TRUE(waitUntil([&] { return !scripts->filterState().tradeExchanges.isEmpty(); }));
    scripts->add(BanScriptExchangeSelectedEvent{QStringLiteral("MCX")});
    ASSERT_TRUE(waitUntil([&] { return !scripts->rows().isEmpty(); }));
    const QString symbol = scripts->rows().first().id;
    dates->add(LoadDateSettingsEvent{QStringLiteral("MCX"), QString()});
    ASSERT_TRUE(waitUntil([&] { return dates->loaded() && !dates->loaded()->settings.isEmpty(); }));
    const QString dated = dates->state().settings.first().id;

    // What the script page tells of a press once it is answered.
    const auto scriptTold = [&](const std::function<void()>& press) {
        // Clears the message of the press before, so that the watcher cannot pick it up as the new
        // answer.
        scripts->add(BanScriptClearFeedbackEvent{});
        std::optional<QString> told;
        const QMetaObject::Connection watching = QObject::connect(scripts.get(), &StateHolder::stateChanged, [&] {
            const BanScriptFilterState f = scripts->filterState();
            // Only the first message after the update has ended is kept; later state changes
            // cannot overwrite it.
            if (!told && !f.isUpdating && f.feedbackMessage)
                told = f.feedbackMessage;
        });
        press();
        EXPECT_TRUE(waitUntil([&] { return told.has_value(); }));
        // The watcher refers to the local variable, so it must be gone before the lambda returns.
        QObject::disconnect(watching);
        return told.value_or(QString());
    };
    const auto dateTold = [&](const std::function<void()>& press) {
        std::optional<QString> told;
        const QMetaObject::Connection watching = QObject::connect(dates.get(), &StateHolder::stateChanged, [&] {
            const DateSettingsState& s = dates->state();
            // Either outcome ends the wait, and the success text wins if both are set. Returning
            // the error text as well lets the same helper read the failed first press and the
            // repeated one.
            if (!told && (s.successMessage || s.errorMessage))
                told = s.successMessage ? *s.successMessage : *s.errorMessage;
        });
        press();
        EXPECT_TRUE(waitUntil([&] { return told.has_value(); }));
        QObject::disconnect(watching);
        return told.value_or(QString());
    };
    const auto nothing = [] {};
    // The split acts on the rows of its own list; the rollover on the two symbols picked.
    const auto splitRows = [&] {
        scripts->add(SplitScriptCutDateChangedEvent{QDate(2031, 3, 5)});
        scripts->add(LoadBanScriptSymbolsEvent{QString(), 1, true});
        // Rows of the ban list may still be shown, so rows alone prove nothing: the split mode
        // must be on and the symbol to be updated must be among them.
        ASSERT_TRUE(waitUntil([&] {
            const QList<ScriptSetting> rows = scripts->rows();
            return scripts->filterState().splitScriptListMode &&
                   std::any_of(rows.cbegin(), rows.cend(), [&](const ScriptSetting& r) { return r.id == symbol; });
        }));
    };
    const auto rolloverPicks = [&] {
        scripts->add(RolloverExchangeSelectedEvent{QStringLiteral("MCX")});
        // Two items are needed because the picks below count back from the end; with fewer, size()
        // - 2 would be out of range.
        ASSERT_TRUE(waitUntil([&] {
            return !scripts->filterState().rolloverDropdownSymbolsLoading &&
                   scripts->filterState().symbolDropdownItems().size() >= 2;
        }));
        // Two of the page's own symbols, the last two (not contracts of two underlyings).
        const QStringList items = scripts->filterState().symbolDropdownItems();
        scripts->add(RolloverFromSymbolChangedEvent{items.at(items.size() - 2)});
        scripts->add(RolloverToSymbolChangedEvent{items.last()});
    };
    const struct {
        const char* name;
        const char* path;
        std::function<void()> prepare;
        std::function<QString()> press;
        const char* told;
    } cases[] = {
        {"ban", "/api/v1/admin/script-settings/bans/bulk", nothing,
         [&] { return scriptTold([&] {
                   scripts->add(BanScriptBulkUpdateEvent{{symbol}, QStringLiteral("ADMIN")});
               }); },
         "Your earlier press banned these symbols."},
        {"unban", "/api/v1/admin/script-settings/bans/bulk", nothing,
         [&] { return scriptTold([&] { scripts->add(BanScriptBulkUnbanEvent{{symbol}}); }); },
         "Your earlier press unbanned these symbols."},
        {"split", "/api/v1/admin/symbol/bulk-update", splitRows,
         [&] { return scriptTold([&] { scripts->add(SplitScriptBulkUpdateEvent{{symbol}}); }); },
         "Your earlier press set these cut dates."},
        {"rollover", "/api/v1/admin/symbol/rollover-mappings/bulk", rolloverPicks,
         [&] { return scriptTold([&] { scripts->add(RolloverBulkUpdateEvent{}); }); },
         "Your earlier press saved this rollover mapping."},
        {"dates", "/api/v1/admin/symbol/bulk-update", nothing,
         [&] {
             // Only the cut date is set by this case.
             SymbolBulkDates cut;
             cut.cutDate = QDate(2031, 4, 7);
             return dateTold([&] { dates->add(UpdateDateSettingsEvent{{dated}, cut}); });
         },
         "Your earlier press updated these dates."},
    };
    // The order matters for the first two: ban leaves the symbol banned and unban then lifts that
    // ban.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const QString path = QLatin1String(c.path);
        // One form for both presses of a case and a new one for the next case. The repeat has to
        // come from the same form to go out under the same key, while ban and unban, which use the
        // same path, are separate saves.
        const ActingForm page; // the page the save is pressed on
        const auto press = [&] {
            // Stays in force until the press has been answered, because the press waits for its
            // message before it returns.
            const ActingForm::Scope pressed(page);
            return c.press();
        };
        // Comes after prepare and before the first press. Ban and unban share a path, as do split
        // and dates, so without it the later case would find the requests of the earlier one and
        // count four instead of two.
        server().clearCaptured();
        proxy.dropAnswers(QStringLiteral("PUT"), path);
        proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
        EXPECT_TRUE(press().contains(u"not known"));
        // From here answers come through again, so the second press can be told what the server
        // already did.
        proxy.clearDrops();
        EXPECT_EQ(press(), QLatin1String(c.told));
        const QList<sandbox::SandboxRequest> sent = server().captured(path);
        // One request for each press; the size is asserted because the key check reads both
        // entries.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    }
}

} // namespace
} // namespace brakenvale::symbol_settings
