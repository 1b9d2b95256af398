/*
 * Sorts the contexts of visible controls into overlapping sets, so that a sender can take just the
 * keys it addresses. The caller asks refusal() first and calls add() only on an empty answer,
 * since add() checks no limit itself. One mutex guards the sets, and the getters hand out copies
 * that can be used without it.
 */
#include "plugin/deck/FollowedControls.h"

#include "plugin/controls/Controls.h"
#include "plugin/deck/OfflineLook.h"

std::string FollowedControls::refusal(const std::string& inAction, const std::string& inContext) const
{
	std::lock_guard<std::mutex> lock(mContextsMutex);
	return refusal(inAction, inContext, mVisible.size(), mVisible.count(inContext) != 0);
}

std::string FollowedControls::refusal(const std::string& inAction, const std::string& inContext,
                                      std::size_t inFollowed, bool inFollowedAlready)
{
	if (inContext.size() > kMaxContextLength)
		return "a control of " + inAction + " with a context longer than " + std::to_string(kMaxContextLength) +
		       " bytes";
	// At the limit a context already in the set still passes, because adding it again does not
	// grow the set: with 2048 followed, a 2049th is refused but one of the 2048 is not.
	if (inFollowed < kMaxControls || inFollowedAlready)
		return "";
	return "a control of " + inAction + " beyond the " + std::to_string(kMaxControls) + " that the plugin follows";
}

void FollowedControls::add(const std::string& inAction, const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mContextsMutex);
	for (std::set<std::string>* contexts : setsOf(inAction))
		contexts->insert(inContext);
}

void FollowedControls::remove(const std::string& inAction, const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mContextsMutex);
	// inAction must be the one the context was added under, or a play or title set would keep the
	// context.
	for (std::set<std::string>* contexts : setsOf(inAction))
		contexts->erase(inContext);
}

std::vector<std::set<std::string>*> FollowedControls::setsOf(const std::string& inAction)
{
	if (OfflineLook::showsPlayState(inAction))
		return {&mVisible, &mPlayKeys};
	if (inAction == ControlIds::kTitle)
		return {&mVisible, &mTitleKeys};
	return {&mVisible};
}

bool FollowedControls::empty() const
{
	std::lock_guard<std::mutex> lock(mContextsMutex);
	return mVisible.empty();
}

std::set<std::string> FollowedControls::visible() const
{
	std::lock_guard<std::mutex> lock(mContextsMutex);
	return mVisible;
}

std::set<std::string> FollowedControls::playKeys() const
{
	std::lock_guard<std::mutex> lock(mContextsMutex);
	return mPlayKeys;
}

std::set<std::string> FollowedControls::titleKeys() const
{
	std::lock_guard<std::mutex> lock(mContextsMutex);
	return mTitleKeys;
}
