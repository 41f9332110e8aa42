/*
 * Packs recorded takes into one stored zip and reads such a zip back, with a plist manifest tying
 * each item key to its sound file. Going out, make() collects files and manifest, zip() lays out
 * the bytes and exportFile() writes them. Coming in, importFile() reads the file and check() runs
 * unzip(), then the manifest, into a Checked; the takes reach adopt() only when its error is
 * empty. Both directions share kManifest, kKind and the "sound/" + key naming, so they must change
 * together. The version set by setAppVersion() is kept here, but make() uses its own argument.
 */
#include "shell/VoicePack.h"

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "engine/engine.h"
#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/plist.h"

namespace voicepack {

namespace {

constexpr const char* kManifest = "manifest.plist";
constexpr const char* kKind = "lenteramengaji-voice-pack";

// The CRC-32 that zip uses, lowest bit first. The table of byte values is built on the first call
// and reused. The register starts with all bits set and is inverted at the end, so empty data
// gives 0.
uint32_t crc32(const std::string& s) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : s) c = table[(c ^ ch) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8 & 0xff);
}
// Low half first, so numbers are little-endian on any machine: 0x04034b50 goes out as the bytes 50
// 4b 03 04.
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}
// Each byte passes through uint8_t because a signed char of 0xff would widen to 0xffffffff and
// swamp the other byte. Nothing is bounds-checked here: the caller must know that two bytes (four
// for get32) exist at `at`.
uint32_t get16(const std::string& s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8;
}
uint32_t get32(const std::string& s, size_t at) { return get16(s, at) | get16(s, at + 2) << 16; }

struct Entry {
    std::string name, data;
};

// Writes each local header with its data at once and gathers the central directory beside it, to
// be appended after the last entry. A local header is 30 bytes plus the name, so a first entry "a"
// of 5 bytes puts the second at offset 36.
std::string zip(const std::vector<Entry>& entries) {
    std::string out, central;
    for (const Entry& e : entries) {
        // The offset is taken before anything is appended, as the directory must point at the
        // local header and not at the data.
        const uint32_t offset = static_cast<uint32_t>(out.size()), crc = crc32(e.data);
        const uint32_t size = static_cast<uint32_t>(e.data.size());
        // One writer for both header kinds keeps their common fields identical; the central form
        // adds the fields only the directory has, 16 bytes in all.
        auto header = [&](std::string& s, bool centralDir) {
            put32(s, centralDir ? 0x02014b50 : 0x04034b50);
            if (centralDir) put16(s, 20);  // made by
            put16(s, 20);                  // needed: 2.0
            put16(s, 0x0800);              // UTF-8 names
            put16(s, 0);                   // stored
            put16(s, 0);                   // time
            put16(s, 0x21);                // date: 1980-01-01
            put32(s, crc);
            // Packed and unpacked size are the same number, since the entry is stored; unzip()
            // refuses entries where they differ.
            put32(s, size);
            put32(s, size);
            put16(s, static_cast<uint32_t>(e.name.size()));
            put16(s, 0);
            if (centralDir) {
                put16(s, 0);
                put16(s, 0);
                put16(s, 0);
                put32(s, 0);
                put32(s, offset);
            }
            s += e.name;
        };
        header(out, false);
        out += e.data;
        header(central, true);
    }
    // The directory's start has to be noted before it is appended, because the end record gives it
    // as an offset from the start of the file.
    const uint32_t at = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, at);
    put16(out, 0);
    return out;
}

// The entries of a zip through its central directory; "" error when whole.
std::string unzip(const std::string& b, std::map<std::string, std::string>& out) {
    // 22 bytes is an end record without a comment, the smallest zip there can be. On an error
    // `out` may already hold some entries, so the caller must drop it.
    if (b.size() < 22) return "not a zip file";
    size_t end = std::string::npos;
    // Searches backwards, since a comment of up to 65535 bytes may follow the end record. The
    // start is one too high because the condition lowers `at` before its first use: in 100 bytes
    // the first place tried is 78.
    for (size_t at = b.size() - 22 + 1; at-- > 0 && b.size() - at <= 22 + 0xffff;)
        if (get32(b, at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end == std::string::npos) return "not a zip file";
    const uint32_t count = get16(b, end + 10), dirSize = get32(b, end + 12), dirAt = get32(b, end + 16);
    // dirAt is compared with end first, so that end - dirAt cannot wrap below zero.
    if (count > 400 || dirAt > end || dirSize > end - dirAt) return "its directory is damaged";
    size_t at = dirAt;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 46 > end || get32(b, at) != 0x02014b50) return "its directory is damaged";
        const uint32_t method = get16(b, at + 10), crc = get32(b, at + 16), packed = get32(b, at + 20);
        const uint32_t size = get32(b, at + 24), nameLen = get16(b, at + 28), extra = get16(b, at + 30),
                       comment = get16(b, at + 32);
        const size_t local = get32(b, at + 42);  // in size_t: an offset near 4 GiB must not wrap past the checks
        if (at + 46 + nameLen > end) return "its directory is damaged";
        const std::string name = b.substr(at + 46, nameLen);
        // This may step past the directory when the lengths are wrong; the next turn's check
        // against `end` catches it before anything is read there.
        at += 46 + nameLen + extra + comment;
        if (method != 0 || packed != size) return "entry " + name + " is compressed (only stored entries are read)";
        // The manifest is exempt from the limit for takes and is bounded by the size of the pack
        // alone.
        if (size > kMaxTakeBytes && name != kManifest) return "entry " + name + " is too large";
        if (local + 30 > b.size() || get32(b, local) != 0x04034b50) return "entry " + name + " is damaged";
        // The local header's own name and extra lengths are used here, as they may differ from
        // those in the directory.
        const size_t data = local + 30 + static_cast<size_t>(get16(b, local + 26)) + get16(b, local + 28);
        if (data > b.size() || size > b.size() - data) return "entry " + name + " is cut short";
        std::string bytes = b.substr(data, size);
        if (crc32(bytes) != crc) return "entry " + name + " is damaged (checksum)";
        if (!out.emplace(name, std::move(bytes)).second) return "entry " + name + " is there twice";
    }
    return {};
}

// An Ogg page header is 27 bytes plus a segment table whose length is in byte 26, and the first
// packet follows. With one segment the packet starts at 28, where the Vorbis identification header
// must begin.
bool isOggVorbis(const std::string& b) {
    if (b.size() < 58 || b.compare(0, 4, "OggS") != 0) return false;
    const size_t packet = 27 + static_cast<uint8_t>(b[26]);
    return packet + 7 <= b.size() && b.compare(packet, 7, "\x01vorbis") == 0;
}
// 44 bytes is the header encodeWav16() writes, so a file with no samples after it does not pass.
bool isWav(const std::string& b) { return b.size() > 44 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WAVE") == 0; }

std::string isoNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

namespace {
// A static inside a function is built on first use, so the version can be set or read even while
// other globals are still being initialised.
std::string& version() {
    static std::string v;
    return v;
}
}  // namespace

void setAppVersion(const std::string& v) { version() = v; }
const std::string& appVersion() { return version(); }

std::string zipForTesting(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<Entry> e;
    for (const auto& [name, data] : entries) e.push_back({name, data});
    return zip(e);
}

// A take whose file cannot be read is left out of both the manifest and the entries, so the
// manifest lists no file the pack lacks. Without any take a pack is still made, but check()
// refuses it.
std::string make(RecordedVoices& voices, const std::string& recordedBy, const std::string& appVersion) {
    voices.flush();
    std::vector<Entry> entries;
    engine::ValueArray items;
    for (const auto& [key, info] : voices.stored()) {
        const auto bytes = engine::FileUtils::readFile(voices.folder() + "/" + info.file);
        if (!bytes) continue;
        engine::ValueMap item;
        item["key"] = key;
        item["file"] = info.file;
        item["format"] = info.format;
        // Rounded to hundredths of a LU, and the length to milliseconds: -18.037 becomes -18.04
        // and 1.23456 becomes 1.235.
        item["loudness"] = std::round(info.loudness * 100) / 100;
        item["seconds"] = std::round(info.seconds * 1000) / 1000;
        item["recorded"] = static_cast<int64_t>(info.recordedAt);
        items.emplace_back(std::move(item));
        entries.push_back({info.file, *bytes});
    }
    engine::ValueMap manifest;
    manifest["kind"] = kKind;
    manifest["version"] = 1;
    manifest["app"] = appVersion;
    manifest["recordedBy"] = recordedBy;
    manifest["created"] = isoNow();
    manifest["loudnessTarget"] = voicetake::kTargetLufs;
    manifest["items"] = std::move(items);
    entries.insert(entries.begin(), {kManifest, engine::writePlist(engine::Value(std::move(manifest)))});
    return zip(entries);
}

// Stops at the first problem with `error` set. `takes` may be partly filled by then, so a caller
// must look at `error` before using it.
Checked check(const std::string& bytes) {
    Checked c;
    if (bytes.size() > kMaxPackBytes) {
        c.error = "it is larger than " + std::to_string(kMaxPackBytes >> 20) + " MB";
        return c;
    }
    std::map<std::string, std::string> files;
    if (std::string why = unzip(bytes, files); !why.empty()) {
        c.error = why;
        return c;
    }
    const auto m = files.find(kManifest);
    if (m == files.end()) {
        c.error = "it has no manifest.plist";
        return c;
    }
    const auto parsed = engine::parsePlist(m->second);
    if (!parsed || (*parsed.value)["kind"].asString() != kKind) {
        c.error = "it is no voice pack of this app";
        return c;
    }
    const engine::Value& manifest = *parsed.value;
    if (manifest["version"].asInt() != 1) {
        c.error = "its version " + manifest["version"].asString() + " is not known";
        return c;
    }
    c.recordedBy = manifest["recordedBy"].asString();
    for (const engine::Value& item : manifest["items"].asArray()) {
        const std::string key = item["key"].asString(), file = item["file"].asString(),
                          format = item["format"].asString();
        const VoiceItem* known = RecordedVoices::item(key);
        if (!known) {
            c.error = "it names an unknown item \"" + key + "\"";
            return c;
        }
        const bool ogg = format == "ogg-vorbis", wav = format == "wav-pcm16";
        const std::string ext = ogg ? ".ogg" : ".wav";
        // The path must be exactly the one built from a known key, so the manifest cannot name any
        // other place: an "ogg-vorbis" item has to be "sound/" + key + ".ogg".
        if ((!ogg && !wav) || file != "sound/" + key + ext) {
            c.error = key + ": the format \"" + format + "\" or the file \"" + file + "\" is not one this app keeps";
            return c;
        }
        const auto f = files.find(file);
        if (f == files.end()) {
            c.error = key + ": its file is missing";
            return c;
        }
        if (ogg ? !isOggVorbis(f->second) : !isWav(f->second)) {
            c.error = key + ": its file is not " + format;
            return c;
        }
        RecordedVoices::Info info;
        info.format = format;
        info.file = file;
        // The -100 and 0 given to these reads both fail the window test below: -100 is 82 LU from
        // the target, and a length must be above 0.
        info.loudness = item["loudness"].asDouble(-100);
        info.seconds = item["seconds"].asDouble(0);
        info.recordedAt = item["recorded"].asInt(0);
        // With the present constants this lets through -19.5 to -16.5 LUFS and lengths up to 3
        // seconds.
        if (std::fabs(info.loudness - voicetake::kTargetLufs) > kLoudnessBand || info.seconds <= 0 ||
            info.seconds > kMaxSeconds) {
            c.error = key + ": its loudness or length is outside the voices' windows";
            return c;
        }
        if (!c.takes.emplace(key, std::make_pair(info, f->second)).second) {
            c.error = key + ": listed twice";
            return c;
        }
    }
    if (c.takes.empty()) c.error = "it holds no takes";
    return c;
}

bool importFile(RecordedVoices& voices, const std::string& fullPath) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is shown.
    const std::string shown = fullPath.substr(fullPath.rfind('/') + 1);  // the log names the file, not the folder
    struct stat st {};
    // The size is asked of the file system first, so that an oversized file is refused without
    // being loaded; check() applies the same limit to the bytes read.
    if (::lstat(fullPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) > kMaxPackBytes) {
        engine::logWarning("voices: the pack %s is refused: it is larger than %zu MB", shown.c_str(),
                           kMaxPackBytes >> 20);
        return false;
    }
    std::string why;
    const auto bytes = engine::FileUtils::readFile(fullPath, &why);
    if (!bytes) {
        engine::logWarning("voices: the pack %s is refused: %s", shown.c_str(), why.c_str());
        return false;
    }
    Checked c = check(*bytes);
    if (!c.error.empty()) {
        engine::logWarning("voices: the pack %s is refused: %s", shown.c_str(), c.error.c_str());
        return false;
    }
    engine::log("voices: %zu takes taken in from a pack%s%s", c.takes.size(), c.recordedBy.empty() ? "" : " by ",
                c.recordedBy.c_str());
    // Reached only after every item has passed, so a bad last item leaves the stored takes as they
    // were.
    voices.adopt(c.takes);
    return true;
}

bool exportFile(RecordedVoices& voices, const std::string& fullPath, const std::string& recordedBy,
                const std::string& appVersion) {
    const std::string pack = make(voices, recordedBy, appVersion);
    if (!engine::FileUtils::writeFileAtomically(fullPath, pack)) {
        engine::logWarning("voices: the pack cannot be written to %s",
                           fullPath.substr(fullPath.rfind('/') + 1).c_str());
        return false;
    }
    engine::log("voices: %d takes written to a pack", voices.count());
    // The engine is told only after a successful write, and only if one is running, so exporting
    // also works without it.
    if (engine::Engine::exists()) engine::Engine::get().noteDataWritten();
    return true;
}

}  // namespace voicepack
