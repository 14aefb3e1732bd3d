#include "tests/journeys/confirmation_journey.h"

namespace brakenvale::test {
namespace {

QList<ConfirmationRow> tradeSettingsQuestions() {
    return {};
}

} // namespace

INSTANTIATE_TEST_SUITE_P(TradeSettings, ConfirmationKeysJourney, ::testing::ValuesIn(tradeSettingsQuestions()),
                         confirmationRowName);

} // namespace brakenvale::test
