// The level's weathers, in the order the weather button cycles them. Stored in saved pictures as
// these integers: never renumber.
#pragma once

namespace zoravel {

enum class WeatherStatus : int { Cloud = 0, Rain = 1, Lightning = 2, Snow = 3, Hail = 4 };

// A value read from a file may name no weather at all.
inline bool IsWeather(WeatherStatus s) { return static_cast<int>(s) >= 0 && static_cast<int>(s) <= 4; }

}  // namespace zoravel
