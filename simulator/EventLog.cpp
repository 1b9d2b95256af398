#include "EventLog.h"

#include <iostream>

#include "GlobalSettingsStore.h"

namespace
{
const std::size_t kLogLength = 500;
const std::size_t kShownFrameLength = 300;
}

std::string EventLog::shortened(const std::string& text)
{
	return text.size() <= kShownFrameLength ? text : text.substr(0, kShownFrameLength) + "…";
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

void EventLog::addSecrets(const std::vector<std::string>& secrets)
{
	mSecrets.insert(secrets.begin(), secrets.end());
}
