/*
 * Keeps profiles, answers and named values in plain containers that go with the object; answers
 * refer to their child by id only, which record takes unchecked and removeProfile uses to clear
 * both lists together.
 */
#include "shell/LearningStore.h"

#include <algorithm>

std::vector<Profile> MemoryLearningStore::profiles() { return profiles_; }

// Ids count up from 1 and are not reused after a removal, so an old id cannot come to mean another
// child, and 0 stays free for failure.
int64_t MemoryLearningStore::addProfile(const std::string& name, int avatar) {
    profiles_.push_back({nextId_, name, avatar});
    return nextId_++;
}

bool MemoryLearningStore::updateProfile(const Profile& profile) {
    for (auto& p : profiles_) {
        if (p.id != profile.id) continue;
        p = profile;
        return true;
    }
    return false;
}

bool MemoryLearningStore::removeProfile(int64_t id) {
    const auto before = profiles_.size();
    profiles_.erase(std::remove_if(profiles_.begin(), profiles_.end(), [id](const Profile& p) { return p.id == id; }),
                    profiles_.end());
    answers_.erase(std::remove_if(answers_.begin(), answers_.end(), [id](const Answer& a) { return a.profile == id; }),
                   answers_.end());
    return profiles_.size() != before;
}

bool MemoryLearningStore::record(const Answer& answer) {
    answers_.push_back(answer);
    return true;
}

std::vector<Answer> MemoryLearningStore::answers(int64_t profile) {
    std::vector<Answer> out;
    for (const auto& a : answers_)
        if (a.profile == profile) out.push_back(a);
    return out;
}

// A missing key and a stored empty value read the same.
std::string MemoryLearningStore::meta(const std::string& key) {
    const auto it = meta_.find(key);
    return it == meta_.end() ? std::string() : it->second;
}

bool MemoryLearningStore::setMeta(const std::string& key, const std::string& value) {
    meta_[key] = value;
    return true;
}
