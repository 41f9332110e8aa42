// Who is playing and what they answer: the chosen child's profile, the
// learning store (opened in the data folder beside the stored settings the
// first time it is needed) and one call per answer or card view.
//
// Items, as stored: "5" letter 5 heard (its sound), "5s" letter 5 seen (its
// shape, the memory cards), "5a" "5i" "5u" with fathah, kasrah, dummah,
// "5an" "5in" "5un" with fathatain, kasratain, dummatain.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/LearningStore.h"
#include "shell/Mastery.h"

class Learner {
public:
    Learner() = delete;
    static constexpr int kMaxProfiles = 6;
    static constexpr int kAvatars = 6;

    // Makes the store for a database file; the entries that have one install it.
    // Without an opener, or with the settings in memory, answers stay in memory.
    using StoreOpener = std::function<std::unique_ptr<LearningStore>(const std::string& file)>;
    static void setStoreOpener(StoreOpener opener);
    // The store of the running engine's data folder: "<folder>/belajar.sqlite".
    static LearningStore& store();
    // Forgets the open store and the chosen child (the next use opens again).
    static void reset();

    // Every profile, oldest first; a store without one gets "Anak 1".
    static std::vector<Profile> profiles();
    static Profile current();
    static bool choose(int64_t id);
    // The new profile ("Anak N", the next free avatar) or 0 when six exist.
    static int64_t addProfile();
    static bool renameProfile(int64_t id, const std::string& name);
    static bool setAvatar(int64_t id, int avatar);
    // Removes a profile and its answers; the last one cannot go.
    static bool removeProfile(int64_t id);

    // A question is put to the child now (its answer's time is counted from here).
    static void asked();
    // The chosen child's answer to the question asked last, durable on return.
    static void answer(const std::string& activity, const std::string& item, const std::string& choice, bool right,
                       int options);
    // The chosen child looked at a card.
    static void viewed(const std::string& activity, const std::string& item);
    // A card's sound played: a view of its item, by the scene shown ("sound/hijaiyah/5.mp3"
    // is "5", "sound/Kasrah/5.mp3" "5i"); other sounds are no card.
    static void viewedSound(const std::string& soundPath);
    static std::string itemOfSound(const std::string& soundPath);

    // What the chosen child knows, from all their answers so far.
    static const Mastery& mastery();

    // Item names (see above); `mark` 0..2 in the order fathah, kasrah, dummah.
    static std::string letterItem(int letter) { return std::to_string(letter); }
    static std::string shapeItem(int letter) { return std::to_string(letter) + "s"; }
    static std::string harakatItem(int letter, int mark);
    static std::string tanwinItem(int letter, int mark);
    // Mark tags 1..6: fathah, kasrah, dummah, fathatain, kasratain, dummatain.
    static std::string markItem(int letter, int tag);

    // Wall clock, seconds since 1970; tests set their own.
    static double now();
    static void setClockForTesting(std::function<double()> clock);
};
