#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugin/setup/VlcrcEdit.h"

class ESDConnectionManager;

// The settings page's "Set up VLC on this computer": a press turns VLC's web interface on in
// VLC's own settings files (the only files the plugin ever writes), with the first player's
// port and password, a new random password when there is none, and stores that password in
// the global settings as one typed in the page is. The page hears what came of it.
//
//     VlcSetup setup({[&]() { return connection; }, [&](const json& p) { DidReceiveGlobalSettings(p); }});
//     setup.settingsArrived(payload);      // didReceiveGlobalSettings
//     setup.vlcRuns(true);                 // applicationDidLaunch
//     if (VlcSetup::isPress(payload)) setup.press(context, payload);  // sendToPlugin
//
// The press (sendToPlugin from the page): {"event":"com.brisko.vlc.rpc.setUpVlc","everyAddress":false};
// the answer (sendToPropertyInspector): {"event":"com.brisko.vlc.rpc.setUpVlcResult","result":"done",
// "vlcRuns":true,"everyAddress":false,"file":"/home/me/.config/vlc/vlcrc"}, with "version" for
// "otherVersion". The results are those of Outcome::Result. The password is neither logged nor
// sent in the answer.
//
// Not synchronized but for vlcRuns(): the owner calls it on one thread (the event loop).
class VlcSetup
{
public:
	static constexpr const char* kPressEvent = "com.brisko.vlc.rpc.setUpVlc";
	static constexpr const char* kResultEvent = "com.brisko.vlc.rpc.setUpVlcResult";
	// The copy of a file as it was before the first set-up, beside it.
	static constexpr const char* kCopySuffix = ".before-streamdeck";
	// A settings file larger than this is no file of VLC's (VLC 3's whole file is about 85 KB).
	static constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;
	static constexpr std::size_t kPasswordLength = 20;

	struct Hooks
	{
		std::function<ESDConnectionManager*()> connection;
		// Applies new global settings as didReceiveGlobalSettings does (its payload).
		std::function<void(const nlohmann::json&)> applySettings;
		// VLC's settings files; the platform's own unless a test gives others.
		std::function<std::vector<std::string>()> files;
	};

	struct Outcome
	{
		enum class Result
		{
			Done,
			NotThisComputer,  // the first player is another computer's VLC
			BadValue,         // the port is none, or the password holds a line break
			NoFolder,         // the user's folders cannot be found
			Unreadable,       // file: it is there, but cannot be read
			NotVlcFile,       // file: not as VLC writes its settings
			OtherVersion,     // file: another major version of VLC wrote it (version)
			NotWritable,      // file: it, its copy or its folder cannot be written
			NoRandom,         // the system gave no random bytes for a password
			SettingsUnknown,  // the global settings have not arrived yet
		};
		Result result = Result::Done;
		std::string file;
		std::string version;
	};

	explicit VlcSetup(Hooks inHooks);

	static bool isPress(const nlohmann::json& inPayload);

	void settingsArrived(const nlohmann::json& inPayload);
	void vlcRuns(bool inRuns);
	// Whether the application reports VLC running on this computer; from any thread.
	bool vlcRuns() const { return mVlcRuns.load(std::memory_order_relaxed); }
	// The press from the settings page of inContext; answers that page.
	void press(const std::string& inContext, const nlohmann::json& inPayload);

	// Sets up every file with these settings, or none: each is read and edited first, and only
	// once all can be are they written, each after the copy of what it was (made once).
	static Outcome setUpFiles(const std::vector<std::string>& inFiles, const VlcrcEdit::Settings& inSettings);
	// kPasswordLength letters and digits from the system's secure random source; empty when it
	// gives nothing.
	static std::string newPassword();
	// The wire name of a result ("done", "notVlcFile", ...).
	static const char* resultName(Outcome::Result inResult);

private:
	Outcome setUp(bool inEveryAddress, std::string& outNewPassword);
	void log(const std::string& inLine);

	Hooks mHooks;
	std::optional<nlohmann::json> mSettings;  // the last global settings object
	std::atomic<bool> mVlcRuns{false};
};
