// The node tree as one compact JSON document, for tests, the headless
// driver's "dump" command and programs that play the app by reading it.
// Also the lookups that scripted taps use, so tests and scripts see alike.
// Depends on node.h only; numbers carry at most three decimals.
//
// Each node: {"kind","class","name","tag","picture","text","position":[x,y],
// "size":[w,h],"box":[x,y,w,h] (world bounding box, scene points),
// "anchor":[x,y],"scaleX","scaleY","rotation","opacity","visible","enabled",
// "z","children":[...]}; children in drawing order. A transition also has
// "transition" (its name) and the scene it brings in as its one child.
#pragma once

#include <string>
#include <vector>

namespace engine {

class Node;

// Builds compact JSON text; the caller keeps the structure well formed.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(const std::string& k);
    void value(const std::string& s);
    void value(const char* s) { value(std::string(s)); }
    void value(double v);
    void value(int v) { value(static_cast<double>(v)); }
    void value(bool b);
    void null();
    const std::string& str() const { return out_; }

private:
    void separate();
    std::string out_;
    bool needComma_ = false;
};

// `root` and its subtree.
std::string dumpNodeTree(const Node& root);
// The director's running scene, or "null" when there is none.
std::string dumpRunningScene();

// The class a scene is known by: its first child's (the root layer), else its own.
std::string sceneClassName(const Node& scene);

// Nodes under `root` that are on screen: visible up the tree and with a world
// bounding box meeting the director's visible area; in drawing order.
std::vector<Node*> nodesOnScreen(Node& root);
enum class NodeMatch { Picture, Text, Name };
// The n-th (0-based) node on screen whose picture path, label text or name is `value`; null if none.
Node* findOnScreen(Node& root, NodeMatch by, const std::string& value, int n = 0);

}  // namespace engine
