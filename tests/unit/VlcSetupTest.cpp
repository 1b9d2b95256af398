/*
 * Drives the VLC set-up end to end: JSON messages go in at a test host, and the tests look at the
 * frames that come back, the settings the plugin recorded and the vlcrc file on disk. SetupPlugin
 * passes each message to its VlcSetup, and the fixture sends a press and waits for the answer
 * frame. Global settings have to arrive before a press, which is otherwise answered with
 * "settingsUnknown". The expected file text comes from VlcrcEdit::apply on an empty string, since
 * no vlcrc exists beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ConnectedManager.h"
#include "TemporaryFolder.h"
#include "host/ESDBasePlugin.h"
#include "plugin/setup/VlcSetup.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace
{
// A plugin that has the set-up alone, its files in a folder of the test's: it hands the set-up
// the global settings and the presses as the hub does, and keeps the settings applied.
class SetupPlugin : public ESDBasePlugin
{
public:
	// inFile is captured by value because the callback outlives the constructor's argument. The
	// settings callback ends up locking mMutex, which is declared after mSetup, so it may run only
	// once the plugin is fully built.
	explicit SetupPlugin(const fs::path& inFile)
	    : mSetup({[this]() { return GetConnectionManager(); },
	              [this](const json& inPayload) { DidReceiveGlobalSettings(inPayload); },
	              [inFile]() { return std::vector<std::string>{inFile.string()}; }})
	{
	}

	void KeyDownForAction(const std::string&, const std::string&, const json&, const std::string&) override {}
	void KeyUpForAction(const std::string&, const std::string&, const json&, const std::string&) override {}
	void WillAppearForAction(const std::string&, const std::string&, const json&, const std::string&) override {}
	void WillDisappearForAction(const std::string&, const std::string&, const json&, const std::string&) override {}
	void DeviceDidConnect(const std::string&, const json&) override {}
	void DeviceDidDisconnect(const std::string&) override {}
	void SendToPlugin(const std::string&, const std::string& inContext, const json& inPayload,
	                  const std::string&) override
	{
		// The payload can be any JSON, even a bare string, so isPress decides before press reads
		// it.
		if (VlcSetup::isPress(inPayload))
			mSetup.press(inContext, inPayload);
	}
	void DidReceiveGlobalSettings(const json& inPayload) override
	{
		// The set-up also comes through here by its own callback when it applies settings, so
		// settingsArrived gets those too. It runs before the lock is taken, which covers only the
		// recording.
		mSetup.settingsArrived(inPayload);
		std::lock_guard<std::mutex> lock(mMutex);
		mApplied.push_back(inPayload);
	}
	// The application's name is ignored: whatever the host reports as launched counts as VLC.
	void ApplicationDidLaunchForApp(const std::string&) override { mSetup.vlcRuns(true); }
	void ApplicationDidTerminateForApp(const std::string&) override { mSetup.vlcRuns(false); }

	// Gives a copy, so the caller can read it after the lock is released.
	std::vector<json> applied()
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return mApplied;
	}

private:
	VlcSetup mSetup;
	std::mutex mMutex;
	std::vector<json> mApplied;
};

const std::string kPress = R"({"event":"sendToPlugin","action":"com.brisko.vlc.play","context":"key-1",)"
                           R"("payload":{"event":"com.brisko.vlc.rpc.setUpVlc","everyAddress":false}})";

// A file that cannot be opened reads as an empty string, so a missing vlcrc fails a comparison
// instead of throwing.
std::string fileText(const fs::path& inPath)
{
	std::ifstream file(inPath, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class VlcSetupPress : public testing::Test
{
protected:
	void sendSettings(const json& inSettings)
	{
		mConnected.host.sendText(json{{"event", "didReceiveGlobalSettings"}, {"payload", {{"settings", inSettings}}}}.dump());
	}

	// Sends the press and gives the answer that follows it.
	json pressAndAnswer(const std::string& inPress = kPress)
	{
		// The search starts from mSeen, which then moves past all frames received so far, so a
		// second press in the same test is not matched with the first one's answer. If no answer
		// comes, the result is a null json.
		mConnected.host.sendText(inPress);
		const auto answer = mConnected.host.waitForFrame(
		    [](const std::string& frame) { return frame.find("com.brisko.vlc.rpc.setUpVlcResult") != std::string::npos; },
		    mSeen);
		mSeen = mConnected.host.frames().size();
		return answer ? json::parse(*answer) : json();
	}

	std::vector<json> framesWithEvent(const std::string& inEvent)
	{
		// Looks through all frames since the connection began, not just those after mSeen, so
		// counts cover the whole test.
		std::vector<json> found;
		for (const std::string& frame : mConnected.host.frames())
			if (json::parse(frame).value("event", "") == inEvent)
				found.push_back(json::parse(frame));
		return found;
	}

	// The order of these members matters: each is built from the one before, and destruction runs
	// backwards, so the connection goes before the plugin it points to and the folder goes last.
	TemporaryFolder mHome{"vsd-setup"};
	fs::path mFile = mHome.path() / "vlc" / "vlcrc";
	SetupPlugin mPlugin{mFile};
	ConnectedManager mConnected{&mPlugin, "setup-uuid"};
	std::size_t mSeen = 1;
};
}

// No password: one is made, written, stored in the global settings beside what they hold, and
// applied; it reaches neither the log nor the page.
TEST_F(VlcSetupPress, AMadePasswordIsWrittenStoredAndAppliedButNeverLoggedOrShown)
{
	ASSERT_TRUE(mConnected.registered());
	const json players = json::array({{{"id", "a1"}, {"name", "Kitchen"}, {"host", "10.0.0.2"}, {"port", "8080"}, {"password", "k"}}});
	sendSettings({{"vlcHost", "127.0.0.1"}, {"vlcPort", "8090"}, {"vlcPassword", ""}, {"vlcPlayers", players}});
	// Sent before the press, so that the answer reports vlcRuns as true.
	mConnected.host.sendText(R"({"event":"applicationDidLaunch","payload":{"application":"vlc"}})");
	const json answer = pressAndAnswer();
	EXPECT_EQ(answer, (json{{"event", "sendToPropertyInspector"},
	                        {"action", "com.brisko.vlc.rpc.setUpVlcResult"},
	                        {"context", "key-1"},
	                        {"payload",
	                         {{"event", "com.brisko.vlc.rpc.setUpVlcResult"}, {"result", "done"}, {"vlcRuns", true},
	                          {"everyAddress", false}, {"file", mFile.string()}}}}));

	// Nothing waits for this frame: the check relies on the set-up storing, applying and writing
	// before it sends its answer.
	const std::vector<json> stored = framesWithEvent("setGlobalSettings");
	ASSERT_EQ(stored.size(), 1u);
	EXPECT_EQ(stored[0]["context"], "setup-uuid");
	const std::string password = stored[0]["payload"].value("vlcPassword", "");
	ASSERT_EQ(password.size(), VlcSetup::kPasswordLength);
	EXPECT_EQ(stored[0]["payload"],
	          (json{{"vlcHost", "127.0.0.1"}, {"vlcPort", "8090"}, {"vlcPassword", password}, {"vlcPlayers", players}}));
	// The last entry is the one the set-up applied; the settings sent at the start were recorded
	// before it.
	EXPECT_EQ(mPlugin.applied().back(), (json{{"settings", stored[0]["payload"]}}));
	EXPECT_EQ(fileText(mFile), VlcrcEdit::apply("", {password, "8090", false}).text);
	for (const std::string& frame : mConnected.host.frames())
	{
		const bool holdsPassword = frame.find(password) != std::string::npos;
		EXPECT_TRUE(!holdsPassword || json::parse(frame).value("event", "") == "setGlobalSettings") << frame;
	}
}

// A password in the settings is the one VLC gets; nothing is stored anew.
TEST_F(VlcSetupPress, ATypedPasswordIsTheOneWrittenAndNothingIsStored)
{
	ASSERT_TRUE(mConnected.registered());
	// The empty port ends up as 8080 in the file, and "localhost" counts as this computer.
	sendSettings({{"vlcHost", "localhost"}, {"vlcPort", ""}, {"vlcPassword", "typed one"}});
	const json answer = pressAndAnswer();
	EXPECT_EQ(answer["payload"].value("result", ""), "done");
	// The default is the opposite of the expected value, so a missing field fails too.
	EXPECT_EQ(answer["payload"].value("vlcRuns", true), false);
	EXPECT_EQ(fileText(mFile), VlcrcEdit::apply("", {"typed one", "8080", false}).text);
	EXPECT_TRUE(framesWithEvent("setGlobalSettings").empty());
}

// What stops the set-up before any file is touched, each with its answer.
TEST_F(VlcSetupPress, RefusesWhatItCannotSetUpAndWritesNothing)
{
	ASSERT_TRUE(mConnected.registered());
	EXPECT_EQ(pressAndAnswer()["payload"].value("result", ""), "settingsUnknown");
	struct Case
	{
		const char* name;
		json settings;
		const char* result;
	};
	// The last two cases name this computer, so only the bad value can stop them. The line break
	// in "a\nextraintf=x" would otherwise put a second setting into the file, and "80a" begins
	// with digits but is not a number.
	const Case cases[] = {
		{"another computer", {{"vlcHost", "192.168.1.20"}}, "notThisComputer"},
		{"a host given as another computer's URL", {{"vlcHost", "http://vlc.local:8080/"}}, "notThisComputer"},
		{"a password with a line break", {{"vlcHost", "127.0.0.1"}, {"vlcPassword", "a\nextraintf=x"}}, "badValue"},
		{"a port that is none", {{"vlcHost", "127.0.0.1"}, {"vlcPort", "80a"}, {"vlcPassword", "p"}}, "badValue"},
	};
	for (const Case& c : cases)
	{
		sendSettings(c.settings);
		EXPECT_EQ(pressAndAnswer()["payload"].value("result", ""), c.result) << c.name;
	}
	// The folder was never there, so its absence shows that not even a directory was made.
	EXPECT_FALSE(fs::exists(mFile.parent_path()));
	EXPECT_TRUE(framesWithEvent("setGlobalSettings").empty());
}

// Anything else the pages send is left alone.
TEST_F(VlcSetupPress, OtherMessagesOfThePagesDoNothing)
{
	ASSERT_TRUE(mConnected.registered());
	sendSettings({{"vlcHost", "127.0.0.1"}});
	mConnected.host.sendText(R"({"event":"sendToPlugin","action":"a","context":"key-1","payload":{"event":"other"}})");
	mConnected.host.sendText(R"({"event":"sendToPlugin","action":"a","context":"key-1","payload":"com.brisko.vlc.rpc.setUpVlc"})");
	const json answer = pressAndAnswer(R"({"event":"sendToPlugin","action":"a","context":"key-2",)"
	                                   R"("payload":{"event":"com.brisko.vlc.rpc.setUpVlc","everyAddress":"yes"}})");
	// Only the last is a press; a tick box that is no true is not ticked.
	EXPECT_EQ(answer["context"], "key-2");
	EXPECT_EQ(answer["payload"].value("everyAddress", true), false);
	// The answer to the last message came after the two before it were sent, so a single frame in
	// all means neither of those was answered.
	EXPECT_EQ(framesWithEvent("sendToPropertyInspector").size(), 1u);
}
