/*
 * Checks how errors become user-facing texts: splitting a server's message into lines, choosing a
 * login failure sentence, spotting TLS handshake failures, mapping exceptions to failures, and a
 * few fixed texts. The two tests of text rules run over tables of named cases, each under a
 * SCOPED_TRACE so that a failure names its row. Errors travel as std::exception_ptr made by one
 * helper, so no test needs a throw, and a null pointer stands for no error at all.
 */
#include "core/errors/api_error_message.h"
#include "core/errors/api_parser.h"
#include "core/errors/app_exception.h"
#include "core/errors/err_str.h"
#include "core/errors/login_session_setup_failure_message.h"
#include "core/errors/tls_handshake_failure.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brakenvale {
namespace {

// Gives the pointer a catch block would get from std::current_exception. E is deduced by value, so
// the stored object keeps the argument's own type, and a type that is no exception, such as int,
// works too.
template <class E>
std::exception_ptr raised(E e) {
    return std::make_exception_ptr(std::move(e));
}

// A colon at index 39 drops the label before it; at index 0 or 40, or with only blanks after it,
// the text stays. In "Exception: Failed to save user (422).  first part ;  second part " the
// prefix and the sentence up to its status go, and the rest splits at the semicolon into two
// trimmed parts. Empty parts vanish, so " ; ;\n\n" leaves nothing and gives the fallback.
TEST(ApiErrorMessage, SplitLinesRules) {
    struct Case {
        const char* name;
        QString message;
        QString fallback;
        QStringList lines;
    } cases[] = {
        {"blank, no fallback", QStringLiteral("  \n "), QString(), {QStringLiteral("Something went wrong.")}},
        {"blank, fallback", QString(), QStringLiteral("Could not save."), {QStringLiteral("Could not save.")}},
        {"prefix, status tail, two parts",
         QStringLiteral("Exception: Failed to save user (422).  first part ;  second part "), QString(),
         {QStringLiteral("first part"), QStringLiteral("second part")}},
        {"line feed inside the tail keeps the sentence",
         QStringLiteral("Failed to save (422).\nname taken\nemail taken"), QString(),
         {QStringLiteral("Failed to save (422)."), QStringLiteral("name taken"), QStringLiteral("email taken")}},
        {"short label dropped", QStringLiteral("Validation: name is required"), QString(),
         {QStringLiteral("name is required")}},
        {"colon at 0 keeps all", QStringLiteral(": leading"), QString(), {QStringLiteral(": leading")}},
        {"colon at 40 keeps all", QString(40, u'a') + QStringLiteral(": tail"), QString(),
         {QString(40, u'a') + QStringLiteral(": tail")}},
        {"colon at 39 drops label", QString(39, u'a') + QStringLiteral(": tail"), QString(), {QStringLiteral("tail")}},
        {"label with empty tail kept", QStringLiteral("Label:   "), QString(), {QStringLiteral("Label:")}},
        {"bracketed number and exchange_settings", QStringLiteral("[1203]  check exchange_settings first"), QString(),
         {QStringLiteral("check exchange settings first")}},
        {"only separators gives fallback", QStringLiteral(" ; ;\n\n"), QStringLiteral("F"), {QStringLiteral("F")}},
        {"line feeds split", QStringLiteral("a\n\n\nb"), QString(), {QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApiErrorMessage::splitLines(c.message, c.fallback), c.lines);
        // The same table holds for both entry points: the user-facing text must be the split lines
        // joined by line feeds.
        EXPECT_EQ(ApiErrorMessage::userFacing(c.message, c.fallback), c.lines.join(u'\n'));
    }
}

// Order decides where a text fits two rules: "tls disk is full" must give the disk sentence, not
// the TLS one. A format error's trimmed text is returned without the "Could not finish login."
// lead. The generic text here has capitals that ApiErrorMessage's does not, and the comparison
// sees the difference.
TEST(LoginSessionSetupFailureMessage, RulesInOrder) {
    const QString disk = QStringLiteral("Not enough disk space to finish login. Free some space and try again.");
    const QString tls = QStringLiteral("Secure connection could not be established.");
    const QString mac = QStringLiteral(
        "This Mac blocked the app from saving the login session. Move Brakenvale to Applications and try again.");
    const QString lib = QStringLiteral(
        "This Mac could not load a required login component. Reinstall Brakenvale from the official download.");
    // Longer than the detail limit: the expected text keeps 220 of the 300 characters and adds one
    // ellipsis character. The lead sentence is not counted in the 220.
    const QString long300(300, u'x');
    struct Case {
        const char* name;
        // Shares ownership of the exception object, so a row can be copied without slicing the
        // error to a base type.
        std::exception_ptr error;
        QString message;
    } cases[] = {
        {"format error message", raised(FormatException(QStringLiteral("  bad token  "))), QStringLiteral("bad token")},
        {"blank format error falls through", raised(FormatException(QStringLiteral("  "))),
         QStringLiteral("Something Went Wrong.")},
        {"ENOSPC in capitals", raised(std::runtime_error("write failed: ENOSPC")), disk},
        {"disk before tls", raised(std::runtime_error("tls disk is full")), disk},
        {"certificate", raised(std::runtime_error("Bad Certificate")), tls},
        {"errno = 13 matches errno = 1", raised(std::runtime_error("open failed, errno = 13")), mac},
        {"failed to load sqlite", raised(std::runtime_error("Failed to load libsqlite3")), lib},
        {"failed to load alone", raised(CacheException(QStringLiteral("failed to load box"))),
         QStringLiteral("Could not finish login. failed to load box")},
        {"prefixes removed", raised(std::runtime_error("Exception:  Error: box closed")),
         QStringLiteral("Could not finish login. box closed")},
        {"long detail cut", raised(std::runtime_error(long300.toStdString())),
         QStringLiteral("Could not finish login. ") + QString(220, u'x') + QChar(0x2026)},
        {"blank text", raised(std::runtime_error("   ")), QStringLiteral("Something Went Wrong.")},
        {"none", std::exception_ptr(), QStringLiteral("Something Went Wrong.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loginSessionSetupFailureMessage(c.error), c.message);
    }
}

TEST(TlsHandshakeFailure, Classifies) {
    // std::rethrow_exception is undefined for a null pointer, so matches has to answer this case
    // before any rethrow.
    EXPECT_FALSE(TlsHandshakeFailure::matches(std::exception_ptr()));
    // The type alone must decide, as the message is empty and offers no text to match.
    EXPECT_TRUE(TlsHandshakeFailure::matches(raised(TlsException(TlsException::Kind::certificate, QString()))));
    EXPECT_TRUE(TlsHandshakeFailure::matches(raised(std::runtime_error("TLS HANDSHAKE ERROR: peer reset"))));
    EXPECT_TRUE(TlsHandshakeFailure::matches(raised(ServerException(QStringLiteral("CERTIFICATE_VERIFY_FAILED")))));
    EXPECT_FALSE(TlsHandshakeFailure::matches(raised(std::runtime_error("connection refused"))));
    // With the flag set no text is needed. Without it the text decides, so "handshake exception"
    // counts and "Connection refused" does not.
    EXPECT_TRUE(TlsHandshakeFailure::fromClientError(true, QString()));
    EXPECT_TRUE(TlsHandshakeFailure::fromClientError(false, QStringLiteral("handshake exception")));
    EXPECT_FALSE(TlsHandshakeFailure::fromClientError(false, QStringLiteral("Connection refused")));
}

TEST(AppException, RepositoryMappingKeepsMessage) {
    EXPECT_EQ(failureFromException(raised(ServerException(QStringLiteral("s")))), ServerFailure(QStringLiteral("s")));
    EXPECT_EQ(failureFromException(raised(CacheException(QStringLiteral("c")))), CacheFailure(QStringLiteral("c")));
    EXPECT_EQ(failureFromException(raised(ValidationException(QStringLiteral("v")))),
              ValidationFailure(QStringLiteral("v")));
    // An exception outside the app's own types keeps its what() text, but under the unknown kind.
    EXPECT_EQ(failureFromException(raised(std::runtime_error("boom"))), UnknownFailure(QStringLiteral("boom")));
    // A thrown int has no text to read, so the result is an unknown failure with an empty message.
    EXPECT_EQ(failureFromException(raised(42)), UnknownFailure(QString()));
}

// Numbers appear in their shortest form: 15.0 prints as 15, while 2500.5 and 12.5 keep their
// fraction.
TEST(ErrStr, BuildsFixedTexts) {
    EXPECT_EQ(ErrStr::userFormSlLimitTimeBelowParent(QStringLiteral("NSE"), 15.0),
              QStringLiteral("Time restriction for NSE must be >= parent (15 min)."));
    EXPECT_EQ(ErrStr::userFormCreditExceedsParent(2500.5), QStringLiteral("Credit must be <= parent credit (2500.5)."));
    EXPECT_EQ(ErrStr::userFormAllowedDeviceExceedsParent(3), QStringLiteral("Max login devices must be <= parent max (3)."));
    EXPECT_EQ(ErrStr::plSharingMessage(40), QStringLiteral("P/L sharing is too high. Our + upline must not exceed 100% (max 40%)."));
    EXPECT_EQ(ErrStr::brokerageSharingMessage(12.5),
              QStringLiteral("Brokerage sharing is too high. Our + upline must not exceed 100% (max 12.5%)."));
}

// The enum's type name comes before the dot, so enumerators of the same name in two enums still
// give different texts.
TEST(ApiParser, TextForms) {
    EXPECT_EQ(toString(ApiResponseType::noInternet), QStringLiteral("ApiResponseType.noInternet"));
    EXPECT_EQ(toString(HeaderMiscTypes::versionNo), QStringLiteral("HeaderMiscTypes.versionNo"));
}

} // namespace
} // namespace brakenvale
