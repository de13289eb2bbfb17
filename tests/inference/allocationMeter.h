// The heap as the inference tests see it: allocationMeter.cpp replaces the
// global operator new and delete of inference_tests to count the live bytes,
// their peak and the largest single request, and to refuse any request above
// a cap with std::bad_alloc, so that a runaway table fails at once instead of
// filling the machine. Under AddressSanitizer, which owns operator new, the
// meter is compiled out and counts nothing.
#pragma once

#include <cstddef>

namespace allocation_meter {

// False when the meter is compiled out.
bool Available();

// Counting from construction to destruction; one scope at a time.
class Scope {
public:
    // cap: largest request granted (0: no cap).
    explicit Scope(std::size_t cap);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Most bytes live at once beyond those live at construction.
    std::size_t PeakAboveStart() const;
    // Largest single request, refused ones included.
    std::size_t LargestRequest() const;
    // Bytes live now beyond (or, negative, below) those live at construction.
    std::ptrdiff_t LiveAboveStart() const;
    // Requests made since construction, refused ones included.
    std::size_t Requests() const;

private:
    std::size_t start_;
    std::size_t startRequests_;
};

}  // namespace allocation_meter
