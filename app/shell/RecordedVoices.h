// The teacher's own voices: takes recorded in the app for the 28 letter names
// and the 168 syllables, kept compressed in the data folder (one set a
// device, shared by every child's profile) under "voices/", with the same
// relative names as the synthetic voices they replace ("sound/Fathah/2.ogg"
// for "sound/Fathah/2.mp3"). Encoding and writing run on a worker thread
// where there are threads, so a frame never waits for them; a take counts
// as recorded once its file is written.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/VoiceTake.h"

// How a finished take becomes a file; the desktop entry brings Ogg Vorbis,
// and without one takes are kept as 16-bit WAV.
class TakeEncoder {
public:
    virtual ~TakeEncoder() = default;
    virtual const char* extension() const = 0;  // "ogg"
    virtual const char* format() const = 0;     // for the pack's manifest: "ogg-vorbis"
    // The file's bytes; nullopt when the samples cannot be encoded.
    virtual std::optional<std::string> encode(const std::vector<float>& samples, int sampleRate) const = 0;
};

class WavTakeEncoder final : public TakeEncoder {
public:
    const char* extension() const override { return "wav"; }
    const char* format() const override { return "wav-pcm16"; }
    std::optional<std::string> encode(const std::vector<float>& samples, int sampleRate) const override {
        return voicetake::encodeWav16(samples, sampleRate);
    }
};

struct VoiceItem {
    std::string key;   // "hijaiyah/5" (the letter's name) or "Kasrah/5"
    int letter = 0;    // 1..28
    std::string mark;  // "" for the name, else "Fathah" .. "Dummatain"
    std::string text;  // what to say, as the cards write it: "Jim", "JI"
    std::string synthetic() const { return "sound/" + key + ".mp3"; }
    double maxSeconds() const { return mark.empty() ? voicetake::kMaxNameSeconds : voicetake::kMaxSyllableSeconds; }
};

class RecordedVoices {
public:
    // The store of this process's engine (its data folder is the stored settings' folder).
    static RecordedVoices& get();
    // The codec of every later take; null puts back the WAV fallback.
    static void setEncoder(std::unique_ptr<TakeEncoder> encoder);
    // Tests only: forget the store (its worker finished first), as a new process would.
    static void resetForTesting();

    // The 196 items in recording order: the 28 names, then each mark's 28 syllables.
    static const std::vector<VoiceItem>& items();
    static const VoiceItem* item(const std::string& key);

    ~RecordedVoices();

    // What to play for `path`: the recorded take of its item when there is one
    // and the recorded voices are on ("sound/Fathah/2.ogg"); else `path` itself.
    std::string soundFor(const std::string& path);
    bool has(const std::string& key);
    int count();
    // Items with a take, those still being written among them (the screen's progress).
    int countWithPending();
    // The settings switch: recorded voices used (stored "suara_rekaman", default on).
    static bool enabled();
    static void setEnabled(bool on);
    // Who recorded the takes, written in the packs made here (stored "direkam_oleh", "" for no one).
    static std::string recordedBy();
    static void setRecordedBy(const std::string& name);

    // Keeps a finished take as `key`'s voice, replacing the one before; the
    // file is written by the worker. False (with a log line) when it cannot be queued.
    bool keep(const std::string& key, const voicetake::Take& take);
    // Main thread, once a frame: takes in the writes that have finished.
    void poll();
    // Waits until every queued write is done (leaving the screen, tests).
    void flush();
    // Removes every recorded take. False when some could not be removed.
    bool removeAll();

    // A take to be listened to before it is kept, as a WAV file of its own
    // (a new name each time, the one before removed); its path to play, ""
    // when it cannot be written.
    std::string writeReview(const std::vector<float>& samples, int sampleRate);
    // Removes the file of writeReview.
    void dropReview();

    // "<data folder>/voices", "" without a data folder (settings in memory).
    const std::string& folder() const { return folder_; }
    // A stored take's full path, "" when it has none.
    std::string fileOf(const std::string& key);

    struct Info {
        std::string format;   // "ogg-vorbis"
        std::string file;     // relative to folder(): "sound/Fathah/2.ogg"
        double loudness = 0;  // LUFS
        double seconds = 0;
        long long recordedAt = 0;  // seconds since 1970
    };
    // Every stored take, by key.
    std::map<std::string, Info> stored();
    // Puts files in place as the takes of their keys (a voice pack, checked
    // before): written by the worker, the index last.
    void adopt(const std::map<std::string, std::pair<Info, std::string>>& takes);

private:
    explicit RecordedVoices(std::string folder);
    void load();
    void listFolder();
    std::string indexText() const;
    void enqueue(std::function<void()> job);
    void work();

    std::string folder_;
    std::map<std::string, Info> index_;  // written takes
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::pair<std::string, Info>> done_;  // written by the worker, not yet in index_
    std::vector<std::string> failed_;
    std::map<std::string, int> pending_;  // main thread: keys queued and not yet written, how many times
    bool busy_ = false, stopping_ = false;
    std::string review_;
    int reviews_ = 0;
    std::thread worker_;
};
