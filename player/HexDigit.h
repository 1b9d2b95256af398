#pragma once

// The value of a hexadecimal digit of either case, or -1 for any other byte.
//
//     HexDigit::value('b')   // 11
namespace HexDigit
{
inline int value(char inByte)
{
	if (inByte >= '0' && inByte <= '9')
		return inByte - '0';
	if (inByte >= 'a' && inByte <= 'f')
		return inByte - 'a' + 10;
	if (inByte >= 'A' && inByte <= 'F')
		return inByte - 'A' + 10;
	return -1;
}
}
