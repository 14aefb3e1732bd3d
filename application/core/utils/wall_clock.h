#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

namespace brakenvale {

// The date and time the program takes for "now" where the day matters (the histories read by
// days, the settlement wizard's price-file day and next period): one per engine, registered by
// the composition root before any module; the machine's clock unless the engine is given another
// one before the program's own services (a fixed instant shows the same market day whatever the
// machine's date is).
class WallClock {
public:
    using Source = std::function<QDateTime()>;

    WallClock() = default; // the machine's clock
    explicit WallClock(Source source) : m_source(std::move(source)) {}
    // A clock that always reads `instant`.
    static WallClock fixedAt(const QDateTime& instant);

    QDateTime now() const;
    // The local calendar day of now.
    QDate today() const { return now().toLocalTime().date(); }

private:
    Source m_source;
};

} // namespace brakenvale
