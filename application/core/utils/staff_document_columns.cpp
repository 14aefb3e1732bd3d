/*
 * Holds the fixed column sets of the staff documents, one for each type name, as pairs of a field
 * key and a heading. A chain of exact comparisons picks one set, and the order of its entries is
 * the order of the columns. The list of labels is derived from that same set, so the two cannot
 * drift apart. Nothing is cached: a call builds its list anew.
 */
#include "core/utils/staff_document_columns.h"

namespace brakenvale {

QList<StaffDocumentColumn> staffDocumentColumns(QStringView type) {
    // Keys are not uniform across the sets: the user is userId here but userName in trades, and
    // the column beside it is upline here, parentUser or pUser elsewhere. Check the key before
    // copying an entry from one set to another.
    if (type == u"pending_orders")
        return {{"userId", "USER ID"},
                {"upline", "UPLINE"},
                {"exchange", "EXCH"},
                {"symbol", "SYMBOL"},
                {"buySell", "B/S"},
                {"qty", "QTY"},
                {"lot", "LOT"},
                {"triggerPrice", "T. PRICE"},
                {"orderDateTime", "ORDER D/T"},
                {"modifyOrderDateTime", "MODIFY ORDER D/T"},
                {"orderType", "TYPE"},
                {"cmp", "CMP"},
                {"rPrice", "R.PRICE"},
                {"deviceId", "DEVICE ID"},
                {"device", "DEVICE"},
                {"city", "LOCATION"},
                {"ipAddress", "IP ADDRESS"}};
    // PRICE stands over tradePrice here, but over price in rejection_logs.
    if (type == u"cancelled_orders")
        return {{"userName", "U.NAME"},
                {"parentUser", "P.USER"},
                {"exchange", "EXCH"},
                {"symbol", "SYMBOL"},
                {"orderDateTime", "ORDER D/T"},
                {"buySell", "B/S"},
                {"qty", "QTY"},
                {"lot", "LOT"},
                {"tradePrice", "PRICE"},
                {"reason", "REASON"},
                {"actedBy", "CANCELLED BY"},
                {"actedAt", "CANCELLED AT"}};
    // Close to deals but kept separately, so a change here does not reach that set. The order
    // differs too: rPrice comes before triggerPrice here, and after executionDateTime there.
    if (type == u"trades")
        return {{"orderId", "ORDER ID"},
                {"userName", "U. NAME"},
                {"pUser", "P USER"},
                {"exchange", "EXCH"},
                {"symbol", "SYMBOL"},
                {"orderDateTime", "ORDER D/T"},
                {"buySell", "B/S"},
                {"comment", "COMMENT"},
                {"qty", "QTY"},
                {"lot", "LOT"},
                {"orderType", "TYPE"},
                {"pl", "P/L"},
                {"rPrice", "R. PRICE"},
                {"triggerPrice", "T. PRICE"},
                {"brokerage", "BRK"},
                {"executionDateTime", "EXECUTION D/T"},
                {"deviceId", "DEVICE ID"},
                {"device", "DEVICE"},
                {"city", "LOCATION"},
                {"ipAddress", "IP ADDRESS"}};
    // The key is lots, where the order sets use lot, and USER stands over userCount, not over
    // userName.
    if (type == u"net_position")
        return {{"exchange", "EXCH"},
                {"symbol", "SYMBOL"},
                {"buyQty", "BUY QTY"},
                {"sellQty", "SELL QTY"},
                {"netQty", "NET QTY"},
                {"lots", "NET LOT"},
                {"netAvgPrice", "NET AVG PRICE"},
                {"cmp", "CMP"},
                {"m2mAmount", "M2M AMT"},
                {"ourPercentage", "OUR %"},
                {"userCount", "USER"}};
    // Only this set has orderDuration; the orderId and comment of trades are absent.
    if (type == u"deals")
        return {{"userName", "U. NAME"},
                {"pUser", "P USER"},
                {"exchange", "EXCH"},
                {"symbol", "SYMBOL"},
                {"orderDateTime", "ORDER D/T"},
                {"buySell", "B/S"},
                {"qty", "QTY"},
                {"lot", "LOT"},
                {"orderType", "TYPE"},
                {"pl", "P/L"},
                {"triggerPrice", "T. PRICE"},
                {"brokerage", "BRK"},
                {"executionDateTime", "EXECUTION D/T"},
                {"rPrice", "R. PRICE"},
                {"orderDuration", "ORDER DURATION"},
                {"deviceId", "DEVICE ID"},
                {"device", "DEVICE"},
                {"city", "LOCATION"},
                {"ipAddress", "IP ADDRESS"}};
    // orderDateTime is headed REJECTED ORDER D/T here and ORDER D/T in the other sets that have
    // it. There is no buySell key in this set.
    if (type == u"rejection_logs")
        return {{"orderDateTime", "REJECTED ORDER D/T"},
                {"status", "STATUS"},
                {"userName", "U.NAME"},
                {"exchange", "EXCHANGE"},
                {"symbol", "SYMBOL"},
                {"type", "TYPE"},
                {"qty", "QTY"},
                {"price", "PRICE"},
                {"comment", "COMMENT"},
                {"deviceId", "DEVICE ID"},
                {"device", "DEVICE"},
                {"city", "LOCATION"},
                {"ipAddress", "IP ADDRESS"}};
    // The one set without exchange and symbol columns.
    if (type == u"user_wise_pnl")
        return {{"userName", "U. NAME"},
                {"parentUser", "P.USER"},
                {"mtm", "MTM"},
                {"releasedPL", "REL.PL"},
                {"brokerage", "BRK"},
                {"netPL", "NET P/L"},
                {"credit", "CRD"},
                {"equity", "EQTY"},
                {"margin", "MARGIN"},
                {"usedMargin", "USED MARGIN"},
                {"freeMargin", "FREE MARGIN"},
                {"standingVolume", "STANDING VOL"},
                {"marginLevelPercentage", "MARGIN LEVEL%"},
                {"createdBy", "CREATED BY"},
                {"createdDate", "CREATE DATE"}};
    // A type that matches no name gives an empty list, not an error. The comparisons are
    // case-sensitive, so "Trades" ends here as well.
    return {};
}

// Keeps the order of the columns, so the label at index 2 belongs to the column at index 2. An
// unknown type gives no labels.
QStringList staffDocumentLabels(QStringView type) {
    QStringList out;
    // The loop keeps the returned temporary list alive until it ends, so the reference stays valid
    // in each pass.
    for (const StaffDocumentColumn& c : staffDocumentColumns(type))
        out << QString::fromUtf8(c.label);
    return out;
}

} // namespace brakenvale
