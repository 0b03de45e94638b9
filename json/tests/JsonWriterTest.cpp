/*
 * Tests of TJsonWriter through the messages of the EJsonError it throws and the exact bytes it
 * leaves in a memory stream or file. Each misplaced call is checked to fail without writing, and
 * then the whole output is compared with the expected text. From these expectations, the
 * constructor takes the target, pretty layout, tab indentation, indent width and a UTF-8 flag
 * (false gives UTF-16). Check fails while nothing has been written or while a container is still
 * open.
 */
#include "Json.h"
#include "JsonTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace VuzEroz;

namespace {

// Returns the message of the EJsonError that the action throws, or "(written)" when it throws
// nothing. Any other exception passes on to the test.
std::u16string FaultOf(const std::function<void()> &Action) {
  try {
    Action();
  } catch (const EJsonError &Error) {
    return Error.Message();
  }
  return u"(written)";
}

class JsonWriterTest : public ::testing::Test {
protected:
  TMemoryStream Stream;
  // A compact UTF-8 writer; gtest builds a fresh fixture for each test, so every test starts with
  // an empty stream and a writer at the root.
  TJsonWriter Compact{Stream, false, false, 2, true};
};

} // namespace

TEST_F(JsonWriterTest, RootValueThenNothingMore) {
  EXPECT_EQ(FaultOf([&] { Compact.Check(); }), u"No JSON data");
  Compact.WriteNull();
  EXPECT_EQ(Stream.Bytes(), "null");
  Compact.Check();
  // Once the root value is complete, every further value or container is refused, and the byte
  // check below shows that the refused calls wrote nothing.
  EXPECT_EQ(FaultOf([&] { Compact.Write(1.0); }), u"Can be used in JSON array only");
  EXPECT_EQ(FaultOf([&] { Compact.BeginArray(); }), u"Can be used in JSON array only");
  EXPECT_EQ(FaultOf([&] { Compact.Write(u"a", true); }), u"Can be used in JSON object only");
  EXPECT_EQ(Stream.Bytes(), "null");
}

TEST_F(JsonWriterTest, PlacesItemsByTheKindOfTheOpenContainer) {
  EXPECT_EQ(FaultOf([&] { Compact.EndArray(); }), u"Can be used in JSON array only");
  EXPECT_EQ(FaultOf([&] { Compact.EndObject(); }), u"Can be used in JSON object only");
  EXPECT_EQ(FaultOf([&] { Compact.WriteNull(u"a"); }), u"Can be used in JSON object only");
  Compact.BeginArray();
  // With a container open, Check fails; it passes again only when the nesting returns to the root.
  EXPECT_EQ(FaultOf([&] { Compact.Check(); }), u"Incorrect nested level");
  EXPECT_EQ(FaultOf([&] { Compact.EndObject(); }), u"Can be used in JSON object only");
  EXPECT_EQ(FaultOf([&] { Compact.Write(u"a", 1.0); }), u"Can be used in JSON object only");
  Compact.Write(1.5);
  Compact.Write(true);
  // The quote is escaped with a backslash, while the non-ASCII letter goes out unescaped as its
  // UTF-8 bytes.
  Compact.Write(u"ł\"");
  Compact.BeginObject();
  EXPECT_EQ(FaultOf([&] { Compact.Write(2.0); }), u"Can be used in JSON array only");
  EXPECT_EQ(FaultOf([&] { Compact.EndArray(); }), u"Can be used in JSON array only");
  Compact.BeginArray(u"a");
  Compact.EndArray();
  // After a nested container closes, both kinds of item are accepted.
  Compact.Write(1.0);
  // By the expected text, 44259.5 becomes noon of a date, and the 60 comes out as the +01:00
  // offset.
  Compact.Write(u"d", 44259.5, 60);
  Compact.EndObject();
  Compact.BeginArray();
  Compact.EndArray();
  Compact.EndArray();
  Compact.Check();
  EXPECT_EQ(FaultOf([&] { Compact.BeginArray(); }), u"Can be used in JSON array only");
  EXPECT_EQ(Stream.Bytes(),
            "[1.5,true,\"\xC5\x82\\\"\",{\"a\":[],1,\"d\":\"2021-03-04T12:00:00+01:00\"},[]]");
}

TEST_F(JsonWriterTest, AClosedNestedContainerLetsEitherCloseTheParent) {
  Compact.BeginObject();
  Compact.BeginArray(u"a");
  Compact.EndArray();
  Compact.EndArray(); // closes the object with a bracket
  // Check passes because the writer tracks only the depth of nesting, not which bracket opened
  // each level.
  EXPECT_EQ(Stream.Bytes(), "{\"a\":[]]");
  Compact.Check();
}

TEST(JsonWriter, PrettyLayoutMatchesTheTreeOutput) {
  TMemoryStream Stream;
  TJsonWriter Writer(Stream, true, false, 2, true);
  Writer.BeginArray();
  Writer.BeginArray();
  Writer.Write(1.0);
  Writer.Write(2.0);
  Writer.EndArray();
  Writer.BeginArray();
  Writer.EndArray();
  Writer.EndArray();
  Writer.Check();
  // Lines end in CR LF and each level indents by the width. An empty container still puts its
  // closing bracket on a line of its own.
  EXPECT_EQ(Stream.Bytes(), "[\r\n  [\r\n    1,\r\n    2\r\n  ],\r\n  [\r\n  ]\r\n]");

  TMemoryStream Tabs;
  TJsonWriter TabWriter(Tabs, true, true, 4, true);
  TabWriter.BeginObject();
  TabWriter.BeginObject(u"o");
  TabWriter.WriteNull(u"n");
  TabWriter.EndObject();
  TabWriter.EndObject();
  // With tabs, the indent is one tab per level whatever the width, here 4.
  EXPECT_EQ(Tabs.Bytes(), "{\r\n\t\"o\": {\r\n\t\t\"n\": null\r\n\t}\r\n}");

  TMemoryStream Flat;
  TJsonWriter FlatWriter(Flat, true, false, -3, true);
  FlatWriter.BeginArray();
  FlatWriter.Write(false);
  FlatWriter.EndArray();
  // A negative width gives the line breaks with no indentation at all.
  EXPECT_EQ(Flat.Bytes(), "[\r\nfalse\r\n]");

  TMemoryStream Empty;
  TJsonWriter EmptyWriter(Empty, true, false, 2, true);
  EmptyWriter.BeginArray();
  EmptyWriter.EndArray();
  EXPECT_EQ(Empty.Bytes(), "[\r\n]");
}

TEST(JsonWriter, WritesUtf16LowByteFirstWithoutByteOrderMark) {
  TMemoryStream Stream;
  TJsonWriter Writer(Stream, false, false, 0, false);
  Writer.BeginObject();
  Writer.Write(u"ł", 0.5);
  Writer.EndObject();
  EXPECT_EQ(Stream.Bytes(), std::string("{\0\"\0\x42\x01\"\0:\0"
                                        "0\0.\0"
                                        "5\0}\0",
                                        18));
}

TEST(JsonWriter, AStreamHoldingDataCannotTakeARoot) {
  TMemoryStream Stream;
  Stream.WriteBuffer("x", 1);
  TJsonWriter Writer(Stream, false, false, 2, true);
  // Data already in the stream counts as a finished root, so the same refusals apply as after a
  // root value, and Check passes with nothing written.
  EXPECT_EQ(FaultOf([&] { Writer.WriteNull(); }), u"Can be used in JSON array only");
  EXPECT_EQ(FaultOf([&] { Writer.BeginObject(); }), u"Can be used in JSON array only");
  EXPECT_EQ(FaultOf([&] { Writer.BeginObject(u"a"); }), u"Can be used in JSON object only");
  EXPECT_EQ(FaultOf([&] { Writer.Write(u"a", u"b"); }), u"Can be used in JSON object only");
  Writer.Check();
  EXPECT_EQ(Stream.Bytes(), "x");
}

TEST(JsonWriter, FileFormReplacesTheFileWithUtf8) {
  char Template[] = "/tmp/json-writer-XXXXXX";
  const std::filesystem::path Dir = ::mkdtemp(Template);
  const auto File = Dir / "out.json";
  WriteFileBytes(File, std::string(50, 'x'));
  {
    TJsonWriter Writer(File, false, false, 2);
    Writer.BeginArray();
    Writer.Write(u"ł");
    Writer.Write(1e-7);
    Writer.EndArray();
    Writer.Check();
  }
  // The old fifty bytes are gone, not partly overwritten; the file form writes UTF-8 and puts
  // small numbers in exponent form.
  EXPECT_EQ(ReadFileBytes(File), "[\"\xC5\x82\",1E-7]");
  {
    TJsonWriter Unfinished(File, false, false, 2);
    Unfinished.BeginObject();
  }
  // Destroying the writer with an object still open neither completes nor removes what was already
  // written.
  EXPECT_EQ(ReadFileBytes(File), "{");
  // A file that cannot be created fails in the constructor, with EFCreateError rather than
  // EJsonError.
  EXPECT_THROW(TJsonWriter(Dir / "no" / "such.json", false, false, 2), EFCreateError);
  std::filesystem::remove_all(Dir);
}

TEST(JsonWriter, BadDateTimeFailsBeforeWriting) {
  TMemoryStream Stream;
  TJsonWriter Writer(Stream, false, false, 2, true);
  Writer.BeginArray();
  // The out-of-range value is refused before any of its bytes are written, so the array holds only
  // the valid item.
  EXPECT_EQ(FaultOf([&] { Writer.Write(1e12, 0); }), u"Incorrect date-time value");
  Writer.Write(0.0, 0);
  Writer.EndArray();
  EXPECT_EQ(Stream.Bytes(), "[\"1899-12-30T00:00:00+00:00\"]");
}

TEST(JsonWriter, StreamErrorsPassToTheCallerUnchanged) {
  // Writing to /dev/full fails with "no space left".
  TJsonWriter Writer(std::filesystem::path("/dev/full"), false, false, 2);
  // A stream failure reaches the caller as EWriteError, not wrapped in EJsonError, and the tree's
  // own file writer behaves the same.
  EXPECT_THROW(Writer.BeginArray(), EWriteError);
  EXPECT_THROW(JsonTrue->ToUtf8File("/dev/full"), EWriteError);
  // Writing no bytes to the full device does not fail, so the two throws above come from real
  // writes.
  EXPECT_NO_THROW(WriteFileBytes("/dev/full", ""));
}
