#pragma once

// The record kinds whose forms the handlers serve (a kind form's Tag).
namespace Custom::HandlerKinds {

inline constexpr int Biography = 2;
inline constexpr int Incident = 7;
inline constexpr int Committee = 9;
inline constexpr int Area = 10;
inline constexpr int Structure = 11;

} // namespace Custom::HandlerKinds
