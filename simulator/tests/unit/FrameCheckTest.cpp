#include <gtest/gtest.h>

#include "FrameCheck.h"
#include "Peers.h"

namespace
{
const char kPlugin[] = "PLUGINUUID";

// A deck with two keys, the one of context PLAY with two states, and an open inspector.
FrameScope deckWithTwoKeys()
{
	FrameScope scope;
	scope.pluginUUID = kPlugin;
	scope.inspectorUUID = "PI";
	scope.deviceId = "DEVICE";
	scope.keyStateCount = [](const std::string& context) { return context == "PLAY" ? 2 : context == "NEXT" ? 1 : 0; };
	return scope;
}
}

TEST(PluginFrameCheck, AcceptsWhatTheApplicationAccepts)
{
	const char* frames[] = {
		R"({"event":"setTitle","context":"NEXT","payload":{"target":0,"title":"Song"}})",
		R"({"event":"setTitle","context":"NEXT","payload":{"title":""}})",
		R"({"event":"setState","context":"PLAY","payload":{"state":1}})",
		R"({"event":"setImage","context":"PLAY","payload":{"image":"data:image/png;base64,AA==","target":2,"state":0}})",
		R"({"event":"sendToPropertyInspector","action":"x","context":"NEXT","payload":{"event":"e","state":"s"}})",
		R"({"event":"getGlobalSettings","context":"PLUGINUUID","device":"DEVICE"})",
		R"({"event":"setGlobalSettings","context":"PLUGINUUID","payload":{"vlcPort":"8080"}})",
		R"({"event":"logMessage","payload":{"message":"key pressed: com.brisko.vlc.next"}})",
		R"({"event":"showOk","context":"PLAY"})",
		R"({"event":"switchToProfile","context":"PLUGINUUID","device":"DEVICE"})",
		" {\"event\":\"showAlert\",\"context\":\"NEXT\"}\n",
	};
	for (const char* frame : frames)
	{
		const CheckedFrame checked = checkFrame(pluginEvents(), frame, deckWithTwoKeys());
		EXPECT_TRUE(checked.ok()) << frame << ": " << checked.problem;
	}
}

TEST(PluginFrameCheck, NamesWhatTheApplicationWouldReject)
{
	struct Case { const char* frame; const char* problem; };
	const Case cases[] = {
		{R"({"event":"setTitle","context":"NEXT")", "malformed JSON"},
		{R"({"event":"setTitle"} // comment)", "malformed JSON"},
		{"", "malformed JSON"},
		{R"(["setTitle"])", "the frame is not a JSON object"},
		{R"({"context":"NEXT"})", "the frame has no \"event\" text"},
		{R"({"event":7})", "the frame has no \"event\" text"},
		{R"({"event":"SetTitle","context":"NEXT","payload":{}})", "unknown event \"SetTitle\""},
		{R"({"event":"showOK","context":"NEXT"})", "unknown event \"showOK\""},
		{R"({"event":"setTitle","context":"GONE","payload":{"title":"x"}})", "setTitle: \"context\" names no visible key"},
		{R"({"event":"setTitle","payload":{"title":"x"}})", "setTitle: \"context\" names no visible key"},
		{R"({"event":"setTitle","context":"NEXT","payload":{"title":5}})", "setTitle: \"title\" must be text"},
		{R"({"event":"setTitle","context":"NEXT","payload":{"target":3}})", "setTitle: \"target\" must be 0, 1 or 2"},
		{R"({"event":"setTitle","context":"NEXT","payload":"x"})", "setTitle: \"payload\" must be an object"},
		{R"({"event":"setState","context":"PLAY","payload":{"state":2}})", "setState: \"state\" 2 is not a state of this action"},
		{R"({"event":"setState","context":"NEXT","payload":{"state":1}})", "setState: \"state\" 1 is not a state of this action"},
		{R"({"event":"setState","context":"PLAY","payload":{"state":"1"}})", "setState: \"state\" must be an integer"},
		{R"({"event":"setState","context":"PLAY","payload":{}})", "setState: \"payload\" needs \"state\""},
		{R"({"event":"getGlobalSettings","context":"OTHER"})", "getGlobalSettings: \"context\" must be the plugin UUID"},
		{R"({"event":"setGlobalSettings","context":"PLUGINUUID","payload":[1]})", "setGlobalSettings: \"payload\" must be an object"},
		{R"({"event":"logMessage","payload":{}})", "logMessage: \"payload\" needs the text \"message\""},
		{R"({"event":"sendToPropertyInspector","context":"NEXT"})", "sendToPropertyInspector: the frame has no \"payload\""},
		{R"({"event":"switchToProfile","context":"PLUGINUUID","device":""})", "switchToProfile: \"device\" names no connected device"},
		{R"({"event":"registerPlugin","uuid":"PLUGINUUID"})", "unknown event \"registerPlugin\""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(checkFrame(pluginEvents(), c.frame, deckWithTwoKeys()).problem, c.problem) << c.frame;
}

TEST(InspectorFrameCheck, WantsItsOwnUuidAsContext)
{
	struct Case { const char* frame; const char* problem; };
	const Case cases[] = {
		{R"({"event":"setGlobalSettings","context":"PI","payload":{"vlcPassword":"p"}})", ""},
		{R"({"event":"getGlobalSettings","context":"PI"})", ""},
		{R"({"event":"sendToPlugin","context":"PI","payload":{}})", ""},
		{R"({"event":"logMessage","payload":{"message":"m"}})", ""},
		{R"({"event":"getGlobalSettings","context":"SOMEONE"})", "getGlobalSettings: \"context\" must be the property inspector's UUID"},
		{R"({"event":"setGlobalSettings","context":"PI","payload":null})", "setGlobalSettings: \"payload\" must be an object"},
		{R"({"event":"setTitle","context":"PI","payload":{}})", "unknown event \"setTitle\""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(checkFrame(inspectorEvents(), c.frame, deckWithTwoKeys()).problem, c.problem) << c.frame;
}

TEST(PageMessageCheck, NamesTheMessageByTypeAndWantsAKeyIndex)
{
	struct Case { const char* message; const char* problem; };
	const Case cases[] = {
		{R"({"type":"keyDown","key":3})", ""},
		{R"({"type":"assign","key":0,"action":""})", ""},
		{R"({"type":"restart"})", ""},
		{R"({"type":"keyUp","key":"3"})", "keyUp: \"key\" must be a key's index"},
		{R"({"type":"select"})", "select: \"key\" must be a key's index"},
		{R"({"event":"keyDown","key":3})", "the frame has no \"type\" text"},
		{R"({"type":"press","key":3})", "unknown event \"press\""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(checkFrame(pageEvents(), c.message, deckWithTwoKeys(), "type").problem, c.problem) << c.message;
}

TEST(RegistrationFrameCheck, NeedsAnEventAndAUuid)
{
	const CheckedFrame good = checkRegistrationFrame(R"({"event":"registerPlugin","uuid":"U"})");
	EXPECT_TRUE(good.ok());
	EXPECT_EQ(good.event, "registerPlugin");
	EXPECT_EQ(checkRegistrationFrame(R"({"event":"registerPlugin"})").problem,
	          "registerPlugin: the registration has no \"uuid\" text");
	EXPECT_EQ(checkRegistrationFrame("registerPlugin").problem, "malformed JSON");
}
