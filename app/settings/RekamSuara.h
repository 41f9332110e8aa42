// "Rekam suara": a parent or teacher records their own voice for the 28
// letter names and the 168 syllables. Each item shows its card as the child
// sees it and the text to say; one tap records, the take ends by itself on
// the silence after the voice, is made good (or refused with its reason) and
// played back; keep, record again and skip are one tap each. A strip shows
// how many items have a recorded voice; a switch turns them all off.
// Without a microphone the screen says so; a microphone refused or gone
// mid-take is said in words, and the next tap asks again.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/layer.h"
#include "shell/VoiceTake.h"

namespace engine {
class Button;
class DrawNode;
class Label;
class Node;
class Sprite;
}  // namespace engine

class RekamSuara : public engine::Layer {
public:
    static std::shared_ptr<engine::Scene> createScene();
    bool init() override;
    void update(float dt) override;
    void onExit() override;
    void onKeyReleased(engine::KeyCode code) override;

    void rekamClicked();
    void putarClicked();
    void simpanClicked();
    void ulangClicked();
    void lewatiClicked();
    void suaraClicked();
    void imporClicked();
    void eksporClicked();
    // Removes every recorded take; the first tap only asks to be sure.
    void hapusClicked();
    void backClicked();

    enum class Stage { Ready, Listening, Review, Refused, NoMicrophone, Stopped };
    Stage stage() const { return stage_; }
    int itemIndex() const { return index_; }

private:
    void showItem(int index);
    void setStage(Stage stage);
    void finishTake();
    void microphoneStopped();
    std::string packFile();
    void takeIn(bool chosen);
    void pollChooser();
    void refreshProgress();
    engine::Button* addButton(const std::string& picture, const std::string& name, const std::string& caption,
                              engine::Vec2 at, void (RekamSuara::*handler)());

    engine::Size vs_;
    engine::Vec2 d_;
    Stage stage_ = Stage::Ready;
    int index_ = 0;
    std::optional<voicetake::TakeListener> listener_;
    voicetake::Take take_;
    std::string review_;  // the take's file to play back
    engine::Node* card_ = nullptr;
    engine::Label* say_ = nullptr;
    engine::Label* which_ = nullptr;
    engine::Label* status_ = nullptr;
    engine::Label* progressText_ = nullptr;
    engine::DrawNode* progress_ = nullptr;
    engine::DrawNode* meter_ = nullptr;
    engine::Button* rekam_ = nullptr;
    engine::Button* putar_ = nullptr;
    engine::Button* simpan_ = nullptr;
    engine::Button* ulang_ = nullptr;
    engine::Button* lewati_ = nullptr;
    engine::Button* suara_ = nullptr;
    engine::Button* impor_ = nullptr;
    engine::Button* ekspor_ = nullptr;
    bool confirmRemove_ = false;
    bool choosing_ = false;  // the platform's file chooser is open for a pack
};
