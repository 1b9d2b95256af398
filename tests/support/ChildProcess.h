#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// Runs an executable as a child process for a test.
//
// - The child inherits the test's environment (sanitizer options included), plus any
//   "NAME=value" entries of `extraEnvironment`, which override inherited ones.
// - Standard input is /dev/null; standard output and standard error are captured
//   separately and are complete once waitForExit has returned.
// - The destructor kills a child that still runs and reaps it.
//
//   ChildProcess child(TestPaths::pluginExecutable(), {"-port", "1"});
//   ASSERT_TRUE(child.waitForExit(std::chrono::seconds(10)));
//   EXPECT_EQ(child.exitStatus(), 1);
//   EXPECT_EQ(child.standardError(), "");
class ChildProcess
{
public:
	ChildProcess(const std::string& executable, const std::vector<std::string>& arguments,
	             const std::string& workingDirectory = {},
	             const std::vector<std::string>& extraEnvironment = {});
	~ChildProcess();

	ChildProcess(const ChildProcess&) = delete;
	ChildProcess& operator=(const ChildProcess&) = delete;

	// False when the executable could not be started; the other accessors then report
	// nothing ran.
	bool started() const;
	pid_t pid() const;

	// Waits for the child to end. On expiry kills it (SIGKILL), reaps it and returns false.
	bool waitForExit(std::chrono::milliseconds timeout);
	bool hasExited();

	// Valid after waitForExit: the exit status when the child called exit, else -1;
	// the signal that ended it, else 0.
	int exitStatus() const;
	int terminatingSignal() const;

	void sendSignal(int signalNumber);

	std::string standardOutput() const;
	std::string standardError() const;

private:
	struct Impl;
	std::unique_ptr<Impl> mImpl;
};
