#include "tests/journeys/confirmation_journey.h"

namespace brakenvale::test {
namespace {

QList<ConfirmationRow> tradingQuestions() {
    return {};
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Trading, ConfirmationKeysJourney, ::testing::ValuesIn(tradingQuestions()),
                         confirmationRowName);

} // namespace brakenvale::test
