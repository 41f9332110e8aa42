/*
 * Draws one child's progress from the stored answers, for a parent to read. init reads the answers
 * once and takes the time once, then feeds both to the mastery grid, the chart of minutes, the
 * confused pairs and the letters of the week, so all parts agree with each other. Nothing is
 * redrawn afterwards except the line that reports an export. The export reads the store again and
 * offers the text as a download or writes it beside the settings file. Most nodes carry a name,
 * and cells and bars a tag with their value, so that they can be looked up.
 */
#include "settings/Kemajuan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/button.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "settings/Profil.h"
#include "settings/SettingsCommon.h"
#include "shell/HijaiyahTables.h"
#include "shell/Learner.h"
#include "shell/Mastery.h"
#include "shell/SceneFactory.h"

using namespace engine;

namespace {

// In seconds, the unit of the answers' times.
constexpr double kDay = 24 * 3600.0;
const Color4B kInk{59, 47, 85, 255};
// By level: not tried, needs practice, learning, known.
const Color4B kLevelColours[4] = {{226, 221, 235, 255}, {255, 115, 133, 255}, {255, 212, 94, 255}, {94, 175, 75, 255}};
const char* const kLevelNames[4] = {"Belum dicoba", "Perlu latihan", "Sedang belajar", "Sudah bisa"};
// In the order rowItem counts its rows; change both together.
const char* const kRowNames[7] = {"Huruf", "Fathah", "Kasrah", "Dummah", "Fathatain", "Kasratain", "Dummatain"};
constexpr float kCell = 35.f, kGap = 3.f;

// The number is the index into kLevelColours and kLevelNames, and it grows with skill, which is
// what lets letterLevel take the larger of two.
int levelOf(Mastery::Level l) {
    switch (l) {
        case Mastery::Level::Unseen: return 0;
        case Mastery::Level::Weak: return 1;
        case Mastery::Level::Learning: return 2;
        case Mastery::Level::Mastered: return 3;
    }
    // Reached only by a value outside the enum; it then counts as not tried.
    return 0;
}

// The letter row: heard and seen together, the better one shown.
int letterLevel(const Mastery& m, int letter, double now) {
    return std::max(levelOf(m.level(Learner::letterItem(letter), now)),
                    levelOf(m.level(Learner::shapeItem(letter), now)));
}

// Row 0 is the letter itself, rows 1 to 3 are the three harakat (0 to 2) and rows 4 to 6 the three
// tanwin (0 to 2). Row 5 thus asks for tanwin 1, the row labelled Kasratain.
std::string rowItem(int row, int letter) {
    if (row == 0) return Learner::letterItem(letter);
    return row <= 3 ? Learner::harakatItem(letter, row - 1) : Learner::tanwinItem(letter, row - 4);
}

// How an item reads for a parent: a letter as its picture, a syllable as its Latin reading.
std::string reading(const std::string& item) {
    // atoi takes the leading digits and what follows them is the mark: "12an" gives letter 12 and
    // "an", so entry 11 of the fathatain table. Text without a letter number in range comes back
    // unchanged; a valid letter with no known mark gives an empty string.
    const int letter = std::atoi(item.c_str());
    if (letter < 1 || letter > tables::kLetterCount) return item;
    const std::string mark = item.substr(std::to_string(letter).size());
    const tables::SyllableTable* table = mark == "a"    ? &tables::text_fathah
                                         : mark == "i"  ? &tables::text_kasrah
                                         : mark == "u"  ? &tables::text_dummah
                                         : mark == "an" ? &tables::text_fathatain
                                         : mark == "in" ? &tables::text_kasratain
                                         : mark == "un" ? &tables::text_dummatain
                                                        : nullptr;
    return table ? (*table)[static_cast<size_t>(letter - 1)] : "";
}

// A running number of the local calendar day, so that two of them can be subtracted. The offset is
// added before dividing, which makes the day turn at local midnight: at UTC+7, 61200 s (17:00 UTC)
// plus 25200 is 86400, the start of day 1. The offset is the one in force at that moment, so
// summer time is respected.
long localDay(double t) {
    const std::time_t s = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&s, &tm);
    return static_cast<long>(std::floor((t + static_cast<double>(tm.tm_gmtoff)) / kDay));
}

std::shared_ptr<Label> inkLabel(const std::string& text, float size) {
    auto label = Label::createWithTTF(text, "fonts/po.ttf", size);
    label->setTextColor(kInk);
    return label;
}

}  // namespace

// The id of the child to show. init looks it up among the profiles, and if none has it the current
// child is shown.
int64_t Kemajuan::profile = 0;

std::shared_ptr<Scene> Kemajuan::createScene() { return makeSceneWith<Kemajuan>(); }

// One entry a day, today last: with 28 days, an answer from yesterday has ago = 1 and goes to
// index 26. Answers older than the span or dated after today are left out, and a negative span
// gives an empty list.
std::vector<double> Kemajuan::minutesPerDay(const std::vector<Answer>& answers, double now, int days) {
    std::vector<double> minutes(static_cast<size_t>(std::max(0, days)), 0.0);
    const long today = localDay(now);
    for (const auto& a : answers) {
        const long ago = today - localDay(a.time);
        if (ago < 0 || ago >= days) continue;
        // An entry without options counts as a flat 3 seconds. Others count their own time, held
        // between 0 and 60 seconds, so a question left open for ten minutes adds one minute and
        // not ten.
        const double seconds = a.options == 0 ? 3.0 : std::min(60.0, std::max(0.0, a.seconds));
        minutes[static_cast<size_t>(days - 1 - ago)] += seconds / 60.0;
    }
    return minutes;
}

std::string Kemajuan::csv(const std::vector<Answer>& answers) {
    std::string out = "waktu,kegiatan,soal,jawaban,benar,detik,pilihan\n";
    for (const auto& a : answers) {
        const std::time_t s = static_cast<std::time_t>(a.time);
        std::tm tm{};
        // The file's times are UTC, as the Z says, while the chart goes by local days. At UTC+7,
        // an answer given at 06:00 is written as 23:00 of the day before.
        gmtime_r(&s, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
        char line[256];
        // The columns must stay in the order of the header line above. An entry without options is
        // written with 0 under benar, whatever its right flag says; its pilihan of 0 tells it
        // apart from a wrong answer.
        std::snprintf(line, sizeof line, "%s,%s,%s,%s,%d,%.1f,%d\n", when, a.activity.c_str(), a.item.c_str(),
                      a.choice.c_str(), a.options == 0 ? 0 : a.right ? 1 : 0, a.seconds, a.options);
        out += line;
    }
    return out;
}

std::string Kemajuan::csvFile(const Profile& child) {
    std::string safe;
    // Only letters and digits survive, in lower case, and any other byte becomes a dash: "Anak 2"
    // gives "anak-2". No slash can get through, so the name cannot point to another folder.
    for (char c : child.name)
        safe += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : '-';
    // A child without a name still gets a usable file name.
    if (safe.empty()) safe = "anak";
    const std::string settings = Engine::get().settings().filePath();
    // The file goes into the folder of the settings file, or the working directory if that path
    // has no folder.
    const auto slash = settings.rfind('/');
    return (slash == std::string::npos ? std::string(".") : settings.substr(0, slash)) + "/jawaban-" + safe + ".csv";
}

bool Kemajuan::init() {
    if (!Layer::init()) return false;
    const Size vs = Director::getInstance()->getVisibleSize();
    // The layout is drawn for 1280 x 768 and centred in whatever is visible: on a width of 1366,
    // everything moves 43 points to the right.
    const Vec2 d{(vs.width - 1280.f) * 0.5f, (vs.height - 768.f) * 0.5f};
    setKeyboardEnabled(true);
    addChild(settings::visibleBackground(vs));

    // The current child is the fallback; the loop replaces it when the requested id exists.
    // exportCallback uses the same child_, so the file matches the screen.
    child_ = Learner::current();
    for (const auto& p : Learner::profiles())
        if (p.id == profile) child_ = p;
    const auto answers = Learner::store().answers(child_.id);
    const Mastery m = Mastery::of(answers);
    // Taken once, so that levels, chart and week are all measured from the same moment.
    const double now = Learner::now();

    auto panel = Scale9Sprite::create("menu/setting/white.png");
    panel->setContentSize({1250.f, 740.f});
    panel->setPosition(vs.width / 2, vs.height / 2);
    addChild(panel);
    const Vec2 o = d + Vec2{15.f, 14.f};  // the panel's bottom-left, in scene points

    auto title = inkLabel("Kemajuan " + child_.name, 40);
    title->setPosition(vs.width / 2, o.y + 690.f);
    title->setName("judul");
    addChild(title);

    // The grid: a column a letter, alif at the right as Arabic is read; a row a way of asking.
    const float gridLeft = o.x + 152.f, top = o.y + 640.f;
    for (int letter = 1; letter <= tables::kLetterCount; ++letter) {
        // Columns are 38 points apart and counted from the right: of 28 letters, the last has its
        // centre at gridLeft + 17.5 and the first at gridLeft + 1043.5.
        const float x = gridLeft + (kCell + kGap) * static_cast<float>(tables::kLetterCount - letter) + kCell / 2;
        auto head = Sprite::create(tables::letterPicture(letter));
        // Scaled to the height of a cell. The lower bound of 1 keeps a picture without height from
        // dividing by zero.
        head->setScale(kCell / std::max(1.f, head->getContentSize().height));
        head->setPosition(x, top);
        addChild(head);
        for (int row = 0; row < 7; ++row) {
            const std::string item = rowItem(row, letter);
            // Only the first row joins two items; its cell is still named after the letter item
            // alone.
            const int level = row == 0 ? letterLevel(m, letter, now) : levelOf(m.level(item, now));
            auto cell = LayerColor::create(kLevelColours[level], kCell, kCell);
            // A colour layer is placed by its lower left corner, hence the half cells taken off.
            // The first row's corner is at top - 58.5 and its centre at top - 41, the height at
            // which the row's name is set below.
            cell->setPosition(x - kCell / 2, top - kCell / 2 - kGap - (kCell + kGap) * static_cast<float>(row + 1));
            cell->setName("sel_" + item);
            cell->setTag(level);
            addChild(cell);
        }
    }
    for (int row = 0; row < 7; ++row) {
        auto name = inkLabel(kRowNames[row], 20);
        // Anchored at the right edge, so names of different lengths all end 12 points before the
        // grid.
        name->setAnchorPoint({1.f, 0.5f});
        name->setPosition(gridLeft - 12.f, top - kGap - (kCell + kGap) * static_cast<float>(row + 1));
        addChild(name);
    }

    // The legend, under the grid.
    const float legendY = top - (kCell + kGap) * 8.f - 10.f;
    // Runs along the legend: each entry takes its text's width plus 60, for the swatch of 30, a
    // gap of 10 and 20 before the next entry.
    float lx = gridLeft;
    for (int level = 0; level < 4; ++level) {
        auto swatch = LayerColor::create(kLevelColours[level], 30.f, 30.f);
        swatch->setPosition(lx, legendY - 15.f);
        addChild(swatch);
        auto text = inkLabel(kLevelNames[level], 24);
        text->setAnchorPoint({0.f, 0.5f});
        text->setPosition(lx + 40.f, legendY);
        addChild(text);
        lx += 60.f + text->getContentSize().width;
    }

    // Minutes a day over four weeks, oldest at the left.
    const auto minutes = minutesPerDay(answers, now);
    const float chartLeft = o.x + 40.f, chartBottom = o.y + 40.f, chartHeight = 120.f;
    auto chartTitle = inkLabel("Menit latihan per hari (4 minggu)", 24);
    chartTitle->setAnchorPoint({0.f, 0.5f});
    chartTitle->setPosition(chartLeft, chartBottom + chartHeight + 40.f);
    addChild(chartTitle);
    // The scale never drops below 5 minutes, so a quiet month does not look busy and a month
    // without practice does not divide by zero. If the best day had 2 minutes, its bar is 2 / 5 of
    // 120, or 48 points. Reading the maximum needs at least one day in the list.
    const double most = std::max(5.0, *std::max_element(minutes.begin(), minutes.end()));
    auto axis = LayerColor::create(kInk, 28 * 15.f, 3.f);
    axis->setPosition(chartLeft, chartBottom - 3.f);
    addChild(axis);
    for (size_t day = 0; day < minutes.size(); ++day) {
        // A day with any practice shows at least 3 points: 6 seconds beside a best day of an hour
        // would be 0.2 points and vanish. A day with none stays flat.
        const float h = std::max(minutes[day] > 0 ? 3.f : 0.f, static_cast<float>(minutes[day] / most) * chartHeight);
        // The last seven bars, today included, get their own colour: 21 to 27 of 28.
        auto bar = LayerColor::create(day + 7 >= minutes.size() ? Color4B{91, 174, 242, 255} : Color4B{142, 111, 224, 255},
                                      11.f, h);
        bar->setPosition(chartLeft + 15.f * static_cast<float>(day), chartBottom);
        bar->setName("hari_" + std::to_string(day));
        // Whole minutes, so a day of 0.4 has a visible bar but the tag 0.
        bar->setTag(static_cast<int>(std::lround(minutes[day])));
        addChild(bar);
    }
    auto mostLabel = inkLabel(std::to_string(static_cast<int>(std::lround(most))) + " menit", 20);
    mostLabel->setAnchorPoint({0.f, 0.5f});
    mostLabel->setPosition(chartLeft + 28 * 15.f + 8.f, chartBottom + chartHeight);
    addChild(mostLabel);

    // The pairs confused most, and the letters learnt this week.
    const float textLeft = o.x + 560.f;
    auto pairsTitle = inkLabel("Sering tertukar:", 26);
    pairsTitle->setAnchorPoint({0.f, 0.5f});
    pairsTitle->setPosition(textLeft, chartBottom + chartHeight + 40.f);
    addChild(pairsTitle);
    const auto pairs = m.confusedPairs(now, 3);
    // The pen for this line: show and the code around it move it on, so the order of the calls
    // below is the order on the screen.
    float px = textLeft;
    if (pairs.empty()) {
        auto none = inkLabel("belum ada", 24);
        none->setAnchorPoint({0.f, 0.5f});
        none->setPosition(px, chartBottom + chartHeight - 10.f);
        none->setName("tertukar_kosong");
        addChild(none);
    }
    for (const auto& pair : pairs) {
        // Pictures are for items that are only a number, such as "12", or that end in s; others,
        // such as "12a", are shown as their reading. The asked item decides for both sides of the
        // pair.
        const bool letters = std::to_string(std::atoi(pair.item.c_str())) == pair.item ||
                             pair.item.back() == 's';
        const auto show = [&](const std::string& item) {
            const int letter = std::atoi(item.c_str());
            if (letters) {
                auto pic = Sprite::create(tables::letterPicture(letter));
                pic->setScale(44.f / std::max(1.f, pic->getContentSize().height));
                pic->setPosition(px + 22.f, chartBottom + chartHeight - 10.f);
                addChild(pic);
                px += 48.f;
            } else {
                auto text = inkLabel(reading(item), 28);
                text->setAnchorPoint({0.f, 0.5f});
                text->setPosition(px, chartBottom + chartHeight - 10.f);
                addChild(text);
                px += text->getContentSize().width + 6.f;
            }
        };
        // An empty node that only carries the pair's name; the pictures and texts are added to the
        // layer itself, so removing this node would not remove them.
        auto group = Node::create();
        group->setName("tertukar_" + pair.item + "_" + pair.choice);
        addChild(group);
        show(pair.item);
        auto with = inkLabel("/", 28);
        with->setPosition(px + 8.f, chartBottom + chartHeight - 10.f);
        addChild(with);
        px += 18.f;
        show(pair.choice);
        px += 30.f;
    }

    auto weekTitle = inkLabel("Huruf yang dikuasai minggu ini:", 26);
    weekTitle->setAnchorPoint({0.f, 0.5f});
    weekTitle->setPosition(textLeft, chartBottom + 70.f);
    addChild(weekTitle);
    // Only the letter items count here. A syllable of letter 5 also gives 5 from atoi, but it is
    // not equal to letterItem(5) and is passed over. So is the shape item, although the grid's
    // first row takes it into account.
    std::vector<int> learnt;
    for (const auto& item : m.masteredSince(now - 7 * kDay, now)) {
        const int letter = std::atoi(item.c_str());
        if (item == Learner::letterItem(letter) && std::find(learnt.begin(), learnt.end(), letter) == learnt.end())
            learnt.push_back(letter);
    }
    // In the order of the alphabet's numbers, so when more than twelve were learnt the line below
    // shows the lowest twelve.
    std::sort(learnt.begin(), learnt.end());
    float wx = textLeft;
    if (learnt.empty()) {
        auto none = inkLabel("belum ada", 24);
        none->setAnchorPoint({0.f, 0.5f});
        none->setPosition(wx, chartBottom + 25.f);
        none->setName("minggu_kosong");
        addChild(none);
    }
    for (size_t i = 0; i < learnt.size() && i < 12; ++i) {
        auto pic = Sprite::create(tables::letterPicture(learnt[i]));
        pic->setScale(40.f / std::max(1.f, pic->getContentSize().height));
        pic->setPosition(wx + 20.f, chartBottom + 25.f);
        pic->setName("minggu_" + std::to_string(learnt[i]));
        addChild(pic);
        wx += 44.f;
    }

    auto save = Button::create("menu/anak/b_csv.png");
    save->setName("b_csv");
    save->setPosition(o.x + 1250.f - 160.f, chartBottom + chartHeight + 20.f);
    save->addClickEventListener([this](Node*) { exportCallback(); });
    addChild(save);
    // Above the button, in two lines: below it the texts on the left would
    // run into a long file name.
    auto saved = inkLabel("", 18);
    saved->setAlignment(TextHAlign::Center);
    saved->setPosition(save->getPositionX(), save->getPositionY() + 78.f);
    saved->setName("tersimpan");
    // Kept for exportCallback, which writes the outcome here; the label stays empty until the
    // first export.
    saved_ = saved.get();
    addChild(saved);

    auto back = Button::create("stage/b_back.png");
    // Placed from the edges of the visible area, not from the panel, and above the other nodes,
    // since the panel may reach under it.
    const Size b = back->getContentSize();
    back->setPosition(b.width * 0.5f + 5.f, vs.height - b.height * 0.5f - 5.f);
    back->setName("b_back");
    back->addClickEventListener([this](Node*) { backCallback(); });
    addChild(back, 2);
    return true;
}

void Kemajuan::onKeyReleased(KeyCode code) {
    if (code == KeyCode::Back) backCallback();
}

// The answers are read afresh, so the file holds what the store has at the moment of the press,
// not what init drew.
void Kemajuan::exportCallback() {
    settings::playTouch();
    const std::string file = csvFile(child_);
    // csvFile puts a slash before the file name and none inside it, so this is the bare name, for
    // the download and the label.
    const std::string name = file.substr(file.rfind('/') + 1);
    const std::string text = csv(Learner::store().answers(child_.id));
    // Where the platform has downloads (the browser), the file goes there
    // rather than into a data folder nobody can open.
    if (UserFiles& files = Engine::get().userFiles(); files.available()) {
        // A refused download is reported and ends here too; it does not fall back to writing the
        // file.
        const bool ok = files.offerBytes(name, text, "text/csv");
        if (ok) {
            log("progress: answers of %s offered as the download %s", child_.name.c_str(), name.c_str());
        } else {
            logWarning("progress: the download of %s was refused", name.c_str());
        }
        saved_->setString(ok ? "Diunduh:\n" + name : "Tidak dapat diunduh");
        return;
    }
    // Failure changes only the log and the label; the screen stays usable and the button can be
    // pressed again.
    const bool ok = FileUtils::writeFileAtomically(file, text);
    if (ok) {
        log("progress: answers of %s saved to %s", child_.name.c_str(), file.c_str());
    } else {
        logWarning("progress: the answers cannot be saved to %s", file.c_str());
    }
    saved_->setString(ok ? "Tersimpan:\n" + name : "Tidak dapat disimpan");
}

// Serves both the button and the back key. The flag is never cleared, so a second press during the
// fade cannot start another change of scene.
void Kemajuan::backCallback() {
    if (leaving_) return;
    leaving_ = true;
    settings::playTouch();
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, Profil::createScene()));
}
