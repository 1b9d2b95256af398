#if defined(__linux__) || defined(__APPLE__)

// The files of the platform layer on the systems alike in them: Linux and macOS.

#include "host/ESDPlatform.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The part of a path before its last '/', or empty text for a name alone.
std::string folderOf(const std::string& inPath)
{
	const std::size_t slash = inPath.rfind('/');
	return slash == std::string::npos ? std::string() : inPath.substr(0, slash);
}

bool writeAll(int inDescriptor, const std::string& inContents)
{
	std::size_t written = 0;
	while (written < inContents.size())
	{
		const ssize_t step = ::write(inDescriptor, inContents.data() + written, inContents.size() - written);
		if (step < 0 && errno == EINTR)
			continue;
		if (step <= 0)
			return false;
		written += static_cast<std::size_t>(step);
	}
	return true;
}

// Writes, flushes to the disk and closes; the descriptor is closed either way.
bool writeAndClose(int inDescriptor, const std::string& inContents)
{
	const bool written = writeAll(inDescriptor, inContents) && ::fsync(inDescriptor) == 0;
	return ::close(inDescriptor) == 0 && written;
}

// A rename is kept across a crash once its folder is flushed too.
void flushFolder(const std::string& inFolder)
{
	const int folder = ::open(inFolder.empty() ? "." : inFolder.c_str(), O_RDONLY | O_CLOEXEC);
	if (folder < 0)
		return;
	::fsync(folder);
	::close(folder);
}
}

ESDPlatform::FileRead ESDPlatform::ReadWholeFile(const std::string& inPath, std::size_t inLimit,
                                                 std::string& outContents)
{
	outContents.clear();
	const int file = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
	if (file < 0)
		return errno == ENOENT ? FileRead::Missing : FileRead::Unreadable;
	struct stat status
	{
	};
	bool read = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
	            static_cast<unsigned long long>(status.st_size) <= inLimit;
	char buffer[16384];
	while (read)
	{
		const ssize_t step = ::read(file, buffer, sizeof buffer);
		if (step < 0 && errno == EINTR)
			continue;
		if (step <= 0)
		{
			read = step == 0;
			break;
		}
		outContents.append(buffer, static_cast<std::size_t>(step));
		read = outContents.size() <= inLimit;
	}
	::close(file);
	if (!read)
		outContents.clear();
	return read ? FileRead::Read : FileRead::Unreadable;
}

bool ESDPlatform::MakeFolderOf(const std::string& inPath)
{
	const std::string folder = folderOf(inPath);
	if (folder.empty())
		return true;
	for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
	{
		const std::string step = folder.substr(0, slash);
		if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
			return false;
		if (slash == std::string::npos)
			break;
	}
	struct stat status
	{
	};
	return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

ESDPlatform::FileCreate ESDPlatform::CreateNewFile(const std::string& inPath, const std::string& inContents)
{
	const int file = ::open(inPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (file < 0)
		return errno == EEXIST ? FileCreate::Exists : FileCreate::Failed;
	if (writeAndClose(file, inContents))
	{
		flushFolder(folderOf(inPath));
		return FileCreate::Created;
	}
	::unlink(inPath.c_str());
	return FileCreate::Failed;
}

bool ESDPlatform::ReplaceFile(const std::string& inPath, const std::string& inContents)
{
	// mkstemp makes the file for the user alone (0600) under a name no one else has.
	std::string temporary = inPath + ".XXXXXX";
	const int file = ::mkstemp(temporary.data());
	if (file < 0)
		return false;
	::fcntl(file, F_SETFD, FD_CLOEXEC);
	if (!writeAndClose(file, inContents) || ::rename(temporary.c_str(), inPath.c_str()) != 0)
	{
		::unlink(temporary.c_str());
		return false;
	}
	flushFolder(folderOf(inPath));
	return true;
}

#endif
