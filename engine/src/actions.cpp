// The engine's concrete actions: moves, scales, turns, fades, waits, the
// composites (sequence, spawn, repeat) and the instant ones.
#include <algorithm>
#include <cmath>
#include <limits>

#include "action_support.h"
#include "engine/action.h"
#include "engine/node.h"

namespace engine {

using detail::ActionStep;
using detail::withDuration;

namespace {

// A copy of a part of a composite. Null when a custom action's clone() or
// reverse() does not give a finite-time action.
FiniteTimeActionPtr asFinite(ActionPtr a) {
    return std::dynamic_pointer_cast<FiniteTimeAction>(std::move(a));
}

// An empty list or a null entry is refused. The clone() and reverse() of a composite lean on this:
// a part that could not be copied goes into the list as null, and create() then gives null for the
// whole.
bool validParts(const std::vector<FiniteTimeActionPtr>& parts) {
    if (parts.empty()) return false;
    return std::none_of(parts.begin(), parts.end(), [](const FiniteTimeActionPtr& p) { return !p; });
}

}  // namespace

// The absolute actions land exactly on their end value at t == 1, the last
// step (eases pin their ends too). Only exactly 1: an eased t may pass 1 on
// its way and must overshoot.

// ---- MoveBy / MoveTo

std::shared_ptr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
    auto a = withDuration<MoveBy>(duration);
    if (a) a->delta_ = delta;
    return a;
}

// Copies what create() was given, not the progress of a run, so the copy has to be started on its
// own.
ActionPtr MoveBy::clone() const {
    return create(duration_, delta_);
}
ActionPtr MoveBy::reverse() const {
    return create(duration_, -delta_);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Three roles for one position: start_ shifts with outside moves, previous_ is what update()
    // wrote last, and origin_ stays put so that MoveTo can tell whether start_ was shifted.
    start_ = previous_ = origin_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever moved the node since the last update is added to the start, so two moves on one
    // node add up. With start 0 and delta 100, t = 0.5 writes 50; if something else then puts the
    // node at 60, start becomes 10 and t = 0.6 writes 70.
    start_ += target_->getPosition() - previous_;
    previous_ = start_ + delta_ * t;
    target_->setPosition(previous_);
}

std::shared_ptr<MoveTo> MoveTo::create(float duration, Vec2 position) {
    auto a = withDuration<MoveTo>(duration);
    if (a) a->end_ = position;
    return a;
}

ActionPtr MoveTo::clone() const {
    return create(duration_, end_);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs the start_ that the base call has just set. From then on the move is relative: if
    // something else shifts the node by 10 on the way, it ends at end_ + 10, which is why update()
    // takes end_ itself only while start_ still equals origin_.
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    if (!target_) return;
    start_ += target_->getPosition() - previous_;
    // start + (end - start) is not always end in floats.
    previous_ = (t == 1.f && start_ == origin_) ? end_ : start_ + delta_ * t;
    target_->setPosition(previous_);
}

// ---- ScaleTo / ScaleBy

std::shared_ptr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

std::shared_ptr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) {
    auto a = withDuration<ScaleTo>(duration);
    if (a) {
        a->endX_ = sx;
        a->endY_ = sy;
    }
    return a;
}

ActionPtr ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

// Writes from the stored start and ignores the node's present scale, so unlike a move it
// overwrites scale changes made by others during the run.
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t == 1.f)
        target_->setScale(endX_, endY_);
    else
        target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

std::shared_ptr<ScaleBy> ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

std::shared_ptr<ScaleBy> ScaleBy::create(float duration, float sx, float sy) {
    auto a = withDuration<ScaleBy>(duration);
    if (a) {
        a->byX_ = sx;
        a->byY_ = sy;
    }
    return a;
}

ActionPtr ScaleBy::clone() const {
    return create(duration_, byX_, byY_);
}

ActionPtr ScaleBy::reverse() const {
    // A factor of 0 has no reciprocal, so there is no reverse, and a composite holding this action
    // has none either. Factors 2 and 4 turn into 0.5 and 0.25.
    if (byX_ == 0.f || byY_ == 0.f) return nullptr;
    return create(duration_, 1.f / byX_, 1.f / byY_);
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // The end depends on the scale found at the start, so it is worked out anew on each start:
    // scale 2 by 1.5 aims at 3, and a second run from there aims at 4.5.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

// ---- RotateTo / RotateBy

std::shared_ptr<RotateTo> RotateTo::create(float duration, float degrees) {
    auto a = withDuration<RotateTo>(duration);
    if (a) a->end_ = degrees;
    return a;
}

ActionPtr RotateTo::clone() const {
    return create(duration_, end_);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    start_ = std::fmod(target->getRotation(), 360.f);
    // Picks the shorter way round. From 350 to 10 the difference is -340, which becomes +20, so
    // the node turns on through 360 instead of back. A difference of exactly 180 either way is
    // left as it is.
    float diff = std::fmod(end_ - start_, 360.f);
    if (diff > 180.f) diff -= 360.f;
    if (diff < -180.f) diff += 360.f;
    delta_ = diff;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // The last step lands on the angle asked for (the same direction as
    // start + delta, maybe a whole turn apart).
    target_->setRotation(t == 1.f ? end_ : start_ + delta_ * t);
}

std::shared_ptr<RotateBy> RotateBy::create(float duration, float deltaDegrees) {
    auto a = withDuration<RotateBy>(duration);
    if (a) a->delta_ = deltaDegrees;
    return a;
}

ActionPtr RotateBy::clone() const {
    return create(duration_, delta_);
}
ActionPtr RotateBy::reverse() const {
    return create(duration_, -delta_);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The angle is not reduced to one turn, and neither is the delta, so a turn by 720 really goes
    // round twice.
    if (target) start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// ---- FadeTo / FadeIn / FadeOut

std::shared_ptr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
    auto a = withDuration<FadeTo>(duration);
    if (a) a->to_ = opacity;
    return a;
}

ActionPtr FadeTo::clone() const {
    return create(duration_, to_);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    if (t == 1.f) {
        target_->setOpacity(to_);
        return;
    }
    // An eased t beyond 1 can leave the byte range: from 200 to 255, t = 1.1 gives 260.5. Without
    // the clamp that rounds to 261 and the cast wraps it to 5, a nearly invisible node.
    const float v = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    target_->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f))));
}

std::shared_ptr<FadeIn> FadeIn::create(float duration) {
    auto a = withDuration<FadeIn>(duration);
    // Sets the end alone; no start opacity is forced here.
    if (a) a->to_ = 255;
    return a;
}

ActionPtr FadeIn::clone() const {
    return create(duration_);
}
ActionPtr FadeIn::reverse() const {
    // Fades to 0, not back to the opacity the node had before the fade in.
    return FadeOut::create(duration_);
}

std::shared_ptr<FadeOut> FadeOut::create(float duration) {
    auto a = withDuration<FadeOut>(duration);
    if (a) a->to_ = 0;
    return a;
}

ActionPtr FadeOut::clone() const {
    return create(duration_);
}
ActionPtr FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

// ---- DelayTime

std::shared_ptr<DelayTime> DelayTime::create(float duration) {
    return withDuration<DelayTime>(duration);
}
ActionPtr DelayTime::clone() const {
    return create(duration_);
}
ActionPtr DelayTime::reverse() const {
    return create(duration_);
}

// ---- Sequence

std::shared_ptr<Sequence> Sequence::create(std::vector<FiniteTimeActionPtr> actions) {
    if (!validParts(actions)) return nullptr;
    double total = 0.0;
    // Summed in double so that rounding does not build up over many short parts. The total serves
    // as the duration; the end of a run is decided by the parts themselves.
    for (const auto& a : actions) total += a->getDuration();
    auto s = withDuration<Sequence>(static_cast<float>(total));
    if (s) s->actions_ = std::move(actions);
    return s;
}

ActionPtr Sequence::clone() const {
    std::vector<FiniteTimeActionPtr> parts;
    parts.reserve(actions_.size());
    for (const auto& a : actions_) parts.push_back(asFinite(a->clone()));
    return create(std::move(parts));
}

ActionPtr Sequence::reverse() const {
    std::vector<FiniteTimeActionPtr> parts;
    parts.reserve(actions_.size());
    // Both the order and the parts are turned round: A then B becomes reversed B, then reversed A.
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it)
        parts.push_back(asFinite((*it)->reverse()));
    return create(std::move(parts));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No part is started here. Each one starts when its turn comes, so it reads the node's state
    // as the parts before it left it.
    current_ = 0;
    remainder_ = 0.f;
    started_ = false;
}

void Sequence::stop() {
    // At most the current part can be running: earlier ones were stopped as they finished and
    // later ones have not started. The index check comes first because current_ is one past the
    // end once the sequence is done.
    if (current_ < actions_.size() && started_ && actions_[current_]->isRunning()) actions_[current_]->stop();
    started_ = false;
    ActionInterval::stop();
}

void Sequence::step(float dt) {
    firstTick_ = false;
    if (dt > 0.f) elapsed_ += dt;
    // A negative dt counts as zero time, so neither elapsed_ nor the parts run backwards.
    float budget = std::max(0.f, dt);
    // Most steps only go on with the part that is running.
    if (started_) {
        // started_ implies a valid current_: it is set inside the bounds check of nextParts() and
        // cleared before current_ moves on.
        FiniteTimeAction* const part = actions_[current_].get();
        // Not finished, or cancelled from inside the part.
        if (!ActionStep::stepPart(*this, *part, budget, budget)) return;
        part->stop();
        started_ = false;
        ++current_;
    }
    // Reached when no part is in progress, either on the first step or because the running part
    // has just ended. budget is then what is still unspent of this frame.
    nextParts(budget);
}

void Sequence::nextParts(float budget) {
    // Each part gets what the previous one left of this frame, so a part
    // that ends mid-frame hands over the rest, and instant or zero-length
    // parts run on the boundary itself.
    while (current_ < actions_.size()) {
        // The parts never change after creation: no owner copy a step.
        FiniteTimeAction* const part = actions_[current_].get();
        // Set before the part runs, so that a stop() of the sequence from inside the part finds it
        // and stops it too.
        started_ = true;
        part->startWithTarget(target_);
        // budget goes in by value as the time and comes back as the leftover. If a part uses 0.2
        // of a step of 0.5, the next turn of the loop starts the following part and steps it by
        // 0.3.
        if (!ActionStep::stepPart(*this, *part, budget, budget)) return;
        part->stop();
        started_ = false;
        ++current_;
    }
    // Written once the last part is over. An outer composite reads it as this sequence's leftover
    // and spends it on what follows.
    remainder_ = budget;
}

bool Sequence::runsOutsideCode() const {
    return std::any_of(actions_.begin(), actions_.end(), [](const FiniteTimeActionPtr& a) { return a->runsOutsideCode(); });
}

bool Sequence::isDone() const {
    // Goes by the parts, not by elapsed_ against the duration, so a rounded total cannot end the
    // sequence before its last part has run.
    return current_ >= actions_.size();
}

// ---- Spawn

std::shared_ptr<Spawn> Spawn::create(std::vector<FiniteTimeActionPtr> actions) {
    if (!validParts(actions)) return nullptr;
    float longest = 0.f;
    for (const auto& a : actions) longest = std::max(longest, a->getDuration());
    auto s = withDuration<Spawn>(longest);
    if (s) {
        // Sized before the move on the next line, which leaves actions empty.
        s->finished_.assign(actions.size(), 0);
        s->actions_ = std::move(actions);
    }
    return s;
}

ActionPtr Spawn::clone() const {
    std::vector<FiniteTimeActionPtr> parts;
    parts.reserve(actions_.size());
    for (const auto& a : actions_) parts.push_back(asFinite(a->clone()));
    return create(std::move(parts));
}

ActionPtr Spawn::reverse() const {
    // Played backwards, a shorter part ends with the longest one, so it
    // waits out the difference first.
    std::vector<FiniteTimeActionPtr> parts;
    parts.reserve(actions_.size());
    for (const auto& a : actions_) {
        FiniteTimeActionPtr r = asFinite(a->reverse());
        if (!r) return nullptr;
        // With a duration of 2, a part of 0.5 gets a wait of 1.5 in front and still ends with the
        // longest one. Differences up to kTimeEpsilon are not padded.
        const float wait = duration_ - a->getDuration();
        if (wait > static_cast<float>(kTimeEpsilon)) r = Sequence::create(DelayTime::create(wait), r);
        parts.push_back(r);
    }
    return create(std::move(parts));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), 0);
    remainder_ = 0.f;
    // All parts start together, so they all read the node's state from before the spawn, unlike
    // the parts of a sequence.
    for (const auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t k = 0; k < actions_.size(); ++k)
        if (!finished_[k] && actions_[k]->isRunning()) actions_[k]->stop();
    ActionInterval::stop();
}

void Spawn::step(float dt) {
    firstTick_ = false;
    if (dt > 0.f) elapsed_ += dt;
    float left = std::numeric_limits<float>::max();
    bool all = true;
    for (size_t k = 0; k < actions_.size(); ++k) {
        if (finished_[k]) continue;
        FiniteTimeAction* const part = actions_[k].get();
        float partLeft = 0.f;
        // Every unfinished part gets the full dt, since they run side by side.
        const bool finished = ActionStep::stepPart(*this, *part, dt, partLeft);
        // stepPart() also gives false when the part cancelled this spawn. Without this check the
        // loop would go on stepping the other parts of a cancelled action.
        if (!running_) return;
        if (!finished) {
            all = false;
            continue;
        }
        // Flagged before its stop(), so that a stop() of the spawn from in there passes it over.
        finished_[k] = 1;
        left = std::min(left, partLeft);
        part->stop();
    }
    // The smallest leftover belongs to the part that ended last. If two parts end in one step
    // leaving 0.4 and 0.1, the spawn leaves 0.1. The maximum stands for no part having ended in
    // this step.
    if (all) remainder_ = left == std::numeric_limits<float>::max() ? 0.f : left;
}

bool Spawn::runsOutsideCode() const {
    return std::any_of(actions_.begin(), actions_.end(), [](const FiniteTimeActionPtr& a) { return a->runsOutsideCode(); });
}

bool Spawn::isDone() const {
    if (firstTick_) return false;
    return std::all_of(finished_.begin(), finished_.end(), [](char f) { return f != 0; });
}

// ---- Repeat / RepeatForever

std::shared_ptr<Repeat> Repeat::create(FiniteTimeActionPtr action, unsigned times) {
    if (!action || times == 0) return nullptr;
    auto r = withDuration<Repeat>(
        static_cast<float>(static_cast<double>(action->getDuration()) * static_cast<double>(times)));
    if (r) {
        r->inner_ = std::move(action);
        r->times_ = times;
    }
    return r;
}

ActionPtr Repeat::clone() const {
    // A null copy needs no check of its own, as create() refuses a null action.
    return create(asFinite(inner_->clone()), times_);
}
ActionPtr Repeat::reverse() const {
    return create(asFinite(inner_->reverse()), times_);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    done_ = 0;
    remainder_ = 0.f;
    // The first round starts here, so step() can go straight to the inner action; later rounds are
    // started from step().
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (inner_->isRunning()) inner_->stop();
    ActionInterval::stop();
}

void Repeat::step(float dt) {
    firstTick_ = false;
    if (dt > 0.f) elapsed_ += dt;
    float budget = std::max(0.f, dt);
    // A long frame can finish several rounds: with rounds of 0.25, a first step of 0.6 ends two
    // and gives the third 0.1. An inner action without length is bounded by times_, so the loop
    // still ends.
    while (done_ < times_) {
        if (!ActionStep::stepPart(*this, *inner_, budget, budget)) return;
        inner_->stop();
        // Restarted only while rounds remain, so the inner action stays stopped after the last. A
        // restart reads the node afresh, which makes three rounds of a move by 10 add up to 30.
        if (++done_ < times_) inner_->startWithTarget(target_);
    }
    remainder_ = budget;
}

bool Repeat::runsOutsideCode() const {
    return inner_->runsOutsideCode();
}

bool Repeat::isDone() const {
    return done_ >= times_;
}

std::shared_ptr<RepeatForever> RepeatForever::create(FiniteTimeActionPtr action) {
    if (!action) return nullptr;
    auto r = std::make_shared<RepeatForever>();
    // Marked by hand because withDuration() is for interval actions, and this one has no duration.
    // The mark lets stepKnown() step it directly and report it as never done.
    detail::ActionStep::mark(*r);
    r->inner_ = std::move(action);
    return r;
}

ActionPtr RepeatForever::clone() const {
    auto inner = asFinite(inner_->clone());
    if (!inner) return nullptr;
    return create(std::move(inner));
}

ActionPtr RepeatForever::reverse() const {
    auto inner = asFinite(inner_->reverse());
    if (!inner) return nullptr;
    return create(std::move(inner));
}

bool RepeatForever::runsOutsideCode() const {
    return inner_->runsOutsideCode();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_->isRunning()) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    float budget = std::max(0.f, dt);
    // Most steps end inside the round: nothing but the inner step then.
    if (!ActionStep::stepPart(*this, *inner_, budget, budget)) return;
    nextRounds(budget);
}

void RepeatForever::nextRounds(float budget) {
    // Bounds the rounds of one step when a frame is far longer than a round.
    constexpr int kMaxRoundsPerStep = 10000;
    for (int round = 1;; ++round) {
        // Comes in with the inner action finished but not yet stopped, so each turn closes one
        // round and opens the next before spending the budget.
        inner_->stop();
        inner_->startWithTarget(target_);
        // Such a round uses up no time, so the budget would never shrink and the loop would run to
        // its limit. The inner action is left started for the next step.
        if (inner_->getDuration() <= 0.f) return;  // a zero-length round runs once per step
        // Together with the round in step(), at most 10000 rounds are stepped; the rest of the
        // budget is dropped, and the inner action is left started.
        if (round == kMaxRoundsPerStep) return;
        if (!ActionStep::stepPart(*this, *inner_, budget, budget)) return;
    }
}

// ---- Instant actions

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    // Calling an empty std::function throws, so it is refused here and update() can call without a
    // check.
    if (!fn) return nullptr;
    auto a = std::make_shared<CallFunc>();
    a->fn_ = std::move(fn);
    return a;
}

ActionPtr CallFunc::clone() const {
    return create(fn_);
}
ActionPtr CallFunc::reverse() const {
    // A call has no opposite, so a reversed sequence makes the same call at its mirrored place.
    return create(fn_);
}

void CallFunc::update(float) {
    // A sequence can reach this call in the very step that froze its node.
    if (target_ && target_->isFrozen()) return;
    // A copy: the call may drop the last owner of this action.
    const auto fn = fn_;
    // Must stay the last statement: this action may be gone when the call returns.
    fn();
}

std::shared_ptr<RemoveSelf> RemoveSelf::create(bool cleanup) {
    auto a = std::make_shared<RemoveSelf>();
    a->cleanup_ = cleanup;
    return a;
}

ActionPtr RemoveSelf::clone() const {
    return create(cleanup_);
}
ActionPtr RemoveSelf::reverse() const {
    return create(cleanup_);
}

void RemoveSelf::update(float) {
    if (target_) target_->removeFromParent(cleanup_);
}

std::shared_ptr<Show> Show::create() {
    // Made without a mark, like the other instant actions, so composites step it through the
    // virtual calls.
    return std::make_shared<Show>();
}
ActionPtr Show::clone() const {
    return create();
}
ActionPtr Show::reverse() const {
    return Hide::create();
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

std::shared_ptr<Hide> Hide::create() {
    return std::make_shared<Hide>();
}
ActionPtr Hide::clone() const {
    return create();
}
ActionPtr Hide::reverse() const {
    return Show::create();
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

}  // namespace engine
