#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The controls that the plugin follows, by context: every visible key and dial, and among them
// the keys whose state shows whether VLC plays (play and play/pause) and the title keys.
//
//     FollowedControls followed;
//     const std::string why = followed.refusal(action, context);  // willAppear
//     if (why.empty()) followed.add(action, context); else log("not followed: " + why);
//     deck.sendStates(playing, followed.playKeys());
//
// Thread-safe.
class FollowedControls
{
public:
	// The most controls it follows at once, and the longest context it follows.
	static constexpr std::size_t kMaxControls = 2048;
	static constexpr std::size_t kMaxContextLength = 1024;

	// Why a control that appears now is not followed, for the log; empty when it is followed.
	std::string refusal(const std::string& inAction, const std::string& inContext) const;
	// The same for inFollowed controls followed so far, the control among them or not.
	static std::string refusal(const std::string& inAction, const std::string& inContext, std::size_t inFollowed,
	                           bool inFollowedAlready);
	void add(const std::string& inAction, const std::string& inContext);
	void remove(const std::string& inAction, const std::string& inContext);

	bool empty() const;
	std::set<std::string> visible() const;
	// Runs inUse on the visible controls with the lock held, without copying them: inUse
	// takes no lock that is held while this one is taken.
	template <typename Use>
	void withVisible(const Use& inUse) const
	{
		std::lock_guard<std::mutex> lock(mContextsMutex);
		inUse(static_cast<const std::set<std::string>&>(mVisible));
	}
	std::set<std::string> playKeys() const;
	std::set<std::string> titleKeys() const;

private:
	// The sets that a control of inAction belongs to; with mContextsMutex held.
	std::vector<std::set<std::string>*> setsOf(const std::string& inAction);

	mutable std::mutex mContextsMutex;
	std::set<std::string> mVisible;
	std::set<std::string> mPlayKeys;
	std::set<std::string> mTitleKeys;
};
