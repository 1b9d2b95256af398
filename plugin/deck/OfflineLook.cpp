#include "plugin/deck/OfflineLook.h"

#include <utility>

#include "plugin/deck/DeckOutput.h"
#include "plugin/controls/Controls.h"

namespace
{
// The keys whose state is 1 while VLC plays, and the keys whose title shows a value of VLC's.
const char* const kPlayStateActions[] = {ControlIds::kPlay, ControlIds::kPlayPause};
const char* const kValueActions[] = {ControlIds::kTitle, ControlIds::kTime, ControlIds::kMute, ControlIds::kSpeed};

bool showsValue(const std::string& inAction)
{
	for (const char* action : kValueActions)
		if (inAction == action)
			return true;
	return false;
}
}

bool OfflineLook::showsPlayState(const std::string& inAction)
{
	for (const char* action : kPlayStateActions)
	{
		if (inAction == action)
			return true;
	}
	return false;
}

OfflineLook::OfflineLook(OfflineImages inImages) : mImages(std::move(inImages))
{
}

void OfflineLook::keyAppeared(DeckOutput& inDeck, const std::string& inContext, const std::string& inAction,
                              bool inOffline)
{
	mVisible[inContext] = inAction;
	if (inOffline)
		dim(inDeck, inContext, inAction);
	else if (mDimmed.count(inContext) != 0)
		restore(inDeck, inContext);
}

void OfflineLook::keyDisappeared(const std::string& inContext, const std::string& inAction)
{
	const auto visible = mVisible.find(inContext);
	if (visible != mVisible.end() && visible->second == inAction)
		mVisible.erase(visible);
	// Keys that come and go without end are not all remembered: past the bound, a key that
	// leaves while dimmed may come back online with its dimmed image until VLC goes away again.
	if (mDimmed.size() > kMaxRemembered)
		mDimmed.erase(inContext);
}

void OfflineLook::show(DeckOutput& inDeck, bool inOffline)
{
	for (const auto& [context, action] : mVisible)
	{
		if (inOffline)
			dim(inDeck, context, action);
		else if (mDimmed.count(context) != 0)
			restore(inDeck, context);
	}
}

void OfflineLook::dim(DeckOutput& inDeck, const std::string& inContext, const std::string& inAction)
{
	// An action without an image of its own keeps the manifest's.
	const std::string image = mImages.forAction(inAction);
	if (!image.empty())
	{
		inDeck.send(KeyCommand{KeyCommand::Kind::Image, inContext, image, 0, nullptr, nullptr});
		mDimmed.insert(inContext);
	}
	if (showsPlayState(inAction))
		inDeck.send(KeyCommand{KeyCommand::Kind::State, inContext, "", 0, nullptr, nullptr});
	else if (showsValue(inAction))
		inDeck.send(KeyCommand{KeyCommand::Kind::Title, inContext, "", 0, nullptr, nullptr});
}

void OfflineLook::restore(DeckOutput& inDeck, const std::string& inContext)
{
	inDeck.send(KeyCommand{KeyCommand::Kind::Image, inContext, "", 0, nullptr, nullptr});
	mDimmed.erase(inContext);
}
