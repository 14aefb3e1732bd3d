#include "tests/journeys/confirmation_journey.h"

namespace brakenvale::test {
namespace {

QList<ConfirmationRow> exchangeSettingsQuestions() {
    return {};
}

} // namespace

INSTANTIATE_TEST_SUITE_P(ExchangeSettings, ConfirmationKeysJourney, ::testing::ValuesIn(exchangeSettingsQuestions()),
                         confirmationRowName);

} // namespace brakenvale::test
