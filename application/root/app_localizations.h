#pragma once

#include <QLocale>
#include <QString>

#include <stdexcept>

namespace brakenvale {

// The application's string table: English only. Texts that a single screen owns stay in that
// screen; these are the ones screens share by name.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;
    virtual QString oddLot() const = 0;
    virtual QString autoTickSize() const = 0;
    virtual QString orderType() const = 0;
    virtual QString exchange() const = 0;
    virtual QString message() const = 0;
    virtual QString add() const = 0;
    virtual QString symbol() const = 0;

    // True for every English locale, whatever its country.
    static bool isSupported(const QLocale& locale);
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    QString oddLot() const override { return QStringLiteral("Odd Lot"); }
    QString autoTickSize() const override { return QStringLiteral("Auto Tick Size"); }
    QString orderType() const override { return QStringLiteral("Order Type"); }
    QString exchange() const override { return QStringLiteral("EXCHANGE"); }
    QString message() const override { return QStringLiteral("Message"); }
    QString add() const override { return QStringLiteral("Add"); }
    QString symbol() const override { return QStringLiteral("SYMBOL"); }
};

// Raised for a locale the application has no table for; the message names it.
class UnsupportedLocaleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The table of `locale`: English for every English locale; any other language raises
// UnsupportedLocaleError.
const AppLocalizations& lookupAppLocalizations(const QLocale& locale);

} // namespace brakenvale
