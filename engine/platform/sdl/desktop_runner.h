// The desktop runner: command-line flags, then one engine with the backends
// they name (a window, or none at all when headless), the application's
// launch handler and the frame loop, until the application or the window
// ends it. Headless runs have no window and no sound device: the software
// renderer in memory, the virtual audio, frames of exactly one interval as
// fast as the machine goes, drawing only for screenshots; a script drives them.
// Limitations: one window; pages in web views only on X11 with the helper;
// a backend named on the command line that cannot start stops the run,
// nothing is swapped in; without a sound device the default audio falls
// back to the virtual one (Engine::soundUnavailable).
// Dependencies: SDL2, SDL2_image, the SDL, desktop and headless backends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/engine.h"

namespace engine {

struct DesktopOptions {
    std::string appName = "lenteramengaji";  // data folder name, and the window's class (WM_CLASS, app id)
    std::string title;                       // window title; "" = appName
    std::string icon;                        // window icon, a PNG under the resource root; "" = none
    int width = 1280, height = 768;          // device frame, pixels
    bool fullscreen = false;
    bool headless = false;
    bool engineTestScene = false;  // the engine's own test scene instead of the application
    bool seedGiven = false;
    uint64_t seed = 1;
    std::string dataDir;    // "" = defaultDataDir(appName)
    std::string resources;  // resource root
    std::string script;     // "" = none, "-" = standard input
    std::string trace;      // "" = none, "-" = standard output
    // Backends by name; "" = the mode's own (accelerated and sdl in a
    // window, software and virtual headless). parseDesktopArgs refuses
    // other names and pairs that a mode cannot have.
    std::string renderer;  // "software" or "accelerated"
    std::string audio;     // "sdl" or "virtual"
};

// The backends a run of `options` uses: the named ones, else the mode's own.
std::string rendererName(const DesktopOptions& options);
std::string audioName(const DesktopOptions& options);

enum class ParseOutcome { Run, Help, Version, Error };

// Reads the flags after the program name into `options` (whose fields hold
// the defaults). On Error, `error` is one line naming the flag.
ParseOutcome parseDesktopArgs(const std::vector<std::string>& args, DesktopOptions& options, std::string& error);
std::string desktopUsage(const std::string& program);
// $XDG_DATA_HOME/<app>, else ~/.local/share/<app> (the password database's
// home when HOME is unset); "" when there is no home at all.
std::string defaultDataDir(const std::string& appName);

struct DesktopHooks {
    // The application; null = the engine's test scene.
    std::function<std::unique_ptr<Application>()> makeApp;
    // Adds the application's own services (host bridge, web views) to the engine definition.
    std::function<void(EngineConfig&, const DesktopOptions&)> configure;
    // Shown in a window of its own when another instance has the data folder
    // (the font a path in the resource tree).
    std::string alreadyOpenTitle, alreadyOpenText, alreadyOpenFont;
};

// The exit status of an instance that found its data folder in use.
inline constexpr int kStatusAlreadyOpen = 4;

// Runs until the end; returns the process exit status (0, the script's 2 or 3, or kStatusAlreadyOpen).
int runDesktop(const DesktopOptions& options, const DesktopHooks& hooks);

}  // namespace engine
