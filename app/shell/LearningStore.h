// What the app keeps of each child's learning: the profiles and every answer
// and card view. The interface keeps the scenes free of any database; the
// desktop entry wires in the SQLite store (app/store), and without one the
// memory store below keeps a run's answers until it ends.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Profile {
    int64_t id = 0;
    std::string name;
    int avatar = 0;  // 0-based index of "menu/avatar/<n+1>.png"
};

// One answer to a question, or one card looked at (options 0, right false).
struct Answer {
    int64_t profile = 0;
    double time = 0;       // seconds since 1970 (wall clock)
    std::string activity;  // the scene class: "Play1", "Belajar3", ...
    std::string item;      // what was asked: "5", "5a", "5un" (see Learner.h)
    std::string choice;    // what the child chose, in the same form; "" for a card
    bool right = false;
    double seconds = 0;    // from the question being asked to the answer
    int options = 0;       // how many choices the child had; 0 for a card view
};

class LearningStore {
public:
    virtual ~LearningStore() = default;
    // The store's kind, for the log: "sqlite", "memory".
    virtual const char* kind() const = 0;

    virtual std::vector<Profile> profiles() = 0;
    // The new profile's id; 0 when it could not be stored.
    virtual int64_t addProfile(const std::string& name, int avatar) = 0;
    virtual bool updateProfile(const Profile& profile) = 0;
    // Removes the profile and every answer of it.
    virtual bool removeProfile(int64_t id) = 0;

    // Durable when it returns true: each answer is its own commit.
    virtual bool record(const Answer& answer) = 0;
    // A profile's answers, oldest first.
    virtual std::vector<Answer> answers(int64_t profile) = 0;

    // Small named values of the store itself (the chosen profile).
    virtual std::string meta(const std::string& key) = 0;
    virtual bool setMeta(const std::string& key, const std::string& value) = 0;
};

class MemoryLearningStore : public LearningStore {
public:
    const char* kind() const override { return "memory"; }
    std::vector<Profile> profiles() override;
    int64_t addProfile(const std::string& name, int avatar) override;
    bool updateProfile(const Profile& profile) override;
    bool removeProfile(int64_t id) override;
    bool record(const Answer& answer) override;
    std::vector<Answer> answers(int64_t profile) override;
    std::string meta(const std::string& key) override;
    bool setMeta(const std::string& key, const std::string& value) override;

private:
    std::vector<Profile> profiles_;
    std::vector<Answer> answers_;
    std::map<std::string, std::string> meta_;
    int64_t nextId_ = 1;
};
