brakenvale_add_test(feature_settlement_test
    SOURCES
        core/request/request_test_support.h
        core/request/modules_sandbox_fixture.h
        core/request/request_test_support.cpp
        features/settlement/settlement_fakes.h
        features/settlement/settlement_records_test.cpp
        features/settlement/settlement_replies_test.cpp
        features/settlement/next_period_start_test.cpp
        features/settlement/settlement_wizard_bloc_test.cpp
        features/settlement/settlement_sandbox_test.cpp
        features/settlement/bhav_copy_records_test.cpp
        features/settlement/bhav_copy_requests_test.cpp
        features/settlement/settlement_progress_bloc_test.cpp
        features/settlement/bill_comparison_test.cpp
        features/settlement/master_sharing_test.cpp
        features/settlement/settlement_accounting_test.cpp
        core/widgets/desktop/common/widget_test_window.h
    DEPENDS feature_settlement feature_settlement_module feature_exchange_settings_module core_storage sandbox
)

brakenvale_add_test(feature_settlement_screens_test
    SOURCES
        core/widgets/desktop/table/table_column_description_checks.h
        core/widgets/desktop/common/widget_test_window.h
        core/widgets/desktop/common/dropdown_field_text.h
        features/settlement/settlement_fakes.h
        features/settlement/bhav_copy_screens_test.cpp
        features/settlement/settlement_wizard_dialog_test.cpp
        features/settlement/bill_comparison_page_test.cpp
        features/settlement/master_sharing_dialogs_test.cpp
        features/settlement/operations_accounting_page_test.cpp
    DEPENDS feature_settlement_screens feature_settlement Qt6::Test
)
