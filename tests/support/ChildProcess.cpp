#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
// The environment of the test with the extra "NAME=value" entries put over it.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra)
{
	std::map<std::string, std::string> byName;
	std::vector<std::string> order;
	const auto add = [&](const std::string& entry) {
		const std::string name = entry.substr(0, entry.find('='));
		if (byName.find(name) == byName.end())
			order.push_back(name);
		byName[name] = entry;
	};
	for (char** entry = environ; *entry != nullptr; ++entry)
		add(*entry);
	for (const std::string& entry : extra)
		add(entry);
	std::vector<std::string> merged;
	for (const std::string& name : order)
		merged.push_back(byName[name]);
	return merged;
}

// A pipe whose ends no spawned child inherits.
bool closeOnExecPipe(int fds[2])
{
#if defined(__APPLE__)
	// macOS has no pipe2. Between pipe and fcntl another thread's child could inherit the
	// ends, so every child is spawned with POSIX_SPAWN_CLOEXEC_DEFAULT as well (spawnFlags).
	if (::pipe(fds) != 0)
		return false;
	for (int i = 0; i < 2; ++i)
		::fcntl(fds[i], F_SETFD, FD_CLOEXEC);
	return true;
#else
	return ::pipe2(fds, O_CLOEXEC) == 0;
#endif
}

// The spawn flags of every child: on macOS, that it inherits only the descriptors that
// the file actions give it.
short spawnFlags()
{
#if defined(__APPLE__)
	return POSIX_SPAWN_CLOEXEC_DEFAULT;
#else
	return 0;
#endif
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
	std::vector<char*> result;
	for (std::string& s : strings)
		result.push_back(s.data());
	result.push_back(nullptr);
	return result;
}
}

struct ChildProcess::Impl
{
	pid_t pid = -1;
	bool reaped = false;
	int status = 0;
	int outFd = -1;
	int errFd = -1;
	std::thread reader;

	mutable std::mutex mutex;
	std::string out;
	std::string err;
	bool stopReading = false;

	void readOutput()
	{
		pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
		while (fds[0].fd >= 0 || fds[1].fd >= 0)
		{
			const int ready = poll(fds, 2, 50);
			if (ready < 0 && errno == EINTR)
				continue;
			if (ready <= 0)
			{
				// Quiet pipes after the child has ended: whatever still holds them open
				// is not the child.
				std::lock_guard<std::mutex> lock(mutex);
				if (stopReading)
					break;
				continue;
			}
			for (pollfd& fd : fds)
			{
				if (fd.fd < 0 || fd.revents == 0)
					continue;
				char buffer[4096];
				const ssize_t n = read(fd.fd, buffer, sizeof buffer);
				if (n > 0)
				{
					std::lock_guard<std::mutex> lock(mutex);
					(&fd == &fds[0] ? out : err).append(buffer, static_cast<std::size_t>(n));
				}
				else if (n == 0 || errno != EINTR)
				{
					fd.fd = -1;
				}
			}
		}
	}

	void reap(int options)
	{
		if (pid <= 0 || reaped)
			return;
		pid_t result;
		do
			result = waitpid(pid, &status, options);
		while (result < 0 && errno == EINTR);
		if (result == pid)
		{
			reaped = true;
			{
				std::lock_guard<std::mutex> lock(mutex);
				stopReading = true;
			}
			if (reader.joinable())
				reader.join();
		}
	}
};

ChildProcess::ChildProcess(const std::string& executable, const std::vector<std::string>& arguments,
                           const std::string& workingDirectory,
                           const std::vector<std::string>& extraEnvironment)
	: mImpl(std::make_unique<Impl>())
{
	int outPipe[2];
	int errPipe[2];
	if (!closeOnExecPipe(outPipe))
		return;
	if (!closeOnExecPipe(errPipe))
	{
		::close(outPipe[0]);
		::close(outPipe[1]);
		return;
	}

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
	posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
	if (!workingDirectory.empty())
		posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

	std::vector<std::string> argv{executable};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	std::vector<std::string> envp = mergedEnvironment(extraEnvironment);
	std::vector<char*> argvPointers = pointers(argv);
	std::vector<char*> envpPointers = pointers(envp);

	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	posix_spawnattr_setflags(&attributes, spawnFlags());
	pid_t pid = -1;
	const int spawnError = posix_spawn(&pid, executable.c_str(), &actions, &attributes, argvPointers.data(),
	                                   envpPointers.data());
	posix_spawnattr_destroy(&attributes);
	posix_spawn_file_actions_destroy(&actions);
	::close(outPipe[1]);
	::close(errPipe[1]);
	if (spawnError != 0)
	{
		::close(outPipe[0]);
		::close(errPipe[0]);
		return;
	}
	mImpl->pid = pid;
	mImpl->outFd = outPipe[0];
	mImpl->errFd = errPipe[0];
	mImpl->reader = std::thread([impl = mImpl.get()] { impl->readOutput(); });
}

ChildProcess::~ChildProcess()
{
	if (mImpl->pid > 0 && !mImpl->reaped)
	{
		kill(mImpl->pid, SIGKILL);
		mImpl->reap(0);
	}
	if (mImpl->reader.joinable())
		mImpl->reader.join();
	if (mImpl->outFd >= 0)
		::close(mImpl->outFd);
	if (mImpl->errFd >= 0)
		::close(mImpl->errFd);
}

bool ChildProcess::started() const
{
	return mImpl->pid > 0;
}

pid_t ChildProcess::pid() const
{
	return mImpl->pid;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
	if (!started())
		return false;
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	while (!mImpl->reaped)
	{
		mImpl->reap(WNOHANG);
		if (mImpl->reaped)
			break;
		if (std::chrono::steady_clock::now() >= deadline)
		{
			kill(mImpl->pid, SIGKILL);
			mImpl->reap(0);
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}

bool ChildProcess::hasExited()
{
	mImpl->reap(WNOHANG);
	return mImpl->reaped;
}

int ChildProcess::exitStatus() const
{
	return mImpl->reaped && WIFEXITED(mImpl->status) ? WEXITSTATUS(mImpl->status) : -1;
}

int ChildProcess::terminatingSignal() const
{
	return mImpl->reaped && WIFSIGNALED(mImpl->status) ? WTERMSIG(mImpl->status) : 0;
}

void ChildProcess::sendSignal(int signalNumber)
{
	if (started() && !mImpl->reaped)
		kill(mImpl->pid, signalNumber);
}

std::string ChildProcess::standardOutput() const
{
	std::lock_guard<std::mutex> lock(mImpl->mutex);
	return mImpl->out;
}

std::string ChildProcess::standardError() const
{
	std::lock_guard<std::mutex> lock(mImpl->mutex);
	return mImpl->err;
}
