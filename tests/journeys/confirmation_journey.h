#pragma once

#include "tests/journeys/journey_harness.h"

#include <QList>

#include <functional>
#include <ostream>
#include <string>

namespace brakenvale::test {

// One question the client asks before it acts, answered from the keyboard: the function that asks
// it ("Class::function", as its source names it), the account that reaches it, the steps up to
// the question and what the answer did. A function that asks more than one question has a row
// for each, told apart by `variant`.
struct ConfirmationRow {
    const char* site;
    const char* variant;
    const char* account;
    // The question's dialog title as it shows.
    const char* title;
    // A person's steps from the signed-in window until the question shows.
    std::function<::testing::AssertionResult(JourneyTest&)> ask;
    // What the answer did, from the screen and the sandbox, once the question has gone (or once
    // `next` shows).
    std::function<::testing::AssertionResult(JourneyTest&)> answered;
    // The title of a second question the answer asks on top of this one, which stays under it
    // until that is answered too; none when the answer acts at once.
    const char* next = nullptr;
};

inline void PrintTo(const ConfirmationRow& row, std::ostream* out) {
    *out << row.site;
}

// A row's test name: its site and variant with the characters a test name cannot hold left out.
std::string confirmationRowName(const ::testing::TestParamInfo<ConfirmationRow>& info);

// Each row: sign in, take the steps, find the keyboard on the question's answering button with its
// focus shown, press Enter, and check the question gone and what the answer did. A file of rows
// instantiates it: INSTANTIATE_TEST_SUITE_P(Its, ConfirmationKeysJourney, ValuesIn(itsRows()),
// confirmationRowName).
class ConfirmationKeysJourney : public JourneyTest, public ::testing::WithParamInterface<ConfirmationRow> {};

} // namespace brakenvale::test
