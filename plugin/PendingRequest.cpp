#include "plugin/PendingRequest.h"

bool PendingRequest::runUnlessOlderThan(Clock::duration inMaxAge)
{
	if (Clock::now() - handedOver > inMaxAge)
		return false;
	try
	{
		job();
	}
	catch (...)
	{
		// The job's own error; the jobs behind it still run.
	}
	return true;
}
