/*
 * Drives the manual trade form from its first load to the placed trade. Loading fills the clients
 * and exchanges; choosing an exchange then fetches its symbols, and choosing a symbol fetches its
 * lot size, which ties quantity and lot together. Submitting only checks the form and records the
 * side awaiting confirmation, while confirming checks again, resolves the exchange id and sends
 * the trade. Answers that arrive late are dropped by request counters, and a remembered moment
 * keeps repeated presses of an unchanged form at the same time.
 */
#include "features/trades/presentation/manual_trade_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/lost_answer_words.h"
#include "core/utils/number_readers.h"
#include "core/utils/user_roles.h"
#include "features/order_entry/domain/trade_lot_quantity.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace brakenvale {
namespace {

// Folds an invalid, null or blank value into "none", so callers have one case to test for a
// cleared field.
std::optional<QString> manualTradeTrimmed(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

bool manualTradeIsClient(const User& user) {
    return UserRoles::kindOf(user.type) == UserRoleKind::client;
}

// Walks the tree depth first and gathers the clients that can be traded for. Children are visited
// even when their parent is skipped, since clients may sit below users of other roles. A node with
// id "42" and name " Client1 " adds "Client1" to the list and maps both "Client1" and "client1" to
// 42.
void manualTradeWalk(const QList<UserHierarchyNode>& nodes, const std::function<bool(const User&)>& isSessionUser,
                     QStringList& users, QHash<QString, qint64>& ids) {
    for (const UserHierarchyNode& node : nodes) {
        const User& user = node.user;
        if (!isSessionUser(user) && manualTradeIsClient(user)) {
            bool ok = false;
            const qint64 id = user.id.trimmed().toLongLong(&ok);
            const QString name = user.userName.trimmed();
            // The id has to be a positive number, because 0 serves as "not found" when the name is
            // looked up later.
            if (ok && id > 0 && !name.isEmpty()) {
                if (!ids.contains(name))
                    users << name;
                ids.insert(name, id);
                ids.insert(name.toLower(), id);
            }
        }
        manualTradeWalk(node.children, isSessionUser, users, ids);
    }
}

} // namespace

// The state holds the symbol's code; this gives the label the view shows for it.
std::optional<QString> ManualTradeState::selectedSymbolLabel() const {
    const QString symbol = selectedSymbol.value_or(QString()).trimmed();
    if (symbol.isEmpty())
        return std::nullopt;
    return SymbolFilterDisplay::labelForSymbol(symbolOptions, symbol);
}

ManualTradeBloc::ManualTradeBloc(Deps deps, QObject* parent)
    : Cubit<ManualTradeState>(ManualTradeState{}, parent), m_deps(std::move(deps)) {}

// Whole lots are written without decimals; others get the digits the lot size allows, less their
// trailing zeros. With two digits 0.5 is first "0.50", then "0.5", and 1.001 goes from "1.00"
// through "1." to "1".
QString ManualTradeBloc::formatLot(double lot, qint64 lotSize) {
    if (lot == std::floor(lot))
        return QString::number(qint64(lot));
    QString text = QString::number(lot, 'f', TradeLotQuantity(lotSize).lotFractionDigits());
    // The test for a point protects whole numbers: without it a text of "10" would lose its zero
    // and read "1".
    while (text.contains(u'.') && text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// Writes both texts together so they describe the same amount. The lot is formatted by the lot
// size in `s`, which must therefore be set beforehand.
void ManualTradeBloc::applyLotValues(ManualTradeState& s, double lot, qint64 quantity) const {
    s.qty = QString::number(quantity);
    s.lot = formatLot(lot, s.lotSize);
}

// A real change to the form makes the next press a different trade, so the remembered moment is
// dropped. Setting a field to the value it already has keeps it. The comparison must come before
// the emission, after which the two states would be equal.
void ManualTradeBloc::emitFormChange(const ManualTradeState& next) {
    if (!(next == state()))
        m_blankTimeMoment.reset();
    emitState(next);
}

// Starts the form afresh with new lists, no selections and the current time. Without exchanges no
// trade can be entered, so their failure is shown and ends the load.
QCoro::Task<> ManualTradeBloc::loadData() {
    updateState([](ManualTradeState s) {
        s.isLoading = true;
        s.error.reset();
        return s;
    });
    QPointer<ManualTradeBloc> self(this);
    // Both reads start together; the tree is awaited first.
    auto tree = m_deps.hierarchy();
    auto exchanges = m_deps.exchanges();
    const Result<UserHierarchyTreeResult> roots = co_await tree;
    const Result<QStringList> names = co_await exchanges;
    // One test after both reads is enough, as only locals are used between them.
    if (!self || isClosed())
        co_return;
    if (names.isFailure()) {
        const QString message = names.failure().message();
        updateState([&](ManualTradeState s) {
            s.isLoading = false;
            s.error = message;
            return s;
        });
        co_return;
    }
    QStringList users;
    QHash<QString, qint64> ids;
    if (roots.isOk()) // a failed tree read is silent: no clients to choose
        manualTradeWalk(roots.value().roots, m_deps.isSessionUser, users, ids);
    // Names are compared in lower case so that capitals don't split the list: "alpha" comes before
    // "Beta".
    std::sort(users.begin(), users.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    QString deviceId;
    if (m_deps.deviceId) {
        auto resolving = m_deps.deviceId();
        deviceId = co_await resolving;
        if (!self || isClosed())
            co_return;
    }
    const QString ip = m_deps.localIp();
    // The clock is read once, so dates and times agree even when the load runs across midnight.
    const QDateTime now = m_deps.now();
    const QString time = ManualTradeTimeText::format(now.time());
    const QStringList exchangeNames = names.value();
    updateState([&](ManualTradeState s) {
        s.isLoading = false;
        s.users = users;
        s.profileIdByUserName = ids;
        s.exchanges = exchangeNames;
        // Earlier choices came from the lists just replaced, so none of them is carried over.
        s.selectedUser.reset();
        s.selectedProfileId.reset();
        s.selectedExchange.reset();
        s.selectedSymbol.reset();
        s.symbols.clear();
        s.symbolOptions.clear();
        s.selectedDate = now;
        s.selectedExecutionDate = now;
        s.selectedTime = time;
        s.selectedExecutionTime = time;
        s.useSameOrderAndExecutionTime = true;
        s.selectedDevice = QStringLiteral("windows");
        s.deviceId = deviceId;
        s.ipAddress = ip;
        return s;
    });
}

QCoro::Task<> ManualTradeBloc::loadSymbols(QString exchange) {
    const QString name = exchange.trimmed();
    // Counted before the blank test, so a blank name also outdates a read still under way. That
    // read will then change nothing, which is why the blank branch has to end the loading mark
    // itself.
    const quint64 request = ++m_symbolRequest;
    if (name.isEmpty()) {
        updateState([](ManualTradeState s) {
            s.symbols.clear();
            s.symbolOptions.clear();
            s.selectedSymbol.reset();
            s.isLoadingSymbols = false;
            return s;
        });
        co_return;
    }
    updateState([](ManualTradeState s) {
        s.isLoadingSymbols = true;
        s.error.reset();
        return s;
    });
    QPointer<ManualTradeBloc> self(this);
    auto reading = m_deps.symbols(name);
    const Result<QList<SymbolFilterOption>> options = co_await reading;
    if (!self || isClosed() || request != m_symbolRequest)
        co_return; // another exchange was chosen meanwhile: its own read answers
    updateState([&](ManualTradeState s) {
        s.isLoadingSymbols = false;
        // The old symbol belongs to the former list and goes whether or not the read succeeded.
        s.selectedSymbol.reset();
        if (options.isFailure()) {
            s.symbols.clear();
            s.symbolOptions.clear();
            s.error = options.failure().message();
            return s;
        }
        s.symbolOptions = options.value();
        // The view gets sorted labels, while the options stay in the state because codes and ids
        // are looked up in them later.
        s.symbols = SymbolFilterDisplay::sortedLabels(SymbolFilterDisplay::labelToSymbol(s.symbolOptions));
        return s;
    });
}

// Finds the lot size of the chosen symbol and resets quantity and lot to that size's initial
// values. A failed look-up isn't reported: the lot size is then 1.
QCoro::Task<> ManualTradeBloc::resolveLotSize() {
    const QString symbol = state().selectedSymbol.value_or(QString()).trimmed();
    const QString exchange = state().selectedExchange.value_or(QString()).trimmed();
    if (symbol.isEmpty())
        co_return;
    const quint64 request = ++m_lotRequest;
    // Stays 0 when no option matches the symbol or the matching one has no id.
    qint64 symbolId = 0;
    for (const SymbolFilterOption& o : state().symbolOptions) {
        if (o.symbol.trimmed().toLower() == symbol.toLower()) {
            symbolId = o.id.value_or(0);
            break;
        }
    }
    QPointer<ManualTradeBloc> self(this);
    qint64 lotSize = 1;
    std::optional<qint64> exchangeId;
    bool lookupFailed = false;
    // A blank exchange skips this step, and the lot size is still asked for without an exchange
    // id. A failed look-up skips the lot size query as well.
    if (!exchange.isEmpty() && m_deps.exchangeId) {
        auto resolving = m_deps.exchangeId(exchange);
        const Result<std::optional<qint64>> id = co_await resolving;
        if (!self || isClosed())
            co_return;
        if (id.isFailure())
            lookupFailed = true;
        else
            exchangeId = id.value();
    }
    if (!lookupFailed && m_deps.lotSize) {
        auto finding = m_deps.lotSize(exchange, exchangeId, symbol, symbolId);
        const Result<qint64> found = co_await finding;
        if (!self || isClosed())
            co_return;
        // Raises a size of 0 or less to 1, so the form never holds a lot size below one.
        if (found.isOk())
            lotSize = std::max<qint64>(1, found.value());
    }
    // Both tests are needed: the counter notices a newer look-up, and the comparison notices a
    // symbol that was cleared, which starts no look-up.
    if (request != m_lotRequest || state().selectedSymbol.value_or(QString()).trimmed() != symbol)
        co_return; // another symbol was chosen meanwhile
    const TradeLotQuantityValues values = TradeLotQuantity(lotSize).initialOrderValues();
    updateState([&](ManualTradeState s) {
        // Has to precede the next call, which formats the lot by this size.
        s.lotSize = lotSize;
        applyLotValues(s, values.lot, values.quantity);
        return s;
    });
}

// Applies one edit, chosen by field name, to a copy of the state and emits it at the end. An
// unknown field, or text that can't be read as a number, returns early and leaves the form as it
// was.
void ManualTradeBloc::updateField(const QString& field, const QVariant& value) {
    if (isClosed())
        return;
    ManualTradeState s = state();
    const TradeLotQuantity lots(s.lotSize);
    if (field == u"selectedUser") {
        const std::optional<QString> name = manualTradeTrimmed(value);
        if (!name) {
            s.selectedUser.reset();
            s.selectedProfileId.reset();
        } else {
            s.selectedUser = *name;
            // The exact name is tried first, then its lower-case form, so "CLIENT1" still finds
            // "client1". A name without an id stays selected but has no profile, and submitting
            // then asks for the required fields.
            const qint64 id = s.profileIdByUserName.value(*name, s.profileIdByUserName.value(name->toLower(), 0));
            s.selectedProfileId = id >= 1 ? std::optional<qint64>(id) : std::nullopt;
        }
    } else if (field == u"selectedExchange") {
        const std::optional<QString> name = manualTradeTrimmed(value);
        s.selectedExchange = name;
        s.symbols.clear();
        s.symbolOptions.clear();
        s.selectedSymbol.reset();
        // Emitted before the read starts, since loading marks the live state at once; emitting
        // this copy afterwards would wipe that mark.
        emitFormChange(s);
        if (name) [[maybe_unused]]
            auto loading = loadSymbols(*name);
        return;
    } else if (field == u"selectedSymbol") {
        if (!value.isValid() || value.isNull()) {
            s.selectedSymbol.reset();
        } else {
            const QString label = value.toString();
            QString symbol = label;
            // The view sends a label, which is turned back into its code here. Text that matches
            // no label is taken as the code itself.
            for (const auto& [shown, code] : SymbolFilterDisplay::labelToSymbol(s.symbolOptions)) {
                if (shown == label) {
                    symbol = code;
                    break;
                }
            }
            s.selectedSymbol = symbol.isEmpty() ? std::nullopt : std::optional<QString>(symbol);
        }
        // The look-up reads the symbol from the live state, so the choice has to be there first.
        emitFormChange(s);
        if (s.selectedSymbol) [[maybe_unused]]
            auto resolving = resolveLotSize();
        return;
    } else if (field == u"qty") {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            // Emptying the field leaves the lot alone, so the user can clear it and type a new
            // quantity.
            s.qty.clear();
        } else {
            bool ok = false;
            const qint64 q = text.toLongLong(&ok);
            if (!ok)
                return;
            // Both texts are rewritten from the result, so the quantity shown may differ from the
            // one typed.
            const TradeLotQuantityValues v = lots.fromQuantity(q);
            applyLotValues(s, v.lot, v.quantity);
        }
    } else if (field == u"lot") {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            s.lot.clear();
        } else if (text == u".") {
            // A lone point isn't a number yet; keeping it lets the user go on to type ".5".
            s.lot = text;
        } else {
            const std::optional<double> l = realFromText(text);
            if (!l)
                return;
            const TradeLotQuantityValues v = lots.fromLot(*l);
            applyLotValues(s, v.lot, v.quantity);
        }
    } else if (field == u"incrementLot" || field == u"decrementLot") {
        // An empty or unreadable lot or quantity counts as 1, so the buttons work from a cleared
        // field too.
        const double l = realFromText(s.lot).value_or(1);
        bool ok = false;
        qint64 q = s.qty.toLongLong(&ok);
        if (!ok)
            q = 1;
        const TradeLotQuantityValues v =
            field == u"incrementLot" ? lots.incrementLotValue(l) : lots.decrementLotValue(q, l);
        applyLotValues(s, v.lot, v.quantity);
    } else if (field == u"price") {
        // Kept exactly as typed; whether it is a price is decided on submitting.
        s.price = value.toString();
    } else if (field == u"isBrkCalculated") {
        s.isBrkCalculated = value.toBool();
    } else if (field == u"useSameOrderAndExecutionTime") {
        s.useSameOrderAndExecutionTime = value.toBool();
        // Switching on copies the order's date and time over the execution's. Switching off keeps
        // what is there as a starting point and fills only the gaps.
        if (s.useSameOrderAndExecutionTime) {
            s.selectedExecutionDate = s.selectedDate;
            s.selectedExecutionTime = s.selectedTime;
        } else {
            if (!s.selectedExecutionDate)
                s.selectedExecutionDate = s.selectedDate;
            if (s.selectedExecutionTime.isEmpty())
                s.selectedExecutionTime = s.selectedTime;
        }
    } else if (field == u"selectedDate" || field == u"selectedExecutionDate") {
        if (!value.isValid() || value.isNull())
            return; // none leaves the date as it was
        const QDateTime at = value.toDateTime();
        if (field == u"selectedDate") {
            s.selectedDate = at;
            // While both share one time, each edit of the order's date is mirrored, so the state
            // holds matching dates.
            if (s.useSameOrderAndExecutionTime)
                s.selectedExecutionDate = at;
        } else {
            s.selectedExecutionDate = at;
        }
    } else if (field == u"selectedTime") {
        s.selectedTime = value.toString();
        if (s.useSameOrderAndExecutionTime)
            s.selectedExecutionTime = s.selectedTime;
    } else if (field == u"selectedExecutionTime") {
        s.selectedExecutionTime = value.toString();
    } else if (field == u"device") {
        s.selectedDevice = value.toString().trimmed();
    } else if (field == u"deviceId") {
        s.deviceId = value.toString();
    } else if (field == u"ipAddress") {
        s.ipAddress = value.toString();
    } else if (field == u"tradeDisplayFor") {
        const std::optional<QString> choice = manualTradeTrimmed(value);
        if (!choice || !ManualTradeTradeDisplayFor::values().contains(*choice))
            return;
        s.selectedTradeDisplayFor = *choice;
    } else {
        return;
    }
    emitFormChange(s);
}

namespace {

// Whether the form's typed times read (a blank one stands for now). A time that does not read is
// refused: the confirmation shows it as typed, so no other time may go in its place.
bool manualTradeTimesRead(const ManualTradeState& s) {
    // Midnight merely fills a blank time here, as only the presence of a result counts. The
    // execution time isn't tested while it follows the order's.
    return ManualTradeTimeText::toApi(s.selectedTime, QTime(0, 0)).has_value() &&
           (s.useSameOrderAndExecutionTime ||
            ManualTradeTimeText::toApi(s.selectedExecutionTime, QTime(0, 0)).has_value());
}

} // namespace

// Checks the form and, if it passes, stores the side that awaits confirmation; nothing is sent
// yet. The first failed check gives the message: a quantity of "0" with a price of "-5" reports
// the quantity.
void ManualTradeBloc::submitTrade(bool buy) {
    if (isClosed())
        return;
    ManualTradeState s = state();
    const QString qty = s.qty.trimmed(), price = s.price.trimmed();
    std::optional<QString> error;
    bool qtyOk = false;
    const qint64 quantity = qty.toLongLong(&qtyOk);
    const std::optional<double> read = realFromText(price);
    const bool priceOk = read.has_value();
    const double value = read.value_or(0);
    if (!s.selectedUser || !s.selectedProfileId || !s.selectedExchange || !s.selectedSymbol || qty.isEmpty() ||
        price.isEmpty())
        error = QStringLiteral("Please fill all required fields");
    else if (!qtyOk || quantity < 1)
        error = QStringLiteral("Please enter a valid quantity");
    else if (!priceOk)
        error = QStringLiteral("Please enter a valid price");
    else if (value <= 0)
        error = QStringLiteral("Price must be a positive number");
    else if (!manualTradeTimesRead(s))
        error = QStringLiteral("Please enter a valid time");
    if (error) {
        // An error and a pending side exclude each other, so a refused form can't leave an older
        // confirmation open.
        s.error = error;
        s.pendingIsBuy.reset();
    } else {
        s.error.reset();
        s.pendingIsBuy = buy;
    }
    // Not sent through emitFormChange: asking for confirmation again is no edit, and dropping the
    // moment would give a repeated press a new time.
    emitState(s);
}

// Places the confirmed trade in steps: check the form, resolve the exchange id, gather the
// parameters, send. Each wait is followed by a test that the bloc still exists and is open.
QCoro::Task<> ManualTradeBloc::confirmTrade(bool buy) {
    // The form whose Yes confirmed the trade, taken before the look-ups the trade waits for.
    const ActingForm::Weak form = ActingForm::current();
    if (isClosed())
        co_return;
    const ManualTradeState start = state();
    const qint64 profileId = start.selectedProfileId.value_or(0);
    const QString exchange = start.selectedExchange.value_or(QString()).trimmed();
    const QString symbol = start.selectedSymbol.value_or(QString()).trimmed();
    if (profileId <= 0 || exchange.isEmpty() || symbol.isEmpty()) {
        updateState([](ManualTradeState s) {
            s.error = QStringLiteral("Please fill all required fields");
            return s;
        });
        co_return;
    }
    const double price = realFromText(start.price).value_or(0);
    // Written as a negation so that a price that is not a number, for which each comparison is
    // false, is refused too.
    if (!(price > 0)) {
        updateState([](ManualTradeState s) {
            s.isLoading = false;
            s.error = QStringLiteral("Price must be a positive number");
            return s;
        });
        co_return;
    }
    if (!manualTradeTimesRead(start)) {
        updateState([](ManualTradeState s) {
            s.isLoading = false;
            s.error = QStringLiteral("Please enter a valid time");
            return s;
        });
        co_return;
    }
    // Clears the previous outcome, so an earlier success can't be taken for this trade's answer.
    updateState([](ManualTradeState s) {
        s.isLoading = true;
        s.error.reset();
        s.successMessage.reset();
        s.successIsBuy.reset();
        s.successEarlier = false;
        return s;
    });
    QPointer<ManualTradeBloc> self(this);
    // Uses the bloc directly, so it may be called only after the pointer has been tested. The
    // pending side is left set.
    auto fail = [this](QString message) {
        updateState([&](ManualTradeState s) {
            s.isLoading = false;
            s.error = message;
            return s;
        });
    };
    std::optional<qint64> exchangeId;
    if (m_deps.exchangeId) {
        auto resolving = m_deps.exchangeId(exchange);
        const Result<std::optional<qint64>> id = co_await resolving;
        if (!self || isClosed())
            co_return;
        if (id.isFailure()) {
            fail(id.failure().message());
            co_return;
        }
        exchangeId = id.value();
    }
    // The trade is sent by exchange id, so a missing look-up, an empty answer and an id below 1
    // all end here.
    if (!exchangeId || *exchangeId <= 0) {
        fail(QStringLiteral("Exchange not found for \"%1\".").arg(exchange));
        co_return;
    }
    // The form's wall-clock values as chosen, without conversion: read when "Yes" was pressed. A
    // blank time stands for the moment of the form's first press, sent again by each press after.
    const ManualTradeState s = state();
    // If a press at 10:15 ends with an unknown outcome and the unchanged form is pressed again at
    // 10:17, the blank time still stands for 10:15.
    if (!m_blankTimeMoment)
        m_blankTimeMoment = m_deps.now();
    const QDateTime now = *m_blankTimeMoment;
    // A date not chosen comes from the same moment, so a repeat after midnight keeps its day.
    const QDateTime orderDate = s.selectedDate.value_or(now);
    const QDateTime executionDate =
        s.useSameOrderAndExecutionTime ? orderDate : s.selectedExecutionDate.value_or(orderDate);
    const std::optional<QString> orderTime = ManualTradeTimeText::toApi(s.selectedTime, now.time());
    const std::optional<QString> executionTime =
        s.useSameOrderAndExecutionTime ? orderTime : ManualTradeTimeText::toApi(s.selectedExecutionTime, now.time());
    // Tested again because the form was read afresh after the exchange look-up.
    if (!orderTime || !executionTime) {
        fail(QStringLiteral("Please enter a valid time"));
        co_return;
    }
    PlaceManualTradeParams params;
    params.profileId = s.selectedProfileId.value_or(profileId);
    params.exchangeId = *exchangeId;
    params.symbol = s.selectedSymbol.value_or(symbol).trimmed();
    params.side = buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    // Quantity and price travel as the typed text; the number parsed above serves only the check,
    // so no rounding reaches the order.
    params.quantity = s.qty.trimmed();
    params.price = s.price.trimmed();
    params.isBrokerageCalculated = s.isBrkCalculated;
    params.tradeDate = orderDate.date().toString(QStringLiteral("yyyy-MM-dd"));
    params.tradeTime = *orderTime;
    params.executionDate = executionDate.date().toString(QStringLiteral("yyyy-MM-dd"));
    params.executionTime = *executionTime;
    params.remark = s.selectedTradeDisplayFor;
    params.deviceId = s.deviceId.trimmed();
    // A blank id is resolved now, which is one more wait and needs its own test of the bloc.
    if (params.deviceId.isEmpty() && m_deps.deviceId) {
        auto resolving = m_deps.deviceId();
        params.deviceId = co_await resolving;
        if (!self || isClosed())
            co_return;
    }
    params.deviceType = s.selectedDevice.trimmed().isEmpty() ? QStringLiteral("web") : s.selectedDevice.trimmed();
    params.ipAddress = s.ipAddress.trimmed().isEmpty() ? m_deps.localIp() : s.ipAddress.trimmed();
    // The form captured at the start is handed over here. The callback refers to `params`, which
    // lives in this coroutine until the answer is in.
    auto placing = ActingForm::sendFrom(form, [&] { return m_deps.placer->placeManualTrade(params); });
    const Result<QString> placed = co_await placing;
    if (!self || isClosed())
        co_return;
    if (placed.isFailure()) {
        // Only a press whose outcome is not known is pressed again as itself; after an answer, or
        // "nothing was done", the next press is a new trade at its own moment.
        const QString message = placed.failure().message();
        if (message != lost_answer::kOutcomeUnknown)
            m_blankTimeMoment.reset();
        fail(message);
        co_return;
    }
    // The trade is placed, so the next press counts as a new one, even with the same values.
    m_blankTimeMoment.reset();
    const QString message = placed.value();
    const bool earlier = ActingForm::answeredEarlierPress(form);
    updateState([&](ManualTradeState next) {
        next.isLoading = false;
        // Success ends the confirmation; the fields stay filled for a further trade.
        next.pendingIsBuy.reset();
        next.successMessage = message;
        next.successIsBuy = buy;
        next.successEarlier = earlier;
        return next;
    });
}

void ManualTradeBloc::clearError() {
    updateState([](ManualTradeState s) {
        s.error.reset();
        return s;
    });
}

// The message, side and earlier mark describe one outcome and are cleared together.
void ManualTradeBloc::clearSuccess() {
    updateState([](ManualTradeState s) {
        s.successMessage.reset();
        s.successIsBuy.reset();
        s.successEarlier = false;
        return s;
    });
}

// Drops only the pending side, so the form keeps its values and can be submitted again.
void ManualTradeBloc::dismissPendingConfirm() {
    updateState([](ManualTradeState s) {
        s.pendingIsBuy.reset();
        return s;
    });
}

} // namespace brakenvale
