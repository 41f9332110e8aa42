// Shared by the files that define concrete actions.
#pragma once

#include <memory>

#include "action_step.h"

namespace engine::detail {

// A fresh interval action of `duration`; null when the base refuses it.
template <class T>
std::shared_ptr<T> withDuration(float duration) {
    auto a = std::make_shared<T>();
    if (!a->initWithDuration(duration)) return nullptr;
    ActionStep::mark(*a);
    return a;
}

}  // namespace engine::detail
