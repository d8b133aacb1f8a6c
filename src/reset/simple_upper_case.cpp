#include "reset/simple_upper_case.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace vyn {
namespace {

// Code points first, first + stride, ... (count of them) all map to
// themselves plus offset.
struct UpperCaseRun {
    std::uint32_t first;
    std::uint16_t count;
    std::uint8_t stride;
    std::int32_t offset;
};

constexpr UpperCaseRun kRuns[] = {
#include "reset/simple_upper_case_table.inc"
};

} // namespace

char32_t simpleUpperCase(char32_t codePoint) {
    const auto cp = static_cast<std::uint32_t>(codePoint);
    // The last run that starts at or before the code point is the only candidate:
    // runs are sorted and never interleave.
    auto after =
        std::upper_bound(std::begin(kRuns), std::end(kRuns), cp,
                         [](std::uint32_t c, const UpperCaseRun& r) { return c < r.first; });
    if (after == std::begin(kRuns)) return codePoint;
    const UpperCaseRun& run = *std::prev(after);
    const std::uint32_t distance = cp - run.first;
    if (distance % run.stride != 0 || distance / run.stride >= run.count) return codePoint;
    return static_cast<char32_t>(static_cast<std::int64_t>(cp) + run.offset);
}

} // namespace vyn
