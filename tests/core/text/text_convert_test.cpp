/*
 * Tests SplitString, the conversions between narrow and wide strings, and GetNodeText on TinyXML
 * elements, each against fixed inputs and their expected results.
 */
#include "core/text/text_convert.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

TEST(SplitString, Table) {
  // Each row gives the text, the separator, whether empty pieces are dropped, and the expected
  // pieces. For example, "a:::b" split at "::" matches the first two colons, giving "a" and ":b",
  // and an empty separator gives no pieces.
  const struct {
    const char* text;
    const char* sep;
    BOOL skipEmpty;
    CStringArray pieces;
  } cases[] = {
      {"a,,b", ",", TRUE, {"a", "b"}},
      {"a,,b", ",", FALSE, {"a", "", "b"}},
      {",a,", ",", TRUE, {"a"}},
      {",a,", ",", FALSE, {"", "a", ""}},
      {"a::b::c", "::", FALSE, {"a", "b", "c"}},
      {"a:::b", "::", FALSE, {"a", ":b"}},
      {"abc", ",", TRUE, {"abc"}},
      {"", ",", FALSE, {""}},
      {"", ",", TRUE, {}},
      {",,,", ",", TRUE, {}},
      {"abc", "", FALSE, {}},
      {"\xD5\xC5,\xC8\xFD", ",", FALSE, {"\xD5\xC5", "\xC8\xFD"}},
  };
  for (const auto& c : cases) {
    // The output starts with one piece to show that SplitString appends rather than clears. Its
    // return value counts only the pieces it added.
    CStringArray out{"kept"};
    EXPECT_EQ(SplitString(c.text, c.sep, c.skipEmpty, &out), static_cast<int>(c.pieces.size()))
        << c.text << " / " << c.sep;
    CStringArray expected{"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out, expected) << c.text << " / " << c.sep;
  }
  // With no output array, nothing is split and 0 is returned.
  EXPECT_EQ(SplitString("a,b", ",", FALSE, nullptr), 0);
}

TEST(CodePage, AnsiAndWideRoundTrip) {
  CStringW wide;
  ASSERT_TRUE(AnsiToWide("\xD5\xC5\xC8\xFD cam", wide));
  EXPECT_EQ(wide, L"\u5F20\u4E09 cam");
  CString ansi;
  // The wide text converts back to exactly the original bytes.
  ASSERT_TRUE(WideToAnsi(wide, ansi));
  EXPECT_EQ(ansi, "\xD5\xC5\xC8\xFD cam");
}

TEST(CodePage, EmptyInputIsFalseAndInvalidBytesDoNotFail) {
  CStringW wide = L"old";
  // Empty input returns FALSE in both directions and leaves the output as it was.
  EXPECT_FALSE(AnsiToWide("", wide));
  EXPECT_EQ(wide, L"old");
  CString ansi = "old";
  EXPECT_FALSE(WideToAnsi(L"", ansi));
  EXPECT_EQ(ansi, "old");

  // Bytes cut off at the end still convert: "a" stays first, and the cut-off byte yields at least
  // one more wide character.
  ASSERT_TRUE(AnsiToWide("a\xD5", wide));  // cut-off two-byte character
  EXPECT_EQ(wide.substr(0, 1), L"a");
  EXPECT_GE(wide.size(), 2u);
}

TEST(GetNodeText, TextOrEmpty) {
  TiXmlDocument doc;
  doc.Parse("<r><a>text</a><b/><c></c></r>");
  const TiXmlElement* root = doc.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(GetNodeText(root->FirstChildElement("a")), "text");
  // A self-closing element and an empty one both give an empty string, as a null element does.
  EXPECT_STREQ(GetNodeText(root->FirstChildElement("b")), "");
  EXPECT_STREQ(GetNodeText(root->FirstChildElement("c")), "");
  EXPECT_STREQ(GetNodeText(nullptr), "");
}
