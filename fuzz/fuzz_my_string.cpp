// CMyString operation sequences against a model of what each operation
// must leave behind: text, whether a buffer is held, and the buffer's size.
// One operation per line, on three strings (slot numbers are taken modulo 3):
//
//   set S TEXT          S = TEXT                  setnull S     S = (const char*)0
//   copy S T            S = T (S may be T)        dup S         a copy constructed from S
//   int S N             S = CMyString(N)          release S
//   append S TEXT       S.Append(TEXT)            appendint S N
//   appendstr S T       S.Append(T)               appendself S K   S.Append(S.Text() + K)
//   resize S N KEEP     S.Resize(N, KEEP)
//   index S I           read S[I]                 poke S I C    S[I] = C
//   equal S TEXT        S.IsEqual(TEXT)
//   fail N OPERATION    the Nth text allocation of OPERATION fails
//
// Every out-of-range index and every failed allocation must raise the
// exception with the exact report, and leave the string as described.
#include <cstring>
#include <optional>
#include <string>

#include "base/MyException.h"
#include "base/MyString.h"
#include "base/TextAllocation.h"
#include "fuzz/FuzzInput.h"
#include "platform/offscreen/Offscreen.h"

namespace {

constexpr int kSlots = 3;
// Keeps sequences from building texts of many megabytes.
constexpr size_t kMaxModelLength = 1 << 16;

struct Model {
  std::optional<std::string> text;  // none: no buffer held
  int capacity = 0;

  void Assign(const std::string& value) {
    text = value;
    capacity = static_cast<int>(value.size()) + 1;
  }
  void Clear() {
    text.reset();
    capacity = 0;
  }
  std::string Shown() const { return text.value_or(""); }
};

struct State {
  CMyString strings[kSlots];
  Model models[kSlots];
};

std::string Describe(int slot, const std::string& what) {
  return "string " + std::to_string(slot) + ": " + what;
}

void CheckAgainstModel(const CMyString& string, const Model& model, int slot) {
  using fuzz::Check;
  if (!model.text.has_value()) {
    Check(string.Text() == nullptr, Describe(slot, "holds a buffer, none expected"));
    Check(string.Length() == 0 && string.Capacity() == 0, Describe(slot, "empty but counted"));
    return;
  }
  Check(string.Text() != nullptr,
        Describe(slot, "holds no buffer, expected \"" + *model.text + "\""));
  Check(string.Length() == static_cast<int>(model.text->size()),
        Describe(slot, "length " + std::to_string(string.Length()) + ", expected " +
                           std::to_string(model.text->size())));
  Check(std::memcmp(string.Text(), model.text->data(), model.text->size() + 1) == 0,
        Describe(slot,
                 "text \"" + std::string(string.Text()) + "\", expected \"" + *model.text + "\""));
  Check(string.Capacity() == model.capacity,
        Describe(slot, "capacity " + std::to_string(string.Capacity()) + ", expected " +
                           std::to_string(model.capacity)));
  // The buffer really is as large as claimed: AddressSanitizer sees to that.
  volatile char last = string.Text()[string.Capacity() - 1];
  (void)last;
}

// The model of a string that raised an exception whose effect the sequence
// cannot predict (an allocation failing inside the report itself).
void Resync(const CMyString& string, Model& model) {
  if (string.Text() == nullptr) {
    fuzz::Check(string.Length() == 0 && string.Capacity() == 0, "empty string with counts");
    model.Clear();
    return;
  }
  fuzz::Check(string.Capacity() >= string.Length() + 1, "capacity below length + 1");
  fuzz::Check(std::strlen(string.Text()) == static_cast<size_t>(string.Length()),
              "length does not match the text");
  model.text = std::string(string.Text(), string.Length());
  model.capacity = string.Capacity();
}

std::string MemoryReport(const char* operation, int64_t bytes) {
  return std::string("Context: CMyString") + operation + "\nMessage: no more memory for " +
         std::to_string(bytes) + " bytes";
}

// What the operation must raise, if anything.
struct Expected {
  bool raises = false;
  std::string report;
};

// Each operation updates the model and says, before it runs, what it
// expects to be raised. `failing`: the operation's first allocation fails.
void Apply(State& state, std::string line, bool failing, Expected& expected) {
  const std::string op = fuzz::Word(line);
  const int s = static_cast<int>(static_cast<unsigned>(fuzz::Number(fuzz::Word(line))) % kSlots);
  CMyString& string = state.strings[s];
  Model& model = state.models[s];

  if (op == "set") {
    if (failing) {
      expected = {true, MemoryReport("operator=(char *)", int64_t(line.size()) + 1)};
      model.Clear();
    } else {
      model.Assign(line);
    }
    string = line.c_str();
  } else if (op == "setnull") {
    model.Clear();
    string = static_cast<const char*>(nullptr);
  } else if (op == "copy" || op == "appendstr") {
    const int t = static_cast<int>(static_cast<unsigned>(fuzz::Number(line)) % kSlots);
    const Model source = state.models[t];
    if (op == "copy") {
      if (!source.text.has_value()) {
        model.Clear();
      } else if (failing) {
        expected = {true, MemoryReport("operator=(CMyString &)", int64_t(source.text->size()) + 1)};
        model.Clear();
      } else {
        model.Assign(*source.text);
      }
      string = state.strings[t];
    } else {
      const std::string added = source.Shown();
      if (added.size() + model.Shown().size() > kMaxModelLength) return;
      if (failing) return;  // which allocation fails depends on aliasing
      model.Assign(model.Shown() + added);
      string.Append(state.strings[t]);
    }
  } else if (op == "dup") {
    if (failing) return;
    const CMyString copy(string);
    Model copyModel;
    if (model.text.has_value()) copyModel.Assign(*model.text);
    CheckAgainstModel(copy, copyModel, s);
  } else if (op == "int") {
    if (failing) return;
    const int32_t value = fuzz::Number(line);
    string = CMyString(value);
    model.Assign(std::to_string(value));
  } else if (op == "release") {
    model.Clear();
    string.Release();
  } else if (op == "append") {
    if (line.size() + model.Shown().size() > kMaxModelLength) return;
    if (failing) {
      // An empty string first becomes "", then grows: whichever comes first fails.
      if (!model.text.has_value()) {
        expected = {true, MemoryReport("operator=(char *)", 1)};
      } else {
        expected = {true, MemoryReport("Resize", int64_t(model.text->size() + line.size()) + 1)};
      }
    } else {
      model.Assign(model.Shown() + line);
    }
    string.Append(line.c_str());
  } else if (op == "appendint") {
    if (failing) return;
    const int32_t value = fuzz::Number(line);
    if (model.Shown().size() > kMaxModelLength) return;
    model.Assign(model.Shown() + std::to_string(value));
    string.Append(value);
  } else if (op == "appendself") {
    if (failing || !model.text.has_value()) return;
    if (2 * model.text->size() > kMaxModelLength) return;
    const size_t from = static_cast<unsigned>(fuzz::Number(line)) % (model.text->size() + 1);
    model.Assign(*model.text + model.text->substr(from));
    string.Append(string.Text() + from);
  } else if (op == "resize") {
    const int32_t n = fuzz::Number(fuzz::Word(line)) % 200;
    const int keep = fuzz::Number(line);
    // A negative size allocates nothing, so an armed failure would strike
    // inside the report instead.
    if (n < 0 && failing) return;
    if (n < 0 || failing) {
      expected = {true, MemoryReport("Resize", int64_t(n) + 1)};
    } else {
      const std::string kept =
          keep != 0 && model.text.has_value() ? model.text->substr(0, static_cast<size_t>(n)) : "";
      model.text = kept;
      model.capacity = n + 1;
    }
    string.Resize(n, keep);
  } else if (op == "index" || op == "poke") {
    if (failing) return;
    const int32_t i = fuzz::Number(fuzz::Word(line));
    const int length = static_cast<int>(model.Shown().size());
    const bool inside = (0 <= i && i < length) || (-length <= i && i < 0);
    if (!inside) {
      expected = {true, "Context: CMyStringoperator[](int)\nMessage: out of bounds: index <> [-" +
                            std::to_string(length) + ";" + std::to_string(length) + "]"};
    }
    const size_t at = static_cast<size_t>(i < 0 ? length + i : i);
    if (op == "index") {
      const char c = string[i];
      fuzz::Check(c == (*model.text)[at], Describe(s, "wrong character at index"));
    } else {
      // A zero would cut the text short of its length.
      const char c = line.empty() || line[0] == '\0' ? 'z' : line[0];
      string[i] = c;
      (*model.text)[at] = c;
    }
  } else if (op == "equal") {
    if (failing) return;
    fuzz::Check(string.IsEqual(line.c_str()) == (model.Shown() == line ? 1 : 0),
                Describe(s, "IsEqual(\"" + line + "\") is wrong"));
    fuzz::Check(string.IsEqual(nullptr) == 0, Describe(s, "IsEqual(null) is not 0"));
  }
}

void Run(State& state, std::string line) {
  bool failing = false;
  int nth = 0;
  if (line.compare(0, 5, "fail ") == 0) {
    fuzz::Word(line);
    nth = fuzz::Number(fuzz::Word(line));
    if (nth < 1) nth = 1;
    if (nth > 8) nth = 8;
    failing = nth == 1;
  }
  const std::string copy = line;
  if (nth > 0) base::FailTextAllocation(nth);
  Expected expected;
  try {
    Apply(state, line, failing, expected);
    base::FailTextAllocation(0);
    fuzz::Check(!expected.raises, "no exception, expected: " + expected.report);
  } catch (const CMyException& error) {
    base::FailTextAllocation(0);
    const std::string report = error.Report().CStr();
    if (nth > 1) {
      // A later allocation failed, perhaps inside a report: all that counts
      // is that it was reported as a memory error and the strings are sound.
      for (int s = 0; s < kSlots; ++s) Resync(state.strings[s], state.models[s]);
      return;
    }
    fuzz::Check(expected.raises, "unexpected exception: " + report + "\nfor: " + copy);
    fuzz::Check(report == expected.report,
                "report \"" + report + "\", expected \"" + expected.report + "\"\nfor: " + copy);
  }
  for (int s = 0; s < kSlots; ++s) CheckAgainstModel(state.strings[s], state.models[s], s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reports go to the offscreen backend's list; a fresh one each time.
  platform::offscreen::Reset(1, 1);
  State state;
  for (const std::string& line : fuzz::Lines(data, size)) Run(state, line);
  return 0;
}
