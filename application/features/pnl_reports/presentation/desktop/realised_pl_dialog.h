#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace brakenvale {

class TodaysTradesReader;

// What "Released PL" reads: a reader of today's trades of its own for each dialog (none: the
// dialog lists nothing), and the session's role.
struct RealisedPLServices {
    std::function<std::shared_ptr<TodaysTradesReader>()> trades{};
    std::function<QString()> role{};
};

// "Released PL" (1300 x 700, no buttons): today's executed trades of one exchange, and of one
// symbol when given, in the trades book's columns for the session's role, through a reader of
// its own that ends with the dialog. One load, carrying the filters.
class RealisedPLDialog {
public:
    static void show(QWidget* context, RealisedPLServices services, const QString& exchange,
                     const std::optional<QString>& symbol = std::nullopt);
    // The dialog's content alone (its own load and table); `client` narrows it to one user's
    // trades.
    static QWidget* content(RealisedPLServices services, const QString& exchange, const std::optional<QString>& symbol,
                            const std::optional<QString>& client = std::nullopt);
};

// "Trade" (1300 x 700, no buttons): today's executed trades of one user in one symbol (and
// exchange, when given), loaded once with those filters.
class TradeDialog {
public:
    static void show(QWidget* context, RealisedPLServices services, const std::optional<QString>& exchange,
                     const QString& symbol, const QString& userName);
};

} // namespace brakenvale
