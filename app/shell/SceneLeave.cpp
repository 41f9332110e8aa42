/*
 * Shuts a screen down and replaces it after a wait. leaveByBack checks and closes the shared tap
 * gate, then leaveAfter silences the whole subtree and hands the replacement to a fresh keeper
 * node. The gate stays closed until armTapGate opens it again.
 */
#include "shell/SceneLeave.h"

#include <memory>
#include <utility>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/event_dispatcher.h"
#include "engine/node.h"
#include "shell/Feedback.h"
#include "shell/_Helper.h"

void stopEverythingUnder(engine::Node& node) {
    node.stopAllActions();
    node.unscheduleAllCallbacks();
    const auto children = node.getChildren();
    for (const auto& c : children) stopEverythingUnder(*c);
}

void leaveAfter(engine::Node& screen, float wait, std::function<void()> replace, InputWhileLeaving input) {
    // Must come before the keeper is added, or its own delay would be stopped too.
    stopEverythingUnder(screen);
    auto& events = engine::Engine::get().events();
    if (input == InputWhileLeaving::Off) events.setEnabled(false);
    auto keeper = engine::Node::create();
    keeper->runAction(engine::Sequence::create(
        engine::DelayTime::create(wait), engine::CallFunc::create([replace = std::move(replace)] {
            replace();
            // Input comes back here only when replace() requested no scene; otherwise this
            // function leaves it off.
            if (!engine::Director::getInstance()->isReplacing()) {
                engine::log("leave: no scene to go to, the screen stays");
                engine::Engine::get().events().setEnabled(true);
            }
        })));
    screen.addChild(std::move(keeper));
}

void armTapGate() {
    _Helper::KLIKBUTTON = 1;
    _Helper::ISSEKALI = true;
}

bool leaveByBack(engine::Node& screen, engine::Node* backButton, float wait, std::function<void()> replace) {
    if (!_Helper::ISSEKALI) return false;
    _Helper::ISSEKALI = false;
    leaveAfter(screen, wait, std::move(replace));
    // Feedback and pulse follow leaveAfter, which would have stopped them.
    tapFeedback();
    if (_Helper::KLIKBUTTON == 1) pressAnimation(backButton);
    return true;
}

void onBackKey(engine::KeyCode code, const std::function<void()>& back) {
    if (code != engine::KeyCode::Back) return;
    // Set before back() runs, because leaveByBack reads it to skip the button pulse.
    _Helper::KLIKBUTTON = 0;
    back();
}
