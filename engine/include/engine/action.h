// Actions: timed changes run on a node. The interval-action base is public
// so that games can write their own (start on a target, update with t in
// 0..1, copy, reverse) and use them wherever engine actions are used.
//
// Time is handed over exactly: an action that ends inside a frame passes the
// rest of that frame to whatever follows it (the next step of a sequence, the
// next round of a repeat), so chained and looping actions never drift. The
// action manager starts an action on its first step, when its node runs, so
// a start value (MoveTo's origin, ScaleTo's start scale) is read then.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/types.h"

namespace engine {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;
namespace detail {
struct ActionStep;
}

class Action : public std::enable_shared_from_this<Action> {
public:
    static constexpr int kInvalidTag = -1;
    // Slack for float frame times when deciding that a duration is reached.
    static constexpr double kTimeEpsilon = 1e-5;
    virtual ~Action() = default;

    // A fresh, unstarted action of the same kind and parameters.
    virtual ActionPtr clone() const = 0;
    // The opposite action, or null when there is none.
    virtual ActionPtr reverse() const { return nullptr; }

    // Overrides call the base first.
    virtual void startWithTarget(Node* target);
    // Ends the run (finished or cancelled); overrides call the base.
    virtual void stop();
    virtual bool isDone() const;
    // Advances by dt seconds of the frame.
    virtual void step(float dt) = 0;
    // Applies progress t in 0..1.
    virtual void update(float t) { (void)t; }
    // False when a step only sets properties of its target. Anything else (a
    // call-back, a removal, a game's own action) may drop the target's last
    // owner, so the action manager keeps the target alive across its steps.
    virtual bool runsOutsideCode() const { return true; }

    Node* getOriginalTarget() const { return originalTarget_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    // Between startWithTarget() and stop(). Composites check it after each
    // inner step: a call-back may have cancelled them.
    bool isRunning() const { return running_; }

protected:
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
    bool running_ = false;

private:
    friend struct detail::ActionStep;
    // Exactly which of the engine's own classes this is, when its steps are
    // known: set by the engine's factories only, so a game's own action (or
    // a subclass of an engine one) stays Other and is stepped through the
    // virtual calls.
    enum class Kind : uint8_t { Other, Interval, Sequence, RepeatForever };
    Kind kind_ = Kind::Other;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    // Once done: the part of the last step's dt that lay past the end.
    virtual float getLeftover() const { return 0.f; }

protected:
    float duration_ = 0.f;
};
using FiniteTimeActionPtr = std::shared_ptr<FiniteTimeAction>;

// Base of every action with a duration. step() accumulates elapsed time and
// calls update() with t = elapsed / duration clamped to 0..1 (exactly 1 on
// the step that reaches the end); a zero duration completes on its first
// step with t = 1.
class ActionInterval : public FiniteTimeAction {
public:
    // False for a negative or non-finite duration.
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getLeftover() const override;

protected:
    friend struct detail::ActionStep;
    // Composites step their parts by time; when an ease drives them through
    // update(t) they move forward to t (clamped to 0..1) this way.
    void advanceTo(float t);

    bool reachedEnd() const { return elapsed_ >= static_cast<double>(duration_) - kTimeEpsilon; }
    // What step() does, callable without a virtual call.
    void stepInterval(float dt) {
        firstTick_ = false;
        if (dt > 0.f) elapsed_ += dt;
        // Progress follows the duration alone (no call through isDone()).
        float t = 1.f;
        if (!reachedEnd()) t = std::clamp(static_cast<float>(elapsed_ / duration_), 0.f, 1.f);
        update(t);
    }
    bool intervalDone() const { return !firstTick_ && reachedEnd(); }
    float intervalLeftover() const { return intervalDone() ? pastEnd() : 0.f; }
    // The time stepped beyond the duration, none before it.
    float pastEnd() const { return static_cast<float>(std::max(0.0, elapsed_ - static_cast<double>(duration_))); }

    double elapsed_ = 0.0;  // double: long runs of float frame times stay exact
    bool firstTick_ = true;  // not stepped since the start
};
using ActionIntervalPtr = std::shared_ptr<ActionInterval>;

// Happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void step(float dt) override;
    bool isDone() const override { return done_; }
    float getLeftover() const override { return leftover_; }
    void startWithTarget(Node* target) override;

protected:
    bool done_ = false;
    float leftover_ = 0.f;  // takes no time: all of its step's dt goes on
};

// ---- Concrete actions. create() returns null for invalid arguments.

class MoveTo;
class MoveBy : public ActionInterval {
public:
    bool runsOutsideCode() const override { return false; }
    static std::shared_ptr<MoveBy> create(float duration, Vec2 delta);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // start_ absorbs whatever else moved the node since the last step, so
    // concurrent moves add up; previous_ is the position this action set.
    Vec2 delta_, start_, previous_;
    Vec2 origin_;  // start_ as it was at the start
};

// Relative under the hood, so that it composes with concurrent MoveBys; it
// lands exactly on the end point when nothing else moved the node.
class MoveTo : public MoveBy {
public:
    static std::shared_ptr<MoveTo> create(float duration, Vec2 position);
    ActionPtr clone() const override;
    ActionPtr reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
    bool runsOutsideCode() const override { return false; }
    static std::shared_ptr<ScaleTo> create(float duration, float scale);
    static std::shared_ptr<ScaleTo> create(float duration, float sx, float sy);
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the scale; its reverse divides (none for a zero factor).
class ScaleBy : public ScaleTo {
public:
    static std::shared_ptr<ScaleBy> create(float duration, float scale);
    static std::shared_ptr<ScaleBy> create(float duration, float sx, float sy);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;

private:
    float byX_ = 1, byY_ = 1;
};

// Turns the shortest way, at most half a turn either side; exactly half a
// turn keeps its sign, so 0 -> 180 -> 360 turns clockwise throughout and
// 0 -> -180 -> -360 counter-clockwise.
class RotateTo : public ActionInterval {
public:
    bool runsOutsideCode() const override { return false; }
    static std::shared_ptr<RotateTo> create(float duration, float degrees);
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float end_ = 0, start_ = 0, delta_ = 0;
};

class RotateBy : public ActionInterval {
public:
    bool runsOutsideCode() const override { return false; }
    static std::shared_ptr<RotateBy> create(float duration, float deltaDegrees);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float delta_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
public:
    bool runsOutsideCode() const override { return false; }
    static std::shared_ptr<FadeTo> create(float duration, uint8_t opacity);
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
public:
    static std::shared_ptr<FadeIn> create(float duration);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static std::shared_ptr<FadeOut> create(float duration);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
};

class DelayTime : public ActionInterval {
public:
    bool runsOutsideCode() const override { return false; }
    static std::shared_ptr<DelayTime> create(float duration);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void update(float) override {}
};

// Runs its actions one after another.
class Sequence : public ActionInterval {
public:
    bool runsOutsideCode() const override;
    static std::shared_ptr<Sequence> create(std::vector<FiniteTimeActionPtr> actions);
    template <class... A>
    static std::shared_ptr<Sequence> create(std::shared_ptr<A>... actions) {
        return create(std::vector<FiniteTimeActionPtr>{actions...});
    }
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override { advanceTo(t); }
    bool isDone() const override;
    float getLeftover() const override { return remainder_; }

private:
    friend struct detail::ActionStep;
    // Starts and steps the parts after the running one, with what is left.
    [[gnu::noinline]] void nextParts(float budget);

    std::vector<FiniteTimeActionPtr> actions_;
    size_t current_ = 0;
    float remainder_ = 0;   // leftover of the last step once done
    bool started_ = false;  // actions_[current_] has been started
};

// Runs its actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    bool runsOutsideCode() const override;
    static std::shared_ptr<Spawn> create(std::vector<FiniteTimeActionPtr> actions);
    template <class... A>
    static std::shared_ptr<Spawn> create(std::shared_ptr<A>... actions) {
        return create(std::vector<FiniteTimeActionPtr>{actions...});
    }
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override { advanceTo(t); }
    bool isDone() const override;
    float getLeftover() const override { return remainder_; }

private:
    std::vector<FiniteTimeActionPtr> actions_;
    std::vector<char> finished_;
    float remainder_ = 0;
};

// Runs its action `times` times (at least once); each round starts with the
// time the previous one left over.
class Repeat : public ActionInterval {
public:
    bool runsOutsideCode() const override;
    static std::shared_ptr<Repeat> create(FiniteTimeActionPtr action, unsigned times);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float t) override { advanceTo(t); }
    bool isDone() const override;
    float getLeftover() const override { return remainder_; }

private:
    FiniteTimeActionPtr inner_;
    unsigned times_ = 1, done_ = 0;
    float remainder_ = 0;
};

// Never done. Each round starts with the time the previous one left over;
// a round of zero duration runs once per step.
class RepeatForever : public Action {
public:
    bool runsOutsideCode() const override;
    static std::shared_ptr<RepeatForever> create(FiniteTimeActionPtr action);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    // The rounds after one that ended inside this step, with what it left.
    // Out of line: it keeps the common step (no round ends) short.
    [[gnu::noinline]] void nextRounds(float budget);

    FiniteTimeActionPtr inner_;
};

class CallFunc : public ActionInstant {
public:
    static std::shared_ptr<CallFunc> create(std::function<void()> fn);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void update(float t) override;

private:
    std::function<void()> fn_;
};

class RemoveSelf : public ActionInstant {
public:
    static std::shared_ptr<RemoveSelf> create(bool cleanup = true);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void update(float t) override;

private:
    bool cleanup_ = true;
};

class Show : public ActionInstant {
public:
    bool runsOutsideCode() const override { return false; }
    static std::shared_ptr<Show> create();
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    bool runsOutsideCode() const override { return false; }
    static std::shared_ptr<Hide> create();
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void update(float t) override;
};

struct SpriteFrame;
// Shows the frames one after another on a Sprite target, each for
// delayPerFrame seconds, `loops` times over; null for no frames or a
// negative delay. A target that is not a Sprite is left alone.
class Animate : public ActionInterval {
public:
    bool runsOutsideCode() const override { return false; }
    static std::shared_ptr<Animate> create(std::vector<std::shared_ptr<SpriteFrame>> frames, float delayPerFrame,
                                           unsigned loops = 1, bool restoreOriginalFrame = false);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<std::shared_ptr<SpriteFrame>> frames_;
    float delay_ = 0.1f;
    unsigned loops_ = 1;
    bool restore_ = false;
    int lastIndex_ = -1;
    std::shared_ptr<SpriteFrame> original_;
};

// ---- Easing: wraps an interval action and bends its t. Each curve maps 0 to
// 0 and 1 to 1; back curves overshoot (below 0 or above 1) on the way. The
// reverse of an eased action is its inner action's reverse under the
// mirrored curve (back-in <-> back-out, sine-in <-> sine-out).

namespace ease {
float backIn(float t);
float backOut(float t);
float bounceOut(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
}  // namespace ease

class EaseAction : public ActionInterval {
public:
    bool runsOutsideCode() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionIntervalPtr getInner() const { return inner_; }

protected:
    bool initWithAction(ActionIntervalPtr inner);
    virtual float curve(float t) const = 0;
    ActionIntervalPtr inner_;
};

#define ENGINE_DECLARE_EASE(Name)                                        \
    class Name : public EaseAction {                                    \
    public:                                                             \
        static std::shared_ptr<Name> create(ActionIntervalPtr inner);   \
        ActionPtr clone() const override;                               \
        ActionPtr reverse() const override;                             \
                                                                        \
    protected:                                                          \
        float curve(float t) const override;                            \
    };
ENGINE_DECLARE_EASE(EaseBackIn)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBounceOut)
ENGINE_DECLARE_EASE(EaseSineIn)
ENGINE_DECLARE_EASE(EaseSineOut)
ENGINE_DECLARE_EASE(EaseSineInOut)
#undef ENGINE_DECLARE_EASE

}  // namespace engine
