#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace brakenvale::surveillance {

// The alert module pages, one per alert type code but BULK_ORDER, in menu order.
enum class SurveillanceModuleKind {
    sameIp,
    sameDevice,
    sameTimeTrading,
    sameSymbolTrading,
    groupTrading,
    oppositeTrades,
    highFrequency,
    marginSurveillance,
    timeBasedSurveillance,
    pnlSurveillance,
    profitPercent,
};

// What a module page shows: its alert type code, the title of its frame (the code's label), the
// subtitle above its table, its route and the older paths that open it too.
struct SurveillanceModuleInfo {
    SurveillanceModuleKind kind{};
    QString code{};
    QString title{};
    QString subtitle{};
    QString route{};
    QList<QString> olderRoutes{};
};

// The eleven module pages in kind order.
const QList<SurveillanceModuleInfo>& surveillanceModules();
const SurveillanceModuleInfo& surveillanceModule(SurveillanceModuleKind kind);

// The codes matched trimmed and in any case: the label of a known code; any other code as
// received (trimmed, case kept) with "_" turned into blanks; "Surveillance Alert" for a blank one.
QString surveillanceAlertTypeLabel(const QString& code);
// The page listing the alerts of a known code (trimmed, any case); none for any other code.
std::optional<QString> surveillanceRouteForAlertType(const QString& code);
// A live alert's title: the label of the code upper-cased but not trimmed; any other code as
// received; "Surveillance Alert" for an empty one.
QString surveillanceLiveAlertTitle(const QString& code);
// The glyph name of a code upper-cased but not trimmed ("warning" for any other code).
QString surveillanceAlertIconName(const QString& code);

// Whether a route belongs to the Surveillance section: "/surveillance" or "/surveillance/...".
bool isSurveillanceRoute(const QString& route);

inline constexpr char kSurveillanceSettingRoute[] = "/surveillance/setting";
inline constexpr char kSurveillanceNotificationRoute[] = "/surveillance/notification";

} // namespace brakenvale::surveillance
