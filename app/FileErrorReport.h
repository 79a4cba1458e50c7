// How the framework reports the engine's file failures: with their own text,
// the error icon and a help number for their cause.
#pragma once

#include <exception>
#include <optional>

#include "FailureReport.h"

// The report of a FileError; nothing for any other failure.
std::optional<framework::FailureReport> DescribeFileError(std::exception_ptr failure);
