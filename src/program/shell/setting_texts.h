// The texts the kept settings are written in: whole integers and finite numbers in
// the C locale's form, and "true" or "false".
#pragma once

#include <cstdint>
#include <string>

// False (and `value` unchanged) unless the whole text is the number.
bool ParseInteger(const std::string& text, std::int64_t& value);
bool ParseNumber(const std::string& text, double& value);
// The shortest text that reads back as the same double.
std::string NumberText(double value);

bool ParseBool(const std::string& text, bool& value);
std::string BoolText(bool value);
