// The one table from a game number (the game menu's button, 1..6) to its
// game scene, shared by the level choice and the result screen's replay,
// and the pieces the games build the same way: their opening, top boxes,
// corner buttons, slides, points and praise.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/layer.h"
#include "engine/types.h"

namespace engine {
class Button;
class Label;
class Sequence;
class Sprite;
}  // namespace engine
class MyAudioManager;
class Practice;

// The scene class of game `learnPlay` (1..6), "" for another number.
const char* gameSceneName(int learnPlay);

// A new scene of game `learnPlay`, or null (with one log line) for a game
// that is not built.
std::shared_ptr<engine::Scene> makeGameScene(int learnPlay);

// The star sparkle of a right answer or a landing star, at `position` in
// `parent`; it removes itself when it is over.
void addSparkle(engine::Node* parent, engine::Vec2 position);


// Sounds a game plays, declared by the game `layer` being built so that they
// are decoded then, not at the first answer: the right and wrong answer
// voices and jingle; the letters of the level's range, read plain or, with
// `marks` ("Fathah", ...), read with each of them.
void preloadAnswerSounds(const engine::Node& layer);
void preloadRangeSounds(const engine::Node& layer, std::initializer_list<const char*> marks = {});

// "MM:SS" of the whole seconds left on a game clock (89.5 s shows "01:29").
std::string clockText(float timeLeft);

// The audio manager, and a number from the shared random generator in low..high (both included).
MyAudioManager* audio();
int randomIn(int low, int high);

// "Latihan", when the child chose it on the level screen: a practice plan
// over the game's `items` for the chosen child; null when a level was chosen.
std::unique_ptr<Practice> latihanFor(std::vector<std::string> items);
// The plan's next item, and `count` other items of `pool` to offer beside
// it, from the chosen child's mastery and the shared random generator.
std::string latihanNext(Practice& plan);
std::vector<std::string> latihanOthers(const Practice& plan, const std::string& item, int count,
                                       const std::vector<std::string>& pool);
// The items of the letters heard ("1".."28") and seen ("1s".."28s").
std::vector<std::string> letterItems();
std::vector<std::string> shapeItems();
// An item's letter number ("12an" is 12) and mark within its kind ("12an" is 0, "12u" 2; none -1).
int itemLetter(const std::string& item);
int itemMark(const std::string& item);

// How every game opens: the theme down to a tenth, the device keys heard,
// and the background picture under everything.
void openGame(engine::Layer& game);
// A picture of the right or wrong answer, hidden (scale 0) in the middle of the screen.
engine::Sprite* addAnswerPicture(engine::Node& game, const std::string& picture);

// How a game draws its top count boxes ("gameplay/box-top.png" with an icon
// at the left and the count to its right), in box coordinates.
struct CountBoxLook {
    float iconX = 50.f;  // the icon is centred on the box's height
    float iconScale = 1.f;
    const char* font = "fonts/po.ttf";
    float fontSize = 40.f;
    engine::Vec2 countAt{170.f, 55.f};
};
// A count box showing `text`; `count` is set to its label.
std::shared_ptr<engine::Sprite> makeCountBox(const CountBoxLook& look, const std::string& icon,
                                             const std::string& text, engine::Label*& count);
// Where a top box rests: its top edge 10 points below the screen's, centred on `x`.
engine::Vec2 topBoxHome(const engine::Node& box, float x);
// Out of sight above the screen, centred on `x`: where a sliding top box comes from and goes.
engine::Vec2 aboveScreen(const engine::Node& box, float x);

enum class Corner { TopLeft, TopRight };
// A back or sound button, one picture for all its looks, that slides in from
// beyond the screen's `corner` to 10 points inside it; `onClick` on a tap.
std::shared_ptr<engine::Button> makeCornerButton(const std::string& picture, Corner corner,
                                                 std::function<void()> onClick);
// Out of sight beyond the screen's `corner`, for a button of `button`'s size.
engine::Vec2 beyondCorner(const engine::Node& button, Corner corner);

// Puts `node` at `from` and eases it to `to` in 1 s, overshooting a little.
void slideIn(engine::Node& node, engine::Vec2 from, engine::Vec2 to);
// After `delay`, a 1 s move to `to` that backs up a little first.
std::shared_ptr<engine::Sequence> slideOut(float delay, engine::Vec2 to);

// The points of a right answer: `text` flies from `from` to `to` in `parent`
// in 0.5 s; then `arrived` runs and the text goes.
void flyPoints(engine::Node& parent, const std::string& text, engine::Vec2 from, engine::Vec2 to,
               std::function<void()> arrived);
// The praise of a right answer: one of the four "benar" voices, and its
// picture on `picture`, which pops up.
void praise(engine::Sprite& picture);
