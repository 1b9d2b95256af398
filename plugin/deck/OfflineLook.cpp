#include "plugin/deck/OfflineLook.h"

#include <utility>

#include "plugin/deck/DeckOutput.h"
#include "plugin/controls/Controls.h"

namespace
{
// What the offline look does to a key of the action beside its image, from its row.
const KeyRow* rowOf(const std::string& inAction)
{
	const Control* control = Controls::find(inAction);
	return control != nullptr && !control->dial ? &control->key : nullptr;
}
}

bool OfflineLook::showsPlayState(const std::string& inAction)
{
	const KeyRow* row = rowOf(inAction);
	return row != nullptr && row->showsPlayState;
}

OfflineLook::OfflineLook(OfflineImages inImages) : mImages(std::move(inImages))
{
}

void OfflineLook::keyAppeared(DeckOutput& inDeck, const std::string& inContext, const std::string& inAction,
                              bool inOffline)
{
	mVisible[inContext] = Visible{inAction, rowOf(inAction)};
	if (inOffline)
		dim(inDeck, inContext, mVisible[inContext]);
	else if (mDimmed.count(inContext) != 0)
		restore(inDeck, inContext);
}

void OfflineLook::keyDisappeared(const std::string& inContext, const std::string& inAction)
{
	const auto visible = mVisible.find(inContext);
	if (visible != mVisible.end() && visible->second.action == inAction)
		mVisible.erase(visible);
	// Keys that come and go without end are not all remembered: past the bound, a key that
	// leaves while dimmed may come back online with its dimmed image until VLC goes away again.
	if (mDimmed.size() > kMaxRemembered)
		mDimmed.erase(inContext);
}

void OfflineLook::show(DeckOutput& inDeck, bool inOffline)
{
	for (const auto& [context, visible] : mVisible)
	{
		if (inOffline)
			dim(inDeck, context, visible);
		else if (mDimmed.count(context) != 0)
			restore(inDeck, context);
	}
}

void OfflineLook::dim(DeckOutput& inDeck, const std::string& inContext, const Visible& inKey)
{
	// An action without an image of its own keeps the manifest's.
	const std::string image = mImages.forAction(inKey.action);
	if (!image.empty())
	{
		inDeck.send(KeyCommand{KeyCommand::Kind::Image, inContext, image, 0, nullptr, nullptr});
		mDimmed.insert(inContext);
	}
	if (inKey.row == nullptr)
		return;
	if (inKey.row->showsPlayState)
		inDeck.send(KeyCommand{KeyCommand::Kind::State, inContext, "", 0, nullptr, nullptr});
	else if (inKey.row->showsValue)
		inDeck.send(KeyCommand{KeyCommand::Kind::Title, inContext, "", 0, nullptr, nullptr});
}

void OfflineLook::restore(DeckOutput& inDeck, const std::string& inContext)
{
	inDeck.send(KeyCommand{KeyCommand::Kind::Image, inContext, "", 0, nullptr, nullptr});
	mDimmed.erase(inContext);
}
