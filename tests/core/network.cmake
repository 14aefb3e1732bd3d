brakenvale_add_test(core_network_test
    SOURCES
        network/api_environment_test.cpp
        network/url_encoding_test.cpp
        network/form_file_type_test.cpp
        network/environment_proxy_test.cpp
        network/host_network_test.cpp
    DEPENDS core_network core_wire
)
