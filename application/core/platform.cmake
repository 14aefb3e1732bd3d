# Native channels, plug-in registration and the program's process and sound services.
brakenvale_add_library(core_platform
    SOURCES
        platform/platform_logging.h
        platform/platform_logging.cpp
        platform/method_channel.h
        platform/method_channel.cpp
        platform/platform_messenger.h
        platform/platform_messenger.cpp
        platform/platform_plugins.h
        platform/multi_window.h
        platform/process_control.h
        platform/process_control.cpp
        platform/sound_sink.h
        platform/trading_alert_sound.h
        platform/trading_alert_sound.cpp
        platform/deferred_sound_sink.h
        platform/deferred_sound_sink.cpp
    DEPENDS core_base
)

# The sound sink over Qt Multimedia, apart so that only what plays sounds links Multimedia.
find_package(Qt6 REQUIRED COMPONENTS Multimedia)
brakenvale_add_library(core_platform_sound
    SOURCES
        platform/qt_sound_sink.h
        platform/qt_sound_sink.cpp
    DEPENDS core_platform Qt6::Multimedia
)
