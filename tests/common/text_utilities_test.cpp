/*
 * Exercises the pointer list, the string list with its splitters, the string class and the free
 * decoding helpers. Most steps build on the state left by the previous one, such as a list cursor,
 * a reused list or a parse position, so their order matters.
 */
#include <gmock/gmock.h>

#include <cstring>

#include "src/common/text_edit.h"
#include "src/common/text_list.h"

namespace qm {
namespace {

TEST(PtrList, WalksBothWaysAndSurvivesRemovalUnderItsCursor) {
  int a = 0, b = 0, c = 0;
  CPtrList list;
  for (int* item : {&a, &b, &a, &c}) list.Add(item);
  EXPECT_EQ(list.getTail(), &c);
  EXPECT_EQ(list.getPrev(), &a);
  // Both entries of `a` go, one of them under the cursor, which leaves `b` and `c`.
  list.Delete(&a);
  EXPECT_EQ(list.getNext(), nullptr);
  EXPECT_EQ(list.IndexOf(&c), 1);

  CPtrList::Position position = list.GetTail();
  for (const void* expected : {&c, &b, static_cast<int*>(nullptr)}) {
    EXPECT_EQ(list.GetPrev(position), expected);
  }
  for (const void* expected : {&b, &c, static_cast<int*>(nullptr)}) {
    EXPECT_EQ(list.RemoveHead(), expected);
  }
}

TEST(StringList, SplitsWithoutEmptyPieces) {
  CStringList list;
  const char lines[] = "  one \n\n\ttwo\0three";
  // The zero byte inside the text also ends a line, hence the explicit length; the - 1 leaves out
  // the literal's own terminator.
  EXPECT_EQ(ParseToLine(lines, sizeof lines - 1, &list), 3);
  EXPECT_STREQ(list.Strings(0), "one ");
  EXPECT_EQ(list.IndexOf("three"), 2);

  const std::string items = "a,, b\r" + std::string(5000, 'c');
  // The list is refilled, not extended, and the 5000 characters are cut to 4000.
  ASSERT_EQ(ParseToItem(items.data(), items.size(), ',', &list), 3);
  EXPECT_EQ(std::strlen(list.Strings(2)), 4000u);
  EXPECT_EQ(list.Strings(3), nullptr);
}

TEST(String, EditsATextWrittenIntoItsBuffer) {
  CString text;
  std::snprintf(text.GetBuffer(40), 40, "  Ab c ");
  text.AllTrim();
  text.Append("%d", 12);
  text.MakeReverse();
  text.MakeUpper();
  EXPECT_STREQ(text.c_str(), "21C BA");
  // Right gives "BA", Left(99) the whole text and Mid(99) nothing.
  EXPECT_STREQ((text.Right(2) + text.Left(99) + text.Mid(99)).c_str(), "BA21C BA");
  EXPECT_TRUE(text.IgnoreCaseCompare("21c ba"));
  EXPECT_EQ(text.Find('x'), -1);
}

TEST(TextEdit, Decodes) {
  char coded[] = " a+b%2Fc%4 ";
  decodeHttpCode(alltrim(coded));
  // Reading `coded` itself requires the trimmed text to be moved to the buffer's start. The
  // incomplete "%4" stays as it is.
  EXPECT_STREQ(coded, "a b/c%4");

  size_t position = 0;
  for (const char* token : {"x", "yz", ""}) EXPECT_EQ(ParseStr(" x  yz ", &position), token);

  std::string host;
  int port = -1;
  EXPECT_EQ(parseAddress("tcp/10.0.0.1:80", &host, &port), 1);
  EXPECT_EQ(host + "," + std::to_string(port), "10.0.0.1,80");
  EXPECT_EQ(parseAddress("device", &host, &port), 0);
  EXPECT_EQ(host + "," + std::to_string(port), "device,0");

  uint8_t bcd[4];
  EXPECT_FALSE(IntToBCD(bcd, 20240229, 4));
  EXPECT_THAT(bcd, testing::ElementsAre(0x20, 0x24, 0x02, 0x29));
  EXPECT_EQ(BCDToInt(bcd, 2), 2024);
  // True reports a value that does not fit: 100 needs three digits, one byte holds two.
  EXPECT_TRUE(IntToBCD(bcd, 100, 1));
}

}  // namespace
}  // namespace qm
