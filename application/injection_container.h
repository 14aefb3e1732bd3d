#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace brakenvale {

class Engine;
class ServiceRegistry;
class SessionCacheCleaner;

// The composition root: fills an engine's service registry once, after the storage start-up
// has registered `HiveStorage` and `DatabaseHelper`: the wall clock, the request layer, the live
// connections, the session hub and the engine's own sign-out steps. Features register their services from
// their modules (`FeatureModule::registerServices`), mounted with the main window's root.
// Registering builds nothing; every service is built at its first request, so only this file,
// the feature modules (and the construction routines they register) call `get<T>()`.
//
// Registration rules every feature follows when it adds its own:
//  - a type ending in Repository, RemoteDataSource, DataSource or Datasource is registered
//    under its interface and built as the class of the same name followed by Impl;
//  - state holders (Bloc, Cubit) are factories, each requester owning its own, except the
//    engine-wide ones (theme, watchlist tabs, symbol arrangement and font, order dialog,
//    market depth, order placement, app update, view user filter, support and surveillance
//    live alerts, default net figures), which are lazy singletons;
//  - everything else is a lazy singleton; the registry owns every singleton for the engine's
//    life; one registration per type, a second one is an error that ends the start-up.
class InjectionContainer {
public:
    // `window` is the engine's window (its restore and focus wake the live connections).
    static QCoro::Task<> init(Engine& engine, QPointer<QWidget> window);

    // Empties the cleaner's hook list and adds the one hook that runs the session hub's cache
    // steps (in the order of `SignOutStep`), and subscribes the engine's own steps to the hub:
    // the live session's end and restart, and the trigger settings store's clear. Each step
    // resolves its type when it runs. Safe to run again (the steps are subscribed once).
    static void registerSessionCacheClears(ServiceRegistry& registry, SessionCacheCleaner& cleaner);
};

} // namespace brakenvale
