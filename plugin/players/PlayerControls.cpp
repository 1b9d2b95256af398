/*
 * Joins one player to the keys and dials that use it. Presses become jobs on the player's queue; a
 * job sends its request, and answered() spreads the outcome: the look first, then after a success
 * the view, keys, dials, cover art and playlist, and at the end the connection feedback. Polls
 * finish in the same answered(). mAnswersMutex guards the followed controls and the look, and is
 * held in short stretches so that art and playlist are fetched without it. Queued jobs capture
 * this, so the object has to outlive them.
 */
#include "plugin/players/PlayerControls.h"

#include <chrono>
#include <optional>
#include <set>

#include "host/ESDConnectionManager.h"
#include "plugin/controls/Controls.h"
#include "plugin/deck/ArtDecoder.h"
#include "plugin/deck/DialController.h"
#include "plugin/players/StatusPolling.h"
#include "plugin/players/WaitingPresses.h"

// mKeys and mLook read the members, as the parameters have been moved from by then; mPlayer and
// mShared therefore have to be declared before them in the class.
PlayerControls::PlayerControls(std::shared_ptr<VlcPlayer> inPlayer, Shared inShared)
    : mPlayer(std::move(inPlayer)), mShared(std::move(inShared)), mKeys(mPlayer->view(), mShared.deck),
      mLook(mShared.images)
{
	mDials = std::make_unique<DialController>(
	    // A turn goes by the dial's own label, which its drop report must give back.
	    DialController::Hooks{[this](const std::string& inLabel, std::function<void()> inJob) {
		                          return mPlayer->queue().post(inLabel, std::move(inJob));
	                          },
	                          [this](const std::string& inLabel, const Request& inRequest) {
		                          sendRequest(labelOf(inLabel), inRequest);
	                          }},
	    mPlayer->view(), mShared.deck);
}

PlayerControls::~PlayerControls()
{
	// Stops the player while the members that its jobs use still exist.
	stop();
}

void PlayerControls::stop()
{
	mPlayer->stop();
}

void PlayerControls::appear(const std::string& inAction, const std::string& inContext,
                            const nlohmann::json& inSettings, ConnectionHealth::Clock::time_point inNow,
                            const std::function<void()>& inAsk)
{
	// The keys and the caller's inAsk run before mAnswersMutex is taken, so inAsk may itself lead
	// to code that locks it.
	mKeys.appear(inAction, inContext, inSettings, sink(), inNow);
	postArtFetch(inAction, inSettings);
	if (inAsk)
		inAsk();
	// Adding the key and giving it its look happen under one lock, so a look change on another
	// thread cannot slip in between and leave the new key with the old one.
	std::lock_guard<std::mutex> lock(mAnswersMutex);
	mFollowed.add(inAction, inContext);
	// A key that appears while VLC is away shows it from the start.
	mLook.keyAppeared(*mShared.deck, inContext, inAction, mPlayer->look() == ConnectionHealth::Look::Offline);
	mDials->appear(inAction, inContext, inSettings);
	mPlayer->controlAppeared(inContext);
}

void PlayerControls::postArtFetch(const std::string& inAction, const nlohmann::json& inSettings)
{
	// Asks for the art through the queue straight away, rather than leaving the key without it
	// until the next status.
	if (inAction == ControlIds::kTitle && KeySettings::read(inSettings).coverArt)
		mPlayer->queue().post(labelOf("cover art"), [this]() { fetchArt(); });
}

void PlayerControls::fetchArt()
{
	ArtDecoder& decoder = *mShared.art;
	// The same id goes to decode() and idle(), which ties the wait below to this player's images.
	const std::string owner = mPlayer->id();
	mKeys.fetchArt(mPlayer->vlc(), sink(), [&decoder, owner](std::string inBytes, ArtDecoder::Done inShow) {
		decoder.decode(owner, std::move(inBytes), std::move(inShow));
	});
	// The answer's own frames follow the art as long as no request waits; one that waits goes
	// first, and the art shows when it is ready.
	mPlayer->queue().waitUnlessQueued([&decoder, &owner]() { return decoder.idle(owner); });
}

void PlayerControls::disappear(const std::string& inAction, const std::string& inContext)
{
	// Keys and dials both let go of the control before the playlist check at the end, which would
	// otherwise still count it.
	mKeys.disappear(inContext);
	std::lock_guard<std::mutex> lock(mAnswersMutex);
	mFollowed.remove(inAction, inContext);
	mLook.keyDisappeared(inContext, inAction);
	mDials->disappear(inContext);
	mShared.deck->forget(inContext);
	mPlayer->controlDisappeared(inContext);
	// The last control that showed the playlist has gone: it is not kept for none.
	if (!mKeys.showsPlaylist() && !mDials->showsPlaylist())
		mKeys.forgetPlaylist();
}

void PlayerControls::changeSettings(const std::string& inAction, const std::string& inContext,
                                    const nlohmann::json& inSettings, ConnectionHealth::Clock::time_point inNow)
{
	mKeys.changeSettings(inContext, inSettings, sink(), inNow);
	mDials->changeSettings(inContext, inSettings);
	// The new settings may just have switched cover art on.
	postArtFetch(inAction, inSettings);
}

void PlayerControls::keyDown(const std::string& inAction, const std::string& inContext,
                             const nlohmann::json& inPayload, int inTimes)
{
	if (!KeyActions::handles(inAction) && !KeyActions::isBasic(inAction))
		return;
	const std::string label = labelOf("key press " + inAction + " on " + inContext);
	const bool sums = KeyActions::sums(inAction);
	if (!sums)
	{
		// An action that does not sum gets a job for each press: with inTimes 3 there are three
		// jobs of one press each, and with 0 none.
		for (int time = 0; time < inTimes; ++time)
			mPlayer->queue().post(label, [this, inAction, inContext, payload = inPayload]() {
				press(inAction, inContext, payload, 1);
			});
		return;
	}
	// Only an add() that returns true queues a job. That job reads its count through take() when
	// it runs, not now, so presses added while it waits go out in the same request.
	if (!mShared.waiting->add(label, inTimes))
		return;
	mPlayer->queue().post(label, [this, inAction, inContext, label, payload = inPayload]() {
		press(inAction, inContext, payload, mShared.waiting->take(label));
	});
}

void PlayerControls::rotate(const std::string& inAction, const std::string& inContext,
                            const nlohmann::json& inPayload)
{
	mDials->rotate(inAction, inContext, inPayload);
}

void PlayerControls::dialDown(const std::string& inAction, const std::string& inContext)
{
	mDials->press(inAction, inContext);
}

void PlayerControls::tap(const std::string& inAction, const std::string& inContext)
{
	mDials->tap(inAction, inContext);
}

void PlayerControls::poll(ConnectionHealth::Clock::time_point inNow)
{
	if (mPlayer->pollDue(inNow))
		mPlayer->postDuePoll(showPoll());
}

void PlayerControls::refresh()
{
	// Goes without the pollDue() check that poll() makes.
	mPlayer->postPoll(showPoll());
}

VlcPlayer::Show PlayerControls::showPoll()
{
	return [this](const VlcAnswer& inAnswer, bool inLookChanged) {
		answered(mPlayer->pollLabel(), inAnswer, inLookChanged);
	};
}

void PlayerControls::pollNow()
{
	// Used while following a press, which already runs as a job on the queue, so the status is
	// read right here instead of being posted behind other jobs.
	if (!mPlayer->vlc().hasPasswordSet())
		return;
	bool changed = false;
	const VlcAnswer answer = mPlayer->readStatus(changed);
	answered(mPlayer->pollLabel(), answer, changed);
}

void PlayerControls::vlcEnded()
{
	std::lock_guard<std::mutex> lock(mAnswersMutex);
	if (mPlayer->vlcEnded())
		showLook();
}

bool PlayerControls::ticks() const
{
	return mKeys.ticks() || mDials->hasDials();
}

void PlayerControls::tick(ConnectionHealth::Clock::time_point inNow)
{
	mKeys.tick(inNow, sink());
	mDials->showTime(inNow);
}

void PlayerControls::dropped(const std::string& inLabel)
{
	// The result is ignored on purpose: the dropped job will not collect its presses, and left in
	// place they would be counted for a later one.
	mShared.waiting->take(inLabel);
	mDials->forgetDropped(inLabel);
}

void PlayerControls::press(const std::string& inAction, const std::string& inContext,
                           const nlohmann::json& inPayload, int inTimes)
{
	// pressBasic() is tried first; when neither call gives a press, the job ends without a
	// request.
	std::optional<KeyActions::Press> press = mKeys.pressBasic(inAction, inPayload, inTimes);
	if (!press)
		press = mKeys.press(inAction, inContext, inPayload, sink(), mPlayer->view()->now(), inTimes);
	if (!press)
		return;
	// Read before sending, because sendRequest() already feeds the answer into the view and the
	// state from before the press would be lost.
	const StatusPolling::ItemAndState before = StatusPolling::itemAndState(*mPlayer->view());
	const bool sent = sendRequest(labelOf(press->label), press->request);
	// A press that failed says so on its key, as the application's own actions do.
	if (!sent && mShared.connection() != nullptr)
		mShared.connection()->ShowAlertForContext(inContext);
	if (!sent || !KeyActions::movesPlayer(inAction))
		return;
	// Runs within the press's own job, so the pauses go through the queue, which can cut them
	// short for a waiting request.
	StatusPolling::follow(
	    before, *mPlayer->view(),
	    [this](std::chrono::milliseconds inPause) { return mPlayer->queue().pauseUnlessQueued(inPause); },
	    [this]() { pollNow(); });
}

bool PlayerControls::sendRequest(const std::string& inLabel, const Request& inRequest)
{
	nlohmann::json response;
	const bool success = inRequest(mPlayer->vlc(), response);
	// No look change is known at this point, hence false; answered() finds out through
	// succeeded(). A failed press is not counted as a failed status request here.
	answered(inLabel, VlcAnswer::of(success, response), false);
	return success;
}

void PlayerControls::answered(const std::string& inLabel, const VlcAnswer& inAnswer, bool inLookChanged)
{
	ESDConnectionManager* connection = mShared.connection();
	// Lives until the method returns, so the frames sent below fall into one group. It stays empty
	// without a connection.
	std::optional<ESDConnectionManager::FrameGroup> together;
	if (connection != nullptr)
		together.emplace(*connection);

	{
		// The block ends the lock before showStatus(), which takes mAnswersMutex itself; one
		// thread cannot lock a std::mutex twice.
		std::lock_guard<std::mutex> lock(mAnswersMutex);
		// The player's health has taken a poll's outcome; a press's success counts too.
		const bool succeeded = inAnswer.success && mPlayer->succeeded();
		// A poll brings its look change in inLookChanged, while that of a press shows in
		// succeeded().
		if (inLookChanged || succeeded)
			showLook();
	}
	if (inAnswer.success)
	{
		// Comes first, as it feeds the view that keys and dials read.
		showStatus(inAnswer.status);
		fetchArt();
		// The playlist for the keys and dials that show it, when it may have changed.
		mKeys.fetchPlaylist(mPlayer->vlc(), sink(), mDials->showsPlaylist());
		// The dials were already shown the status in showStatus(); they are shown it again now
		// that the playlist may have arrived.
		mDials->showStatus(mPlayer->view()->now());
	}
	// Reached after failures too, so the feedback hears of both outcomes.
	std::lock_guard<std::mutex> lock(mAnswersMutex);
	const std::string host = mPlayer->vlc().host();
	const std::string port = mPlayer->vlc().port();
	mPlayer->feedback().answered(inLabel, inAnswer, host, port);
}

void PlayerControls::showStatus(const VlcStatus& inStatus)
{
	// Every state other than Playing gives 0.
	const int state = inStatus.playState() == Playing ? 1 : 0;
	std::lock_guard<std::mutex> lock(mAnswersMutex);
	// The one place where the player's view is fed; every key and dial reads it.
	const PlayerView::TimePoint now = mPlayer->view()->now();
	// The view takes the status before dials and keys refresh from it, and all three get the same
	// time.
	mPlayer->view()->show(inStatus, now);
	mDials->showStatus(now);
	mKeys.refresh(now, sink());
	mShared.deck->sendStates(state, mFollowed.playKeys());
	// Keys whose title mKeys handles are left out, or the plain title would replace theirs.
	std::set<std::string> titleContexts;
	for (const std::string& context : mFollowed.titleKeys())
		if (!mKeys.showsTitleOf(context))
			titleContexts.insert(titleContexts.end(), context);
	mShared.deck->sendTitles(inStatus.displayTitle(), titleContexts);
}

// Expects mAnswersMutex to be held, as it reads mFollowed without locking.
void PlayerControls::showLook()
{
	// Only this player's controls change their look; they show all they show again with the
	// next status.
	for (const std::string& context : mFollowed.visible())
		mShared.deck->forget(context);
	const bool offline = mPlayer->look() == ConnectionHealth::Look::Offline;
	// Drops the old status before the dials are told, so that it is not taken for a current one.
	if (offline)
		mPlayer->view()->forgetStatus();
	mLook.show(*mShared.deck, offline);
	mDials->showOffline(offline);
}

KeyActions::Sink PlayerControls::sink() const
{
	return mShared.deck->sink();
}
