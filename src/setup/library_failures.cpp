// The standard library raises its rare failures (a string or vector asked
// to grow past its maximum size, a position beyond the end) through these
// helpers. Defined here, they raise the program's own failure instead: the
// library's versions build its own failure classes, and those bring the
// library's second, reference-counted string type with them, more code
// than the rest of the bootstrap sequence. Whoever catches sees a
// std::exception with the library's text, as before.

#include <bits/functexcept.h>

#include <exception>
#include <new>
#include <typeinfo>

#include "base/failure.hpp"

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_bad_exception() { throw bad_exception(); }
void __throw_logic_error(const char* text) { throw vx::Failure(text); }
void __throw_domain_error(const char* text) { throw vx::Failure(text); }
void __throw_invalid_argument(const char* text) { throw vx::Failure(text); }
void __throw_length_error(const char* text) { throw vx::Failure(text); }
void __throw_out_of_range(const char* text) { throw vx::Failure(text); }
// The text is a printf format whose values are left out.
void __throw_out_of_range_fmt(const char* format, ...) { throw vx::Failure(format); }
void __throw_runtime_error(const char* text) { throw vx::Failure(text); }
void __throw_range_error(const char* text) { throw vx::Failure(text); }
void __throw_overflow_error(const char* text) { throw vx::Failure(text); }
void __throw_underflow_error(const char* text) { throw vx::Failure(text); }

}  // namespace std
