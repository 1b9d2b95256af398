#include "EventLog.h"

#include <iostream>

#include "GlobalSettingsStore.h"

namespace
{
const std::size_t kLogLength = 500;
const std::size_t kShownFrameLength = 300;


// Cut at a character's start, so that the cut leaves UTF-8 whole.
std::string shortened(const std::string& text)
{
	if (text.size() <= kShownFrameLength)
		return text;
	std::size_t end = kShownFrameLength;
	while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
		--end;
	return text.substr(0, end) + "…";
}
}

void EventLog::add(const std::string& level, const std::string& text)
{
	const std::string shown = redactSecrets(text, {mSecrets.begin(), mSecrets.end()});
	const nlohmann::json entry = {{"type", "log"}, {"level", level}, {"text", shown}};
	if (mEcho)
		std::cout << "[" << level << "] " << shown << std::endl;
	mEntries.push_back(entry);
	if (mEntries.size() > kLogLength)
		mEntries.pop_front();
	if (onEntry)
		onEntry(entry);
}

void EventLog::add(const std::string& level, const std::string& text, const std::string& frame)
{
	add(level, text + shortened(redactSecrets(frame, {mSecrets.begin(), mSecrets.end()})));
}

void EventLog::addSecrets(const std::vector<std::string>& secrets)
{
	mSecrets.insert(secrets.begin(), secrets.end());
}
