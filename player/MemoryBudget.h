#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

// The memory that the plugin as a whole gives the large things VLC may send: playlists (while
// read and while kept) and cover art (while fetched and decoded), for every player together.
// A read takes its share before it holds the bytes and is refused when the budget is spent,
// as an answer beyond its size limit is; the share goes back when the bytes do.
//
//     MemoryBudget& budget = MemoryBudget::plugin();
//     MemoryBudget::Share share = budget.take(3 * kMaxPlaylistBodySize);
//     if (!share) return refused();     // other players hold the budget now
//     ... read the playlist ...
//     share.shrinkTo(playlist.bytes());   // what is kept stays counted while it is kept
//
// Thread-safe.
class MemoryBudget
{
public:
	// The plugin's: what its 64 MB leave beside everything else it holds (under 8 MB).
	static constexpr std::uint64_t kPluginBytes = 48ull << 20;

	class Share
	{
	public:
		Share() = default;
		Share(Share&& inOther) noexcept;
		Share& operator=(Share&& inOther) noexcept;
		Share(const Share&) = delete;
		Share& operator=(const Share&) = delete;
		~Share();

		explicit operator bool() const { return mBudget != nullptr; }
		std::uint64_t bytes() const { return mBytes; }
		// Gives back what is beyond inBytes (never takes more).
		void shrinkTo(std::uint64_t inBytes);

	private:
		friend class MemoryBudget;
		Share(MemoryBudget* inBudget, std::uint64_t inBytes) : mBudget(inBudget), mBytes(inBytes) {}
		void giveBack();

		MemoryBudget* mBudget = nullptr;
		std::uint64_t mBytes = 0;
	};

	explicit MemoryBudget(std::uint64_t inBytes) : mBytes(inBytes) {}
	MemoryBudget(const MemoryBudget&) = delete;
	MemoryBudget& operator=(const MemoryBudget&) = delete;

	// The one budget of the process: the memory limit is the plugin's, not a player's.
	static MemoryBudget& plugin();

	// A share of inBytes, or an empty one when less than that is left.
	Share take(std::uint64_t inBytes);
	std::uint64_t taken() const;
	std::uint64_t size() const { return mBytes; }

private:
	void giveBack(std::uint64_t inBytes);

	const std::uint64_t mBytes;
	mutable std::mutex mMutex;
	std::uint64_t mTaken = 0;
};
