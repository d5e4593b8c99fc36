// The boundary of every function that the system or zlib calls back: what
// the body answers passes through, and any failure, of any type, becomes
// the fallback's answer instead of unwinding into the caller.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "base/callback_boundary.hpp"

namespace {

struct NotAnException {};

TEST(CallbackBoundary, FailuresOfAnyKindBecomeTheFallbacksAnswer) {
    const auto answer = [](auto&& body) { return vx::CallbackBoundary(body, [] { return -1L; }); };
    EXPECT_EQ(answer([] { return 7L; }), 7L);
    EXPECT_EQ(answer([]() -> long { throw std::bad_alloc(); }), -1L);
    EXPECT_EQ(answer([]() -> long { throw std::runtime_error("paint failed"); }), -1L);
    EXPECT_EQ(answer([]() -> long { throw NotAnException{}; }), -1L);
    EXPECT_EQ(answer([]() -> long { throw 3; }), -1L);
}

TEST(CallbackBoundary, ABodyWithoutResultStopsAtTheBoundaryToo) {
    int fallbacks = 0, bodies = 0;
    vx::CallbackBoundary([&] { ++bodies; }, [&] { ++fallbacks; });
    EXPECT_EQ(bodies, 1);
    EXPECT_EQ(fallbacks, 0);
    vx::CallbackBoundary([]() { throw std::bad_alloc(); }, [&] { ++fallbacks; });
    EXPECT_EQ(fallbacks, 1);
    static_assert(noexcept(vx::CallbackBoundary([] { return 1; }, [] { return 0; })));
}

}  // namespace
