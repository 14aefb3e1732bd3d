#pragma once

namespace brakenvale::sandbox {

class SandboxServer;
class UserDirectory;
struct SandboxAccount;
struct SandboxRequest;

// The settlement reports over the settlement desk's periods:
// - "/api/v1/reports/settlement/statement": one period's statement of the caller's direct
//   admins, masters and clients (or of "profile_id" inside the caller's tree; 403 outside it), from the
//   seeded week's fills of that period, with sharing percentages, the caller's own ("our") block
//   and, below the root, the block of the level above ("admin"). The current period is the open
//   one, or between a run and the opening of the next the newest scheduled one (the trades since
//   the run book into it); any other scheduled period, or an unknown one, answers 404.
// - "/api/v1/reports/settlement/sharing": the statement's rows of the "period" chosen: "This Week"
//   (the current period), "Previous Week" (the newest closed one), "Week" (the closed or current
//   week of "settlement_period_id") or "Custom Period" (the closed and current weeks wholly
//   between "from_date" and "to_date", summed), with the share of each row's P&L that falls to
//   the caller (or to "profile_id" inside its tree), by each week's own figures and sharing, each
//   side's sums, and the dates it covers ("period_start", "period_end"); a choice of no week
//   answers 404, any other choice 400.
// - "/api/v1/reports/settlement/bill": one user's bill of an open or closed period as bytes,
//   "format" html (a small page), pdf (`QPdfWriter`) or xlsx; the current period's so far (as
//   the statement's); any other period answers a JSON
//   error ("No bills for this settlement period."), a user outside the tree 403.
// - "/api/v1/reports/settlement/bill-summary": a closed period's 150 bills in pages
//   ("pageNumber", "pageSize" up to 100), the caller's clients first; "profile_id" keeps one
//   user's bills.
// A user the statement, sharing report, bill or bill summary names by "profile_id" is reached as
// it is now, and also in the tree of a settled week it reads, as the week's run found it: whoever
// held a row in a week opens it, wherever its user has moved since.
void registerSettlementReportRoutes(SandboxServer& server);

// Whether `caller` reached `target` in the tree of a settled week that a statement, bill or bill
// summary request ("settlement_period_id") or a sharing report request (each of its weeks) reads,
// as the week's run found it; false for the current period and a week no run settled.
bool settlementReportReachedInWeek(SandboxServer& server, const UserDirectory& directory, const SandboxAccount& caller,
                                   const SandboxRequest& request, int target);

} // namespace brakenvale::sandbox
