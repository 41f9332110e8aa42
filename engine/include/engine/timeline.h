// Timeline animations from "*.csb" files in the format of engine/FORMATS.md:
// a node tree (the pose at rest) and an action that moves the tree's named
// nodes frame by frame. A missing or bad file logs a warning naming it and
// gives an empty node and an action that does nothing. Depends on node.h,
// action.h, sprite.h and the current engine's files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/node.h"

namespace engine {

class Value;

// One file, parsed.
struct TimelineData {
    enum class Property { X, Y, ScaleX, ScaleY, Rotation, Opacity, Visible, Image };
    enum class Ease { Linear, SineIn, SineOut, SineInOut, BackOut, Step };
    struct NodeDef {
        std::string name, parent, image;
        float x = 0, y = 0, anchorX = 0.5f, anchorY = 0.5f, scaleX = 1, scaleY = 1, rotation = 0;
        float opacity = 255, z = 0;
        bool visible = true;
    };
    struct Key {
        int frame = 0;
        float value = 0;      // numbers, and visible as 0 / 1
        std::string image;    // image keys
        Ease ease = Ease::Linear;
    };
    struct Track {
        std::string node;
        Property property = Property::X;
        std::vector<Key> keys;
    };

    int fps = 60;
    int duration = 0;  // frames
    Size size;
    std::vector<NodeDef> nodes;
    std::vector<Track> tracks;

    // Reads a parsed document; false (with `error` set) when it is not one.
    static bool fromValue(const Value& root, TimelineData& out, std::string& error);
    // Loads and parses a file; null (with a warning naming it) on failure.
    static std::shared_ptr<const TimelineData> load(const std::string& path);
};

// Plays a timeline on the node tree it runs on (made by Timeline::createNode
// from the same file). It finds each track's node by name under its target
// when it starts. It is never done: stopped at the end it stays, so that it
// can be played again; stop it with the node's stopAction.
class TimelineAction : public Action {
public:
    static std::shared_ptr<TimelineAction> create(std::shared_ptr<const TimelineData> data);

    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;

    // Shows `startFrame` and plays from it; once ends on the last frame,
    // looping wraps from the last frame back to `startFrame`.
    void gotoFrameAndPlay(int startFrame, bool loop);
    void gotoFrameAndPlay(int startFrame) { gotoFrameAndPlay(startFrame, true); }
    // Shows `frame` and stands still.
    void gotoFrameAndPause(int frame);
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    bool isPlaying() const { return playing_; }
    int getCurrentFrame() const;
    int getDuration() const { return data_ ? data_->duration : 0; }

private:
    void bindNodes();
    void apply();

    std::shared_ptr<const TimelineData> data_;
    std::vector<Node*> bound_;  // per track, null when its node is missing
    double frame_ = 0;          // may be fractional: keys interpolate between frames
    int startFrame_ = 0;
    float speed_ = 1.f;
    bool playing_ = false;
    bool loop_ = false;
    bool pendingApply_ = false;  // a goto before the start: shown when it starts
};

namespace Timeline {
// The node tree at rest: a plain root node (anchor (0, 0), the file's size)
// holding the named nodes; nodes with a picture are sprites.
std::shared_ptr<Node> createNode(const std::string& path);
std::shared_ptr<TimelineAction> createTimeline(const std::string& path);
}  // namespace Timeline

}  // namespace engine
