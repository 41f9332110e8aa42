/*
 * Gives the screens their shared tap sound, button animations and theme restart. The two sequence
 * builders only create an action, which the caller has to run on a node.
 */
#include "shell/Feedback.h"

#include "engine/action.h"
#include "engine/node.h"
#include "engine/engine.h"
#include "shell/MyAudioManager.h"
#include "shell/StoredKeys.h"

void tapFeedback() {
    auto* audio = MyAudioManager::getInstance();
    audio->stopAllSfx();
    audio->playSfx("sound/touch.mp3", 1.0f, false);
}

std::shared_ptr<engine::Sequence> squeeze() {
    // A new sequence is built on each call, so buttons pressed at the same time do not share one
    // running action.
    return engine::Sequence::create(engine::ScaleTo::create(0.1f, 0.8f), engine::ScaleTo::create(0.1f, 1.0f));
}

std::shared_ptr<engine::Sequence> chosenBounce() {
    return engine::Sequence::create(engine::ScaleTo::create(0.25f, 1.1f), engine::ScaleTo::create(0.25f, 1.0f),
                                    engine::ScaleTo::create(0.25f, 1.05f), engine::ScaleTo::create(0.25f, 1.0f));
}

void pressAnimation(engine::Node* button) {
    if (button) button->runAction(squeeze());
}

void restartTheme(float volume) {
    // With music switched off this returns before the audio is touched, so neither the volume nor
    // a playing track changes.
    if (!engine::Engine::get().settings().getBoolForKey(keys::bgmusic_play)) return;
    auto* audio = MyAudioManager::getInstance();
    // Stopped first: the old track need not be turned to the new volume on its way out.
    audio->stopBgm();
    audio->setBgmVolume(volume);
    audio->playBgm("sound/theme.mp3");
}
