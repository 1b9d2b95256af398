#pragma once

#include <string>
#include <vector>

// The action identifiers, written here alone: every other place names them through these.
// The manifest (sdplugin/manifest.json) declares the same actions to the host.
namespace ControlIds
{
inline constexpr char kPlay[] = "com.brisko.vlc.play";
inline constexpr char kPause[] = "com.brisko.vlc.pause";
inline constexpr char kPlayPause[] = "com.brisko.vlc.playpause";
inline constexpr char kNext[] = "com.brisko.vlc.next";
inline constexpr char kPrevious[] = "com.brisko.vlc.prev";
inline constexpr char kVolumeUp[] = "com.brisko.vlc.volumeup";
inline constexpr char kVolumeDown[] = "com.brisko.vlc.volumedown";
inline constexpr char kTitle[] = "com.brisko.vlc.title";
inline constexpr char kStop[] = "com.brisko.vlc.stop";
inline constexpr char kMute[] = "com.brisko.vlc.mute";
inline constexpr char kSeekBack[] = "com.brisko.vlc.seekback";
inline constexpr char kSeekForward[] = "com.brisko.vlc.seekforward";
inline constexpr char kTime[] = "com.brisko.vlc.time";
inline constexpr char kLoop[] = "com.brisko.vlc.loop";
inline constexpr char kRepeat[] = "com.brisko.vlc.repeat";
inline constexpr char kShuffle[] = "com.brisko.vlc.shuffle";
inline constexpr char kFullscreen[] = "com.brisko.vlc.fullscreen";
inline constexpr char kSpeed[] = "com.brisko.vlc.speed";
inline constexpr char kHotkey[] = "com.brisko.vlc.hotkey";
inline constexpr char kVolumeDial[] = "com.brisko.vlc.volumedial";
inline constexpr char kSeekDial[] = "com.brisko.vlc.seekdial";
}

// How a setting's value is read (ControlSettings): a whole number, a name, or a flag.
enum class SettingKind
{
	WholeNumber,
	Name,
	Flag,
};

// One setting a control reads from its settings, and what it is when missing or of no use.
struct ControlSetting
{
	const char* name;
	SettingKind kind;
	int fallback;  // whole numbers: the default
	int maximum;   // whole numbers: the largest value (the least is 1)
};

// One row of the table of controls: the keys and dials that the plugin has, with what a
// reader of the plugin (and its tests) needs to know of each beside its behaviour.
//
//     for (const Control& control : Controls::all())
//         images.load(control.action, "images/offline/" + std::string(control.image) + "@2x.png");
//     const Control* seek = Controls::find("com.brisko.vlc.seekdial");  // seek->dial is true
struct Control
{
	const char* action;
	// The images' name: images/offline/<image>@2x.png and images/actions/<image>.png.
	const char* image;
	bool dial;  // a dial of a Stream Deck +, else a key
	// Names the control's requests in the log's failure lines ("play", "seek dial").
	const char* label;
	std::vector<ControlSetting> settings;
};

class Controls
{
public:
	// Every control, in the manifest's order.
	static const std::vector<Control>& all();
	// The row of an action identifier, matched exactly; nullptr for none.
	static const Control* find(const std::string& inAction);
	// The settings that the action's control reads; none for an unknown action.
	static std::vector<ControlSetting> settingsOf(const std::string& inAction);
};
