#include "host/ContextFrame.h"

using nlohmann::json;

namespace
{
const std::string kContext = "context";

// True for text that dump() writes as it is: printable ASCII without quotes or backslashes.
bool plain(const std::string& inText)
{
	for (const char character : inText)
	{
		const unsigned char byte = static_cast<unsigned char>(character);
		if (byte < 0x20 || byte > 0x7E || byte == '"' || byte == '\\')
			return false;
	}
	return true;
}

// A member as the compact dump writes it: "name":value.
void appendMember(const std::string& inName, const json& inValue, std::string& outText)
{
	ContextFrame::AppendString(inName, outText);
	outText += ':';
	outText += inValue.dump();
}
}

// The compact dump writes an object as "{", its members in the map's order (by name) with
// "," between them, and "}"; the context's value takes the place where its member sorts.
ContextFrame::ContextFrame(const json& inMessage)
{
	std::string* text = &mBefore;
	*text = "{";
	bool first = true;
	bool contextWritten = false;
	for (auto member = inMessage.begin(); member != inMessage.end(); ++member)
	{
		if (member.key() == kContext)
			continue;
		if (!contextWritten && kContext < member.key())
		{
			if (!first)
				*text += ',';
			*text += "\"context\":";
			text = &mAfter;
			contextWritten = true;
			first = false;
		}
		if (!first)
			*text += ',';
		appendMember(member.key(), member.value(), *text);
		first = false;
	}
	if (!contextWritten)
	{
		if (!first)
			*text += ',';
		*text += "\"context\":";
		text = &mAfter;
	}
	*text += '}';
}

std::string ContextFrame::For(const std::string& inContext) const
{
	std::string frame;
	frame.reserve(mBefore.size() + inContext.size() + 2 + mAfter.size());
	frame += mBefore;
	AppendString(inContext, frame);
	frame += mAfter;
	return frame;
}

void ContextFrame::AppendString(const std::string& inText, std::string& outText)
{
	if (plain(inText))
	{
		outText += '"';
		outText += inText;
		outText += '"';
		return;
	}
	outText += json(inText).dump();
}
