#pragma once

#include "core/widgets/desktop/common/app_dropdown.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The filter values of a list screen: a date range whose ends may be open, and the chosen value
// of each filter field by its id. An empty value (also "All" in any case) means nothing chosen.
// The query of every load of the screen.
struct ScreenFilters {
    std::optional<QDate> from{};
    std::optional<QDate> to{};
    QMap<QString, QString> values{};

    // The chosen value of `id`; empty when nothing (or "All") is chosen.
    QString value(const QString& id) const;
    // The same, as the export mapper takes it: none when nothing is chosen.
    std::optional<QString> chosen(const QString& id) const;
    void set(const QString& id, const QString& value);
    // A text that differs whenever the filters differ: the key under which loads are shared.
    QString key() const;
    // The filters as one text to keep (the dates and every chosen value), and back; none from a
    // text that is not such a one.
    QString toText() const;
    static std::optional<ScreenFilters> fromText(const QString& text);

    bool operator==(const ScreenFilters&) const = default;
};

// The ids of the book filter bar's fields.
namespace book_filter {
inline constexpr char kUserType[] = "userType";
inline constexpr char kUser[] = "user";
inline constexpr char kExchange[] = "exchange";
inline constexpr char kSymbol[] = "symbol";
inline constexpr char kOrderType[] = "orderType";
// A user status ("Active", "In-Active") that the "Username" list is restricted to as well.
inline constexpr char kUserStatus[] = "userStatus";
} // namespace book_filter

// One dropdown of a filter bar.
struct ScreenFilterField {
    QString id{};
    QString hint{}; // shown while nothing is chosen, and as the field's caption
    AppDropdownType type = AppDropdownType::simple;
    QStringList items{};
    bool allOption = false; // an "All" row first, which clears the choice
    double width = 200;
    QString searchHint = QStringLiteral("Search & Add"); // the search box's placeholder (search kind)
};

// The fields of a book's filter bar, in order: "Username" (searchable, with "All"), "Exchange",
// "Symbol" (searchable), "Select Type" (with "All"). Typing in a searchable list narrows it to the
// entries holding the typed text.
QList<ScreenFilterField> bookFilterFields(QStringList users = {}, QStringList exchanges = {}, QStringList symbols = {},
                                          QStringList orderTypes = {QStringLiteral("MARKET"), QStringLiteral("LIMIT"),
                                                                    QStringLiteral("SL"), QStringLiteral("SL-L")});

// The bar's "Exchange" and "Symbol" (searchable) fields alone, each `width` wide, with an "All"
// row first when `allOption`.
QList<ScreenFilterField> exchangeSymbolFilterFields(double width = 200, bool allOption = false);

} // namespace brakenvale
