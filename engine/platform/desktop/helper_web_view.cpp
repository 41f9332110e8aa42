// The client side of the desktop browser helper: starts it with
// posix_spawn, writes its commands without blocking and reads its "lmweb"
// replies once a frame.
// Limitations: one helper process per web view; a helper that does not
// leave within a few frames of being closed is killed, never waited on long.
// Dependencies: POSIX (spawn, pipes, signals) and the engine core.
#include "desktop/helper_web_view.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "desktop/resource_root.h"
#include "engine/log.h"

// Keeps one child process per web view and talks to it in text lines over two pipes. Setters
// record the wanted state and queue a command; flush() writes as much as the pipe takes, and the
// once-a-frame poll() sends the rest, reads replies and corrects the geometry. The recorded
// address, frame and visibility outlive the process, so spawn() can replay them to a new one. A
// helper's end is noticed as end of file in poll(), which calls stop(); failed_ then decides
// whether another start is allowed.
extern char** environ;

namespace engine {

namespace {

constexpr const char* kHelperName = "lm-webview-helper";

// Adds O_NONBLOCK to the flags already set. It applies to the app's pipe ends only; the helper's
// own ends stay blocking.
bool setNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

HelperWebViewFactory::HelperWebViewFactory(Config config) : config_(std::move(config)) {
    // A helper that dies mid-write must not take the app with it.
    signal(SIGPIPE, SIG_IGN);
}

HelperWebViewFactory::~HelperWebViewFactory() = default;

std::unique_ptr<WebView> HelperWebViewFactory::create() { return std::make_unique<HelperWebView>(*this); }

void HelperWebViewFactory::poll() {
    // Iterates over a copy, since a reply can run onBackKey, and a view created there would grow
    // views_ and invalidate the iterators. Such a view gets its first poll on the next frame.
    const auto views = views_;
    for (HelperWebView* v : views) v->poll();
}

// The slash stays in dir: for /opt/x/bin/app and appName "app" it tries
// /opt/x/bin/lm-webview-helper, then /opt/x/bin/../libexec/app/lm-webview-helper. An unknown
// executable path has no slash and gives "".
std::string HelperWebViewFactory::findHelper(const std::string& appName) {
    const std::string exe = executablePath();
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    const std::string dir = exe.substr(0, slash + 1);
    for (const std::string& path : {dir + kHelperName, dir + "../libexec/" + appName + "/" + kHelperName})
        if (access(path.c_str(), X_OK) == 0) return path;
    return {};
}

// The view holds a reference to the factory and is listed there by raw pointer, so the factory
// must outlive it.
HelperWebView::HelperWebView(HelperWebViewFactory& factory) : factory_(factory) {
    factory_.views_.push_back(this);
    spawn();
}

HelperWebView::~HelperWebView() {
    stop();
    auto& views = factory_.views_;
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

bool HelperWebView::spawn() {
    if (failed_ || factory_.config_.helperPath.empty()) return false;
    int down[2], up[2];
    // Close-on-exec keeps these ends out of other helpers. A second helper holding a copy of the
    // first one's write end would keep the first from ever seeing end of file.
    if (pipe2(down, O_CLOEXEC) != 0) return false;
    if (pipe2(up, O_CLOEXEC) != 0) {
        close(down[0]);
        close(down[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0 and 1 lose the close-on-exec flag, so they are the pipe ends the helper
    // keeps.
    posix_spawn_file_actions_adddup2(&actions, down[0], 0);
    posix_spawn_file_actions_adddup2(&actions, up[1], 1);
    const std::string parent = std::to_string(factory_.config_.parentWindow);
    std::string path = factory_.config_.helperPath;
    std::string flag = "--parent";
    std::string parentArg = parent;
    char* argv[] = {path.data(), flag.data(), parentArg.data(), nullptr};
    pid_t pid = -1;
    const int err = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(down[0]);
    // With this write end still open in the app, read() would never report end of file after the
    // helper dies.
    close(up[1]);
    if (err != 0) {
        close(down[1]);
        close(up[0]);
        logWarning("web view: cannot start %s: %s", path.c_str(), std::strerror(err));
        // Bars further starts for this view. A pipe that could not be made leaves failed_ unset,
        // so a later load or reload tries again.
        failed_ = true;
        return false;
    }
    pid_ = pid;
    toHelper_ = down[1];
    fromHelper_ = up[0];
    setNonBlocking(toHelper_);
    setNonBlocking(fromHelper_);
    ready_ = shown_ = false;
    // Forget what the previous process was told. If the frame has no size yet, the forced push
    // below sends nothing, and these values make the first real push send both geometry and zoom.
    lastGeometry_.clear();
    lastZoom_ = 0.f;
    if (!url_.empty()) send(std::string("load ") + url_);
    pushGeometry(true);
    if (visible_) send("show");
    return true;
}

void HelperWebView::stop() {
    if (pid_ <= 0) return;
    send("quit");
    close(toHelper_);  // end of file ends it even if "quit" never got through
    close(fromHelper_);
    toHelper_ = fromHelper_ = -1;
    // It goes within a few frames; past that it is killed, never waited on for long.
    int status = 0;
    bool gone = false;
    for (int i = 0; i < 20 && !gone; ++i) {
        gone = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!gone) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    shown_ = ready_ = false;
    out_.clear();
    in_ = LineReader{};
}

void HelperWebView::send(const std::string& line) {
    if (toHelper_ < 0) return;
    out_ += protocolLine(line);
    flush();
}

void HelperWebView::flush() {
    while (!out_.empty() && toHelper_ >= 0) {
        const ssize_t n = write(toHelper_, out_.data(), out_.size());
        if (n > 0) {
            // A pipe may take only part of the data; the unsent tail stays at the front, so
            // commands keep their order.
            out_.erase(0, static_cast<size_t>(n));
        } else {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;  // the rest goes next frame
            out_.clear();  // the helper is gone; poll() notices
            return;
        }
    }
}

void HelperWebView::loadURL(const std::string& url) {
    url_ = url;
    if (!running()) spawn();
    send(std::string("load ") + url);
}

void HelperWebView::reload() {
    // A helper still running but not yet ready is also stopped and replaced. After failed_ is set,
    // spawn() refuses and the view stays without one.
    if (!running() || !ready_) {
        // A helper that died is started again, with the page it had.
        stop();
        spawn();
        return;
    }
    send("reload");
}

void HelperWebView::setScalesPageToFit(bool fit) {
    fit_ = fit;
    pushGeometry(false);
}

void HelperWebView::setFrame(const Rect& rect) {
    frame_ = rect;
    pushGeometry(false);
}

void HelperWebView::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    send(visible ? "show" : "hide");
}

// poll() calls this every frame because the same frame_ maps to other pixels once the window is
// resized. Unless forced, only changes are sent.
void HelperWebView::pushGeometry(bool force) {
    const auto& config = factory_.config_;
    if (!config.toWindowPixels || frame_.size.width <= 0.f || frame_.size.height <= 0.f) return;
    const Rect px = config.toWindowPixels(frame_);
    const int x = static_cast<int>(std::lround(px.origin.x)), y = static_cast<int>(std::lround(px.origin.y));
    // A width of 0.3 pixels rounds to 0 and is raised to 1, so the helper never gets an empty
    // size.
    const int w = std::max(1, static_cast<int>(std::lround(px.size.width)));
    const int h = std::max(1, static_cast<int>(std::lround(px.size.height)));
    char line[96];
    std::snprintf(line, sizeof line, "geometry %d %d %d %d", x, y, w, h);
    if (force || line != lastGeometry_) {
        lastGeometry_ = line;
        send(line);
    }
    const float zoom = fit_ && config.pixelsPerPoint ? config.pixelsPerPoint() : 1.f;
    // Small drift is ignored: 1.5 to 1.5005 sends nothing, 1.5 to 1.6 does.
    if (force || std::fabs(zoom - lastZoom_) > 1e-3f) {
        lastZoom_ = zoom;
        char z[48];
        std::snprintf(z, sizeof z, "zoom %.4f", static_cast<double>(zoom));
        send(z);
    }
}

void HelperWebView::handle(const std::string& line) {
    const HelperReply r = parseHelperReply(line);
    using K = HelperReply::Kind;
    switch (r.kind) {
        case K::Ready: ready_ = true; break;
        case K::Shown: shown_ = true; break;
        case K::Failed:
            log("web view: the browser cannot show pages here (%s); the page shows as a plain panel", r.detail.c_str());
            failed_ = true;
            shown_ = false;
            break;
        case K::Refused: logWarning("web view: %s", r.text.c_str()); break;
        case K::ProcessEnded: logWarning("web view: the page's process ended; reload brings it back"); break;
        case K::KeyBack:
            // One back a frame, as a child's presses come: the extras of a
            // burst would land on the menu the first one opened.
            if (backThisFrame_) break;
            backThisFrame_ = true;
            if (factory_.config_.onBackKey) factory_.config_.onBackKey();
            break;
        case K::Loaded:
        case K::LoadFailed: log("web view: %s", r.text.c_str()); break;
        case K::Unknown:
        case K::NotOurs: break;  // not ours (a library's chatter), or a reply this side does not know
    }
}

void HelperWebView::poll() {
    if (!running()) return;
    backThisFrame_ = false;
    flush();
    char buffer[4096];
    std::string line;
    for (;;) {
        const ssize_t n = read(fromHelper_, buffer, sizeof buffer);
        if (n > 0) {
            in_.feed(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            // End of file: the helper is gone.
            while (in_.next(line)) handle(line);
            if (!failed_) logWarning("web view: the browser helper ended; reload starts it again");
            stop();
            return;
        }
        break;  // EAGAIN: nothing more now
    }
    while (in_.next(line)) {
        handle(line);
        if (!running()) return;
    }
    pushGeometry(false);
}

}  // namespace engine
