#pragma once

#include "features/users/domain/user_form_state.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace brakenvale {

// One part of a summary section, as data: the view draws each kind with the wizard's boxes.
struct SummaryBlock {
    enum class Kind {
        fieldRows,     // `rows`: one or two texts a line, in boxes without labels
        labelledBoxes, // `rows`: label and value pairs side by side
        chips,         // `chips`: checked or unchecked exchange marks in one wrapping row
        table,         // `headers` (line breaks kept), `numeric` columns and `rows` of cells
        note,          // `text`: a muted line where there is nothing to list
        text,          // `text`: a plain line
    };
    Kind kind = Kind::note;
    QList<QStringList> rows{};
    QList<std::pair<QString, bool>> chips{};
    QStringList headers{};
    QList<bool> numeric{};
    QString text{};
    bool operator==(const SummaryBlock&) const = default;
};

struct SummarySection {
    QString title{};
    QList<SummaryBlock> blocks{};
    bool operator==(const SummarySection&) const = default;
};

// The review of a wizard before it is submitted, as rows over one state and its validated
// draft: which sections, in which order, and what each holds. Draft payloads are read leniently:
// what is missing, of the wrong kind or blank shows "-" or falls back to the wizard's own fields.
class ProfileSummaryRows {
public:
    static constexpr const char* kPasswordMark = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

    static QList<SummarySection> sections(const UserFormState& state);
    static QStringList sectionTitles(const UserFormState& state);
    // The review reads the validated draft: a creation through the server draft with a preview.
    static bool draftMode(const UserFormState& state);

    // "-" for a missing, null or blank value; a number without a needless fraction.
    static QString fieldValue(const QJsonValue& value);
    static QString passwordMark(const QString& password);
    static QList<QJsonObject> mapList(const QJsonValue& value);
    static QString displayExchangeLabel(const QString& name, const QString& id);
    // The label of an exchange the draft names only by id; "Exchange <id>" when no list knows it.
    static QString exchangeNameForId(const UserFormState& state, const QString& id);
    static QString humanizedTriggerKey(const QString& key);
    static QString triggerLabel(const UserFormState& state, const QString& key, const QJsonObject& entry);
    // The triggers that are on, as their labels; none from a draft without a trigger list.
    static QStringList enabledTriggerLabels(const UserFormState& state, bool fromDraft);
    static QString sumValues(const QString& a, const QString& b);

    static SummarySection personalDetails(const UserFormState& state);
    static SummarySection exchangeSettings(const UserFormState& state);
    static SummarySection highLowLimits(const UserFormState& state);
    static SummarySection exchangeAllowed(const UserFormState& state);
    static SummarySection brokerage(const UserFormState& state);
    static SummarySection equity(const UserFormState& state);
    static SummarySection spread(const UserFormState& state);
    static SummarySection broker(const UserFormState& state);
    static QString brokerLabel(const UserFormState& state);
};

} // namespace brakenvale
