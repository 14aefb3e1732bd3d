// The fixture of the wizard's journeys through its trading pages: the pages walked with the
// primary button, the exchanges allowed, the equity step applied, what the server stored read
// back, and the boxes' places compared from page to page.
#pragma once

#include "tests/journeys/user_wizard_journey.h"

#include "core/di/service_registry.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "sandbox/user_directory.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRect>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace brakenvale::test {

using namespace std::chrono_literals;

// The open-file dialog of the spread step: answers with a small CSV written to the test's folder.
class SpreadCsvFilePicker final : public FilePickerDialog {
public:
    QString path;
    int calls = 0;
    QCoro::Task<Result<std::optional<PickedFile>>> pickOne(QWidget*, QStringList, bool, bool) override {
        ++calls;
        std::optional<PickedFile> file;
        if (!path.isEmpty())
            file = PickedFile{QFileInfo(path).fileName(), path, QFileInfo(path).size()};
        co_return file;
    }
};

// The wizard's trading pages driven to the end: the pages are walked with the primary button,
// and a stop names the page, the message shown and the toast.
class UserWizardTradingJourney : public UserWizardJourney {
protected:
    void registerBeforeStart(ServiceRegistry& sl) override { sl.registerInstance<FilePickerDialog>(m_picker); }

    QString wizardMessage() const {
        QWidget* message = visibleNamed(QStringLiteral("wizard_message"));
        if (message && !message->accessibleName().isEmpty())
            return message->accessibleName();
        QStringList texts;
        if (message)
            for (QLabel* label : message->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    texts << label->text();
        return texts.join(u' ');
    }
    std::string where() const {
        const QString text =
            stepperState() + QStringLiteral(" | ") + wizardMessage() + QStringLiteral(" | toast ") + toastText();
        return text.toStdString();
    }
    // Presses the primary button until the stepper's current page is `page`.
    // Presses the primary button, whenever it can be pressed, until `reached` holds.
    bool pressPrimaryUntil(const std::function<bool()>& reached, std::chrono::milliseconds limit = 30s) {
        return waitUntil(
            [&] {
                if (reached())
                    return true;
                if (primaryReady())
                    click(primary());
                settle();
                return false;
            },
            limit);
    }
    ::testing::AssertionResult nextUntil(const QString& page) {
        if (!pressPrimaryUntil([&] { return stepperState().contains(page + QStringLiteral("* ")); })) {
            shot(QStringLiteral("not_on_") + page);
            return ::testing::AssertionFailure() << "not on " << page.toStdString() << ": " << where();
        }
        return ::testing::AssertionSuccess();
    }
    // Presses the primary button until it reads `label` and can be pressed.
    ::testing::AssertionResult nextUntilPrimary(const QString& label) {
        if (!pressPrimaryUntil([&] { return primary() && primary()->text() == label && primaryReady(); }))
            return ::testing::AssertionFailure() << "no " << label.toStdString() << ": " << where();
        return ::testing::AssertionSuccess();
    }
    // The personal step's name, username and both passwords.
    ::testing::AssertionResult typeIdentity(const QString& name, const QString& username) {
        for (const auto& [field, text] : {std::pair{"name_input", name}, std::pair{"username_input", username},
                                          std::pair{"password_input", QStringLiteral("Pass#123")},
                                          std::pair{"confirmPassword_input", QStringLiteral("Pass#123")}})
            if (auto typed = typeInto(QLatin1String(field), text); !typed)
                return typed;
        return ::testing::AssertionSuccess();
    }
    static bool ticked(const QString& objectName) {
        auto* box = qobject_cast<AppCheckbox*>(visibleNamed(objectName));
        return box && box->value();
    }
    // On the exchange allow page: exactly the exchanges of `ids` ticked.
    ::testing::AssertionResult allowOnly(const QStringList& ids) {
        auto* allowAll = qobject_cast<AppCheckbox*>(waitForNamed(QStringLiteral("exchangeAllowAll")));
        if (!allowAll)
            return ::testing::AssertionFailure() << "no Allow All: " << where();
        for (const QString& id : ids)
            if (!waitForNamed(QStringLiteral("exchange_check_") + id))
                return ::testing::AssertionFailure() << "no card for exchange " << id.toStdString();
        if (!allowAll->value()) {
            click(allowAll);
            if (!waitUntil([&] { return allowAll->value(); }))
                return ::testing::AssertionFailure() << "Allow All stays off";
        }
        click(allowAll);
        if (!waitUntil([&] { return !allowAll->value(); }))
            return ::testing::AssertionFailure() << "Allow All stays on";
        for (const QString& id : ids) {
            click(visibleNamed(QStringLiteral("exchange_check_") + id));
            if (!waitUntil([&] { return ticked(QStringLiteral("exchange_check_") + id); }))
                return ::testing::AssertionFailure() << "exchange " << id.toStdString() << " stays unticked";
        }
        return ::testing::AssertionSuccess();
    }
    // The administrator opens the wizard on a Master named `username`, with its quotas, and
    // allows it NSE alone.
    ::testing::AssertionResult adminStartsAnNseOnlyMaster(const QString& username) {
        if (!signIn(QStringLiteral("admin")) || !openWizardOnceOffered(QStringLiteral("Master")) ||
            !waitForNamed(QStringLiteral("personalDetailsStep")))
            return ::testing::AssertionFailure() << "no Master wizard: " << where();
        if (auto typed = typeIdentity(QStringLiteral("Journey Nse"), username); !typed)
            return typed;
        if (!chooseFromDropdown(visibleNamed(QStringLiteral("server_choice")), QStringLiteral("Sandbox Backup")) ||
            !waitForNamed(QStringLiteral("rentalMasterQuota_input")))
            return ::testing::AssertionFailure() << "no server and quotas: " << where();
        if (auto typed = typeInto(QStringLiteral("rentalMasterQuota_input"), QStringLiteral("5")); !typed)
            return typed;
        if (auto typed = typeInto(QStringLiteral("rentalClientQuota_input"), QStringLiteral("20")); !typed)
            return typed;
        if (auto reached = nextUntil(QStringLiteral("Exchange & Settings")); !reached)
            return reached;
        return allowOnly({QStringLiteral("1")});
    }
    // On the equity step: NSE ticked, the bulk inputs of `values` (input key, text) typed and
    // applied.
    ::testing::AssertionResult applyNseEquity(const QList<std::pair<const char*, const char*>>& values) {
        QWidget* equity = waitForNamed(QStringLiteral("equitySettingStep"));
        if (!equity || !waitForNamed(QStringLiteral("equityTick_NSE"), equity, 15s))
            return ::testing::AssertionFailure() << "no NSE row: " << where();
        // The step lays itself out (and the strip above it shows or goes) before a person aims at it.
        settle();
        if (!ticked(QStringLiteral("equityTick_NSE")))
            click(visibleNamed(QStringLiteral("equityTick_NSE"), equity));
        for (const auto& [key, text] : values)
            if (auto typed = typeInto(QStringLiteral("equityBulk_") + QLatin1String(key), QLatin1String(text), equity);
                !typed)
                return typed;
        click(visibleNamed(QStringLiteral("equityApply"), equity));
        if (!waitForText(QStringLiteral("Applied (tap to remove)"), equity))
            return ::testing::AssertionFailure() << "NSE is not applied: " << where();
        return ::testing::AssertionSuccess();
    }
    const sandbox::DirectoryUser* directoryUser(const QString& userName) {
        for (const sandbox::DirectoryUser& u : sandbox::userDirectory(sandbox())->users())
            if (u.userName.compare(userName, Qt::CaseInsensitive) == 0)
                return &u;
        return nullptr;
    }
    static QList<qint64> exchangeIds(const QJsonObject& section) {
        QList<qint64> out;
        for (const QJsonValue& e : section.value(u"exchanges").toArray())
            out.append(e.toObject().value(u"exchange_id").toInteger());
        return out;
    }
    // The sandbox's master is allowed on NSE alone; the client journeys give it MCX, as its
    // administrator would, before it signs in.
    void allowTheMasterOnMcx() {
        sandbox::UserDirectory* directory = sandbox::userDirectory(sandbox());
        sandbox::DirectoryUser* master = directory->byId(3);
        ASSERT_TRUE(master);
        if (master->sections.isEmpty())
            master->sections = sandbox::directoryDefaultSections(*master, directory->byId(master->parentId));
        QJsonObject allow = master->sections.value(u"exchange_allow").toObject();
        QJsonArray exchanges = allow.value(u"exchanges").toArray();
        for (qsizetype i = 0; i < exchanges.size(); ++i) {
            QJsonObject entry = exchanges.at(i).toObject();
            if (entry.value(u"exchange_id").toInt() == 2)
                entry.insert(QStringLiteral("is_allowed"), true);
            exchanges.replace(i, entry);
        }
        allow.insert(QStringLiteral("exchanges"), exchanges);
        master->sections.insert(QStringLiteral("exchange_allow"), allow);
    }

    // The label a field holding a value shows inside its box (empty when none; a marker when
    // the field holds nothing).
    QString shownLabelOf(const QString& input) const {
        auto* edit = qobject_cast<QLineEdit*>(visibleNamed(input));
        if (!edit || edit->text().isEmpty())
            return QStringLiteral("<no value>");
        for (QWidget* holder = edit->parentWidget(); holder; holder = holder->parentWidget()) {
            if (!qobject_cast<CustomInputField*>(holder))
                continue;
            for (QLabel* label : holder->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().trimmed().isEmpty() &&
                    label->objectName() != u"CustomInputField-error")
                    return label->text();
            break;
        }
        return QString();
    }
    // Each of the fields that holds a value shows its label.
    void expectLabelsShown(const QList<std::pair<const char*, const char*>>& fields) const {
        for (const auto& [input, label] : fields) {
            if (shownLabelOf(QLatin1String(input)) != u"<no value>") {
                EXPECT_EQ(shownLabelOf(QLatin1String(input)).toLower(), QString::fromUtf8(label).toLower()) << input;
            }
        }
    }
    QRect placeOf(const QString& name) const {
        QWidget* widget = visibleNamed(name);
        return widget ? QRect(widget->mapTo(&window(), QPoint()), widget->size()) : QRect();
    }
    static std::string rectText(const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    }
    // Every visible tick box and field inside `scope` (the page when empty) in window
    // coordinates, by its name.
    QMap<QString, QRect> boxesOn(const QString& scope = QStringLiteral("wizard_page")) const {
        QMap<QString, QRect> out;
        if (QWidget* area = visibleNamed(scope))
            for (QWidget* widget : area->findChildren<QWidget*>())
                if (widget->isVisible() && !widget->objectName().isEmpty() &&
                    (qobject_cast<AppCheckbox*>(widget) || qobject_cast<CustomInputField*>(widget) ||
                     widget->objectName().startsWith(u"exchange_card_")))
                    out.insert(widget->objectName(), QRect(widget->mapTo(&window(), QPoint()), widget->size()));
        return out;
    }
    // The boxes of `before` still shown stand where they stood.
    static void expectUnmoved(const QMap<QString, QRect>& before, const QMap<QString, QRect>& after,
                              const std::string& when) {
        int compared = 0;
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!after.contains(it.key()))
                continue;
            ++compared;
            EXPECT_EQ(rectText(after.value(it.key())), rectText(it.value())) << it.key().toStdString() << " " << when;
        }
        EXPECT_GT(compared, 1) << when;
    }
    // Clicks the tick box and waits for it to turn.
    ::testing::AssertionResult tick(const QString& name) {
        auto* box = qobject_cast<AppCheckbox*>(waitForNamed(name));
        if (!box)
            return ::testing::AssertionFailure() << "no " << name.toStdString();
        const bool was = box->value();
        click(box);
        if (!waitUntil([&] { return box->value() != was; }))
            return ::testing::AssertionFailure() << name.toStdString() << " stays as it was";
        waitForStill();
        return ::testing::AssertionSuccess();
    }
    // From none allowed, each exchange of `ids` ticked in turn, then Allow All: no card of the
    // allow grid moves. Then each settings row's tick, where the page has them: nothing on the
    // page moves.
    void tickingMovesNothing(const QStringList& ids) {
        auto* allowAll = qobject_cast<AppCheckbox*>(waitForNamed(QStringLiteral("exchangeAllowAll")));
        ASSERT_TRUE(allowAll);
        if (!allowAll->value()) {
            ASSERT_TRUE(tick(QStringLiteral("exchangeAllowAll")));
        }
        ASSERT_TRUE(tick(QStringLiteral("exchangeAllowAll")));
        for (const QString& id : ids) {
            const QMap<QString, QRect> before = boxesOn(QStringLiteral("exchangeAllowStep"));
            ASSERT_TRUE(tick(QStringLiteral("exchange_check_") + id));
            expectUnmoved(before, boxesOn(QStringLiteral("exchangeAllowStep")),
                          "after ticking exchange " + id.toStdString());
        }
        const QMap<QString, QRect> before = boxesOn(QStringLiteral("exchangeAllowStep"));
        ASSERT_TRUE(tick(QStringLiteral("exchangeAllowAll")));
        expectUnmoved(before, boxesOn(QStringLiteral("exchangeAllowStep")), "after Allow All");
        if (!visibleNamed(QStringLiteral("exchangeSettingStep")))
            return;
        for (const QString& id : ids) {
            const QString name = QStringLiteral("exchange_setting_check_") +
                                 (id == u"1" ? QStringLiteral("NSE") : QStringLiteral("MCX"));
            if (!visibleNamed(name))
                continue;
            const QMap<QString, QRect> page = boxesOn();
            ASSERT_TRUE(tick(name));
            expectUnmoved(page, boxesOn(), "after ticking " + name.toStdString());
        }
    }

    std::shared_ptr<SpreadCsvFilePicker> m_picker = std::make_shared<SpreadCsvFilePicker>();
};
} // namespace brakenvale::test
