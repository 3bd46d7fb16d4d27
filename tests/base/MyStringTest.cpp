// CMyString and the reports of its errors.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "base/MyException.h"
#include "base/MyString.h"
#include "base/TextAllocation.h"
#include "platform/offscreen/Offscreen.h"

namespace {

// Every report is a message box; the offscreen backend records them.
class MyStringTest : public ::testing::Test {
 protected:
  // Drops the boxes of earlier tests, so counts and Boxes()[0] refer to the current test alone.
  void SetUp() override { platform::offscreen::Reset(); }
  // Disarms a failure that a test armed but did not use up; otherwise it would strike an
  // allocation in the next test.
  void TearDown() override { base::FailTextAllocation(0); }

  static std::vector<platform::offscreen::RecordedBox> Boxes() {
    return platform::offscreen::MessageBoxes();
  }
};

// Makes a std::string of the characters, so the tests compare contents and not addresses.
std::string TextOf(const CMyString& s) { return s.CStr(); }

// Capacity counts the closing zero: "abc" has length 3 and capacity 4. Assigning a null pointer
// empties the string, whereas constructing from one raises an exception. The cast picks the const
// char* overload.
TEST_F(MyStringTest, AssignmentCopiesTextAndCountsCapacityWithTheZero) {
  CMyString s;
  EXPECT_EQ(s.Text(), nullptr);
  s = "abc";
  EXPECT_EQ(TextOf(s), "abc");
  EXPECT_EQ(s.Length(), 3);
  EXPECT_EQ(s.Capacity(), 4);
  s = static_cast<const char*>(nullptr);
  EXPECT_EQ(s.Text(), nullptr);
  EXPECT_EQ(s.Length(), 0);
  EXPECT_EQ(s.Capacity(), 0);
}

TEST_F(MyStringTest, AssigningFromAStringCopiesAndAnEmptySourceEmpties) {
  CMyString source("HKCU");
  CMyString target("old text");
  target = source;
  // Writing to the source after the assignment shows that the buffers are separate: the target
  // still reads "HKCU" while the source now reads "xKCU".
  source[0] = 'x';
  EXPECT_EQ(TextOf(target), "HKCU");
  EXPECT_EQ(target.Capacity(), 5);
  target = CMyString();
  EXPECT_EQ(target.Text(), nullptr);
  target = source;
  CMyString& same = target;
  // Source and target are the same object here, so releasing the old text before copying it would
  // lose the only copy.
  target = same;  // assigning a string its own text keeps it
  EXPECT_EQ(TextOf(target), "xKCU");
  CMyString copy(target);
  EXPECT_EQ(TextOf(copy), "xKCU");
  EXPECT_NE(copy.Text(), target.Text());
}

TEST_F(MyStringTest, ConstructionFromAnIntegerIsDecimal) {
  const struct {
    int value;
    // INT_MIN is the hard case: its magnitude does not fit into an int, so a conversion that
    // simply negates the value would overflow.
    const char* text;
  } cases[] = {{0, "0"}, {42, "42"}, {-7, "-7"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    const CMyString s(c.value);
    EXPECT_EQ(TextOf(s), c.text);
    EXPECT_EQ(s.Capacity(), s.Length() + 1);
  }
}

// Append returns the string itself, which lets calls chain. The escaped backslash is one
// character: 17 + 1 + 8 = 26, and the closing zero makes the capacity 27.
TEST_F(MyStringTest, AppendBuildsAKeyPath) {
  CMyString path("HKEY_CURRENT_USER");
  path.Append("\\").Append("Software");
  EXPECT_EQ(TextOf(path), "HKEY_CURRENT_USER\\Software");
  EXPECT_EQ(path.Length(), 26);
  EXPECT_EQ(path.Capacity(), 27);
}

TEST_F(MyStringTest, AppendingToAnEmptyStringWorksLikeAssigning) {
  CMyString s;
  s.Append("Software");
  EXPECT_EQ(TextOf(s), "Software");
  EXPECT_EQ(s.Capacity(), 9);

  CMyString empty;
  empty.Append(static_cast<const char*>(nullptr));
  EXPECT_EQ(empty.Text(), nullptr);  // nothing given: nothing happens
  // Unlike a null pointer, "" is a text: the string now owns a buffer that holds just the closing
  // zero.
  empty.Append("");
  EXPECT_EQ(TextOf(empty), "");
  EXPECT_EQ(empty.Capacity(), 1);
}

TEST_F(MyStringTest, AppendTakesIntegersStringsAndItsOwnText) {
  CMyString s("[-");
  CMyString tail("]");
  s.Append(5).Append(";").Append(-5).Append(tail);
  EXPECT_EQ(TextOf(s), "[-5;-5]");
  s.Append(s);
  EXPECT_EQ(TextOf(s), "[-5;-5][-5;-5]");
  // The argument points into the string's own buffer, so growing must not lose the old text before
  // it is copied. Offset 5 of the 14 characters leaves the 9 of "5][-5;-5]", which makes 23.
  s.Append(s.Text() + 5);
  EXPECT_EQ(TextOf(s), "[-5;-5][-5;-5]5][-5;-5]");
  EXPECT_EQ(s.Capacity(), s.Length() + 1);
}

// A negative index counts back from the length: with five characters, -1 means 4 and -5 means 0.
// The operator gives a reference, so a character can also be written through it.
TEST_F(MyStringTest, IndexCountsFromEitherEnd) {
  CMyString s("abcde");
  const struct {
    int index;
    char expected;
  } cases[] = {{0, 'a'}, {4, 'e'}, {-1, 'e'}, {-5, 'a'}, {2, 'c'}, {-3, 'c'}};
  for (const auto& c : cases) EXPECT_EQ(s[c.index], c.expected) << "index " << c.index;
  s[-1] = 'E';
  EXPECT_EQ(TextOf(s), "abcdE");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MyStringTest, IndexOutOfBoundsReportsTheRange) {
  CMyString s("abcde");
  // Five characters allow -5 to 4, so 5 and -6 are the nearest misses on either side; INT_MIN has
  // no positive counterpart in an int. The message names the length and not the index asked for,
  // so one text fits all four.
  for (int index : {5, -6, 1000, INT_MIN}) {
    try {
      s[index];
      FAIL() << "index " << index << " did not raise";
    } catch (const CMyException& e) {
      EXPECT_EQ(TextOf(e.Message()), "out of bounds: index <> [-5;5]");
      EXPECT_EQ(TextOf(e.Method()), "operator[](int)");
    }
  }
  CMyString empty;
  // With no characters there is no valid index, not even 0.
  EXPECT_THROW(empty[0], CMyException);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes()[0].text,
            "Context: CMyStringoperator[](int)\nMessage: out of bounds: index <> [-5;5]");
  EXPECT_EQ(Boxes()[0].caption, "Error Exception");
}

// A string without text equals "" but not a null pointer. "hkc" and "hkcux" would pass a
// comparison that stopped at the end of the shorter text.
TEST_F(MyStringTest, IsEqualIsExactAndCaseSensitive) {
  CMyString hkcu("hkcu");
  CMyString empty;
  CMyString blank("");
  const struct {
    const CMyString* s;
    const char* text;
    int expected;
  } cases[] = {
      {&hkcu, "hkcu", 1},  {&hkcu, "HKCU", 0}, {&hkcu, "hkc", 0}, {&hkcu, "hkcux", 0},
      {&hkcu, nullptr, 0}, {&empty, "", 1},    {&empty, "a", 0},  {&empty, nullptr, 0},
      {&blank, "", 1},     {&blank, "a", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.s->IsEqual(c.text), c.expected)
        << "\"" << c.s->CStr() << "\" vs " << (c.text ? c.text : "(none)");
  }
}

// The first argument is a number of characters, so the capacity is one more: 3 gives 4 and 10
// gives 11. With 1 as the second argument the text is kept as far as it fits; with 0 it is
// dropped. The length follows the text and not the buffer, so it stays 3 after growing to 10.
TEST_F(MyStringTest, ResizeKeepsThePrefixOrEmpties) {
  CMyString s("abcdef");
  EXPECT_EQ(s.Resize(3, 1), 1);
  EXPECT_EQ(TextOf(s), "abc");
  EXPECT_EQ(s.Capacity(), 4);
  EXPECT_EQ(s.Resize(10, 1), 1);
  EXPECT_EQ(TextOf(s), "abc");
  EXPECT_EQ(s.Length(), 3);
  EXPECT_EQ(s.Capacity(), 11);
  EXPECT_EQ(s.Resize(10, 0), 1);
  EXPECT_EQ(TextOf(s), "");
  EXPECT_EQ(s.Length(), 0);
  CMyString empty;
  empty.Resize(4, 1);
  EXPECT_EQ(TextOf(empty), "");
  EXPECT_EQ(empty.Capacity(), 5);
}

TEST_F(MyStringTest, MissingTextReportNamesTheConstructorAndHasNoValue) {
  EXPECT_THROW(CMyString(static_cast<const char*>(nullptr)), CMyException);
  // One box for one error: raising it and catching it show nothing further.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Context: CMyStringconstructor\nMessage: parameter string is null");
  EXPECT_EQ(Boxes()[0].caption, "Error Exception");
}

// Nothing is thrown here: constructing an exception is enough to show its box, hence two boxes for
// two objects. Class and method are joined without a separator, and an empty value drops the whole
// "Value:" line.
TEST_F(MyStringTest, ReportShowsAValueLineOnlyWhenThereIsOne) {
  const CMyException withValue("CMyRegistry", "Open", "no such key", "Software");
  EXPECT_EQ(TextOf(withValue.Report()),
            "Context: CMyRegistryOpen\nMessage: no such key\nValue: Software");
  const CMyException emptyValue("C", "m", "text", "");
  EXPECT_EQ(TextOf(emptyValue.Report()), "Context: Cm\nMessage: text");
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].text, TextOf(withValue.Report()));
}

TEST_F(MyStringTest, CopyingAnExceptionDuplicatesItsTextsAndShowsNothingMore) {
  auto* original = new CMyException("Class", "Method", "Message", "Value");
  const CMyException copy(*original);
  EXPECT_NE(copy.Message().Text(), original->Message().Text());
  // The original goes before the copy is read, so a copy that shared its texts would be left with
  // dangling pointers.
  delete original;
  EXPECT_EQ(TextOf(copy.Report()), "Context: ClassMethod\nMessage: Message\nValue: Value");
  EXPECT_EQ(Boxes().size(), 1u);
}

// Each failing allocation, the operation it names and the bytes it asked for.
TEST_F(MyStringTest, FailedAllocationsRaiseTheMemoryReport) {
  // 24 letters and the closing zero give the 25 bytes in the reports below.
  const char* const text24 = "abcdefghijklmnopqrstuvwx";
  const CMyString source(text24);
  const struct {
    const char* name;
    // Plain function pointers suffice because the lambdas capture nothing; the source text reaches
    // them as the parameter.
    void (*operation)(const CMyString& source);
    const char* report;
  } cases[] = {
      {"assign text",
       [](const CMyString& s) {
         CMyString target;
         // Armed as late as possible, so that the next allocation, the one under test, is the one
         // that fails.
         base::FailTextAllocation(1);
         target = s.Text();
       },
       "Context: CMyStringoperator=(char *)\nMessage: no more memory for 25 bytes"},
      {"assign string",
       [](const CMyString& s) {
         CMyString target;
         base::FailTextAllocation(1);
         target = s;
       },
       "Context: CMyStringoperator=(CMyString &)\nMessage: no more memory for 25 bytes"},
      {"construct",
       [](const CMyString& s) {
         // The constructor takes its memory through the text assignment, so the report names
         // operator=(char *).
         base::FailTextAllocation(1);
         CMyString target(s.Text());
       },
       "Context: CMyStringoperator=(char *)\nMessage: no more memory for 25 bytes"},
      {"resize",
       [](const CMyString&) {
         CMyString target("abc");
         // Arming after "abc" is stored leaves Resize to meet the failure; 99 characters and the
         // zero are 100 bytes.
         base::FailTextAllocation(1);
         target.Resize(99, 1);
       },
       "Context: CMyStringResize\nMessage: no more memory for 100 bytes"},
      {"append",
       [](const CMyString& s) {
         CMyString target("HKCU");
         base::FailTextAllocation(1);
         // Append grows the buffer through Resize, which the report therefore names: 4 + 24
         // characters and the zero are 29 bytes.
         target.Append(s);
       },
       "Context: CMyStringResize\nMessage: no more memory for 29 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's box, so that exactly one is expected each time.
    platform::offscreen::Reset();
    bool raised = false;
    try {
      c.operation(source);
    } catch (const CMyExceptionMemory& e) {
      raised = true;
      EXPECT_TRUE(e.Value().IsEmpty());
    }
    EXPECT_TRUE(raised);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, c.report);
    EXPECT_EQ(Boxes()[0].caption, "Error Exception");
  }
}

// The old text is not brought back when the new one finds no memory: "before" is gone, and the
// string is left consistent, with no text and capacity 0.
TEST_F(MyStringTest, AFailedAssignmentLeavesTheStringEmpty) {
  CMyString s("before");
  base::FailTextAllocation(1);
  EXPECT_THROW(s = "after", CMyExceptionMemory);
  EXPECT_EQ(s.Text(), nullptr);
  EXPECT_EQ(s.Capacity(), 0);
}

// Handlers written for CMyException therefore catch memory errors too.
TEST_F(MyStringTest, AMemoryErrorIsACMyException) {
  CMyString s;
  base::FailTextAllocation(1);
  EXPECT_THROW(s = "text", CMyException);
}

}  // namespace
