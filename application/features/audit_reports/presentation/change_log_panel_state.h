#pragma once

#include "features/audit_reports/domain/backoffice_activity_records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// The loading and paging rules of the back-office change-log panel, apart from its widgets.
// Every fresh load takes a new ticket; an append takes the current one; an answer applies only
// while its ticket is current. A page is merged through an index of the held merge keys, so an
// append costs the page, not the rows held.
struct ChangeLogPanelModel {
    QList<BackOfficeActivityChange> rows{};
    // Merge key -> position of the first held row with that key.
    QHash<QString, qsizetype> positions{};
    qint64 total = 0;
    int currentPage = 1;
    bool hasMore = false;
    bool loading = false;
    bool loadingMore = false;
    std::optional<QString> error{};
    quint64 ticket = 0;

    static constexpr int kPageSize = 100;
    // The table asks for the next page this many rows ahead of its end.
    static constexpr int kPrefetchRows = 8;

    // Starts a load: the ticket of its answer, or none when an append may not start now.
    std::optional<quint64> begin(bool append);
    int pageToAsk(bool append) const { return append ? currentPage + 1 : 1; }
    bool isCurrent(quint64 answerTicket) const { return answerTicket == ticket; }
    void applyFailure(bool append, const QString& message);
    // Whether the rows changed: an append that brings no new row leaves them exactly as they were.
    bool applyPage(bool append, int pageAsked, const BackOfficeActivityChangePage& page);
    // Whether the table is offered its load-more callback.
    bool offersLoadMore() const { return hasMore && !loadingMore; }

    // The id trimmed, else the change's texts joined with "|".
    static QString rowId(const BackOfficeActivityChange& change);
    // The id trimmed; none when it is empty (such changes are never merged).
    static std::optional<QString> mergeKey(const BackOfficeActivityChange& change);
    // The table box: 420 scaled units when the height is unbounded, else the available height
    // less 140 scaled units, kept within 260..520 pixels.
    static double tableHeight(std::optional<double> available, double scale);

private:
    void clearRows();
    // Merges an appended page: a held key is replaced where it stands, a new key or a change
    // without one goes at the end. False, changing nothing, when no row would be added.
    bool mergeAppended(const QList<BackOfficeActivityChange>& items);
};

} // namespace brakenvale
