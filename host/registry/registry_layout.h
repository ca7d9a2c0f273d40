// The definition records as the host stand-in reads them: byte offsets of
// the words it looks at and the record sizes of each SDK level. Kept apart
// from the plug-in's own declarations on purpose, so that a layout mistake
// on either side shows up as a wrong registration instead of agreeing with
// itself.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zrkhost::layout {

// Records are read as little-endian 32-bit words.
std::uint32_t WordAt(const void* record, std::size_t byteOffset);
void SetWordAt(void* record, std::size_t byteOffset, std::uint32_t value);
// The address a word holds.
const void* AddressAt(const void* record, std::size_t byteOffset);

constexpr std::uint32_t kStandardAccessor = 0xFFFFFFFFu;

namespace klass {
constexpr std::size_t kSize = 116, kLevel9Size = 100;
constexpr std::size_t kVersion = 0, kName = 4, kSuperName = 8, kDataSize = 12, kForSystemUse = 16;
constexpr std::size_t kProperties = 28, kPropertyCount = 32, kMethods = 36, kMethodCount = 40;
constexpr std::size_t kEvents = 44, kEventCount = 48, kEventInstances = 52, kEventInstanceCount = 56;
constexpr std::size_t kAttributes = 64, kAttributeCount = 68, kConstants = 72, kConstantCount = 76;
constexpr std::size_t kFlags = 80, kSharedProperties = 84, kSharedPropertyCount = 88;
constexpr std::size_t kSharedMethods = 92, kSharedMethodCount = 96;
}  // namespace klass

namespace module {
constexpr std::size_t kSize = 108, kLevel9Size = 48;
constexpr std::size_t kVersion = 0, kName = 4, kMethods = 8, kMethodCount = 12, kConstants = 16;
constexpr std::size_t kConstantCount = 20, kProperties = 24, kPropertyCount = 28;
constexpr std::size_t kAttributes = 48, kAttributeCount = 52, kFlags = 96;
}  // namespace module

namespace method {
constexpr std::size_t kSize = 24, kLevel9Size = 16;
constexpr std::size_t kFunction = 0, kDeclaration = 8, kFlags = 12, kAttributeCount = 16, kAttributes = 20;
}  // namespace method

namespace property {
constexpr std::size_t kSize = 48, kLevel9Size = 40;
constexpr std::size_t kName = 4, kType = 8, kFlags = 12, kGetter = 16, kSetter = 20, kOffset = 24;
constexpr std::size_t kAttributeCount = 40, kAttributes = 44;
}  // namespace property

namespace event {
constexpr std::size_t kSize = 16, kLevel9Size = 8;
constexpr std::size_t kDeclaration = 0, kEventId = 4;
}  // namespace event

namespace constant {
constexpr std::size_t kSize = 20, kLevel9Size = 12;
constexpr std::size_t kDeclaration = 0;
}  // namespace constant

namespace attribute {
constexpr std::size_t kSize = 8;
constexpr std::size_t kName = 0, kValue = 4;
}  // namespace attribute

// The SDK level whose records carry the short layouts.
constexpr std::int32_t kLevel9 = 9;

}  // namespace zrkhost::layout
