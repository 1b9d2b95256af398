#include "player/VlcAspectRatios.h"

const std::vector<VlcAspectRatios::Ratio>& VlcAspectRatios::all()
{
	static const std::vector<Ratio> kRatios = {
		{"1:1", "1:1"},   {"4:3", "4:3"},         {"5:4", "5:4"},         {"16:9", "16:9"},
		{"16:10", "16:10"}, {"221:100", "2.21:1"}, {"235:100", "2.35:1"}, {"239:100", "2.39:1"},
	};
	return kRatios;
}

bool VlcAspectRatios::isValid(const std::string& inValue)
{
	if (inValue == kDefault)
		return true;
	for (const Ratio& ratio : all())
		if (inValue == ratio.value)
			return true;
	return false;
}

std::string VlcAspectRatios::next(const std::string& inValue)
{
	const std::vector<Ratio>& ratios = all();
	for (std::size_t i = 0; i < ratios.size(); ++i)
		if (inValue == ratios[i].value)
			return i + 1 < ratios.size() ? ratios[i + 1].value : kDefault;
	return ratios.front().value;
}

std::string VlcAspectRatios::label(const std::string& inValue)
{
	for (const Ratio& ratio : all())
		if (inValue == ratio.value)
			return ratio.label;
	return inValue;
}
