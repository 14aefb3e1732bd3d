#pragma once

#include <QString>

// Registration names of the platform plug-ins the host may register into an engine. Which
// engine gets which is the host's table; the application asks its messenger (hasPlugin) and
// gets "not implemented" from any channel of a plug-in its engine lacks.
namespace brakenvale::platform_plugins {

inline QString audioPlayer() { return QStringLiteral("audio_player"); }
inline QString autoUpdater() { return QStringLiteral("auto_updater"); }
inline QString connectivity() { return QStringLiteral("connectivity"); }
inline QString fileDrop() { return QStringLiteral("file_drop"); }
inline QString multiWindow() { return QStringLiteral("multi_window"); }
inline QString emojiPicker() { return QStringLiteral("emoji_picker"); }
inline QString fileSelector() { return QStringLiteral("file_selector"); }
inline QString firebaseCore() { return QStringLiteral("firebase_core"); }
inline QString secureStorage() { return QStringLiteral("secure_storage"); }
inline QString timeZone() { return QStringLiteral("time_zone"); }
inline QString textToSpeech() { return QStringLiteral("text_to_speech"); }
inline QString localAuth() { return QStringLiteral("local_auth"); }
inline QString clipboard() { return QStringLiteral("clipboard"); }
inline QString printing() { return QStringLiteral("printing"); }
inline QString audioRecorder() { return QStringLiteral("audio_recorder"); }
inline QString screenInfo() { return QStringLiteral("screen_info"); }
inline QString crashReporting() { return QStringLiteral("crash_reporting"); }
inline QString share() { return QStringLiteral("share"); }
inline QString speechRecognition() { return QStringLiteral("speech_recognition"); }
inline QString urlLauncher() { return QStringLiteral("url_launcher"); }
inline QString windowManager() { return QStringLiteral("window_manager"); }

} // namespace brakenvale::platform_plugins

// Channel names of the host's native channels.
namespace brakenvale::native_channels {

inline QString appRestart() { return QStringLiteral("com.brakenvale/app_restart"); }
inline QString windowsUpdate() { return QStringLiteral("com.brakenvale/windows_update"); }
inline QString tradeSound() { return QStringLiteral("corvantis/trade_sound"); }
inline QString chartWindow() { return QStringLiteral("corvantis/chart_window"); }

} // namespace brakenvale::native_channels
