#include "registry/method_calls.h"

#include <cstdlib>

#include "registry/registry.h"
#include "text/strings_service.h"

namespace zrkhost {
namespace {

using Word = std::uintptr_t;

// Every argument is one 32-bit word on the stack (strings, integers and
// by-reference addresses alike), so a routine of N parameters is called as
// one of N words; with the plain C convention the caller clears the stack.
Word CallWords(void* function, const std::vector<Word>& w) {
  switch (w.size()) {
    case 0: return reinterpret_cast<Word (*)()>(function)();
    case 1: return reinterpret_cast<Word (*)(Word)>(function)(w[0]);
    case 2: return reinterpret_cast<Word (*)(Word, Word)>(function)(w[0], w[1]);
    case 3: return reinterpret_cast<Word (*)(Word, Word, Word)>(function)(w[0], w[1], w[2]);
    case 4: return reinterpret_cast<Word (*)(Word, Word, Word, Word)>(function)(w[0], w[1], w[2], w[3]);
    case 5:
      return reinterpret_cast<Word (*)(Word, Word, Word, Word, Word)>(function)(w[0], w[1], w[2], w[3], w[4]);
    default:
      return reinterpret_cast<Word (*)(Word, Word, Word, Word, Word, Word)>(function)(w[0], w[1], w[2], w[3],
                                                                                       w[4], w[5]);
  }
}
constexpr std::size_t kMostWords = 6;

REALstring AsString(Word word) { return reinterpret_cast<REALstring>(word); }
Word AsWord(REALstring text) { return reinterpret_cast<Word>(text); }

struct FoundRoutine {
  void* function = nullptr;
  Declaration declaration;
};

bool BeginsWithName(const Text& declaration, const std::string& name) {
  if (!declaration.has_value() || declaration->compare(0, name.size(), name) != 0) return false;
  return declaration->size() == name.size() || (*declaration)[name.size()] == '(';
}

// "Name" among the global methods, "Class.Name" among the class's methods.
std::optional<FoundRoutine> FindRoutine(const std::string& method, std::string& error) {
  std::optional<std::pair<void*, Text>> found;
  const std::size_t dot = method.find('.');
  if (dot == std::string::npos) {
    if (auto m = FindMethod(method + "(")) found = std::make_pair(m->function, m->declaration);
    if (!found.has_value()) {
      if (auto m = FindMethod(method); m.has_value() && BeginsWithName(m->declaration, method)) {
        found = std::make_pair(m->function, m->declaration);
      }
    }
  } else if (auto klass = RegisteredClass(method.substr(0, dot))) {
    const std::string name = method.substr(dot + 1);
    for (const RegisteredMethod& m : klass->methods) {
      if (BeginsWithName(m.declaration, name)) {
        found = std::make_pair(reinterpret_cast<void*>(m.function), m.declaration);
        break;
      }
    }
  }
  if (!found.has_value() || found->first == nullptr) {
    error = "no registered method " + method;
    return std::nullopt;
  }
  FoundRoutine routine;
  routine.function = found->first;
  if (!ParseDeclaration(*found->second, routine.declaration, error)) return std::nullopt;
  return routine;
}

// A default as the declaration writes it: an integer literal or "text".
bool DefaultValue(const DeclaredParameter& parameter, CallValue& value, std::string& error) {
  const std::string& text = *parameter.defaultValue;
  if (parameter.type == DeclaredParameter::Type::kInteger) {
    value = CallValue::Integer(0);
    if (ParseIntegerLiteral(text, value.integer)) return true;
  } else if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    value = CallValue::String(text.substr(1, text.size() - 2));
    return true;
  }
  error = "default of " + parameter.name + " not understood: " + text;
  return false;
}

// The arguments of one call and what the host holds for them.
struct CallFrame {
  std::vector<Word> words;
  std::vector<REALstring> strings;  // argument strings the host made
  std::vector<Word> byRefSlots;    // the variables; reserved up front, so addresses stay put
  std::vector<Word> byRefInitial;  // what each variable held before the call

  ~CallFrame() {
    for (REALstring text : strings) ReleaseString(text);
  }
};

bool BuildFrame(const Declaration& declaration, HostInstance instance, const std::vector<CallValue>& arguments,
                CallFrame& frame, std::string& error) {
  const auto& parameters = declaration.parameters;
  if (arguments.size() > parameters.size()) {
    error = declaration.name + " takes " + std::to_string(parameters.size()) + " arguments";
    return false;
  }
  if (parameters.size() + (instance != nullptr ? 1 : 0) > kMostWords) {
    error = declaration.name + " has more parameters than the host stand-in passes";
    return false;
  }
  frame.byRefSlots.reserve(parameters.size());
  if (instance != nullptr) frame.words.push_back(reinterpret_cast<Word>(instance));
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    CallValue value;
    if (i < arguments.size()) {
      value = arguments[i];
    } else if (!parameters[i].defaultValue.has_value()) {
      error = declaration.name + " needs an argument for " + parameters[i].name;
      return false;
    } else if (!DefaultValue(parameters[i], value, error)) {
      return false;
    }
    Word word = 0;
    if (parameters[i].type == DeclaredParameter::Type::kInteger) {
      word = static_cast<std::uint32_t>(value.integer);
    } else if (value.made != nullptr) {
      word = AsWord(value.made);
    } else if (value.bytes.has_value()) {
      REALstring text = NewString(*value.bytes, value.encoding);
      frame.strings.push_back(text);
      word = AsWord(text);
    }
    if (parameters[i].byRef) {
      frame.byRefSlots.push_back(word);
      frame.byRefInitial.push_back(word);
      word = reinterpret_cast<Word>(&frame.byRefSlots.back());
    }
    frame.words.push_back(word);
  }
  return true;
}

// Reads a string the plug-in handed over (result or by-reference value):
// the host takes over the reference, reads it and lets it go.
std::optional<std::string> TakeOverString(REALstring text, std::uint32_t* encoding, int* refs) {
  if (text == nullptr) return std::nullopt;
  AdoptResult(text);
  if (refs != nullptr) *refs = RefCount(text);
  if (encoding != nullptr) *encoding = StringEncoding(text);
  std::string bytes = StringBytes(text);
  ReleaseString(text);
  return bytes;
}

// A by-reference string the plug-in wrote is a new reference of its own,
// stored over the caller's (which stays the host's, released with the
// frame); an untouched variable still holds the argument.
void CollectByRefValues(const Declaration& declaration, const CallFrame& frame, CallResult& result) {
  std::size_t slot = 0;
  for (const DeclaredParameter& parameter : declaration.parameters) {
    if (!parameter.byRef) continue;
    const Word before = frame.byRefInitial[slot];
    const Word after = frame.byRefSlots[slot];
    ++slot;
    if (parameter.type == DeclaredParameter::Type::kInteger) {
      result.byRefValues.push_back(CallValue::Integer(static_cast<std::int32_t>(after)));
    } else if (after != before) {
      result.byRefValues.push_back(CallValue::String(TakeOverString(AsString(after), nullptr, nullptr)));
    } else {
      result.byRefValues.push_back(
          CallValue::String(before == 0 ? std::nullopt : std::optional<std::string>(StringBytes(AsString(before)))));
    }
  }
}

}  // namespace

CallValue CallValue::String(std::optional<std::string> bytes) {
  CallValue value;
  value.type = DeclaredParameter::Type::kString;
  value.bytes = std::move(bytes);
  return value;
}

CallValue CallValue::MadeString(REALstring text) {
  CallValue value;
  value.type = DeclaredParameter::Type::kString;
  value.made = text;
  return value;
}

CallValue CallValue::Integer(std::int32_t integer) {
  CallValue value;
  value.type = DeclaredParameter::Type::kInteger;
  value.integer = integer;
  return value;
}

bool ParseIntegerLiteral(const std::string& text, std::int32_t& value) {
  int base = 10;
  std::string digits = text;
  if (text.size() > 2 && text[0] == '&') {
    const char kind = static_cast<char>(text[1] | 0x20);
    base = kind == 'h' ? 16 : kind == 'o' ? 8 : kind == 'b' ? 2 : 0;
    digits = text.substr(2);
  }
  if (base == 0 || digits.empty()) return false;
  char* end = nullptr;
  const long long parsed = std::strtoll(digits.c_str(), &end, base);
  if (end == nullptr || *end != '\0' || parsed < INT32_MIN || parsed > static_cast<long long>(UINT32_MAX)) {
    return false;
  }
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(parsed));
  return true;
}

std::optional<Declaration> FindDeclaration(const std::string& method, std::string& error) {
  std::optional<FoundRoutine> routine = FindRoutine(method, error);
  if (!routine.has_value()) return std::nullopt;
  return routine->declaration;
}

bool CallMethod(const std::string& method, HostInstance instance, const std::vector<CallValue>& arguments,
                CallResult& result, std::string& error, ResultForm form) {
  result = CallResult{};
  std::optional<FoundRoutine> routine = FindRoutine(method, error);
  if (!routine.has_value()) return false;
  const bool classMethod = method.find('.') != std::string::npos;
  if (classMethod && instance == nullptr) {
    error = method + " needs an instance";
    return false;
  }
  CallFrame frame;
  if (!BuildFrame(routine->declaration, classMethod ? instance : nullptr, arguments, frame, error)) return false;

  const Word answer = CallWords(routine->function, frame.words);

  for (REALstring text : frame.strings) result.argumentRefsAfter.push_back(RefCount(text));
  result.returnsString = routine->declaration.returnType == "string";
  if (result.returnsString && form == ResultForm::kHostString) {
    result.string = AdoptResult(AsString(answer));
    result.resultRefs = RefCount(result.string);
    result.encoding = StringEncoding(result.string);
  } else if (result.returnsString) {
    result.bytes = TakeOverString(AsString(answer), &result.encoding, &result.resultRefs);
  }
  CollectByRefValues(routine->declaration, frame, result);
  return true;
}

}  // namespace zrkhost
