/*
 * Ties one VLC's client, queue, health and settings together and keeps at most one status poll
 * waiting. A poll goes through post() into the queue; its job reads the status, gives the outcome
 * to the health and then calls the caller's show. mMutex guards the health, the applied settings,
 * the burst and the controls. mPollQueued is atomic instead, as posting threads, the job and the
 * drop handler change it without that lock.
 */
#include "plugin/players/VlcPlayer.h"

#include <utility>

#include "plugin/players/RequestPool.h"
#include "plugin/players/VlcAddress.h"

VlcPlayer::VlcPlayer(const PlayerSettings& inSettings, RequestPool& inPool, const Setup& inSetup)
    : mId(inSettings.id), mVlc(inSetup.exchangeTimeLimit),
      mQueue(inPool.makeQueue(inSetup.maxPending, inSetup.maxAge, dropHandler(inSetup.dropped), inSetup.now)),
      mView(std::make_shared<PlayerView>(inSetup.now)), mFeedback(inSetup.connection, inSettings.id, inSetup.vlcRunsHere),
      mNow(inSetup.now), mHealth(inSetup.probeInterval)
{
	if (inSetup.pause)
		mQueue->setPauser(inSetup.pause);
	apply(inSettings);
}

VlcPlayer::~VlcPlayer()
{
	// Its last owner may be a job of its own, on the pool: no waiting here.
	mQueue->close();
}

std::string VlcPlayer::labelOf(const std::string& inWhat) const
{
	return mId.empty() ? inWhat : inWhat + " of player " + mId;
}

bool VlcPlayer::apply(const PlayerSettings& inSettings, Clock::time_point inNow)
{
	// This apply locks mMutex itself, and std::mutex is not recursive: it must return before the
	// lock is taken here.
	const bool changed = apply(inSettings);
	std::lock_guard<std::mutex> lock(mMutex);
	// Keys that appear together each ask for the settings: their answers make one request.
	return mBurst.answered(inNow, changed, mVlc.hasPasswordSet());
}

void VlcPlayer::askedForSettings(Clock::time_point inNow)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mBurst.asked(inNow);
}

bool VlcPlayer::isLocal() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return isThisComputer(mApplied.host);
}

bool VlcPlayer::apply(const PlayerSettings& inSettings)
{
	std::lock_guard<std::mutex> lock(mMutex);
	// Compared before mApplied is overwritten. Unchanged settings leave the health as it is, so
	// saving them again does not end a pause.
	const bool changed = !mApplied.sameEndpoint(inSettings);
	mApplied = inSettings;
	mVlc.setEndpoint(inSettings.host, inSettings.port, inSettings.password);
	if (changed)
		mHealth.resume();
	return changed;
}

PlayerSettings VlcPlayer::settings() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mApplied;
}

void VlcPlayer::controlAppeared(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mControls.insert(inContext);
}

void VlcPlayer::controlDisappeared(const std::string& inContext)
{
	std::lock_guard<std::mutex> lock(mMutex);
	mControls.erase(inContext);
}

std::set<std::string> VlcPlayer::controls() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	// A copy, which the caller can walk while controls come and go.
	return mControls;
}

bool VlcPlayer::pollDue(Clock::time_point inNow) const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return !mControls.empty() && mVlc.hasPasswordSet() && mHealth.pollDue(inNow);
}

bool VlcPlayer::postPoll(Show inShow)
{
	return post(std::move(inShow), false);
}

bool VlcPlayer::postDuePoll(Show inShow)
{
	return post(std::move(inShow), true);
}

bool VlcPlayer::post(Show inShow, bool inWhileDue)
{
	// Without a password there is nothing to ask.
	if (!mVlc.hasPasswordSet() || mPollQueued.exchange(true))
		return false;
	const bool posted = mQueue->post(pollLabel(), [this, inWhileDue, show = std::move(inShow)]() {
		// Cleared before the exchange, so that a poll asked for while this one runs is queued and
		// brings a newer status.
		mPollQueued.store(false);
		if (!mVlc.hasPasswordSet() || (inWhileDue && !pollDue(mNow())))
			return;
		bool changed = false;
		const VlcAnswer answer = readStatus(changed);
		show(answer, changed);
	});
	// A refused job never runs to clear the flag, and a flag left set would turn away every later
	// poll.
	if (!posted)
		mPollQueued.store(false);
	return posted;
}

PlayerQueue::DropHandler VlcPlayer::dropHandler(PlayerQueue::DropHandler inOwners)
{
	return [this, owners = std::move(inOwners)](const std::string& inLabel, PlayerQueue::Drop inReason) {
		// A dropped poll never reaches its own clearing either; the label tells it from the other
		// requests.
		if (inLabel == pollLabel())
			mPollQueued.store(false);
		if (owners)
			owners(inLabel, inReason);
	};
}

VlcAnswer VlcPlayer::readStatus(bool& outLookChanged)
{
	VlcAnswer answer;
	// The exchange runs without mMutex, so look() or controls() need not wait for VLC.
	answer.success = mVlc.readStatus(answer.status, answer.failure);
	outLookChanged = statusAnswered(answer);
	return answer;
}

bool VlcPlayer::statusAnswered(const VlcAnswer& inAnswer)
{
	std::lock_guard<std::mutex> lock(mMutex);
	if (inAnswer.success)
		return mHealth.succeeded();
	// A refused password is no passing fault: the look shows it at once.
	return mHealth.statusFailed(mNow(), inAnswer.passwordRefused());
}

bool VlcPlayer::succeeded()
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mHealth.succeeded();
}

bool VlcPlayer::vlcEnded()
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mHealth.vlcEnded();
}

void VlcPlayer::resume()
{
	std::lock_guard<std::mutex> lock(mMutex);
	mHealth.resume();
}

ConnectionHealth::Look VlcPlayer::look() const
{
	std::lock_guard<std::mutex> lock(mMutex);
	return mHealth.look();
}

void VlcPlayer::stop()
{
	// Called without mMutex: the job in flight may need it in pollDue() or statusAnswered(), and
	// waiting here with it held would deadlock.
	mQueue->stop();
}
