# The user hierarchy's offline cache: what a save of a large tree costs the UI thread, and the
# worker's encoding.
brakenvale_add_benchmark(bench_user_hierarchy_cache
    SOURCES user_hierarchy_cache_bench.cpp
    DEPENDS feature_users core_storage
)

# The user form's state: one field edit (copy, compare) and its offline record's encoding.
brakenvale_add_benchmark(bench_user_form
    SOURCES user_form_bench.cpp
    DEPENDS feature_users_form
)

# The user wizard's exchange allow step: one selection change over many allowed exchanges.
brakenvale_add_benchmark(bench_user_form_trading
    SOURCES user_form_trading_bench.cpp
    DEPENDS feature_users_form
)

# The user search over a large tree: the merge of the two trees, the directory's rows, an
# expand, the local filter.
brakenvale_add_benchmark(bench_users
    SOURCES users_bench.cpp
    DEPENDS feature_users_screens
)

# The settings tabs: the quantity overlay, the write merge and a live patch over large groups, the
# trade margin symbol rows of 20 exchanges (with the longest UI-thread stall of one and the memory) and
# a live brokerage message over many rows.
brakenvale_add_benchmark(bench_user_settings
    SOURCES user_settings_bench.cpp ui_stall_probe.h
    DEPENDS feature_users_settings_tabs feature_account_stream
)

# The credit tab's ledger: a large history sorted newest first and de-duplicated.
brakenvale_add_benchmark(bench_user_credit_ledger
    SOURCES user_credit_ledger_bench.cpp
    DEPENDS feature_users_activity
)

# The wizard's personal details step: one keystroke from the key to the redraw with the
# largest state, and opening the leverage choice with many labels.
brakenvale_add_benchmark(bench_user_form_steps
    SOURCES user_form_steps_bench.cpp
    DEPENDS feature_users_wizard_screens feature_users_form feature_users Qt6::Test
)

# The wizard's brokerage step with one exchange of N symbols open: opening it, and one keystroke
# in a symbol's amount field, and one frame of scrolling its table.
brakenvale_add_benchmark(bench_user_form_brokerage_step
    SOURCES user_form_brokerage_step_bench.cpp ${PROJECT_SOURCE_DIR}/tests/features/users/user_form_brokerage_start.h
    DEPENDS feature_users_wizard_screens feature_users_form feature_users Qt6::Test
)

# The pending orders tab: live order messages merged into thousands of held orders.
brakenvale_add_benchmark(bench_user_pending_orders
    SOURCES user_pending_orders_bench.cpp
    DEPENDS feature_users_activity
)

# The Position tab under live quotes: one update of every row's price, from the quotes' change to
# the repaint, with the tab's margin footer.
brakenvale_add_benchmark(bench_user_positions_tab
    SOURCES user_positions_tab_bench.cpp
    DEPENDS feature_users_activity_screens feature_users_activity feature_positions core_themes
)

# The user details dialog's Brk tab with one exchange of N symbols open: opening it and one
# keystroke in a rate field, with the longest UI-thread stall and the memory.
brakenvale_add_benchmark(bench_user_details_brokerage_tab
    SOURCES user_details_brokerage_tab_bench.cpp ui_stall_probe.h
    DEPENDS feature_user_details_screens feature_users_settings_tabs feature_users Qt6::Test
)

# Search User over 10,000 and 100,000 users: the decoded hierarchy reply mapped into the tree (on
# a worker) and the directory's rows, with the longest UI-thread stall and the memory.
brakenvale_add_benchmark(bench_search_user_reply
    SOURCES search_user_reply_bench.cpp ui_stall_probe.h
    DEPENDS feature_users_screens feature_hierarchy
)
