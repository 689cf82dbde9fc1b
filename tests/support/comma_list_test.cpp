// Comma lists: items, look-ups, the items added and appended.
#include "support/comma_list.h"

#include <gtest/gtest.h>

// Checks comma lists case by case: items lose surrounding blanks and quotes, look-ups ignore case,
// and an index outside the list gives an empty text.
TEST(CommaList, ItemsLookUpsAndSetOperations) {
  EXPECT_EQ(CommaItem("111, 222", 1), "222");
  EXPECT_EQ(CommaItem("111, 222", 2), "");
  EXPECT_EQ(CommaItem("111, 222", -1), "");
  EXPECT_EQ(CommaItem("  \"a b\",c ", 0), "a b");
  EXPECT_EQ(CommaIndexOf("111,Abc", " abc "), 1);
  EXPECT_EQ(CommaIndexOf("111", "222"), -1);
  // Only items missing from the first list, repeats kept.
  EXPECT_EQ(CommaAdded("111,222", "222,333,333"), "333,333");
  EXPECT_EQ(CommaAppend("111", "111,222"), "111,111,222");
  EXPECT_EQ(CommaRemoved("X,Y,x,Z", "x,Q,x,x"), "Y,Z");
  EXPECT_EQ(CommaRemoved("X,Y", ""), "X,Y");
  EXPECT_EQ(CommaNormal("123 456"), "123,456");
  EXPECT_TRUE(CommaSameItems("x,y,x", "X,x,y"));
  // Repeats count: one y against two.
  EXPECT_FALSE(CommaSameItems("x,y", "x,y,y"));
}
