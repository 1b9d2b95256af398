#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The frames that the plugin and the Stream Deck application exchange, built the way
// they go on the wire (compact JSON, members in name order), for tests to send and to
// compare byte for byte with what arrives.
//
//     host.sendText(PluginFrames::keyEvent("keyDown", PluginFrames::kNext, "key-1", "DEVICE-1"));
//     EXPECT_EQ(host.waitForFrame(seen), PluginFrames::logLine("key pressed: com.brisko.vlc.next"));
namespace PluginFrames
{
const char* const kStateEvent = "com.brisko.vlc.rpc.state";

// The plugin's actions, as its manifest names them.
const char* const kPlay = "com.brisko.vlc.play";
const char* const kPause = "com.brisko.vlc.pause";
const char* const kPlayPause = "com.brisko.vlc.playpause";
const char* const kNext = "com.brisko.vlc.next";
const char* const kPrevious = "com.brisko.vlc.prev";
const char* const kVolumeUp = "com.brisko.vlc.volumeup";
const char* const kVolumeDown = "com.brisko.vlc.volumedown";
const char* const kTitle = "com.brisko.vlc.title";
const char* const kVolumeDial = "com.brisko.vlc.volumedial";
const char* const kSeekDial = "com.brisko.vlc.seekdial";
const char* const kPlaylistDial = "com.brisko.vlc.playlistdial";
const char* const kTrackDial = "com.brisko.vlc.trackdial";
const char* const kStop = "com.brisko.vlc.stop";
const char* const kMute = "com.brisko.vlc.mute";
const char* const kSeekBack = "com.brisko.vlc.seekback";
const char* const kSeekForward = "com.brisko.vlc.seekforward";
const char* const kTime = "com.brisko.vlc.time";
const char* const kLoop = "com.brisko.vlc.loop";
const char* const kRepeat = "com.brisko.vlc.repeat";
const char* const kShuffle = "com.brisko.vlc.shuffle";
const char* const kFullscreen = "com.brisko.vlc.fullscreen";
const char* const kSpeed = "com.brisko.vlc.speed";
const char* const kHotkey = "com.brisko.vlc.hotkey";
const char* const kOpen = "com.brisko.vlc.open";
const char* const kPlaylistItem = "com.brisko.vlc.playlistitem";
const char* const kAudioTrack = "com.brisko.vlc.audiotrack";
const char* const kSubtitleTrack = "com.brisko.vlc.subtitletrack";

// What the state message tells the settings page after a good answer from VLC.
const char* const kConnected = "Connection Successful";

// Sent by the plugin.
std::string registration(const std::string& registerEvent, const std::string& pluginUUID);
std::string logLine(const std::string& message);
std::string stateMessage(const std::string& context, const std::string& text);
std::string setState(const std::string& context, int state);
// The host's alert on a key whose press failed.
std::string showAlert(const std::string& context);
std::string setTitle(const std::string& context, const std::string& title);
// An image given as a data URL; empty text brings back the manifest's image.
std::string setImage(const std::string& context, const std::string& image);
// The connection diagnosis for the settings page: "ok", "unreachable", "passwordRefused"...; with
// the version of VLC that a status named (FakeVlcServer's is kFakeVlcVersion).
std::string diagnosisMessage(const std::string& context, const std::string& diagnosis, const std::string& host,
                             const std::string& port, const std::string& version = "");
const char* const kFakeVlcVersion = "3.0.24 Vetinari";
bool isDiagnosisMessage(const std::string& frame);
std::string setSettings(const std::string& context, const nlohmann::json& settings);
std::string getGlobalSettings(const std::string& pluginUUID, const std::string& device);
std::string setFeedback(const std::string& context, const nlohmann::json& items);
std::string setFeedbackLayout(const std::string& context, const std::string& layout);

// Sent by the Stream Deck application.
std::string keyEvent(const std::string& event, const std::string& action, const std::string& context,
                     const std::string& device, const nlohmann::json& payload = nlohmann::json::object());
// A dial's payload as the application sends it with dialRotate ("ticks" and "pressed"),
// dialDown, dialUp and touchTap ("tapPos" and "hold"): add those members to it.
//     host.sendText(keyEvent("dialRotate", kVolumeDial, "dial-1", "DEVICE-1", dialPayload({{"ticks", 2}})));
nlohmann::json dialPayload(const nlohmann::json& extra = nlohmann::json::object(),
                           const nlohmann::json& settings = nlohmann::json::object());
std::string globalSettings(const std::string& host, const std::string& port, const std::string& password);
std::string deviceDidConnect(const std::string& device);

// The "message" of a log line, or empty text for any other frame.
std::string loggedText(const std::string& frame);
}
