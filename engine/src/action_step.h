// Stepping without virtual calls where the class is known. The engine's
// factories mark what they make with its exact class; the action manager and
// the composites then step those directly and read done-ness and leftover
// time from their fields. Anything unmarked (a game's own action, a subclass
// of an engine one) takes the virtual calls, with isDone() asked only after
// the caller has seen that the action is still running.
#pragma once

#include <memory>
#include <type_traits>

#include "engine/action.h"

namespace engine::detail {

struct ActionStep {
    using Kind = Action::Kind;

    static bool known(const Action& a) { return a.kind_ != Kind::Other; }

    // Steps a known action and tells whether it is now done. Loops come
    // first: they are most of what runs frame after frame.
    static bool stepKnown(Action& a, float dt) {
        if (a.kind_ == Kind::RepeatForever) {
            static_cast<RepeatForever&>(a).RepeatForever::step(dt);
            return false;
        }
        return stepFinite(static_cast<FiniteTimeAction&>(a), dt);
    }

    // The same for a known finite action (a part of a composite).
    static bool stepFinite(FiniteTimeAction& a, float dt) {
        if (a.kind_ == Kind::Interval) {
            auto& i = static_cast<ActionInterval&>(a);
            i.stepInterval(dt);
            return i.intervalDone();
        }
        auto& s = static_cast<Sequence&>(a);
        s.Sequence::step(dt);
        return s.current_ >= s.actions_.size();
    }

    // The leftover of a known finite action that is done.
    static float leftoverKnown(const FiniteTimeAction& a) {
        if (a.kind_ == Kind::Sequence) return static_cast<const Sequence&>(a).remainder_;
        return static_cast<const ActionInterval&>(a).intervalLeftover();
    }

    // Steps a part of the composite `owner`. True when the part finished
    // and `owner` still runs, with what the part left of dt in `leftover`;
    // false when it goes on or its step cancelled `owner`.
    static bool stepPart(const Action& owner, FiniteTimeAction& part, float dt, float& leftover) {
        if (known(part)) {
            if (!stepFinite(part, dt) || !owner.isRunning()) return false;
            leftover = leftoverKnown(part);
            return true;
        }
        part.step(dt);
        if (!owner.isRunning() || !part.isDone()) return false;
        leftover = part.getLeftover();
        return true;
    }

    // Marks an action just made by the engine's factory for exactly T. An
    // interval class counts as known only when it keeps the base's step,
    // done-ness and leftover, which the compiler can tell from where those
    // members are declared.
    template <class T>
    static void mark(T& a) {
        if constexpr (std::is_same_v<T, Sequence>) {
            a.kind_ = Kind::Sequence;
        } else if constexpr (std::is_same_v<T, RepeatForever>) {
            a.kind_ = Kind::RepeatForever;
        } else if constexpr (std::is_base_of_v<ActionInterval, T> &&
                             std::is_same_v<decltype(&T::step), void (ActionInterval::*)(float)> &&
                             std::is_same_v<decltype(&T::isDone), bool (ActionInterval::*)() const> &&
                             std::is_same_v<decltype(&T::getLeftover), float (ActionInterval::*)() const>) {
            a.kind_ = Kind::Interval;
        }
    }
};

}  // namespace engine::detail
