#include <map>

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

namespace
{
// Dials of three built-in layouts and one of the plugin's own, beside the key NEXT.
FrameScope deckWithDials()
{
	FrameScope scope = deckWithTwoKeys();
	const std::map<std::string, std::string> layouts = {
		{"VOLUME", "$B1"}, {"SEEK", "$B2"}, {"POWER", "$C1"}, {"OWN", "layouts/own.json"}};
	scope.keyStateCount = [layouts](const std::string& context) { return context == "NEXT" || layouts.count(context) ? 1 : 0; };
	scope.dialLayout = [layouts](const std::string& context) {
		const auto layout = layouts.find(context);
		return layout == layouts.end() ? std::string() : layout->second;
	};
	return scope;
}

std::string feedback(const char* context, const char* payload, const char* event = "setFeedback")
{
	return std::string(R"({"event":")") + event + R"(","context":")" + context + R"(","payload":)" + payload + "}";
}
}

TEST(PluginFrameCheck, TakesStripFeedbackOfTheDialsLayoutOnly)
{
	struct Case { std::string frame; const char* problem; };
	const Case cases[] = {
		{feedback("VOLUME", R"({"title":"Volume","value":"64 %","indicator":{"value":64}})"), ""},
		{feedback("VOLUME", R"({"indicator":12.5,"icon":"data:image/svg+xml,<svg/>","title":null})"), ""},
		{feedback("VOLUME", R"({"value":{"value":"x","color":"#fff","font":{"size":20},"alignment":"right","enabled":true,"opacity":0.5}})"), ""},
		{feedback("VOLUME", R"({"indicator":{"range":{"min":0,"max":200},"bar_fill_c":"#f00","subtype":1,"zOrder":2}})"), ""},
		{feedback("SEEK", R"({"indicator":{"value":10,"bar_h":12,"bar_fill_c":"0:#ff0000,1:#00ff00"}})"), ""},
		{feedback("POWER", R"({"indicator1":10,"indicator2":{"value":20},"icon2":"x.png"})"), ""},
		{feedback("OWN", R"({"anything":{"x":1}})"), ""},
		{feedback("VOLUME", R"({"layout":"$C1"})", "setFeedbackLayout"), ""},
		{feedback("VOLUME", R"({"layout":"layouts/own.json"})", "setFeedbackLayout"), ""},

		{feedback("NEXT", R"({"value":"x"})"), "setFeedback: \"context\" names no dial"},
		{feedback("GONE", R"({"value":"x"})"), "setFeedback: \"context\" names no dial"},
		{feedback("VOLUME", R"({"valu":"x"})"), "setFeedback: the layout $B1 has no item \"valu\""},
		{feedback("POWER", R"({"indicator":5})"), "setFeedback: the layout $C1 has no item \"indicator\""},
		{feedback("VOLUME", R"({"indicator":"full"})"), "setFeedback: \"indicator\" must be a number or an object of its properties"},
		{feedback("VOLUME", R"({"value":64})"), "setFeedback: \"value\" must be text or an object of its properties"},
		{feedback("VOLUME", R"({"icon":{"value":1}})"), "setFeedback: \"icon.value\" must be text"},
		{feedback("VOLUME", R"({"indicator":{"value":"64"}})"), "setFeedback: \"indicator.value\" must be a number"},
		{feedback("VOLUME", R"({"title":{"colour":"#fff"}})"), "setFeedback: the text item \"title\" has no property \"colour\""},
		{feedback("VOLUME", R"({"indicator":{"bar_h":12}})"), "setFeedback: the bar item \"indicator\" has no property \"bar_h\""},
		{feedback("VOLUME", R"({"indicator":{"range":{"min":0}}})"), "setFeedback: \"indicator.range\" needs the numbers \"min\" and \"max\""},
		{feedback("VOLUME", R"({"value":{"enabled":"yes"}})"), "setFeedback: \"value.enabled\" must be true or false"},
		{feedback("VOLUME", R"({"indicator":{"subtype":1.5}})"), "setFeedback: \"indicator.subtype\" must be an integer"},
		{feedback("VOLUME", R"("64 %")"), "setFeedback: \"payload\" must be an object"},
		{R"({"event":"setFeedback","context":"VOLUME"})", "setFeedback: \"payload\" must be an object"},
		{feedback("VOLUME", R"({"layout":"$Z9"})", "setFeedbackLayout"), "setFeedbackLayout: \"layout\" \"$Z9\" is no built-in layout"},
		{feedback("VOLUME", R"({"layout":""})", "setFeedbackLayout"), "setFeedbackLayout: \"payload\" needs the text \"layout\""},
		{feedback("VOLUME", R"({"layout":"own.txt"})", "setFeedbackLayout"),
		 "setFeedbackLayout: \"layout\" must be a built-in layout or the path of a layout file (.json)"},
		{feedback("NEXT", R"({"layout":"$B1"})", "setFeedbackLayout"), "setFeedbackLayout: \"context\" names no dial"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(checkFrame(pluginEvents(), c.frame, deckWithDials()).problem, c.problem) << c.frame;
}
