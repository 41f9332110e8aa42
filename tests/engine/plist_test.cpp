/*
 * Checks parsePlist, writePlist and the Value tree that stands between them, all in memory.
 * Documents are strings: doc wraps a body in the usual header, and nested repeats a pair of tags
 * to reach a chosen depth. A parse result holds either a value or an error text, so the reading
 * tests assert the result first and print its error. The round trips write a tree, read it back
 * and compare it whole, which relies on Value equality seeing both type and content. The last
 * tests use Value alone, for its lenient reads, its copies and its equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "engine/plist.h"

using engine::parsePlist;
using engine::Value;
using engine::ValueArray;
using engine::ValueMap;
using engine::writePlist;

namespace {

// The body goes directly inside <plist>, so it can also be empty, hold two values or have stray
// text beside them. Byte offsets in error messages count from the start of this header, not of the
// body.
std::string doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>\n";
}

// Writes all the opening tags, then the core, then as many closing tags, so the core lies below
// `depth` elements. A depth of 0 gives the core alone.
std::string nested(const std::string& open, const std::string& close, int depth, const std::string& core) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += core;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

}  // namespace

TEST(Plist, ReadsEveryValueKindIntoTheTree) {
    const auto r = parsePlist(doc(R"(
<dict>
    <key>name</key><string>  Alif &amp; Ba &lt;1&gt; </string>
    <key>arabic</key><string>ا ب ت</string>
    <key>count</key><integer> -42 </integer>
    <key>big</key><integer>9223372036854775807</integer>
    <key>ratio</key><real>0.3</real>
    <key>exp</key><real>-1.5e-3</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2024-05-01T10:00:00Z</date>
    <key>blob</key><data>
        AAEC
        /w==
    </data>
    <key>list</key><array><integer>1</integer><string/><dict/><array/></array>
    <key>cdata</key><string><![CDATA[a<b]]></string>
</dict>)"));
    ASSERT_TRUE(r) << r.error;
    const Value& v = *r.value;
    EXPECT_EQ(v.type(), Value::Type::Dict);
    // Spaces around a string's text belong to it, whereas those around the integer below are
    // ignored.
    EXPECT_EQ(v["name"].asString(), "  Alif & Ba <1> ");
    EXPECT_EQ(v["arabic"].asString(), "ا ب ت");
    EXPECT_EQ(v["count"].type(), Value::Type::Integer);
    EXPECT_EQ(v["count"].asInt(), -42);
    EXPECT_EQ(v["big"].asInt(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(v["ratio"].type(), Value::Type::Real);
    EXPECT_DOUBLE_EQ(v["ratio"].asDouble(), 0.3);
    EXPECT_DOUBLE_EQ(v["exp"].asDouble(), -0.0015);
    EXPECT_EQ(v["on"], Value(true));
    EXPECT_EQ(v["off"], Value(false));
    EXPECT_EQ(v["when"], Value::date("2024-05-01T10:00:00Z"));
    // Line breaks and indentation inside <data> are skipped, so the two pieces are read as one run
    // of four bytes.
    EXPECT_EQ(v["blob"].asData(), (std::vector<uint8_t>{0, 1, 2, 255}));
    ASSERT_EQ(v["list"].size(), 4u);
    EXPECT_EQ(v["list"][0].asInt(), 1);
    // An empty <string/> is a string without characters, not null.
    EXPECT_EQ(v["list"][1], Value(""));
    EXPECT_EQ(v["list"][2].type(), Value::Type::Dict);
    EXPECT_EQ(v["list"][3].type(), Value::Type::Array);
    EXPECT_EQ(v["cdata"].asString(), "a<b");
    // A missing key and an index past the end both give a null value, so lookups can be chained
    // without checking each step.
    EXPECT_TRUE(v["absent"].isNull());
    EXPECT_TRUE(v["list"][99].isNull());
}

TEST(Plist, WrittenDocumentReadsBackEqual) {
    ValueMap inner{{"empty dict", Value(ValueMap{})}, {"empty array", Value(ValueArray{})}};
    ValueArray reals;
    // Numbers that suffer first from a careless writer: 0.1 and 1/3 need enough digits, -0.0 needs
    // its sign, 5e-324 is the smallest positive double, and the last three have no ordinary digits
    // at all.
    for (double d : {0.1, 1.0 / 3.0, -0.0, 1e300, 5e-324, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        reals.emplace_back(d);
    ValueArray blobs;
    // Base64 works in groups of three bytes, so lengths 0 to 5 meet each possible remainder twice,
    // along with the padding that goes with it.
    for (size_t n = 0; n <= 5; ++n)
        blobs.push_back(Value::data(std::vector<uint8_t>(n, static_cast<uint8_t>(0xF0 + n))));
    // An XML reader turns a bare carriage return into a line feed, so "line ends" only survives if
    // the writer escapes it. Markup characters in text and in keys, leading spaces and strings of
    // nothing but spaces have to come back unchanged as well.
    const Value root(ValueMap{
        {"text", Value(" lead & <tags> \"quotes\" 'apos' trail ")},
        {"line ends", Value("a\r\nb\rc\n")},
        {"tab\tkey & <more>", Value("\t")},
        {"only spaces", Value("   ")},
        {"arabic", Value("بِسْمِ")},
        {"ints", Value(ValueArray{Value(std::numeric_limits<int64_t>::min()),
                                  Value(std::numeric_limits<int64_t>::max()), Value(0)})},
        {"reals", Value(reals)},
        {"blobs", Value(blobs)},
        {"flags", Value(ValueArray{Value(true), Value(false)})},
        {"date", Value::date("2001-01-01T00:00:00Z")},
        {"nested", Value(ValueArray{Value(inner), Value(ValueArray{Value(ValueArray{Value("deep")})})})},
    });
    const std::string xml = writePlist(root);
    const auto back = parsePlist(xml);
    ASSERT_TRUE(back) << back.error << "\n" << xml;
    // The reals include a NaN, which plain == on doubles would call unequal to itself, so Value
    // equality has to count two NaNs as equal for this to pass.
    EXPECT_EQ(*back.value, root) << xml;
    // The exact bits of a real survive, not just a close value.
    EXPECT_TRUE(std::signbit((*back.value)["reals"][2].asDouble()));
    // Indices 2 and 4 follow the order of the list above: -0.0 and 5e-324. The sign is checked
    // separately because -0.0 == 0.0 holds and would hide its loss.
    EXPECT_EQ((*back.value)["reals"][4].asDouble(), 5e-324);
}

TEST(Plist, NullHasNoFormAndIsLeftOut) {
    // The key has to go together with its null value; a key left standing alone would make the
    // document malformed. A null root is written as an empty dict, since <plist> must hold one
    // value.
    const Value root(ValueMap{{"kept", Value(1)}, {"gone", Value()}});
    const auto back = parsePlist(writePlist(root));
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value, Value(ValueMap{{"kept", Value(1)}}));
    const auto empty = parsePlist(writePlist(Value()));
    ASSERT_TRUE(empty) << empty.error;
    EXPECT_EQ(*empty.value, Value(ValueMap{}));
}

struct MalformedCase {
    // Also used as the GoogleTest name, so it may contain only letters, digits and underscores and
    // must be unique in the list.
    const char* name;
    std::string xml;
    std::string expected;  // part of the error message
};
// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class PlistMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(PlistMalformed, GivesAClearErrorAndNoValue) {
    const auto& c = GetParam();
    const auto r = parsePlist(c.xml);
    EXPECT_FALSE(r);
    // No partial tree is handed out, even when the error comes after values that were read
    // correctly.
    EXPECT_FALSE(r.value.has_value());
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << "error was: " << r.error;
}

// binary_junk passes its length because it begins with a zero byte, at which a plain C string
// would end. integer_too_big is one above the largest int64_t. AAAAA is a full group of four and
// one character more, too little for another byte. The 100000 arrays mean that depth must be
// checked on the way down, since a recursive reader could run out of stack long before the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlistMalformed,
    testing::Values(
        MalformedCase{"empty_input", "", "XML error: No document element"},
        MalformedCase{"not_xml", "hello, world", "XML error: No document element"},
        MalformedCase{"binary_junk", std::string("\x00\xff\xfe<\x01", 5), "XML error"},
        MalformedCase{"truncated", doc("<dict><key>a</key><integer>1</integer>").substr(0, 150), "XML error"},
        MalformedCase{"unclosed_tag", "<plist><dict><key>a</key><true/></plist>", "XML error"},
        MalformedCase{"root_not_plist", "<dict><key>a</key><true/></dict>", "root element is <dict> at byte"},
        MalformedCase{"plist_without_value", doc(""), "holds no value"},
        MalformedCase{"plist_with_two_values", doc("<true/><false/>"), "more than one value"},
        MalformedCase{"text_beside_the_value", doc("oops<true/>"), "stray text in <plist>"},
        MalformedCase{"key_without_value_at_end", doc("<dict><key>a</key></dict>"),
                      "key \"a\" <key> at byte"},
        MalformedCase{"key_after_key", doc("<dict><key>a</key><key>b</key><true/></dict>"), "key \"a\""},
        MalformedCase{"value_without_key", doc("<dict><true/></dict>"), "expected <key>"},
        MalformedCase{"duplicate_key", doc("<dict><key>a</key><true/><key>a</key><false/></dict>"),
                      "duplicate key \"a\""},
        MalformedCase{"text_in_dict", doc("<dict>junk<key>a</key><true/></dict>"), "stray text in <dict>"},
        MalformedCase{"text_in_array", doc("<array><true/>junk</array>"), "stray text in <array>"},
        MalformedCase{"integer_with_letters", doc("<integer>12abc</integer>"), "not an integer \"12abc\""},
        MalformedCase{"integer_empty", doc("<integer/>"), "not an integer"},
        MalformedCase{"integer_real_text", doc("<integer>1.5</integer>"), "not an integer"},
        MalformedCase{"integer_too_big", doc("<integer>9223372036854775808</integer>"),
                      "integer out of range"},
        MalformedCase{"real_with_two_points", doc("<real>1.2.3</real>"), "not a real \"1.2.3\""},
        MalformedCase{"real_empty", doc("<real></real>"), "not a real"},
        MalformedCase{"real_hex", doc("<real>0x10</real>"), "not a real"},
        MalformedCase{"real_too_big", doc("<real>1e999</real>"), "real out of range"},
        MalformedCase{"true_with_text", doc("<true>yes</true>"), "<true> at byte"},
        MalformedCase{"string_with_element", doc("<string>a<b/>c</string>"), "may hold only text"},
        MalformedCase{"key_with_element", doc("<dict><key><b/></key><true/></dict>"), "may hold only text"},
        MalformedCase{"unknown_element", doc("<dict><key>a</key><float>1</float></dict>"),
                      "unknown element <float>"},
        MalformedCase{"bad_base64_char", doc("<data>AA*A</data>"), "bad base64"},
        MalformedCase{"base64_after_padding", doc("<data>AA==AA</data>"), "bad base64"},
        MalformedCase{"base64_truncated", doc("<data>AAAAA</data>"), "bad base64"},
        MalformedCase{"arrays_too_deep", doc(nested("<array>", "</array>", 100000, "")),
                      "nesting deeper than"},
        MalformedCase{"dicts_too_deep", doc(nested("<dict><key>k</key>", "</dict>", 300, "<true/>")),
                      "nesting deeper than"}),
    [](const testing::TestParamInfo<MalformedCase>& p) { return std::string(p.param.name); });

TEST(Plist, ErrorOffsetPointsAtTheBadElement) {
    const std::string xml = doc("<dict><key>level</key><integer>two</integer></dict>");
    const auto r = parsePlist(xml);
    ASSERT_FALSE(r);
    const auto at = r.error.find("at byte ");
    ASSERT_NE(at, std::string::npos) << r.error;
    // "at byte " is 8 characters long, so the number starts there, and stoul stops at the first
    // character that is not a digit.
    const size_t offset = std::stoul(r.error.substr(at + 8));
    ASSERT_LT(offset, xml.size());
    // Searching backwards from the offset accepts a position on the '<' as well as one further
    // inside the tag; what matters is that the nearest tag is the bad <integer> and not the <key>
    // before it.
    const size_t lt = xml.rfind('<', offset);
    EXPECT_EQ(xml.compare(lt, 9, "<integer>"), 0) << r.error;
}

TEST(Plist, NestingUpToTheLimitIsRead) {
    const auto r = parsePlist(doc(nested("<array>", "</array>", 255, "<string>x</string>")));
    ASSERT_TRUE(r) << r.error;
    const Value* v = &*r.value;
    // Each step goes into the only element of the current array; after 255 steps v points at the
    // string in the middle. The pointers lead into r, which has to stay alive meanwhile.
    for (int i = 0; i < 255; ++i) v = &(*v)[0];
    EXPECT_EQ(v->asString(), "x");
}

TEST(PlistValue, LenientReadsConvertBetweenScalarsAndFallBackOtherwise) {
    // Reals are cut towards zero, not rounded: 2.9 gives 2 and -2.9 gives -2. A value beyond the
    // range stops at the limit, and a NaN gives the fallback.
    EXPECT_EQ(Value(2.9).asInt(), 2);
    EXPECT_EQ(Value(-2.9).asInt(), -2);
    EXPECT_EQ(Value(1e300).asInt(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Value(std::nan("")).asInt(7), 7);
    EXPECT_EQ(Value(" 12 ").asInt(), 12);
    // Text that holds a real is read as one and then cut, so "3.5" gives 3 and not the fallback.
    EXPECT_EQ(Value("3.5").asInt(), 3);
    EXPECT_DOUBLE_EQ(Value("2.5").asDouble(), 2.5);
    EXPECT_DOUBLE_EQ(Value(int64_t{3}).asDouble(), 3.0);
    EXPECT_TRUE(Value("true").asBool());
    // The fallback is the opposite of the expected answer, which proves that the text "false" was
    // understood; "maybe" below is not, and returns its fallback.
    EXPECT_FALSE(Value("false").asBool(true));
    EXPECT_TRUE(Value("1").asBool());
    EXPECT_TRUE(Value(0.5).asBool());
    EXPECT_EQ(Value("abc").asInt(-1), -1);
    EXPECT_TRUE(Value("maybe").asBool(true));
    EXPECT_EQ(Value(ValueArray{}).asString("fb"), "fb");
    EXPECT_EQ(Value(int64_t{-5}).asString(), "-5");
    EXPECT_EQ(Value(0.1).asString(), "0.1");
    EXPECT_EQ(Value(true).asString(), "true");
    // Asking for a container of the wrong kind gives an empty one, so loops over it simply do
    // nothing. size() counts elements, not characters, and is 0 for a string.
    EXPECT_TRUE(Value(3).asDict().empty());
    EXPECT_TRUE(Value("x").asArray().empty());
    EXPECT_EQ(Value("x").size(), 0u);
}

TEST(PlistValue, ChangingACopyLeavesTheOriginalAlone) {
    Value original(ValueMap{{"list", Value(ValueArray{Value(1)})}});
    Value copy = original;
    copy.mutableDict()["added"] = Value(2);
    // Takes the nested array out by value. The push that follows must not show in the original, so
    // a copy has to be independent at inner levels as well as at the top.
    Value list = original["list"];
    list.mutableArray().push_back(Value(3));
    EXPECT_EQ(original.size(), 1u);
    EXPECT_EQ(original["list"].size(), 1u);
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_EQ(list.size(), 2u);

    Value fresh;
    // Asking a null value for its mutable array turns it into an array, so a tree can be built
    // without setting the type first.
    fresh.mutableArray().push_back(Value("a"));
    EXPECT_EQ(fresh.type(), Value::Type::Array);
    EXPECT_EQ(fresh[0].asString(), "a");
}

TEST(PlistValue, EqualityComparesContentsAndType) {
    EXPECT_EQ(Value(ValueArray{Value(1), Value("a")}), Value(ValueArray{Value(1), Value("a")}));
    EXPECT_NE(Value(ValueArray{Value(1)}), Value(ValueArray{Value(2)}));
    // The type counts even where the contents look the same: the integer 1 is not the real 1.0,
    // and a date is not a string with the same text. Otherwise a round trip that changed a type
    // would go unnoticed.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value("2024"), Value::date("2024"));
    EXPECT_NE(Value(ValueMap{{"a", Value(1)}}), Value(ValueMap{{"b", Value(1)}}));
}
