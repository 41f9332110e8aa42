/*
 * Runs a script of touches, keys, waits and checks against the engine, one command per line.
 * Scripts come from loadText or loadFile, which parse everything into commands_ at once, or from
 * readStream, whose thread only cuts the input into lines_; nextCommand parses those on the
 * caller's side. runDue executes commands until one needs frames and leaves it in active_; the
 * caller then lets a frame pass, reports it with frameDone and calls runDue again. mutex_ guards
 * lines_, eof_ and stop_, while the rest belongs to the thread that calls runDue.
 */
#include "engine/script_driver.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/layer.h"
#include "engine/scene_dump.h"

namespace engine {

namespace {

// Splits a line into words: blanks separate, "..." keeps blanks, a word
// starting with # ends the line.
bool tokenize(const std::string& text, std::vector<std::string>& words, std::string& reason) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // Reached only at the start of a word, so a # inside one, as in a#1, is kept.
        if (c == '#') break;
        std::string w;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char d = text[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // A backslash is dropped only before a quote or another backslash; before anything
                // else it stays in the word as it is.
                if (d == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) {
                    w += text[i++];
                } else {
                    w += d;
                }
            }
            if (!closed) {
                reason = "unterminated quote";
                return false;
            }
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') w += text[i++];
        }
        // A quoted word may be empty, and its closing quote ends it even with no blank after it:
        // "a"b gives two words.
        words.push_back(std::move(w));
    }
    return true;
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtod reports overflow through errno but does not clear it first. The end pointer catches
    // trailing text, as in 12px, and isfinite catches inf and nan, which strtod reads without
    // complaint.
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseIndex(const std::string& s, int& out) {
    // Nine digits reach at most 999999999, which fits an int of 32 bits, so atoi cannot overflow.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::atoi(s.c_str());
    return true;
}

// Gives the visible nodes in drawing order, back to front: children below z 0, the node, then the
// others. It needs the children sorted by z-order, and skips everything under a hidden node.
void collect(Node* node, std::vector<Node*>& out) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collect(children[i].get(), out);
    out.push_back(node);
    for (; i < children.size(); ++i) collect(children[i].get(), out);
}

void touch(TouchPhase phase, Vec2 p) { Engine::get().events().dispatchTouch(phase, p); }

std::string describe(const std::string& verb) {
    if (verb == "tap-image") return "picture";
    if (verb == "tap-text") return "text";
    return "name";
}

}  // namespace

ScriptDriver::ScriptDriver() : ScriptDriver(Hooks{}) {}

ScriptDriver::ScriptDriver(Hooks hooks) : hooks_(std::move(hooks)) {
    if (!hooks_.writeLine) {
        hooks_.writeLine = [](const std::string& line) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
    }
}

ScriptDriver::~ScriptDriver() {
    {
        // The lock is released before join(), because readLoop takes the same mutex to see stop_;
        // holding it here would make the two wait for each other. With no input the reader notices
        // within one poll timeout.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    if (reader_.joinable()) reader_.join();
}

bool ScriptDriver::parseLine(const std::string& text, Command& c, std::string& reason) {
    std::vector<std::string> words;
    if (!tokenize(text, words, reason)) return false;
    c.verb.clear();
    c.args.clear();
    // A blank or comment line is no error: it succeeds with an empty verb, and the callers drop
    // it.
    if (words.empty()) return true;
    c.verb = words[0];
    c.args.assign(words.begin() + 1, words.end());
    const std::string& v = c.verb;
    const size_t n = c.args.size();
    auto numbers = [&](size_t count) {
        if (n != count) {
            reason = v + ": needs " + std::to_string(count) + (count == 1 ? " number" : " numbers");
            return false;
        }
        for (size_t k = 0; k < count; ++k) {
            if (!parseNumber(c.args[k], c.num[k])) {
                reason = v + ": '" + c.args[k] + "' is not a number";
                return false;
            }
        }
        return true;
    };
    auto noArgs = [&] {
        if (n != 0) reason = v + ": takes no arguments";
        return n == 0;
    };
    auto oneArg = [&](const char* what) {
        if (n != 1) reason = v + ": needs one " + what;
        return n == 1;
    };
    if (v == "wait") {
        if (!numbers(1)) return false;
        if (c.num[0] < 0) {
            reason = "wait: seconds must not be negative";
            return false;
        }
        return true;
    }
    if (v == "tap" || v == "down" || v == "move" || v == "up") return numbers(2);
    if (v == "drag") {
        // Two or more points, then the seconds the finger takes along them.
        if (n < 5 || n % 2 == 0) {
            reason = "drag: needs two or more points X Y and the seconds";
            return false;
        }
        std::vector<double> values(n);
        for (size_t k = 0; k < n; ++k) {
            if (!parseNumber(c.args[k], values[k])) {
                reason = v + ": '" + c.args[k] + "' is not a number";
                return false;
            }
        }
        if (values.back() < 0) {
            reason = "drag: seconds must not be negative";
            return false;
        }
        for (size_t k = 0; k + 1 < n; k += 2)
            c.path.push_back({static_cast<float>(values[k]), static_cast<float>(values[k + 1])});
        c.num[4] = values.back();
        return true;
    }
    if (v == "tap-image" || v == "tap-text" || v == "tap-name") {
        if (n < 1 || n > 2) {
            reason = v + ": needs a " + describe(v) + " and an optional index";
            return false;
        }
        c.index = 0;
        if (n == 2 && !parseIndex(c.args[1], c.index)) {
            reason = v + ": index '" + c.args[1] + "' is not a whole number from 0";
            return false;
        }
        return true;
    }
    if (v == "key") {
        if (!oneArg("key name")) return false;
        // Looked up while parsing, so a misspelt key in a loaded script is reported at loading,
        // not in mid-run.
        c.key = keyCodeFromName(c.args[0]);
        if (c.key == KeyCode::None) {
            reason = "key: unknown key '" + c.args[0] + "'";
            return false;
        }
        return true;
    }
    if (v == "background" || v == "foreground" || v == "quit") return noArgs();
    if (v == "shot") return oneArg("file");
    if (v == "dump") return oneArg("file (or -)");
    if (v == "expect-scene") return oneArg("class");
    reason = "unknown command '" + v + "'";
    return false;
}

bool ScriptDriver::loadText(const std::string& name, const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        Command c;
        std::string reason;
        c.file = name;
        c.line = number;
        if (!parseLine(line, c, reason)) {
            fail(kBadScript, c, reason);
            return false;
        }
        if (!c.verb.empty()) commands_.push_back(std::move(c));
    }
    return true;
}

bool ScriptDriver::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        status_ = Status::Failed;
        exitCode_ = kBadScript;
        error_ = path + ": cannot read the script";
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    return loadText(path, all.str());
}

void ScriptDriver::readStream(int fd, const std::string& name) {
    streamName_ = name;
    streaming_ = true;
    // The fields above are set before the thread starts. A second call while reader_ is joinable
    // would end the program, since a std::thread that still runs cannot be assigned over.
    reader_ = std::thread([this, fd] { readLoop(fd); });
}

void ScriptDriver::readLoop(int fd) {
    std::string partial;
    char buf[4096];
    while (true) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return;
        }
        // Poll with a timeout, so that the driver can end while no line comes.
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        partial.append(buf, static_cast<size_t>(got));
        size_t nl;
        // Taken only after read() has returned, so slow input does not keep the driver waiting for
        // the lock. partial belongs to this thread alone.
        std::lock_guard<std::mutex> lock(mutex_);
        while ((nl = partial.find('\n')) != std::string::npos) {
            // An unfinished line stays in partial for the next read: if "tap 1" arrives first and
            // then " 2", a newline and "qu", one line, tap 1 2, is queued and qu is kept.
            lines_.push_back(partial.substr(0, nl));
            partial.erase(0, nl + 1);
        }
        arrived_.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // A last line without a newline still counts, and it must be queued before eof_ is seen, which
    // the one lock ensures.
    if (!partial.empty()) lines_.push_back(partial);
    eof_ = true;
    arrived_.notify_all();
}

// False has three meanings that runDue tells apart: no line yet, the end of the input, or a bad
// line, for which fail() has set the status. commands_ is emptied before the stream is looked at,
// and blank lines are passed over by going round again.
bool ScriptDriver::nextCommand(Command& out, bool block) {
    while (true) {
        if (!commands_.empty()) {
            out = std::move(commands_.front());
            commands_.pop_front();
            return true;
        }
        if (!streaming_) return false;
        std::string line;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // eof_ ends the wait too, or a blocking caller would sleep for good once the stream
            // had closed.
            if (block) arrived_.wait(lock, [this] { return !lines_.empty() || eof_; });
            if (lines_.empty()) return false;
            line = std::move(lines_.front());
            lines_.pop_front();
        }
        Command c;
        std::string reason;
        c.file = streamName_;
        c.line = ++streamLine_;
        if (!parseLine(line, c, reason)) {
            fail(kBadScript, c, reason);
            return false;
        }
        if (!c.verb.empty()) commands_.push_back(std::move(c));
    }
}

void ScriptDriver::fail(int code, const Command& c, const std::string& reason) {
    status_ = Status::Failed;
    exitCode_ = code;
    error_ = c.file + ":" + std::to_string(c.line) + ": " + reason;
}

std::vector<Node*> ScriptDriver::nodesOnScreen() {
    std::vector<Node*> all, out;
    const Director& d = Engine::get().director();
    if (Scene* s = d.getRunningScene()) collect(s, all);
    const Rect screen{d.getVisibleOrigin(), d.getVisibleSize()};
    for (Node* n : all)
        if (n->getWorldBoundingBox().intersects(screen)) out.push_back(n);
    return out;
}

std::string ScriptDriver::activeSceneClass() {
    const Scene* s = Engine::get().director().getActiveScene();
    if (!s) return {};
    const auto& children = s->getChildren();
    return children.empty() ? s->className() : children.front()->className();
}

ScriptDriver::Status ScriptDriver::runDue(bool blockForInput) {
    while (status_ == Status::Running) {
        if (active_) {
            if (!stepActive()) return status_;
            active_.reset();
        }
        Command c;
        if (!nextCommand(c, blockForInput)) {
            if (status_ != Status::Running) return status_;
            bool more = false;
            if (streaming_) {
                std::lock_guard<std::mutex> lock(mutex_);
                // A line may have come in since nextCommand looked, so the queue is tested
                // together with eof_ before the script is called done.
                more = !eof_ || !lines_.empty();
            }
            if (more) return status_;
            status_ = Status::Done;
            return status_;
        }
        execute(c);
    }
    return status_;
}

void ScriptDriver::frameDone(double dt) {
    if (!active_) return;
    active_->elapsed += dt;
    ++active_->frames;
}

bool ScriptDriver::stepActive() {
    Active& a = *active_;
    if (!a.drag) {
        // Rounded to the nearest frame, like the test harness.
        const double half = 0.5 * Engine::get().director().getAnimationInterval();
        return a.duration - a.elapsed <= half;
    }
    // execute has already sent the Began, and a frame has to pass before the first move.
    if (a.frames == 0) return false;
    const float f = std::min(1.f, static_cast<float>(a.frames) / static_cast<float>(a.steps));
    // Steps go by frames, not by time: of 30 steps the 15th is at half the way. The last one moves
    // to the end of the path and then lifts there in the same call.
    touch(TouchPhase::Moved, a.at(f));
    if (a.frames < a.steps) return false;
    touch(TouchPhase::Ended, a.path.back());
    return true;
}

Vec2 ScriptDriver::Active::at(float fraction) const {
    // The finger moves at one speed along the whole way.
    float left = fraction * length;
    // Walks the segments, using up the distance: on (0, 0), (100, 0), (100, 50) a fraction of 0.8
    // is 120 of 150, so 20 are left for the second segment and the point is (100, 20). Segments of
    // no length are passed over, as they would divide by zero, and rounding that overshoots ends
    // at the last point.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const float seg = path[i].distance(path[i + 1]);
        if (left <= seg && seg > 0) return path[i] + (path[i + 1] - path[i]) * (left / seg);
        left -= seg;
    }
    return path.back();
}

void ScriptDriver::execute(const Command& c) {
    Engine& eng = Engine::get();
    Director& director = eng.director();
    const std::string& v = c.verb;
    const Vec2 p{static_cast<float>(c.num[0]), static_cast<float>(c.num[1])};
    if (v == "wait") {
        active_ = std::make_unique<Active>();
        active_->duration = c.num[0];
    } else if (v == "tap") {
        touch(TouchPhase::Began, p);
        touch(TouchPhase::Ended, p);
    } else if (v == "down") {
        touch(TouchPhase::Began, p);
    } else if (v == "move") {
        touch(TouchPhase::Moved, p);
    } else if (v == "up") {
        touch(TouchPhase::Ended, p);
    } else if (v == "drag") {
        active_ = std::make_unique<Active>();
        active_->drag = true;
        active_->path = c.path;
        for (size_t i = 0; i + 1 < c.path.size(); ++i) active_->length += c.path[i].distance(c.path[i + 1]);
        // At 60 frames a second, 0.5 seconds make 30 steps. At least one is kept, so stepActive
        // does not divide by zero and a drag of 0 seconds still moves.
        active_->steps = std::max(1, static_cast<int>(std::lround(c.num[4] / director.getAnimationInterval())));
        touch(TouchPhase::Began, c.path.front());
    } else if (v == "tap-image" || v == "tap-text" || v == "tap-name") {
        const std::string& want = c.args[0];
        int n = c.index;
        Node* found = nullptr;
        for (Node* node : nodesOnScreen()) {
            const bool match = v == "tap-image"  ? node->picturePath() == want
                               : v == "tap-text" ? node->text() == want
                                                 : node->getName() == want;
            if (match && n-- == 0) {
                found = node;
                break;
            }
        }
        if (!found) {
            fail(kCommandFailed, c,
                 v + ": no visible node with " + describe(v) + " '" + want + "'" +
                     (c.index ? " at index " + std::to_string(c.index) : std::string{}));
            return;
        }
        const Vec2 centre = found->getWorldBoundingBox().center();
        touch(TouchPhase::Began, centre);
        touch(TouchPhase::Ended, centre);
    } else if (v == "key") {
        eng.events().dispatchKey(c.key, true);
        eng.events().dispatchKey(c.key, false);
    } else if (v == "background") {
        if (hooks_.app) {
            hooks_.app->applicationDidEnterBackground();
        } else {
            director.stopAnimation();
            eng.audio().pauseAll();
        }
    } else if (v == "foreground") {
        if (hooks_.app) {
            hooks_.app->applicationWillEnterForeground();
        } else {
            director.startAnimation();
            eng.audio().resumeAll();
        }
    } else if (v == "shot") {
        Renderer& r = eng.renderer();
        if (!r.drawsPixels()) {
            fail(kCommandFailed, c, "shot: this run draws no pixels");
            return;
        }
        // Has to come before the draw, as it asks for the frame that readPixels then takes.
        r.keepNextFrame();
        director.drawScene();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!r.readPixels(rgba, w, h)) {
            fail(kCommandFailed, c, "shot: the frame cannot be read back");
            return;
        }
        if (!hooks_.savePng || !hooks_.savePng(c.args[0], rgba, w, h)) {
            fail(kCommandFailed, c, "shot: cannot write " + c.args[0]);
            return;
        }
    } else if (v == "dump") {
        const std::string json = dumpRunningScene();
        if (c.args[0] == "-") {
            hooks_.writeLine(json);
        } else {
            std::FILE* f = std::fopen(c.args[0].c_str(), "w");
            bool ok = f != nullptr;
            if (f) {
                ok = std::fwrite(json.data(), 1, json.size(), f) == json.size() && std::fputc('\n', f) != EOF;
                // The file is closed even after a failed write, hence fclose before &&; closing
                // also flushes the buffer, so a full disk may show only here.
                ok = std::fclose(f) == 0 && ok;
            }
            if (!ok) {
                fail(kCommandFailed, c, "dump: cannot write " + c.args[0]);
                return;
            }
        }
    } else if (v == "expect-scene") {
        // A class a::B is matched by a::B and by B alone, since the text after the last :: is
        // compared as well.
        const std::string actual = activeSceneClass();
        const size_t colon = actual.rfind("::");
        const std::string bare = colon == std::string::npos ? actual : actual.substr(colon + 2);
        if (actual != c.args[0] && bare != c.args[0]) {
            fail(kCommandFailed, c,
                 "expect-scene: the scene shown is " + (actual.empty() ? std::string("none") : actual) + ", not " +
                     c.args[0]);
            return;
        }
    } else if (v == "quit") {
        quit_ = true;
        // Ends runDue's loop at once, leaving later commands in the queue unrun.
        status_ = Status::Done;
    }
}

}  // namespace engine
