// The browser runner: one engine with the SDL backends on the page's canvas,
// the frame loop on the browser's animation frames, stored settings in
// IndexedDB (through the page's mounted data folder), links into new tabs,
// the page's visibility as background and foreground, the browser's back as
// the back key, data packages that come late asked of the page, log lines on
// the console by weight, the script driver with the trace on the console,
// and the browser's microphone (web_capture.h).
//
// A scripted run plays like a headless desktop run (frames of exactly one
// interval, the virtual audio, seed 1 unless given) so that its trace can be
// compared with the desktop's (its microphone the virtual one); it runs
// several frames per animation frame.
//
// Limitations: no backend flags: the accelerated (WebGL) renderer always,
// and a page without a sound device runs on the virtual audio, said in the
// log; single touch.
// Dependencies: Emscripten, its SDL2 stack, the SDL and headless backends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/engine.h"

namespace engine {

struct WebOptions {
    std::string appName = "lenteramengaji";
    std::string resources = "/res";  // where the data package is mounted
    std::string dataDir = "/data";   // the IndexedDB-backed folder
    std::string script;              // a script name under <resources>/scripts, "" = none
    bool trace = false;              // trace lines on the console
    bool seedGiven = false;
    uint64_t seed = 1;
};

// Reads the page's arguments (--script NAME, --trace, --seed N). False with
// `error` on a bad one. A script name is a plain file name: letters, digits,
// '.', '_' and '-', not starting with '.'.
bool parseWebArgs(const std::vector<std::string>& args, WebOptions& options, std::string& error);
bool isPlainScriptName(const std::string& name);

struct WebHooks {
    std::function<std::unique_ptr<Application>()> makeApp;
    std::function<void(EngineConfig&)> configure;  // the application's own services
};

// Starts the app and hands the frame loop to the browser; returns at once
// (0) or on a failure to start (non-zero). The page hears the end through
// Module.lmFinished(status, exitRequested).
int runWeb(const WebOptions& options, const WebHooks& hooks);
// Tells the page that the run ended before it started (a bad argument).
void reportWebEnd(int status);

}  // namespace engine
