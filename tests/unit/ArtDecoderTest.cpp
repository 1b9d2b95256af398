#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/deck/ArtDecoder.h"
#include "SerialQueue.h"

using namespace std::chrono_literals;

// The cover art is decoded off the player's queue: a request that waits behind the art's fetch
// runs while the picture is decoded, and without one the fetch's job waits for the image.
namespace
{
// A worker and a decoder wired as the plugin wires them, with a decode that the test lets go.
class DecodeBehindAWorker : public testing::Test
{
protected:
	void record(const std::string& inEvent)
	{
		std::lock_guard<std::mutex> lock(mutex);
		events.push_back(inEvent);
	}

	std::vector<std::string> recorded()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return events;
	}

	// The art's job: hands the bytes over, then waits as the plugin's answer does.
	void postArtJob()
	{
		worker.post("cover art", [this]() {
			decoder.decode("bytes", [this](std::string inImage) { record("shown " + inImage); });
			worker.waitUnlessQueued([this]() { return decoder.idle(); });
			record("art job ends");
		});
	}

	std::mutex mutex;
	std::vector<std::string> events;
	std::promise<void> decodeStarted;
	std::promise<void> letDecodeEnd;
	std::shared_future<void> decodeMayEnd = letDecodeEnd.get_future().share();
	SerialQueue worker{4, 60s, nullptr};
	ArtDecoder decoder{[this]() { worker.wake(); }, [this](const std::string& inBytes) {
		                   decodeStarted.set_value();
		                   decodeMayEnd.wait();
		                   return "image of " + inBytes;
	                   }};
};
}

TEST_F(DecodeBehindAWorker, APressWaitingBehindTheArtRunsWhileItIsDecoded)
{
	postArtJob();
	decodeStarted.get_future().wait();
	std::promise<void> pressAnswered;
	worker.post("key press", [&]() {
		record("press");
		pressAnswered.set_value();
	});
	// The decode is held until the press has run: a worker that waited for it would never get
	// there, and the test would end at this deadline.
	ASSERT_EQ(pressAnswered.get_future().wait_for(20s), std::future_status::ready);
	letDecodeEnd.set_value();
	worker.waitUntilIdle();
	decoder.waitUntilIdle();
	EXPECT_EQ(recorded(), (std::vector<std::string>{"art job ends", "press", "shown image of bytes"}));
}

TEST_F(DecodeBehindAWorker, WithNothingWaitingTheArtsJobEndsAfterTheImageShows)
{
	postArtJob();
	decodeStarted.get_future().wait();
	letDecodeEnd.set_value();
	worker.waitUntilIdle();
	EXPECT_EQ(recorded(), (std::vector<std::string>{"shown image of bytes", "art job ends"}));
}

TEST(ArtDecoder, ANewerPictureTakesThePlaceOfOneThatWaits)
{
	std::promise<void> started;
	std::promise<void> release;
	std::shared_future<void> released = release.get_future().share();
	std::mutex mutex;
	std::vector<std::string> shown;
	ArtDecoder decoder(nullptr, [&](const std::string& inBytes) {
		if (inBytes == "first")
		{
			started.set_value();
			released.wait();
		}
		return inBytes;
	});
	const auto show = [&](std::string inImage) {
		std::lock_guard<std::mutex> lock(mutex);
		shown.push_back(inImage);
	};
	decoder.decode("first", show);
	started.get_future().wait();
	decoder.decode("second", show);
	decoder.decode("third", show);
	EXPECT_FALSE(decoder.idle());
	release.set_value();
	decoder.waitUntilIdle();
	EXPECT_TRUE(decoder.idle());
	std::lock_guard<std::mutex> lock(mutex);
	EXPECT_EQ(shown, (std::vector<std::string>{"first", "third"}));
}
