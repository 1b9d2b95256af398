#include "plugin/DialController.h"

#include <algorithm>
#include <utility>

#include "host/EPLJSONUtils.h"
#include "plugin/ControlSettings.h"
#include "plugin/DialTicks.h"

using nlohmann::json;

namespace
{
// The label of a dial's turn request, followed by the dial's context.
const std::string kDialTurnLabel = "dial turn on ";

// A turn's worth beyond which nothing changes any more: far past both ends of VLC's
// volume scale and of any item's length.
const long long kLargestDialTurn = 1 << 24;
}

DialController::DialController(Hooks inHooks, std::shared_ptr<PlayerView> inView,
                               std::shared_ptr<DeckOutput> inDeck)
    : mHooks(std::move(inHooks)), mView(std::move(inView)), mDeck(std::move(inDeck))
{
}

bool DialController::isDial(const std::string& inAction)
{
	return dialOf(inAction) != nullptr;
}

const Control* DialController::dialOf(const std::string& inAction)
{
	const Control* control = Controls::find(inAction);
	return control != nullptr && control->dial ? control : nullptr;
}

// ---------------------------------------------------------------------------------------
// Events, on the event loop.

bool DialController::appear(const std::string& inAction, const std::string& inContext)
{
	const Control* dial = dialOf(inAction);
	if (dial == nullptr)
		return false;
	std::lock_guard<std::mutex> lock(mMutex);
	mDials[inContext] = dial;
	// The host shows the manifest's layout and items anew: the strip is to be sent again.
	mDeck->forget(inContext);
	mDeck->show(KeyCommand{KeyCommand::Kind::FeedbackLayout, inContext, DialActions::kStripLayout, 0, nullptr, nullptr});
	if (mOffline || mView->read([](const PlayerView::State& inState) { return inState.known; }))
		showStrip(inContext, dial->turns, mView->now());
	return true;
}

bool DialController::disappear(const std::string& inContext)
{
	{
		std::lock_guard<std::mutex> lock(mTicksMutex);
		mTicks.erase(inContext);
	}
	std::lock_guard<std::mutex> lock(mMutex);
	return mDials.erase(inContext) != 0;
}

void DialController::rotate(const std::string& inAction, const std::string& inContext, const json& inPayload)
{
	const Control* dial = dialOf(inAction);
	if (dial == nullptr)
		return;
	// What one tick is worth: the one setting that the dial's row reads.
	const ControlSetting& step = dial->settings.front();
	json settings;
	EPLJSONUtils::GetObjectByName(inPayload, "settings", settings);
	// Each turn counts with the step its own event carries, summed in the dial's units.
	const long long amount = static_cast<long long>(EPLJSONUtils::GetIntByName(inPayload, "ticks", 0)) *
	                         ControlSettings::wholeNumber(settings, step);
	if (amount == 0)
		return;
	{
		// The turns of a dial that is not followed are not summed: nothing would forget them.
		std::lock_guard<std::mutex> lock(mMutex);
		if (mDials.count(inContext) == 0)
			return;
	}

	std::shared_ptr<DialTicks> ticks;
	{
		std::lock_guard<std::mutex> lock(mTicksMutex);
		std::shared_ptr<DialTicks>& entry = mTicks[inContext];
		if (!entry)
			entry = std::make_shared<DialTicks>();
		ticks = entry;
	}
	if (ticks->add(static_cast<int>(std::clamp(amount, -kLargestDialTurn, kLargestDialTurn))))
		postTurn(*dial, inContext, ticks);
}

void DialController::press(const std::string& inAction, const std::string& inContext)
{
	const Control* dial = dialOf(inAction);
	if (dial != nullptr)
		postAsk("dial press ", dial->turns.press, inAction, inContext);
}

void DialController::tap(const std::string& inAction, const std::string& inContext)
{
	const Control* dial = dialOf(inAction);
	if (dial != nullptr)
		postAsk("strip tap ", dial->turns.touch, inAction, inContext);
}

bool DialController::forgetDropped(const std::string& inLabel)
{
	if (inLabel.compare(0, kDialTurnLabel.size(), kDialTurnLabel) != 0)
		return false;
	std::lock_guard<std::mutex> lock(mTicksMutex);
	const auto found = mTicks.find(inLabel.substr(kDialTurnLabel.size()));
	if (found != mTicks.end())
		found->second->reset();
	return true;
}

// ---------------------------------------------------------------------------------------
// Requests, on the request worker.

void DialController::postAsk(const char* inWhat, DialActions::Ask (*inAsk)(PlayerView&), const std::string& inAction,
                             const std::string& inContext)
{
	if (inAsk == nullptr)
		return;  // the row's press or touch sends nothing
	mHooks.post(inWhat + inAction + " on " + inContext, [this, inAsk]() {
		const DialActions::Ask ask = inAsk(*mView);
		mHooks.request(ask.label, ask.request);
	});
}

void DialController::postTurn(const Control& inDial, const std::string& inContext,
                              const std::shared_ptr<DialTicks>& inTicks)
{
	const bool posted = mHooks.post(kDialTurnLabel + inContext, [this, dial = &inDial, inContext, inTicks]() {
		sendTurn(*dial, inTicks->take());
		if (inTicks->finish())
			postTurn(*dial, inContext, inTicks);
	});
	// Refused: the drop report has named it already, or the worker has stopped. Either
	// way the turns are gone and the next turn starts a request of its own.
	if (!posted)
		inTicks->reset();
}

void DialController::sendTurn(const Control& inDial, int inAmount)
{
	if (inAmount == 0)
		return;
	mHooks.request(inDial.label, inDial.turns.turn(inAmount, *mView));
}

// ---------------------------------------------------------------------------------------
// The strips.

void DialController::showStatus(Clock::time_point inNow)
{
	showTime(inNow);
}

void DialController::showTime(Clock::time_point inNow)
{
	std::lock_guard<std::mutex> lock(mMutex);
	showStrips(inNow);
}

bool DialController::hasDials() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return !mDials.empty();
}

void DialController::showOffline(bool inOffline)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mOffline = inOffline;
	showStrips(mView->now());
}

void DialController::showStrips(Clock::time_point inNow)
{
	if (!mOffline && !mView->read([](const PlayerView::State& inState) { return inState.known; }))
		return;
	for (const auto& [context, dial] : mDials)
		showStrip(context, dial->turns, inNow);
}

void DialController::showStrip(const std::string& inContext, const Row& inRow, Clock::time_point inNow)
{
	json strip = mOffline ? inRow.offlineStrip()
	                      : mView->read([&](const PlayerView::State& inState) { return inRow.strip(inState, inNow); });
	// The whole strip: a newer feedback may take the place of this one before it is sent.
	mDeck->show(KeyCommand{KeyCommand::Kind::Feedback, inContext, "", 0, std::move(strip), nullptr});
}
