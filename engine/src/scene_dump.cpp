/*
 * Writes a node tree as JSON text and finds the nodes that show on the screen. JsonWriter appends
 * to one string and places commas by needComma_, so its calls must come in JSON order: a key
 * before each value in an object, and an end for each begin. writeNode walks the tree with it
 * recursively. nodesOnScreen makes a walk of its own, in drawing order, and findOnScreen picks
 * from that list.
 */
#include "engine/scene_dump.h"

#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"

namespace engine {

// Called before each key and value. Ending a value sets needComma_, and clearing it here is what
// keeps a comma from following a colon or an opening bracket: two values in an array give [1,2].
void JsonWriter::separate() {
    if (needComma_) out_ += ',';
    needComma_ = false;
}

void JsonWriter::beginObject() {
    separate();
    out_ += '{';
}

void JsonWriter::endObject() {
    out_ += '}';
    needComma_ = true;
}

void JsonWriter::beginArray() {
    separate();
    out_ += '[';
}

void JsonWriter::endArray() {
    out_ += ']';
    needComma_ = true;
}

void JsonWriter::key(const std::string& k) {
    separate();
    out_ += jsonQuote(k);
    out_ += ':';
}

void JsonWriter::value(const std::string& s) {
    separate();
    out_ += jsonQuote(s);
    needComma_ = true;
}

void JsonWriter::value(double v) {
    separate();
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(v)) {
        out_ += "null";
    } else {
        // Three decimals keep float noise out of the text that tests compare.
        char buf[48];
        std::snprintf(buf, sizeof buf, "%.3f", v);
        std::string s = buf;
        while (s.back() == '0') s.pop_back();
        // The stripping stops at the point, so 100.000 becomes 100 and 1.500 becomes 1.5; -0.0001
        // prints as -0.000 and would be left as -0, which the next test turns into 0.
        if (s.back() == '.') s.pop_back();
        if (s == "-0") s = "0";
        out_ += s;
    }
    needComma_ = true;
}

void JsonWriter::value(bool b) {
    separate();
    out_ += b ? "true" : "false";
    needComma_ = true;
}

void JsonWriter::null() {
    separate();
    out_ += "null";
    needComma_ = true;
}

namespace {

// Pixels a point of the picture the node draws now: above 1 when a denser
// variant of it suits the node's size on screen (see Sprite::denserVariant).
float pictureDensity(const Node& n, const Rect& box) {
    const std::string path = n.picturePath();
    const Size size = n.getContentSize();
    // The sizes are divisors below, so a node without a size gets the neutral density.
    if (path.empty() || size.width <= 0.f || size.height <= 0.f) return 1.f;
    Engine& engine = Engine::get();
    TexturePtr picture = engine.textures().getTextureForKey(path);
    if (!picture || picture->width() <= 0) return 1.f;
    const float scale = engine.director().getContentScale();
    // The world box over the content size is the node's scale on screen, and the content scale
    // turns points into pixels: a node 100 wide with a box of 50 and a content scale of 2 gives 1.
    const AffineTransform toPixels =
        AffineTransform::scaling(box.size.width / size.width * scale, box.size.height / size.height * scale);
    TexturePtr denser = Sprite::denserVariant(*picture, toPixels);
    return denser ? static_cast<float>(denser->width()) / static_cast<float>(picture->width()) : 1.f;
}

void writeNode(JsonWriter& w, const Node& n) {
    const Rect box = n.getWorldBoundingBox();
    w.beginObject();
    w.key("kind");
    w.value(n.kind());
    w.key("class");
    w.value(n.className());
    w.key("name");
    w.value(n.getName());
    w.key("tag");
    w.value(n.getTag());
    w.key("picture");
    w.value(n.picturePath());
    w.key("text");
    w.value(n.text());
    w.key("position");
    w.beginArray();
    w.value(n.getPositionX());
    w.value(n.getPositionY());
    w.endArray();
    w.key("size");
    w.beginArray();
    w.value(n.getContentSize().width);
    w.value(n.getContentSize().height);
    w.endArray();
    w.key("box");
    w.beginArray();
    w.value(box.origin.x);
    w.value(box.origin.y);
    w.value(box.size.width);
    w.value(box.size.height);
    w.endArray();
    w.key("density");
    w.value(pictureDensity(n, box));
    w.key("anchor");
    w.beginArray();
    w.value(n.getAnchorPoint().x);
    w.value(n.getAnchorPoint().y);
    w.endArray();
    w.key("scaleX");
    w.value(n.getScaleX());
    w.key("scaleY");
    w.value(n.getScaleY());
    w.key("rotation");
    w.value(n.getRotation());
    w.key("opacity");
    w.value(static_cast<int>(n.getOpacity()));
    w.key("visible");
    w.value(n.isVisible());
    w.key("enabled");
    w.value(n.isEnabledForDump());
    w.key("z");
    w.value(n.getLocalZOrder());
    if (const auto* label = dynamic_cast<const Label*>(&n)) {
        // What the text is drawn in, so its contrast can be measured from outside.
        const TextStyle& style = label->getStyle();
        auto colour = [&w](const char* key, Color4B c) {
            w.key(key);
            w.beginArray();
            w.value(static_cast<int>(c.r));
            w.value(static_cast<int>(c.g));
            w.value(static_cast<int>(c.b));
            w.value(static_cast<int>(c.a));
            w.endArray();
        };
        colour("textColor", style.color);
        colour("outlineColor", style.outlineColor);
        w.key("outlineWidth");
        w.value(style.outlineWidth);
    }
    const auto* transition = dynamic_cast<const TransitionScene*>(&n);
    if (transition) {
        w.key("transition");
        w.value(transition->transitionName());
    }
    w.key("children");
    w.beginArray();
    // During a transition only the incoming scene is written, so the dump shows the scene being
    // moved to; without one the array stays empty.
    if (transition) {
        if (transition->inScene()) writeNode(w, *transition->inScene());
    } else {
        for (const auto& c : n.getChildren()) writeNode(w, *c);
    }
    w.endArray();
    w.endObject();
}

// Relies on the children being sorted by z-order, as the first loop stops at the first one not
// below 0: children at -1, 0 and 2 give the child at -1, the node, then the other two. A hidden
// node leaves out its whole subtree.
void collectVisible(Node* node, std::vector<Node*>& out) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectVisible(children[i].get(), out);
    out.push_back(node);
    for (; i < children.size(); ++i) collectVisible(children[i].get(), out);
}

}  // namespace

std::string dumpNodeTree(const Node& root) {
    JsonWriter w;
    writeNode(w, root);
    return w.str();
}

std::string dumpRunningScene() {
    if (!Engine::exists()) return "null";
    const Director& director = Engine::get().director();
    const Scene* scene = director.getRunningScene();
    if (!scene) return "null";
    std::string out = dumpNodeTree(*scene);
    // The node over every scene rides along as one more field of the scene.
    if (const Node* notice = director.getNotificationNode()) {
        // The scene's text ends in the brace that endObject wrote; it is taken off and put back
        // after the new field.
        out.pop_back();
        out += ",\"notice\":" + dumpNodeTree(*notice) + "}";
    }
    return out;
}

std::string sceneClassName(const Node& scene) {
    const auto& children = scene.getChildren();
    return children.empty() ? scene.className() : children.front()->className();
}

std::vector<Node*> nodesOnScreen(Node& root) {
    std::vector<Node*> all, out;
    // collectVisible looks only downwards, so a hidden ancestor of root has to be found here.
    for (const Node* p = root.getParent(); p; p = p->getParent())
        if (!p->isVisible()) return out;
    collectVisible(&root, all);
    Rect screen{0.f, 0.f, 0.f, 0.f};
    if (Engine::exists()) {
        const auto& d = Engine::get().director();
        screen = Rect{d.getVisibleOrigin(), d.getVisibleSize()};
    }
    for (Node* n : all)
        if (n->getWorldBoundingBox().intersects(screen)) out.push_back(n);
    return out;
}

Node* findOnScreen(Node& root, NodeMatch by, const std::string& value, int n) {
    if (n < 0) return nullptr;
    for (Node* node : nodesOnScreen(root)) {
        const bool match = by == NodeMatch::Picture ? node->picturePath() == value
                           : by == NodeMatch::Text  ? node->text() == value
                                                    : node->getName() == value;
        // n counts down on matches only, since && skips n-- otherwise: with n at 1 the second
        // match is returned.
        if (match && n-- == 0) return node;
    }
    return nullptr;
}

}  // namespace engine
