# The data and state holders of the user details dialog's settings tabs: exchange-wise position
# limits, intraday square-off, group settings, sharing details, script quantity settings and trade margins,
# over the user details reader.
brakenvale_add_library(feature_users_settings_tabs
    SOURCES
        data/user_settings_json.h
        data/user_settings_json.cpp
        domain/user_exchange_position_limits.h
        domain/user_intraday_square_off.h
        domain/user_group_settings.h
        domain/user_group_settings.cpp
        domain/user_sharing_details.h
        domain/user_sharing_details.cpp
        data/user_exchange_position_limit_repository_impl.h
        data/user_exchange_position_limit_repository_impl.cpp
        data/user_intraday_square_off_repository_impl.h
        data/user_intraday_square_off_repository_impl.cpp
        presentation/user_exchange_wise_position_limit_bloc.h
        presentation/user_exchange_wise_position_limit_bloc.cpp
        presentation/user_intraday_bloc.h
        presentation/user_intraday_bloc.cpp
        presentation/user_group_settings_bloc.h
        presentation/user_group_settings_bloc.cpp
        presentation/user_sharing_bloc.h
        presentation/user_sharing_bloc.cpp
        domain/user_quantity_settings.h
        domain/user_quantity_settings.cpp
        data/user_quantity_settings_repository_impl.h
        data/user_quantity_settings_repository_impl.cpp
        presentation/user_quantity_settings_bloc.h
        presentation/user_quantity_settings_bloc.cpp
        domain/trade_settings_exchange_list.h
        domain/trade_settings_exchange_list.cpp
        domain/user_trade_margin.h
        domain/user_trade_margin.cpp
        domain/user_trade_margin_update.h
        domain/user_trade_margin_update.cpp
        domain/user_trade_margin_repository.h
        data/user_trade_margin_symbols.h
        data/user_trade_margin_symbols.cpp
        data/user_trade_margin_repository_impl.h
        data/user_trade_margin_repository_impl.cpp
        presentation/user_trade_margin_bloc.h
        presentation/user_trade_margin_bloc.cpp
        settings_tabs_services.h
        settings_tabs_services.cpp
    DEPENDS feature_users feature_trade_settings feature_account_stream core_request core_network core_base
)
