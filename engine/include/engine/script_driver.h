// The script of a scripted run: one command a line, played against the
// current engine through the same event dispatcher as a finger, so that a
// test (or another program, reading standard input) can drive the app and
// look at it. Coordinates are scene points, origin at the bottom-left of the
// visible area. Core only: the runner hands in what needs a platform.
//
//   wait S | tap X Y | down X Y | move X Y | up X Y | drag X1 Y1 X2 Y2 [X3 Y3 ...] S
//   tap-image PATH [N] | tap-text TEXT [N] | tap-name NAME [N]
//   key back|backspace|NAME | background | foreground
//   shot FILE.png | dump FILE.json|- | expect-scene CLASS | quit
//
// `#` at the start of a word begins a comment; "double quotes" keep spaces
// in one word (\" and \\ inside them).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/types.h"

namespace engine {

class Application;
class Node;

class ScriptDriver {
public:
    enum class Status { Running, Done, Failed };
    // Exit statuses of a scripted run.
    static constexpr int kOk = 0;
    static constexpr int kBadScript = 2;     // unreadable script or a bad line
    static constexpr int kCommandFailed = 3;  // expect-scene, a tap on nothing, a shot or dump not written

    struct Hooks {
        // Background and foreground go through its handlers; without it,
        // straight to the director's frame loop and the audio.
        Application* app = nullptr;
        // Writes RGBA8 pixels as a PNG file; `shot` fails without it.
        std::function<bool(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)>
            savePng;
        // Takes one line of "dump -" (no newline). Default: standard output, flushed.
        std::function<void(const std::string& line)> writeLine;
    };

    struct Command {
        std::string file;
        int line = 0;
        std::string verb;
        std::vector<std::string> args;
        double num[5] = {0, 0, 0, 0, 0};
        std::vector<Vec2> path;  // drag: the points it passes, in order
        int index = 0;
        KeyCode key = KeyCode::None;
    };

    ScriptDriver();
    explicit ScriptDriver(Hooks hooks);
    ~ScriptDriver();
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    // A whole script, checked before anything runs. False (status 2,
    // error()) when the file cannot be read or a line is bad.
    bool loadFile(const std::string& path);
    bool loadText(const std::string& name, const std::string& text);
    // Commands from a file descriptor (0 = standard input) as its lines
    // arrive, read on a thread of its own; each line is checked when reached.
    void readStream(int fd, const std::string& name = "-");

    // Runs the commands due before the next frame: until one has to wait for
    // frames (wait, drag) or the script ends. With `blockForInput` it waits
    // for stream lines that have not arrived; without, it returns Running and
    // looks again next time.
    Status runDue(bool blockForInput);
    // A frame of `dt` seconds has run (waits and drags count them).
    void frameDone(double dt);

    Status status() const { return status_; }
    int exitCode() const { return exitCode_; }
    // "file:line: reason" of a bad line or failed command; "" otherwise.
    const std::string& error() const { return error_; }
    bool quitRequested() const { return quit_; }

    // Parses one script line; false with `reason` when it is bad. A blank or
    // comment line gives true with an empty verb.
    static bool parseLine(const std::string& text, Command& out, std::string& reason);
    // Nodes of the running scene visible on screen, in drawing order (what
    // tap-image, tap-text and tap-name count in).
    static std::vector<Node*> nodesOnScreen();
    // Class of the root layer of the scene shown (or being brought in).
    static std::string activeSceneClass();

private:
    struct Active {
        bool drag = false;
        double duration = 0, elapsed = 0;
        int frames = 0, steps = 1;
        std::vector<Vec2> path;  // a drag's points
        float length = 0;        // and its length along them
        Vec2 at(float fraction) const;
    };
    bool nextCommand(Command& out, bool block);
    void execute(const Command& c);
    bool stepActive();
    void fail(int code, const Command& c, const std::string& reason);
    void readLoop(int fd);

    Hooks hooks_;
    Status status_ = Status::Running;
    int exitCode_ = kOk;
    std::string error_;
    bool quit_ = false;
    std::deque<Command> commands_;
    std::unique_ptr<Active> active_;

    // Stream input, shared with the reader thread.
    std::string streamName_;
    bool streaming_ = false;
    int streamLine_ = 0;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::string> lines_;
    bool eof_ = false;
    bool stop_ = false;
    std::thread reader_;
};

}  // namespace engine
