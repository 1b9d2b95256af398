#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ContextFrame.h"

using nlohmann::json;

namespace
{
// Texts whose escapes a hand-written serialiser could get wrong.
const std::vector<std::string> kTrickyTexts = {
	"",
	"key-0",
	"5A3C0E8F9B7D4C21A0B1C2D3E4F50617",
	"quote \" and backslash \\ and slash /",
	"controls \b\f\n\r\t \x01\x1f and DEL \x7f",
	std::string("NUL \0 inside", 12),
	"UTF-8 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5",
	"\\u0041 written out",
	"\"context\":\"fake\"",
};

json withContext(json inMessage, const std::string& inContext)
{
	inMessage["context"] = inContext;
	return inMessage;
}
}

TEST(ContextFrame, WritesWhatDumpWritesForEveryContextAndMessage)
{
	// Members that sort before, after and right beside "context", upper case before lower.
	const std::vector<json> messages = {
		{{"event", "setState"}, {"payload", {{"state", 1}}}},
		{{"action", "com.brisko.vlc.rpc.state"}, {"event", "sendToPropertyInspector"},
		 {"payload", {{"event", "com.brisko.vlc.rpc.state"}, {"state", "Connection Successful"}}}},
		{{"Zebra", true}, {"contex", 1}, {"contexts", nullptr}, {"d", json::array({1.5, "x", json::object()})}},
		{{"a", "before"}},
		{{"z", "after"}},
		json::object(),
		{{"context", "replaced"}, {"event", "showOk"}},
	};
	for (const json& message : messages)
	{
		for (const std::string& text : kTrickyTexts)
		{
			json tricky = message;
			tricky["payload"]["title"] = text;
			for (const std::string& context : kTrickyTexts)
			{
				EXPECT_EQ(ContextFrame(message).For(context), withContext(message, context).dump())
				    << message.dump() << " / " << context;
				EXPECT_EQ(ContextFrame(tricky).For(context), withContext(tricky, context).dump())
				    << tricky.dump() << " / " << context;
			}
		}
	}
}

TEST(ContextFrame, RaisesAsDumpDoesForTextThatIsNotUtf8)
{
	const json message = {{"event", "setState"}};
	for (const std::string& invalid : {std::string("\xff"), std::string("cut \xe2\x82"), std::string("\xc3")})
	{
		EXPECT_THROW(ContextFrame(message).For(invalid), json::type_error);
		EXPECT_THROW(ContextFrame(json{{"payload", {{"title", invalid}}}}), json::type_error);
	}
}
