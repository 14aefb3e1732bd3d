#pragma once

#include "features/operations/presentation/desktop/message_form.h"
#include "features/operations/presentation/rules_bloc.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace brakenvale {
class AppTabBar;
} // namespace brakenvale

namespace brakenvale::operations {

// The rules and regulations of one language at a time. Read-only (the Tools page): every rule
// in full, lowest number first. Managing (the Message page's tab): the add and edit form, and
// cards with edit and remove icons, highest number first. The page checks no role.
class RulesPage final : public QWidget {
    Q_OBJECT
public:
    struct Variant {
        bool showForm = false;
        bool padded = true;
        bool manageMode = false;
    };
    static constexpr Variant readOnly() { return {false, true, false}; }
    static constexpr Variant managing() { return {true, false, true}; }

    RulesPage(std::shared_ptr<RulesBloc> bloc, Variant variant, QWidget* parent = nullptr);

    RulesBloc& bloc() { return *m_bloc; }
    int selectedLanguage() const { return m_language; }
    const std::optional<QString>& editedId() const { return m_editedId; }
    // Ends an edit: the form empties and adds again.
    void clearForm();

private:
    void chooseLanguage(int index);
    void save();
    void remove(const RuleEntity& rule);
    void render();
    void renderList();

    std::shared_ptr<RulesBloc> m_bloc;
    Variant m_variant;
    int m_language = 0;
    std::optional<QString> m_editedId;
    qint64 m_sequence = 1;
    AppTabBar* m_tabs = nullptr;
    MessageForm m_form; // none of its parts when read-only
    MessageList m_cards;
};

} // namespace brakenvale::operations
