#pragma once

#include <chrono>
#include <thread>

// Looks at a condition every millisecond until it holds or a (generous) time limit runs out,
// for state that another thread changes without telling anyone.
//
//     ASSERT_TRUE(pollUntil([&]() { return calls.load() >= 3; }));
//
// True once the condition holds; false when the limit ran out first.
template <typename Condition>
bool pollUntil(Condition inCondition, std::chrono::steady_clock::duration inLimit = std::chrono::seconds(10))
{
	const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + inLimit;
	while (!inCondition())
	{
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}
