#pragma once

#include "core/state/bloc.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brakenvale {

// The quote table's font: the offered choices (empty until the first load) and the current
// selection, which the table shows at once. The stored names are kept as offered ("Airal",
// "Monrope"); TableTextStyleHelper turns them into installed faces.
struct SymbolFontState {
    QStringList fontFamilies{};
    QStringList fontStyles{};
    QList<int> fontSizes{};
    QString selectedFontFamily = QStringLiteral("Airal");
    QString selectedFontStyle = QStringLiteral("Bold");
    int selectedFontSize = 16;
    bool isSaved = false;
    bool operator==(const SymbolFontState&) const = default;
};

struct LoadFontSettingsEvent {
    bool operator==(const LoadFontSettingsEvent&) const = default;
};
struct SelectFontFamilyEvent {
    QString family{};
    bool operator==(const SelectFontFamilyEvent&) const = default;
};
struct SelectFontStyleEvent {
    QString style{};
    bool operator==(const SelectFontStyleEvent&) const = default;
};
struct SelectFontSizeEvent {
    int size = 16;
    bool operator==(const SelectFontSizeEvent&) const = default;
};
struct SaveFontSettingsEvent {
    bool operator==(const SaveFontSettingsEvent&) const = default;
};
struct ResetFontSettingsEvent {
    bool operator==(const ResetFontSettingsEvent&) const = default;
};

using SymbolFontBlocBase = Bloc<SymbolFontState, LoadFontSettingsEvent, SelectFontFamilyEvent, SelectFontStyleEvent,
                                SelectFontSizeEvent, SaveFontSettingsEvent, ResetFontSettingsEvent>;

// One per engine (a lazy singleton of the registry). Keeps the saved selection beside its
// state, in memory only: every run starts with "Airal", "Bold", 16. A selection is taken as
// given, not checked against the offered lists.
class SymbolFontBloc final : public SymbolFontBlocBase {
public:
    static const QStringList& offeredFamilies();
    static const QStringList& offeredStyles();
    static const QList<int>& offeredSizes();

    explicit SymbolFontBloc(QObject* parent = nullptr);

private:
    struct Selection {
        QString family = QStringLiteral("Airal");
        QString style = QStringLiteral("Bold");
        int size = 16;
    };
    Selection m_saved;
};

} // namespace brakenvale
