#include "tests/journeys/confirmation_journey.h"

namespace brakenvale::test {
namespace {

QList<ConfirmationRow> adminQuestions() {
    return {};
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Admin, ConfirmationKeysJourney, ::testing::ValuesIn(adminQuestions()),
                         confirmationRowName);

} // namespace brakenvale::test
