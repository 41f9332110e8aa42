// A voice pack: every recorded take in one zip file with a small manifest
// ("manifest.plist": the items, their format and loudness, who recorded them
// and when, the app's version), to share a teacher's voice with another
// device. A pack is checked whole before anything is replaced: a damaged,
// oversized or foreign pack changes nothing and is refused with one log line.
// Limitations: entries are stored, not deflated (the takes are compressed
// already); packs made by other zip tools with deflated entries are refused.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/RecordedVoices.h"

namespace voicepack {

constexpr size_t kMaxPackBytes = 24u << 20;  // 196 takes of a few seconds fit many times over
constexpr size_t kMaxTakeBytes = 512u << 10;
constexpr double kMaxSeconds = voicetake::kMaxVoiceSeconds + 0.5;
constexpr double kLoudnessBand = 1.5;
constexpr size_t kMaxNameCodePoints = 48;  // of who recorded a pack taken in  // LU around the voices' level, as the asset checks allow

// The pack's bytes: the manifest and each stored take.
std::string make(RecordedVoices& voices, const std::string& recordedBy, const std::string& appVersion);

struct Checked {
    std::string error;  // "" when the pack may be taken in
    std::string recordedBy;
    std::map<std::string, std::pair<RecordedVoices::Info, std::string>> takes;  // key -> (info, file bytes)
};
Checked check(const std::string& bytes);

// The app's version named in the packs it makes ("" until the entry sets it).
void setAppVersion(const std::string& version);
const std::string& appVersion();
// Where the screen writes and looks for a pack: "paket-suara.zip" in the data folder.
constexpr const char* kPackName = "paket-suara.zip";

// Tests only: a zip of these (name, bytes) entries, stored, as packs are made.
std::string zipForTesting(const std::vector<std::pair<std::string, std::string>>& entries);

// Reads the pack at `fullPath` (a regular file, not followed through a link),
// checks it and hands its takes to `voices`; `recordedBy`, when given, gets
// the name the pack carries. False, with one log line, when refused.
bool importFile(RecordedVoices& voices, const std::string& fullPath, std::string* recordedBy = nullptr);
// Writes every take to a pack at `fullPath`; false (with a log line) when it cannot.
bool exportFile(RecordedVoices& voices, const std::string& fullPath, const std::string& recordedBy,
                const std::string& appVersion);

}  // namespace voicepack
