#include "settings/NameKeyboard.h"

#include <cctype>
#include <string>
#include <utility>

#include "engine/action.h"
#include "engine/button.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/scale9_sprite.h"
#include "engine/sprite.h"
#include "engine/utf8.h"
#include "settings/SettingsCommon.h"

using namespace engine;

namespace {

constexpr Color4B kInk{59, 47, 85, 255};
constexpr Color4B kCoral{224, 78, 99, 255};
constexpr Color4B kHint{112, 98, 140, 255};  // the counter: quieter than ink, still 4:1 on white
constexpr Color4F kChosen{1.0f, 0.83f, 0.37f, 0.55f};
constexpr Color4F kCaret{0.23f, 0.18f, 0.33f, 1.f};
constexpr const char* kFont = "fonts/po.ttf";
constexpr const char* kKey = "menu/keyboard/key.png";
constexpr const char* kKeyOff = "menu/keyboard/key_off.png";

// Key centres, from the panel's centre: a row 98 points below the one above,
// keys 104 apart (92 x 96 pictures: a finger's width even on a phone).
constexpr float kPitch = 104.f;
constexpr float kRowY[] = {112.f, 14.f, -84.f, -182.f, -284.f};
constexpr float kFieldY = 222.f, kTitleY = 310.f;
constexpr float kComingIn = 0.2f;  // seconds
constexpr Size kBoard{1240.f, 740.f};  // inside the smallest visible area, 1280 x 768

bool startsWord(const std::string& s) { return s.empty() || s.back() == ' ' || s.back() == '-'; }

size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (size_t pos = 0; pos < s.size(); ++n) nextCodePoint(s, pos);
    return n;
}

std::string keyName(char c) {
    if (c == '\'') return "kb_kutip";
    if (c == '-') return "kb_strip";
    if (c == ' ') return "kb_spasi";
    return std::string("kb_") + static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

std::shared_ptr<NameKeyboard> NameKeyboard::create(Definition def) {
    auto keyboard = std::make_shared<NameKeyboard>();
    if (!keyboard->init(std::move(def))) return nullptr;
    return keyboard;
}

bool NameKeyboard::init(Definition def) {
    const Size vs = Director::getInstance()->getVisibleSize();
    if (!LayerColor::init(Color4B{0, 0, 0, 110}, vs.width, vs.height)) return false;
    def_ = std::move(def);
    text_ = def_.name;
    chosen_ = !text_.empty();
    setName("keyboard");
    setTouchEnabled(true);
    setSwallowsTouches(true);

    auto board = Scale9Sprite::create("menu/setting/white.png");
    board->setContentSize(kBoard);
    board->setPosition(vs.width / 2, vs.height / 2);
    board->setScale(0.9f);
    // Taps count once it has come in: the second tap of a double tap that
    // opened it would otherwise type the key that came under the finger.
    board->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(kComingIn, 1.f)),
                                      CallFunc::create([this] { ready_ = true; })));
    Node* panel = board.get();
    addChild(board);
    // Places a piece by its offset from the board's centre.
    const auto place = [](Node& n, float x, float y) { n.setPosition(kBoard.width / 2 + x, kBoard.height / 2 + y); };

    auto title = Label::createWithTTF(def_.title, "fonts/Doctor Soos Bold 2.1.ttf", 42);
    title->setTextColor(kInk);
    title->setName("kb_judul");
    place(*title, 0.f, kTitleY);
    panel->addChild(title);

    auto field = Button::create("menu/keyboard/field.png");
    field->setName("kb_nama");
    place(*field, 0.f, kFieldY);
    field->addClickEventListener([this](Node*) { fieldClicked(); });
    field_ = field.get();
    panel->addChild(field);
    const Size fs = field->getContentSize();
    auto mark = DrawNode::create();
    mark_ = mark.get();
    field->addChild(mark);
    auto typed = Label::createWithTTF("", kFont, 44);
    typed->setTextColor(kInk);
    typed->setName("kb_teks");
    typed->setAnchorPoint({0.f, 0.5f});
    typed->setPosition(34.f, fs.height / 2 + 2);
    typed_ = typed.get();
    field->addChild(typed);
    // The caret blinks inside a holder that a chosen name hides.
    auto caret = Node::create();
    auto bar = DrawNode::create();
    bar->drawSolidRect({0.f, -24.f}, {4.f, 24.f}, kCaret);
    bar->setName("kb_caret");
    caret->addChild(bar);
    caret_ = caret.get();
    field->addChild(caret);
    auto count = Label::createWithTTF("", kFont, 26);
    count->setName("kb_jumlah");
    count->setAnchorPoint({1.f, 0.5f});
    count->setPosition(fs.width - 34.f, fs.height / 2 + 2);
    count_ = count.get();
    field->addChild(count);

    auto addKey = [&](char c, float x, float y) {
        auto key = Button::create(kKey, "", kKeyOff);
        key->setName(keyName(c));
        place(*key, x, y);
        key->addClickEventListener([this, c](Node*) { typeClicked(c); });
        // The apostrophe and the hyphen are small marks: drawn larger to be seen.
        auto label = Label::createWithTTF(std::string(1, c), kFont, std::isalnum(static_cast<unsigned char>(c)) ? 40 : 56);
        label->setTextColor(kInk);
        label->setName("huruf");
        label->setPosition(key->getContentSize().width / 2, key->getContentSize().height / 2 + 3);
        key->addChild(label);
        keys_[c] = key.get();
        panel->addChild(key);
    };
    const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm'-"};
    for (int r = 0; r < 4; ++r) {
        const std::string row = rows[r];
        // The third row leaves room at its right for backspace.
        const float first = r == 2 ? -547.f + kPitch / 2 : -kPitch * static_cast<float>(row.size() - 1) / 2;
        for (size_t i = 0; i < row.size(); ++i) addKey(row[i], first + kPitch * static_cast<float>(i), kRowY[r]);
    }

    auto backspace = Button::create("menu/keyboard/b_hapus.png");
    backspace->setName("kb_hapus");
    place(*backspace, 472.f, kRowY[2]);
    backspace->addClickEventListener([this](Node*) { backspaceClicked(); });
    panel->addChild(backspace);

    auto batal = Button::create("menu/keyboard/b_batal.png");
    batal->setName("kb_batal");
    place(*batal, -455.f, kRowY[4]);
    batal->addClickEventListener([this](Node*) { batalClicked(); });
    panel->addChild(batal);
    auto space = Button::create("menu/keyboard/spasi.png", "", "menu/keyboard/spasi.png");
    space->setName(keyName(' '));
    place(*space, -10.f, kRowY[4]);
    space->addClickEventListener([this](Node*) { typeClicked(' '); });
    auto spaceLabel = Label::createWithTTF("spasi", kFont, 30);
    spaceLabel->setTextColor(kHint);
    spaceLabel->setName("huruf");
    spaceLabel->setPosition(space->getContentSize().width / 2, space->getContentSize().height / 2 + 3);
    space->addChild(spaceLabel);
    keys_[' '] = space.get();
    panel->addChild(space);
    auto selesai = Button::create("menu/keyboard/b_selesai.png");
    selesai->setName("kb_selesai");
    place(*selesai, 445.f, kRowY[4]);
    selesai->addClickEventListener([this](Node*) { selesaiClicked(); });
    panel->addChild(selesai);

    refresh();
    return true;
}

bool NameKeyboard::onTouchBegan(Touch&) { return true; }

bool NameKeyboard::fits(char c) const {
    // A chosen name is replaced by what is typed, so the rules of a fresh start hold.
    const std::string& now = chosen_ ? std::string() : text_;
    if (c == ' ' || c == '-' || c == '\'') {
        if (now.empty() || now.back() == ' ' || now.back() == '-' || now.back() == '\'') return false;
    }
    return codePoints(now) < kLongest;
}

void NameKeyboard::typeClicked(char c) {
    if (!open_ || !ready_ || !fits(c)) return;
    settings::playTouch();
    if (chosen_) text_.clear();
    chosen_ = false;
    const bool upper = startsWord(text_);
    text_ += static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                     : std::tolower(static_cast<unsigned char>(c)));
    refresh();
}

void NameKeyboard::backspaceClicked() {
    if (!open_ || !ready_) return;
    settings::playTouch();
    if (chosen_) {
        text_.clear();
        chosen_ = false;
    } else if (!text_.empty()) {
        // A whole code point: a name from a pack may hold more than ASCII.
        size_t end = text_.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
        text_.erase(end);
    }
    refresh();
}

void NameKeyboard::fieldClicked() {
    if (!open_ || !ready_ || !chosen_) return;
    settings::playTouch();
    chosen_ = false;
    refresh();
}

void NameKeyboard::selesaiClicked() {
    if (!open_ || !ready_) return;
    settings::playTouch();
    std::string name = text_;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty() && !def_.mayBeEmpty) {
        count_->setTextColor(kCoral);
        count_->setString("Tulis nama dulu");
        field_->stopAllActions();
        field_->setPositionX(kBoard.width / 2);
        field_->runAction(Sequence::create(MoveBy::create(0.05f, {-12.f, 0.f}), MoveBy::create(0.1f, {24.f, 0.f}),
                                           MoveBy::create(0.05f, {-12.f, 0.f})));
        return;
    }
    auto done = def_.onDone;
    close();
    if (done) done(name);
}

void NameKeyboard::batalClicked() {
    if (!open_ || !ready_) return;
    settings::playTouch();
    auto cancel = def_.onCancel;
    close();
    if (cancel) cancel();
}

void NameKeyboard::keyReleased(KeyCode code) {
    ready_ = true;  // a key pressed is no stray second tap
    const int k = static_cast<int>(code);
    if (code == KeyCode::Enter) selesaiClicked();
    else if (code == KeyCode::Back) batalClicked();
    else if (code == KeyCode::Backspace) backspaceClicked();
    else if (code == KeyCode::Space) typeClicked(' ');
    else if (k >= static_cast<int>(KeyCode::A) && k <= static_cast<int>(KeyCode::Z))
        typeClicked(static_cast<char>('a' + (k - static_cast<int>(KeyCode::A))));
    else if (k >= static_cast<int>(KeyCode::Num0) && k <= static_cast<int>(KeyCode::Num9))
        typeClicked(static_cast<char>('0' + (k - static_cast<int>(KeyCode::Num0))));
}

void NameKeyboard::refresh() {
    const Size fs = field_->getContentSize();
    typed_->setString(text_);
    // A long name in wide letters shrinks to leave the counter its room.
    const float room = fs.width - 34.f - 150.f;
    const float w = typed_->getContentSize().width;
    typed_->setScale(w > room ? room / w : 1.f);
    const float shown = w * typed_->getScale();
    mark_->clear();
    if (chosen_) mark_->drawSolidRect({28.f, fs.height / 2 - 28.f}, {40.f + shown, fs.height / 2 + 30.f}, kChosen);
    caret_->setVisible(!chosen_);
    // Steady while typing, blinking once the keys rest.
    Node* bar = caret_->getChildByName("kb_caret");
    bar->stopAllActions();
    bar->setVisible(true);
    bar->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.5f), Hide::create(), DelayTime::create(0.5f), Show::create())));
    caret_->setPosition(typed_->getPositionX() + shown + 4.f, fs.height / 2 + 2);

    const size_t n = codePoints(text_);
    count_->setTextColor(n >= kLongest && !chosen_ ? kCoral : kHint);
    count_->setString(std::to_string(n) + "/" + std::to_string(kLongest));

    // Each key shows the case it types now, and dims when it cannot type.
    const bool upper = chosen_ || startsWord(text_);
    for (auto& [c, key] : keys_) {
        const bool on = fits(c);
        key->setEnabled(on);
        auto* label = static_cast<Label*>(key->getChildByName("huruf"));
        label->setOpacity(on ? 255 : 110);
        if (std::isalpha(static_cast<unsigned char>(c)))
            label->setString(std::string(1, static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c)) : c)));
    }
}

void NameKeyboard::close() {
    open_ = false;
    setTouchEnabled(false);
    setVisible(false);  // a second tap of this frame reaches the screen below
    // Gone at the next step of the frame loop: the key that closed it is still running.
    runAction(RemoveSelf::create());
}
