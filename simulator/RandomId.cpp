#include "RandomId.h"

#include <random>

std::string randomId()
{
	static const char digits[] = "0123456789ABCDEF";
	std::random_device source;
	std::uniform_int_distribution<int> digit(0, 15);
	std::string id;
	for (int i = 0; i < 32; ++i)
		id += digits[digit(source)];
	return id;
}
