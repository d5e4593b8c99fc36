#pragma once
// The one way a function that the system or a C library calls back is
// written in this program: its body runs inside CallbackBoundary, which
// turns any failure into the answer the caller expects of a failed call.
//
// No exception may unwind into the frames of the caller. The i686 build
// unwinds with DWARF tables, which cannot pass through the system's frames
// or zlib's: the process would end there (std::terminate). The x86_64
// build under Wine may survive the same fault, so the tests cannot be
// relied on to see it; the boundary has to be there by construction.
//
//     LRESULT CALLBACK procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
//         return CallbackBoundary([&] { return handle(w, m, wp, lp); },
//                                 [] { return LRESULT{0}; });
//     }
//
// The fallback runs inside the boundary as well: it must not fail itself.

#include <type_traits>
#include <utility>

namespace vx {

template <typename Body, typename Fallback>
std::invoke_result_t<Body&> CallbackBoundary(Body&& body, Fallback&& fallback) noexcept {
    static_assert(std::is_same_v<std::invoke_result_t<Body&>, std::invoke_result_t<Fallback&>>,
                  "the fallback answers with the callback's own result type");
    try {
        return body();
    } catch (...) {
        return fallback();
    }
}

}  // namespace vx
