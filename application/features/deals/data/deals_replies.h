#pragma once

#include "core/errors/result.h"
#include "features/deals/domain/deal.h"
#include "features/deals/domain/deal_detail.h"

#include <QDateTime>
#include <QJsonValue>

namespace brakenvale {

// The deals list's and a deal's replies as the deals client judges them, each failure worded
// "Exception: Failed to fetch deals: <cause>" (or "... deal details: ..."): a body that is no
// object "FormatException: API must return a JSON object (got <type>)."; one whose "success" is
// not true "Exception: " and the body's message, else the request's own words; a body without its
// "data" the reader's failure.
Result<DealsPage> dealsPageFromReply(const QJsonValue& body, const QDateTime& now = QDateTime::currentDateTime());
Result<DealDetail> dealDetailFromReply(const QJsonValue& body, const QDateTime& now = QDateTime::currentDateTime());

} // namespace brakenvale
