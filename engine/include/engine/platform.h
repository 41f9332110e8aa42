// What the engine asks of the platform besides drawing and sound: opening
// links, ending the application, the host activity bridge and the web view.
// The desktop, headless and Android backends implement these.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"

namespace engine {

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Hands the address to the platform's link handler; false when refused.
    virtual bool open(const std::string& url) = 0;
};

class AppExit {
public:
    virtual ~AppExit() = default;
    // Asks the platform to end the application after the current frame.
    virtual void requestExit() = 0;
};

// Calls static methods of the host activity by name and JNI signature. All
// methods return nothing; a missing class or method does nothing.
class HostBridge {
public:
    virtual ~HostBridge() = default;
    virtual void callStaticVoid(const std::string& method, const std::string& signature,
                                const std::vector<std::string>& args) = 0;
};

// A native web view laid over the frame: the backend behind one web-view
// widget (web_view.h), made when the widget comes on screen and destroyed
// when it leaves. A backend that shows no real page (headless runs, no
// browser on this platform, or the browser gone) answers false to showsPage,
// and the widget draws a plain panel in its place.
class WebView {
public:
    virtual ~WebView() = default;
    virtual void loadURL(const std::string& url) = 0;
    virtual void reload() = 0;
    virtual void setScalesPageToFit(bool fit) = 0;
    // Frame rectangle in scene points (origin bottom-left).
    virtual void setFrame(const Rect& rect) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool showsPage() const { return false; }
    // False where no page can ever be shown (no browser at all).
    virtual bool canShowPages() const { return true; }
};

// Parts of the resource tree that a platform brings in later: the browser
// fetches the song's files only when the song is first opened. A scene asks
// each frame until its part is in; elsewhere everything is in from the start.
class ResourcePacks {
public:
    enum class State { Ready, Loading, Failed };
    virtual ~ResourcePacks() = default;
    // Starts fetching `name` if it is neither in nor on its way (a failed
    // fetch starts again); a name the platform does not know is Ready.
    virtual State request(const std::string& name) = 0;
};

// Files the user hands to the app and takes from it, where the platform
// shows its own chooser (the browser's file input and its downloads):
// a chosen file is copied to a path of the app's data folder, and a file of
// the app is offered to be saved. The caller asks once a frame how a choice
// went. Elsewhere there is none: the user puts files in the data folder.
class UserFiles {
public:
    enum class State { Idle, Choosing, Chosen, Cancelled, Failed };
    virtual ~UserFiles() = default;
    virtual bool available() const { return false; }
    // Opens the chooser for files ending in `extension` (".zip"); the one
    // chosen, at most `maxBytes`, is written to `destination`. False when
    // no chooser can be opened.
    virtual bool choose(const std::string& /*extension*/, const std::string& /*destination*/, size_t /*maxBytes*/) {
        return false;
    }
    // How the last choice went; Chosen, Cancelled and Failed are told once, then Idle.
    virtual State poll() { return State::Idle; }
    // Why the last choice failed, in one line.
    virtual std::string failure() const { return {}; }
    // Offers the file at `path` to be saved by the user as `name` (a download).
    virtual bool offer(const std::string& /*path*/, const std::string& /*name*/) { return false; }
};

class WebViewFactory {
public:
    virtual ~WebViewFactory() = default;
    virtual std::unique_ptr<WebView> create() = 0;
};

}  // namespace engine
