// A failure as a handler's caller meets it: raised, caught, and held.
#pragma once

#include <exception>

namespace quillan::testing {

template <class Failure>
std::exception_ptr Raised(Failure failure) {
    try {
        throw failure;
    } catch (...) {
        return std::current_exception();
    }
}

}  // namespace quillan::testing
