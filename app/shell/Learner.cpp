/*
 * Keeps track of which child is learning and files answers and card views under that child. One
 * shared state holds the open store, the chosen profile and that child's mastery; the last two are
 * dropped whenever the store is replaced. Calls reach the database through store(), which opens it
 * on first use, and find the child through current(). A question is timed by calling asked() when
 * it appears and answer() when it is answered.
 */
#include "shell/Learner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "engine/director.h"
#include "engine/engine.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/node.h"

namespace {

constexpr const char* kChosenKey = "profile";

struct State {
    Learner::StoreOpener opener;
    std::unique_ptr<LearningStore> store;
    std::string file;   // the database the store was opened for
    bool opened = false;
    // 0 means not settled yet: current() then looks up the saved choice.
    int64_t chosen = 0;
    double askedAt = -1;  // engine time of the last question
    std::unique_ptr<Mastery> mastery;  // of `chosen`, null until asked for
    // Replaces the system clock in now() when set; reset() leaves it in place.
    std::function<double()> clock;
};

State& state() {
    static State s;
    return s;
}

// A bare file name gives ".", so the database path built from it stays relative to the working
// folder.
std::string folderOf(const std::string& file) {
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

double engineTime() {
    return engine::Engine::exists() ? engine::Engine::get().director().getTotalTime() : 0.0;
}

}  // namespace

void Learner::setStoreOpener(StoreOpener opener) {
    state().opener = std::move(opener);
    reset();
}

void Learner::reset() {
    auto& s = state();
    s.store.reset();
    s.file.clear();
    s.opened = false;
    s.chosen = 0;
    s.askedAt = -1;
    s.mastery.reset();
}

// The database lies beside the settings file, and its path is worked out again on each call, so a
// changed settings path switches databases. The returned reference holds only until such a switch
// or a reset().
LearningStore& Learner::store() {
    auto& s = state();
    const std::string settings = engine::Engine::exists() ? engine::Engine::get().settings().filePath() : "";
    const std::string file = settings.empty() ? std::string() : folderOf(settings) + "/belajar.sqlite";
    if (s.opened && file == s.file) return *s.store;
    s.store.reset();
    s.chosen = 0;
    s.mastery.reset();
    if (s.opener && !file.empty()) s.store = s.opener(file);
    // Without an opener or a path, or when the opener yields nothing, records go to memory. This
    // counts as opened, so the opener is not tried again until the path changes or reset() runs.
    if (!s.store) s.store = std::make_unique<MemoryLearningStore>();
    s.file = file;
    s.opened = true;
    return *s.store;
}

std::vector<Profile> Learner::profiles() {
    auto& st = store();
    auto all = st.profiles();
    if (all.empty()) {
        // The first start, or an installation from before profiles: its
        // child is the first one.
        if (st.addProfile("Anak 1", 0) == 0) engine::logWarning("learner: the first profile cannot be stored");
        all = st.profiles();
        // Even when nothing can be stored the list has one entry, with id 0; current() and
        // removeProfile() take front() without checking.
        if (all.empty()) all.push_back({0, "Anak 1", 0});
    }
    return all;
}

Profile Learner::current() {
    const auto all = profiles();
    auto& s = state();
    // Read after profiles(), which may reopen the store and clear the choice. A missing or
    // non-numeric saved value becomes 0, matches no stored child and falls through to the first
    // one.
    if (s.chosen == 0) s.chosen = std::atoll(store().meta(kChosenKey).c_str());
    for (const auto& p : all)
        if (p.id == s.chosen) return p;
    // This fallback is kept in memory only; choose() is what writes a choice to the store.
    s.chosen = all.front().id;
    s.mastery.reset();
    return all.front();
}

bool Learner::choose(int64_t id) {
    for (const auto& p : profiles()) {
        if (p.id != id) continue;
        // Choosing the same child again keeps the mastery already built.
        if (state().chosen != id) state().mastery.reset();
        state().chosen = id;
        store().setMeta(kChosenKey, std::to_string(id));
        return true;
    }
    return false;
}

int64_t Learner::addProfile() {
    const auto all = profiles();
    if (static_cast<int>(all.size()) >= kMaxProfiles) return 0;
    // The lowest "Anak N" and the first avatar no other child has.
    int n = 1;
    // Gaps are filled: with "Anak 1" and "Anak 3" present, n stops at 2.
    while (std::any_of(all.begin(), all.end(), [&](const Profile& p) { return p.name == "Anak " + std::to_string(n); }))
        ++n;
    int avatar = 0;
    // Stops at the last avatar, which is then shared if every one is taken.
    while (avatar < kAvatars - 1 &&
           std::any_of(all.begin(), all.end(), [&](const Profile& p) { return p.avatar == avatar; }))
        ++avatar;
    return store().addProfile("Anak " + std::to_string(n), avatar);
}

bool Learner::renameProfile(int64_t id, const std::string& name) {
    if (name.empty()) return false;
    for (auto p : profiles()) {
        if (p.id != id) continue;
        p.name = name;
        return store().updateProfile(p);
    }
    return false;
}

bool Learner::setAvatar(int64_t id, int avatar) {
    if (avatar < 0 || avatar >= kAvatars) return false;
    for (auto p : profiles()) {
        if (p.id != id) continue;
        p.avatar = avatar;
        return store().updateProfile(p);
    }
    return false;
}

bool Learner::removeProfile(int64_t id) {
    if (profiles().size() < 2) return false;
    // Must be asked before the removal; afterwards current() would already have moved on to
    // another child.
    const bool wasChosen = current().id == id;
    if (!store().removeProfile(id)) return false;
    if (wasChosen) choose(profiles().front().id);
    return true;
}

const Mastery& Learner::mastery() {
    const int64_t id = current().id;
    auto& s = state();
    // Built from the child's stored answers on first request. current() has to run first, as it
    // may discard the mastery of a child who is gone.
    if (!s.mastery) s.mastery = std::make_unique<Mastery>(Mastery::of(store().answers(id)));
    return *s.mastery;
}

void Learner::asked() { state().askedAt = engineTime(); }

void Learner::answer(const std::string& activity, const std::string& item, const std::string& choice, bool right,
                     int options) {
    Answer a;
    a.profile = current().id;
    a.time = now();
    a.activity = activity;
    a.item = item;
    a.choice = choice;
    a.right = right;
    const double askedAt = state().askedAt;
    // Asked at 12.0 and answered at 15.5 gives 3.5 s. With no question asked it is 0, and a clock
    // that reads lower than before also gives 0. The start time is kept, so a second try counts
    // from the same question.
    a.seconds = askedAt < 0 ? 0.0 : std::max(0.0, engineTime() - askedAt);
    a.options = options;
    if (!store().record(a)) engine::logWarning("learner: an answer of %s cannot be stored", activity.c_str());
    // A mastery already built takes the answer directly, saving a rebuild; otherwise mastery()
    // reads it from the store later.
    if (state().mastery) state().mastery->add(a);
}

void Learner::viewed(const std::string& activity, const std::string& item) {
    Answer a;
    a.profile = current().id;
    a.time = now();
    a.activity = activity;
    a.item = item;
    if (!store().record(a)) engine::logWarning("learner: a card view of %s cannot be stored", activity.c_str());
}

std::string Learner::markItem(int letter, int tag) {
    // Tags 1 to 3 are the harakat and 4 to 6 the tanwin: letter 5 with tag 2 gives "5i", with tag
    // 4 "5an".
    return tag <= 3 ? harakatItem(letter, tag - 1) : tanwinItem(letter, tag - 4);
}

std::string Learner::itemOfSound(const std::string& path) {
    static const char* const kFolders[] = {"hijaiyah", "Fathah",    "Kasrah",   "Dummah",
                                           "Fathatain", "Kasratain", "Dummatain"};
    // Runs parallel to the folders above, so both must keep the same order: "sound/Kasrah/5.mp3"
    // becomes "5i".
    static const char* const kSuffixes[] = {"", "a", "i", "u", "an", "in", "un"};
    for (int f = 0; f < 7; ++f) {
        const std::string prefix = std::string("sound/") + kFolders[f] + "/";
        if (path.rfind(prefix, 0) != 0) continue;
        const std::string rest = path.substr(prefix.size());
        const int letter = std::atoi(rest.c_str());
        // atoi stops at the first non-digit and accepts leading zeros; comparing with the rebuilt
        // name turns away "05.mp3" and "5x.mp3".
        if (letter < 1 || letter > 28 || rest != std::to_string(letter) + ".mp3") return "";
        return std::to_string(letter) + kSuffixes[f];
    }
    return "";
}

void Learner::viewedSound(const std::string& path) {
    const std::string item = itemOfSound(path);
    if (item.empty() || !engine::Engine::exists()) return;
    // The scene's own layer: the first node below the scene that is not the engine's.
    std::string activity = "Belajar";
    if (auto* scene = engine::Engine::get().director().getRunningScene()) {
        for (const auto& child : scene->getChildren()) {
            const std::string name = child->className();
            if (name.rfind("engine::", 0) != 0) {
                activity = name;
                break;
            }
        }
    }
    viewed(activity, item);
}

std::string Learner::harakatItem(int letter, int mark) {
    static const char* const kMarks[] = {"a", "i", "u"};
    // A mark outside 0 to 2 counts as the first one, which keeps the index inside the table.
    return std::to_string(letter) + kMarks[mark < 0 || mark > 2 ? 0 : mark];
}

std::string Learner::tanwinItem(int letter, int mark) {
    static const char* const kMarks[] = {"an", "in", "un"};
    return std::to_string(letter) + kMarks[mark < 0 || mark > 2 ? 0 : mark];
}

// Wall-clock seconds, so stored times can be compared between runs, which engine time does not
// allow.
double Learner::now() {
    if (state().clock) return state().clock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Learner::setClockForTesting(std::function<double()> clock) { state().clock = std::move(clock); }
