/*
 * Loads keyframed scenes from a file and plays them on a tree of nodes. TimelineData::load parses
 * and checks the file through fromValue, Timeline::createNode builds the tree from that data, and
 * TimelineAction finds the tracks' nodes in its target by name. The fractional frame_ is the
 * playhead: a goto call sets it, step advances it, and apply works out each track's value there
 * and writes it to the node. A goto call made before there is a target is held back until
 * startWithTarget has bound the nodes.
 */
#include "engine/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "engine/engine.h"
#include "engine/plist.h"
#include "engine/sprite.h"
#include "format_file.h"

namespace engine {

namespace {

constexpr const char* kFormat = "lm-timeline-1";
// Slack for frame counts built from float frame times.
constexpr double kFrameEpsilon = 1e-3;
// Node trees are walked by recursion (drawing, enter and exit); an editor's
// scene is a few levels deep, so a chain far deeper is a broken file.
constexpr int kMaxNodeDepth = 64;

using Property = TimelineData::Property;
using Ease = TimelineData::Ease;

bool propertyFromName(const std::string& name, Property& out) {
    static const std::unordered_map<std::string, Property> names = {
        {"x", Property::X},           {"y", Property::Y},
        {"scaleX", Property::ScaleX}, {"scaleY", Property::ScaleY},
        {"rotation", Property::Rotation}, {"opacity", Property::Opacity},
        {"visible", Property::Visible}, {"image", Property::Image},
    };
    auto it = names.find(name);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

bool easeFromName(const std::string& name, Ease& out) {
    static const std::unordered_map<std::string, Ease> names = {
        {"linear", Ease::Linear}, {"sineIn", Ease::SineIn},   {"sineOut", Ease::SineOut},
        {"sineInOut", Ease::SineInOut}, {"backOut", Ease::BackOut}, {"step", Ease::Step},
    };
    auto it = names.find(name);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

// Turns the share of the way between two keys, 0 to 1, into the share of the value change. Step
// gives 0 throughout, so the earlier key's value holds until the next key takes over.
float applyEase(Ease e, float t) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::SineIn: return ease::sineIn(t);
        case Ease::SineOut: return ease::sineOut(t);
        case Ease::SineInOut: return ease::sineInOut(t);
        case Ease::BackOut: return ease::backOut(t);
        case Ease::Step: return 0.f;
    }
    return t;
}

// These two have no values in between, so apply takes the key in force as it stands, whatever its
// ease.
bool isStepped(Property p) { return p == Property::Image || p == Property::Visible; }

// Depth first, the node itself included.
Node* findByName(Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (node->getName() == name) return node;
    for (const auto& c : node->getChildren())
        if (Node* found = findByName(c.get(), name)) return found;
    return nullptr;
}

// A whole number (an integer, or a real without a fraction) within [lo, hi].
bool readWhole(const Value& v, int64_t lo, int64_t hi, int& out) {
    if (v.type() == Value::Type::Real) {
        const double d = v.asDouble();
        // The range is tested on the double first, because converting a real that doesn't fit an
        // int64_t is undefined. The negated form also turns NaN away. Within 0 to 60, 12.0 passes
        // while 12.5 and 61.0 fail.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::floor(d)) return false;
    } else if (v.type() != Value::Type::Integer) {
        return false;
    }
    const int64_t i = v.asInt();
    if (i < lo || i > hi) return false;
    out = static_cast<int>(i);
    return true;
}

bool readNode(const Value& v, TimelineData::NodeDef& n, std::string& error) {
    if (v.type() != Value::Type::Dict) {
        error = "a node is not a dict";
        return false;
    }
    n.name = v["name"].asString();
    if (n.name.empty()) {
        error = "a node has no name";
        return false;
    }
    n.parent = v["parent"].asString();
    n.image = v["image"].asString();
    if (!n.image.empty() && !FileUtils::staysInsideResources(n.image)) {
        error = "node \"" + n.name + "\": picture \"" + n.image + "\" lies outside the resource tree";
        return false;
    }
    // Each number falls back to the value the NodeDef already holds, so a key left out keeps the
    // default.
    auto num = [&v](const char* key, float fallback) { return v[key].asFloat(fallback); };
    n.x = num("x", n.x);
    n.y = num("y", n.y);
    n.anchorX = num("anchorX", n.anchorX);
    n.anchorY = num("anchorY", n.anchorY);
    n.scaleX = num("scaleX", n.scaleX);
    n.scaleY = num("scaleY", n.scaleY);
    n.rotation = num("rotation", n.rotation);
    n.opacity = num("opacity", n.opacity);
    n.z = num("z", n.z);
    n.visible = v["visible"].asBool(true);
    return true;
}

// Checks the keys so that apply can rely on them: at least one per track, frames within the
// duration and never decreasing. The map serves only to tell whether a node exists; the depths in
// it are not used.
bool readTrack(const Value& v, const std::unordered_map<std::string, int>& names, int duration,
               TimelineData::Track& t, std::string& error) {
    if (v.type() != Value::Type::Dict) {
        error = "a track is not a dict";
        return false;
    }
    t.node = v["node"].asString();
    if (!names.count(t.node)) {
        error = "track of unknown node \"" + t.node + "\"";
        return false;
    }
    const std::string prop = v["property"].asString();
    if (!propertyFromName(prop, t.property)) {
        error = "track of node \"" + t.node + "\": unknown property \"" + prop + "\"";
        return false;
    }
    const Value& keys = v["keys"];
    if (keys.type() != Value::Type::Array || keys.size() == 0) {
        error = "track " + t.node + "." + prop + " has no keys";
        return false;
    }
    for (const Value& k : keys.asArray()) {
        TimelineData::Key key;
        if (k.type() != Value::Type::Dict || !k["frame"].isNumber()) {
            error = "track " + t.node + "." + prop + ": a key without a frame";
            return false;
        }
        if (!readWhole(k["frame"], 0, duration, key.frame)) {
            error = "track " + t.node + "." + prop + ": key frame " + k["frame"].asString() +
                    " is not a whole frame within 0 ... " + std::to_string(duration);
            return false;
        }
        // Equal frames are allowed and make a jump: with values 0 and 5 both at frame 10, the
        // track runs toward 0 and shows 5 from frame 10 on.
        if (!t.keys.empty() && key.frame < t.keys.back().frame) {
            error = "track " + t.node + "." + prop + ": keys out of frame order";
            return false;
        }
        const Value& value = k["value"];
        if (t.property == Property::Image) {
            key.image = value.asString();
            if (!key.image.empty() && !FileUtils::staysInsideResources(key.image)) {
                error = "track " + t.node + "." + prop + ": picture \"" + key.image +
                        "\" lies outside the resource tree";
                return false;
            }
        } else if (t.property == Property::Visible) {
            key.value = value.asBool(true) ? 1.f : 0.f;
        } else {
            if (!value.isNumber()) {
                error = "track " + t.node + "." + prop + ": key at frame " + std::to_string(key.frame) +
                        " has no number";
                return false;
            }
            key.value = value.asFloat();
        }
        // The ease shapes the stretch from this key to the next, so on the last key it has no
        // effect.
        const std::string easeName = k["ease"].asString("linear");
        if (!easeFromName(easeName, key.ease)) {
            error = "track " + t.node + "." + prop + ": unknown ease \"" + easeName + "\"";
            return false;
        }
        t.keys.push_back(std::move(key));
    }
    return true;
}

}  // namespace

// Everything is gathered in a local object and moved to out at the very end, so a failure on the
// way leaves out as it was.
bool TimelineData::fromValue(const Value& root, TimelineData& out, std::string& error) {
    if (!detail::checkFormat(root, kFormat, error)) return false;
    TimelineData d;
    constexpr int64_t kIntMax = std::numeric_limits<int>::max();
    const Value& fps = root["fps"];
    const Value& duration = root["duration"];
    // Both may be left out and then keep their defaults. The duration has to be read before the
    // tracks, as it bounds their key frames.
    if ((fps.type() != Value::Type::Null && !readWhole(fps, 1, kIntMax, d.fps)) ||
        (duration.type() != Value::Type::Null && !readWhole(duration, 0, kIntMax, d.duration))) {
        error = "fps must be a whole number above 0 and duration one not below 0, both within 32 bits";
        return false;
    }
    d.size = {root["width"].asFloat(0.f), root["height"].asFloat(0.f)};
    std::unordered_map<std::string, int> depthOf;  // by node name; 1 under the root
    for (const Value& v : root["nodes"].asArray()) {
        NodeDef n;
        if (!readNode(v, n, error)) return false;
        if (depthOf.count(n.name)) {
            error = "node \"" + n.name + "\" appears twice";
            return false;
        }
        int depth = 1;
        // Asking for the parent to be listed first rules out cycles and lets createNode build the
        // tree in one pass. A node without a parent has depth 1 and its child 2; depth 64 passes,
        // 65 fails.
        if (!n.parent.empty()) {
            const auto parent = depthOf.find(n.parent);
            if (parent == depthOf.end()) {
                error = "node \"" + n.name + "\": parent \"" + n.parent + "\" is not listed before it";
                return false;
            }
            depth = parent->second + 1;
        }
        if (depth > kMaxNodeDepth) {
            error = "node \"" + n.name + "\" lies deeper than " + std::to_string(kMaxNodeDepth) + " levels";
            return false;
        }
        depthOf.emplace(n.name, depth);
        d.nodes.push_back(std::move(n));
    }
    for (const Value& v : root["tracks"].asArray()) {
        Track t;
        if (!readTrack(v, depthOf, d.duration, t, error)) return false;
        d.tracks.push_back(std::move(t));
    }
    out = std::move(d);
    return true;
}

std::shared_ptr<const TimelineData> TimelineData::load(const std::string& path) {
    auto data = std::make_shared<TimelineData>();
    const bool read = detail::loadFormatFile(Engine::get().files(), path, "timeline file",
                                             [&data](const Value& root, std::string& error) {
                                                 return fromValue(root, *data, error);
                                             });
    return read ? data : nullptr;
}

// --- TimelineAction

std::shared_ptr<TimelineAction> TimelineAction::create(std::shared_ptr<const TimelineData> data) {
    auto a = std::make_shared<TimelineAction>();
    a->data_ = std::move(data);
    return a;
}

// The copy shares the data and takes over the speed, but not the frame, the loop flag, the playing
// state or the bound nodes.
ActionPtr TimelineAction::clone() const {
    auto a = create(data_);
    a->speed_ = speed_;
    return a;
}

void TimelineAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bindNodes();
    // A goto call made without a target could reach no node. Its frame is shown now, and only
    // after bindNodes, since apply works on bound_.
    if (pendingApply_) {
        pendingApply_ = false;
        apply();
    }
}

void TimelineAction::stop() {
    playing_ = false;
    Action::stop();
    // These are raw pointers into the target's tree, which nothing here keeps alive once the
    // action has stopped.
    bound_.clear();
}

void TimelineAction::bindNodes() {
    bound_.clear();
    if (!data_) return;
    // One entry per track in the same order, since apply pairs the two by index. A name that isn't
    // found adds a null, which keeps later entries in line and makes apply skip that track.
    for (const auto& t : data_->tracks) bound_.push_back(findByName(target_, t.node));
}

// The start frame is kept because a looping run returns to it and not to frame 0. With a duration
// of 60, a start of -5 becomes 0 and 80 becomes 60.
void TimelineAction::gotoFrameAndPlay(int startFrame, bool loop) {
    const int d = getDuration();
    startFrame_ = std::clamp(startFrame, 0, d);
    frame_ = startFrame_;
    loop_ = loop;
    playing_ = data_ != nullptr;
    if (target_)
        apply();
    else
        pendingApply_ = true;
}

// startFrame_ and loop_ stay as the last gotoFrameAndPlay left them.
void TimelineAction::gotoFrameAndPause(int frame) {
    frame_ = std::clamp(frame, 0, getDuration());
    playing_ = false;
    if (target_)
        apply();
    else
        pendingApply_ = true;
}

int TimelineAction::getCurrentFrame() const { return static_cast<int>(std::floor(frame_ + kFrameEpsilon)); }

void TimelineAction::step(float dt) {
    if (!playing_ || !data_) return;
    const double end = data_->duration;
    frame_ += static_cast<double>(dt) * data_->fps * speed_;
    if (frame_ >= end - kFrameEpsilon) {
        const double period = end - startFrame_;
        // The overshoot is carried into the next round: with start 20 and end 60, frame 63.5
        // becomes 20 + 3.5 = 23.5. Taking fmod covers a dt longer than a whole round. A period of
        // 0, from a start at the last frame, would make fmod give NaN, so such a run ends at once.
        if (loop_ && period > 0) {
            frame_ = startFrame_ + std::fmod(std::max(frame_ - end, 0.0), period);
            // A remainder just short of the period would land on the end again; it counts as the
            // start of a new round.
            if (frame_ >= end - kFrameEpsilon) frame_ = startFrame_;
        } else {
            // Stopping exactly on the end lets the last keys show in full.
            frame_ = end;
            playing_ = false;
        }
    }
    apply();
}

void TimelineAction::apply() {
    if (!data_) return;
    for (size_t i = 0; i < data_->tracks.size() && i < bound_.size(); ++i) {
        Node* node = bound_[i];
        if (!node) continue;
        const auto& track = data_->tracks[i];
        const auto& keys = track.keys;
        // The key in force: the last one at or before the frame.
        size_t k = 0;
        while (k + 1 < keys.size() && keys[k + 1].frame <= frame_ + kFrameEpsilon) ++k;
        if (track.property == Property::Image) {
            auto* sprite = dynamic_cast<Sprite*>(node);
            // The path is compared first so that the texture is set only when the picture changes,
            // not on each step.
            if (sprite && sprite->picturePath() != keys[k].image) sprite->setTexture(keys[k].image);
            continue;
        }
        float value = keys[k].value;
        // Ahead of the first key and past the last one, that key's value simply holds. The divisor
        // below can't be 0, as the next key lies beyond the playhead and so on a later frame than
        // this one. From 10 at frame 0 to 20 at frame 40, linear, frame 10 gives t = 0.25 and the
        // value 12.5.
        if (!isStepped(track.property) && k + 1 < keys.size() && frame_ > keys[k].frame) {
            const auto& a = keys[k];
            const auto& b = keys[k + 1];
            const float t = static_cast<float>((frame_ - a.frame) / (b.frame - a.frame));
            value = a.value + (b.value - a.value) * applyEase(a.ease, t);
        }
        switch (track.property) {
            case Property::X: node->setPositionX(value); break;
            case Property::Y: node->setPositionY(value); break;
            case Property::ScaleX: node->setScaleX(value); break;
            case Property::ScaleY: node->setScaleY(value); break;
            case Property::Rotation: node->setRotation(value); break;
            case Property::Opacity:
                // Clamped before the cast, since a key or an overshooting ease may leave the range
                // and a byte would wrap: 260 would turn into 4.
                node->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(value, 0.f, 255.f))));
                break;
            case Property::Visible: node->setVisible(value != 0.f); break;
            case Property::Image: break;
        }
    }
}

// --- Timeline

namespace Timeline {

// Gives the bare root when the file can't be loaded, so the caller gets a node either way. The
// tree stays still until an action from createTimeline runs on it.
std::shared_ptr<Node> createNode(const std::string& path) {
    auto root = Node::create();
    const auto data = TimelineData::load(path);
    if (!data) return root;
    root->setContentSize(data->size);
    std::unordered_map<std::string, Node*> byName;
    for (const auto& def : data->nodes) {
        std::shared_ptr<Node> n;
        if (def.image.empty())
            n = Node::create();
        else
            n = Sprite::create(def.image);
        n->setName(def.name);
        n->setPosition(def.x, def.y);
        n->setAnchorPoint({def.anchorX, def.anchorY});
        n->setScale(def.scaleX, def.scaleY);
        n->setRotation(def.rotation);
        n->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(def.opacity, 0.f, 255.f))));
        n->setVisible(def.visible);
        // The lookup finds its entry because fromValue accepts a parent only if it is listed
        // earlier. The map holds plain pointers, so the new node's pointer must be taken before
        // the node is moved into its parent.
        Node* parent = def.parent.empty() ? root.get() : byName.at(def.parent);
        byName[def.name] = n.get();
        parent->addChild(std::move(n), static_cast<int>(std::lround(def.z)));
    }
    return root;
}

// Reads the file on its own, apart from createNode. If that fails the action has no data, and step
// and apply do nothing.
std::shared_ptr<TimelineAction> createTimeline(const std::string& path) {
    return TimelineAction::create(TimelineData::load(path));
}

}  // namespace Timeline

}  // namespace engine
