#!/usr/bin/env python3
"""Writes the fuzz targets' seeds from the sandbox's own replies.

Starts the sandbox program (the main build's, or the one given), signs in as the roles whose
screens read each route, asks for the routes each reader family reads and saves each body under
fuzz/corpus/<target>/<name>.json. Lists are cut to a few rows and long texts shortened, so a seed
stays a few hundred bytes; the seed ends with byte 0x01, which the targets read as "the rest is a
reply's text". Run it again after a route's reply changes, then lay the seeds out as the
project's JSON files are (clang-format keeps the last byte):

    fuzz/seed_from_sandbox.py [path/to/brakenvale-sandbox]
    clang-format -i fuzz/corpus/*/*.json
"""
import json
import os
import subprocess
import sys
import urllib.error
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PASSWORDS = {"superadmin": "superadmin123", "admin": "admin123", "master": "master123", "client": "client123",
             "otpclient": "otpclient123", "broker": "broker123"}

# Calls made before the seeds are read, so the books hold rows: a client's trades and a pending
# order. (user, method, route, body)
PREPARE = [
    ("client", "POST", "/orders", {"symbol": "GOLD", "side": "BUY", "order_type": "MARKET", "quantity": "100"}),
    ("client", "POST", "/orders", {"symbol": "GOLD", "side": "SELL", "order_type": "MARKET", "quantity": "50"}),
    ("client", "POST", "/orders",
     {"symbol": "GOLD", "side": "BUY", "order_type": "LIMIT", "quantity": "100", "price": "1"}),
]

# (target, seed name, user, method, route, body); the route below /api/v1.
SEEDS = [
    ("fuzz_sign_in_records", "login", None, "POST", "/auth/login",
     {"username": "client", "password": "client123", "server_id": 1}),
    ("fuzz_sign_in_records", "login-refused", None, "POST", "/auth/login",
     {"username": "client", "password": "wrong", "server_id": 1}),
    ("fuzz_sign_in_records", "login-one-time-code", None, "POST", "/auth/login",
     {"username": "otpclient", "password": "otpclient123", "server_id": 1}),
    ("fuzz_sign_in_records", "servers", None, "GET", "/servers", None),
    ("fuzz_sign_in_records", "me", "client", "GET", "/users/me/details", None),
    ("fuzz_market_records", "notifications", "client", "GET", "/notifications", None),
    ("fuzz_market_records", "exchanges", "superadmin", "GET", "/admin/exchanges", None),
    ("fuzz_market_records", "watchlists", "client", "GET", "/users/me/watchlists", None),
    ("fuzz_market_records", "symbols", "superadmin", "GET", "/admin/symbol?pageSize=2", None),
    ("fuzz_binary_records", "trades", "client", "GET", "/binary/trades", None),
    ("fuzz_binary_records", "timeframes", "client", "GET", "/binary/timeframes", None),
    ("fuzz_binary_records", "admin-trades", "superadmin", "GET", "/admin/binary/trades", None),
    ("fuzz_binary_records", "price-steer", "superadmin", "GET", "/admin/binary/price-steer", None),
    ("fuzz_book_rows", "orders", "client", "GET", "/orders?pageSize=2", None),
    ("fuzz_book_rows", "rejections", "superadmin", "GET", "/orders/rejections", None),
    ("fuzz_book_rows", "positions", "client", "GET", "/positions", None),
    ("fuzz_book_rows", "margin-history", "client", "GET", "/wallet/margin-history", None),
    ("fuzz_chart_records", "history", "client", "GET", "/market/chart/history?symbol=GOLD&resolution=1", None),
    ("fuzz_chart_records", "candles", "client", "GET", "/market/candles?symbol=GOLD&interval=1m", None),
    ("fuzz_chart_records", "ticks", "client", "GET", "/market/ticks?symbol=GOLD", None),
    ("fuzz_chart_records", "resolve", "client", "GET", "/market/chart/resolve?symbol=GOLD", None),
    ("fuzz_chart_records", "login-history", "client", "GET", "/auth/login-history", None),
    ("fuzz_chart_records", "active-sessions", "client", "GET", "/auth/active-sessions", None),
    ("fuzz_pnl_views", "users-pnl", "superadmin", "GET", "/reports/users/pnl", None),
    ("fuzz_pnl_views", "binary-children", "superadmin", "GET", "/reports/binary/children/pnl", None),
    ("fuzz_pnl_views", "our-share", "master", "GET", "/binary/pl-shares/our", None),
    ("fuzz_pnl_views", "positions-summary", "superadmin", "GET", "/reports/positions/summary", None),
    ("fuzz_pnl_views", "net-summary", "superadmin", "GET", "/positions/net-summary", None),
    ("fuzz_pnl_views", "script-tracking", "superadmin", "GET", "/admin/script-position-tracking", None),
    ("fuzz_audit_views", "profile-categories", "superadmin", "GET", "/admin/profile-activity/categories?profile_id=5",
     None),
    ("fuzz_audit_views", "profile-changes", "superadmin", "GET", "/admin/profile-activity?profile_id=5", None),
    ("fuzz_audit_views", "backoffice-categories", "superadmin", "GET", "/admin/backoffice-activity/categories", None),
    ("fuzz_audit_views", "backoffice-changes", "superadmin", "GET", "/admin/backoffice-activity", None),
    ("fuzz_audit_views", "bans", "superadmin", "GET", "/admin/script-settings/bans", None),
    ("fuzz_audit_views", "spread-report", "superadmin", "GET", "/admin/spread-report", None),
    ("fuzz_settings_views", "brokers", "superadmin", "GET", "/brokers", None),
    ("fuzz_settings_views", "broker-clients", "superadmin", "GET", "/brokers/4/clients", None),
    ("fuzz_settings_views", "brokerage", "client", "GET", "/users/me/brokerage-settings", None),
    ("fuzz_settings_views", "margin", "client", "GET", "/users/me/margin-settings", None),
    ("fuzz_settings_views", "script-quantity", "client", "GET", "/users/me/script-quantity-settings", None),
    ("fuzz_tools_records", "volume", "superadmin", "GET", "/reports/volume/current", None),
    ("fuzz_tools_records", "inactivity", "superadmin", "GET", "/admin/inactivity-policies", None),
    ("fuzz_tools_records", "session-status", "superadmin", "GET", "/admin/indian-market/session/status", None),
    ("fuzz_user_activity_records", "settlement-payments", "superadmin", "GET", "/accounting/settlement-payments",
     None),
    ("fuzz_user_activity_records", "transactions", "client", "GET", "/wallet/transactions", None),
    ("fuzz_user_activity_records", "balance", "client", "GET", "/wallet/balance", None),
    ("fuzz_settlement_records", "root-summaries", "superadmin", "GET", "/accounting/settlement-summary/roots", None),
    ("fuzz_user_details_records", "client-details", "superadmin", "GET", "/users/5/details", None),
    ("fuzz_user_details_records", "master-details", "superadmin", "GET", "/users/3/details", None),
    ("fuzz_user_details_records", "rental-quota", "superadmin", "GET", "/users/3/rental-quota", None),
    ("fuzz_user_details_records", "intraday-square-off", "superadmin", "GET", "/users/5/exchange-intraday-square-off",
     None),
    ("fuzz_user_details_records", "script-quantity", "superadmin", "GET",
     "/users/me/script-quantity-settings?exchange_id=1&profile_id=5", None),
    ("fuzz_user_details_records", "admin-symbols", "superadmin", "GET", "/admin/symbol?exchange_id=1&pageSize=2", None),
    ("fuzz_sign_in_records", "logout", "master", "POST", "/auth/logout", {}),
    ("fuzz_sign_in_records", "change-password-refused", "client", "POST", "/auth/change-password",
     {"current_password": "wrong", "new_password": "client1234", "confirm_password": "client1234"}),
    ("fuzz_sign_in_records", "latest-version", None, "GET", "/latest-version?platform=linux", None),
    ("fuzz_market_records", "watchlist-symbols", "client", "GET", "/users/me/watchlists/1/symbols", None),
    ("fuzz_user_records", "brokers", "superadmin", "GET", "/brokers", None),
    ("fuzz_user_records", "trigger-definitions", "superadmin", "GET", "/users/trigger-setting-definitions?role=CLIENT",
     None),
    ("fuzz_settings_views", "script-master", "superadmin", "GET", "/admin/symbol?pageNumber=1&pageSize=2", None),
    ("fuzz_settings_views", "broker-fees", "superadmin", "GET", "/reports/broker-fees?broker_id=4&client_id=5", None),
    ("fuzz_settlement_records", "periods", "superadmin", "GET", "/admin/settlement/periods?page=1&page_size=20", None),
    ("fuzz_settlement_records", "current-period", "superadmin", "GET", "/admin/settlement/period/current", None),
    ("fuzz_settlement_records", "readiness", "superadmin", "GET",
     "/admin/settlement/bhavcopy/readiness?exchange_id=1&date=2026-12-29", None),
    ("fuzz_order_entry_records", "placed", "client", "POST", "/orders",
     {"symbol": "GOLD", "side": "BUY", "order_type": "MARKET", "quantity": "100"}),
    ("fuzz_order_entry_records", "symbol", "client", "GET", "/admin/symbol/1", None),
    ("fuzz_order_entry_records", "margin-summary", "client", "GET", "/wallet/margin-summary", None),
    ("fuzz_order_entry_records", "balance", "client", "GET", "/wallet/balance", None),
    ("fuzz_dashboard_records", "status-summary", "superadmin", "GET", "/reports/orders/status-summary?period=today",
     None),
    ("fuzz_dashboard_records", "weekly-progress", "superadmin", "GET", "/reports/weekly-progress?metric=trades", None),
    ("fuzz_dashboard_records", "symbol-report", "superadmin", "GET", "/reports/positions/summary?group_by=symbol",
     None),
    ("fuzz_dashboard_records", "exchanges", "superadmin", "GET", "/admin/exchanges", None),
    ("fuzz_symbol_settings", "admin-symbol-page", "superadmin", "GET", "/admin/symbol?exchange_id=1&pageSize=2", None),
    ("fuzz_binary_records", "catalogue-page", "superadmin", "GET", "/admin/symbol?exchange_id=1&pageSize=2", None),
    ("fuzz_settlement_records", "exchanges", "superadmin", "GET", "/admin/exchanges", None),
]


def shrink(value, rows):
    """The value with every list cut to `rows` items and every text to 60 characters."""
    if isinstance(value, list):
        return [shrink(item, rows) for item in value[:rows]]
    if isinstance(value, dict):
        # A session's tokens are the sandbox's, and end with it; a seed keeps their shape only.
        return {key: "sandbox-token" if "token" in key and isinstance(item, str) else shrink(item, rows)
                for key, item in value.items()}
    if isinstance(value, str) and len(value) > 60:
        return value[:60]
    return value


def call(base, method, route, body, token):
    request = urllib.request.Request(base + route, method=method,
                                     data=None if body is None else json.dumps(body).encode())
    request.add_header("Content-Type", "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    try:
        with urllib.request.urlopen(request, timeout=30) as reply:
            return reply.read()
    except urllib.error.HTTPError as refused:
        return refused.read()


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "sandbox", "brakenvale-sandbox")
    sandbox = subprocess.Popen([program, "--port", "0"], stdout=subprocess.PIPE, text=True)
    try:
        base = None
        for line in sandbox.stdout:
            if line.startswith("REST "):
                base = line.split()[1]
                break
        if not base:
            sys.exit("seed_from_sandbox: the sandbox did not say where it listens")
        tokens = {}

        def token(user):
            if user and user not in tokens:
                login = json.loads(call(base, "POST", "/auth/login",
                                        {"username": user, "password": PASSWORDS[user], "server_id": 1}, None))
                tokens[user] = login["data"]["access_token"]
            return tokens.get(user)

        for user, method, route, body in PREPARE:
            call(base, method, route, body, token(user))
        for target, name, user, method, route, body in SEEDS:
            text = call(base, method, route, body, token(user))
            try:
                reply = json.loads(text)
            except ValueError:
                print(f"{target}/{name}: not JSON, skipped")
                continue
            for rows in (3, 2, 1):
                seed = json.dumps(shrink(reply, rows), separators=(",", ":")).encode()
                if len(seed) <= 2048:
                    break
            folder = os.path.join(ROOT, "fuzz", "corpus", target)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, name + ".json"), "wb") as out:
                out.write(seed + b"\x01")
            print(f"{target}/{name}: {len(seed)} bytes")
    finally:
        sandbox.terminate()
        sandbox.wait()


if __name__ == "__main__":
    main()
