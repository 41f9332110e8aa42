/*
 * Registers a callback with the stored settings that puts up a two-line banner when saving fails.
 * The banner is handed to the director as its notification node instead of being added to a scene.
 * From there its own action sequence runs it: fade in, hold, fade out, then a callback that clears
 * the director's slot.
 */
#include "shell/SaveNotice.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/stored_settings.h"

const char* const kSaveNoticeText = "Kemajuan belajar tidak dapat disimpan di komputer ini.";

namespace {

constexpr float kShownSeconds = 10.f;
constexpr const char* kDetail = "Untuk orang tua: folder data aplikasi tidak dapat ditulis atau dibaca.";

void showNotice() {
    using namespace engine;
    Director& director = Engine::get().director();
    const Size vs = director.getVisibleSize();
    // Along the bottom edge: the back and settings buttons sit at the top.
    auto banner = LayerColor::create(Color4B{40, 40, 60, 230}, vs.width, 92.f);
    banner->setName("save_notice");
    banner->setPosition({0.f, 0.f});
    auto title = Label::createWithTTF(kSaveNoticeText, "fonts/po.ttf", 28);
    auto detail = Label::createWithTTF(kDetail, "fonts/po.ttf", 21);
    for (auto* l : {title.get(), detail.get()}) l->setTextColor(Color4B{255, 255, 255, 255});
    title->setPosition({vs.width * 0.5f, 60.f});
    detail->setPosition({vs.width * 0.5f, 24.f});
    banner->addChild(title);
    banner->addChild(detail);
    banner->setOpacity(0);
    // With kShownSeconds at 10 the banner lasts about 10.8 seconds: 0.3 in, 10 held, 0.5 out.
    banner->runAction(Sequence::create(
        FadeIn::create(0.3f), DelayTime::create(kShownSeconds), FadeOut::create(0.5f), CallFunc::create([] {
            // Only our own banner goes; another notice may have come since.
            Director& d = Engine::get().director();
            // The banner is recognised by name, so this string must match the one given to setName
            // above. The null test comes first because the slot may already be empty.
            if (d.getNotificationNode() && d.getNotificationNode()->getName() == "save_notice")
                d.setNotificationNode(nullptr);
        })));
    director.setNotificationNode(banner);
    log("notice: %s", kSaveNoticeText);
}

}  // namespace

void watchSaving(engine::StoredSettings& settings) {
    settings.setOnSaveProblem(&showNotice);
}
