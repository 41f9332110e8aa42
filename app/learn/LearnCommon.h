// Pieces every learning scene shares: the tap feedback, the press and hop
// animations, the letter names and syllable lists, the sound path of a
// syllable, and the return to the learning menu.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/action.h"

#include "engine/event_dispatcher.h"
#include "engine/types.h"
#include "shell/HijaiyahTables.h"

namespace engine {
class Button;
class Label;
class Layer;
class Menu;
class MenuItemImage;
class Node;
class Scene;
}  // namespace engine

namespace learn {

using Syllables = std::array<std::string, tables::kLetterCount>;

// Latin names of the letters by index (letter number - 1), made at configure time
// from the asset sources' letter table (assets/data/letters.tsv).
extern const std::array<const char*, tables::kLetterCount> letterNames;

// Plays one effect at full volume, never looping.
void playSound(const std::string& path);

// Up 25 points and back down, 0.35 s each.
std::shared_ptr<engine::Sequence> hop();
// Scale to `low` and back to `rest`, 0.1 s each (a grid letter's press).
std::shared_ptr<engine::Sequence> press(float low, float rest);

// Index + 1 around the alphabet (from -1 too), and index - 1 around it.
int nextIndex(int index);
int prevIndex(int index);

// The readings of one mark's table as the cards show them, in lower case:
// "a", "ba", ... "ya" for the fathah.
Syllables syllables(const tables::SyllableTable& readings);
// Every letter's sound, or with `mark` ("Fathah", ...) every letter's reading
// with it, as sounds the screen `layer` plays: decoded as it is built. A card
// or grid can sound any letter, and 28 short sounds decode in about 20 ms, once.
void preloadLetterSounds(const engine::Node& layer, const char* mark = nullptr);

// Puts `item` in a menu of its own at the origin of `parent`.
engine::MenuItemImage* addInOwnMenu(engine::Node& parent, std::shared_ptr<engine::MenuItemImage> item,
                                    int z = 0);
// The same picture as normal, selected and disabled look of a menu item.
void setItemPictures(engine::MenuItemImage& item, const std::string& picture);
// New normal and pressed pictures of a push button (no disabled one).
void setButtonPictures(engine::Button& button, const std::string& normal, const std::string& pressed);
// Where a vowel mark of `markHeight` (in the box's own units) goes in a letter
// picture's own box: its near edge just outside the ink at the top, or at the
// bottom for the marks written below. The pictures are cut to their ink plus
// a margin, so this is close to every letter.
engine::Vec2 markInLetterBox(const engine::Size& box, float markHeight, bool below);
// A mark drawn as large as the letter (the zoomed card): its near edge just
// outside the letter's ink, for a letter sprite at `at` drawn at `scale` and
// a mark of `markHeight` points.
engine::Vec2 markBesideLetter(engine::Vec2 at, const engine::Size& box, float scale, float markHeight,
                              bool below);
// Card text: the rounded font at `size`, no size box, left and top alignment.
std::shared_ptr<engine::Label> makeLabel(const std::string& text, float size);


// The automatic item's look while off and while on.
inline constexpr const char* kAutoOff = "belajar/b_otomatis1.png";
inline constexpr const char* kAutoOn = "belajar/b_otomatis2.png";

// The back item in the top-left corner, `margin` points from both edges.
std::shared_ptr<engine::MenuItemImage> makeBackItem(const engine::Size& vs, float margin,
                                                    std::function<void()> handler);
// The sound item in the top-right corner, `margin` points from both edges.
std::shared_ptr<engine::MenuItemImage> makeSoundItem(const engine::Size& vs, float margin,
                                                     std::function<void()> handler);
// The guarded return of every card scene: everything `screen` had going
// stops (chains, automatic steps), then the tap sound, theme back to 0.3, the
// back item's pulse when it was the button, and after 0.3 s the fade to the
// learning menu.
void leaveForBelajar(engine::MenuItemImage& backItem, engine::Node& screen);

// The automatic item, off, with one picture for all three looks.
std::shared_ptr<engine::MenuItemImage> makeAutomaticItem(std::function<void()> handler);

// A turning ring under its arrow item at `at`, both calling `handler`.
struct ArrowSide {
    engine::Button* ring = nullptr;
    engine::MenuItemImage* arrow = nullptr;
};
ArrowSide addArrowSide(engine::Node& parent, engine::Vec2 at, const char* arrowPicture,
                       const std::function<void()>& handler);
// Arrows and rings are hidden while automatic mode steps the cards.
void showArrows(const ArrowSide& left, const ArrowSide& right, bool shown);

// The list-mode pair of mode items left of the centre (list chosen), in one
// menu at the origin; the caller adds it.
std::shared_ptr<engine::Menu> makeListModeMenu(const engine::Size& vs, std::function<void()> opsi1,
                                               std::function<void()> opsi2);

// What tells the list-mode screens' fixed parts apart.
struct ListModeLook {
    float margin;              // of the back and sound items from their corners
    const char* framePicture;  // the card
    float arrowGap;            // from the card's side to its arrow's centre
};
struct ListModeActions {
    std::function<void()> back, sound, next, prev, automatic, opsi1, opsi2;
    std::function<void()> card;  // none: the card takes no taps
};
struct ListModeParts {
    engine::MenuItemImage* back = nullptr;
    engine::MenuItemImage* sound = nullptr;
    engine::Button* card = nullptr;  // 25 points above the centre
    ArrowSide right;
    ArrowSide left;
    engine::MenuItemImage* automatic = nullptr;
};
// Everything of a list-mode screen but what goes on its card: the back key
// heard, the background, the back item (the tap gate armed), the sound item,
// the card, the two arrows, the automatic item and the mode pair, added to
// `screen` in that order.
ListModeParts addListModeParts(engine::Layer& screen, const ListModeLook& look, ListModeActions actions);
// The module's other mode opens at once, every effect cut off.
void switchMode(std::shared_ptr<engine::Scene> (*otherMode)());
// Cuts a press still running on `item` and presses it again.
void pressAgain(engine::Node& item);

}  // namespace learn
