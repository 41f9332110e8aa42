// Which pictures each scene has decoded while it runs: the large ones of
// the scenes its buttons and timers open, so that the frame that brings one
// in does not decode them (a full-screen background takes a frame or more).
#pragma once

#include <map>
#include <string>
#include <vector>

// Scene class -> resource paths, for the texture cache's decoding ahead.
std::map<std::string, std::vector<std::string>> decodeAheadPlan();
// The pictures `sceneClass` shows first, for a scene that knows which one
// it opens only when it is built (the level choice and its game).
std::vector<std::string> decodeAheadPictures(const std::string& sceneClass);
